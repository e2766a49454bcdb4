local function mix(a, b, c, d)
  return a + b - c + d
end
local s = 0
for i = 1, 2000000 do
  s = mix(s, i, i, 2)
end
print(s)
