Dim p As New Picture(4, 3)
p.Pixel(1, 2) = &c102030
Print p.RotateYVK(30.5e0, &hFF).Width, NewPaletteYVK(3).Col(-1)
Dim m As MemoryBlock = NewMemoryBlock(8)
m.Long(4) = -1
Call p.CountColorsYVK(r, b, g, n)
call Show 1, "a"
If n > 1 Then Call p.Rotate90YVK Else Call Show(2)
