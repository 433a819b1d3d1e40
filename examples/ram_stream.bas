' The RAM stream plug-in: typed values written to a growing block of memory, looked at and read back.
Dim s As RamStreamYVK = CreateRamStreamYVK(16)
Print "new stream: length", s.Length, "room", s.MemoryUsed, "EOF", s.EOF
s.WriteByte(200)
s.WriteShort(-2)             ' most significant byte first: FF FE
s.WriteLong(&h01020304)      ' 01 02 03 04
s.LittleEndian = True
s.WriteShort(258)            ' least significant byte first: 02 01
s.WriteLong(-100000)
s.WritePString("abc")        ' a length byte, then the bytes
Print "written: length", s.Length, "position", s.Position, "room", s.MemoryUsed, "(16 bytes were too few: grown by 32768)"

' Look gives the next value and leaves the position; Read moves past it.
s.Position = 0
s.LittleEndian = False
Print "LookByte", s.LookByte, "position", s.Position, "ReadByte", s.ReadByte, "position", s.Position
Print "LookShort", s.LookShort, "ReadShort", s.ReadShort, "ReadLong", "&h" + Hex(s.ReadLong)
s.LittleEndian = True
Print "ReadShort", s.ReadShort, "ReadLong", s.ReadLong, "LookPString", s.LookPString, "ReadPString", s.ReadPString
Print "position", s.Position, "EOF", s.EOF, "a read past the end:", s.ReadLong

' Cutting the stream keeps the position, so there is nothing left to read; Close frees the memory.
s.Length = 3
Print "after Length = 3: length", s.Length, "position", s.Position, "EOF", s.EOF
s.Close
Print "closed: position", s.Position, "EOF", s.EOF
