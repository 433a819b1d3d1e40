' The directory-size plug-in: a folder's size, hidden and visible apart, from one walk.
' It writes a file of its own with the large stream plug-in first, and prints facts that hold wherever it runs.
Dim top As FolderItem = GetFolderItem("no such folder")
Dim s As LargeBinaryStreamYVK = GetFolderItem("tree.txt").CreateLargeBinaryStreamYVK("TEXT", "ttxt")
s.Write("twelve bytes")
s.Close
Print "tree.txt written:", GetFolderItem("tree.txt").Exists

' A folder that does not exist cannot be walked.
Print "a missing folder:", top.CalculateDirectorySizeYVK(True, 0)

Dim here As DirectorySizeYVK = GetFolderItem(".").CalculateDirectorySizeYVK(False, 0)
Print "files here (not recursive):", here.FilesCount >= 1, "bytes >= 12:", here.LogicalDataForkSize >= 12
Print "visible + hidden = all:", here.VisibleLogicalDataForkSize + here.HiddenLogicalDataForkSize = here.LogicalDataForkSize
Print "physical equals logical after a walk:", here.PhysicalDataForkSize = here.LogicalDataForkSize
Print "resource forks on Windows:", here.LogicalResourceForkSize
here.Close
Print "after Close the sums stay:", here.LogicalDataForkSize >= 12, "Directory:", here.Directory
