// Fuzz target for the Windows per-character style decoder: records are read only while whole, each
// one advances inside the string, and the count agrees with the walk.
#include "system/style_decode.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StyleFuzzInput in = SplitStyleFuzzInput(data, size);
  size_t position = 0, records = 0;
  uint32_t sum = 0;
  WinStyleRecord record;
  while (true) {
    const size_t before = position;
    if (!ReadWinStyleRecord(in.styles, in.styleLength, &position, &record)) {
      Check(position == before);
      break;
    }
    Check(position > before && position <= in.styleLength);
    if (record.hasFontName) {
      Check(record.fontName >= in.styles + before && record.fontName + record.fontNameLength <= in.styles + position);
      for (uint8_t i = 0; i < record.fontNameLength; ++i) sum += record.fontName[i];
    }
    if (records < in.text.size()) sum += in.text[records];
    ++records;
  }
  Check(WinStyleRecordCount(in.styles, in.styleLength) == records);
  return static_cast<int>(sum & 0);
}
