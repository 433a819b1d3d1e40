// The class PaletteYVK (a table of up to 256 colours), the global palette makers, and the PaletteYVK
// method of Picture.
#pragma once
#include "../frame/records.h"
#include "kernels/palette.h"

// Instance data of PaletteYVK.
struct PaletteData {
  int32_t count;                       // colours in use: the property Count
  int32_t reserved;                    // -1 from the constructor; read by nothing
  uint32_t colours[kPaletteEntries];   // host colours 0x00RRGGBB
};
static_assert(sizeof(PaletteData) == 1032, "PaletteYVK instance data");

// The class record; the host writes the instance data offset into it at registration.
extern ClassDefinition gPaletteClass;

// Constructor, destructor and the class's methods.
void PaletteConstructor(REALobject self);
void PaletteClose(REALobject self);
uint32_t PaletteCol(REALobject self, int32_t index);
void PaletteSetCol(REALobject self, int32_t index, uint32_t colour);
int32_t PaletteCountColors(REALobject self);
REALmemoryBlock PaletteMem(REALobject self);
REALpicture PaletteNewPicture(REALobject self, int32_t width, int32_t height);

// Global methods: each a new PaletteYVK, or nil when the host makes none.
REALobject NewPaletteYVK(int32_t count);
REALobject NewGrayPaletteYVK();
REALobject NewRedPaletteYVK();
REALobject NewGreenPaletteYVK();
REALobject NewBluePaletteYVK();
REALobject NewWebPaletteYVK();
REALobject NewWindowsPaletteYVK();
REALobject NewPalmPaletteYVK();
REALobject NewSystemPaletteYVK();

// Method of Picture, assignable: reads nil, and assigning to it does nothing.
REALobject PicturePaletteYVK(REALpicture picture);
void SetPicturePaletteYVK(REALpicture picture, REALobject palette);
