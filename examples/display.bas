' The display plug-in: the primary display, its table of modes and its gamma, as the system reports them.
' Sizes and rates differ from one machine to another, so this prints facts that hold on every one.
Print "displays:", DisplayCountYVK, "library present:", ResolutionLibraryPresentYVK
Dim d As DisplayYVK = GetDisplayYVK(0)
Print "display", d.DisplayNum, "at", d.Left, d.Top, "same instance again:", GetDisplayYVK(0) = d
Dim n As Integer = d.ResolutionCount(False)
Print "has modes:", n > 0

' Before any switch the current mode is the device's own (number -1); look for it in the table.
Dim cur As ResolutionYVK = d.GetCurrentResolution
Print "current mode number:", cur.ResolutionNum, "matches the display:", cur.Width = d.Width And cur.Height = d.Height
Dim found As Integer = -1
For i As Integer = 0 To n - 1
  Dim r As ResolutionYVK = d.GetResolution(i)
  If r.Width = cur.Width And r.Height = cur.Height And r.Depth = cur.Depth And r.Hz = cur.Hz Then
    found = i
  End If
Next
Print "current mode in the table:", found >= 0
Dim largest As ResolutionYVK = d.GetLargestResolution(False)
Print "largest mode in the table:", largest.ResolutionNum >= 0 And largest.ResolutionNum < n

' Gamma: dimmed to half towards black, then back to the native ramp.
Print "gamma ramp bytes:", d.NativeGamma.Size, "intensity:", d.GammaIntensity
d.FadeGamma(500, &c000000)
d.Update
Print "after FadeGamma(500, &c000000):", d.GammaIntensity, d.GammaColor
d.FadeGamma(1000, &c000000)
d.Update
Print "after FadeGamma(1000, &c000000):", d.GammaIntensity
