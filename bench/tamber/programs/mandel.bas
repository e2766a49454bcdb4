INSIDE = 0
FOR PY = 0 TO 199
  CI = 0.009765625 * PY - 1.0
  FOR PX = 0 TO 199
    CR = 0.0146484375 * PX - 2.0
    ZR = 0.0
    ZI = 0.0
    ZR2 = 0.0
    ZI2 = 0.0
    N = 0
    DO WHILE N < 100 AND ZR2 + ZI2 <= 4.0
      ZI = 2.0 * ZR * ZI + CI
      ZR = ZR2 - ZI2 + CR
      ZR2 = ZR * ZR
      ZI2 = ZI * ZI
      N = N + 1
    LOOP
    IF N = 100 THEN
      INSIDE = INSIDE + 1
    END IF
  NEXT PX
NEXT PY
PRINT INSIDE
SYSTEM
