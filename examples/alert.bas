' The menu plug-in's standard alert: a message box set up through properties; Run reports the button pressed.
' yvk-run: --answer 6
' A real box would wait for a click: with --answer 6 the runner prints each box instead and answers Yes (6).
Dim a As New StandardAlertYVK
Print "new alert: type", a.Type, "buttons", a.WindowsButtons, "result", a.ResultButton, a.ResultError
a.WindowsTitle = "Example"
a.Error = "Save the changes?"
a.Explanation = "They are lost otherwise."
a.Type = 1                       ' caution icon
a.WindowsButtons = 4             ' Yes, No and Cancel
a.WhichisDefaultButton = 2       ' No
a.HelpButton = True
Print "set up:", a.WindowsTitle, "/", a.Error, "/", a.Explanation, "type", a.Type, "buttons", a.WindowsButtons
a.Run
Print "ResultButton", a.ResultButton, "ResultError", a.ResultError

' Without a title the system's own caption is used (Nil); type 0 is the stop icon, buttons 3 Yes and No.
Dim b As New StandardAlertYVK
b.Error = "Delete the file?"
b.WindowsButtons = 3
b.Run
Print "ResultButton", b.ResultButton, "ResultError", b.ResultError

a.Close
Print "after Close the strings are empty:", Len(a.Error) = 0 And Len(a.WindowsTitle) = 0
