// Font files activated and deactivated through the system, bad folder items, a system without the font
// functions, and the catalogue classes' fixed results.
#include <windows.h>

#include <string>
#include <vector>

#include "interface_test.h"
#include "tools/renamed_font.h"

namespace {
const char kActivate[] = "FontActivateYVK(OnlyLocal as boolean) as integer";
const char kDeactivate[] = "FontDeactivateYVK(OnlyLocal as boolean) as integer";

int32_t Activate(REALfolderItem file, bool onlyLocal) {
  return host::CallExtension("folderitem", file, kActivate, {onlyLocal}).integer();
}
int32_t Deactivate(REALfolderItem file, bool onlyLocal) {
  return host::CallExtension("folderitem", file, kDeactivate, {onlyLocal}).integer();
}

// A file in the tests' own folder, created with the given bytes.
std::string TestFile(const char* name, const std::string& bytes) {
  CreateDirectoryA(FONT_TEST_DIR, nullptr);
  std::string path = std::string(FONT_TEST_DIR) + "\\" + name;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
  }
  return path;
}

// The build machine's TrueType file, copied into the tests' folder with its family renamed from "DejaVu"
// to "TestVu" (same length, so every offset holds): the system ignores a second copy of a face it has
// already, and would then have nothing to remove. Empty where the file is missing.
const char kTestFamily[] = "TestVu Sans";

std::string CopiedFont() {
  std::string bytes = RenamedFontBytes(FONT_SOURCE, "TestVu");
  return bytes.empty() ? std::string() : TestFile("TestVuSans.ttf", bytes);
}

int CALLBACK CountFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// Whether this process sees a font family of that name.
bool FamilyAvailable(const char* family) {
  LOGFONTA wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, family, LF_FACESIZE);
  HDC dc = GetDC(nullptr);
  int count = 0;
  EnumFontFamiliesExA(dc, &wanted, &CountFace, reinterpret_cast<LPARAM>(&count), 0);
  ReleaseDC(nullptr, dc);
  return count > 0;
}

#define SKIP_WITHOUT_FONT(path)                                                                     \
  if (path.empty())                                                                                 \
  GTEST_SKIP() << "no TrueType file at " FONT_SOURCE " (Debian package fonts-dejavu-core)"

using FontFiles = FontTest;

TEST_F(FontFiles, RealFontActivatesAndDeactivates) {
  std::string font = CopiedFont();
  SKIP_WITHOUT_FONT(font);
  Held file(host::NewFolderItem(font));
  ASSERT_FALSE(FamilyAvailable(kTestFamily));
  for (bool onlyLocal : {true, false}) {
    EXPECT_EQ(Activate(file, onlyLocal), 0) << "only local " << onlyLocal;
    EXPECT_TRUE(FamilyAvailable(kTestFamily)) << "only local " << onlyLocal;
    EXPECT_EQ(Deactivate(file, onlyLocal), 0) << "only local " << onlyLocal;
    EXPECT_FALSE(FamilyAvailable(kTestFamily)) << "only local " << onlyLocal;
    // Once removed, there is nothing left to remove.
    EXPECT_EQ(Deactivate(file, onlyLocal), 1) << "only local " << onlyLocal;
  }
}

TEST_F(FontFiles, FilesTheSystemRefuse) {
  Held notAFont(host::NewFolderItem(TestFile("notes.ttf", std::string(4096, 'x'))));
  Held empty(host::NewFolderItem(TestFile("empty.ttf", "")));
  Held missing(host::NewFolderItem(std::string(FONT_TEST_DIR) + "\\missing.ttf"));
  Held folder(host::NewFolderItem(FONT_TEST_DIR));
  for (REALfolderItem file : {notAFont.get(), empty.get(), missing.get(), folder.get()})
    for (bool onlyLocal : {true, false}) {
      EXPECT_EQ(Activate(file, onlyLocal), 1) << host::PathOf(file);
      EXPECT_EQ(Deactivate(file, onlyLocal), 1) << host::PathOf(file);
    }
}

