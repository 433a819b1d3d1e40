' The icon plug-in: the shell's icon of a file as a picture, saved as PNG, and drawn into a picture.
' The icons' pixels depend on the system's theme, so this prints sizes and where the drawing landed.
Dim blank As New Picture(8, 8)
Print "wrote blank.png:", SavePicture(blank, "blank.png")
Dim f As FolderItem = GetFolderItem("blank.png")
Dim icon As Picture = f.IconYVK
Print "IconYVK of", f.Name + ":", icon.Width, "x", icon.Height, "depth", icon.Depth
Print "IconYVK(16):", f.IconYVK(16).Width, "IconMaskYVK(32):", f.IconMaskYVK(32).Width, "IconImageYVK(48):", f.IconImageYVK(48).Width
Print "saved as icon.png:", SavePicture(icon, "icon.png"), "read back:", LoadPicture("icon.png").Width, "x", LoadPicture("icon.png").Height
Print "a folder has an icon too:", GetFolderItem(".").IconYVK <> Nil, "a missing file has none:", GetFolderItem("missing.txt").IconYVK

' DrawIconYVK draws the 32 x 32 icon at 4, 4 of a white 40 x 40 picture: pixels change inside that square only.
Dim canvas As New Picture(40, 40)
f.DrawIconYVK(canvas.Graphics, 4, 4)
Dim inside As Integer = 0
Dim outside As Integer = 0
For y As Integer = 0 To 39
  For x As Integer = 0 To 39
    If canvas.Pixel(x, y) <> &cFFFFFF Then
      If x >= 4 And x < 36 And y >= 4 And y < 36 Then
        inside = inside + 1
      Else
        outside = outside + 1
      End If
    End If
  Next
Next
Print "DrawIconYVK changed pixels inside the square:", inside > 0, "outside it:", outside
