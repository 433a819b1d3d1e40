/*
 * Copies plain bytes into new host strings and memory blocks, fetches folder item paths and finds
 * system functions; a host object returned here carries a reference the caller must release.
 */
#include "helpers.h"

#include <string.h>
#include <windows.h>

#include "services.h"

REALstring StringFromBytes(const void* bytes, int length, uint32_t encoding) {
  if (!bytes || length == 0) return 0;
  REALstring string = REALBuildString(bytes, length);
  if (!string) return 0;
  REALSetStringEncoding(string, encoding);
  return string;
}

REALmemoryBlock MemoryBlockFromBytes(const void* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  REALmemoryBlock block = newMemoryBlock(length);
  if (!block) return 0;
  void* address = memoryBlockGetPtr(block);
  if (!address) {
    // The block is not handed out on this path, so its reference is dropped here.
    REALUnlockObject(block);
    return 0;
  }
  memcpy(address, bytes, length);
  return block;
}

REALstring PathInSystemEncoding(REALfolderItem item) {
  if (!item) return 0;
  REALstring path = REALpathFromFolderItem(item);
  if (!path) return 0;
  REALstring converted = REALConvertString(path, REALGetFontEncoding("System"));
  // Also taken when the host lacks the conversion service, which then reads as nil.
  if (!converted) return path;
  REALUnlockString(path);
  return converted;
}

void* SystemFunction(const char* libraryName, const char* functionName) {
  HMODULE library = LoadLibraryA(libraryName);
  if (!library) return 0;
  return reinterpret_cast<void*>(GetProcAddress(library, functionName));
}
