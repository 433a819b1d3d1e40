// The icon plug-in under Wine: shell icons of a text file, a folder and one of Wine's own programs as
// pictures and drawn into a graphics, compared with what the shell draws for the same file; the
// failure paths; and the icon classes whose operations answer fixed results. Every icon the plug-in
// gets from the shell is tracked through its imports, so the tests also show that each is destroyed
// once and that only real icons are drawn.
#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/import_patch.h"
#include "support/plugin_test.h"
#include "support/registration_log.h"

namespace {

const char* const kIconPlugin = "YVKIconPlugin.dll";
// Pattern-filled pictures show which pixels an icon's mask leaves out.
using IconTest = PluginTestOf<&kIconPlugin, host::PictureFill::kPattern>;

// Besides the shell icon it shows, this program carries icon resources, so the ExtractIconA tests
// can take index 0 from the same path.
const char kProgram[] = "C:\\windows\\system32\\notepad.exe";

// ---- files to show ----

// A folder of the test's own with an empty text file in it.
struct Files {
  std::string folder, text;
  // GetTempPathA answers a path that ends in a backslash, so the folder name follows it directly.
  // The process id keeps two runs at the same time apart. A folder left by an earlier run with the
  // same id is simply used again, and CREATE_ALWAYS empties its text file.
  Files() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "yvk_icons_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), 0);
    text = folder + "\\notes.txt";
    HANDLE file = CreateFileA(text.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    CloseHandle(file);
  }
  // RemoveDirectoryA takes only an empty folder, so the text file goes first. A test that puts
  // another file in the folder has to delete it itself.
  ~Files() {
    DeleteFileA(text.c_str());
    RemoveDirectoryA(folder.c_str());
  }
};

// Made on the first call and shared by the tests of this process until it exits, so a test must
// leave the folder and the text file as it found them.
const Files& TestFiles() {
  static Files files;
  return files;
}

// ---- what the shell draws itself ----

// A width by height 32-bit canvas filled as the fixture's host fills new pictures, with a memory DC on it.
class Canvas {
 public:
  // The bitmap is selected into the DC before anyone draws, and the object it displaces is kept
  // for the destructor. The bitmap owns the memory behind bits_, which is valid only as long as
  // the bitmap lives.
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so pixel x, y is word y * width + x, the order
    // in which the host's words are compared. At 32 bits a pixel the rows have no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), 0, 0);
    previous_ = SelectObject(dc_, bitmap_);
    // The same starting colour as the host's pictures lets whole pictures be compared, with the
    // pixels the icon leaves alone, and shows where nothing was drawn.
    for (int i = 0; i < width * height; ++i) bits_[i] = host::kFillWord;
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the previous object goes
  // back in before the bitmap and the DC are deleted.
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  std::vector<uint32_t> Words() const {
    // GDI may hold drawing calls back in a batch. Reading the bits directly goes past GDI, so the
    // batch has to be flushed first or the copy could lack the icon.
    GdiFlush();
    return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  uint32_t* bits_;
};

// The shell icon of the path drawn at x, y with width and height size, as the plug-in should draw it.
void DrawShellIcon(HDC dc, const std::string& path, int x, int y, int size, UINT flags) {
  SHFILEINFOA info = {};
  // Sizes up to 16 ask for the small icon, larger ones for the large icon. An ASSERT leaves only
  // this function: the calling test goes on with an undrawn canvas, and the failure is already
  // recorded.
  ASSERT_NE(SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | (size <= 16 ? SHGFI_SMALLICON : 0)), 0u)
      << path;
  // DrawIconEx stretches the icon to the size asked for, so size 1 shrinks the small icon and 48
  // enlarges the large one. The icon from SHGetFileInfoA belongs to the caller and is destroyed
  // after drawing.
  DrawIconEx(dc, x, y, info.hIcon, size, size, 0, 0, flags);
  DestroyIcon(info.hIcon);
}

// Gives the reference picture for one size and one set of DI_ flags. The words are copied out
// before the canvas and its bitmap go away.
std::vector<uint32_t> ShellPicture(const std::string& path, int size, UINT flags) {
  Canvas canvas(size, size);
  DrawShellIcon(canvas.dc(), path, 0, 0, size, flags);
  return canvas.Words();
}

// Serves both ways: true shows that a failure path drew nothing, and false guards a comparison
// against passing because both pictures are blank. A drawing that leaves just the fill colour
// counts as untouched.
bool Untouched(const std::vector<uint32_t>& words) {
  for (uint32_t w : words)
    if (w != host::kFillWord) return false;
  return true;
}

// ---- tracking the plug-in's icons through its imports ----

struct IconTracker {
  // Filled by the two functions that hand out icons and emptied by DestroyIcon, so whatever
  // remains after the plug-in's calls is a leak.
  std::set<HICON> live;               // icons the plug-in got and has not destroyed
  std::vector<std::string> problems;  // destroying or drawing what is no icon of its own, asking otherwise
  // Counts calls of SHGetFileInfoA alone; ExtractIconA does not add to it.
  int shellCalls = 0;
  bool answerOne = false;             // ExtractIconA answers 1 where it finds no icon, as Windows does
};
// The replacements are plain functions called with the arguments of the Win32 API, with no room
// for a context, so their state has to be global. That allows one Tracking at a time.
IconTracker gTracker;
// Indexed by the enum below, which has one entry for each replaced import; a further import needs
// a larger array as well as an enumerator.
void* gOriginals[5];
enum { kShell, kExtract, kDestroy, kDrawEx, kDraw };

template <typename F>
F Original(int which) { return reinterpret_cast<F>(gOriginals[which]); }

// Notes the problem without stopping the call, which the caller still forwards. A handle already
// destroyed is noted too, since destroying takes it out of live.
void Drawn(HICON icon, const char* by) {
  if (!gTracker.live.count(icon)) gTracker.problems.push_back(std::string(by) + " of a handle that is no icon it got");
}

// A call with unexpected arguments is noted and still forwarded, so the test runs on and reports
// it at the end. The size 352 is that of SHFILEINFOA in a 32-bit build: 4 + 4 + 4 bytes for the
// icon handle, index and attributes, then 260 and 80 for the two names.
DWORD_PTR WINAPI TrackSHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags) {
  ++gTracker.shellCalls;
  // The icon alone, small or large, of the file as it is on disk, into a whole SHFILEINFOA.
  if (attributes != 0 || size != 352 || (flags != SHGFI_ICON && flags != (SHGFI_ICON | SHGFI_SMALLICON)))
    gTracker.problems.push_back("SHGetFileInfoA with attributes " + std::to_string(attributes) + ", size " +
                                std::to_string(size) + ", flags " + std::to_string(flags));
  DWORD_PTR result = Original<decltype(&SHGetFileInfoA)>(kShell)(path, attributes, info, size, flags);
  // The structure's handle counts only if the call succeeded and filled it in; a failed call gives
  // the plug-in nothing to destroy.
  if (result && (flags & SHGFI_ICON) && info->hIcon) gTracker.live.insert(info->hIcon);
  return result;
}
HICON WINAPI TrackExtractIconA(HINSTANCE instance, LPCSTR path, UINT index) {
  HICON icon = Original<decltype(&ExtractIconA)>(kExtract)(instance, path, index);
  // The 1 is handed out without entering live, so a plug-in that takes it for an icon is caught as
  // soon as it draws or destroys it.
  if (!icon && gTracker.answerOne) return reinterpret_cast<HICON>(1);
  // Index -1 answers a count, and 1 stands for a file without icons: neither is an icon.
  if (index != UINT_MAX && reinterpret_cast<uintptr_t>(icon) > 1) gTracker.live.insert(icon);
  return icon;
}
BOOL WINAPI TrackDestroyIcon(HICON icon) {
  // erase answers how many entries it removed. It is 0 for a handle the plug-in never got and also
  // for one it destroyed before, so a second DestroyIcon shows up here.
  if (!gTracker.live.erase(icon)) gTracker.problems.push_back("DestroyIcon of a handle that is no icon it got");
  return Original<decltype(&DestroyIcon)>(kDestroy)(icon);
}
// The DI_ flags go unchecked, since they rightly differ between the full icon, its mask and its
// image; comparing the pixels covers them.
BOOL WINAPI TrackDrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH brush, UINT flags) {
  Drawn(icon, "DrawIconEx");
  if (step != 0 || brush != 0) gTracker.problems.push_back("DrawIconEx with an animation step or a brush");
  return Original<decltype(&DrawIconEx)>(kDrawEx)(dc, x, y, icon, w, h, step, brush, flags);
}
BOOL WINAPI TrackDrawIcon(HDC dc, int x, int y, HICON icon) {
  Drawn(icon, "DrawIcon");
  return Original<decltype(&DrawIcon)>(kDraw)(dc, x, y, icon);
}

