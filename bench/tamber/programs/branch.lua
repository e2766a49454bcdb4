local s = 0
for i = 1, 1000 do
  for j = 1, 1000 do
    local k = (i + j) % 4
    if k == 0 then
      s = s + 1
    elseif k == 1 then
      s = s + 3
    elseif k == 2 then
      s = s - 1
    elseif k == 3 then
      if j % 3 == 0 then
        s = s + 5
      else
        s = s - 2
      end
    end
  end
end
print(s)
