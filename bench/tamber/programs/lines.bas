TOTAL = 0
PREVIOUS$ = ""
FOR I = 1 TO 50000
  A$ = ""
  B$ = ""
  FOR K = 1 TO 20
    A$ = A$ + MID$(STR$((I * K) MOD 1000), 2) + ","
    B$ = B$ + MID$(STR$((K * I) MOD 1000), 2) + ","
  NEXT K
  IF A$ = B$ THEN
    TOTAL = TOTAL + LEN(A$)
  END IF
  IF A$ <> PREVIOUS$ THEN
    TOTAL = TOTAL + 1
  END IF
  PREVIOUS$ = A$
NEXT I
PRINT TOTAL
SYSTEM