// Replaces the plug-in's icon imports for the length of a scope and restores them.
class Tracking {
 public:
  // The state is cleared before the first import is replaced, so nothing from an earlier scope
  // counts. Settings such as answerOne must therefore be made after the object exists.
  Tracking() {
    gTracker = IconTracker();
    Patch(kShell, "SHELL32.dll", "SHGetFileInfoA", reinterpret_cast<void*>(&TrackSHGetFileInfoA));
    Patch(kExtract, "SHELL32.dll", "ExtractIconA", reinterpret_cast<void*>(&TrackExtractIconA));
    Patch(kDestroy, "USER32.dll", "DestroyIcon", reinterpret_cast<void*>(&TrackDestroyIcon));
    Patch(kDrawEx, "USER32.dll", "DrawIconEx", reinterpret_cast<void*>(&TrackDrawIconEx));
    Patch(kDraw, "USER32.dll", "DrawIcon", reinterpret_cast<void*>(&TrackDrawIcon));
  }
  Tracking(const Tracking&) = delete;
  Tracking& operator=(const Tracking&) = delete;
  // Every icon got is destroyed, and nothing else was destroyed or drawn.
  std::string Leftovers() const {
    // Text rather than a flag, so that a failed comparison with the empty string prints the
    // reason: two leaked icons give "2 icons left ", followed by the problems in brackets. Ask
    // after the plug-in's calls but within the scope.
    std::string s;
    if (!gTracker.live.empty()) s += std::to_string(gTracker.live.size()) + " icons left ";
    for (const std::string& p : gTracker.problems) s += "[" + p + "] ";
    return s;
  }

