// A simulated clock for the loaded plug-ins, so that loops that measure time (a walk's turns, a fade's
// steps, a delay's passes) run the same way on every machine and at every load.
#pragma once
#include <windows.h>

#include <vector>

// From now on the modules read GetTickCount from a clock that starts at 2^30 milliseconds and moves
// step milliseconds at every reading, and their Sleep moves it by the time asked instead of waiting.
void UseSimulatedClock(const std::vector<HMODULE>& modules, DWORD step);
