// Conversions between plain bytes and host objects that every deliverable carries.
#pragma once
#include "records.h"

enum : uint32_t {
  kEncodingMacRoman = 0,
  kEncodingUTF16 = 0x100,
  kEncodingASCII = 0x600,
  kEncodingUTF8 = 0x8000100,
  kEncodingRaw = 0xFFFF,
};

// A new host string holding a copy of the bytes, tagged with the encoding; nil for no bytes.
REALstring StringFromBytes(const void* bytes, int length, uint32_t encoding);
// A new memory block holding a copy of the bytes; nil for a length of 0 or less.
REALmemoryBlock MemoryBlockFromBytes(const void* bytes, int length);
// The folder item's native path converted to the system encoding, or unconverted if that fails.
REALstring PathInSystemEncoding(REALfolderItem item);
// A function of a system library, or null where this system lacks it. The library stays loaded.
void* SystemFunction(const char* libraryName, const char* functionName);
