// Tests of YVKResPlugin: the fixture, and a fake display system put in place of the plug-in's
// imports (Wine's own driver enumerates a few modes and refuses switching and gamma ramps).
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/import_patch.h"
#include "support/plugin_test.h"

inline const char* const kResPlugin = "YVKResPlugin.dll";
using DisplayTest = PluginTestOf<&kResPlugin>;

// A display mode as the fake enumerates it.
struct Mode {
  uint32_t width, height, bits, hz;
};
inline bool operator==(const Mode& a, const Mode& b) {
  return a.width == b.width && a.height == b.height && a.bits == b.bits && a.hz == b.hz;
}

// One ChangeDisplaySettingsA call the plug-in made.
struct Change {
  bool record;  // false: no record, back to the stored mode
  DWORD fields;
  Mode mode;
  DWORD flags;
  DWORD size;   // dmSize of the record
  DWORD driverExtra;
};

// What the fake system answers and what it saw.
struct FakeSystem {
  std::vector<Mode> modes;
  Mode device = {1024, 768, 32, 60};  // what GetDeviceCaps reports (its hz is not reported)
  Mode stored = {1024, 768, 32, 60};  // what the device returns to for no record
  int enumerations = 0;               // EnumDisplaySettingsA calls
  DWORD largestSize = 0;              // the largest dmSize asked for
  std::vector<LONG> answers;          // ChangeDisplaySettingsA results in turn, then success
  std::vector<Change> changes;
  bool rampReadable = true;
  WORD ramp[768];                     // the device ramp; written ramps land here too
  std::vector<std::vector<WORD>> written;
  std::function<DWORD()> clock;       // GetTickCount; by default 16 ms more at each reading
  DWORD tick = 1000000;
  int cursorLevel = 0;                // ShowCursor's counter
  int mallocsBeforeFailure = -1;      // -1: allocations never fail
  int callocsBeforeFailure = -1;
};
inline FakeSystem& Fake() {
  static FakeSystem fake;
  return fake;
}

// The native ramp of the fake device: even values, so that halving them is exact.
inline WORD NativeLevel(int channel, int i) { return static_cast<WORD>(i * 200 + channel * 1000); }

namespace fake {
inline Mode ModeOf(const DEVMODEA* m) { return Mode{m->dmPelsWidth, m->dmPelsHeight, m->dmBitsPerPel, m->dmDisplayFrequency}; }

inline BOOL WINAPI EnumDisplaySettingsA(LPCSTR device, DWORD number, DEVMODEA* mode) {
  FakeSystem& f = Fake();
  ++f.enumerations;
  if (mode->dmSize > f.largestSize) f.largestSize = mode->dmSize;
  if (device || number >= f.modes.size()) return FALSE;
  // The system fills the record it was given up to dmSize, and sets the fields it filled. This one
  // also reports a record of its own size with private driver data, which nobody asked for.
  DEVMODEA full;
  memset(&full, 0, sizeof full);
  strcpy(reinterpret_cast<char*>(full.dmDeviceName), "FAKE");
  full.dmSize = sizeof full;
  full.dmDriverExtra = 32;
  full.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
  const Mode& m = f.modes[number];
  full.dmPelsWidth = m.width;
  full.dmPelsHeight = m.height;
  full.dmBitsPerPel = m.bits;
  full.dmDisplayFrequency = m.hz;
  memcpy(mode, &full, mode->dmSize < sizeof full ? mode->dmSize : sizeof full);
  return TRUE;
}

inline LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  FakeSystem& f = Fake();
  Change c = {mode != nullptr, 0, {0, 0, 0, 0}, flags, 0, 0};
  if (mode) {
    c.fields = mode->dmFields;
    c.mode = ModeOf(mode);
    c.size = mode->dmSize;
    c.driverExtra = mode->dmDriverExtra;
  }
  f.changes.push_back(c);
  LONG answer = DISP_CHANGE_SUCCESSFUL;
  if (!f.answers.empty()) {
    answer = f.answers.front();
    f.answers.erase(f.answers.begin());
  }
  if (answer != DISP_CHANGE_SUCCESSFUL || flags == CDS_TEST) return answer;
  // A change takes the fields it names.
  if (!mode) f.device = f.stored;
  if (mode && (mode->dmFields & DM_PELSWIDTH)) f.device.width = mode->dmPelsWidth;
  if (mode && (mode->dmFields & DM_PELSHEIGHT)) f.device.height = mode->dmPelsHeight;
  if (mode && (mode->dmFields & DM_BITSPERPEL)) f.device.bits = mode->dmBitsPerPel;
  return answer;
}

