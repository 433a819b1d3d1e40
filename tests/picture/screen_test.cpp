// Screen capture, the desktop, Win32 bitmaps of pictures, and palettes, end to end on a real (virtual)
// display. Every GDI object, device context and global block the plug-in makes is tracked through its
// imports, so the tests also show that nothing but the bitmap handed to the caller is left behind.
#include <windows.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "picture/rows.h"
#include "support/import_patch.h"
#include "support/plugin_test.h"
#include "tests/reference/palette.h"

namespace {

// ---- a window of known pixels on the screen ----

uint32_t PatternColour(int x, int y) {
  // The channels depend on the position in different ways, so a shifted, flipped or
  // channel-swapped capture shows up. Pixel (0, 0) is Pixel(17, 90, 40) and its right neighbour
  // (1, 0) is Pixel(22, 101, 90).
  return Pixel((x * 5 + y * 3 + 17) & 0xFF, (x * 11 + 90) & 0xFF, (y * 7 + 40 + (x & 3) * 50) & 0xFF);
}

LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint validates the update region. Without it Windows would keep producing WM_PAINT,
    // and the loop in PumpMessages would not come to an end.
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    std::vector<uint32_t> pixels(static_cast<size_t>(client.right) * client.bottom);
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) pixels[static_cast<size_t>(y) * client.right + x] = PatternColour(x, y);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    // A negative height makes the rows run from the top down, so row 0 of the vector is the top
    // row of the window.
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(dc, 0, 0, client.right, client.bottom, 0, 0, 0, client.bottom, pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

// Takes messages until the queue is empty and then returns instead of waiting, which lets the
// polling loop of PatternWindow call it repeatedly.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// A borderless top-most window whose client pixel (x, y) is PatternColour(x, y), placed for the length
// of a scope. One window serves every test and is moved out of sight afterwards: destroying a window
// under an X server without a window manager stalls for seconds.
class PatternWindow {
 public:
  PatternWindow(int left, int top, int width, int height) {
    // The lambda runs for the first object alone, so the window class is registered once. Later
    // objects get the same handle and just move and resize the window, which means that two of
    // them cannot be on the screen at the same time.
    static HWND window = [] {
      WNDCLASSA c = {};
      c.lpfnWndProc = PatternProc;
      c.hInstance = GetModuleHandleA(0);
      c.lpszClassName = "ScreenTestPattern";
      RegisterClassA(&c);
      return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ScreenTestPattern", "", WS_POPUP, kAway, kAway, 1, 1,
                             0, 0, GetModuleHandleA(0), 0);
    }();
    window_ = window;
    SetWindowPos(window_, HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The whole client area is marked as dirty and UpdateWindow sends WM_PAINT at once, so the
    // pattern is drawn anew even if the window comes back with the same size.
    InvalidateRect(window_, 0, FALSE);
    UpdateWindow(window_);
    // Wait until the window's pixels have reached the display (its centre shows the pattern).
    int x = width / 2, y = height / 2;
    uint32_t expected = PatternColour(x, y);
    // A COLORREF has red in its low byte, unlike the picture words with blue there, so the colour
    // is rebuilt from its channels. For a 64 x 48 window the centre is (32, 24), with red 249,
    // green 186 and blue 208.
    COLORREF wanted = RGB(Red(expected), Green(expected), Blue(expected));
    HDC screen = GetDC(0);
    // Waits about two seconds at most, in steps of 10 ms. If the pattern has not appeared by then
    // the constructor still returns, and the pixel comparison of the test reports the difference.
    for (int i = 0; i < 200; ++i) {
      PumpMessages();
      GdiFlush();
      if (GetPixel(screen, left + x, top + y) == wanted) break;
      Sleep(10);
    }
    ReleaseDC(0, screen);
  }
  // The window keeps its size and place in the z-order and is just moved away. Pumping afterwards
  // handles the messages that the move caused before the next test starts.
  ~PatternWindow() {
    SetWindowPos(window_, 0, kAway, kAway, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
  }
  PatternWindow(const PatternWindow&) = delete;
  PatternWindow& operator=(const PatternWindow&) = delete;
  bool ok() const { return window_ != 0; }

 private:
  static const int kAway = -20000;
  HWND window_ = 0;
};

// ---- tracking what the plug-in makes through its imports ----

struct Tracker {
  std::map<void*, std::string> live;  // made by the plug-in and not yet released
  std::vector<std::string> problems;  // releases of unknown handles, failed deletions
  std::map<std::string, int> calls;
  std::string failName;               // this function fails on its failAt-th call
  int failAt = 0;
};
Tracker gTracker;
std::map<std::string, void*> gOriginals;

// The caller supplies the function type and the name under which Patch stored the address. Name
// and type must belong together, because the cast checks neither, and a name that was not patched
// yields null.
template <typename F>
F Original(const char* name) {
  return reinterpret_cast<F>(gOriginals[name]);
}

// Counts the call before it decides, so calls holds the totals even when no failure is set. With
// failName "GetDC" and failAt 2, the first call passes, the second fails and the third passes
// again.
bool Failing(const char* name) {
  int n = ++gTracker.calls[name];
  return gTracker.failName == name && n == gTracker.failAt;
}

// Records a new handle under the name of its maker, which Leftovers later prints. A null handle is
// not recorded, since a failed call leaves nothing to release.
template <typename H>
H Made(H handle, const char* by) {
  if (handle) gTracker.live[reinterpret_cast<void*>(handle)] = by;
  return handle;
}

// A second release of the same handle is reported as well, because the first one has already
// removed it from the map.
void Released(void* handle, const char* by) {
  if (!gTracker.live.erase(handle)) gTracker.problems.push_back(std::string(by) + " of a handle the plug-in did not make");
}

HDC WINAPI TrackCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode) {
  // A simulated failure returns before the real function is called, so no device context exists
  // that the plug-in could not know about. The other wrappers that make something follow the same
  // order.
  if (Failing("CreateDCA")) return 0;
  return Made(Original<decltype(&CreateDCA)>("CreateDCA")(driver, device, port, mode), "CreateDCA");
}
HDC WINAPI TrackCreateCompatibleDC(HDC dc) {
  if (Failing("CreateCompatibleDC")) return 0;
  return Made(Original<decltype(&CreateCompatibleDC)>("CreateCompatibleDC")(dc), "CreateCompatibleDC");
}
BOOL WINAPI TrackDeleteDC(HDC dc) {
  // The handle leaves the map before the real call and whatever that call returns. DeleteObject
  // below therefore records a failed deletion separately.
  Released(dc, "DeleteDC");
  return Original<decltype(&DeleteDC)>("DeleteDC")(dc);
}
HDC WINAPI TrackGetDC(HWND window) {
  if (Failing("GetDC")) return 0;
  return Made(Original<decltype(&GetDC)>("GetDC")(window), "GetDC");
}
int WINAPI TrackReleaseDC(HWND window, HDC dc) {
  Released(dc, "ReleaseDC");
  return Original<decltype(&ReleaseDC)>("ReleaseDC")(window, dc);
}
HBITMAP WINAPI TrackCreateCompatibleBitmap(HDC dc, int width, int height) {
  if (Failing("CreateCompatibleBitmap")) return 0;
  return Made(Original<decltype(&CreateCompatibleBitmap)>("CreateCompatibleBitmap")(dc, width, height),
              "CreateCompatibleBitmap");
}
HBITMAP WINAPI TrackCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                   const BITMAPINFO* info, UINT usage) {
  if (Failing("CreateDIBitmap")) return 0;
  return Made(Original<decltype(&CreateDIBitmap)>("CreateDIBitmap")(dc, header, init, bits, info, usage),
              "CreateDIBitmap");
}
HPALETTE WINAPI TrackCreatePalette(const LOGPALETTE* palette) {
  if (Failing("CreatePalette")) return 0;
  return Made(Original<decltype(&CreatePalette)>("CreatePalette")(palette), "CreatePalette");
}
BOOL WINAPI TrackDeleteObject(HGDIOBJ object) {
  Released(object, "DeleteObject");
  BOOL ok = Original<decltype(&DeleteObject)>("DeleteObject")(object);
  if (!ok) gTracker.problems.push_back("DeleteObject failed");
  return ok;
}
HGLOBAL WINAPI TrackGlobalAlloc(UINT flags, SIZE_T bytes) {
  if (Failing("GlobalAlloc")) return 0;
  return Made(Original<decltype(&GlobalAlloc)>("GlobalAlloc")(flags, bytes), "GlobalAlloc");
}
HGLOBAL WINAPI TrackGlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  if (Failing("GlobalReAlloc")) return 0;
  HGLOBAL grown = Original<decltype(&GlobalReAlloc)>("GlobalReAlloc")(memory, bytes, flags);
  // A successful call ends the old handle and may return the same value again, so the release has
  // to be noted first: the other way round would erase the new entry. After a failure the old
  // block is still live and the plug-in must free it.
  if (grown) {
    Released(memory, "GlobalReAlloc");
    Made(grown, "GlobalReAlloc");
  }
  return grown;
}
HGLOBAL WINAPI TrackGlobalFree(HGLOBAL memory) {
  Released(memory, "GlobalFree");
  return Original<decltype(&GlobalFree)>("GlobalFree")(memory);
}
int WINAPI TrackGetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  // This call makes nothing that needs releasing; it is wrapped so that it can be made to fail. 0
  // is the value GetDIBits itself returns on failure.
  if (Failing("GetDIBits")) return 0;
  return Original<decltype(&GetDIBits)>("GetDIBits")(dc, bitmap, start, lines, bits, info, usage);
}
int WINAPI TrackGetObjectA(HANDLE object, int bytes, void* out) {
  if (Failing("GetObjectA")) return 0;
  return Original<decltype(&GetObjectA)>("GetObjectA")(object, bytes, out);
}

