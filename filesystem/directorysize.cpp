#include "directorysize.h"

#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"

namespace {

typedef Win32Handle<HANDLE, BOOL, FindClose> DirectorySearch;

const char kPattern[] = "*.*";

// The system's millisecond tick count in units of 16 milliseconds. The count wraps after 2^32
// milliseconds, so the units wrap after 2^28 and the time between two readings is taken modulo that;
// longer times are added up from the readings in between.
uint32_t Ticks() { return GetTickCount() >> 4; }
uint32_t UnitsBetween(uint32_t earlier, uint32_t later) { return (later - earlier) & 0x0FFFFFFFu; }

// Boolean arguments and fields are read from their low byte only.
bool IsTrue(int32_t value) { return (value & 0xFF) != 0; }

// Counts are 32-bit fields the program may also assign: they wrap rather than overflow.
void CountOne(int32_t& count) { count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1); }

// A byte total of one walk. It stays a 64-bit integer and reaches its double field only when handed
// out, so that no size is rounded away however large the total grows. The program may assign the
// field during its turn; the walk then goes on adding to the value it assigned.
struct ByteTotal {
  double base;       // what the program assigned, 0 until it does
  uint64_t bytes;    // added since
  double published;  // the value last handed out

  void Add(uint64_t size) { bytes = bytes + size < bytes ? UINT64_MAX : bytes + size; }
  void Publish(double& field) {
    published = base + static_cast<double>(bytes);
    field = published;
  }
  void AdoptAssigned(const double& field) {
    if (memcmp(&field, &published, sizeof field) == 0) return;
    base = field;
    bytes = 0;
  }
};

// One walk: the instance it fills, its byte totals and the path of the folder being listed.
struct Walk {
  DirectorySizeData* data;
  bool recursive;
  ByteTotal visible;
  ByteTotal hidden;
  // Folder paths are built in place: a subfolder appends its name and a backslash to its parent's
  // path. The ANSI directory search takes no longer path, and the limit bounds the recursion.
  char path[MAX_PATH];
  // The clock's last reading and the units passed since the last turn ended, added up between
  // readings: a 28-bit difference alone would wrap back before a sparse reading saw an interval
  // near 2^28 units, and never reach a longer one.
  uint32_t lastReading;
  uint64_t sinceTurn;
};

// Hands the byte totals out to the fields the program reads.
void PublishTotals(Walk& walk) {
  walk.visible.Publish(walk.data->VisibleLogicalDataForkSize);
  walk.hidden.Publish(walk.data->HiddenLogicalDataForkSize);
}

// Lets the host run the program's events once YieldInterval units have passed since the last turn
// ended, so that a long turn still leaves the walk its interval before the next.
void OfferTurn(Walk& walk) {
  DirectorySizeData* data = walk.data;
  if (data->YieldInterval <= 0) return;
  const uint32_t now = Ticks();
  walk.sinceTurn += UnitsBetween(walk.lastReading, now);
  walk.lastReading = now;
  if (walk.sinceTurn < static_cast<uint32_t>(data->YieldInterval)) return;
  PublishTotals(walk);  // the program sees the partial results during its turn
  REALYieldToRB();
  data->LastYield = walk.lastReading = Ticks();
  walk.sinceTurn = 0;
  walk.visible.AdoptAssigned(data->VisibleLogicalDataForkSize);
  walk.hidden.AdoptAssigned(data->HiddenLogicalDataForkSize);
}

