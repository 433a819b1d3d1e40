// The soak driver: loads every plug-in on the stand-in host and calls their main operations in a loop,
// sampling every few seconds what a slow leak would make grow: the process's handle count, its GDI and
// USER object counts, its private bytes and the host's own live objects. It fails when any of them
// grows beyond a small bound after the warm-up, and prints the samples.
//
//   soak [--seconds S] [--iterations N] [--interval S] [--warmup S] [--only STEP,...] [--leak KIND,...] FOLDER
//
// FOLDER (a Windows path) is a scratch folder: the driver makes a small tree there to walk, its stream
// file and a font file, and removes them at the end. The run lasts S seconds (default 120) and at least
// N passes over the operations. The warm-up (default: the first minute, or the first third of a run
// shorter than two minutes, and at least 20 passes) lets the system's caches fill; the highest value
// of each count during it is the count's baseline. A sample is taken every S seconds of --interval
// (default 5, or 2 for a run shorter than two minutes), at the end of the warm-up and at the end.
// --only runs some of the operations (by the names of kSteps), to find which one makes a count grow.
// --leak makes counts grow on purpose, to show that the check sees them: gdi, user, memory (the
// plug-ins' DeleteObject, DestroyIcon or GlobalFree do nothing), handles, host (the driver keeps an
// event or a host string each pass). The message box, the gamma ramp and the fade's clock are
// substituted in the plug-ins' imports, so nothing waits for a click or changes the screen.
// Exit code: 0 when nothing grew and every operation did its work, 1 otherwise, 2 for bad arguments.
// Windows Sockets before the rest of Win32, and the process-status and native headers after it.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/script_api.h"
#include "tools/renamed_font.h"

