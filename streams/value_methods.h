// The value layer as native methods of a stream class: host strings and memory blocks in and out.
#pragma once
#include "../frame/records.h"
#include "values.h"

// "Read(count as integer) as string": the bytes read as a raw-bytes string; empty for none.
REALstring ReadStringValue(const ByteChannel& channel, int32_t count);
// "ReadBlock(count as integer) as memoryblock": a block of exactly the bytes read; nil for none.
REALmemoryBlock ReadBlockValue(const ByteChannel& channel, int32_t count);
REALstring ReadPStringValue(const ByteChannel& channel);
REALstring LookPStringValue(const ByteChannel& peek);
// Nil data writes nothing; a string's encoding plays no part.
void WriteStringValue(const ByteChannel& channel, REALstring data);
// At most the block's own bytes; a negative count writes nothing.
void WriteBlockValue(const ByteChannel& channel, REALmemoryBlock data, int32_t count);
void WritePStringValue(const ByteChannel& channel, REALstring data);

// The methods of a stream class, given how to reach an instance's channel (Channel). A class whose
// Channel looks instead of reading gets the Look twins from the same read methods.
template <ByteChannel (*Channel)(REALobject)>
struct ValueMethods {
  static REALmemoryBlock ReadBlock(REALobject self, int32_t count) { return ReadBlockValue(Channel(self), count); }
  static void WriteBlock(REALobject self, REALmemoryBlock data, int32_t count) {
    WriteBlockValue(Channel(self), data, count);
  }
  static REALstring Read(REALobject self, int32_t count) { return ReadStringValue(Channel(self), count); }
  static void Write(REALobject self, REALstring data) { WriteStringValue(Channel(self), data); }
  static int32_t ReadByte(REALobject self) { return ReadByteValue(Channel(self)); }
  static void WriteByte(REALobject self, int32_t data) { WriteByteValue(Channel(self), data); }
  static int32_t ReadLong(REALobject self) { return ReadLongValue(Channel(self)); }
  static void WriteLong(REALobject self, int32_t data) { WriteLongValue(Channel(self), data); }
  static int32_t ReadShort(REALobject self) { return ReadShortValue(Channel(self)); }
  static void WriteShort(REALobject self, int32_t data) { WriteShortValue(Channel(self), data); }
  static REALstring ReadPString(REALobject self) { return ReadPStringValue(Channel(self)); }
  static REALstring LookPString(REALobject self) { return LookPStringValue(Channel(self)); }
  static void WritePString(REALobject self, REALstring data) { WritePStringValue(Channel(self), data); }
};
