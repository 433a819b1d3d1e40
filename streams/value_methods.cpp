#include "value_methods.h"

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"

REALstring ReadStringValue(const ByteChannel& channel, int32_t count) {
  Chunk chunk = ReadChunk(channel, count);
  REALstring result = StringFromBytes(chunk.bytes, chunk.count, kEncodingRaw);
  FreeChunk(chunk);
  return result;
}

REALmemoryBlock ReadBlockValue(const ByteChannel& channel, int32_t count) {
  // The bytes go straight into the block that is handed out, with no buffer of ours between: a
  // block that cannot be made reads nothing, as a refused buffer would. Only a short read needs a
  // second, smaller block, since the result holds exactly the bytes read.
  if (count <= 0) return 0;
  ObjectRef block(newMemoryBlock(count));
  if (!block || memoryBlockGetSize(block.get()) < count) return 0;
  void* address = memoryBlockGetPtr(block.get());
  if (!address) return 0;
  int32_t n = channel.readBytes(channel.stream, count, address);
  if (n <= 0) return 0;
  if (n >= count) return block.release();
  return MemoryBlockFromBytes(address, n);
}

REALstring ReadPStringValue(const ByteChannel& channel) {
  PStringBuffer buffer;
  const uint8_t* text;
  int32_t length = ReadPString(channel, buffer, &text);
  return StringFromBytes(text, length, kEncodingRaw);
}

REALstring LookPStringValue(const ByteChannel& peek) {
  PStringBuffer buffer;
  const uint8_t* text;
  int32_t length = LookPString(peek, buffer, &text);
  return StringFromBytes(text, length, kEncodingRaw);
}

void WriteStringValue(const ByteChannel& channel, REALstring data) {
  if (!data) return;
  WriteRaw(channel, StringText(data), static_cast<int32_t>(StringLength(data)));
}

void WriteBlockValue(const ByteChannel& channel, REALmemoryBlock data, int32_t count) {
  if (!data || count < 0) return;
  // Never past the block: a block of unknown size (0) gives nothing to write.
  int32_t size = memoryBlockGetSize(data);
  if (count > size) count = size < 0 ? 0 : size;
  WriteRaw(channel, memoryBlockGetPtr(data), count);
}

void WritePStringValue(const ByteChannel& channel, REALstring data) {
  if (!data) return;
  WritePString(channel, StringText(data), StringLength(data));
}