 private:
  // The replacements forward through gOriginals, so a missing original would crash at the first
  // call; the assertion names the import instead. It stands in a void method because a constructor
  // cannot use ASSERT_NE.
  void Patch(int which, const char* dll, const char* name, void* replacement) {
    gOriginals[which] = patches_.Add(dll, name, replacement);
    ASSERT_NE(gOriginals[which], nullptr) << name;
  }
  ImportPatches patches_;
};

// ---- icons as pictures ----

struct PictureCase {
  // The flags are those DrawIconEx needs for the same picture. DI_NORMAL is DI_MASK and DI_IMAGE
  // together, so the three methods should give the whole icon and its two parts.
  const char* declaration;
  UINT flags;
};
const PictureCase kPictureMethods[] = {
    {"IconYVK(width as integer) as picture", DI_NORMAL},
    {"IconMaskYVK(width as integer) as picture", DI_MASK},
    {"IconImageYVK(width as integer) as picture", DI_IMAGE},
};

TEST_F(IconTest, PicturesShowTheShellIconAtEverySize) {
  const std::string paths[] = {TestFiles().text, TestFiles().folder, kProgram};
  // 16 and below use the small icon, larger sizes the large one, 48 scaled up.
  const int sizes[] = {1, 16, 17, 32, 48};
  Tracking tracking;
  for (const std::string& path : paths) {
    Held item(host::NewFolderItem(path));
    for (int size : sizes) {
      // image is written twice, by the DI_NORMAL method and then by the DI_IMAGE one, which stands
      // last in the table. The comparison below is thus between mask and bare image; another order
      // of the table would change that.
      std::vector<uint32_t> mask, image;
      for (const PictureCase& c : kPictureMethods) {
        SCOPED_TRACE(path + " " + c.declaration + " " + std::to_string(size));
        Held picture(host::Call(item, c.declaration, {size}).object());
        ASSERT_NE(picture.get(), nullptr);
        EXPECT_EQ(host::Width(picture), size);
        EXPECT_EQ(host::Height(picture), size);
        EXPECT_EQ(host::Depth(picture), 32);
        std::vector<uint32_t> words = host::Words(picture);
        EXPECT_EQ(words, ShellPicture(path, size, c.flags));
        // Size 1 is left out: a single pixel may well keep the fill colour, and mask and image may
        // agree in it, without anything being wrong.
        if (size >= 16) EXPECT_FALSE(Untouched(words)) << "nothing was drawn";
        (c.flags == DI_MASK ? mask : image) = words;
      }
      if (size >= 16) EXPECT_NE(mask, image) << path << " " << size;
    }
  }
  EXPECT_EQ(tracking.Leftovers(), "");
}

// The form without a width has to match the one with 32, both in its dimensions and in drawing
// mask and image together.
TEST_F(IconTest, IconWithoutWidthIsTheFullImageAt32) {
  Held item(host::NewFolderItem(TestFiles().text));
  Held picture(host::Call(item, "IconYVK as picture").object());
  ASSERT_NE(picture.get(), nullptr);
  EXPECT_EQ(host::Width(picture), 32);
  EXPECT_EQ(host::Words(picture), ShellPicture(TestFiles().text, 32, DI_NORMAL));
}

