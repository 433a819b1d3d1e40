// The clock is one counter in the tool; the plug-ins reach it through their import tables.
#include "tools/clock.h"

#include "host/host.h"

namespace {
DWORD gNow = 1u << 30;
DWORD gStep = 0;

DWORD WINAPI SimulatedTickCount() {
  DWORD now = gNow;
  gNow += gStep;
  return now;
}

void WINAPI SimulatedSleep(DWORD milliseconds) {
  if (milliseconds != INFINITE) gNow += milliseconds;
}
}  // namespace

void UseSimulatedClock(const std::vector<HMODULE>& modules, DWORD step) {
  gStep = step;
  for (HMODULE m : modules) {
    host::PatchImport(m, "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SimulatedTickCount));
    host::PatchImport(m, "KERNEL32.dll", "Sleep", reinterpret_cast<void*>(&SimulatedSleep));
  }
}
