' Classes of the picture plug-in: a palette, sepia toning and the search for extremes.
Dim pal As PaletteYVK = NewGrayPaletteYVK
pal.Col(0) = &cFF0000                 ' an assignable method
Print "grey palette:", pal.Count, "colours, entry 0", pal.Col(0), "entry 128", pal.Col(128)

Dim p As New Picture(32, 24)           ' white
For x As Integer = 0 To 31
  p.Pixel(x, 12) = &c3060C0
Next
p.Pixel(5, 3) = &c000000

Dim sepia As New PictureSepiaYVK
sepia.SourcePicture = p
sepia.SepiaRed = 40
sepia.SepiaBlue = -20
If sepia.Run Then
  Print "PictureSepiaYVK: the blue line becomes", sepia.DestinationPicture.Pixel(0, 12)
End If

Dim extremes As New PictureMinMaxYVK
If extremes.FindAll(p) Then
  Print "darkest pixel at", extremes.SumMinX, extremes.SumMinY, "sum", extremes.SumMin
  Print "most blue:", extremes.BlueMax, "least red:", extremes.RedMin
End If

Dim red As MemoryBlock
Dim green As MemoryBlock
Dim blue As MemoryBlock
Dim count As Integer
p.CountColorsYVK(red, blue, green, count)   ' ByRef: the plug-in fills the four variables
Print count, "pixels;", red.Long(255 * 4), "with full red,", blue.Long(&hC0 * 4), "with blue &hC0"

' Pixels an operation leaves unwritten keep what a new picture holds: white. The blue line shows it.
Dim inverted As Picture = p.InvertYVK(8, 8, 16, 8)
Print "InvertYVK(8, 8, 16, 8): inside", inverted.Pixel(8, 12), "outside", inverted.Pixel(0, 12)
Dim copy As New PictureMatrixYVK
copy.SourcePicture = p
copy.Matrix(2, 2) = 1                 ' the centre cell alone: a copy
If copy.Run Then
  Print "PictureMatrixYVK: inside", copy.DestinationPicture.Pixel(2, 12), "in the two-pixel frame", copy.DestinationPicture.Pixel(1, 12)
End If
