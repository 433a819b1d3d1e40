// Support for the directory-size tests: the plug-in's fixture, folder trees made on disk through
// Win32, and an independent walk of the test's own to check the plug-in's totals against.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/plugin_test.h"

inline const char* const kDirectorySizePlugin = "YVKDirectorySizePlugin.dll";
using DirectorySizeTest = PluginTestOf<&kDirectorySizePlugin>;

inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Starts a program of the Unix side (Wine starts native programs too). Its process handle does not
// follow the native process, so callers wait for its effect with WaitUntil.
inline bool RunUnixProgram(const char* program, const std::string& arguments) {
  std::string application = std::string("Z:\\bin\\") + program;
  std::string command = std::string(program) + " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(application.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

// Polls for up to five seconds; whether `done` came true.
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The Unix path of a Windows path, through Wine's own mapping; empty where there is none.
inline std::string UnixPath(const std::wstring& path) {
  typedef char*(CDECL * ToUnix)(LPCWSTR);
  ToUnix toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return std::string();
  char* unix = toUnix(path.c_str());
  if (!unix) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// A fresh folder under the temporary folder, removed with everything in it at the end of the test.
class TempTree {
 public:
  TempTree() {
    static int serial = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"yvk-dirsize-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial);
    RemoveAll(root_);
    CreateDirectoryW(root_.c_str(), nullptr);
  }
  ~TempTree() { RemoveAll(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::wstring& Root() const { return root_; }
  std::wstring Path(const std::wstring& relative) const { return relative.empty() ? root_ : root_ + L"\\" + relative; }

  // A folder (its parents must exist), with extra attributes such as FILE_ATTRIBUTE_HIDDEN.
  bool Folder(const std::wstring& relative, DWORD attributes = 0) const {
    std::wstring path = Path(relative);
    if (!CreateDirectoryW(Long(path).c_str(), nullptr)) return false;
    return !attributes || SetFileAttributesW(Long(path).c_str(), attributes);
  }
  // A file of `size` bytes, set by its end of file alone (sparse where the file system allows).
  bool File(const std::wstring& relative, uint64_t size, DWORD attributes = 0) const {
    std::wstring path = Path(relative);
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    bool ok = size == 0 || (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    return ok && (!attributes || SetFileAttributesW(Long(path).c_str(), attributes));
  }
  // A host folder item of the folder (the caller releases it).
  REALfolderItem Item(const std::wstring& relative = L"") const { return host::NewFolderItem(Utf8(Path(relative))); }

  // Paths beyond MAX_PATH need the \\?\ form in the wide functions.
  static std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

 private:
  // Removes a tree without ever following a link out of it (Wine removes links only from the Unix side).
  static void RemoveAll(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(Long(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      std::string unix = UnixPath(path);
      if (!unix.empty() && RunUnixProgram("rm", "-f \"" + unix + "\"")) WaitUntil([&] { return !Exists(path); });
      return;
    }
    SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      DeleteFileW(Long(path).c_str());
      return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Long(path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") RemoveAll(path + L"\\" + name);
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(Long(path).c_str());
  }

  std::wstring root_;
};

// Totals of a walk, as the test's own walk finds them.
struct Totals {
  uint64_t visibleBytes = 0, hiddenBytes = 0;
  int visibleFiles = 0, hiddenFiles = 0, visibleFolders = 0, hiddenFolders = 0;
};

// The test's own walk: names from the wide directory search with their long names, then the size and
// attributes of each entry asked of the file itself, so that nothing is shared with the plug-in's way.
inline void OwnWalk(const std::wstring& folder, bool recursive, bool ignoreHiddenContent, Totals* totals) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(TempTree::Long(folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(TempTree::Long(path).c_str(), GetFileExInfoStandard, &info)) continue;
    bool hidden = (info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ++(hidden ? totals->hiddenFolders : totals->visibleFolders);
      if (recursive && !(hidden && ignoreHiddenContent) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        OwnWalk(path, recursive, ignoreHiddenContent, totals);
    } else {
      uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
      (hidden ? totals->hiddenBytes : totals->visibleBytes) += size;
      ++(hidden ? totals->hiddenFiles : totals->visibleFiles);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// The totals the plug-in's instance reports.
inline Totals Reported(REALobject instance) {
  Totals t;
  t.visibleBytes = static_cast<uint64_t>(host::Get(instance, "VisibleLogicalDataForkSize").dbl);
  t.hiddenBytes = static_cast<uint64_t>(host::Get(instance, "HiddenLogicalDataForkSize").dbl);
  t.visibleFiles = host::Get(instance, "VisibleFilesCount").integer();
  t.hiddenFiles = host::Get(instance, "HiddenFilesCount").integer();
  t.visibleFolders = host::Get(instance, "VisibleFolderCount").integer();
  t.hiddenFolders = host::Get(instance, "HiddenFolderCount").integer();
  return t;
}

inline bool operator==(const Totals& a, const Totals& b) {
  return a.visibleBytes == b.visibleBytes && a.hiddenBytes == b.hiddenBytes && a.visibleFiles == b.visibleFiles &&
         a.hiddenFiles == b.hiddenFiles && a.visibleFolders == b.visibleFolders && a.hiddenFolders == b.hiddenFolders;
}

inline std::ostream& operator<<(std::ostream& out, const Totals& t) {
  return out << "{visible " << t.visibleBytes << " bytes in " << t.visibleFiles << " files, " << t.visibleFolders
             << " folders; hidden " << t.hiddenBytes << " bytes in " << t.hiddenFiles << " files, " << t.hiddenFolders
             << " folders}";
}

// The declarations the tests call.
inline const char* const kCalculate = "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK";
inline const char* const kUpdate = "Update(folder as folderitem, recursive as boolean, ticks as integer) as boolean";
