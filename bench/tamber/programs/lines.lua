local total = 0
local previous = ""
for i = 1, 50000 do
  local a = ""
  local b = ""
  for k = 1, 20 do
    a = a .. (i * k) % 1000 .. ","
    b = b .. (k * i) % 1000 .. ","
  end
  if a == b then
    total = total + #a
  end
  if a ~= previous then
    total = total + 1
  end
  previous = a
end
print(total)
