// yvk: the plug-ins on the stand-in host, from the command line.
//   yvk run [--clock MS] [--answer N] <script.bas> [plugin.dll ...]
//                                                runs a script against the plug-ins (default: every DLL of the
//                                                plug-in folder); with --answer, message boxes are printed and
//                                                answer button N; without it, a message box stops the run;
//                                                with --clock, the plug-ins' clock moves MS ms at every reading
//   yvk inspect [--brief] [plugin.dll ...]       prints what each plug-in registers, in order (--brief: a line each)
//   yvk reference [out.md [plugin.dll ...]]      writes the reference of the plug-ins (docs/reference.md)
//   yvk apply <plugin.dll> <in> <out> '<call>'   applies a Picture method to an image file
//   yvk pattern <out> <width> <height>           writes a generated test picture
// --plugins DIR, anywhere on the line, names the plug-in folder; else YVK_PLUGINS, else ../../dist beside
// yvk.exe. A bare DLL name is looked up in that folder, a DLL with a path from the working directory.
// Images are read as PNG, BMP, JPEG, ...; written as PNG, or BMP when the name ends in .bmp.
// New pictures are white, as the host makes them; YVK_PATTERN_FILL=1 in the environment fills them with
// the stand-in host's pattern word instead, so that the pixels an operation leaves unwritten stand out.
#include <fcntl.h>
#include <io.h>
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/script_api.h"
#include "tools/clock.h"
#include "tools/images.h"
#include "tools/reference.h"
#include "tools/script/parse.h"
#include "tools/script/run.h"

namespace {
const char* Accessor(void* f) { return f == StandardAccessor ? "standard" : f ? "function" : "none"; }

std::vector<std::string> PluginsOr(int argc, char** argv, int first) {
  std::vector<std::string> dlls(argv + (first < argc ? first : argc), argv + argc);
  if (!dlls.empty()) return dlls;
  dlls = host::PluginFiles();
  if (dlls.empty()) fprintf(stderr, "yvk: no plug-in DLLs in %s\n", host::PluginFolder().c_str());
  return dlls;
}

// The file the loader took a module from.
std::string ModulePath(HMODULE module) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  return std::string(path, n < sizeof path ? n : 0);
}

// The FileVersion string of a DLL's version resource, or "none" without one.
std::string FileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  std::vector<char> info(size);
  if (!size || !GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return "none";
  // The string table named by the first translation, else the usual US English ones.
  std::vector<std::string> tables;
  WORD* pairs = nullptr;
  UINT bytes = 0;
  char name[64];
  if (VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pairs), &bytes) && bytes >= 4) {
    snprintf(name, sizeof name, "%04x%04x", pairs[0], pairs[1]);
    tables.push_back(name);
  }
  tables.insert(tables.end(), {"040904b0", "040904e4", "04090000"});
  for (const std::string& table : tables) {
    char* text = nullptr;
    UINT length = 0;
    std::string key = "\\StringFileInfo\\" + table + "\\FileVersion";
    if (VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) && text && length > 0)
      return std::string(text, strnlen(text, length));
  }
  return "none";
}

bool LoadFailed(const std::string& dll) {
  fprintf(stderr, "cannot load %s: %s\n", dll.c_str(), host::LoadError().c_str());
  return false;
}

// One line: the DLL, its version, how much it registers and the file it was loaded from.
bool InspectBrief(const char* dll) {
  if (!host::Load(dll)) return LoadFailed(dll);
  std::string path = ModulePath(host::Module());
  int classes = 0, extensions = 0;
  for (const host::ClassInfo* c : host::Classes()) ++(c->extension ? extensions : classes);
  printf("%s  version %s  %d class%s, %d extension%s, %d global method%s  (%s)\n", dll, FileVersion(path).c_str(),
         classes, classes == 1 ? "" : "es", extensions, extensions == 1 ? "" : "s",
         static_cast<int>(host::GlobalMethods().size()), host::GlobalMethods().size() == 1 ? "" : "s", path.c_str());
  host::Unload();
  return true;
}