// Replaces the plug-in's imports for the length of a test and restores them.
class Tracking {
 public:
  Tracking() {
    // The tracker is global, so each Tracking starts by clearing what the previous one recorded.
    // Two of them alive at the same time would mix their results.
    gTracker = Tracker();
    Patch("GDI32.dll", "CreateDCA", reinterpret_cast<void*>(&TrackCreateDCA));
    Patch("GDI32.dll", "CreateCompatibleDC", reinterpret_cast<void*>(&TrackCreateCompatibleDC));
    Patch("GDI32.dll", "DeleteDC", reinterpret_cast<void*>(&TrackDeleteDC));
    Patch("USER32.dll", "GetDC", reinterpret_cast<void*>(&TrackGetDC));
    Patch("USER32.dll", "ReleaseDC", reinterpret_cast<void*>(&TrackReleaseDC));
    Patch("GDI32.dll", "CreateCompatibleBitmap", reinterpret_cast<void*>(&TrackCreateCompatibleBitmap));
    Patch("GDI32.dll", "CreateDIBitmap", reinterpret_cast<void*>(&TrackCreateDIBitmap));
    Patch("GDI32.dll", "CreatePalette", reinterpret_cast<void*>(&TrackCreatePalette));
    Patch("GDI32.dll", "DeleteObject", reinterpret_cast<void*>(&TrackDeleteObject));
    Patch("KERNEL32.dll", "GlobalAlloc", reinterpret_cast<void*>(&TrackGlobalAlloc));
    Patch("KERNEL32.dll", "GlobalReAlloc", reinterpret_cast<void*>(&TrackGlobalReAlloc));
    Patch("KERNEL32.dll", "GlobalFree", reinterpret_cast<void*>(&TrackGlobalFree));
    Patch("GDI32.dll", "GetDIBits", reinterpret_cast<void*>(&TrackGetDIBits));
    Patch("GDI32.dll", "GetObjectA", reinterpret_cast<void*>(&TrackGetObjectA));
  }
  Tracking(const Tracking&) = delete;
  Tracking& operator=(const Tracking&) = delete;
  // Clearing the counts makes call number 1 the next call from here on, even if the plug-in has
  // already used the function. The recorded handles stay, so earlier leaks are still found.
  void FailOn(const char* name, int call) {
    gTracker.failName = name;
    gTracker.failAt = call;
    gTracker.calls.clear();
  }
  // The host owns a picture's DIB memory, and the caller the bitmaps it was handed.
  void HandedOver(void* handle) { gTracker.live.erase(handle); }
  // Everything made is released again.
  std::string Leftovers() const {
    // An empty string means that nothing is left. A device context that was not released and a
    // failed deletion would give "GetDC [DeleteObject failed] ", which names the culprits in the
    // test output.
    std::string s;
    for (const auto& l : gTracker.live) s += l.second + " ";
    for (const std::string& p : gTracker.problems) s += "[" + p + "] ";
    return s;
  }

