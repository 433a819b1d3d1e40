#include "ram_stream.h"

#include <stdint.h>
#include <string.h>

#include "../frame/holders.h"
#include "../frame/services.h"

namespace {

RamStreamData* Data(REALobject self) {
  if (!self) return 0;
  return reinterpret_cast<RamStreamData*>(reinterpret_cast<uint8_t*>(self) + gRamStreamClass.instanceDataOffset);
}

// A closed stream, for instances the host hands in without data.
RamStreamData gNoStream = {0, 0, 0, 0, 0};

// Resizes the buffer to n bytes, or allocates it when there is none. A failed resize drops the
// buffer (the stream is then closed); a failed first allocation leaves memoryUsed showing n.
void Resize(RamStreamData* data, int32_t n) {
  if (data->buffer) {
    HGLOBAL resized = GlobalReAlloc(data->buffer, static_cast<SIZE_T>(n), GMEM_MOVEABLE);
    if (resized) {
      data->buffer = resized;
      data->memoryUsed = n;
    } else {
      GlobalFree(data->buffer);
      data->buffer = 0;
      data->memoryUsed = 0;
    }
    return;
  }
  data->buffer = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n));
  data->memoryUsed = n;
}

// Makes length reach end, growing the capacity to end plus the slack when needed. Length becomes end
// even when the buffer could not grow; the stream has then lost its buffer, and the result is false.
bool MakeRoom(RamStreamData* data, int32_t end) {
  if (data->length >= end) return true;
  if (data->memoryUsed < end) {
    int64_t wanted = static_cast<int64_t>(end) + kGrowthSlack;
    Resize(data, wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted));
  }
  data->length = end;
  return data->buffer != 0;
}

// Copies n bytes. The fixed-size values (1, 2 and 4 bytes) are most of the calls: they are copied
// in line instead of through the C library's memcpy.
inline void CopyBytes(void* destination, const void* source, size_t n) {
  if (n <= 4) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  } else {
    memcpy(destination, source, n);
  }
}

// ---- byte primitives ----
// Copies up to count bytes from the position without moving it. A negative position holds nothing.
int32_t PeekBytes(void* stream, int32_t count, void* destination) {
  RamStreamData* data = static_cast<RamStreamData*>(stream);
  if (!data->buffer || count <= 0 || !destination || data->position < 0) return 0;
  int64_t n = count;
  if (data->position + n > data->length) n = static_cast<int64_t>(data->length) - data->position;
  if (n <= 0) return 0;
  GlobalLockHolder lock(data->buffer);
  if (!lock.address()) return 0;
  CopyBytes(destination, static_cast<uint8_t*>(lock.address()) + data->position, static_cast<size_t>(n));
  return static_cast<int32_t>(n);
}

int32_t ReadBytes(void* stream, int32_t count, void* destination) {
  int32_t n = PeekBytes(stream, count, destination);
  static_cast<RamStreamData*>(stream)->position += n;
  return n;
}

// Writes at the position, extending length over any gap before it (the gap is not cleared). Refused,
// with nothing changed, at a negative position or when the end would pass the 32-bit range.
int32_t WriteBytes(void* stream, int32_t count, const void* source) {
  RamStreamData* data = static_cast<RamStreamData*>(stream);
  if (!data->buffer || count < 0 || !source || data->position < 0) return 0;
  int64_t end = static_cast<int64_t>(data->position) + count;
  if (end > INT32_MAX) return 0;
  if (!MakeRoom(data, static_cast<int32_t>(end))) return 0;
  if (count > 0) {
    GlobalLockHolder lock(data->buffer);
    if (!lock.address()) return 0;
    CopyBytes(static_cast<uint8_t*>(lock.address()) + data->position, source, static_cast<size_t>(count));
  }
  data->position = static_cast<int32_t>(end);
  return count;
}

ByteChannel ChannelOf(REALobject self, ReadBytesFunction read) {
  RamStreamData* data = Data(self);
  if (!data) data = &gNoStream;
  ByteChannel channel = {data, read, WriteBytes, data->littleEndian != 0};
  return channel;
}

}  // namespace

ByteChannel RamChannel(REALobject self) { return ChannelOf(self, ReadBytes); }
ByteChannel RamPeekChannel(REALobject self) { return ChannelOf(self, PeekBytes); }

void RamStreamClose(REALobject self) {
  RamStreamData* data = Data(self);
  if (!data || !data->buffer) return;
  GlobalFree(data->buffer);
  data->buffer = 0;
  data->position = 0;
}

// True also at a negative position, where nothing can be read, so that a loop until EOF ends.
bool GetRamEOF(REALobject self, uint32_t) {
  RamStreamData* data = Data(self);
  return !data || !data->buffer || data->position < 0 || data->position >= data->length;
}

// Grows the capacity when needed; shrinking keeps the capacity and the bytes before the new length.
// A buffer that could not grow is gone, with a capacity of 0, so the length becomes 0.
void SetRamLength(REALobject self, uint32_t, int32_t value) {
  RamStreamData* data = Data(self);
  if (!data || !data->buffer) return;
  MakeRoom(data, value);
  data->length = data->memoryUsed < value ? data->memoryUsed : value;
}

// A capacity below the bytes the stream holds, or of no bytes at all, is refused.
void SetRamMemoryUsed(REALobject self, uint32_t, int32_t value) {
  RamStreamData* data = Data(self);
  if (!data || !data->buffer || value <= 0 || value < data->length) return;
  Resize(data, value);
}

REALobject CreateRamStreamYVK(int32_t guessSize) {
  REALobject stream = PluginNewInstance("RamStreamYVK");
  RamStreamData* data = Data(stream);
  if (!data) return stream;
  data->position = 0;
  data->length = 0;
  data->memoryUsed = 0;
  data->buffer = 0;
  Resize(data, guessSize > 1 ? guessSize : kGrowthSlack);
  return stream;
}
