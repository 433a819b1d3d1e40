// The display's gamma: the device ramp read and written as a GammaTable, dimming and tinting, and
// fades timed by the clock that let the host run between steps.
#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"
#include "objects.h"

void ReadDeviceGamma(GammaTable* table) {
  DeviceRamp ramp;
  WindowDC screen(0);
  if (GetDeviceGammaRamp(screen.get(), ramp)) GammaFromRamp(ramp, table);
}

void WriteDeviceGamma(const GammaTable& table) {
  DeviceRamp ramp;
  RampFromGamma(table, ramp);
  WindowDC screen(0);
  SetDeviceGammaRamp(screen.get(), ramp);
}

REALmemoryBlock DisplayObject::GetNativeGamma() {
  // A device that gives no ramp reads as the straight one.
  GammaTable table;
  LinearGamma(&table);
  ReadDeviceGamma(&table);
  return MemoryBlockFromBytes(&table, kGammaTableBytes);
}

void DisplayObject::SetNativeGamma(REALmemoryBlock block) {
  // A block too short to hold a whole table (or one of unknown size) leaves the ramp as it is.
  if (!block || memoryBlockGetSize(block) < kGammaTableBytes) return;
  const void* bytes = memoryBlockGetPtr(block);
  if (!bytes) return;
  GammaTable table;
  memcpy(&table, bytes, kGammaTableBytes);
  WriteDeviceGamma(table);
}

void DisplayObject::ApplyGamma(double intensity, uint32_t colour) {
  double limited = LimitIntensity(intensity);
  GammaTable table;
  BlendGamma(nativeGamma_, limited, colour, &table);
  WriteDeviceGamma(table);
  gammaIntensity_ = limited;
  gammaColour_ = limited == 1.0 ? 0 : colour;
  UpdateHostFields();
}

void DisplayObject::FadeGammaOver(double intensity, uint32_t colour, double seconds) {
  uint32_t startColour = gammaColour_;
  double target = LimitIntensity(intensity);
  if (!(seconds > 0)) return ApplyGamma(target, colour);
  ShowCursor(FALSE);
  uint32_t steps = static_cast<uint32_t>(FadeSteps(seconds));
  double startIntensity = gammaIntensity_;
  uint32_t start = FadeClock(GetTickCount());
  // The time, not a count of steps, measures the fade: each step shows where the clock has got to.
  for (;;) {
    uint32_t elapsed = FadeUnitsSince(start, FadeClock(GetTickCount()));
    if (elapsed >= steps) break;
    double f = static_cast<double>(elapsed) / steps;
    ApplyGamma(f * (target - startIntensity) + startIntensity, FadeColour(f, startColour, colour));
    REALYieldToRB();
  }
  ApplyGamma(target, colour);
  ShowCursor(TRUE);
}