namespace {

const char* const kPlugins[] = {"YVKPicturePlugin.dll",     "YVKResPlugin.dll",       "YVKMainPlugin.dll",
                                "YVKLargeStreamPlugin.dll", "YVKRamStreamPlugin.dll", "YVKDirectorySizePlugin.dll",
                                "YVKIconPlugin.dll",        "YVKLookupPlugin.dll",    "YVKRectPlugin.dll",
                                "YVKFontPlugin.dll",        "YVKMenuPlugin.dll"};

// ---- host references held for the length of a scope ----
struct Obj {
  REALobject o;
  explicit Obj(REALobject object = nullptr) : o(object) {}
  explicit Obj(host::Value v) : o(v.object()) {}
  ~Obj() {
    if (o) host::Release(o);
  }
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  operator REALobject() const { return o; }
};
struct Str {
  REALstring s;
  explicit Str(REALstring string) : s(string) {}
  explicit Str(const std::string& bytes) : s(host::NewString(bytes)) {}
  explicit Str(host::Value v) : s(v.string()) {}
  ~Str() {
    if (s) host::Release(s);
  }
  Str(const Str&) = delete;
  Str& operator=(const Str&) = delete;
  operator REALstring() const { return s; }
};

// ---- substitutes put into the plug-ins' imports ----
int gBoxes = 0;
int WINAPI AnswerBox(HWND, LPCSTR, LPCSTR, UINT) {
  ++gBoxes;
  return IDYES;
}
WORD gRamp[3][256];
BOOL WINAPI GetRamp(HDC, LPVOID ramp) {
  memcpy(ramp, gRamp, sizeof gRamp);
  return TRUE;
}
BOOL WINAPI SetRamp(HDC, LPVOID ramp) {
  memcpy(gRamp, ramp, sizeof gRamp);
  return TRUE;
}
// The fade's clock: 16 ms later at every reading, so that a fade takes a few steps and no real time.
DWORD gClock = 1000;
DWORD WINAPI FadeClock() { return gClock += 16; }

// Substitutes in every loaded plug-in that imports the function; the originals go back at the end.
struct Patch {
  HMODULE module;
  const char* dll;
  const char* name;
  void* original;
};
std::vector<Patch> gPatches;
void Substitute(HMODULE module, const char* dll, const char* name, void* replacement) {
  void* original = host::PatchImport(module, dll, name, replacement);
  if (original) gPatches.push_back({module, dll, name, original});
}
void RestoreImports() {
  for (auto p = gPatches.rbegin(); p != gPatches.rend(); ++p)
    host::PatchImport(p->module, p->dll, p->name, p->original);
  gPatches.clear();
}

// ---- the operations ----
std::string gFolder;  // the scratch folder
std::string gTree;    // the tree walked
std::string gFile;    // a file of the tree, for icons and volume sizes
std::string gStream;  // the large stream's file
std::string gFont;    // a font file of a family of its own

// Each operation notes what did not come out as it should; the first message of each is kept.
struct Trouble {
  int count = 0;
  std::string first;
};
std::map<std::string, Trouble> gTrouble;
const char* gStep = "";
void Check(bool ok, const char* what) {
  if (ok) return;
  Trouble& t = gTrouble[gStep];
  if (t.count++ == 0) t.first = what;
}

host::Value G(const char* declaration, const std::vector<host::Arg>& args = {}) {
  return host::CallGlobal(declaration, args);
}
host::Value M(REALobject self, const char* declaration, const std::vector<host::Arg>& args = {}) {
  return host::Call(self, declaration, args);
}
host::Value FolderCall(REALobject item, const char* declaration, const std::vector<host::Arg>& args = {}) {
  return host::CallExtension("folderitem", item, declaration, args);
}

void Pictures() {
  Obj p(host::NewPicture(64, 48, 32));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) host::SetWord(p, x, y, static_cast<uint32_t>(x * 4 | (y * 5) << 8 | (x ^ y) << 16));
  const char* const made[] = {"Rotate90YVK as picture", "Rotate180YVK as picture", "HMirrorYVK as picture",
                              "CloneYVK as picture", "AutoLevelYVK as picture"};
  for (const char* declaration : made) {
    Obj q(M(p, declaration));
    Check(q.o != nullptr, declaration);
  }
  {
    Obj q(M(p, "RotateYVK(angle as double,background as color) as picture", {30.0, 0xFFFFFFu}));
    Check(q.o != nullptr, "RotateYVK");
    Obj s(M(p, "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture", {37, 23, true}));
    Check(s.o != nullptr, "ScaleYVK");
    Obj c(M(p, "ChangeContrastYVK(x as double) as picture", {0.5}));
    Check(c.o != nullptr, "ChangeContrastYVK");
    Obj b(
        G("BlendPicturesYVK(source as picture, sourcepercent as double, dest as picture, destpercent as double) as "
          "picture",
          {p.o, 0.7, c.o, 0.3}));
    Check(b.o != nullptr, "BlendPicturesYVK");
  }
  {
    Str data(G("PicturetoBinaryStringYVK(p as picture) as string", {p.o}));
    Check(data.s != nullptr, "PicturetoBinaryStringYVK");
    Obj back(G("BinaryStringtoPictureYVK(data as String) as Picture", {data.s}));
    Check(back.o != nullptr, "BinaryStringtoPictureYVK");
  }
  {
    // A picture of 8 bits a pixel goes through the conversion to 32 bits.
    Obj grey(host::NewDibPicture(40, 30, 8));
    Obj wide(M(grey, "BitmapYVK as picture"));
    Check(wide.o != nullptr, "BitmapYVK of an 8-bit picture");
  }
  {
    REALmemoryBlock red = nullptr, blue = nullptr, green = nullptr;
    int32_t count = 0;
    M(p,
      "CountColorsYVK(byref red as memoryblock, byref blue as memoryblock, byref green as memoryblock, byref count as "
      "integer)",
      {host::Arg::ByRef(&red), host::Arg::ByRef(&blue), host::Arg::ByRef(&green), host::Arg::ByRef(&count)});
    Check(count == 64 * 48 && red && blue && green, "CountColorsYVK");
    for (REALmemoryBlock block : {red, blue, green})
      if (block) host::Release(block);
  }
  {
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(M(p, "MakeHBITMAPYVK as integer").word()));
    Check(bitmap != nullptr, "MakeHBITMAPYVK");
    if (bitmap) DeleteObject(bitmap);
  }
  {
    Obj shot(G("ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer) as picture",
               {0, 0, 40, 30}));
    Check(shot.o != nullptr, "ScreenshotRectYVK");
  }
  {
    Obj sepia(host::NewInstance("PictureSepiaYVK"));
    Check(sepia.o != nullptr, "new PictureSepiaYVK");
    if (sepia.o) {
      host::Set(sepia, "SourcePicture", p.o);
      Check(M(sepia, "Run as boolean").boolean(), "PictureSepiaYVK.Run");
      M(sepia, "Close");
    }
    Obj palette(G("NewGrayPaletteYVK as PaletteYVK"));
    Check(palette.o != nullptr, "NewGrayPaletteYVK");
  }
}

void Icons() {
  Obj file(host::NewFolderItem(gFile));
  Obj folder(host::NewFolderItem(gTree));
  Obj canvas(host::NewPicture(64, 64, 32));
  Obj g(host::GraphicsOf(canvas));
  for (REALobject item : {file.o, folder.o}) {
    Obj icon(FolderCall(item, "IconYVK(width as integer) as picture", {32}));
    Check(icon.o != nullptr, "IconYVK(32)");
    Obj small(FolderCall(item, "IconYVK(width as integer) as picture", {16}));
    Check(small.o != nullptr, "IconYVK(16)");
    Obj mask(FolderCall(item, "IconMaskYVK(width as integer) as picture", {32}));
    Check(mask.o != nullptr, "IconMaskYVK(32)");
    FolderCall(item, "DrawIconYVK(g as Graphics,x as integer,y as integer)", {g.o, 0, 0});
    FolderCall(item, "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer)", {g.o, 32, 32, 16});
  }
}