// The host keeps paths as UTF-8; the shell gets them in the system code page.
TEST_F(IconTest, NonAsciiNameReachesTheShell) {
  std::wstring wide;
  // Each byte becomes the wide character of the same value, which holds for an ASCII path. The
  // step through unsigned char keeps a byte above 127 from being sign-extended where char is
  // signed.
  for (char c : TestFiles().folder) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  wide += L"\\caf\u00e9.txt";
  char native[MAX_PATH];
  BOOL lossy = FALSE;
  // The length -1 converts the terminator too, so native is a complete C string. lossy is set if a
  // character had to be replaced; the name would then mean another file, so the test is skipped.
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, native, MAX_PATH, 0, &lossy);
  if (!n || lossy) GTEST_SKIP() << "the system code page has no e acute";
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  {
    Tracking tracking;
    // The host gets the accented letter as the two UTF-8 bytes C3 A9, while native holds it in the
    // system code page, for example as the single byte E9 in code page 1252. Passing the host's
    // bytes on unconverted would name a file that does not exist.
    Held item(host::NewFolderItem(TestFiles().folder + "\\caf\xC3\xA9.txt"));
    Held picture(host::Call(item, "IconYVK(width as integer) as picture", {32}).object());
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(host::Words(picture), ShellPicture(native, 32, DI_NORMAL));
    EXPECT_EQ(tracking.Leftovers(), "");
  }
  DeleteFileW(wide.c_str());
}

TEST_F(IconTest, PicturesFailWithoutIconOrUsableSize) {
  Held missing(host::NewFolderItem(TestFiles().folder + "\\missing.txt"));
  Held noPath(host::NewFolderItem(""));
  Held text(host::NewFolderItem(TestFiles().text));
  struct Case {
    const char* what;
    REALobject item;
    // The limit lies between two neighbouring sizes at 4 bytes a pixel: 23170 * 23170 * 4 is
    // 2147395600, just below 2^31 = 2147483648, and 23171 * 23171 * 4 is 2147580964, just above
    // it. A signed 32-bit byte count would overflow there.
    int size;
  } cases[] = {
      {"a missing file", missing, 32},      {"a missing file, small", missing, 16},
      {"a folder item without a path", noPath, 32}, {"nil", nullptr, 32},
      {"size 0", text, 0},                  {"size -1", text, -1},
      {"size INT_MIN", text, INT_MIN},      {"a size whose picture has more than 2^31 bytes", text, 23171},
      {"size INT_MAX", text, INT_MAX},
  };
  Tracking tracking;
  for (const Case& c : cases)
    for (const PictureCase& m : kPictureMethods) {
      SCOPED_TRACE(std::string(c.what) + " " + m.declaration);
      // The class is named in the call because a nil item cannot tell it. Nothing holds the
      // result, since a nil one needs no release.
      EXPECT_EQ(host::CallExtension("folderitem", c.item, m.declaration, {c.size}).object(), nullptr);
    }
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(IconTest, NoPictureMeansTheShellIsNotAsked) {
  Held text(host::NewFolderItem(TestFiles().text));
  Tracking tracking;
  // With the first picture refused, a shell count of 0 shows that the plug-in makes its picture
  // before it asks for an icon, so on this path there is no icon to clean up.
  host::FailPicturesAfter(0);
  EXPECT_EQ(host::Call(text, "IconYVK as picture").object(), nullptr);
  EXPECT_EQ(gTracker.shellCalls, 0);
}

// Without a graphics or its device context there is nothing to draw into: nil, and no icon is left.
TEST(IconServices, PicturesFailWithoutGraphics) {
  // A plain TEST, since the plug-in has to be loaded anew for each withheld service with a
  // configuration of its own, which the fixture does not offer here.
  for (const char* service : {"pluginPictureGraphicsGetter", "REALGraphicsDC", "REALpathFromFolderItem"}) {
    SCOPED_TRACE(service);
    host::Config config;
    config.hiddenServices = {service};
    ASSERT_TRUE(host::Load(kIconPlugin, config));
    // Taken after loading, so that objects made by the load do not count. The inner scope then
    // releases the folder item and restores the imports before the counts are compared and the
    // plug-in is unloaded.
    host::Counts before = host::LiveCounts();
    {
      Tracking tracking;
      Held text(host::NewFolderItem(TestFiles().text));
      EXPECT_EQ(host::Call(text, "IconYVK(width as integer) as picture", {32}).object(), nullptr);
      EXPECT_EQ(tracking.Leftovers(), "");
    }
    EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
    EXPECT_EQ(host::OutstandingLocks(), 0);
    host::Unload();
  }
}

// ---- icons drawn into a graphics ----

// Runs draw on the graphics of a fresh 64 by 64 picture and returns the picture's words.
template <typename F>
std::vector<uint32_t> DrawnInto(F draw) {
  Held picture(host::NewPicture(64, 64));
  // The graphics is a reference of its own beside the picture's and is released before the words
  // are read, so draw must not keep it.
  REALgraphics g = host::GraphicsOf(picture);
  draw(g);
  host::Release(g);
  return host::Words(picture);
}

TEST_F(IconTest, DrawingPutsTheShellIconAtItsPlace) {
  const std::string paths[] = {TestFiles().text, TestFiles().folder, kProgram};
  Tracking tracking;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Held item(host::NewFolderItem(path));
    std::vector<uint32_t> drawn = DrawnInto([&](REALgraphics g) {
      host::Call(item, "DrawIconYVK(g as Graphics,x as integer,y as integer)", {g, 5, 7});
    });
    // The canvas has the size of the picture in DrawnInto, so comparing the words checks the place
    // as well as the icon: at 5, 7 it covers columns 5 to 36 and rows 7 to 38.
    Canvas expected(64, 64);
    DrawShellIcon(expected.dc(), path, 5, 7, 32, DI_NORMAL);
    EXPECT_EQ(drawn, expected.Words());
    EXPECT_FALSE(Untouched(drawn));

    for (int size : {16, 48}) {
      drawn = DrawnInto([&](REALgraphics g) {
        // The negative x tests clipping at the left edge: of an icon 16 wide, columns -3 to 12,
        // only columns 0 to 12 may appear, and nothing may wrap into the row above.
        host::Call(item, "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer)", {g, -3, 9, size});
      });
      Canvas wide(64, 64);
      DrawShellIcon(wide.dc(), path, -3, 9, size, DI_NORMAL);
      EXPECT_EQ(drawn, wide.Words()) << size;
    }
  }
  EXPECT_EQ(tracking.Leftovers(), "");
}

