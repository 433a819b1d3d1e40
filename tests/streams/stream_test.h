// Fixtures of the two stream plug-ins, and files in a folder of each test's own.
#pragma once
#include <windows.h>

#include <string>

#include "support/plugin_test.h"

inline const char* const kLargeStreamPlugin = "YVKLargeStreamPlugin.dll";
inline const char* const kRamStreamPlugin = "YVKRamStreamPlugin.dll";
using LargeStreamTest = PluginTestOf<&kLargeStreamPlugin>;
using RamStreamTest = PluginTestOf<&kRamStreamPlugin>;

inline std::wstring Wide(const std::string& utf8) {
  std::wstring w(utf8.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], static_cast<int>(w.size()));
  w.resize(n > 0 ? n : 0);
  return w;
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"yvk-streams-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") DeleteFileW((path_ + L"\\" + name).c_str());
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The full path of a file in the folder, name given in UTF-8.
  std::wstring File(const std::string& name) const { return path_ + L"\\" + Wide(name); }
  // The same path in UTF-8, as the host keeps folder item paths.
  std::string Utf8(const std::string& name) const {
    std::wstring w = File(name);
    std::string s(w.size() * 4, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], static_cast<int>(s.size()),
                                nullptr, nullptr);
    s.resize(n > 0 ? n : 0);
    return s;
  }

 private:
  std::wstring path_;
};

// One typed write and the read that gives it back.
struct Typed {
  const char* write;
  const char* read;
  int32_t value;
  int32_t readBack;
  std::string bigEndian;
};

inline const Typed kTyped[] = {
    {"WriteByte(data as Integer)", "ReadByte as Integer", 0, 0, std::string("\x00", 1)},
    {"WriteByte(data as Integer)", "ReadByte as Integer", 255, 255, "\xFF"},
    {"WriteByte(data as Integer)", "ReadByte as Integer", -1, 255, "\xFF"},
    {"WriteShort(data as Integer)", "ReadShort as Integer", 258, 258, "\x01\x02"},
    {"WriteShort(data as Integer)", "ReadShort as Integer", -2, -2, "\xFF\xFE"},
    {"WriteShort(data as Integer)", "ReadShort as Integer", -32768, -32768, std::string("\x80\x00", 2)},
    {"WriteShort(data as Integer)", "ReadShort as Integer", 32767, 32767, "\x7F\xFF"},
    {"WriteShort(data as Integer)", "ReadShort as Integer", 0, 0, std::string("\x00\x00", 2)},
    {"WriteLong(data as Integer)", "ReadLong as Integer", 1, 1, std::string("\x00\x00\x00\x01", 4)},
    {"WriteLong(data as Integer)", "ReadLong as Integer", -2, -2, "\xFF\xFF\xFF\xFE"},
    {"WriteLong(data as Integer)", "ReadLong as Integer", INT32_MIN, INT32_MIN, std::string("\x80\x00\x00\x00", 4)},
    {"WriteLong(data as Integer)", "ReadLong as Integer", INT32_MAX, INT32_MAX, "\x7F\xFF\xFF\xFF"},
    {"WriteLong(data as Integer)", "ReadLong as Integer", 0, 0, std::string("\x00\x00\x00\x00", 4)},
};

// Whole-file reads and writes that bypass the plug-ins.
inline bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(f);
  return ok && done == bytes.size();
}

// The file's bytes; "<missing>" when it cannot be opened (for instance while a stream holds it exclusively).
inline std::string ReadWhole(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD done = 0;
  while (ReadFile(f, chunk, sizeof chunk, &done, nullptr) && done > 0) bytes.append(chunk, done);
  CloseHandle(f);
  return bytes;
}