void Streams() {
  Obj file(host::NewFolderItem(gStream));
  {
    Str type(std::string("TEXT")), creator(std::string("ttxt"));
    Obj stream(FolderCall(file,
                          "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
                          {type.s, creator.s}));
    Check(stream.o != nullptr, "CreateLargeBinaryStreamYVK");
    if (stream.o) {
      for (int i = 0; i < 64; ++i) M(stream, "WriteLong(data as Integer)", {i * 7919});
      Str text(std::string(300, 'x'));
      M(stream, "Write(data as string)", {text.s});
      Obj block(host::NewMemoryBlock(1000));
      M(stream, "WriteBlock(data as memoryblock,count as integer)", {block.o, 1000});
      M(stream, "Close");
    }
  }
  Check(FolderCall(file, "LogicalFileDataLengthYVK as double").dbl == 64 * 4 + 300 + 1000, "LogicalFileDataLengthYVK");
  {
    Obj stream(FolderCall(file, "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", {false}));
    Check(stream.o != nullptr, "OpenAsLargeBinaryStreamYVK");
    if (stream.o) {
      Check(M(stream, "ReadLong as Integer").integer() == 0 && M(stream, "ReadLong as Integer").integer() == 7919,
            "LargeBinaryStreamYVK.ReadLong");
      Str text(M(stream, "Read(count as integer) as string", {100}));
      Check(text.s && host::Bytes(text).size() == 100, "LargeBinaryStreamYVK.Read");
      Obj block(M(stream, "ReadBlock(count as integer) as memoryblock", {2000}));
      Check(block.o && host::BlockSize(block) == 64 * 4 + 300 + 1000 - 108, "LargeBinaryStreamYVK.ReadBlock");
      M(stream, "Close");
    }
  }
  {
    Obj ram(G("CreateRamStreamYVK(guesssize as integer) as RamStreamYVK", {0}));
    Check(ram.o != nullptr, "CreateRamStreamYVK");
    if (ram.o) {
      for (int i = 0; i < 64; ++i) M(ram, "WriteLong(data as Integer)", {i});
      Str text(std::string(40000, 'r'));  // beyond the first 32 KiB, so that the block grows
      M(ram, "Write(data as string)", {text.s});
      host::Set(ram, "Position", 4);
      Check(M(ram, "ReadLong as Integer").integer() == 1, "RamStreamYVK.ReadLong");
      Str look(M(ram, "Look(count as integer) as string", {16}));
      Check(look.s && host::Bytes(look).size() == 16, "RamStreamYVK.Look");
      Obj block(M(ram, "ReadBlock(count as integer) as memoryblock", {50000}));
      Check(block.o && host::BlockSize(block) == 64 * 4 + 40000 - 8, "RamStreamYVK.ReadBlock");
      M(ram, "Close");
    }
  }
}

void Lookups() {
  Str name(std::string("localhost"));
  Obj byName(G("LookupHostbyNameYVK(HostName as string) as DNSLookupYVK", {name.s}));
  Check(byName.o != nullptr, "LookupHostbyNameYVK(localhost)");
  if (byName.o) {
    Check(host::Get(byName, "AddressesCount").integer() >= 1, "localhost has no address");
    Str first(M(byName, "Addresses(index as integer) as string", {0}));
    Check(first.s && host::Bytes(first).size() == 4, "Addresses(0)");
    M(byName, "Close");
  }
  Str loopback(std::string("\x7F\x00\x00\x01", 4));
  Obj byAddress(G("LookupHostbyAddressYVK(HostAddress as string) as DNSLookupYVK", {loopback.s}));
  Check(byAddress.o != nullptr, "LookupHostbyAddressYVK(127.0.0.1)");
  if (byAddress.o) M(byAddress, "Close");
}

void Walks() {
  Obj folder(host::NewFolderItem(gTree));
  Obj sizes(FolderCall(folder, "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK",
                       {true, 1}));
  Check(sizes.o != nullptr, "CalculateDirectorySizeYVK");
  if (!sizes.o) return;
  Check(host::Get(sizes, "FilesCount").integer() == 12 && host::Get(sizes, "FolderCount").integer() == 2,
        "the walk's counts");
  Check(
      M(sizes, "Update(folder as folderitem, recursive as boolean, ticks as integer) as boolean", {folder.o, false, 0})
          .boolean(),
      "DirectorySizeYVK.Update");
  M(sizes, "Close");
}

void Alerts() {
  Obj alert(host::NewInstance("StandardAlertYVK"));
  Check(alert.o != nullptr, "new StandardAlertYVK");
  if (!alert.o) return;
  for (const char* property : {"Error", "Explanation", "WindowsTitle"}) {
    Str text(std::string("soak ") + property);
    host::Set(alert, property, text.s);
  }
  host::Set(alert, "WindowsButtons", 3);
  int before = gBoxes;
  M(alert, "Run");
  Check(gBoxes == before + 1 && host::Get(alert, "ResultButton").integer() == IDYES, "StandardAlertYVK.Run");
  M(alert, "Close");
  Obj menu(host::NewInstance("MenuYVK"));
  Check(menu.o != nullptr, "new MenuYVK");
}

