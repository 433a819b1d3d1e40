// Fuzz target for the "PPIC" string reader: any bytes either fail to parse or decode without reading
// outside the string, and an accepted string's pixels survive writing and reading back.
// Built with -fsanitize=fuzzer; linked with tests/support/replay_main.cpp instead it is a plain program that
// runs the files named on its command line through the same checks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "picture/kernels/ppic.h"

namespace {
void Check(bool condition) {
  if (!condition) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t length = static_cast<int64_t>(size);
  PpicHeader header;
  if (!ParsePpic(data, length, &header)) return 0;
  const int64_t width = header.width, height = header.height;
  // An accepted header describes pixel data inside the string, so these sizes are small.
  Check(width > 0 && height > 0 && header.dataOffset + width * height * 3 <= length);

  // Decode into bottom-up rows, as a host picture stores them.
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFFFFFFFFu);
  uint8_t* base = reinterpret_cast<uint8_t*>(pixels.data());
  PixelRows rows{base + (height - 1) * width * 4, static_cast<int32_t>(width * 4), header.width, header.height};
  Check(DecodePpic(data, length, header, rows));

  // Written back, the string carries the same pixel bytes after a 40-byte header.
  const int64_t written = PpicLength(header.width, header.height);
  Check(written == kPpicHeaderBytes + width * height * 3);
  std::vector<uint8_t> out(static_cast<size_t>(written));
  Check(WritePpic(rows, out.data(), written));
  Check(memcmp(out.data() + kPpicHeaderBytes, data + header.dataOffset, static_cast<size_t>(width * height * 3)) == 0);
  PpicHeader again;
  Check(ParsePpic(out.data(), written, &again) && again.width == header.width && again.height == header.height &&
        again.dataOffset == kPpicHeaderBytes);
  return 0;
}
