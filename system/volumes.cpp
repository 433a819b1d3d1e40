#include "volumes.h"

#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/quicktime.h"
#include "../frame/services.h"
#include "../frame/system_path.h"

namespace {
// QuickTime's routines, with their arguments after the selector.
enum : uint32_t {
  // (const char* path, 262-byte record out, 0)
  kQTPathToFSSpec = 0x001D002E,
  // (const record, char* path out, int32_t path buffer size, 0)
  kQTFSSpecToPath = 0x001D002D,
};
enum { kFSSpecBytes = 262, kPathBufferBytes = 1024 };

enum SizeKind { kTotalBytes, kTotalFreeBytes };

bool VolumeBytes(REALfolderItem item, SizeKind kind, uint64_t* bytes) {
  SystemPath path(item);
  if (!path.nonEmpty()) return false;
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExA(path.text(), &available, &total, &free)) return false;
  // All free bytes of the volume, not only those left to this user under quotas.
  *bytes = kind == kTotalBytes ? total.QuadPart : free.QuadPart;
  return true;
}

// The count in KB as the low 32 bits: volumes of 2 TB and more wrap.
int32_t Kilobytes(REALfolderItem item, SizeKind kind) {
  uint64_t bytes;
  return VolumeBytes(item, kind, &bytes) ? static_cast<int32_t>(static_cast<uint32_t>(bytes >> 10)) : -1;
}

double Bytes(REALfolderItem item, SizeKind kind) {
  uint64_t bytes;
  return VolumeBytes(item, kind, &bytes) ? static_cast<double>(bytes) : -1.0;
}
}  // namespace

int32_t VolumeSizeKBYVK(REALfolderItem item) { return Kilobytes(item, kTotalBytes); }
double VolumeSizeYVK(REALfolderItem item) { return Bytes(item, kTotalBytes); }
int32_t VolumeFreeSizeKBYVK(REALfolderItem item) { return Kilobytes(item, kTotalFreeBytes); }
double VolumeFreeSizeYVK(REALfolderItem item) { return Bytes(item, kTotalFreeBytes); }

REALmemoryBlock FSSpecYVK(REALfolderItem item) {
  SystemPath path(item);
  if (!path.nonEmpty()) return 0;
  QuickTimeDispatcher quickTime = QuickTime();
  if (!quickTime) return 0;
  uint8_t spec[kFSSpecBytes];
  memset(spec, 0, sizeof spec);
  if (QuickTimeError(quickTime(kQTPathToFSSpec, path.text(), spec, 0)) != 0) return 0;
  return MemoryBlockFromBytes(spec, kFSSpecBytes);
}

// A file that cannot be opened for exclusive reading and writing counts as open elsewhere, whatever the
// reason: a sharing violation as much as a missing file or a denied access.
int32_t IsFileDataForkOpenReadWriteYVK(REALfolderItem item) {
  SystemPath path(item);
  if (!path.nonEmpty()) return 0;
  HANDLE file = CreateFileA(path.text(), GENERIC_READ | GENERIC_WRITE, 0, 0, OPEN_EXISTING, 0, 0);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return 0;
  }
  return GetLastError() != 0 ? 1 : 0;
}

int32_t IsFileResourceForkOpenReadWriteYVK(REALfolderItem) { return 0; }
REALmemoryBlock FSRefYVK(REALfolderItem) { return 0; }
REALmemoryBlock FSRefNameYVK(REALfolderItem, REALstring*) { return 0; }
int32_t FlushVolumeYVK(REALfolderItem) { return -1; }

// A block too short to hold a whole record gives nil: QuickTime would read past its end.
REALfolderItem NewFolderItemFSSpecYVK(REALmemoryBlock fsspec) {
  if (!fsspec) return 0;
  const void* spec = memoryBlockGetPtr(fsspec);
  if (!spec || memoryBlockGetSize(fsspec) < kFSSpecBytes) return 0;
  QuickTimeDispatcher quickTime = QuickTime();
  if (!quickTime) return 0;
  char path[kPathBufferBytes];
  memset(path, 0, sizeof path);
  if (QuickTimeError(quickTime(kQTFSSpecToPath, spec, path, static_cast<int32_t>(sizeof path), 0)) != 0) return 0;
  path[sizeof path - 1] = 0;
  return FolderItemFromPath(path);
}

REALfolderItem NewFolderItemFSRefYVK(REALmemoryBlock) { return 0; }
REALfolderItem NewFolderItemFSRefNameYVK(REALmemoryBlock, REALstring) { return 0; }
