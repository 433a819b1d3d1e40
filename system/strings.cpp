#include "strings.h"

#include <string.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"
#include "byte_ops.h"

namespace {

const uint8_t* Bytes(REALstring s) { return reinterpret_cast<const uint8_t*>(StringText(s)); }
int Length(REALstring s) { return static_cast<int>(StringLength(s)); }

// A new block of size bytes whose first `copied` bytes (at most size) are a copy of bytes; the rest
// stays as the host made it, zero. Nil when the host has no memory.
REALmemoryBlock BlockWithCopy(int size, const void* bytes, int copied) {
  ObjectRef block(newMemoryBlock(size));
  if (!block) return 0;
  if (copied > size) copied = size;
  if (copied > 0) {
    void* address = memoryBlockGetPtr(block.get());
    if (!address) return 0;
    memcpy(address, bytes, copied);
  }
  return block.release();
}

// The bytes of a block and its size; false for nil, a negative size or missing storage.
bool BlockBytes(REALmemoryBlock block, const uint8_t** bytes, int* size) {
  if (!block) return false;
  *size = memoryBlockGetSize(block);
  *bytes = static_cast<const uint8_t*>(memoryBlockGetPtr(block));
  if (*size < 0) return false;
  return *size == 0 || *bytes;
}

// The fixed native functions: the caller removes the arguments (C convention), so any count is safe.
int32_t ReturnIn() { return 0; }
int32_t ReturnOut(int32_t, int32_t, int32_t third) { return third; }
// Kept apart from ReturnOut so that the two addresses stay different.
__attribute__((noipa)) int32_t ReturnErr(int32_t, int32_t, int32_t third) { return third; }

}  // namespace

int32_t GetHash32YVK(REALstring s) { return static_cast<int32_t>(Hash32(Bytes(s), StringLength(s))); }

REALstring BitwiseXORStringBytesYVK(REALstring s, int32_t v) {
  int n = Length(s);
  if (n <= 0) return 0;
  // The host copies the bytes into the new string, which only this call holds yet; the XOR then runs
  // over the string's own storage, so the bytes are copied once and no buffer of ours is needed.
  REALstring result = StringFromBytes(Bytes(s), n, kEncodingRaw);
  if (result)
    XorWholeWords(reinterpret_cast<uint8_t*>(const_cast<char*>(StringText(result))), StringLength(result),
                  static_cast<uint8_t>(v));
  return result;
}

REALstring StringFromOSTypeYVK(int32_t code) {
  uint32_t c = static_cast<uint32_t>(code);
  uint8_t bytes[4] = {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                      static_cast<uint8_t>(c)};
  bool high = (c & 0x80808080u) != 0;
  return StringFromBytes(bytes, 4, high ? kEncodingMacRoman : kEncodingASCII);
}

int32_t OSTypeFromStringYVK(REALstring s) {
  StringRef converted(s ? REALConvertString(s, kEncodingMacRoman) : 0);
  REALstring from = converted ? converted.get() : s;
  const uint8_t* bytes = Bytes(from);
  uint32_t m = StringLength(from) < 4 ? StringLength(from) : 4;
  uint32_t code = 0x20202020u;
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t shift = 8 * (3 - j);
    code = (code & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[j]) << shift);
  }
  return static_cast<int32_t>(code);
}

REALmemoryBlock StringToMemoryBlockYVK(REALstring s) {
  if (!s) return 0;
  return BlockWithCopy(Length(s), Bytes(s), Length(s));
}

REALmemoryBlock StringToMemoryBlockByReferenceYVK(REALstring s) {
  if (!s || !s->storage) return 0;
  return PtrToMemoryBlock(const_cast<uint8_t*>(Bytes(s)));
}

REALstring MemoryBlockToStringYVK(REALmemoryBlock block) {
  const uint8_t* bytes;
  int size;
  if (!BlockBytes(block, &bytes, &size) || size == 0) return 0;
  return StringFromBytes(bytes, size, kEncodingRaw);
}

REALstring MemoryBlockToStringWithLengthYVK(REALmemoryBlock block, int32_t length) {
  const uint8_t* bytes;
  int size;
  if (length <= 0 || !BlockBytes(block, &bytes, &size)) return 0;
  // Never past the block: a longer length gives the bytes the block has.
  return StringFromBytes(bytes, length < size ? length : size, kEncodingRaw);
}

REALstring CloneStringYVK(REALstring s) {
  if (Length(s) <= 0) return 0;
  return StringFromBytes(Bytes(s), Length(s), REALGetStringEncoding(s));
}

REALmemoryBlock CloneMemoryBlockYVK(REALmemoryBlock block) {
  const uint8_t* bytes;
  int size;
  if (!BlockBytes(block, &bytes, &size)) return 0;
  return BlockWithCopy(size, bytes, size);
}

REALmemoryBlock CloneMemoryBlockWithLengthYVK(REALmemoryBlock block, int32_t length) {
  const uint8_t* bytes;
  int size;
  if (length < 0 || !BlockBytes(block, &bytes, &size)) return 0;
  // A block of length bytes; beyond the source's end it stays zero, nothing is read past the source.
  return BlockWithCopy(length, bytes, size);
}

int32_t GetEncodingOfStringYVK(REALstring s) { return s ? static_cast<int32_t>(REALGetStringEncoding(s)) : 0; }

void SetEncodingOfStringYVK(REALstring s, int32_t encoding) {
  if (s) REALSetStringEncoding(s, static_cast<uint32_t>(encoding));
}

REALobject NewInstanceYVK(REALstring className) { return PluginNewInstance(StringText(className)); }

uint32_t ReferenceCountOffset(double hostVersion) {
  if (hostVersion < 5.0) return 0;
  if (hostVersion < 5.4) return 16;
  return 12;
}

int32_t ReferenceCountYVK(void* reference) {
  // The host version is asked once and kept for the life of the plug-in.
  static bool known = false;
  static uint32_t offset = 0;
  if (!reference) return 0;
  if (!known) {
    offset = ReferenceCountOffset(REALGetRBVersion());
    known = true;
  }
  int32_t count;
  memcpy(&count, static_cast<const uint8_t*>(reference) + offset, sizeof count);
  return static_cast<int32_t>(static_cast<uint32_t>(count) - 1u);
}

int32_t MemoryAddressYVK(void* reference) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(reference)); }

int32_t ReturnInPtrYVK() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&ReturnIn)); }
int32_t ReturnOutPtrYVK() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&ReturnOut)); }
int32_t ReturnErrPtrYVK() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&ReturnErr)); }