void StyleData() {
  // Two runs of Mac style data, 20 bytes each after the count, most significant byte first.
  std::string mac(2 + 2 * 20, '\0');
  mac[1] = 2;
  for (int run = 0; run < 2; ++run) {
    char* r = &mac[2 + run * 20];
    r[3] = static_cast<char>(run * 5);
    r[5] = 16;
    r[9] = static_cast<char>(3 + run);
    r[10] = static_cast<char>(5 - 3 * run);
    r[13] = 12;
  }
  Str text(std::string("Hello world!"));
  Str styles(mac);
  Obj runs(G("DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK", {text.s, styles.s}));
  Check(runs.o && host::Get(runs, "Count").integer() == 2, "DecompileMacStyleDataYVK");
  if (runs.o) {
    Obj second(M(runs, "Style(index as integer) as StyleDataYVK", {2}));
    Check(second.o && host::Get(second, "TextOffset").integer() == 5, "StyleDataListYVK.Style(2)");
  }
  Str win(
      std::string("\x19\x05"
                  "Arial\x0A\x14\x1E\x0C\x02\x09",
                  13));
  Str hi(std::string("Hi"));
  Obj chars(G("DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK", {hi.s, win.s}));
  Check(chars.o != nullptr, "DecompileWinStyleDataYVK");
  if (chars.o) {
    Obj first(M(chars, "Style(index as integer) as StyleDataYVK", {1}));
    Check(first.o && host::Get(first, "Bold").boolean(), "the Windows run's face");
  }
}

void Fades() {
  Obj display(G("GetDisplayYVK(num As Integer) As DisplayYVK", {0}));
  Check(display.o != nullptr, "GetDisplayYVK(0)");
  if (!display.o) return;
  M(display, "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)", {400, 0x203040u, 200});
  Check(host::Get(display, "GammaIntensity").integer() == 400, "FadeGammaTo(400)");
  M(display, "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)", {1000, 0u, 200});
  M(display, "FadeGamma(intensity As Integer, col As Color)", {1000, 0u});
  Check(host::Get(display, "GammaIntensity").integer() == 1000, "FadeGamma(1000)");
  Obj native(M(display, "NativeGamma as memoryblock"));
  Check(native.o && host::BlockSize(native) == 3072, "NativeGamma");
  if (native.o) host::Assign(display, "NativeGamma as memoryblock", {}, native.o);
  Obj mode(M(display, "GetCurrentResolution As ResolutionYVK"));
  Check(mode.o != nullptr, "GetCurrentResolution");
}

void SystemUtilities() {
  Str text(std::string(5000, 's'));
  Obj block(G("StringToMemoryBlockYVK(s as string) as memoryblock", {text.s}));
  Check(block.o && host::BlockSize(block) == 5000, "StringToMemoryBlockYVK");
  Str back(G("MemoryBlockToStringYVK(s as memoryblock) as string", {block.o}));
  Check(back.s && host::Bytes(back).size() == 5000, "MemoryBlockToStringYVK");
  Obj over(G("NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK", {text.s}));
  Check(over.o != nullptr, "NewStringMemoryBlockYVK");
  Str copy(G("CloneStringYVK(s as string) as string", {text.s}));
  Check(copy.s != nullptr, "CloneStringYVK");
  Check(G("GetHash32YVK(s as string) as integer", {text.s}).integer() != 0, "GetHash32YVK");
  Str font(G("SystemFontYVK as string"));
  Check(font.s != nullptr, "SystemFontYVK");
  Obj zone(host::NewInstance("TimeZoneYVK"));
  Check(zone.o != nullptr, "new TimeZoneYVK");
  Obj keys(host::NewInstance("KeyCodesYVK"));
  Check(keys.o && M(keys, "AsciiToKeyCode(ascii as integer) as integer", {'A'}).integer() == 'A', "AsciiToKeyCode");
  Obj folder(host::NewFolderItem(gTree));
  Check(FolderCall(folder, "VolumeFreeSizeYVK as Double").dbl > 0, "VolumeFreeSizeYVK");
}

void Rects() {
  Obj rect(
      G("MakeIntegerRectYVK(left as integer, top as integer, width as integer, height as integer) as IntegerRectYVK",
        {10, 20, 30, 40}));
  Check(rect.o != nullptr, "MakeIntegerRectYVK");
  if (rect.o) {
    M(rect, "Move(deltax as integer, deltay as integer)", {5, -5});
    Check(host::Get(rect, "Right").integer() == 45 && host::Get(rect, "Top").integer() == 15, "IntegerRectYVK.Move");
  }
  Obj point(G("MakeDoublePointYVK(x as double, y as double) as DoublePointYVK", {1.5, -2.5}));
  Check(point.o && host::Get(point, "Y").dbl == -2.5, "MakeDoublePointYVK");
}

