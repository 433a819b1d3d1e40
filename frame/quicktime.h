// QuickTime for Windows, reached at run time: its library is found through QuickTime's registry
// settings, loaded at first use and kept loaded; every routine is called through the library's
// dispatcher by selector, with a 16-bit error result (0 for success). Each plug-in that calls QuickTime
// links this loader and keeps the selectors of the routines it calls beside the calls.
#pragma once
#include <stdint.h>

// The key under HKEY_LOCAL_MACHINE and its string value that name QuickTime's system folder, the library
// in that folder, and the dispatcher it exports.
#define QUICKTIME_REGISTRY_KEY "SOFTWARE\\Apple Computer, Inc.\\QuickTime"
#define QUICKTIME_FOLDER_VALUE "QTSysDir"
#define QUICKTIME_LIBRARY "QuickTime.qts"
#define QUICKTIME_DISPATCHER "QuickTimeDispatch"

// The dispatcher: a selector, then the routine's own arguments. The result's low 16 bits are the error.
typedef int32_t(__cdecl* QuickTimeDispatcher)(uint32_t selector, ...);

// The dispatcher, loading QuickTime on the first call that finds it; null while QuickTime is missing
// (a later call looks again).
QuickTimeDispatcher QuickTime();

// The 16-bit error of a dispatcher result.
inline int16_t QuickTimeError(int32_t result) { return static_cast<int16_t>(result & 0xFFFF); }
