' The large stream plug-in: typed values written to a file and read back; positions and lengths are doubles.
Dim f As FolderItem = GetFolderItem("values.bin")
Dim s As LargeBinaryStreamYVK = f.CreateLargeBinaryStreamYVK("BINA", "YVK ")
Print "created", f.Name, "writable:", s.CanWrite, "length", s.Length
s.WriteByte(200)
s.WriteShort(-2)             ' most significant byte first: FF FE
s.WriteLong(&h01020304)      ' 01 02 03 04
s.LittleEndian = True
s.WriteShort(258)            ' least significant byte first: 02 01
s.WriteLong(-100000)
s.WritePString("abc")        ' a length byte, then the bytes
Print "written:", s.Length, "bytes, position", s.Position, "EOF", s.EOF
s.Close

' The file's bytes as they lie on disk, then the values read back in the same byte orders.
Print "file size:", f.LogicalFileDataLengthYVK
Dim r As LargeBinaryStreamYVK = f.OpenAsLargeBinaryStreamYVK(False)
Dim bytes As String = ""
For i As Integer = 1 To 7
  bytes = bytes + " " + Str(r.ReadByte)
Next
Print "first seven bytes:" + bytes
r.Position = 0
Print "ReadByte", r.ReadByte, "ReadShort", r.ReadShort, "ReadLong", "&h" + Hex(r.ReadLong)
r.LittleEndian = True
Print "ReadShort", r.ReadShort, "ReadLong", r.ReadLong, "ReadPString", r.ReadPString, "EOF", r.EOF
r.Position = 1
Print "at position 1 in little-endian order, ReadShort gives", r.ReadShort
r.Close