const char kResourceIcon[] =
    "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer, WindowsIconIndex as integer)";

TEST_F(IconTest, DrawingAResourceIconUsesItsOwnSize) {
  Held program(host::NewFolderItem(kProgram));
  Tracking tracking;
  // The width plays no part.
  for (int width : {0, 16, 200}) {
    std::vector<uint32_t> drawn =
        DrawnInto([&](REALgraphics g) { host::Call(program, kResourceIcon, {g, 11, 3, width, 0}); });
    Canvas expected(64, 64);
    // DrawIcon takes no size and uses the system's icon size, so the same expected picture has to
    // fit the widths 0, 16 and 200.
    HICON icon = ExtractIconA(0, kProgram, 0);
    ASSERT_NE(icon, nullptr);
    DrawIcon(expected.dc(), 11, 3, icon);
    DestroyIcon(icon);
    EXPECT_EQ(drawn, expected.Words()) << width;
    EXPECT_FALSE(Untouched(drawn));
  }
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(IconTest, DrawingWithoutIconDrawsNothing) {
  Held program(host::NewFolderItem(kProgram));
  Held library(host::NewFolderItem("C:\\windows\\system32\\shell32.dll"));
  Held text(host::NewFolderItem(TestFiles().text));
  Held missing(host::NewFolderItem(TestFiles().folder + "\\missing.exe"));
  Held noPath(host::NewFolderItem(""));
  // Width 0 needs a check of its own in the plug-in: without DI_DEFAULTSIZE, DrawIconEx takes 0 to
  // mean the icon's actual size and would draw it. Index -1 makes ExtractIconA answer a count, and
  // the library has many icons, so its count is well above 1 and could pass for a handle.
  struct Case {
    const char* what;
    REALobject item;
    // The -2 never reaches the plug-in; it only selects the declaration without an index.
    int width, index;  // index -2: the shell icon form
  } cases[] = {
      {"a missing file", missing, 32, -2},
      {"a folder item without a path", noPath, 32, -2},
      {"nil folder item", nullptr, 32, -2},
      {"width 0", text, 0, -2},
      {"width -5", text, -5, -2},
      {"width INT_MAX", text, INT_MAX, -2},
      {"an index beyond the program's icons", program, 32, 1000},
      {"index -1, which asks for the number of icons", program, 32, -1},
      {"index -1 of a library of many icons", library, 32, -1},
      {"a file without icon resources", text, 32, 0},
      {"a missing file's resources", missing, 32, 0},
      {"no path's resources", noPath, 32, 0},
  };
  Tracking tracking;
  // Windows answers 1 where ExtractIconA finds no icon; Wine answers null: both must draw nothing.
  for (bool answerOne : {false, true}) {
    // Set after Tracking was constructed, as its constructor resets the tracker and would undo it.
    gTracker.answerOne = answerOne;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (answerOne ? ", 1 for no icon" : ""));
      std::vector<uint32_t> drawn = DrawnInto([&](REALgraphics g) {
        if (c.index == -2)
          host::CallExtension("folderitem", c.item,
                              "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer)",
                              {g, 0, 0, c.width});
        else
          host::CallExtension("folderitem", c.item, kResourceIcon, {g, 0, 0, c.width, c.index});
      });
      EXPECT_TRUE(Untouched(drawn));
    }
  }
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(IconTest, DrawingIntoNilGraphicsDoesNothing) {
  Held program(host::NewFolderItem(kProgram));
  Tracking tracking;
  host::Call(program, "DrawIconYVK(g as Graphics,x as integer,y as integer)", {nullptr, 0, 0});
  host::Call(program, "DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer)", {nullptr, 0, 0, 48});
  host::Call(program, kResourceIcon, {nullptr, 0, 0, 32, 0});
  // This covers the two shell forms. For the resource form the check is the one below, that no
  // extracted icon is left or wrongly drawn.
  EXPECT_EQ(gTracker.shellCalls, 0);
  EXPECT_EQ(tracking.Leftovers(), "");
}