 private:
  // An ASSERT returns from the function it stands in, which must return void, so it sits here and
  // not in the constructor. If one import is not found, the constructor still goes on to the
  // remaining ones.
  void Patch(const char* dll, const char* name, void* replacement) {
    void* original = patches_.Add(dll, name, replacement);
    ASSERT_NE(original, nullptr) << dll << " " << name;
    gOriginals[name] = original;
  }
  ImportPatches patches_;
};

// ---- helpers ----

const char* const kRect = "ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer) as picture";
const char* const kScaledRect =
    "ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer, destwidth as integer, destheight as integer) as picture";

// The caller owns the picture and has to hold it in a Held or release it.
REALpicture Capture(int left, int top, int width, int height) {
  return host::CallGlobal(kRect, {left, top, width, height}).object();
}

// First pixel of the picture that differs from the pattern seen from window pixel (dx, dy), or "".
std::string PatternMismatch(REALpicture p, int dx, int dy) {
  // The offset is the place of the picture's corner inside the window. A capture that starts 20
  // pixels right of and below the window's corner compares its pixel (0, 0) with PatternColour(20,
  // 20).
  for (int y = 0; y < host::Height(p); ++y)
    for (int x = 0; x < host::Width(p); ++x)
      if (host::Colour(p, x, y) != PatternColour(x + dx, y + dy))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(host::Colour(p, x, y)) +
               " expected " + std::to_string(PatternColour(x + dx, y + dy));
  return "";
}

// The pixels of a device bitmap as 0x00RRGGBB words, row 0 at the top.
std::vector<uint32_t> BitmapColours(HBITMAP bitmap, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(0);
  int lines = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  // GetDIBits returns the number of rows it copied. A short read gives an empty vector, which
  // cannot equal the colours of a picture that has pixels, so the comparison fails instead of
  // passing on partial data.
  if (lines != height) return {};
  // The top byte of a 32-bit BI_RGB pixel carries no colour and may hold anything, so it is
  // cleared before comparing.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The order is row by row from the top, the same as in BitmapColours and DesktopColours, so the
// vectors can be compared directly.
std::vector<uint32_t> PictureColours(REALpicture p) {
  std::vector<uint32_t> colours;
  for (int y = 0; y < host::Height(p); ++y)
    for (int x = 0; x < host::Width(p); ++x) colours.push_back(host::Colour(p, x, y));
  return colours;
}

int ScreenCaps(int index) {
  HDC screen = GetDC(0);
  int value = GetDeviceCaps(screen, index);
  ReleaseDC(0, screen);
  return value;
}

using ScreenCapture = PictureTest;
using NativeBitmap = PictureTest;
using Palettes = PictureTest;

// ---- screen capture ----

TEST_F(ScreenCapture, RectangleHoldsWhatIsOnTheScreenAs24BitDib) {
  ASSERT_EQ(ScreenCaps(BITSPIXEL), 32) << "the test display is 32 bits deep";
  PatternWindow window(100, 80, 64, 48);
  ASSERT_TRUE(window.ok());
  Tracking tracking;
  Held p(Capture(100, 80, 64, 48));
  ASSERT_NE(p.get(), nullptr);
  // From here on the block belongs to the host's picture and is freed with it. Without this step
  // Leftovers would list it.
  tracking.HandedOver(host::DibHandle(p));
  EXPECT_EQ(host::Width(p), 64);
  EXPECT_EQ(host::Height(p), 48);
  EXPECT_EQ(host::Depth(p), 24);
  EXPECT_EQ(PatternMismatch(p, 0, 0), "");
  EXPECT_EQ(tracking.Leftovers(), "");

  // The DIB is a plain 24-bit one: no colour table, rows padded to 4 bytes, all of it in the block.
  HGLOBAL dib = host::DibHandle(p);
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biBitCount, 24);
  EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
  // The positive height stands for rows stored from the bottom up.
  EXPECT_EQ(header->biHeight, 48);
  // A row takes 64 * 3 = 192 bytes, already a multiple of 4, so no padding is added. 48 rows make
  // 9216 bytes, and with the 40-byte header the block needs at least 9256. GlobalSize may round
  // up, hence the comparison with "at least" below.
  EXPECT_EQ(header->biSizeImage, 192u * 48);
  EXPECT_GE(GlobalSize(dib), 40u + 192 * 48);
  GlobalUnlock(dib);
}

