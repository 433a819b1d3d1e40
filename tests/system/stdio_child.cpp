// A child process for the standard stream tests: it loads YVKMainPlugin through the stand-in host and
// runs StdoutYVK.Write or StdinYVK.Read on the standard handles its parent gave it.
//   system_stdio_child write <hex>...   writes each argument's bytes ("-" is empty, "nil" a nil string)
//   system_stdio_child read <count>...  reads each count, reporting every result on its standard output
//                                       as a line of hex digits or "nil"; "!count" reads while the
//                                       plug-in's allocations fail
// It exits with 0, 2 on a bad command line, or 3 when the host saw a leak or a fault.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {
std::string FromHex(const char* hex) {
  std::string bytes;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    bytes.push_back(static_cast<char>(strtoul(pair, nullptr, 16)));
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (unsigned char c : bytes) {
    snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

void Report(const std::string& line) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  std::string text = line + "\n";
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void* __cdecl NoMemory(size_t, size_t) { return nullptr; }

void Write(REALobject out, const char* argument) {
  if (strcmp(argument, "nil") == 0) {
    host::Call(out, "Write(data as string)", {nullptr});
    return;
  }
  REALstring data = host::NewString(strcmp(argument, "-") == 0 ? std::string() : FromHex(argument), 0xFFFF);
  host::Call(out, "Write(data as string)", {data});
  host::Release(data);
}

void Read(REALobject in, const char* argument) {
  bool noMemory = argument[0] == '!';
  int count = atoi(argument + (noMemory ? 1 : 0));
  void* original = noMemory ? host::PatchImport(host::Module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(&NoMemory))
                            : nullptr;
  REALstring data = host::Call(in, "Read(count as integer) as string", {count}).string();
  if (original) host::PatchImport(host::Module(), "msvcrt.dll", "calloc", original);
  if (!data) {
    Report("nil");
    return;
  }
  Report(host::Encoding(data) == 0xFFFF ? ToHex(host::Bytes(data)) : "wrong encoding");
  host::Release(data);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !host::Load("YVKMainPlugin.dll")) return 2;
  bool writing = strcmp(argv[1], "write") == 0;
  if (!writing && strcmp(argv[1], "read") != 0) return 2;
  host::Counts before = host::LiveCounts();
  REALobject stream = host::NewInstance(writing ? "StdoutYVK" : "StdinYVK");
  if (!stream) return 2;
  for (int i = 2; i < argc; ++i) writing ? Write(stream, argv[i]) : Read(stream, argv[i]);
  host::Release(stream);
  bool clean = host::LiveCounts() == before && host::Faults() == 0;
  host::Unload();
  return clean ? 0 : 3;
}
