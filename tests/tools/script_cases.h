// Tables of scripts for the runner's tests: each script with what it prints and, when it stops on an
// error, "line:column: message" after the printed lines.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tools/script/parse.h"
#include "tools/script/run.h"

struct ScriptCase {
  const char* name;
  const char* script;
  const char* expected;  // the printed lines, then "line:column: message" of the error if any
};

inline void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
inline std::string ScriptCaseName(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

// Parses and runs a script on whatever the stand-in host has loaded.
inline std::string RunScript(const std::string& text) {
  script::Program program;
  script::Error error;
  std::string out;
  bool ok = script::Parse(text.data(), text.size(), &program, &error);
  if (ok) {
    script::Runner runner([&out](const std::string& line) { out += line; });
    ok = runner.Run(program, &error);
  }
  if (ok) return out;
  return out + std::to_string(error.at.line) + ":" + std::to_string(error.at.column) + ": " + error.message;
}
