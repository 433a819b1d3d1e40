// StdoutYVK and StdinYVK in a child process whose standard handles are pipes of this test: what the
// child writes comes back byte for byte, and what the test feeds it is read in the pieces asked for.
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

struct ChildResult {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};

// The child program beside this test program.
std::string ChildPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p = path;
  return p.substr(0, p.find_last_of("\\/") + 1) + "system_stdio_child.exe";
}

// Runs the child with the input on a pipe that is closed once written, and collects all it writes.
// Without an output pipe the child's standard output is no handle at all.
ChildResult RunChild(const std::string& arguments, const std::string& input, bool withOutput = true) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return result;
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  if (withOutput) {
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string commandLine = "\"" + ChildPath() + "\" " + arguments;
  BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &process);
  CloseHandle(inRead);
  if (outWrite) CloseHandle(outWrite);
  if (started) {
    DWORD written = 0;
    if (!input.empty()) WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  }
  CloseHandle(inWrite);
  if (started) {
    char buffer[4096];
    DWORD read = 0;
    while (outRead && ReadFile(outRead, buffer, sizeof buffer, &read, nullptr) && read > 0)
      result.output.append(buffer, read);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (outRead) CloseHandle(outRead);
  return result;
}

using Streams = MainPluginTest;

TEST_F(Streams, WriteSendsExactlyTheBytesOfEachString) {
  ChildResult r = RunChild("write 414243 - nil 00ff0d0a1a 20", "");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(r.output, std::string("ABC\x00\xff\r\n\x1a ", 9)) << "empty and nil strings write nothing";
}

TEST_F(Streams, WriteOfALargeStringArrivesWhole) {
  std::string bytes, hex;
  // Hex digits on the command line, which holds at most 32767 characters.
  for (int i = 0; i < 12000; ++i) bytes.push_back(static_cast<char>(i * 7));
  static const char digits[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  ChildResult r = RunChild("write " + hex, "");
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_EQ(r.output, bytes);
}

TEST_F(Streams, WriteWithoutStandardOutputDoesNothing) {
  ChildResult r = RunChild("write 414243", "", false);
  EXPECT_EQ(r.exitCode, 0u);
}

// Read gives what has arrived, at most count bytes, as raw bytes; nil at the end of the input. A count
// of 0 or less, or one whose buffer cannot be allocated, gives nil and takes nothing from the stream.
TEST_F(Streams, ReadTakesUpToCountBytesAndNothingOnBadCounts) {
  struct Case {
    const char* counts;
    std::string input;
    const char* report;
  } cases[] = {
      {"10 10", "abcd", "61626364\nnil\n"},
      {"2 10", "abcd", "6162\n6364\n"},
      {"0 -1 -2147483648 !10 3 10", std::string("ab\0z", 4), "nil\nnil\nnil\nnil\n616200\n7a\n"},
      {"5", "", "nil\n"},
  };
  for (const Case& c : cases) {
    ChildResult r = RunChild(std::string("read ") + c.counts, c.input);
    EXPECT_EQ(r.exitCode, 0u) << c.counts;
    EXPECT_EQ(r.output, c.report) << c.counts;
  }
}

// One unused byte of instance data each, no constructor or destructor, one method each.
TEST_F(Streams, ClassRecords) {
  EXPECT_EQ(ClassRows("StdoutYVK"), std::vector<std::string>({"data 1", "Write(data as string)"}));
  EXPECT_EQ(ClassRows("StdinYVK"), std::vector<std::string>({"data 1", "Read(count as integer) as string"}));
}

}  // namespace
