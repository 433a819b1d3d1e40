#include "quicktime.h"

#include <string.h>
#include <windows.h>

namespace {
QuickTimeDispatcher gDispatcher = 0;

// QuickTime's system folder from the registry, NUL-terminated, with room left for the file name.
bool QuickTimeFolder(char* folder, DWORD size) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, QUICKTIME_REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD bytes = size - 1;
  LONG status = RegQueryValueExA(key, QUICKTIME_FOLDER_VALUE, 0, &type, reinterpret_cast<BYTE*>(folder), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  folder[bytes < size ? bytes : size - 1] = 0;  // the stored value need not end in a NUL
  return folder[0] != 0;
}
}  // namespace

QuickTimeDispatcher QuickTime() {
  if (gDispatcher) return gDispatcher;
  char path[MAX_PATH + 32];
  if (!QuickTimeFolder(path, MAX_PATH)) return 0;
  size_t length = strlen(path);
  if (path[length - 1] != '\\' && path[length - 1] != '/') path[length++] = '\\';
  memcpy(path + length, QUICKTIME_LIBRARY, sizeof QUICKTIME_LIBRARY);
  // The library stays loaded for the life of the process.
  HMODULE library = LoadLibraryA(path);
  if (!library) return 0;
  gDispatcher = reinterpret_cast<QuickTimeDispatcher>(reinterpret_cast<void*>(GetProcAddress(library, QUICKTIME_DISPATCHER)));
  if (!gDispatcher) FreeLibrary(library);
  return gDispatcher;
}
