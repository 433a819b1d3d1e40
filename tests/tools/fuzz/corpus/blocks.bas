If a Then
ElseIf b Then
Else
End If
For i = 1 To 2 Step -1
Next i
Print &cFF00FF, &h1F, "a""b", 1.5e3, Not x = 2 Or y \ 3 Mod 2
// c
Rem r
