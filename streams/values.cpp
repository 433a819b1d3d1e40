/*
 * Moves byte runs and length-prefixed strings between memory and a stream's two primitives,
 * keeping no state between calls. A chunk's buffer lives on the heap until FreeChunk, while string
 * text stays in the caller's buffer.
 */
#include "values.h"

#include <stdlib.h>
#include <string.h>

Chunk ReadChunk(const ByteChannel& channel, int32_t count) {
  Chunk chunk = {0, 0};
  if (count <= 0) return chunk;
  uint8_t* buffer = static_cast<uint8_t*>(calloc(static_cast<size_t>(count), 1));
  if (!buffer) return chunk;
  int32_t n = channel.readBytes(channel.stream, count, buffer);
  if (n <= 0) {
    free(buffer);
    return chunk;
  }
  chunk.bytes = buffer;
  chunk.count = n < count ? n : count;
  return chunk;
}

void FreeChunk(Chunk& chunk) {
  // An empty chunk holds null, which free accepts; clearing the fields makes a second call do
  // nothing.
  free(chunk.bytes);
  chunk.bytes = 0;
  chunk.count = 0;
}

int32_t ReadPString(const ByteChannel& channel, PStringBuffer& buffer, const uint8_t** text) {
  *text = buffer;
  uint8_t length = 0;
  if (channel.readBytes(channel.stream, 1, &length) < 1 || length == 0) return 0;
  // Relies on the first read having moved the position past the length byte.
  int32_t n = channel.readBytes(channel.stream, length, buffer);
  if (n <= 0) return 0;
  return n < length ? n : length;
}

int32_t LookPString(const ByteChannel& peek, PStringBuffer& buffer, const uint8_t** text) {
  // The length byte and the longest text it can announce, looked at in one go.
  *text = buffer + 1;
  int32_t n = peek.readBytes(peek.stream, kPStringBufferBytes, buffer);
  if (n <= 1) return 0;
  int32_t available = n - 1;
  // With length byte 5 and 4 bytes looked at, 3 text bytes are available and 3 is returned.
  return buffer[0] < available ? buffer[0] : available;
}

void WritePString(const ByteChannel& channel, const void* bytes, uint32_t length) {
  if (!bytes) return;
  uint8_t record[kPStringBufferBytes];
  const uint32_t kMax = kPStringMaxLength;
  // A length of 300 keeps 255, so prefix and text exactly fill the 256-byte record.
  uint32_t kept = length < kMax ? length : kMax;
  record[0] = static_cast<uint8_t>(kept);
  memcpy(record + 1, bytes, kept);
  channel.writeBytes(channel.stream, static_cast<int32_t>(1 + kept), record);
}

void WriteRaw(const ByteChannel& channel, const void* bytes, int32_t count) {
  if (!bytes || count < 0) return;
  channel.writeBytes(channel.stream, count, bytes);
}
