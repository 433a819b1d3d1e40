' The picture plug-in: a picture built from RGB bytes, turned, mirrored and saved as PNG.
Dim w As Integer = 64
Dim h As Integer = 40
Dim rgb As MemoryBlock = NewMemoryBlock(w * h * 3)
For y As Integer = 0 To h - 1
  For x As Integer = 0 To w - 1
    Dim at As Integer = (y * w + x) * 3
    rgb.Byte(at) = x * 4          ' red grows to the right
    rgb.Byte(at + 1) = y * 6      ' green grows downwards
    rgb.Byte(at + 2) = 128
  Next
Next
Dim p As Picture = MemoryblockRGBtoPictureYVK(rgb, 0, w, h)
Print "built", p.Width, "x", p.Height, "top right", p.Pixel(w - 1, 0)

Dim quarter As Picture = p.Rotate90YVK
Print "Rotate90YVK:", quarter.Width, "x", quarter.Height, "top left", quarter.Pixel(0, 0)
Dim mirrored As Picture = p.HMirrorYVK
Print "HMirrorYVK: top left", mirrored.Pixel(0, 0)
Dim turned As Picture = p.RotateYVK(30, &cFFFFFF)
Print "RotateYVK(30, &cFFFFFF):", turned.Width, "x", turned.Height, "corner", turned.Pixel(0, 0)

If SavePicture(turned, "turned.png") Then
  Dim again As Picture = LoadPicture("turned.png")
  Print "saved turned.png and read it back:", again.Width, "x", again.Height
End If
