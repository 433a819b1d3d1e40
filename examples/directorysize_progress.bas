' yvk-run: --clock 16
' The directory-size plug-in's walk watched from the script. The walk hands the host a turn when it
' starts a folder; the host then runs the script's Sub Yield, which prints the running totals and,
' once half the files are counted, sets Cancel on the walking instance.
' With --clock 16 (the line above) the plug-ins read a clock that moves one 16 ms tick at every
' reading, so the walk, asked for a turn every tick, offers one at every folder on any machine.

' A tree to walk: six folders of four files of 256 bytes, written with the large stream plug-in.
Dim top As FolderItem = GetFolderItem("walked")
top.CreateAsFolder
Dim bytes As String = "0123456789abcdef"
While Len(bytes) < 256
  bytes = bytes + bytes
Wend
For k As Integer = 1 To 6
  Dim folder As FolderItem = top.Child("part" + Str(k))
  folder.CreateAsFolder
  For n As Integer = 1 To 4
    Dim s As LargeBinaryStreamYVK = folder.Child("file" + Str(n) + ".bin").CreateLargeBinaryStreamYVK("BINA", "YVK ")
    s.Write bytes
    s.Close
  Next
Next

Dim walk As New DirectorySizeYVK
Dim turns As Integer

' Every folder holds the same, so the totals at each turn do not depend on the order of the folders.
Sub Yield()
  turns = turns + 1
  Print "turn", turns, "- folders", walk.FolderCount, "files", walk.FilesCount, "bytes", walk.LogicalDataForkSize
  If walk.FilesCount >= 12 And Not walk.Cancel Then
    Print "half the files counted: cancelling"
    walk.Cancel = True
  End If
End Sub

Print "walk done:", walk.Update(top, True, 1), "cancelled:", walk.Cancel
Print "counted: folders", walk.FolderCount, "files", walk.FilesCount, "bytes", walk.LogicalDataForkSize, "of 6144"

' The same walk without turns goes to the end.
Dim whole As DirectorySizeYVK = top.CalculateDirectorySizeYVK(True, 0)
Print "without turns: folders", whole.FolderCount, "files", whole.FilesCount, "bytes", whole.LogicalDataForkSize