TEST_F(FontFiles, NoUsablePathGivesMinusOne) {
  Held emptyPath(host::NewFolderItem(""));
  // The system code page (1252 here) has no CJK characters: converted, the path would name another file.
  Held inexpressible(host::NewFolderItem(std::string(FONT_TEST_DIR) + "\\\xE6\x97\xA5\xE6\x9C\xAC.ttf"));
  Held zeroInside(host::NewFolderItem(std::string("C:\\a.ttf\0b", 10)));
  for (REALfolderItem file : {static_cast<REALfolderItem>(nullptr), emptyPath.get(), inexpressible.get(),
                              zeroInside.get()})
    for (bool onlyLocal : {true, false}) {
      EXPECT_EQ(Activate(file, onlyLocal), -1) << host::PathOf(file);
      EXPECT_EQ(Deactivate(file, onlyLocal), -1) << host::PathOf(file);
    }
}

TEST(FontPaths, NoPathFromTheHostGivesMinusOne) {
  host::Config config;
  config.hiddenServices = {"REALpathFromFolderItem"};
  ASSERT_TRUE(host::Load(kFontPlugin, config));
  host::Counts before = host::LiveCounts();
  REALfolderItem file = host::NewFolderItem("C:\\Windows\\Fonts\\arial.ttf");
  EXPECT_EQ(Activate(file, true), -1);
  EXPECT_EQ(Deactivate(file, false), -1);
  host::Release(file);
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  host::Unload();
}

// ---- the font functions as bound at load, replaced through the plug-in's GetProcAddress ----
struct FontCall {
  std::string path;
  DWORD flags;
  void* reserved;
};
std::vector<FontCall> gCalls;
int gAnswer = 0;
FARPROC(WINAPI* gRealGetProcAddress)(HMODULE, LPCSTR) = nullptr;
bool gFunctionsMissing = false;

int WINAPI RecordingFontResource(LPCSTR path, DWORD flags, PVOID reserved) {
  gCalls.push_back(FontCall{path ? path : "(null)", flags, reserved});
  return gAnswer;
}

FARPROC WINAPI ReplacingGetProcAddress(HMODULE module, LPCSTR name) {
  bool byName = reinterpret_cast<uintptr_t>(name) > 0xFFFF;
  if (byName && (strcmp(name, "AddFontResourceExA") == 0 || strcmp(name, "RemoveFontResourceExA") == 0))
    return gFunctionsMissing ? nullptr : reinterpret_cast<FARPROC>(&RecordingFontResource);
  return gRealGetProcAddress(module, name);
}

// Loads the plug-in a second time with its GetProcAddress replaced, so that its load-time binding
// finds the replacement functions, or none.
class FontBinding : public ::testing::Test {
 protected:
  void Bind(bool missing) {
    gFunctionsMissing = missing;
    gCalls.clear();
    ASSERT_TRUE(host::Load(kFontPlugin));
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(host::Module(), path, MAX_PATH), 0u);
    image_ = LoadLibraryA(path);  // keeps the image, and the patch, over the reload
    void* original = host::PatchImport(image_, "KERNEL32.dll", "GetProcAddress",
                                       reinterpret_cast<void*>(&ReplacingGetProcAddress));
    ASSERT_NE(original, nullptr);
    gRealGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(original);
    ASSERT_TRUE(host::Load(kFontPlugin));
    before_ = host::LiveCounts();
    faults_ = host::Faults();
  }
  // Gives the plug-in its own GetProcAddress back; what it bound at load stays bound.
  void Unpatch() {
    if (gRealGetProcAddress)
      host::PatchImport(image_, "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(gRealGetProcAddress));
    gRealGetProcAddress = nullptr;
  }
  void TearDown() override {
    Unpatch();
    EXPECT_EQ(host::LiveCounts().ToString(), before_.ToString());
    EXPECT_EQ(host::Faults(), faults_) << (host::Faults() ? host::FaultLog().back() : "");
    host::Unload();
    if (image_) FreeLibrary(image_);
  }
  HMODULE image_ = nullptr;
  host::Counts before_;
  int faults_ = 0;
};

