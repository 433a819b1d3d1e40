// Installs the stand-in QuickTime into the test's Wine prefix (the registry value that names its
// folder) and removes it again, so that tests run both with QuickTime and without.
#pragma once
#include <windows.h>

#include <string>

#include "support/beside_program.h"

#define QUICKTIME_KEY "SOFTWARE\\Apple Computer, Inc.\\QuickTime"

inline bool InstallQuickTime() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, QUICKTIME_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  std::string folder = BesideProgram("quicktime");  // where the build puts the stand-in
  LONG status = RegSetValueExA(key, "QTSysDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), folder.size() + 1);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

inline void RemoveQuickTime() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, QUICKTIME_KEY); }

// The stand-in's own counters, once it is loaded.
inline int QuickTimeLiveHandles() {
  HMODULE qt = GetModuleHandleA("QuickTime.qts");
  auto f = qt ? reinterpret_cast<int(__cdecl*)()>(reinterpret_cast<void*>(GetProcAddress(qt, "StandInLiveHandles"))) : nullptr;
  return f ? f() : 0;
}