void Fonts() {
  if (gFont.empty()) return;
  Obj file(host::NewFolderItem(gFont));
  Check(FolderCall(file, "FontActivateYVK(OnlyLocal as boolean) as integer", {true}).integer() == 0, "FontActivateYVK");
  Check(FolderCall(file, "FontDeactivateYVK(OnlyLocal as boolean) as integer", {true}).integer() == 0,
        "FontDeactivateYVK");
}

struct Step {
  const char* name;
  void (*run)();
};
const Step kSteps[] = {{"pictures", Pictures}, {"icons", Icons}, {"streams", Streams},
                       {"lookups", Lookups},   {"walks", Walks}, {"alerts", Alerts},
                       {"styles", StyleData},  {"fades", Fades}, {"system", SystemUtilities},
                       {"rects", Rects},       {"fonts", Fonts}};

std::vector<const Step*> gOnly;  // the steps run; all of them when empty

// Every step must leave the host as it found it: no object more or fewer, no new fault, no lock held.
void RunStep(const Step& step) {
  gStep = step.name;
  host::Counts before = host::LiveCounts();
  int faults = host::Faults();
  step.run();
  if (!(host::LiveCounts() == before)) {
    std::string what = "host objects before " + before.ToString() + ", after " + host::LiveCounts().ToString();
    Check(false, what.c_str());
  }
  if (host::Faults() != faults) Check(false, host::FaultLog().back().c_str());
  if (host::OutstandingLocks() != 0) Check(false, "a picture lock was left");
}

// ---- the scratch folder ----
bool WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// Three folders of four files each (one of them hidden), the top folder included.
bool MakeTree() {
  gTree = gFolder + "\\tree";
  CreateDirectoryA(gTree.c_str(), nullptr);
  std::string folder = gTree;
  for (int depth = 0; depth < 3; ++depth) {
    if (depth > 0) {
      folder += "\\sub" + std::to_string(depth);
      CreateDirectoryA(folder.c_str(), nullptr);
    }
    for (int i = 0; i < 4; ++i) {
      std::string path = folder + "\\file" + std::to_string(i) + (i == 0 ? ".txt" : ".bin");
      if (!WriteBytes(path, std::string(100 * (i + 1), 'f'))) return false;
      if (i == 3) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
  }
  gFile = gTree + "\\file0.txt";
  return true;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

// The build machine's DejaVu Sans renamed to SoakVu Sans, in the run's folder.
std::string RenamedFont() {
  std::string bytes = RenamedFontBytes("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf", "SoakVu");
  if (bytes.empty()) return std::string();
  std::string path = gFolder + "\\SoakVuSans.ttf";
  return WriteBytes(path, bytes) ? path : std::string();
}

// ---- the samples ----
enum Count {
  kHandles,
  kGdi,
  kUser,
  kPrivateKiB,
  kHostStrings,
  kHostPictures,
  kHostBlocks,
  kHostGraphics,
  kHostFolders,
  kHostInstances,
  kHostOther,
  kHostFaults,
  kHostLocks,
  kCounts
};
struct CountInfo {
  const char* name;
  long bound;  // how far above its warm-up baseline a count may go
};
// The system's counts may move a little as its caches settle; the host's own must not move at all.
const CountInfo kCountInfo[kCounts] = {{"handles", 8}, {"gdi", 8},       {"user", 8},   {"private_kib", 2048},
                                       {"strings", 0}, {"pictures", 0},  {"blocks", 0}, {"graphics", 0},
                                       {"folders", 0}, {"instances", 0}, {"other", 0},  {"faults", 0},
                                       {"locks", 0}};

struct Sample {
  double seconds;
  long iterations;
  long value[kCounts];
};

// ---- the system's counts, and where Wine gives none ----
// Wine answers 0 to GetProcessHandleCount and GetGuiResources. Each count then comes from a second
// source, used only when it passes a check at start: one object made must add exactly one, and its
// deletion take it away again. A count with neither source reads -1 and is not judged.
typedef long (*Counter)();

long SystemHandles() {
  DWORD handles = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &handles) ? static_cast<long>(handles) : 0;
}
// Kernel handles are small multiples of 4, given out lowest first: the valid ones below a long gap.
long ProbedHandles() {
  long count = 0;
  for (uintptr_t value = 4, gap = 0; value < 0x100000 && gap < 1024; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return count;
}

long SystemGdi() { return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); }
// Wine keeps the process's GDI objects in a table that the process environment block points to
// (offset 0x94 on 32 bits): 65536 entries of 24 bytes, the type byte at 14, 0 for a free entry.
long TabledGdi() {
  PROCESS_BASIC_INFORMATION basic = {};
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    return 0;
  const uint8_t* peb = reinterpret_cast<const uint8_t*>(basic.PebBaseAddress);
  if (!peb) return 0;
  const uint8_t* table = *reinterpret_cast<const uint8_t* const*>(peb + 0x94);
  if (!table) return 0;
  long count = 0;
  for (int i = 0; i < 65536; ++i) count += table[i * 24 + 14] != 0;
  return count;
}

long SystemUser() { return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)); }
// USER handles are 0x20 + 2 x index (a generation in the high word, which 0 matches); windows, menus,
// icons and cursors among them, below a long gap of free ones. Windows count those of every process.
typedef HCURSOR(WINAPI* CursorFrameInfo)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
CursorFrameInfo gCursorFrameInfo = nullptr;
long ProbedUser() {
  long count = 0;
  for (uintptr_t index = 0, gap = 0; index < 32768 && gap < 1024; ++index) {
    HANDLE h = reinterpret_cast<HANDLE>(0x20 + 2 * index);
    DWORD rate, steps;
    bool used = IsWindow(static_cast<HWND>(h)) || IsMenu(static_cast<HMENU>(h)) ||
                (gCursorFrameInfo && gCursorFrameInfo(static_cast<HCURSOR>(h), 0, 0, &rate, &steps));
    if (used) {
      ++count;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return count;
}

HANDLE MakeHandle() { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }
void FreeHandle(HANDLE h) { CloseHandle(h); }
HANDLE MakeGdi() { return CreateBitmap(1, 1, 1, 1, nullptr); }
void FreeGdi(HANDLE h) { DeleteObject(h); }
HANDLE MakeUser() {
  BYTE and_[4] = {0xFF, 0xFF, 0xFF, 0xFF}, xor_[4] = {};
  return CreateIcon(GetModuleHandleA(nullptr), 1, 1, 1, 1, and_, xor_);
}
void FreeUser(HANDLE h) { DestroyIcon(static_cast<HICON>(h)); }

// Another process's windows may come and go meanwhile (Wine's desktop starting), so three tries.
bool CountsOneObject(Counter counter, HANDLE (*make)(), void (*release)(HANDLE)) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    long before = counter();
    HANDLE h = make();
    if (!h) return false;
    long with = counter();
    release(h);
    long after = counter();
    if (with == before + 1 && after == before) return true;
  }
  return false;
}

