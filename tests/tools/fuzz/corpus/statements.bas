Dim p As New Picture(40, 30)
Print p.Width, p.Height, p.Depth
Dim q As Picture = p.Rotate90YVK
Print q.Width, q.Height, q.Pixel(0, 0)
Dim pal As PaletteYVK = NewGrayPaletteYVK
Print pal.Count, pal.Col(3)
pal.Col(3) = &cFF0000
Print pal.Col(3)
Dim s As Double = 0
For i As Integer = 1 To 10 Step 3
  s = s + i / 2
Next
Print s, "x" + Str(3), Len("héllo"), Hex(255), Asc("A"), Chr(66), Val("2.5") * 2
Dim r As MemoryBlock
Dim g As MemoryBlock
Dim b As MemoryBlock
Dim n As Integer
p.CountColorsYVK(r, b, g, n)
Print n, r.Size
Dim mm As New PictureMinMaxYVK
Print mm.FindAll(p), mm.RedMax, 7 \ 2, 7 Mod 3, 2 = 2.0, "A" = "a"
Dim p As Picture
If p Is Nil Then Print "none"
Print Not p Is Nil, p Is p
