' The system plug-in's style decoders: styled text as runs, from Mac style data and from the Windows form.
' Mac style data: a run count, then 20 bytes per run, most significant byte first.
Dim text As String = "Hello world!"
Dim mac As MemoryBlock = NewMemoryBlock(2 + 2 * 20)
mac.Byte(1) = 2                        ' two runs
For run As Integer = 0 To 1
  Dim at As Integer = 2 + run * 20
  mac.Byte(at + 3) = run * 5           ' first byte of the run in the text: 0, then 5
  mac.Byte(at + 5) = 16                ' line height
  mac.Byte(at + 9) = 3 + run           ' font number
  mac.Byte(at + 10) = 5 - 3 * run      ' face: bold and underline (5), then italic (2)
  mac.Byte(at + 13) = 12 + 6 * run     ' size 12, then 18
  mac.Byte(at + 14 + 4 * run) = &hFF   ' high byte of red (first run) or of blue (second)
Next
mac.Byte(2 + 16) = &h80                ' the first run's green: &h8000
Dim runs As StyleDataListYVK = DecompileMacStyleDataYVK(text, MemoryBlockToStringYVK(mac))
Print "Mac runs:", runs.Count
For i As Integer = 1 To runs.Count
  Dim s As StyleDataYVK = runs.Style(i)
  Print """" + s.Text + """", "at", s.TextOffset, "length", s.TextLength, "font", s.FontID, "size", s.TextSize, "bold", s.Bold, "italic", s.Italic, "underline", s.Underline, "style", s.Style, s.TextColor
Next

' The Windows form: one record per character; flags &h19 = bold, a font name and a colour follow.
Dim win As String = Chr(&h19) + Chr(5) + "Arial" + Chr(10) + Chr(20) + Chr(30) + Chr(12) + Chr(2) + Chr(9)
Dim chars As StyleDataListYVK = DecompileWinStyleDataYVK("Hi", win)
Print "Windows runs:", chars.Count
For i As Integer = 1 To chars.Count
  Dim c As StyleDataYVK = chars.Style(i)
  Print """" + c.Text + """", "font", c.FontName, c.FontAvailable, "size", c.TextSize, "bold", c.Bold, "italic", c.Italic, "colour given", c.ColorAvailable, "red", c.Red, "green", c.Green, "blue", c.Blue
Next
