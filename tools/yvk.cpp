// yvk: the plug-ins on the stand-in host, from the command line.
//   yvk run [--clock MS] [--answer N] <script.bas> [plugin.dll ...]
//                                                runs a script against the plug-ins (default: every DLL in dist/);
//                                                with --answer, message boxes are printed and answer button N;
//                                                with --clock, the plug-ins' clock moves MS ms at every reading
//   yvk inspect [plugin.dll ...]                 prints what each plug-in registers, in order
//   yvk reference [out.md [plugin.dll ...]]      writes the reference of the plug-ins (docs/reference.md, dist/)
//   yvk apply <plugin.dll> <in> <out> '<call>'   applies a Picture method to an image file
//   yvk pattern <out> <width> <height>           writes a generated test picture
// Images are read as PNG, BMP, JPEG, ...; written as PNG, or BMP when the name ends in .bmp.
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
  std::vector<std::string> dlls(argv + first, argv + argc);
  return dlls.empty() ? host::PluginFiles() : dlls;
}

bool Inspect(const char* dll) {
  if (!host::Load(dll)) {
    fprintf(stderr, "cannot load %s\n", dll);
    return false;
  }
  printf("%s\n", dll);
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

bool LoadAll(const std::vector<std::string>& dlls) {
  host::UnloadAll();
  for (const std::string& dll : dlls)
    if (!host::LoadAlso(dll.c_str())) {
      fprintf(stderr, "cannot load %s\n", dll.c_str());
      return false;
    }
  return true;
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

void AnswerMessageBoxes() {
  for (HMODULE m : host::PluginModules())
    host::PatchImport(m, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&AnsweringMessageBox));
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
  if (!LoadAll(dlls)) return 1;
  if (answer) AnswerMessageBoxes();
  if (gClockStep) UseSimulatedClock(host::PluginModules(), gClockStep);
  // The host starts Windows Sockets for its programs; the lookup plug-in relies on it.
  WSADATA sockets;
  bool socketsStarted = WSAStartup(MAKEWORD(2, 2), &sockets) == 0;
  host::Counts before = host::LiveCounts();
  int faults = host::Faults();
  bool ok;
  {
    script::Runner runner(Print);
    ok = runner.Run(program, &error);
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
    bool ok = true;
    for (const std::string& dll : PluginsOr(argc, argv, 2)) ok = Inspect(dll.c_str()) && ok;
    return ok ? 0 : 1;
  }
  if (argc >= 2 && strcmp(argv[1], "reference") == 0)
    return WriteReference(argc >= 3 ? argv[2] : "docs/reference.md", PluginsOr(argc, argv, 3));
  if (argc == 6 && strcmp(argv[1], "apply") == 0) return Apply(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 5 && strcmp(argv[1], "pattern") == 0) return Pattern(argv[2], atoi(argv[3]), atoi(argv[4]));
  fprintf(stderr,
          "usage: yvk run [--clock MS] [--answer N] <script.bas> [plugin.dll ...]\n"
          "       yvk inspect [plugin.dll ...]\n"
          "       yvk reference [out.md [plugin.dll ...]]\n"
          "       yvk apply <plugin.dll> <in image> <out image> '<Method(args)>'\n"
          "       yvk pattern <out image> <width> <height>\n");
  return 2;
}
