' yvk-run: --clock 16
' The display plug-in's gamma fade with a progress line: FadeGammaTo hands the host a turn after every
' step, and the host runs the script's Sub Yield, which prints how far the fade has come.
' With --clock 16 (the line above) the plug-ins read a clock that moves one 16 ms tick at every
' reading, so the fade takes the same steps on any machine.
Dim d As DisplayYVK = GetDisplayYVK(0)
Dim steps As Integer

Sub Yield()
  steps = steps + 1
  Print "step", steps, "- intensity", d.GammaIntensity, "colour", d.GammaColor
End Sub

' A quarter of a second to half intensity towards dark blue, and back.
d.FadeGammaTo(500, &c000040, 250)
Print "faded in", steps, "steps:", d.GammaIntensity, d.GammaColor
steps = 0
d.FadeGammaTo(1000, &c000000, 250)
Print "back in", steps, "steps:", d.GammaIntensity, d.GammaColor
