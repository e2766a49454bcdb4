S$ = ""
FOR I = 1 TO 100000
  S$ = S$ + "x"
NEXT I
PRINT LEN(S$)
SYSTEM
