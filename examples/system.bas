' The system plug-in: a case-blind hash, a reversible XOR of string bytes, four-character codes and key codes.
Print "GetHash32YVK:", GetHash32YVK("abc"), GetHash32YVK("ABC"), GetHash32YVK("a"), GetHash32YVK("")
Print "hash of a longer text in hex:", Hex(GetHash32YVK("The quick brown fox"))

' The XOR touches whole 4-byte words only, so the fifth byte stays; a second pass restores the text.
Dim secret As String = BitwiseXORStringBytesYVK("ABCDE", 1)
Print "BitwiseXORStringBytesYVK(""ABCDE"", 1):", secret, "and back:", BitwiseXORStringBytesYVK(secret, 1)

' Four-character codes: the first character is the most significant byte; short codes are padded with spaces.
Print "OSTypeFromStringYVK:", Hex(OSTypeFromStringYVK("TEXT")), Hex(OSTypeFromStringYVK("AB")), Hex(OSTypeFromStringYVK("TEXTfile"))
Dim code As String = StringFromOSTypeYVK(&h4150504C)
Print "StringFromOSTypeYVK(&h4150504C):", code, Len(code), "bytes"

' Strings and memory blocks: a copy of the bytes, and the bytes back as a string.
Dim block As MemoryBlock = StringToMemoryBlockYVK("bytes")
Print "StringToMemoryBlockYVK(""bytes""):", block.Size, "bytes, first", block.Byte(0), "back:", MemoryBlockToStringYVK(block)

' Key codes of the current layout: a letter's key is its upper-case code, Return gives 13.
Dim keys As New KeyCodesYVK
Print "KeyCodesYVK: LastError", keys.LastError, "layout name of 8 digits:", Len(keys.Name) = 8
Print "AsciiToKeyCode(Asc(""a"")):", keys.AsciiToKeyCode(Asc("a")), "KeyCodeToAscii(13):", keys.KeyCodeToAscii(13)

' StringMemoryBlockYVK: a memory block over a string's own bytes, as long as the string; what is
' written into the block shows in the string it holds.
Dim over As StringMemoryBlockYVK = NewStringMemoryBlockYVK("ABCDEFGH")
Print "NewStringMemoryBlockYVK(""ABCDEFGH""):", over.Size, "bytes, Byte(0)", over.Byte(0), "Long(4) in hex", Hex(over.Long(4))
over.Byte(0) = Asc("a")
over.Long(4) = &h68676665
Print "after writing Byte(0) and Long(4):", over.StorageString, over.StringValue(0, 8)
Dim asBlock As MemoryBlock = over
Print "as a MemoryBlock:", asBlock.Size, "bytes, copied by CloneMemoryBlockYVK:", MemoryBlockToStringYVK(CloneMemoryBlockYVK(asBlock))