struct SystemCount {
  const char* what;
  Counter counter;  // null: not available
  const char* source;
};
SystemCount gSystem[3];

void ChooseCounters() {
  gCursorFrameInfo = reinterpret_cast<CursorFrameInfo>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetCursorFrameInfo")));
  struct Choice {
    const char* what;
    Counter first;
    const char* firstSource;
    Counter second;
    const char* secondSource;
    HANDLE (*make)();
    void (*release)(HANDLE);
  } choices[3] = {
      {"handles", SystemHandles, "GetProcessHandleCount", ProbedHandles,
       "handle values probed with GetHandleInformation", MakeHandle, FreeHandle},
      {"gdi", SystemGdi, "GetGuiResources", TabledGdi, "Wine's GDI handle table", MakeGdi, FreeGdi},
      {"user", SystemUser, "GetGuiResources", ProbedUser, "USER handle values probed for windows, menus and icons",
       MakeUser, FreeUser},
  };
  for (int i = 0; i < 3; ++i) {
    const Choice& c = choices[i];
    gSystem[i] = {c.what, nullptr, "not available"};
    long given = c.first();
    if (CountsOneObject(c.first, c.make, c.release)) {
      gSystem[i] = {c.what, c.first, c.firstSource};
      printf("soak: %s from %s\n", c.what, c.firstSource);
      continue;
    }
    if (CountsOneObject(c.second, c.make, c.release)) gSystem[i] = {c.what, c.second, c.secondSource};
    printf("soak: %s from %s (%s gives %ld)\n", c.what, gSystem[i].source, c.firstSource, given);
  }
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  printf("soak: private_kib from GetProcessMemoryInfo's %s\n", memory.PrivateUsage ? "PrivateUsage" : "PagefileUsage");
}

// Private bytes: PrivateUsage, or the page-file usage where that is 0.
long PrivateKiB() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
    return -1;
  return static_cast<long>((memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage) / 1024);
}

Sample TakeSample(double seconds, long iterations) {
  Sample s = {seconds, iterations, {}};
  for (int i = 0; i < 3; ++i) s.value[kHandles + i] = gSystem[i].counter ? gSystem[i].counter() : -1;
  s.value[kPrivateKiB] = PrivateKiB();
  host::Counts live = host::LiveCounts();
  const host::Kind kinds[] = {host::kString,     host::kPicture,  host::kMemoryBlock, host::kGraphics,
                              host::kFolderItem, host::kInstance, host::kOther};
  for (int i = 0; i < 7; ++i) s.value[kHostStrings + i] = live.live[kinds[i]];
  s.value[kHostFaults] = host::Faults();
  s.value[kHostLocks] = host::OutstandingLocks();
  return s;
}