bool Inspect(const char* dll) {
  if (!host::Load(dll)) return LoadFailed(dll);
  std::string path = ModulePath(host::Module());
  printf("%s\n", dll);
  printf("  loaded from %s\n", path.c_str());
  printf("  file version %s\n", FileVersion(path).c_str());
  if (host::Version() > 0)
    printf("  registered under host version %.1f\n", host::Version());
  else
    printf("  registered with no host version service\n");
  size_t global = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "RegisterPluginVersion") {
      printf("  plug-in interface version %s\n", e.name.c_str());
    } else if (e.service == "REALenterMovies") {
      printf("  prepares QuickTime\n");
    } else if (e.service == "PluginRegisterMethod") {
      const host::Method& m = host::GlobalMethods()[global++];
      printf("  global method \"%s\"  flags %u%s\n", m.declaration.c_str(), m.flags, m.setter ? "  assignable" : "");
    } else {
      const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
      bool extension = e.service == "PluginRegisterClassExtension";
      if (extension) {
        printf("  extension of %s  flags %u\n", d->name, d->flags);
      } else {
        printf("  class %s  superclass %s  instance data %u bytes at offset %u  flags %u\n", d->name,
               d->superName ? d->superName : "(none)", d->dataSize, d->instanceDataOffset, d->flags);
      }
      const host::ClassInfo* info = nullptr;
      for (const host::ClassInfo* c : host::Classes())
        if (c->record == d) info = c;
      if (!info) continue;
      for (const PropertyEntry& p : info->properties)
        printf("    property %s as %s  get %s  set %s%s  flags %u\n", p.name, p.type, Accessor(p.getter), Accessor(p.setter),
               p.getter == StandardAccessor ? (" at " + std::to_string(p.param)).c_str() : "", p.flags);
      for (const host::Method& m : info->methods)
        printf("    method \"%s\"  flags %u%s%s\n", m.declaration.c_str(), m.flags, m.setter ? "  assignable" : "",
               m.function ? "" : "  assign only");
    }
  }
  printf("\n");
  host::Unload();
  return true;
}

bool ReadFile(const char* path, std::string* bytes) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

void PrintError(const char* file, const script::Error& e) {
  fflush(stdout);
  fprintf(stderr, "%s:%d:%d: %s\n", file, e.at.line, e.at.column, e.message.c_str());
}

// What the host saw go wrong since the counts were taken: objects left or over-released, faults, locks.
bool ReportFaults(const host::Counts& before, int faultsBefore) {
  fflush(stdout);
  bool clean = true;
  if (!(host::LiveCounts() == before)) {
    fprintf(stderr, "stand-in host: live objects before %s, after %s\n", before.ToString().c_str(),
            host::LiveCounts().ToString().c_str());
    clean = false;
  }
  std::vector<std::string> faults = host::FaultLog();
  for (size_t k = static_cast<size_t>(faultsBefore); k < faults.size(); ++k, clean = false)
    fprintf(stderr, "stand-in host: %s\n", faults[k].c_str());
  if (host::OutstandingLocks()) {
    fprintf(stderr, "stand-in host: %d picture lock(s) left\n", host::OutstandingLocks());
    clean = false;
  }
  return clean;
}

void Print(const std::string& text) { fwrite(text.data(), 1, text.size(), stdout); }

// --answer N: a message box that a plug-in asks for is not shown (it would wait for a click that never
// comes); its caption, text and style flags are printed in its place and it answers as button N would.
int gAnswer = 0;

std::string Shown(const char* text) {
  if (!text) return "Nil";
  std::string q = "\"";
  for (; *text; ++text) q += *text == '\r' ? "\\r" : *text == '\n' ? "\\n" : *text == '"' ? "\"\"" : std::string(1, *text);
  return q + "\"";
}

int WINAPI AnsweringMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
  char style[16];
  snprintf(style, sizeof style, "&h%X", flags);
  Print("message box " + Shown(caption) + ": " + Shown(text) + ", flags " + style + ", answered " +
        std::to_string(gAnswer) + "\n");
  return gAnswer;
}

// Without --answer a message box would wait, unseen, for a click nobody gives: the run stops instead,
// naming the box and the option that answers it.
const char* gScript = "yvk";
const script::Runner* gRunner = nullptr;  // the runner of yvk run, for the line of the statement under way

