/*
 * Implements a host class that holds 256 colours and a count, with global functions that create it
 * ready filled. Each maker goes through NewPalette, which has the host build the object and run
 * the constructor, and then overwrites the colours, the count or both. The methods work on that
 * same instance data and give 0 or nil when there is no object. The system palette is read from
 * the screen and falls back to a fixed table.
 */
#include "palette.h"

#include <stddef.h>
#include <string.h>
#include <windows.h>

#include "../frame/entry.h"
#include "../frame/holders.h"
#include "../frame/services.h"
#include "screen.h"

namespace {

// The data sits inside the host's object, at an offset known only after the class is registered. A
// null object gives null data, which the callers test for.
PaletteData* Data(REALobject self) {
  if (!self) return 0;
  return reinterpret_cast<PaletteData*>(reinterpret_cast<uint8_t*>(self) + gPaletteClass.instanceDataOffset);
}

// A new palette (Count 256, all black) and its data; nil when the host makes none.
REALobject NewPalette(PaletteData** data) {
  // The host finds the class by this text, so it must match the name in gPaletteClass.
  REALobject palette = PluginNewInstance("PaletteYVK");
  *data = Data(palette);
  return palette;
}

// The step picks the bytes that rise in a 0x00RRGGBB colour: 0x010101 moves red, green and blue
// together, 0x100 green alone.
REALobject NewRamp(uint32_t step) {
  PaletteData* data;
  REALobject palette = NewPalette(&data);
  if (palette) RampPalette(data->colours, step);
  return palette;
}

// Taking the array by reference fixes its length in the type, so a shorter table does not compile
// and the copy cannot read past its end.
REALobject NewFixed(const uint32_t (&table)[kPaletteEntries]) {
  PaletteData* data;
  REALobject palette = NewPalette(&data);
  if (palette) memcpy(data->colours, table, sizeof data->colours);
  return palette;
}

PropertyEntry gProperties[] = {
    {0, "Count", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(PaletteData, count), {}},
};

MethodEntry gMethods[] = {
    {FN(PaletteCol), FN(PaletteSetCol), "Col(i as integer) as color", kRecordFlags},
    {FN(PaletteCountColors), 0, "CountColors as integer", kRecordFlags},
    {FN(PaletteMem), 0, "Mem as Memoryblock", kRecordFlags},
    {FN(PaletteNewPicture), 0, "NewPicture(width as integer,height as integer) as picture", kRecordFlags},
    {FN(PaletteClose), 0, "Close", kRecordFlags},
};

}  // namespace

ClassDefinition gPaletteClass =
    MakeClass("PaletteYVK", 0, sizeof(PaletteData), FN(PaletteConstructor), FN(PaletteClose), gProperties,
              sizeof gProperties / sizeof gProperties[0], gMethods, sizeof gMethods / sizeof gMethods[0]);

// The colours are not set here; they stay at the zeros of a new instance, which is black.
void PaletteConstructor(REALobject self) {
  PaletteData* data = Data(self);
  if (!data) return;
  data->count = kPaletteEntries;
  data->reserved = -1;
}

void PaletteClose(REALobject) {}

uint32_t PaletteCol(REALobject self, int32_t index) {
  PaletteData* data = Data(self);
  // The mask wraps the index into the table instead of rejecting it: 256 reads entry 0 and -1
  // reads entry 255. Count plays no part, so entries beyond it can be read and set too.
  return data ? data->colours[index & 0xFF] : 0;
}

void PaletteSetCol(REALobject self, int32_t index, uint32_t colour) {
  PaletteData* data = Data(self);
  if (data) data->colours[index & 0xFF] = colour;
}

int32_t PaletteCountColors(REALobject self) {
  PaletteData* data = Data(self);
  return data ? CountColors(data->colours, data->count) : 0;
}

REALmemoryBlock PaletteMem(REALobject self) {
  PaletteData* data = Data(self);
  return data ? PtrToMemoryBlock(data->colours) : 0;
}

REALpicture PaletteNewPicture(REALobject self, int32_t width, int32_t height) {
  PaletteData* data = Data(self);
  // A depth of 0 stands for no usable palette, either because the object is missing or because
  // PaletteDepth has none for this count, and then no picture is made.
  int32_t depth = data ? PaletteDepth(data->count) : 0;
  return depth ? newPicture(width, height, depth) : 0;
}

REALobject NewPaletteYVK(int32_t count) {
  PaletteData* data;
  REALobject palette = NewPalette(&data);
  // Replaces the 256 set by the constructor; the table itself keeps its full size.
  if (palette) data->count = count;
  return palette;
}

REALobject NewGrayPaletteYVK() { return NewRamp(0x010101); }
REALobject NewRedPaletteYVK() { return NewRamp(0x10000); }
REALobject NewGreenPaletteYVK() { return NewRamp(0x100); }
REALobject NewBluePaletteYVK() { return NewRamp(1); }

REALobject NewWebPaletteYVK() {
  PaletteData* data;
  REALobject palette = NewPalette(&data);
  if (palette) WebPalette(data->colours);
  return palette;
}

REALobject NewWindowsPaletteYVK() { return NewFixed(kWindowsPalette); }
REALobject NewPalmPaletteYVK() { return NewFixed(kPalmPalette); }

REALobject NewSystemPaletteYVK() {
  PALETTEENTRY entries[kPaletteEntries];
  uint32_t read = 0;
  {
    // The inner block ends the hold on the screen's device context before any palette object is
    // created. If no context is obtained, read stays 0 and the fallback is used.
    WindowDC screen(0);
    if (screen.get()) {
      // The count asked for must not exceed kPaletteEntries, the size of the local buffer.
      uint32_t asked = ScreenPaletteEntryCount(screen.get());
      read = GetSystemPaletteEntries(screen.get(), 0, asked, entries);
      // Only the entries asked for can have been filled, so a larger answer is cut back before the
      // conversion reads them.
      if (read > asked) read = asked;
    }
  }
  // A display that keeps no system palette (any deeper than 8 bits) reads no entries.
  if (read == 0) return NewWindowsPaletteYVK();
  PaletteData* data;
  REALobject palette = NewPalette(&data);
  // A PALETTEENTRY is four bytes, red, green, blue and flags, so the array can be passed as plain
  // bytes. Count becomes what the conversion returns, and the unused rest of the table stays
  // black.
  if (palette) data->count = ColoursFromPaletteEntries(reinterpret_cast<const uint8_t*>(entries), read, data->colours);
  return palette;
}

REALobject PicturePaletteYVK(REALpicture) { return 0; }
void SetPicturePaletteYVK(REALpicture, REALobject) {}
