Dim n As Integer
While n < 10
  n = n + 1
  If n = 5 Then Exit While
Wend
Do Until n = 0
  n = n - 1
  For i As Integer = 1 To 3
    If i = 2 Then Exit For
  Next
Loop
Do
  n = n + 1
  If n > 2 Then Exit Do
Loop Until n >= 5000000000
s.WriteLong -5, 6
p.CountColorsYVK (r), b, g, n
If n Then Print 1 Else s.Close
