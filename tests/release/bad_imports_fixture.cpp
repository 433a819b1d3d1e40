// A DLL that breaks each rule of tools/check-imports.py, for its test: it imports two functions of
// Windows Vista and one from a DLL outside the system set, and its build links it with an
// operating-system and subsystem version of 6.0.
#define _WIN32_WINNT 0x0600
#include <windows.h>

extern "C" __declspec(dllexport) ULONGLONG BadImports() {
  SRWLOCK lock = SRWLOCK_INIT;
  AcquireSRWLockExclusive(&lock);
  ReleaseSRWLockExclusive(&lock);
  DWORD ignored = 0;
  return GetTickCount64() + GetFileVersionInfoSizeA("x", &ignored);
}
