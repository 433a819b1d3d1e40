// Fuzz target for the Mac style scrap decoder: any bytes give at most the runs the string holds, and
// every run's text range lies inside the text.
#include "system/style_decode.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StyleFuzzInput in = SplitStyleFuzzInput(data, size);
  const uint32_t runs = MacStyleRunCount(in.styles, in.styleLength);
  Check(in.styleLength < kMacStyleMinimumBytes
            ? runs == 0
            : kMacStyleCountBytes + static_cast<size_t>(kMacStyleRunBytes) * runs <= in.styleLength);
  uint32_t sum = 0;
  for (uint32_t j = 0; j < runs; ++j) {
    MacStyleRun run = MacStyleRunAt(in.styles, in.styleLength, j, in.text.size());
    Check(run.textStart <= run.textEnd && run.textEnd <= in.text.size());
    for (uint32_t i = run.textStart; i < run.textEnd; ++i) sum += in.text[i];
  }
  return static_cast<int>(sum & 0);
}
