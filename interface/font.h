// Font files made available to the system or to this process only, and the font catalogue classes
// that have nothing behind them on this system.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "instance.h"

// Finds the system's font resource functions; either may be missing. Run once at load.
void BindFontFunctions();

// "FontActivateYVK(OnlyLocal as boolean) as integer" and "FontDeactivateYVK(OnlyLocal as boolean) as integer"
// of "folderitem": 0 done, 1 refused by the system, -1 function missing or no usable path.
int32_t FontActivateYVK(REALfolderItem file, int32_t onlyLocal);
int32_t FontDeactivateYVK(REALfolderItem file, int32_t onlyLocal);

// Instance data of FontYVK, in property order; nothing on this system fills it.
struct FontData {
  int32_t size;
  REALfolderItem file;
  int32_t bold, italic, underline, outline, shadow, condense, extend;
  REALstring format;
  int32_t style;
};
// Instance data of the family and iterator classes: one word nothing reads.
struct UnusedData {
  int32_t unused;
};

// The two global methods, with their fixed results.
int32_t FontGenerationCountYVK();
REALobject GetFontFamilyYVK(REALstring name);