int WINAPI RefusingMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
  fflush(stdout);
  std::string where = gScript;
  script::Position at = gRunner ? gRunner->Running() : script::Position();
  if (at.line > 0) where += ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
  fprintf(stderr,
          "%s: a plug-in showed a message box, caption %s, text %s (flags &h%X), which would wait for a click;\n"
          "pass --answer N to print each box instead and answer it as button N would (1 OK, 2 Cancel, 6 Yes, 7 No)\n",
          where.c_str(), Shown(caption).c_str(), Shown(text).c_str(), flags);
  fflush(stderr);
  ExitProcess(2);
  return 0;
}

// Every message box of every loaded plug-in is answered by --answer, or refused.
void ReplaceMessageBoxes(bool answer) {
  void* replacement = answer ? reinterpret_cast<void*>(&AnsweringMessageBox) : reinterpret_cast<void*>(&RefusingMessageBox);
  for (HMODULE m : host::PluginModules())
    host::PatchImport(m, "USER32.dll", "MessageBoxA", replacement);
}

bool LoadAll(const std::vector<std::string>& dlls, bool answer = false) {
  host::UnloadAll();
  for (const std::string& dll : dlls)
    if (!host::LoadAlso(dll.c_str())) return LoadFailed(dll);
  ReplaceMessageBoxes(answer);
  return true;
}

// --clock MS: the plug-ins read a simulated clock (0: the system's).
DWORD gClockStep = 0;

// Exit codes: 0 done, 1 a plug-in left a fault (or a file could not be loaded), 2 a script error.
int Run(const char* file, const std::vector<std::string>& dlls, bool answer) {
  std::string text;
  if (!ReadFile(file, &text)) return fprintf(stderr, "cannot read %s\n", file), 2;
  script::Program program;
  script::Error error;
  if (!script::Parse(text.data(), text.size(), &program, &error)) return PrintError(file, error), 2;
  gScript = file;
  if (!LoadAll(dlls, answer)) return 1;
  if (gClockStep) UseSimulatedClock(host::PluginModules(), gClockStep);
  // The host starts Windows Sockets for its programs; the lookup plug-in relies on it.
  WSADATA sockets;
  bool socketsStarted = WSAStartup(MAKEWORD(2, 2), &sockets) == 0;
  host::Counts before = host::LiveCounts();
  int faults = host::Faults();
  bool ok;
  {
    script::Runner runner(Print);
    gRunner = &runner;
    ok = runner.Run(program, &error);
    gRunner = nullptr;
  }
  if (!ok) PrintError(file, error);
  bool clean = ReportFaults(before, faults);
  if (socketsStarted) WSACleanup();
  host::UnloadAll();
  return !ok ? 2 : clean ? 0 : 1;
}

// The method call is evaluated on the picture as a script expression: source.<call>.
int Apply(const char* dll, const char* in, const char* out, const std::string& call) {
  std::unique_ptr<script::Expr> expr;
  script::Error error;
  if (!script::ParseExpression("source." + call, &expr, &error) || expr->kind != script::ExprKind::kMember ||
      expr->left->kind != script::ExprKind::kName) {
    if (error.message.empty()) error.message = "expected Method or Method(arguments)";
    return fprintf(stderr, "%s: %s\n", call.c_str(), error.message.c_str()), 1;
  }
  if (!LoadAll({dll})) return 1;
  REALpicture source = ReadImage(in);
  if (!source) return fprintf(stderr, "cannot read %s\n", in), 1;
  int status = 0;
  {
    script::Runner runner(Print);
    runner.DefineObject("source", "Picture", source);
    host::Release(source);
    if (!runner.Define("result", "Picture", *expr, &error)) {
      fprintf(stderr, "%s: %s\n", call.c_str(), error.message.c_str());
      return 1;
    }
    REALpicture result = runner.ObjectOf("result");
    const std::string& declaration = runner.LastDeclaration();
    if (!result) {
      fprintf(stderr, "%s gave nil\n", declaration.c_str());
      status = 1;
    } else if (!WriteImage(out, result)) {
      fprintf(stderr, "cannot write %s\n", out);
      status = 1;
    } else {
      printf("%s: %s -> %s (%d x %d)\n", declaration.c_str(), in, out, host::Width(result), host::Height(result));
    }
  }
  host::UnloadAll();
  return status;
}

