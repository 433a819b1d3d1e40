Dim p As New Picture(4, 3)
p.Pixel(1, 2) = &c102030
Print p.RotateYVK(30.5e0, &hFF).Width, NewPaletteYVK(3).Col(-1)
Dim m As MemoryBlock = NewMemoryBlock(8)
m.Long(4) = -1
