// Times the directory-size plug-in's walk in-process on the stand-in host, and Wine's own
// "cmd /c dir /s /a" of the same tree: ours the best of several runs after one warm-up run, the
// dir listing (minutes under Wine) the best of a few runs on the cache that ours has warmed.
//
//   directorysize_bench [--runs N] [--dir-runs M] [--empty FOLDER] [--json FILE] <tree>
//
// <tree> and FOLDER are Windows paths (Z:\...). Prints one JSON object per line (to FILE instead):
//   {"tool": "ours", "ticks": t, "ms": best, "files": n, "folders": m, "bytes": b}
//   {"tool": "search_floor", "ms": folders listed x per folder, "per_folder_us": us}
//   {"tool": "long_names", "ms": best}
//   {"tool": "round_trip", "ms": 2000 calls to the Wine server, "us": one call}
//   {"tool": "wine_dir", "ms": net, "gross_ms": best, "startup_ms": s}
// or {"tool": ..., "error": text}. The search floor is what one directory search of the empty FOLDER
// costs under Wine (FindFirstFileA, FindNextFileA to the end, FindClose), times the tree's folders:
// the part of any walk through the system's directory search that no walk can avoid. long_names is
// the same walk with the same calls, entering folders by their long names instead of the short
// names the plug-in uses: the difference is what resolving short names costs under Wine. round_trip
// is one SetEvent, a request to the Wine server and its answer, which every search pays several times. The dir listing goes to NUL; the start-up of an
// empty cmd (best of the same runs) is taken out of its time, since ours pays no process start.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host/host.h"
#include "timing.h"

namespace {

const char* const kPlugin = "YVKDirectorySizePlugin.dll";
const char* const kCalculate = "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK";

// The plug-in's walk without its class: the same searches, entering folders by their long names.
bool WalkByLongNames(const std::string& folder, double* files) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      *files += 1;
    } else if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0) {
      ok = WalkByLongNames(folder + entry.cFileName + "\\", files);
    }
  } while (ok && FindNextFileA(search, &entry));
  FindClose(search);
  return ok;
}

std::string Utf8FromAnsi(const char* text) {
  wchar_t wide[4096];
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 4096);
  if (n <= 0) return text;
  char utf8[8192];
  int m = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
  return m > 0 ? std::string(utf8) : std::string(text);
}

// Runs a command line and waits for it; false when it cannot start or exits with an error.
bool Run(const std::string& commandLine) {
  std::string command = commandLine;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, dirRuns = 1;
  const char* jsonPath = nullptr;
  const char* tree = nullptr;
  const char* empty = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--dir-runs") == 0 && i + 1 < argc) {
      dirRuns = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--empty") == 0 && i + 1 < argc) {
      empty = argv[++i];
    } else if (strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
      jsonPath = argv[++i];
    } else if (argv[i][0] != '-' && !tree) {
      tree = argv[i];
    } else {
      fprintf(stderr, "usage: directorysize_bench [--runs N] [--dir-runs M] [--empty FOLDER] [--json FILE] <tree>\n");
      return 2;
    }
  }
  if (!tree || runs < 1 || dirRuns < 1) {
    fprintf(stderr, "usage: directorysize_bench [--runs N] [--dir-runs M] [--empty FOLDER] [--json FILE] <tree>\n");
    return 2;
  }
  FILE* out = jsonPath ? fopen(jsonPath, "w") : stdout;
  if (!out) {
    fprintf(stderr, "cannot write %s\n", jsonPath);
    return 1;
  }
  if (!host::Load(kPlugin)) {
    fprintf(stderr, "cannot load %s\n", kPlugin);
    return 1;
  }

  // Ours: without turns for the host, and with a turn offered every 16 ms as a program would ask.
  REALfolderItem folder = host::NewFolderItem(Utf8FromAnsi(tree));
  double folders = 0;
  for (int ticks : {0, 1}) {
    double files = 0, bytes = 0;
    double ms = BestOf(runs, [&] {
      REALobject size = host::CallExtension("folderitem", folder, kCalculate, {true, ticks}).object();
      if (!size) return false;
      files = host::Get(size, "FilesCount").integer();
      folders = host::Get(size, "FolderCount").integer();
      bytes = host::Get(size, "LogicalTotalSize").dbl;
      host::Release(size);
      return true;
    });
    if (ms < 0)
      fprintf(out, "{\"tool\": \"ours\", \"ticks\": %d, \"error\": \"the walk failed\"}\n", ticks);
    else
      fprintf(out, "{\"tool\": \"ours\", \"ticks\": %d, \"ms\": %.3f, \"files\": %.0f, \"folders\": %.0f, \"bytes\": %.0f}\n",
              ticks, ms, files, folders, bytes);
    fflush(out);
  }
  host::Release(folder);
  host::Unload();

  // One directory search opened and closed, as often as the tree has folders.
  if (empty) {
    const std::string pattern = std::string(empty) + "\\*.*";
    const int searches = static_cast<int>(folders) + 1;  // the top folder and every subfolder
    const double ms = BestOf(runs, [&] {
      for (int i = 0; i < searches; ++i) {
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return false;
        while (FindNextFileA(search, &entry)) {
        }
        FindClose(search);
      }
      return true;
    });
    if (ms < 0)
      fprintf(out, "{\"tool\": \"search_floor\", \"error\": \"no search of %s\"}\n", empty);
    else
      fprintf(out, "{\"tool\": \"search_floor\", \"ms\": %.3f, \"per_folder_us\": %.1f}\n", ms, 1000.0 * ms / searches);
    fflush(out);
  }

  // The same walk by long names, for the share of the short names in ours.
  double longFiles = 0;
  const double longMs = BestOf(runs, [&] {
    longFiles = 0;
    return WalkByLongNames(std::string(tree) + "\\", &longFiles);
  });
  if (longMs < 0)
    fprintf(out, "{\"tool\": \"long_names\", \"error\": \"the walk failed\"}\n");
  else
    fprintf(out, "{\"tool\": \"long_names\", \"ms\": %.3f, \"files\": %.0f}\n", longMs, longFiles);

  // One request to the Wine server and its answer.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const int requests = 2000;
  const double requestMs = BestOf(runs, [&] {
    for (int i = 0; i < requests; ++i)
      if (!SetEvent(event)) return false;
    return true;
  });
  CloseHandle(event);
  if (requestMs >= 0) 
    fprintf(out, "{\"tool\": \"round_trip\", \"ms\": %.3f, \"us\": %.1f}\n", requestMs, 1000.0 * requestMs / requests);
  fflush(out);

  // Wine's own listing, printed to NUL, less the start-up of an empty cmd.
  const double startup = BestOf(runs, [] { return Run("cmd.exe /c rem"); });
  const double gross =
      BestOf(dirRuns, [&] { return Run(std::string("cmd.exe /c dir /s /a \"") + tree + "\" > NUL"); }, false);
  if (startup < 0 || gross < 0)
    fprintf(out, "{\"tool\": \"wine_dir\", \"error\": \"cmd failed\"}\n");
  else
    fprintf(out, "{\"tool\": \"wine_dir\", \"ms\": %.3f, \"gross_ms\": %.3f, \"startup_ms\": %.3f}\n", gross - startup,
            gross, startup);
  if (out != stdout) fclose(out);
  return 0;
}
