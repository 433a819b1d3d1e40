// How a fuzz input is split for the style decoders: two bytes of text length (big-endian), then the
// style string. The text gets a heap block of exactly its length, so that the sanitizer sees any
// read outside it.
#pragma once
#include <stdint.h>
#include <stdlib.h>

#include <vector>

struct StyleFuzzInput {
  std::vector<uint8_t> text;
  const uint8_t* styles;
  size_t styleLength;
};

inline StyleFuzzInput SplitStyleFuzzInput(const uint8_t* data, size_t size) {
  StyleFuzzInput in;
  size_t textLength = size >= 2 ? (static_cast<size_t>(data[0]) << 8) | data[1] : 0;
  in.text.assign(textLength, 'x');
  in.styles = size >= 2 ? data + 2 : data;
  in.styleLength = size >= 2 ? size - 2 : 0;
  return in;
}

inline void Check(bool condition) {
  if (!condition) abort();
}
