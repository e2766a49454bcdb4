PRINT Fib(27)
SYSTEM
FUNCTION Fib(N)
  IF N < 2 THEN
    Fib = N
  ELSE
    Fib = Fib(N - 1) + Fib(N - 2)
  END IF
END FUNCTION