TEST_F(FontBinding, MissingFunctionsGiveMinusOneAndThePluginStillLoads) {
  Bind(true);
  Unpatch();  // the functions were looked up once, at load: the system's real ones stay unused
  EXPECT_NE(host::FindClass("FontFamilyIteratorYVK"), nullptr);
  EXPECT_TRUE(host::HasGlobal("FontGenerationCountYVK as integer"));
  Held file(host::NewFolderItem("C:\\Windows\\Fonts\\arial.ttf"));
  for (bool onlyLocal : {true, false}) {
    EXPECT_EQ(Activate(file, onlyLocal), -1);
    EXPECT_EQ(Deactivate(file, onlyLocal), -1);
  }
}

TEST_F(FontBinding, PathFlagsAndAnswers) {
  Bind(false);
  Held file(host::NewFolderItem("C:\\Fonts\\caf\xC3\xA9.ttf"));  // UTF-8 in the host
  struct Case {
    bool activate, onlyLocal;
    int answer;
    int32_t expected;
    DWORD flags;
  } cases[] = {
      {true, true, 1, 0, FR_PRIVATE},  {true, false, 3, 0, 0},  {true, true, 0, 1, FR_PRIVATE},
      {true, false, -1, 1, 0},         {false, true, 1, 0, FR_PRIVATE}, {false, false, 1, 0, 0},
      {false, true, 0, 1, FR_PRIVATE}, {false, false, -5, 1, 0},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    gAnswer = c.answer;
    int32_t result = c.activate ? Activate(file, c.onlyLocal) : Deactivate(file, c.onlyLocal);
    EXPECT_EQ(result, c.expected) << c.activate << c.onlyLocal << " answer " << c.answer;
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].path, "C:\\Fonts\\caf\xE9.ttf") << "in the system code page";
    EXPECT_EQ(gCalls[0].flags, c.flags);
    EXPECT_EQ(gCalls[0].reserved, nullptr);
  }
  // Paths that cannot be used reach no system function.
  gCalls.clear();
  Held inexpressible(host::NewFolderItem("C:\\\xE6\x97\xA5.ttf"));
  EXPECT_EQ(Activate(inexpressible, true), -1);
  EXPECT_EQ(Activate(nullptr, true), -1);
  EXPECT_TRUE(gCalls.empty());
}

// ---- the catalogue classes ----
using FontCatalogue = FontTest;

TEST_F(FontCatalogue, FixedResults) {
  EXPECT_EQ(host::CallGlobal("FontGenerationCountYVK as integer").integer(), 0);
  HeldString name(host::NewString("Arial"));
  EXPECT_EQ(host::CallGlobal("GetFontFamilyYVK(name as string) as FontFamilyYVK", {name.string}).object(), nullptr);

  Held font(host::NewInstance("FontYVK"));
  EXPECT_EQ(host::Call(font, "GenerationCount as integer").integer(), 0);
  for (const PropertyEntry& p : host::FindClass("FontYVK")->properties)
    EXPECT_EQ(host::Get(font, p.name).word(), 0u) << p.name;

  Held family(host::NewInstance("FontFamilyYVK"));
  EXPECT_EQ(host::Call(family, "Fonts as FontFamilyFontIteratorYVK").object(), nullptr);
  EXPECT_EQ(host::Bytes(host::Call(family, "Name as string").string()), "");
  EXPECT_EQ(host::Call(family, "Encoding as integer").integer(), 0);
  EXPECT_EQ(host::Call(family, "GenerationCount as integer").integer(), 0);
  host::Call(family, "Close");

  Held families(host::NewInstance("FontFamilyIteratorYVK"));
  host::Call(families, "Reset");
  EXPECT_EQ(host::Call(families, "NextFontFamily as FontFamilyYVK").object(), nullptr);
  host::Call(families, "Close");

  Held fonts(host::NewInstance("FontFamilyFontIteratorYVK"));
  host::Call(fonts, "Reset");
  EXPECT_EQ(host::Call(fonts, "NextFont as FontYVK").object(), nullptr);
  host::Call(fonts, "Close");
  host::Call(fonts, "Close");
}
}  // namespace
