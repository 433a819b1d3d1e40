// What the language calls: the constructors and destructors of DisplayYVK and ResolutionYVK, their
// methods and the global methods. Every method of an unbound instance does nothing and returns 0,
// nil or false.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "instances.h"

// Host constructors (an instance starts unbound) and destructors (which destroy the native object).
void DisplayConstructor(REALobject self);
void DisplayDestructor(REALobject self);
void ResolutionConstructor(REALobject self);
void ResolutionDestructor(REALobject self);

// ---- DisplayYVK ----
int32_t DisplayResolutionCount(REALobject self, int32_t safe);
int32_t DisplayResolutionCountForDepth(REALobject self, int32_t depth, int32_t safe);
REALobject DisplayGetResolution(REALobject self, int32_t num);
REALobject DisplayGetCurrentResolution(REALobject self);
REALobject DisplayGetBestResolution(REALobject self, int32_t width, int32_t height, int32_t depth, int32_t safe);
REALobject DisplayGetBestResolutionAnyDepth(REALobject self, int32_t width, int32_t height, int32_t safe);
REALobject DisplayGetLargestResolution(REALobject self, int32_t depth, int32_t safe);
REALobject DisplayGetLargestResolutionAnyDepth(REALobject self, int32_t safe);
BooleanResult DisplaySwitchTo(REALobject self, int32_t width, int32_t height, int32_t depth, int32_t safe);
// Depth alone cannot be asked for or changed on this system: always false.
BooleanResult DisplayCanDepth(REALobject self, int32_t depth);
BooleanResult DisplaySetDepth(REALobject self, int32_t depth);
// Intensities in thousandths (1000 the native gamma), times in thousandths of a second.
void DisplayFadeGamma(REALobject self, int32_t intensity, uint32_t colour);
void DisplayFadeGammaTo(REALobject self, int32_t intensity, uint32_t colour, int32_t ticks);
// The device's ramp as a new 3072-byte block of 768 floats; assigning a block loads it.
REALmemoryBlock DisplayNativeGamma(REALobject self);
void DisplaySetNativeGamma(REALobject self, REALmemoryBlock block);
void DisplayUpdate(REALobject self);

// ---- ResolutionYVK ----
BooleanResult ResolutionSwitch(REALobject self);

// ---- global methods ----
int32_t DisplayCountYVK();
REALobject GetDisplayYVK(int32_t num);
BooleanResult ResolutionLibraryPresentYVK();