// ---- what has no icon store behind it ----

TEST_F(IconTest, FolderItemAndGlobalMethodsWithFixedResults) {
  Held text(host::NewFolderItem(TestFiles().text));
  // A real text file and a live family are passed in, so that a nil or -1 answer cannot be put
  // down to a bad argument.
  Held family(host::NewInstance("IconFamilyYVK"));
  EXPECT_EQ(host::Call(text, "OpenAsIconFamilyYVK as IconFamilyYVK").object(), nullptr);
  EXPECT_EQ(host::Call(text, "OpenAsIconsFamilyYVK as IconFamilyYVK").object(), nullptr);
  EXPECT_EQ(host::Call(text, "RemoveCustomIconFromFileYVK as integer").integer(), -1);
  EXPECT_EQ(host::Call(text, "AddCustomIconYVK(icon as IconFamilyYVK, Compat as boolean) as integer", {family.get(), true})
                .integer(),
            -1);
  EXPECT_EQ(host::Call(text, "FinderUpdateYVK as integer").integer(), 0);
  EXPECT_EQ(host::CallGlobal("NewIconFamilyYVKFromScrap as IconFamilyYVK").object(), nullptr);
  EXPECT_EQ(host::CallGlobal("NewIconFamilyYVK as IconFamilyYVK").object(), nullptr);
  Held fore(host::NewInstance("IconYVK")), back(host::NewInstance("IconYVK"));
  EXPECT_EQ(host::CallGlobal("CompositeIconsYVK(ForeGround as IconYVK, BackGround as IconYVK) as IconYVK", {fore.get(), back.get()})
                .object(),
            nullptr);
}

// A method of IconYVK or IconFamilyYVK, its arguments, its result and the LastError it leaves
// (kUnchanged: the one set before the call).
const int kUnchanged = 7;
// The result is compared as a raw word, so 0 stands for nil, false and the integer 0 alike.
// kUnchanged works as a marker because it differs from 0 and from the -1 that methods leave.
struct FixedCase {
  const char* declaration;
  std::vector<host::Arg> args;
  uint32_t result;
  int lastError;
};

// A declaration names a result after its parameters ("Name(...) as type", "Name as type"); a method
// without one leaves whatever it left in the result register.
bool HasResult(const char* declaration) {
  // The search starts at the last closing parenthesis so that parameter types do not count:
  // "IconYVK(f as folderitem)" leaves ")" and has no result, while "PointInIcon(...) as boolean"
  // leaves ") as boolean" and has one. Without parentheses, as in "Close", the whole text is
  // searched.
  const char* close = strrchr(declaration, ')');
  return strstr(close ? close : declaration, " as ") != nullptr;
}

void ExpectFixed(REALobject instance, const FixedCase& c) {
  SCOPED_TRACE(c.declaration);
  // Set anew before each call, so that a -1 left by the previous case cannot pass for this one's.
  host::Set(instance, "LastError", kUnchanged);
  host::Value result = host::Call(instance, c.declaration, c.args);
  if (HasResult(c.declaration)) EXPECT_EQ(result.word(), c.result);
  EXPECT_EQ(host::Get(instance, "LastError").integer(), c.lastError);
}

