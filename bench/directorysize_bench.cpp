// Times the directory-size plug-in's walk in-process on the stand-in host, and Wine's own
// "cmd /c dir /s /a" of the same tree, each the best of several runs after one warm-up run.
//
//   directorysize_bench [--runs N] [--json FILE] <tree>
//
// <tree> is a Windows path (Z:\...). Prints one JSON object per line (to FILE instead of stdout):
//   {"tool": "ours", "ticks": t, "ms": best, "files": n, "folders": m, "bytes": b}
//   {"tool": "wine_dir", "ms": net, "gross_ms": best, "startup_ms": s}
// or {"tool": ..., "error": text}. The dir listing goes to NUL; the start-up of an empty cmd (best of
// the same runs) is taken out of its time, since ours pays no process start.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host/host.h"

namespace {

const char* const kPlugin = "YVKDirectorySizePlugin.dll";
const char* const kCalculate = "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK";

double Milliseconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best time of `runs` calls after one warm-up call; negative when a call fails.
double BestOf(int runs, const std::function<bool()>& call) {
  if (!call()) return -1;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    double t0 = Milliseconds();
    bool ok = call();
    double t = Milliseconds() - t0;
    if (!ok) return -1;
    if (t < best) best = t;
  }
  return best;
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
  int runs = 5;
  const char* jsonPath = nullptr;
  const char* tree = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
      jsonPath = argv[++i];
    } else if (argv[i][0] != '-' && !tree) {
      tree = argv[i];
    } else {
      fprintf(stderr, "usage: directorysize_bench [--runs N] [--json FILE] <tree>\n");
      return 2;
    }
  }
  if (!tree || runs < 1) {
    fprintf(stderr, "usage: directorysize_bench [--runs N] [--json FILE] <tree>\n");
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
  for (int ticks : {0, 1}) {
    double files = 0, folders = 0, bytes = 0;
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

  // Wine's own listing, printed to NUL, less the start-up of an empty cmd.
  const double startup = BestOf(runs, [] { return Run("cmd.exe /c rem"); });
  const double gross = BestOf(runs, [&] { return Run(std::string("cmd.exe /c dir /s /a \"") + tree + "\" > NUL"); });
  if (startup < 0 || gross < 0)
    fprintf(out, "{\"tool\": \"wine_dir\", \"error\": \"cmd failed\"}\n");
  else
    fprintf(out, "{\"tool\": \"wine_dir\", \"ms\": %.3f, \"gross_ms\": %.3f, \"startup_ms\": %.3f}\n", gross - startup,
            gross, startup);
  if (out != stdout) fclose(out);
  return 0;
}
