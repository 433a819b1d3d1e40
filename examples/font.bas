' The font plug-in: the fonts of a file made available to this process, then withdrawn.
' Results: 0 done, 1 the system refused, -1 not available or no usable path.
Dim f As FolderItem = GetFolderItem("Z:\usr\share\fonts\truetype\dejavu\DejaVuSans.ttf")
Print "font file", f.Name, "exists:", f.Exists
Print "FontActivateYVK(True):", f.FontActivateYVK(True)
' Wine already has DejaVu Sans among its own fonts, so it keeps no second copy of the face:
' it reports the activation as done, yet refuses to withdraw a copy it does not hold.
Print "FontDeactivateYVK(True):", f.FontDeactivateYVK(True)
Print "a missing file:", GetFolderItem("missing.ttf").FontActivateYVK(True)

' There is no font catalogue behind the family classes on this system.
Print "GetFontFamilyYVK(""DejaVu Sans""):", GetFontFamilyYVK("DejaVu Sans"), "FontGenerationCountYVK:", FontGenerationCountYVK
Dim font As New FontYVK
Print "a new FontYVK: size", font.Size, "file", font.File, "bold", font.Bold
