// The host instances of DisplayYVK and ResolutionYVK: the values the language reads as properties,
// plus the native object that does the work. Also the table of displays and the boolean conventions.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

class DisplayObject;
class ResolutionObject;

// Instance data of DisplayYVK; every field but the last two is a read-only property.
struct DisplayData {
  int32_t displayNum;      // always 0
  int32_t left;            // always 0
  int32_t top;             // always 0
  int32_t width;           // the current mode, or -1 where the device's mode is not in the table
  int32_t height;
  int32_t depth;
  int32_t hz;
  int32_t gammaIntensity;  // thousandths: 1000 is the native gamma
  uint32_t gammaColor;     // the colour the screen is faded towards; 0 at full intensity
  int32_t bound;           // 1 once a DisplayObject is attached
  DisplayObject* object;
};

// Instance data of ResolutionYVK.
struct ResolutionData {
  int32_t displayNum;
  int32_t resolutionNum;  // the mode's index in its display's table, -1 for the device's own mode
  int32_t left;           // always 0
  int32_t top;            // always 0
  int32_t width;
  int32_t height;
  int32_t depth;
  int32_t hz;
  int32_t bound;          // 1 once a ResolutionObject is attached
  ResolutionObject* object;
  int32_t isSafe;         // always false: no mode counts as safe on this system
  DisplayObject* display;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DisplayData) == 44, "DisplayYVK instance data");
static_assert(sizeof(ResolutionData) == 48, "ResolutionYVK instance data");
#endif

// The class records; the host writes each instance data offset into them at registration.
extern ClassDefinition gDisplayClass;
extern ClassDefinition gResolutionClass;

// The instance data of a host instance of each class; null for nil.
DisplayData* DisplayDataOf(REALobject instance);
ResolutionData* ResolutionDataOf(REALobject instance);

// The displays: one slot per display, holding its DisplayYVK instance while it exists, or 0. A slot
// holds no reference: it does not keep the instance alive.
extern int32_t gDisplayCount;
extern REALobject* gDisplayTable;
// Allocates the table with every slot empty, at load.
void SetUpDisplayTable();

// A boolean result: the whole word is 0 or 1, whichever part the host reads.
typedef int32_t BooleanResult;
// A boolean argument is read from its low byte only.
inline bool BooleanArgument(int32_t value) { return (value & 0xFF) != 0; }
