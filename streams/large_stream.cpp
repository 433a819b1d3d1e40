#include "large_stream.h"

#include <stdlib.h>
#include <string.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"
#include "offsets.h"

LargeStreamData* LargeStreamOf(REALobject self) {
  if (!self) return 0;
  return reinterpret_cast<LargeStreamData*>(reinterpret_cast<uint8_t*>(self) + gLargeStreamClass.instanceDataOffset);
}

namespace {

HANDLE FileOf(REALobject self) {
  LargeStreamData* data = LargeStreamOf(self);
  return data ? data->fileHandle : 0;
}

// ---- byte primitives: one ReadFile or WriteFile at the file pointer, never retried ----
int32_t FileReadBytes(void* stream, int32_t count, void* destination) {
  HANDLE file = static_cast<LargeStreamData*>(stream)->fileHandle;
  if (!file || count <= 0 || !destination) return 0;
  DWORD done = 0;
  if (!ReadFile(file, destination, static_cast<DWORD>(count), &done, 0)) return 0;
  return static_cast<int32_t>(done);
}

int32_t FileWriteBytes(void* stream, int32_t count, const void* source) {
  HANDLE file = static_cast<LargeStreamData*>(stream)->fileHandle;
  if (!file || count <= 0 || !source) return 0;
  DWORD done = 0;
  if (!WriteFile(file, source, static_cast<DWORD>(count), &done, 0)) return 0;
  return static_cast<int32_t>(done);
}

// A closed stream, for instances the host hands in without data.
LargeStreamData gNoStream = {0, 0, 0, 0};

// ---- the file pointer and size through the 32-bit-word calls, which signal failure by a low
// word of all ones together with a last error; the error is cleared first so a stale one from an
// earlier call cannot turn a real offset of that form into a failure ----
bool FilePointer(HANDLE file, int64_t* position) {
  LONG high = 0;
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  *position = Join64(static_cast<uint32_t>(high), low);
  return true;
}

bool MoveTo(HANDLE file, int64_t position) {
  if (position < 0) return false;
  LONG high = static_cast<LONG>(position >> 32);
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool FileSize(HANDLE file, int64_t* size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  *size = Join64(high, low);
  return true;
}

// ---- opening ----
struct OpenMode {
  DWORD access;
  DWORD share;
  DWORD disposition;
  DWORD attributes;
  bool canWrite;
};

typedef HANDLE(WINAPI* CreateFileWFunction)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

// A new stream owning the file, or nil (the file closed again) when the host makes no instance.
REALobject StreamOver(HANDLE file, const OpenMode& mode) {
  if (file == 0 || file == INVALID_HANDLE_VALUE) return 0;
  REALobject stream = PluginNewInstance("LargeBinaryStreamYVK");
  LargeStreamData* data = LargeStreamOf(stream);
  if (!data) {
    CloseHandle(file);
    return 0;
  }
  data->fileHandle = file;
  data->canWrite = mode.canWrite;
  return stream;
}

// The path converted to UTF-16 and opened wide, or nil.
REALobject OpenWide(REALstring path, const OpenMode& mode, CreateFileWFunction createFileW) {
  StringRef wide(REALConvertString(path, kEncodingUTF16));
  if (!wide) return 0;
  // Zero-filled and 4 bytes longer, so that the text ends in a zero character.
  uint32_t bytes = StringLength(wide.get());
  uint8_t* name = static_cast<uint8_t*>(calloc(static_cast<size_t>(bytes) + 4, 1));
  if (!name) return 0;
  memcpy(name, StringText(wide.get()), bytes);
  wide.reset();
  HANDLE file = createFileW(reinterpret_cast<LPCWSTR>(name), mode.access, mode.share, 0, mode.disposition,
                            mode.attributes, 0);
  free(name);
  return StreamOver(file, mode);
}

// The host's path bytes as they are, opened narrow.
REALobject OpenNarrow(REALstring path, const OpenMode& mode) {
  HANDLE file = CreateFileA(StringText(path), mode.access, mode.share, 0, mode.disposition, mode.attributes, 0);
  return StreamOver(file, mode);
}

// The wide open first (when there is one), then the narrow one.
REALobject OpenStream(REALfolderItem item, const OpenMode& mode, CreateFileWFunction createFileW) {
  if (!item) return 0;
  StringRef path(REALpathFromFolderItem(item));
  if (!path) return 0;
  REALobject stream = createFileW ? OpenWide(path.get(), mode, createFileW) : 0;
  if (!stream) stream = OpenNarrow(path.get(), mode);
  return stream;
}

// Bound on first use; a failed lookup is tried again next time.
CreateFileWFunction BoundCreateFileW() {
  static CreateFileWFunction bound = 0;
  if (!bound) bound = reinterpret_cast<CreateFileWFunction>(SystemFunction("KERNEL32", "CreateFileW"));
  return bound;
}

}  // namespace

ByteChannel FileChannel(REALobject self) {
  LargeStreamData* data = LargeStreamOf(self);
  if (!data) data = &gNoStream;
  ByteChannel channel = {data, FileReadBytes, FileWriteBytes, data->littleEndian != 0};
  return channel;
}

void LargeStreamConstructor(REALobject self) {
  LargeStreamData* data = LargeStreamOf(self);
  if (!data) return;
  data->noCache = 0;
  data->littleEndian = 0;
}

void LargeStreamClose(REALobject self) {
  LargeStreamData* data = LargeStreamOf(self);
  if (!data || !data->fileHandle) return;
  CloseHandle(data->fileHandle);
  data->fileHandle = 0;
}

void LargeStreamFlush(REALobject) {}

double LargeStreamAllocate(REALobject, double, int32_t) { return 0.0; }

bool GetEOF(REALobject self, uint32_t) {
  HANDLE file = FileOf(self);
  int64_t size, position;
  if (!file || !FileSize(file, &size) || !FilePointer(file, &position)) return true;
  return position >= size;
}

double GetLength(REALobject self, uint32_t) {
  HANDLE file = FileOf(self);
  int64_t size;
  return file && FileSize(file, &size) ? DoubleFromOffset(size) : 0.0;
}

// Cuts or extends the file to the new length and puts the file pointer back where it was. Nothing
// is cut unless the pointer first reached the new length, so a refused move never truncates the
// file at the old position.
void SetLength(REALobject self, uint32_t, double value) {
  HANDLE file = FileOf(self);
  int64_t length, position;
  if (!file || !OffsetFromDouble(value, &length) || length < 0) return;
  if (!FilePointer(file, &position)) return;
  if (MoveTo(file, length)) SetEndOfFile(file);
  MoveTo(file, position);
}

double GetPosition(REALobject self, uint32_t) {
  HANDLE file = FileOf(self);
  int64_t position;
  return file && FilePointer(file, &position) ? DoubleFromOffset(position) : 0.0;
}

void SetPosition(REALobject self, uint32_t, double value) {
  HANDLE file = FileOf(self);
  int64_t position;
  if (file && OffsetFromDouble(value, &position)) MoveTo(file, position);
}

REALobject OpenAsLargeBinaryStreamYVK(REALfolderItem item, uint32_t write) {
  bool canWrite = (write & 0xFF) != 0;
  OpenMode mode = {canWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, canWrite ? 0u : FILE_SHARE_READ,
                   OPEN_EXISTING, 0, canWrite};
  return OpenStream(item, mode, CreateFileW);
}

REALobject CreateLargeBinaryStreamYVK(REALfolderItem item, REALstring, REALstring) {
  OpenMode mode = {GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, true};
  return OpenStream(item, mode, BoundCreateFileW());
}
