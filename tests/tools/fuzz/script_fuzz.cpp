// Fuzz target for the script scanner and parser: any bytes either parse or give one error whose line and
// column lie inside the text, without reading outside it or running out of stack. A script that parses
// declares each Sub and Function once, and its Yield, if any, as a Sub without parameters.
// Built with -fsanitize=fuzzer; linked with tests/support/replay_main.cpp instead it is a plain program that
// runs the files named on its command line through the same checks.
#include <stdint.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "tools/script/parse.h"

namespace {
void Check(bool condition) {
  if (!condition) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  script::Program program;
  script::Error error;
  if (script::Parse(text, size, &program, &error)) {
    std::set<std::string> names;
    for (const script::Routine& r : program.routines) {
      std::string lower = script::Lower(r.name);
      Check(names.insert(lower).second);
      Check(lower != "yield" || (!r.function && r.params.empty()));
    }
    return 0;
  }
  Check(!error.message.empty() && error.message.find('\n') == std::string::npos);
  int lines = 1;
  for (size_t k = 0; k < size; ++k) lines += data[k] == '\n' || (data[k] == '\r' && (k + 1 == size || data[k + 1] != '\n'));
  Check(error.at.line >= 1 && error.at.line <= lines && error.at.column >= 1 &&
        static_cast<size_t>(error.at.column) <= size + 1);
  return 0;
}
