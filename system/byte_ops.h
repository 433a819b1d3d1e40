// The byte loops of GetHash32YVK and BitwiseXORStringBytesYVK over plain byte spans (no host), so
// that they build and are tested natively too. Each has its plain form (_C), which reads like the
// algorithm and is the reference of the tests, and the fast form the plug-in calls.
#pragma once
#include <stddef.h>
#include <stdint.h>

// h = n + 1; for each byte: h = lower(b) XOR (h rotated left by 3), where lower maps 'A'..'Z' to
// 'a'..'z'. The byte at distance d from the end ends up rotated by 3d mod 32, so bytes whose
// positions agree mod 32 share a rotation: Hash32 XOR-folds the lowered bytes into 32 lanes and
// rotates each lane once.
uint32_t Hash32_C(const uint8_t* bytes, size_t n);
uint32_t Hash32(const uint8_t* bytes, size_t n);

// XORs the first 4 x floor(n / 4) bytes with v, in place: the last n mod 4 bytes keep their value.
void XorWholeWords_C(uint8_t* bytes, size_t n, uint8_t v);
void XorWholeWords(uint8_t* bytes, size_t n, uint8_t v);
