// RamStreamYVK: a stream over a movable global memory block that grows linearly as it is written.
#pragma once
#include <windows.h>

#include "../frame/records.h"
#include "values.h"

// The slack added whenever the buffer grows, and the capacity of a stream made without a size guess.
enum { kGrowthSlack = 32768 };

// Instance data of RamStreamYVK. While buffer is not null, length <= memoryUsed.
struct RamStreamData {
  int32_t position;    // offset of the next read or write; may lie beyond length
  int32_t length;      // bytes the stream holds
  int32_t memoryUsed;  // capacity of buffer
  HGLOBAL buffer;      // null when closed or when growing failed
  uint8_t littleEndian;
};
static_assert(sizeof(void*) != 4 || sizeof(RamStreamData) == 20, "four words, then the byte order flag");

// The class record; the host writes the instance data offset into it at registration.
extern ClassDefinition gRamStreamClass;

// The stream's channel for reads and writes, and the one whose reads only look.
ByteChannel RamChannel(REALobject self);
ByteChannel RamPeekChannel(REALobject self);

// "Close", also the destructor.
void RamStreamClose(REALobject self);

// Properties with functions of their own (the others use the host's standard accessor).
bool GetRamEOF(REALobject self, uint32_t);
void SetRamLength(REALobject self, uint32_t, int32_t value);
void SetRamMemoryUsed(REALobject self, uint32_t, int32_t value);

// "CreateRamStreamYVK(guesssize as integer) as RamStreamYVK"
REALobject CreateRamStreamYVK(int32_t guessSize);
