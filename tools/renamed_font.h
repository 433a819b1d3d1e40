// The build machine's TrueType file with its family renamed from "DejaVu" to another name of six
// letters, for a font that the system does not have yet: it keeps no second copy of a face it has
// already, and would then have nothing to remove. The same length keeps every offset of the file.
#pragma once
#include <windows.h>

#include <string>

// The file's bytes with every "DejaVu" replaced by `six`, in both forms its names are stored in (bytes
// and UTF-16 big-endian); empty when the file cannot be read.
inline std::string RenamedFontBytes(const char* path, const char (&six)[7]) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(f, nullptr), '\0');
  DWORD read = 0;
  BOOL ok = ReadFile(f, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  CloseHandle(f);
  if (!ok) return std::string();
  std::string wide;
  for (int i = 0; i < 6; ++i) wide += std::string(1, '\0') + six[i];
  for (std::string from : {std::string("DejaVu"), std::string("\0D\0e\0j\0a\0V\0u", 12)}) {
    std::string to = from.size() == 6 ? std::string(six, 6) : wide;
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  }
  return bytes;
}
