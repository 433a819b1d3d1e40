// The typed value layer of both streams: raw byte runs, length-prefixed strings, bytes and 16- and
// 32-bit integers, most significant byte first unless the stream is little-endian. It sees a stream
// only through two byte primitives, so it is pure code that also builds and runs natively.
#pragma once
#include <stdint.h>

// Reads (or looks at) up to count bytes at the stream's position into destination and returns how
// many arrived; a read moves the position past them, a look does not. Nothing for count <= 0.
typedef int32_t (*ReadBytesFunction)(void* stream, int32_t count, void* destination);
// Writes count bytes from source at the position, moves past them and returns how many were written.
typedef int32_t (*WriteBytesFunction)(void* stream, int32_t count, const void* source);

// One stream as the value layer sees it.
struct ByteChannel {
  void* stream;
  ReadBytesFunction readBytes;  // ReadBytes, or PeekBytes for the Look operations
  WriteBytesFunction writeBytes;
  bool littleEndian;
};

// Bytes read into a buffer of their own; FreeChunk releases it. No bytes: bytes is null, count 0.
struct Chunk {
  uint8_t* bytes;
  int32_t count;
};

// Reads up to count bytes. A count <= 0, or one whose buffer cannot be allocated, reads nothing.
Chunk ReadChunk(const ByteChannel& channel, int32_t count);
void FreeChunk(Chunk& chunk);

// A length-prefixed string: one length byte, then that many bytes. The text lands in the caller's
// buffer; the result is its length (0 for none) and *text its first byte.
enum { kPStringBufferBytes = 256, kPStringMaxLength = 255 };
typedef uint8_t PStringBuffer[kPStringBufferBytes];
int32_t ReadPString(const ByteChannel& channel, PStringBuffer& buffer, const uint8_t** text);
// What ReadPString would give at the position, through a channel whose readBytes only looks.
int32_t LookPString(const ByteChannel& peek, PStringBuffer& buffer, const uint8_t** text);
// Writes min(length, 255) as the length byte and exactly that many bytes, in one write.
void WritePString(const ByteChannel& channel, const void* bytes, uint32_t length);

// Fixed-size integers; a read that gets fewer bytes than the width gives 0 (the bytes stay consumed).
// ReadByteValue gives 0 to 255, ReadShortValue -32768 to 32767 (sign-extended); the writes take the
// low 8, 16 or 32 bits. They are defined here so that a stream's methods hold them in line: the
// stream's byte primitive is then the only call between the method and the system.
namespace value_detail {
// The low Width bytes of value in the stream's byte order. The width is fixed at compile time, so
// each loop unrolls into plain byte moves.
template <int Width>
inline void Encode(uint32_t value, bool littleEndian, uint8_t* bytes) {
  for (int i = 0; i < Width; ++i) {
    int shift = 8 * (littleEndian ? i : Width - 1 - i);
    bytes[i] = static_cast<uint8_t>(value >> shift);
  }
}

template <int Width>
inline uint32_t Decode(const uint8_t* bytes, bool littleEndian) {
  uint32_t value = 0;
  for (int i = 0; i < Width; ++i) {
    int shift = 8 * (littleEndian ? i : Width - 1 - i);
    value |= static_cast<uint32_t>(bytes[i]) << shift;
  }
  return value;
}

// Reads exactly Width bytes as an unsigned value; false when fewer arrived.
template <int Width>
inline bool ReadWord(const ByteChannel& channel, uint32_t* value) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  if (channel.readBytes(channel.stream, Width, bytes) < Width) return false;
  *value = Decode<Width>(bytes, channel.littleEndian);
  return true;
}

template <int Width>
inline void WriteWord(const ByteChannel& channel, int32_t value) {
  uint8_t bytes[4];
  Encode<Width>(static_cast<uint32_t>(value), channel.littleEndian, bytes);
  channel.writeBytes(channel.stream, Width, bytes);
}
}  // namespace value_detail

inline int32_t ReadByteValue(const ByteChannel& channel) {
  uint32_t value;
  return value_detail::ReadWord<1>(channel, &value) ? static_cast<int32_t>(value) : 0;
}

inline int32_t ReadShortValue(const ByteChannel& channel) {
  uint32_t value;
  return value_detail::ReadWord<2>(channel, &value) ? static_cast<int16_t>(value) : 0;
}

inline int32_t ReadLongValue(const ByteChannel& channel) {
  uint32_t value;
  return value_detail::ReadWord<4>(channel, &value) ? static_cast<int32_t>(value) : 0;
}

inline void WriteByteValue(const ByteChannel& channel, int32_t value) { value_detail::WriteWord<1>(channel, value); }
inline void WriteShortValue(const ByteChannel& channel, int32_t value) { value_detail::WriteWord<2>(channel, value); }
inline void WriteLongValue(const ByteChannel& channel, int32_t value) { value_detail::WriteWord<4>(channel, value); }

// Writes count bytes as they are; no bytes or a negative count writes nothing. A count of 0 reaches
// the stream, which decides what an empty write means.
void WriteRaw(const ByteChannel& channel, const void* bytes, int32_t count);