TEST_F(IconTest, IconMethodsAnswerFixedResults) {
  Held icon(host::NewInstance("IconYVK"));
  Held picture(host::NewPicture(8, 8));
  Held item(host::NewFolderItem(TestFiles().text));
  HeldString type(host::NewString("TEXT"));
  REALgraphics g = host::GraphicsOf(picture);
  const FixedCase cases[] = {
      {"DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer)", {g, 0, 0, 8, 8}, 0, -1},
      {"DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer,align as integer)",
       {g, 0, 0, 8, 8, 0}, 0, -1},
      {"DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer,align as integer,transform as integer)",
       {g, 0, 0, 8, 8, 0, 0}, 0, -1},
      {"DrawIcon(g as graphics,x as integer,y as integer,width as integer,height as integer)", {nullptr, 0, 0, 8, 8}, 0,
       -1},
      {"IconYVK(f as folderitem)", {item.get()}, 0, kUnchanged},
      {"IconFamily as IconFamilyYVK", {}, 0, -1},
      {"IsIconRefMaskEmpty as boolean", {}, 0, -1},
      {"GetForeground as IconYVK", {}, 0, -1},
      {"GetBackground as IconYVK", {}, 0, -1},
      {"RetainCount as integer", {}, 0, -1},
      {"IconYVK(type as string, creator as string)",
       {type.string, type.string}, 0, kUnchanged},
      {"IconYVK", {}, 0, kUnchanged},
      {"PointInIcon(pointx as integer,pointy as integer,x as integer,y as integer,width as integer,height as integer,align as integer) as boolean",
       {4, 4, 0, 0, 8, 8, 0}, 0, kUnchanged},
      {"RectInIcon(rectx as integer,recty as integer,rectwidth as integer,rectheight as integer,x as integer,y as integer,width as integer,height as integer,align as integer) as boolean",
       {0, 0, 8, 8, 0, 0, 8, 8, 0}, 0, kUnchanged},
      {"Close", {}, 0, kUnchanged},
  };
  for (const FixedCase& c : cases) ExpectFixed(icon, c);
  // The graphics is released before the picture is read. The cases drew at 0, 0 with the picture's
  // own size, 8 by 8, so any drawing would have landed in it.
  host::Release(g);
  EXPECT_TRUE(Untouched(host::Words(picture))) << "DrawIcon of IconYVK draws nothing";
}

// The order matters: the registration test expects entry i as the family's method 1 + i and counts
// on 20 entries.
const char* const kFamilyPictures[] = {
    "Thumbnail32BitData", "Thumbnail8BitMask", "Huge1BitMask",  "Huge1BitData",   "Huge4BitData",
    "Huge8BitData",       "Huge32BitData",     "Huge8BitMask",  "Large1BitMask",  "Large1BitData",
    "Large4BitData",      "Large8BitData",     "Large32BitData", "Large8BitMask", "Small1BitMask",
    "Small1BitData",      "Small4BitData",     "Small8BitData", "Small32BitData", "Small8BitMask",
};

TEST_F(IconTest, IconFamilyMethodsAnswerFixedResults) {
  Held family(host::NewInstance("IconFamilyYVK"));
  Held item(host::NewFolderItem(TestFiles().text));
  HeldString creator(host::NewString("ttxt"));
  REALstring text = creator.string;
  const FixedCase cases[] = {
      {"WriteFile(f as folderitem)", {item.get()}, 0, -1},
      {"PutOnScrap", {}, 0, -1},
      {"Close", {}, 0, kUnchanged},
      {"Register(creator as string, type as string) as IconYVK", {text, text}, 0, -1},
      {"Data as string", {}, 0, kUnchanged},
  };
  for (const FixedCase& c : cases) ExpectFixed(family, c);

  Held picture(host::NewPicture(4, 4));
  for (const char* name : kFamilyPictures) {
    std::string declaration = std::string(name) + " as picture";
    ExpectFixed(family, {declaration.c_str(), {}, 0, -1});
    // ExpectFixed has just left LastError at -1, so without this reset the check after the
    // assignment would pass even if the setter did nothing.
    host::Set(family, "LastError", kUnchanged);
    host::Assign(family, declaration.c_str(), {}, picture.get());
    EXPECT_EQ(host::Get(family, "LastError").integer(), -1) << declaration << " assigned";
    // The one reference is the test's own in picture; a setter that kept the picture would make it
    // 2.
    EXPECT_EQ(host::RefCount(picture.get()), 1) << "the assigned picture is not kept";
  }
  host::Set(family, "LastError", kUnchanged);
  host::Assign(family, "Data as string", {}, text);
  // An assigned string is dropped: reading Data still gives nil, and unlike the picture properties
  // neither direction touches LastError.
  EXPECT_EQ(host::Call(family, "Data as string").string(), nullptr);
  EXPECT_EQ(host::Get(family, "LastError").integer(), kUnchanged);
}

TEST_F(IconTest, PropertiesStartAtZeroAndKeepWhatIsAssigned) {
  struct Class {
    const char* name;
    std::vector<const char*> properties;
  } classes[] = {
      {"IconYVK", {"Handle", "Valid", "LastError", "Release"}},
      {"IconFamilyYVK", {"Dither", "Handle", "Valid", "LastError", "Release"}},
  };
  for (const Class& c : classes) {
    Held instance(host::NewInstance(c.name));
    ASSERT_NE(instance.get(), nullptr) << c.name;
    for (const char* p : c.properties) EXPECT_EQ(host::Get(instance, p).word(), 0u) << c.name << "." << p;
    // Booleans read back as 1, integers as assigned.
    int value = 2;
    // The values differ and are all assigned before any is read, so two properties sharing storage
    // would show. For IconYVK, Handle is 2, Valid 3, LastError 4 and Release 5; they read back as
    // 2, 1, 4 and 1.
    for (const char* p : c.properties) host::Set(instance, p, value++);
    value = 2;
    for (const char* p : c.properties) {
      int expected = value++;
      if (!strcmp(p, "Valid") || !strcmp(p, "Release") || !strcmp(p, "Dither")) expected = 1;
      EXPECT_EQ(host::Get(instance, p).integer(), expected) << c.name << "." << p;
    }
  }
}

