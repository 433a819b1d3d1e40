Dim s As Double
For i As Integer = 10 DownTo 1 Step 3
  s = s + 2 ^ -i
Next i
For d As Double = 0 To 1 Step 0.25
  s = s - -2 ^ 2 ^ 0.5 * d
Next
For k As Integer = 1 DownTo 5 Step -2
  If k ^ 2 > 4 Then Exit For
Next
Print s, (-2) ^ 3, 2 ^ -2147483648, -2147483648 ^ 2
Call p.Width
p.Height