void PrintHeader() {
  printf("%8s %10s", "seconds", "iterations");
  for (const CountInfo& c : kCountInfo)
    printf(" %*s", static_cast<int>(strlen(c.name) < 6 ? 6 : strlen(c.name)), c.name);
  printf("\n");
}
void PrintSample(const Sample& s) {
  printf("%8.1f %10ld", s.seconds, s.iterations);
  for (int i = 0; i < kCounts; ++i) {
    int width = static_cast<int>(strlen(kCountInfo[i].name) < 6 ? 6 : strlen(kCountInfo[i].name));
    printf(" %*ld", width, s.value[i]);
  }
  printf("\n");
  fflush(stdout);
}

double Seconds(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ---- leaks made on purpose, to show that the check sees them ----
BOOL WINAPI KeepGdiObject(HGDIOBJ) { return TRUE; }
BOOL WINAPI KeepIcon(HICON) { return TRUE; }
HGLOBAL WINAPI KeepGlobal(HGLOBAL) { return nullptr; }
struct Leak {
  const char* name;
  const char* dll;
  const char* function;  // substituted in every plug-in; null: the driver itself keeps something each pass
  void* replacement;
};
const Leak kLeaks[] = {
    {"handles", nullptr, nullptr, nullptr},  // an event (Wine closes the walk's directory handles itself)
    {"gdi", "GDI32.dll", "DeleteObject", reinterpret_cast<void*>(&KeepGdiObject)},
    {"user", "USER32.dll", "DestroyIcon", reinterpret_cast<void*>(&KeepIcon)},
    {"memory", "KERNEL32.dll", "GlobalFree", reinterpret_cast<void*>(&KeepGlobal)},
    {"host", nullptr, nullptr, nullptr},  // a host string
};
std::vector<const Leak*> gLeaks;

int Usage() {
  fprintf(stderr,
          "usage: soak [--seconds S] [--iterations N] [--interval S] [--warmup S] [--only STEP,...] [--leak KIND,...] "
          "FOLDER\n"
          "steps:");
  for (const Step& step : kSteps) fprintf(stderr, " %s", step.name);
  fprintf(stderr, "\nleak kinds:");
  for (const Leak& leak : kLeaks) fprintf(stderr, " %s", leak.name);
  fprintf(stderr, "\n");
  return 2;
}

// The entries of a comma-separated list that name one of the table's entries; false for any other.
template <typename T, size_t N>
bool Pick(const char* list, const T (&table)[N], std::vector<const T*>* picked) {
  picked->clear();
  std::string rest = std::string(list) + ",";
  for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
    std::string name = rest.substr(0, comma);
    const T* found = nullptr;
    for (const T& entry : table)
      if (name == entry.name) found = &entry;
    if (!found) return false;
    picked->push_back(found);
  }
  return !picked->empty();
}

