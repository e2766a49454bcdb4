local inside = 0
for py = 0, 199 do
  local ci = 0.009765625 * py - 1.0
  for px = 0, 199 do
    local cr = 0.0146484375 * px - 2.0
    local zr, zi = 0.0, 0.0
    local n = 0
    while n < 100 do
      local zr2 = zr * zr
      local zi2 = zi * zi
      if zr2 + zi2 > 4.0 then
        break
      end
      zi = 2.0 * zr * zi + ci
      zr = zr2 - zi2 + cr
      n = n + 1
    end
    if n == 100 then
      inside = inside + 1
    end
  end
end
print(inside)
