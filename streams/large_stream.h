// LargeBinaryStreamYVK: a file stream with 64-bit positions and lengths handed over as doubles, and
// the folderitem methods that open or create one.
#pragma once
#include <windows.h>

#include "../frame/records.h"
#include "values.h"

// Instance data of LargeBinaryStreamYVK (ResStreamYVK adds none).
struct LargeStreamData {
  uint8_t canWrite;      // opened with write access
  uint8_t noCache;       // kept for the program; opening and access ignore it
  uint8_t littleEndian;  // byte order of 16- and 32-bit values
  HANDLE fileHandle;     // null when closed or never opened
};
static_assert(sizeof(void*) != 4 || sizeof(LargeStreamData) == 8, "three flags, then the handle at offset 4");

// The class record; the host writes the instance data offset into it at registration.
extern ClassDefinition gLargeStreamClass;

ByteChannel FileChannel(REALobject self);

void LargeStreamConstructor(REALobject self);
void LargeStreamClose(REALobject self);
void LargeStreamFlush(REALobject self);
double LargeStreamAllocate(REALobject self, double count, int32_t flags);

// Instance data of self, or null.
LargeStreamData* LargeStreamOf(REALobject self);

// Properties: getters take (instance, parameter), setters (instance, parameter, value).
// The boolean fields are one byte wide: their setter stores that byte alone, leaving its neighbours.
template <uint8_t LargeStreamData::*Flag>
bool GetFlag(REALobject self, uint32_t) {
  LargeStreamData* data = LargeStreamOf(self);
  return data && data->*Flag;
}
template <uint8_t LargeStreamData::*Flag>
void SetFlag(REALobject self, uint32_t, uint32_t value) {
  LargeStreamData* data = LargeStreamOf(self);
  if (data) data->*Flag = (value & 0xFF) != 0;
}
bool GetEOF(REALobject self, uint32_t);
double GetLength(REALobject self, uint32_t);
void SetLength(REALobject self, uint32_t, double value);
double GetPosition(REALobject self, uint32_t);
void SetPosition(REALobject self, uint32_t, double value);

// folderitem: "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK" and
// "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK".
REALobject OpenAsLargeBinaryStreamYVK(REALfolderItem item, uint32_t write);
REALobject CreateLargeBinaryStreamYVK(REALfolderItem item, REALstring macType, REALstring macCreator);