HMODULE PluginNamed(const char* dll) {
  for (HMODULE module : host::PluginModules()) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* name = strrchr(path, '\\');
    if (_stricmp(name ? name + 1 : path, dll) == 0) return module;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  double duration = 120, interval = -1, warmup = -1, least = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--seconds" || a == "--interval" || a == "--warmup" || a == "--iterations") && i + 1 < argc) {
      char* end = nullptr;
      double v = strtod(argv[++i], &end);
      if (*end || !(v >= 0) || v > 1e7) return Usage();
      (a == "--seconds" ? duration : a == "--interval" ? interval : a == "--warmup" ? warmup : least) = v;
    } else if (a == "--only" && i + 1 < argc) {
      if (!Pick(argv[++i], kSteps, &gOnly)) return Usage();
    } else if (a == "--leak" && i + 1 < argc) {
      if (!Pick(argv[++i], kLeaks, &gLeaks)) return Usage();
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage();
    } else if (gFolder.empty()) {
      gFolder = a;
    } else {
      return Usage();
    }
  }
  if (gFolder.empty()) return Usage();
  if (warmup < 0) warmup = duration >= 120 ? 60 : duration / 3;
  if (interval <= 0) interval = duration >= 120 ? 5 : 2;
  // However slow the machine, the warm-up holds a few passes and the judged part some more: a slow
  // machine makes the run longer, never a verdict of growth.
  const long warmIterations = least > 0 ? static_cast<long>(least / 3) + 1 : 20;
  const long judgedIterations = least > 0 ? static_cast<long>(least) - warmIterations : 20;

  CreateDirectoryA(gFolder.c_str(), nullptr);
  RemoveTree(gFolder + "\\tree");
  if (!MakeTree()) {
    fprintf(stderr, "soak: cannot make the tree in %s\n", gFolder.c_str());
    return 1;
  }
  gStream = gFolder + "\\stream.bin";
  gFont = RenamedFont();
  if (gFont.empty()) fprintf(stderr, "soak: no DejaVu Sans on this machine; fonts are not activated\n");

  // Released objects' records are kept for fault detection; a run of hours would fill memory with them.
  host::KeepReleased(2000);
  for (const char* dll : kPlugins) {
    bool loaded = dll == kPlugins[0] ? host::Load(dll) : host::LoadAlso(dll);
    if (!loaded) {
      fprintf(stderr, "soak: cannot load %s\n", dll);
      return 1;
    }
  }
  for (HMODULE module : host::PluginModules()) {
    Substitute(module, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&AnswerBox));
    Substitute(module, "GDI32.dll", "GetDeviceGammaRamp", reinterpret_cast<void*>(&GetRamp));
    Substitute(module, "GDI32.dll", "SetDeviceGammaRamp", reinterpret_cast<void*>(&SetRamp));
    for (const Leak* leak : gLeaks)
      if (leak->function) Substitute(module, leak->dll, leak->function, leak->replacement);
  }
  // Only the fades wait on the clock; the walk keeps the real one for its yield interval.
  Substitute(PluginNamed("YVKResPlugin.dll"), "KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&FadeClock));
  for (int channel = 0; channel < 3; ++channel)
    for (int i = 0; i < 256; ++i) gRamp[channel][i] = static_cast<WORD>(i * 257);
  bool hostLeak = false, handleLeak = false;
  for (const Leak* leak : gLeaks) {
    hostLeak |= !strcmp(leak->name, "host");
    handleLeak |= !strcmp(leak->name, "handles");
  }
  WSADATA sockets;
  bool socketsStarted = WSAStartup(MAKEWORD(2, 2), &sockets) == 0;

  printf("soak: %.0f s, a sample every %.0f s, warm-up %.0f s and %ld passes\n", duration, interval, warmup,
         warmIterations);
  for (const Leak* leak : gLeaks)
    printf("soak: leaking %s on purpose (%s)\n", leak->name, leak->function ? leak->function : "kept by the driver");
  ChooseCounters();
  PrintHeader();
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  std::vector<Sample> samples;
  samples.push_back(TakeSample(0, 0));
  PrintSample(samples.back());
  size_t warmSamples = 0;  // samples[0, warmSamples) belong to the warm-up, the last of them at its end
  long iterations = 0, warmEnd = 0;
  double nextSample = interval;
  for (;;) {
    if (gOnly.empty()) {
      for (const Step& step : kSteps) RunStep(step);
    } else {
      for (const Step* step : gOnly) RunStep(*step);
    }
    if (hostLeak) host::NewString("kept");
    if (handleLeak) MakeHandle();
    ++iterations;
    double now = Seconds(start);
    bool warmed = !warmSamples && now >= warmup && iterations >= warmIterations;
    bool last = warmSamples && now >= duration && iterations >= warmEnd + judgedIterations;
    if (now >= nextSample || warmed || last) {
      samples.push_back(TakeSample(now, iterations));
      PrintSample(samples.back());
      while (nextSample <= now) nextSample += interval;
    }
    if (warmed) {
      warmSamples = samples.size();
      warmEnd = iterations;
    }
    if (last) break;
  }

  // Each count's baseline is its highest value during the warm-up.
  bool grew = false;
  printf("\n%-12s %10s %10s %10s %10s %8s  %s\n", "count", "first", "baseline", "last", "max", "bound", "verdict");
  for (int i = 0; i < kCounts; ++i) {
    long baseline = samples[0].value[i], highest = samples[0].value[i];
    for (size_t k = 0; k < samples.size(); ++k) {
      if (k < warmSamples && samples[k].value[i] > baseline) baseline = samples[k].value[i];
      if (samples[k].value[i] > highest) highest = samples[k].value[i];
    }
    std::string verdict = baseline < 0 ? "not available" : "ok";
    for (size_t k = warmSamples; k < samples.size() && baseline >= 0; ++k) {
      if (samples[k].value[i] > baseline + kCountInfo[i].bound) {
        char text[96];
        snprintf(text, sizeof text, "GREW to %ld at %.1f s", samples[k].value[i], samples[k].seconds);
        verdict = text;
        grew = true;
        break;
      }
    }
    printf("%-12s %10ld %10ld %10ld %10ld %8ld  %s\n", kCountInfo[i].name, samples[0].value[i], baseline,
           samples.back().value[i], highest, kCountInfo[i].bound, verdict.c_str());
  }
  printf("%ld passes of %d operations in %.1f s (warm-up: %ld passes, %.1f s); %d message boxes answered\n", iterations,
         static_cast<int>(gOnly.empty() ? sizeof kSteps / sizeof kSteps[0] : gOnly.size()), samples.back().seconds,
         warmEnd, samples[warmSamples - 1].seconds, gBoxes);
  for (const auto& t : gTrouble)
    printf("operation %s went wrong %d times; first: %s\n", t.first.c_str(), t.second.count, t.second.first.c_str());

  if (socketsStarted) WSACleanup();
  RestoreImports();
  host::UnloadAll();
  RemoveTree(gFolder + "\\tree");
  DeleteFileA(gStream.c_str());
  if (!gFont.empty()) DeleteFileA(gFont.c_str());
  bool failed = grew || !gTrouble.empty();
  printf("soak: %s\n", failed ? "FAILED" : "passed");
  return failed ? 1 : 0;
}