TEST_F(ScreenCapture, RectanglesAreCutAtTheEdgesOfTheDisplay) {
  int screenWidth = ScreenCaps(HORZRES), screenHeight = ScreenCaps(VERTRES);
  struct Case {
    const char* what;
    int windowLeft, windowTop;  // a 40 x 30 window
    int left, top, width, height;
    int expectWidth, expectHeight;
  };
  // The part outside is cut off and not shifted in. From left -10 with width 30 the columns 0 to
  // 19 remain, which are 20, and from top -5 with height 20 the rows 0 to 14. The last case
  // reaches INT_MAX without overflowing, so it is cut to the display's width.
  const Case cases[] = {
      {"negative left and top", 0, 0, -10, -5, 30, 20, 20, 15},
      {"far negative left", 0, 0, -1000, 0, 1012, 8, 12, 8},
      {"past the right and bottom", screenWidth - 40, screenHeight - 30, screenWidth - 20, screenHeight - 10, 50, 50,
       20, 10},
      {"the width of the largest integer from the left edge", 0, 0, 0, 3, INT_MAX, 5, screenWidth, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatternWindow window(c.windowLeft, c.windowTop, 40, 30);
    Tracking tracking;
    Held p(Capture(c.left, c.top, c.width, c.height));
    ASSERT_NE(p.get(), nullptr);
    tracking.HandedOver(host::DibHandle(p));
    EXPECT_EQ(host::Width(p), c.expectWidth);
    EXPECT_EQ(host::Height(p), c.expectHeight);
    // A negative corner is cut to 0, so the first pixel of the picture lies at 0 on the display.
    // Subtracting the window's position then gives the place in the pattern.
    int left = c.left < 0 ? 0 : c.left, top = c.top < 0 ? 0 : c.top;
    // The last case is as wide as the display, but the 40-pixel window covers just a part of it,
    // so its pixels are not compared and the size alone is checked.
    if (c.expectWidth <= 40) EXPECT_EQ(PatternMismatch(p, left - c.windowLeft, top - c.windowTop), "");
    EXPECT_EQ(tracking.Leftovers(), "");
  }
}

TEST_F(ScreenCapture, EmptyOffScreenAndOverflowingRectanglesGiveNil) {
  struct Case {
    const char* what;
    int left, top, width, height;
  };
  // INT_MAX - 5 + 100 does not fit an int and must not wrap to a valid edge. The last case does
  // not overflow: INT_MIN + INT_MAX is -1, which lies left of and above the display. The cases at
  // 5000 need a test display smaller than that. A negative size is not turned round into a
  // positive one.
  const Case cases[] = {
      {"width 0", 10, 10, 0, 10},
      {"height 0", 10, 10, 10, 0},
      {"negative width", 50, 10, -20, 10},
      {"negative height", 10, 50, 10, -20},
      {"left of the display", -100, 0, 50, 10},
      {"above the display", 0, -100, 10, 50},
      {"right of the display", 5000, 0, 10, 10},
      {"below the display", 0, 5000, 10, 10},
      {"right edge overflows", INT_MAX - 5, 0, 100, 10},
      {"bottom edge overflows", 0, 100, 10, INT_MAX},
      {"largest rectangle from the lowest corner", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
  };
  Tracking tracking;
  for (const Case& c : cases) EXPECT_EQ(Capture(c.left, c.top, c.width, c.height), nullptr) << c.what;
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(ScreenCapture, WholeDisplayAndTheDisplayIndex) {
  PatternWindow window(300, 200, 32, 24);
  Tracking tracking;
  Held whole(host::CallGlobal("ScreenshotYVK as picture").object());
  ASSERT_NE(whole.get(), nullptr);
  tracking.HandedOver(host::DibHandle(whole));
  EXPECT_EQ(host::Width(whole), ScreenCaps(HORZRES));
  EXPECT_EQ(host::Height(whole), ScreenCaps(VERTRES));
  EXPECT_EQ(host::Depth(whole), 24);
  // Just the 32 x 24 area under the window has known colours. The rest of the screen is checked by
  // size alone.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(host::Colour(whole, 300 + x, 200 + y), PatternColour(x, y)) << x << "," << y;

  Held display0(host::CallGlobal("ScreenshotDisplayYVK(index as integer) as picture", {0}).object());
  ASSERT_NE(display0.get(), nullptr);
  tracking.HandedOver(host::DibHandle(display0));
  // Index 0 is the whole display. The two captures are made one after the other, so the screen
  // must not change in between.
  EXPECT_EQ(PictureColours(display0), PictureColours(whole));
  for (int index : {1, -1, 2})
    EXPECT_EQ(host::CallGlobal("ScreenshotDisplayYVK(index as integer) as picture", {index}).object(), nullptr)
        << index;
  // The scaled form gives nil even for a rectangle on the display with an unchanged size, so nil
  // here is not a matter of bad arguments.
  EXPECT_EQ(host::CallGlobal(kScaledRect, {300, 200, 32, 24, 32, 24}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kScaledRect, {0, 0, 0, 0, 0, 0}).object(), nullptr);
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(ScreenCapture, EveryFailureOnTheWayReleasesWhatWasMade) {
  PatternWindow window(100, 80, 20, 12);
  struct Case {
    const char* function;
    int call;
    bool picture;  // the capture still succeeds
  };
  // The number matters where a function is called more than once. A first GetDC or GetDIBits that
  // fails still leads to a picture, while a failure of the second call gives nil. A change in the
  // order of the plug-in's calls shifts these numbers.
  const Case cases[] = {
      {"CreateDCA", 1, false},      {"CreateCompatibleDC", 1, false}, {"CreateCompatibleBitmap", 1, false},
      {"GetDC", 1, true},           {"CreatePalette", 1, true},       {"GetObjectA", 1, false},
      {"GetDC", 2, false},          {"GlobalAlloc", 1, false},        {"GetDIBits", 1, true},
      {"GlobalReAlloc", 1, false},  {"GetDIBits", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.function << " call " << c.call);
    Tracking tracking;
    tracking.FailOn(c.function, c.call);
    REALpicture p = Capture(100, 80, 20, 12);
    EXPECT_EQ(p != nullptr, c.picture);
    if (p) {
      // The block is handed over before the picture is released, since the host frees it and not
      // the plug-in.
      tracking.HandedOver(host::DibHandle(p));
      EXPECT_EQ(PatternMismatch(p, 0, 0), "");
      host::Release(p);
    }
    EXPECT_EQ(tracking.Leftovers(), "");
  }
  {
    Tracking tracking;
    // The capture of the whole display has its own entry point, so its first step is made to fail
    // here as well.
    tracking.FailOn("CreateDCA", 1);
    EXPECT_EQ(host::CallGlobal("ScreenshotYVK as picture").object(), nullptr);
    EXPECT_EQ(tracking.Leftovers(), "");
  }
}

// Without the host's DIB service no picture is made, and the DIB memory is freed again.
TEST(ScreenCaptureHost, NoPictureFromTheHostFreesTheDib) {
  host::Config config;
  config.hiddenServices = {"REALBuildPictureFromDIB"};
  ASSERT_TRUE(host::Load(kPicturePlugin, config));
  {
    // The inner block ends the tracking, and with it the replaced imports, while the plug-in is
    // still loaded.
    Tracking tracking;
    EXPECT_EQ(Capture(0, 0, 16, 16), nullptr);
    // The count proves that the capture got as far as making a DIB. Without it, a run that failed
    // earlier would also have no leftovers and the test would show nothing.
    EXPECT_GT(gTracker.calls["GlobalReAlloc"], 0) << "a DIB was made";
    EXPECT_EQ(tracking.Leftovers(), "");
  }
  host::Unload();
}

// ---- the desktop ----

// The desktop as PaintDesktop draws it into a 32-bit bitmap of the test's own, row 0 at the top.
std::vector<uint32_t> DesktopColours(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  HDC dc = CreateCompatibleDC(0);
  // The previous bitmap is kept so that it can be selected back before the context and the new
  // bitmap are deleted.
  HGDIOBJ previous = SelectObject(dc, bitmap);
  PaintDesktop(dc);
  // GDI may collect drawing calls in a batch, so it must be flushed before the pixels are read
  // directly from memory.
  GdiFlush();
  // The colours are copied here because the memory behind bits belongs to the bitmap and goes away
  // with DeleteObject.
  std::vector<uint32_t> colours(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
  for (uint32_t& c : colours) c &= 0xFFFFFF;
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return colours;
}

TEST_F(ScreenCapture, PaintDesktopPaintsTheDesktopIntoTheGraphics) {
  Held p(host::NewPicture(24, 16));
  Tracking tracking;
  {
    // What is drawn reaches the picture's pixels once its graphics is released.
    Held graphics(host::GraphicsOf(p));
    host::Call(graphics, "PaintDesktopYVK");
  }
  std::vector<uint32_t> painted = PictureColours(p);
  // The expected colours come from the same PaintDesktop call on a bitmap of the same size, so the
  // test does not depend on how the desktop looks.
  EXPECT_EQ(painted, DesktopColours(24, 16));
  EXPECT_NE(painted, std::vector<uint32_t>(painted.size(), host::kFillWord & 0xFFFFFF)) << "nothing was painted";
  // A nil graphics paints nothing.
  host::CallExtension("graphics", nullptr, "PaintDesktopYVK");
  EXPECT_EQ(tracking.Leftovers(), "");
}

// ---- Win32 bitmaps of pictures ----

TEST_F(NativeBitmap, BitmapHoldsThePicturesPixelsAndBelongsToTheCaller) {
  std::mt19937 random(12);
  struct Case {
    int width, height, bits;
    uint32_t descriptionType;
  };
  const Case cases[] = {{37, 23, 32, 5}, {1, 1, 32, 5}, {9, 7, 24, 5}, {13, 5, 8, 5},
                        {11, 4, 4, 5},   {19, 3, 1, 5}, {6, 5, 32, 7}, {5, 3, 8, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bits << " bits, kind "
                                    << c.descriptionType);
    Held p(host::NewDibPicture(c.width, c.height, c.bits, c.descriptionType));
    // Depths up to 8 bits get an index into the colour table, for 4 bits from 0 to 15. Deeper
    // pictures get a full random word, so the unused top byte is filled too and must not affect
    // the colours.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        host::SetRaw(p, x, y, c.bits <= 8 ? random() % (1u << c.bits) : static_cast<uint32_t>(random()));
    Tracking tracking;
    int32_t handle = host::Call(p, "MakeHBITMAPYVK as integer").integer();
    ASSERT_NE(handle, 0);
    // The handle comes back as a signed integer. Going through uint32_t first keeps a set top bit
    // from being spread over the upper half where pointers have 64 bits.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
    tracking.HandedOver(bitmap);
    EXPECT_EQ(tracking.Leftovers(), "");
    BITMAP format;
    ASSERT_EQ(GetObjectA(bitmap, sizeof format, &format), static_cast<int>(sizeof format));
    EXPECT_EQ(format.bmWidth, c.width);
    EXPECT_EQ(format.bmHeight, c.height);
    EXPECT_EQ(BitmapColours(bitmap, c.width, c.height), PictureColours(p));
    // The bitmap belongs to the caller, so the test deletes it. Success also shows that the handle
    // was still valid after the plug-in returned it.
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  EXPECT_EQ(host::CallExtension("Picture", nullptr, "MakeHBITMAPYVK as integer").integer(), 0);
}

TEST_F(NativeBitmap, DibsThatDoNotFitTheirBlockGiveNoBitmap) {
  struct Case {
    const char* what;
    void (*spoil)(BITMAPINFOHEADER*);
  };
  // The block holds 8 x 6 pixels of 8 bits, 48 bytes of them. A height of 6000 would need 48000. A
  // colour count of 0xFFFFFFFF times 4 wraps to 0xFFFFFFFC in 32 bits, so a size check without
  // care for overflow could take the table for a small one.
  const Case cases[] = {
      {"colour table past the block", [](BITMAPINFOHEADER* h) { h->biClrUsed = 0xFFFFFFFFu; }},
      {"more rows than the block holds", [](BITMAPINFOHEADER* h) { h->biHeight *= 1000; }},
      {"wider than the block holds", [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; }},
      {"header size past the block", [](BITMAPINFOHEADER* h) { h->biSize = 0x7FFFFFF0u; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Held p(host::NewDibPicture(8, 6, 8));
    HGLOBAL dib = host::DibHandle(p);
    BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    // The good header is put back before the picture goes out of scope, so that the host frees a
    // picture with a valid header.
    BITMAPINFOHEADER saved = *header;
    c.spoil(header);
    GlobalUnlock(dib);
    Tracking tracking;
    EXPECT_EQ(host::Call(p, "MakeHBITMAPYVK as integer").integer(), 0);
    EXPECT_EQ(tracking.Leftovers(), "");
    // The block was unlocked before the call, so the pointer is fetched again instead of using the
    // old one.
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    *header = saved;
    GlobalUnlock(dib);
  }
}

TEST_F(NativeBitmap, FailuresReleaseTheScreenContext) {
  Held p(host::NewPicture(4, 4));
  // When GetDC fails there is nothing to release. When CreateDIBitmap fails the screen context
  // already exists, and forgetting it would leave "GetDC" in the list.
  for (const char* function : {"GetDC", "CreateDIBitmap"}) {
    Tracking tracking;
    tracking.FailOn(function, 1);
    EXPECT_EQ(host::Call(p, "MakeHBITMAPYVK as integer").integer(), 0) << function;
    EXPECT_EQ(tracking.Leftovers(), "") << function;
  }
}

// ---- palettes ----

uint32_t Col(REALobject palette, int index) {
  return host::Call(palette, "Col(i as integer) as color", {index}).word();
}

std::vector<uint32_t> Colours(REALobject palette) {
  std::vector<uint32_t> colours;
  // Reads all 256 entries whatever Count says, so entries past the count are compared as well.
  for (int i = 0; i < 256; ++i) colours.push_back(Col(palette, i));
  return colours;
}

int CountColors(REALobject palette) { return host::Call(palette, "CountColors as integer").integer(); }

TEST_F(Palettes, NewInstanceHas256BlackEntries) {
  const host::ClassInfo* info = host::FindClass("PaletteYVK");
  ASSERT_NE(info, nullptr);
  // The data is two 4-byte fields and 256 entries of 4 bytes: 8 + 1024 = 1032. The tests below
  // read the table at offset 8, so a new field in front of it breaks them.
  EXPECT_EQ(info->dataSize, 1032u);
  Held palette(host::NewInstance("PaletteYVK"));
  ASSERT_NE(palette.get(), nullptr);
  EXPECT_EQ(host::Get(palette, "Count").integer(), 256);
  const uint8_t* data = host::InstanceData(palette, "PaletteYVK");
  int32_t second;
  memcpy(&second, data + 4, 4);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(Colours(palette), std::vector<uint32_t>(256, 0));
  host::Call(palette, "Close");
  // Close leaves the count as it was, so a closed palette still answers.
  EXPECT_EQ(host::Get(palette, "Count").integer(), 256);
}

TEST_F(Palettes, ColTakesTheIndexModulo256) {
  Held palette(host::NewInstance("PaletteYVK"));
  const char* const col = "Col(i as integer) as color";
  host::Assign(palette, col, {3}, 0x123456u);
  // A negative index counts from the end: -1 is 255, as with i & 0xFF, whereas the % operator of
  // C++ would give -1. In the same way 263 is 7, 259 is 3 and INT_MIN, a multiple of 256, is 0.
  host::Assign(palette, col, {-1}, 0xABCDEFu);
  host::Assign(palette, col, {256 + 7}, 0x00FF00u);
  EXPECT_EQ(Col(palette, 3), 0x123456u);
  EXPECT_EQ(Col(palette, 259), 0x123456u);
  EXPECT_EQ(Col(palette, 255), 0xABCDEFu);
  EXPECT_EQ(Col(palette, -1), 0xABCDEFu);
  EXPECT_EQ(Col(palette, 7), 0x00FF00u);
  host::Assign(palette, col, {0}, 0x010203u);
  EXPECT_EQ(Col(palette, 256), 0x010203u);
  EXPECT_EQ(Col(palette, INT_MIN), 0x010203u);
}

std::vector<uint32_t> Ramp(uint32_t step) {
  std::vector<uint32_t> colours;
  // Entry i is i times the step. For 0x010101 entry 2 is 0x020202 and the last is 0xFFFFFF; no
  // channel carries into the next, as i ends at 255.
  for (uint32_t i = 0; i < 256; ++i) colours.push_back(i * step);
  return colours;
}

TEST_F(Palettes, MakersFillEveryEntry) {
  struct Case {
    const char* declaration;
    std::vector<uint32_t> colours;
    // The expected number of different colours, or -1 to have it counted from the reference table.
    // The web palette has 216, so 40 of its 256 entries add no new colour.
    int distinct;
  };
  const Case cases[] = {
      {"NewGrayPaletteYVK as PaletteYVK", Ramp(0x010101), 256},
      {"NewRedPaletteYVK as PaletteYVK", Ramp(0x10000), 256},
      {"NewGreenPaletteYVK as PaletteYVK", Ramp(0x100), 256},
      {"NewBluePaletteYVK as PaletteYVK", Ramp(1), 256},
      {"NewWebPaletteYVK as PaletteYVK", reference::WebPalette(), 216},
      {"NewWindowsPaletteYVK as PaletteYVK", reference::WindowsPalette(), -1},
      {"NewPalmPaletteYVK as PaletteYVK", reference::PalmPalette(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    Held palette(host::CallGlobal(c.declaration).object());
    ASSERT_NE(palette.get(), nullptr);
    EXPECT_EQ(host::Get(palette, "Count").integer(), 256);
    std::vector<uint32_t> colours = Colours(palette);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(colours[i], c.colours[i]) << "entry " << i;
    int distinct = c.distinct >= 0 ? c.distinct : reference::CountColors(c.colours.data(), 256);
    EXPECT_EQ(CountColors(palette), distinct);
  }
}

TEST_F(Palettes, CountIsStoredAsGivenAndCountColorsStaysInTheTable) {
  struct Case {
    int count;
    int distinct;
  };
  // Every entry is black: any count above 1 has one colour, counts above 256 count the 256 entries.
  const Case cases[] = {{3, 1}, {1, 1}, {0, 0}, {256, 1}, {257, 1}, {INT_MAX, 1}, {-5, -5}};
  for (const Case& c : cases) {
    Held palette(host::CallGlobal("NewPaletteYVK(count as integer) as PaletteYVK", {c.count}).object());
    ASSERT_NE(palette.get(), nullptr);
    EXPECT_EQ(host::Get(palette, "Count").integer(), c.count);
    // A count of 0 or below comes back unchanged, as -5 does here, and does not become an index or
    // a loop limit.
    EXPECT_EQ(CountColors(palette), c.distinct) << c.count;
  }
  Held grey(host::CallGlobal("NewGrayPaletteYVK as PaletteYVK").object());
  // The grey ramp has no colour twice, so the result shows how many entries were looked at: 256
  // for a count of 1000, because the table ends there, and 10 for a count of 10.
  host::Set(grey, "Count", 1000);
  EXPECT_EQ(CountColors(grey), 256);
  host::Set(grey, "Count", 10);
  EXPECT_EQ(CountColors(grey), 10);
}

TEST_F(Palettes, NewPictureHasTheDepthThatFitsCount) {
  struct Case {
    int count;
    int depth;  // 0: nil
  };
  // The depth is the smallest of 1, 2, 4 and 8 bits that can index Count entries: up to 2 gives 1,
  // up to 4 gives 2, up to 16 gives 4 and up to 256 gives 8. Counts below 1 or above 256 give nil.
  const Case cases[] = {{2, 1}, {16, 4}, {17, 8}, {300, 0}, {1, 1}, {3, 2}, {4, 2}, {5, 4}, {256, 8}, {0, 0}, {-1, 0}};
  const char* const newPicture = "NewPicture(width as integer,height as integer) as picture";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    Held palette(host::CallGlobal("NewPaletteYVK(count as integer) as PaletteYVK", {c.count}).object());
    REALpicture p = host::Call(palette, newPicture, {7, 5}).object();
    if (c.depth == 0) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(host::Depth(p), c.depth);
    EXPECT_EQ(host::Width(p), 7);
    EXPECT_EQ(host::Height(p), 5);
    host::Release(p);
  }
  Held palette(host::CallGlobal("NewPaletteYVK(count as integer) as PaletteYVK", {16}).object());
  // A count of 16 is valid, as shown above, so nil comes from the width of 0.
  EXPECT_EQ(host::Call(palette, newPicture, {0, 5}).object(), nullptr);
}

TEST_F(Palettes, MemIsTheColourTableItself) {
  Held palette(host::CallGlobal("NewGrayPaletteYVK as PaletteYVK").object());
  // The block points into the palette's own data, so it must not outlive it. Being declared after
  // the palette, it is released first.
  Held block(host::Call(palette, "Mem as Memoryblock").object());
  ASSERT_NE(block.get(), nullptr);
  uint8_t* bytes = host::BlockData(block);
  ASSERT_NE(bytes, nullptr);
  const uint8_t* table = host::InstanceData(palette, "PaletteYVK") + 8;
  EXPECT_EQ(bytes, table);
  uint32_t word = 0x00C0FFEE;
  memcpy(bytes + 4 * 7, &word, 4);
  EXPECT_EQ(Col(palette, 7), 0x00C0FFEEu);
  // The words are little-endian, so the first byte of an entry is blue. The last entry starts at
  // byte 1020 and goes from 0xFFFFFF to 0xFFFF42.
  bytes[4 * 255] = 0x42;  // the blue byte of the last entry
  EXPECT_EQ(Col(palette, 255), 0xFFFF42u);
  // The other direction: a colour set through Col has to appear in the block that was fetched
  // earlier, which a copy could not show.
  host::Assign(palette, "Col(i as integer) as color", {9}, 0x00ABCDEFu);
  uint32_t seen;
  memcpy(&seen, bytes + 4 * 9, 4);
  EXPECT_EQ(seen, 0x00ABCDEFu);
}

TEST_F(Palettes, PicturesPaletteReadsNilAndIgnoresAssignment) {
  Held p(host::NewPicture(3, 3));
  const char* const property = "PaletteYVK as PaletteYVK";
  EXPECT_EQ(host::Call(p, property).object(), nullptr);
  Held palette(host::CallGlobal("NewWebPaletteYVK as PaletteYVK").object());
  // The count is compared before and after the assignment, because a setter that ignores the value
  // must not keep a reference to it either.
  int references = host::RefCount(palette.get());
  host::Assign(p, property, {}, palette.get());
  EXPECT_EQ(host::RefCount(palette.get()), references);
  EXPECT_EQ(host::Call(p, property).object(), nullptr);
  host::Assign(p, property, {}, nullptr);
}

// ---- the system palette ----

int gFakeEntries = 0;  // entries the fake system palette answers with
// Copies at most count entries but returns the larger number when it has more: asked for 16 with
// 300 available, it writes 16 and returns 300. A caller that trusts the return value would run
// past what was written.
UINT WINAPI FakeSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
  UINT n = 0;
  for (; n < count && static_cast<int>(n) < gFakeEntries; ++n)
    entries[n] = PALETTEENTRY{static_cast<BYTE>(start + n), static_cast<BYTE>(n * 3), static_cast<BYTE>(255 - n), 0};
  return gFakeEntries > static_cast<int>(count) ? static_cast<UINT>(gFakeEntries) : n;
}
int gFakeBits = 8;
// Replaces just the two values that give the colour depth, bits times planes. Other questions go
// to the real display.
int WINAPI FakeDeviceCaps(HDC dc, int index) {
  if (index == BITSPIXEL) return gFakeBits;
  if (index == PLANES) return 1;
  return GetDeviceCaps(dc, index);
}

TEST_F(Palettes, SystemPaletteFallsBackToWindowsOnADeepDisplay) {
  ASSERT_EQ(ScreenCaps(RASTERCAPS) & RC_PALETTE, 0) << "the test display keeps no system palette";
  Tracking tracking;
  Held palette(host::CallGlobal("NewSystemPaletteYVK as PaletteYVK").object());
  ASSERT_NE(palette.get(), nullptr);
  EXPECT_EQ(host::Get(palette, "Count").integer(), 256);
  EXPECT_EQ(Colours(palette), reference::WindowsPalette());
  // The first palette has already been made, so FailOn has to restart the count for the failure to
  // hit the next GetDC. Without a screen context the plug-in is expected to use the Windows
  // colours too.
  tracking.FailOn("GetDC", 1);
  Held withoutScreen(host::CallGlobal("NewSystemPaletteYVK as PaletteYVK").object());
  EXPECT_EQ(Colours(withoutScreen), reference::WindowsPalette());
  EXPECT_EQ(tracking.Leftovers(), "");
}

TEST_F(Palettes, SystemPaletteEntriesBecomeColours) {
  // Both replacements have to live until the end of the test, since the fallback palette at the
  // bottom uses them as well.
  ImportPatch entries("GDI32.dll", "GetSystemPaletteEntries", reinterpret_cast<void*>(&FakeSystemPaletteEntries));
  ImportPatch caps("GDI32.dll", "GetDeviceCaps", reinterpret_cast<void*>(&FakeDeviceCaps));
  ASSERT_TRUE(entries.ok());
  ASSERT_TRUE(caps.ok());
  struct Case {
    int bits, entries;
    int count;  // of the palette made
  };
  // A 4-bit display asks for 16 entries, an 8-bit one for 256; a display answering more counts as many as asked.
  const Case cases[] = {{8, 20, 20}, {8, 256, 256}, {4, 16, 16}, {4, 300, 16}, {8, 300, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.entries << " entries");
    gFakeBits = c.bits;
    gFakeEntries = c.entries;
    Held palette(host::CallGlobal("NewSystemPaletteYVK as PaletteYVK").object());
    ASSERT_NE(palette.get(), nullptr);
    ASSERT_EQ(host::Get(palette, "Count").integer(), c.count);
    for (int i = 0; i < c.count; ++i)
      ASSERT_EQ(Col(palette, i), Pixel(i & 0xFF, (i * 3) & 0xFF, (255 - i) & 0xFF)) << "entry " << i;
    // Entries the display did not supply must stay black. With 300 answers to a request for 16,
    // the entries from 16 on are 0 and the count is 16, not 300.
    for (int i = c.count; i < 256; ++i) ASSERT_EQ(Col(palette, i), 0u) << "entry " << i;
  }
  // A display that answers with no entries at all leads to the Windows palette, although its depth
  // is still faked.
  gFakeEntries = 0;
  Held fallback(host::CallGlobal("NewSystemPaletteYVK as PaletteYVK").object());
  EXPECT_EQ(Colours(fallback), reference::WindowsPalette());
}

// Without instances from the host every maker gives nil.
TEST(PalettesHost, NoInstanceGivesNil) {
  host::Config config;
  config.hiddenServices = {"PluginNewInstance"};
  ASSERT_TRUE(host::Load(kPicturePlugin, config));
  // The counts are taken after loading, so what the plug-in allocates while it registers does not
  // matter. They are compared as text, which makes a difference readable in the output.
  host::Counts before = host::LiveCounts();
  EXPECT_EQ(host::CallGlobal("NewPaletteYVK(count as integer) as PaletteYVK", {5}).object(), nullptr);
  for (const char* maker : {"NewGrayPaletteYVK as PaletteYVK", "NewRedPaletteYVK as PaletteYVK",
                            "NewGreenPaletteYVK as PaletteYVK", "NewBluePaletteYVK as PaletteYVK",
                            "NewWebPaletteYVK as PaletteYVK", "NewWindowsPaletteYVK as PaletteYVK",
                            "NewPalmPaletteYVK as PaletteYVK", "NewSystemPaletteYVK as PaletteYVK"})
    EXPECT_EQ(host::CallGlobal(maker).object(), nullptr) << maker;
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  host::Unload();
}

}  // namespace
