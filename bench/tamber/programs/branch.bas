S = 0
FOR I = 1 TO 1000
  FOR J = 1 TO 1000
    SELECT CASE (I + J) MOD 4
    CASE 0
      S = S + 1
    CASE 1
      S = S + 3
    CASE 2
      S = S - 1
    CASE 3
      IF J MOD 3 = 0 THEN
        S = S + 5
      ELSE
        S = S - 2
      END IF
    END SELECT
  NEXT J
NEXT I
PRINT S
SYSTEM
