// Files the build puts beside the test programs (the fixture plug-in, the stand-in QuickTime), found
// from the running program's own path, so that a copied build folder uses its own.
#pragma once
#include <windows.h>

#include <string>

inline std::string BesideProgram(const char* name) {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n < sizeof path ? n : 0);
  return p.substr(0, p.find_last_of("\\/") + 1) + name;
}