// A picture with gradients, a grid and a disc: every operation shows on it.
int Pattern(const char* out, int w, int h) {
  // The host refuses sizes it cannot make; the buffer is sized only after it made the picture.
  REALpicture p = host::NewPicture(w, h, 32);
  if (!p) return fprintf(stderr, "no picture of %d x %d\n", w, h), 1;
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = 255u * x / (w > 1 ? w - 1 : 1), g = 255u * y / (h > 1 ? h - 1 : 1), b = 96;
      double dx = x - w * 0.62, dy = y - h * 0.4;
      if (dx * dx + dy * dy < (w * w) / 25.0) r = g = b = 240;
      if (x % 16 == 0 || y % 16 == 0) r = g = b = 24;
      words[static_cast<size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
    }
  host::SetWords(p, words);
  bool ok = WriteImage(out, p);
  host::Release(p);
  return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Plain line ends on every stream, so that outputs compare byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const char* fill = getenv("YVK_PATTERN_FILL");
  if (fill && *fill && strcmp(fill, "0") != 0) host::SetPictureFill(host::PictureFill::kPattern);
  // A DLL that fails to load is reported here, not in a box of the system's that waits for a click.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // --plugins DIR names the plug-in folder wherever it stands; the rest is read as before.
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    if (strcmp(argv[k], "--plugins") == 0 && k + 1 < argc) {
      host::SetPluginFolder(argv[++k]);
    } else if (strcmp(argv[k], "--plugins") == 0) {
      argc = 0;  // no folder given: the usage below
      break;
    } else {
      argv[kept++] = argv[k];
    }
  }
  if (argc) argc = kept;
  if (argc >= 4 && strcmp(argv[1], "run") == 0 && strcmp(argv[2], "--clock") == 0) {
    // Taken off the arguments, so that the others read as without it.
    char* end = nullptr;
    long step = strtol(argv[3], &end, 10);
    if (end == argv[3] || *end || step < 1 || step > 60000) {
      argc = 1;  // the usage
    } else {
      gClockStep = static_cast<DWORD>(step);
      for (int k = 4; k <= argc; ++k) argv[k - 2] = argv[k];
      argc -= 2;
    }
  }
  if (argc >= 3 && strcmp(argv[1], "run") == 0) {
    if (strcmp(argv[2], "--answer") != 0) return Run(argv[2], PluginsOr(argc, argv, 3), false);
    char* end = nullptr;
    long button = argc >= 5 ? strtol(argv[3], &end, 10) : 0;
    if (argc >= 5 && end != argv[3] && !*end && button >= 0 && button <= 0xFFFF) {
      gAnswer = static_cast<int>(button);
      return Run(argv[4], PluginsOr(argc, argv, 5), true);
    }
  }
  if (argc >= 2 && strcmp(argv[1], "inspect") == 0) {
    bool brief = argc >= 3 && strcmp(argv[2], "--brief") == 0;
    std::vector<std::string> dlls = PluginsOr(argc, argv, brief ? 3 : 2);
    bool ok = !dlls.empty();
    for (const std::string& dll : dlls) ok = (brief ? InspectBrief(dll.c_str()) : Inspect(dll.c_str())) && ok;
    return ok ? 0 : 1;
  }
  if (argc >= 2 && strcmp(argv[1], "reference") == 0)
    return WriteReference(argc >= 3 ? argv[2] : "docs/reference.md", PluginsOr(argc, argv, 3));
  if (argc == 6 && strcmp(argv[1], "apply") == 0) return Apply(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 5 && strcmp(argv[1], "pattern") == 0) return Pattern(argv[2], atoi(argv[3]), atoi(argv[4]));
  fprintf(stderr,
          "usage: yvk run [--clock MS] [--answer N] <script.bas> [plugin.dll ...]\n"
          "       yvk inspect [--brief] [plugin.dll ...]\n"
          "       yvk reference [out.md [plugin.dll ...]]\n"
          "       yvk apply <plugin.dll> <in image> <out image> '<Method(args)>'\n"
          "       yvk pattern <out image> <width> <height>\n"
          "--plugins DIR: the plug-in folder (default: $YVK_PLUGINS, else ../../dist beside yvk.exe)\n");
  return 2;
}
