Dim total As Integer
Sub Add(x As Integer, ByVal y As Double, ByRef z As String)
  total = total + x
  If y > 0 Then Exit Sub
  z = z + "!"
End Sub
Function Fact(n As Integer) As Integer
  If n <= 1 Then Return 1 Else Return n * Fact(n - 1)
End Function
Sub Yield()
  Print "turn", total
  If total > 3 Then w.Cancel = True
End Sub
Add 1, 2.5, s
Add(1, 0, s)
Print Fact(5)
Return
