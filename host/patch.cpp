// Replacing a function that a loaded module imports, by rewriting its import address table.
#include <cstring>

#include "host.h"

namespace host {

// Redirects one named import of a loaded module by overwriting its slot in the import address
// table, and returns the address that was there. It walks the import descriptors to the DLL,
// compared without regard to case, then the DLL's name and slot lists in step until the exact
// function name matches. Null comes back for a null module, a missing import table or no match;
// imports by ordinal are skipped.
void* PatchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement) {
  if (!module) return nullptr;
  uint8_t* base = reinterpret_cast<uint8_t*>(module);
  IMAGE_DOS_HEADER* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return nullptr;
  for (IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dllName) != 0) continue;
    // Loading fills the FirstThunk slots with addresses, so the names are read from the
    // OriginalFirstThunk list where there is one.
    IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), functionName) != 0) continue;
      void* original = reinterpret_cast<void*>(slots->u1.Function);
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<uintptr_t>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
      return original;
    }
  }
  return nullptr;
}

}  // namespace host