// ---- registration ----

const ReferenceRow kReference[] = {
#include "../../tools/reference/YVKIconPlugin.inc"
};

// "name Type at offset" of each property.
std::vector<std::string> FieldsOf(const host::ClassInfo* c) {
  std::vector<std::string> fields;
  // For these properties param is the offset of the value in the instance's data, which ties this
  // list to the dataSize checked beside it.
  for (const PropertyEntry& p : c->properties)
    fields.push_back(std::string(p.name) + " " + p.type + " at " + std::to_string(p.param));
  return fields;
}

TEST(IconRegistration, EveryMemberInOrderAsTheReferenceListsIt) {
  ASSERT_TRUE(host::Load(kIconPlugin));
  std::vector<std::string> reference;
  for (const ReferenceRow& r : kReference) reference.push_back(std::string(r.owner) + " | " + r.member);
  // Compared as whole lists, so a missing, additional or moved member fails as well as a changed
  // declaration.
  EXPECT_EQ(RegisteredRows(), reference);
  for (const host::Method& m : host::GlobalMethods()) EXPECT_EQ(m.flags, 0u) << m.declaration;
  const host::ClassInfo* icon = host::FindClass("IconYVK");
  const host::ClassInfo* family = host::FindClass("IconFamilyYVK");
  ASSERT_TRUE(icon && family);
  // Four fields of 4 bytes, booleans included: the last one starts at 12 and ends at 16. The
  // family has Dither in front, which moves the others by 4 and makes 20.
  EXPECT_EQ(icon->dataSize, 16u);
  EXPECT_EQ(FieldsOf(icon), (std::vector<std::string>{"Handle Integer at 0", "Valid Boolean at 4",
                                                      "LastError Integer at 8", "Release Boolean at 12"}));
  EXPECT_EQ(family->dataSize, 20u);
  EXPECT_EQ(FieldsOf(family),
            (std::vector<std::string>{"Dither Boolean at 0", "Handle Integer at 4", "Valid Boolean at 8",
                                      "LastError Integer at 12", "Release Boolean at 16"}));
  host::Unload();
}

TEST(IconRegistration, OrderAndRecords) {
  ASSERT_TRUE(host::Load(kIconPlugin));
  std::vector<std::string> expected = {
      "RegisterPluginVersion 9",
      "PluginRegisterClass IconYVK",
      "PluginRegisterClass IconFamilyYVK",
      "PluginRegisterClassExtension folderitem",
      "PluginRegisterMethod NewIconFamilyYVKFromScrap as IconFamilyYVK",
      "PluginRegisterMethod NewIconFamilyYVK as IconFamilyYVK",
      "PluginRegisterMethod CompositeIconsYVK(ForeGround as IconYVK, BackGround as IconYVK) as IconYVK",
  };
  EXPECT_EQ(RegistrationCalls(), expected);
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->flags, 0u) << c->name;
    // With no constructor registered, the zeros that new instances start with have to come from
    // the host's side.
    EXPECT_EQ(c->constructor, nullptr) << c->name;
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 0u) << m.declaration;
    for (const PropertyEntry& p : c->properties) {
      EXPECT_EQ(p.flags, 0u) << p.name;
      EXPECT_EQ(p.getter, StandardAccessor) << p.name;
      EXPECT_EQ(p.setter, StandardAccessor) << p.name;
    }
  }
  const host::ClassInfo* icon = host::FindClass("IconYVK");
  const host::ClassInfo* family = host::FindClass("IconFamilyYVK");
  ASSERT_TRUE(icon && family);
  EXPECT_NE(icon->destructor, nullptr);
  EXPECT_NE(family->destructor, nullptr);
  // The fourteen are the distinct declarations in the fixed-result test of IconYVK, where the
  // first DrawIcon form appears a second time with a nil graphics.
  EXPECT_EQ(icon->methods.size(), 14u);
  // An ASSERT, because the lines below index up to 24. The 25 are the 20 picture properties and
  // five others: one before them at index 0 and four after them, Data being the last.
  ASSERT_EQ(family->methods.size(), 25u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(family->methods[1 + i].declaration, std::string(kFamilyPictures[i]) + " as picture");
    EXPECT_NE(family->methods[1 + i].setter, nullptr) << kFamilyPictures[i];
  }
  EXPECT_NE(family->methods[24].setter, nullptr) << "Data as string is assignable";
  host::Unload();
}

}  // namespace
