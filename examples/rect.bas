' The rectangle plug-in: rectangles and points with integer or double coordinates.
Dim r As IntegerRectYVK = MakeIntegerRectYVK(10, 20, 30, 40)
Print "MakeIntegerRectYVK(10, 20, 30, 40): left", r.Left, "top", r.Top, "right", r.Right, "bottom", r.Bottom, "size", r.Width, "x", r.Height
r.Width = 5                            ' moves the right edge, the left stays
Print "Width = 5: left", r.Left, "right", r.Right
r.Left = 100                           ' nothing keeps the width positive
Print "Left = 100: width", r.Width
r.Move(1, 2)
Print "Move(1, 2): left", r.Left, "right", r.Right, "top", r.Top, "bottom", r.Bottom

' Integer edges wrap around at 32 bits, as the language's integers do.
Dim far As IntegerRectYVK = MakeIntegerRectYVK(2147483640, 0, 10, 1)
Print "MakeIntegerRectYVK(2147483640, 0, 10, 1): right", far.Right, "width", far.Width
far.Move(10, 0)
Print "Move(10, 0): left", far.Left, "right", far.Right

Dim d As DoubleRectYVK = MakeDoubleRectYVK(0, 0, 1, 1)
d.Move(0.5, -0.25)
Print "MakeDoubleRectYVK(0, 0, 1, 1).Move(0.5, -0.25): left", d.Left, "right", d.Right, "top", d.Top, "bottom", d.Bottom
d.Height = 2.5
Print "Height = 2.5: bottom", d.Bottom, "size", d.Width, "x", d.Height

Dim p As IntegerPointYVK = MakeIntegerPointYVK(3, 4)
p.Move(-3, 6)
Dim q As New DoublePointYVK
q.Move(0.125, 1e10)
Print "points:", p.X, p.Y, "and", q.X, q.Y
Dim w As New Window
Print "window rectangles are not known here:", w.WindowContentRectYVK, "MacZoomRectYVK:", MacZoomRectYVK(r, far, 8, 0)
