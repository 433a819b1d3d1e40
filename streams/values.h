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
int32_t ReadByteValue(const ByteChannel& channel);   // 0 to 255
int32_t ReadShortValue(const ByteChannel& channel);  // sign-extended, -32768 to 32767
int32_t ReadLongValue(const ByteChannel& channel);
void WriteByteValue(const ByteChannel& channel, int32_t value);   // the low 8 bits
void WriteShortValue(const ByteChannel& channel, int32_t value);  // the low 16 bits
void WriteLongValue(const ByteChannel& channel, int32_t value);

// Writes count bytes as they are; no bytes or a negative count writes nothing. A count of 0 reaches
// the stream, which decides what an empty write means.
void WriteRaw(const ByteChannel& channel, const void* bytes, int32_t count);