inline int WINAPI GetDeviceCaps(HDC, int index) {
  const Mode& d = Fake().device;
  switch (index) {
    case HORZRES: return static_cast<int>(d.width);
    case VERTRES: return static_cast<int>(d.height);
    case BITSPIXEL: return static_cast<int>(d.bits);
    default: return 0;
  }
}

inline BOOL WINAPI GetDeviceGammaRamp(HDC, LPVOID ramp) {
  if (!Fake().rampReadable) return FALSE;
  memcpy(ramp, Fake().ramp, sizeof Fake().ramp);
  return TRUE;
}

inline BOOL WINAPI SetDeviceGammaRamp(HDC, LPVOID ramp) {
  const WORD* words = static_cast<const WORD*>(ramp);
  Fake().written.emplace_back(words, words + 768);
  memcpy(Fake().ramp, ramp, sizeof Fake().ramp);
  return TRUE;
}

inline DWORD WINAPI GetTickCount() {
  FakeSystem& f = Fake();
  if (f.clock) return f.clock();
  DWORD now = f.tick;
  f.tick += 16;
  return now;
}

inline int WINAPI ShowCursor(BOOL show) { return Fake().cursorLevel += show ? 1 : -1; }

inline void* __cdecl Malloc(size_t size) {
  int& n = Fake().mallocsBeforeFailure;
  if (n == 0) return nullptr;
  if (n > 0) --n;
  return malloc(size);
}

inline void* __cdecl Calloc(size_t count, size_t size) {
  int& n = Fake().callocsBeforeFailure;
  if (n == 0) return nullptr;
  if (n > 0) --n;
  return calloc(count, size);
}
}  // namespace fake

// Puts the fake in place of the plug-in's imports for the length of a scope.
class FakeImports {
 public:
  FakeImports() {
    Patch("USER32.dll", "EnumDisplaySettingsA", &fake::EnumDisplaySettingsA);
    Patch("USER32.dll", "ChangeDisplaySettingsA", &fake::ChangeDisplaySettingsA);
    Patch("USER32.dll", "ShowCursor", &fake::ShowCursor);
    Patch("GDI32.dll", "GetDeviceCaps", &fake::GetDeviceCaps);
    Patch("GDI32.dll", "GetDeviceGammaRamp", &fake::GetDeviceGammaRamp);
    Patch("GDI32.dll", "SetDeviceGammaRamp", &fake::SetDeviceGammaRamp);
    Patch("KERNEL32.dll", "GetTickCount", &fake::GetTickCount);
    Patch("msvcrt.dll", "malloc", &fake::Malloc);
    Patch("msvcrt.dll", "calloc", &fake::Calloc);
  }

 private:
  template <typename F>
  void Patch(const char* dll, const char* name, F* replacement) {
    EXPECT_NE(patches_.Add(dll, name, replacement), nullptr) << name;
  }
  ImportPatches patches_;
};

// The plug-in on the fake system: a fresh fake for every test, with the modes of a small monitor.
class FakeDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Fake() = FakeSystem();
    Fake().modes = {{640, 480, 8, 60}, {640, 480, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 60},
                    {1024, 768, 16, 60}, {1024, 768, 32, 70}, {1024, 768, 32, 60}};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) Fake().ramp[c * 256 + i] = NativeLevel(c, i);
    imports_ = new FakeImports;
  }
  void TearDown() override {
    host::SetYieldHook(nullptr);
    delete imports_;
    DisplayTest::TearDown();
  }

 private:
  FakeImports* imports_ = nullptr;
};

// ---- calls as a program makes them ----

inline REALobject GetDisplay(int n = 0) {
  return host::CallGlobal("GetDisplayYVK(num As Integer) As DisplayYVK", {n}).object();
}

inline int Integer(REALobject o, const char* property) { return host::Get(o, property).integer(); }

// The mode a resolution or display reports.
inline Mode ModeOf(REALobject o) {
  return Mode{static_cast<uint32_t>(Integer(o, "Width")), static_cast<uint32_t>(Integer(o, "Height")),
              static_cast<uint32_t>(Integer(o, "Depth")), static_cast<uint32_t>(Integer(o, "Hz"))};
}

inline std::string ToString(const Mode& m) {
  return std::to_string(static_cast<int>(m.width)) + "x" + std::to_string(static_cast<int>(m.height)) + "x" +
         std::to_string(static_cast<int>(m.bits)) + "@" + std::to_string(static_cast<int>(m.hz));
}

inline void PrintTo(const Mode& m, std::ostream* os) { *os << ToString(m); }
