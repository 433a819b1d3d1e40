/*
 * Reads a file's length and attributes from its path through Win32 queries; a failed query gives 0
 * or false, the same answer as an empty file or a clear attribute.
 */
#include "file_sizes.h"

#include <string.h>
#include <windows.h>

#include "../frame/services.h"
#include "../frame/system_path.h"
#include "offsets.h"

namespace {

bool AttributeSet(REALfolderItem item, DWORD mask) {
  SystemPath path(item);
  if (!path) return false;
  DWORD attributes = GetFileAttributesA(path.text());
  // The failure value has every bit set, so without the first test a failed query would match any
  // mask.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & mask) != 0;
}

}  // namespace

double FileDataLengthYVK(REALfolderItem item) {
  SystemPath path(item);
  // A directory search would take wildcards as a pattern and report some other file.
  if (!path || strpbrk(path.text(), "*?")) return 0.0;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(path.text(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0.0;
  FindClose(search);
  return DoubleFromOffset(Join64(entry.nFileSizeHigh, entry.nFileSizeLow));
}

double CompressedFileLengthYVK(REALfolderItem item) {
  SystemPath path(item);
  if (!path) return 0.0;
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetCompressedFileSizeA(path.text(), &high);
  // 0xFFFFFFFF is also a valid low half, as for a file of 4294967295 bytes, so only the last
  // error, cleared beforehand, marks failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0.0;
  return DoubleFromOffset(Join64(high, low));
}

bool IsCompressedFileYVK(REALfolderItem item) { return AttributeSet(item, FILE_ATTRIBUTE_COMPRESSED); }
bool IsEncryptedFileYVK(REALfolderItem item) { return AttributeSet(item, FILE_ATTRIBUTE_ENCRYPTED); }

// This and the next three ignore their arguments and do nothing.
double FileResLengthYVK(REALfolderItem) { return 0.0; }
REALobject OpenAsResStreamYVK(REALfolderItem, uint32_t) { return 0; }
REALobject CreateResStreamYVK(REALfolderItem, REALstring, REALstring) { return 0; }
void DeleteForkYVK(REALfolderItem) {}