bool IsDotEntry(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Subfolders are entered on a recursive walk, except hidden ones when their content is ignored, and
// links and junctions (reparse points), which may lead back into the tree or count a folder twice.
bool ShouldEnter(const Walk& walk, const WIN32_FIND_DATAA& entry, bool hidden) {
  if (!walk.recursive) return false;
  if (hidden && IsTrue(walk.data->IgnoreHiddenFolderContent)) return false;
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

int32_t ListFolder(Walk& walk, size_t length);

// Lists a subfolder of the folder whose path fills walk.path up to `length`. The short (8.3) name
// is used where the system has one: it is plain ASCII and keeps deep paths short.
int32_t EnterFolder(Walk& walk, size_t length, const WIN32_FIND_DATAA& entry) {
  const bool shortName = entry.cAlternateFileName[0] != 0;
  const char* name = shortName ? entry.cAlternateFileName : entry.cFileName;
  const size_t nameLength = strnlen(name, shortName ? sizeof entry.cAlternateFileName : sizeof entry.cFileName);
  if (length + nameLength + 1 + sizeof kPattern > sizeof walk.path) return ERROR_FILENAME_EXCED_RANGE;
  memcpy(walk.path + length, name, nameLength);
  walk.path[length + nameLength] = '\\';
  return ListFolder(walk, length + nameLength + 1);
}

// Lists the folder whose path (ending in a backslash) fills walk.path up to `length`, adding its
// files and entering its subfolders depth first while its own search stays open. The result is 0
// on success or cancellation, else the first error of the walk, which ends it.
int32_t ListFolder(Walk& walk, size_t length) {
  if (length + sizeof kPattern > sizeof walk.path) return ERROR_FILENAME_EXCED_RANGE;
  memcpy(walk.path + length, kPattern, sizeof kPattern);
  WIN32_FIND_DATAA entry;
  const HANDLE found = FindFirstFileA(walk.path, &entry);
  if (found == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error ? static_cast<int32_t>(error) : -1;
  }
  DirectorySearch search(found);
  OfferTurn(walk);
  DirectorySizeData* data = walk.data;
  while (!IsTrue(data->Cancel)) {
    const bool hidden = (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsDotEntry(entry.cFileName)) {
        CountOne(hidden ? data->HiddenFolderCount : data->VisibleFolderCount);
        if (ShouldEnter(walk, entry, hidden)) {
          const int32_t result = EnterFolder(walk, length, entry);
          if (result != 0) return result;
        }
      }
    } else {
      const uint64_t size = (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
      (hidden ? walk.hidden : walk.visible).Add(size);  // beyond 2^64 it stays at the largest value
      CountOne(hidden ? data->HiddenFilesCount : data->VisibleFilesCount);
    }
    if (!FindNextFileA(search.get(), &entry)) {
      // The end of the listing; any other failure leaves it incomplete and fails the walk.
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) break;
      return error ? static_cast<int32_t>(error) : -1;
    }
  }
  return 0;
}

void ReleaseDirectory(DirectorySizeData* data) {
  REALfolderItem directory = data->Directory;
  data->Directory = 0;
  if (directory) REALUnlockObject(directory);
}

// A walk of `folder` on the instance; true when it ran to its end or was cancelled.
bool RunWalk(REALobject instance, REALfolderItem folder, int32_t recursive, int32_t ticks) {
  DirectorySizeData* data = DirectorySizeDataOf(instance);
  data->Cancel = 0;
  data->YieldInterval = ticks;
  data->LastYield = Ticks();
  data->VisiblePhysicalDataForkSize = data->VisibleLogicalDataForkSize = 0;
  data->VisiblePhysicalResourceForkSize = data->VisibleLogicalResourceForkSize = 0;
  data->HiddenPhysicalDataForkSize = data->HiddenLogicalDataForkSize = 0;
  data->HiddenPhysicalResourceForkSize = data->HiddenLogicalResourceForkSize = 0;
  data->HiddenFilesCount = data->HiddenFolderCount = data->VisibleFilesCount = data->VisibleFolderCount = 0;

  // The instance keeps the folder even when the walk then fails.
  ReleaseDirectory(data);
  if (folder) {
    REALLockObject(folder);
    data->Directory = folder;
  }

  StringRef path(PathInSystemEncoding(folder));
  const char* text = StringText(path.get());
  const size_t length = StringLength(path.get());
  Walk walk;
  walk.data = data;
  walk.recursive = IsTrue(recursive);
  walk.visible = walk.hidden = ByteTotal{0, 0, 0};
  walk.lastReading = data->LastYield;
  walk.sinceTurn = 0;
  // No path, an empty one, one cut short by a zero byte, or one the search cannot take: no walk.
  if (length == 0 || memchr(text, 0, length) || length + 1 > sizeof walk.path) return false;
  memcpy(walk.path, text, length);
  size_t used = length;
  if (walk.path[used - 1] != '\\') walk.path[used++] = '\\';

  const int32_t result = ListFolder(walk, used);
  PublishTotals(walk);
  if (result != 0) return false;
  data->VisiblePhysicalDataForkSize = data->VisibleLogicalDataForkSize;
  data->HiddenPhysicalDataForkSize = data->HiddenLogicalDataForkSize;
  return true;
}

}  // namespace

REALobject CalculateDirectorySizeYVK(REALfolderItem folder, int32_t recursive, int32_t ticks) {
  ObjectRef instance(PluginNewInstance("DirectorySizeYVK"));
  if (!instance) return 0;
  if (!RunWalk(instance.get(), folder, recursive, ticks)) return 0;
  return instance.release();
}

BooleanResult DirectorySizeUpdate(REALobject instance, REALfolderItem folder, int32_t recursive, int32_t ticks) {
  return RunWalk(instance, folder, recursive, ticks) ? 1 : 0;
}

void DirectorySizeClose(REALobject instance) { ReleaseDirectory(DirectorySizeDataOf(instance)); }
