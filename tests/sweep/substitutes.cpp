// Stand-ins for the system functions that would block or change the machine, and counting wrappers
// around the allocating ones, put into the loaded plug-in's import table for the sweep.
#include <winsock2.h>
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "support/import_patch.h"
#include "sweep.h"

namespace sweep {
namespace {
// Owns the patches in force, in the order they were made. RemoveSubstitutes destroys them from the
// back, so the last one made is undone first.
std::vector<std::unique_ptr<ImportPatch>> gPatches;

// ---- the clock: coarse (whole steps of 16 ms, as the system's) and fast (about 4.7 hours a reading,
// a sleep 64 times its length), starting just before the 32-bit wrap ----
DWORD gTicks = 0;
// Every reading moves the clock by 2^24 ms, so a loop that polls for a timeout ends after a few
// readings, and 256 readings go once round the 32-bit range.
DWORD WINAPI FakeTickCount() { return gTicks += 1u << 24; }
// Returns at once and only moves the clock: Sleep(10) adds 640 ms. Sleep(0) adds nothing, but the
// next reading still advances.
void WINAPI FakeSleep(DWORD ms) { gTicks += ms * 64 & ~15u; }
// Shares gTicks with FakeTickCount, so times taken from the two functions can be compared with
// each other.
DWORD WINAPI FakeTimeGetTime() { return FakeTickCount(); }

// ---- message boxes, the display, the gamma ramp, the cursor ----
int WINAPI FakeMessageBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
LONG WINAPI FakeChangeDisplaySettings(DEVMODEA*, DWORD) { return DISP_CHANGE_SUCCESSFUL; }
BOOL WINAPI FakeSetGammaRamp(HDC, LPVOID) { return TRUE; }
// Gives the identity ramp, as three runs of 256 words, one for each colour. The factor 257 spreads
// a byte over 16 bits: 0 gives 0, 128 gives 32896, 255 gives 65535.
BOOL WINAPI FakeGetGammaRamp(HDC, LPVOID ramp) {
  WORD* words = static_cast<WORD*>(ramp);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) words[c * 256 + i] = static_cast<WORD>(i * 257);
  return TRUE;
}
int gCursor = 0;
// Keeps a display count as the system does and returns the new one: from 0, hiding gives -1 and
// showing again gives 0. A loop that calls until the count changes sign therefore ends.
int WINAPI FakeShowCursor(BOOL show) { return show ? ++gCursor : --gCursor; }

// ---- the mixer: one speaker line with a volume and a mute control ----
DWORD gVolume = 30000, gMute = 0;
MMRESULT WINAPI FakeMixerOpen(LPHMIXER mixer, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
  *mixer = reinterpret_cast<HMIXER>(0x4D49);
  return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeMixerClose(HMIXER) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI FakeLineInfo(HMIXEROBJ, LPMIXERLINEA line, DWORD) {
  line->dwLineID = 7;
  return MMSYSERR_NOERROR;
}
// Fills in the first control only, so pamxctrl must point to at least one. The IDs given here are
// what MixerValue tells the two controls apart by: 12 for mute, 11 for every other type asked for.
MMRESULT WINAPI FakeLineControls(HMIXEROBJ, LPMIXERLINECONTROLSA controls, DWORD) {
  controls->pamxctrl->dwControlID = controls->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE ? 12 : 11;
  controls->pamxctrl->Bounds.dwMinimum = 0;
  controls->pamxctrl->Bounds.dwMaximum = 65535;
  return MMSYSERR_NOERROR;
}
// The 12 must agree with the ID from FakeLineControls; any other ID reaches the volume.
DWORD* MixerValue(LPMIXERCONTROLDETAILS details) { return details->dwControlID == 12 ? &gMute : &gVolume; }
// Takes one DWORD whatever the channel count. The value stays, so FakeGetDetails reads back what
// was set: 20000 written to control 11 is 20000 at the next read.
MMRESULT WINAPI FakeSetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD) {
  *MixerValue(details) = *static_cast<DWORD*>(details->paDetails);
  return MMSYSERR_NOERROR;
}
MMRESULT WINAPI FakeGetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD) {
  *static_cast<DWORD*>(details->paDetails) = *MixerValue(details);
  return MMSYSERR_NOERROR;
}

// ---- standard handles: input from a small file read from its start, output to NUL ----
HANDLE gInput = INVALID_HANDLE_VALUE, gOutput = INVALID_HANDLE_VALUE;
// Rewinds at every request for the input, so each call that asks for it finds the whole text
// again. All callers share one handle, and with it one file position.
HANDLE WINAPI FakeStdHandle(DWORD which) {
  if (which == STD_INPUT_HANDLE) {
    SetFilePointer(gInput, 0, nullptr, FILE_BEGIN);
    return gInput;
  }
  return which == STD_OUTPUT_HANDLE || which == STD_ERROR_HANDLE ? gOutput : INVALID_HANDLE_VALUE;
}

// ---- name lookup: one answer for every question, without the network ----
char gHostName[] = "sweep.example";
char gAlias[] = "sweep";
char* gAliases[] = {gAlias, nullptr};
char gFirst[4] = {127, 0, 0, 1}, gSecond[4] = {10, 0, 0, 2};
char* gAddresses[] = {gFirst, gSecond, nullptr};
hostent gAnswer = {gHostName, gAliases, AF_INET, 4, gAddresses};
hostent* WINAPI FakeByName(const char*) { return &gAnswer; }
hostent* WINAPI FakeByAddress(const char*, int, int) { return &gAnswer; }

// ---- Win32 objects the plug-in makes, tracked until it frees them ----
std::map<uintptr_t, const char*> gObjects;  // handle: what made it
void* gTracked[32];                          // originals of the tracking wrappers, by the index in kTrackers

// Records a handle and passes it on unchanged, so that a wrapper can return the result directly.
// Both failure values are left out: null, and the INVALID_HANDLE_VALUE that file and search
// functions give.
template <typename H>
H Made(H handle, const char* what) {
  if (handle && reinterpret_cast<uintptr_t>(handle) != reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE))
    gObjects[reinterpret_cast<uintptr_t>(handle)] = what;
  return handle;
}
// A handle that was never recorded, null among them, is ignored, so objects the plug-in got in
// some other way can pass through the freeing wrappers.
template <typename H>
void Freed(H handle) {
  gObjects.erase(reinterpret_cast<uintptr_t>(handle));
}
// The cast is unchecked: F must be the type of the function at that index in kTrackers. The
// callers take it from the SDK declaration with decltype, which brings the right calling
// convention along.
template <typename F>
F Tracked(int index) {
  return reinterpret_cast<F>(gTracked[index]);
}

// Indexes both kTrackers and gTracked, so the order here must be the order of the rows in
// kTrackers. There are 16 now; gTracked has room for 32.
enum {
  kCreateFileA, kCreateFileW, kCloseHandle, kFindFirstFileA, kFindClose, kCreateDCA, kCreateDIBitmap, kCreatePalette,
  kDeleteDC, kDeleteObject, kGetDC, kReleaseDC, kExtractIconA, kSHGetFileInfoA, kDestroyIcon, kGlobalFree,
  kTrackerCount
};

HANDLE WINAPI TrackCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                               DWORD flags, HANDLE model) {
  return Made(Tracked<decltype(&CreateFileA)>(kCreateFileA)(name, access, share, security, creation, flags, model),
              "a file (CreateFileA)");
}
HANDLE WINAPI TrackCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                               DWORD flags, HANDLE model) {
  return Made(Tracked<decltype(&CreateFileW)>(kCreateFileW)(name, access, share, security, creation, flags, model),
              "a file (CreateFileW)");
}
BOOL WINAPI TrackCloseHandle(HANDLE h) {
  Freed(h);
  return Tracked<decltype(&CloseHandle)>(kCloseHandle)(h);
}
HANDLE WINAPI TrackFindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  return Made(Tracked<decltype(&FindFirstFileA)>(kFindFirstFileA)(name, data), "a directory search");
}
BOOL WINAPI TrackFindClose(HANDLE h) {
  Freed(h);
  return Tracked<decltype(&FindClose)>(kFindClose)(h);
}
HDC WINAPI TrackCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode) {
  return Made(Tracked<decltype(&CreateDCA)>(kCreateDCA)(driver, device, port, mode), "a device context (CreateDCA)");
}
HBITMAP WINAPI TrackCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                   const BITMAPINFO* info, UINT usage) {
  return Made(Tracked<decltype(&CreateDIBitmap)>(kCreateDIBitmap)(dc, header, init, bits, info, usage),
              "a bitmap (CreateDIBitmap)");
}
HPALETTE WINAPI TrackCreatePalette(const LOGPALETTE* palette) {
  return Made(Tracked<decltype(&CreatePalette)>(kCreatePalette)(palette), "a palette");
}
BOOL WINAPI TrackDeleteDC(HDC dc) {
  Freed(dc);
  return Tracked<decltype(&DeleteDC)>(kDeleteDC)(dc);
}
// Ends the tracking of palettes and of bitmaps, including those recorded by the Sweep wrappers
// further down.
BOOL WINAPI TrackDeleteObject(HGDIOBJ object) {
  Freed(object);
  return Tracked<decltype(&DeleteObject)>(kDeleteObject)(object);
}
HDC WINAPI TrackGetDC(HWND window) { return Made(Tracked<decltype(&GetDC)>(kGetDC)(window), "a window's device context"); }
int WINAPI TrackReleaseDC(HWND window, HDC dc) {
  Freed(dc);
  return Tracked<decltype(&ReleaseDC)>(kReleaseDC)(window, dc);
}
HICON WINAPI TrackExtractIconA(HINSTANCE instance, LPCSTR file, UINT index) {
  HICON icon = Tracked<decltype(&ExtractIconA)>(kExtractIconA)(instance, file, index);
  // Index -1 answers a count, not an icon; 1 means "not an icon file".
  return index == static_cast<UINT>(-1) || reinterpret_cast<uintptr_t>(icon) == 1 ? icon : Made(icon, "an icon (ExtractIconA)");
}
DWORD_PTR WINAPI TrackSHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags) {
  DWORD_PTR result = Tracked<decltype(&SHGetFileInfoA)>(kSHGetFileInfoA)(path, attributes, info, size, flags);
  // The icon comes back in the structure and not in the result, and only when SHGFI_ICON was asked
  // for; otherwise hIcon holds nothing the caller has to destroy.
  if (result && info && (flags & SHGFI_ICON)) Made(info->hIcon, "an icon (SHGetFileInfoA)");
  return result;
}
BOOL WINAPI TrackDestroyIcon(HICON icon) {
  Freed(icon);
  return Tracked<decltype(&DestroyIcon)>(kDestroyIcon)(icon);
}
// Counterpart of SweepGlobalAlloc and SweepGlobalReAlloc, which record the blocks. Freeing is
// neither counted nor refused.
HGLOBAL WINAPI TrackGlobalFree(HGLOBAL h) {
  Freed(h);
  return Tracked<decltype(&GlobalFree)>(kGlobalFree)(h);
}

// ---- the allocating functions, counted and refused on request ----
bool gCounting = false;
int gCalls[kSystemFunctionCount];
// kSystemFunctionCount stands for no function, as no wrapper passes it to Deny.
SystemFunction gDenied = kSystemFunctionCount;
int gDeniedAt = 0;
void* gOriginal[kSystemFunctionCount];

// Counts a call and says whether to refuse it. The increment comes first in the condition so that
// calls of the other functions are counted too. With kCalloc denied at 2, the first calloc passes,
// the second fails, the third passes again, and a second malloc is not affected. An nth of 0
// refuses nothing, since the count is at least 1 here.
bool Deny(SystemFunction f) {
  if (!gCounting) return false;
  return ++gCalls[f] == gDeniedAt && f == gDenied;
}

template <typename F>
F Original(SystemFunction f) {
  return reinterpret_cast<F>(gOriginal[f]);
}

void* __cdecl SweepMalloc(size_t n) { return Deny(kMalloc) ? nullptr : Original<void*(__cdecl*)(size_t)>(kMalloc)(n); }
void* __cdecl SweepCalloc(size_t n, size_t size) {
  return Deny(kCalloc) ? nullptr : Original<void*(__cdecl*)(size_t, size_t)>(kCalloc)(n, size);
}
void* __cdecl SweepRealloc(void* p, size_t n) {
  auto original = Original<void*(__cdecl*)(void*, size_t)>(kRealloc);
  // Must come before Deny: counted, it would shift the numbering of the real allocations, and
  // refused, it would return null with the block still allocated.
  if (p && n == 0) return original(p, n);  // a free, not an allocation
  return Deny(kRealloc) ? nullptr : original(p, n);
}
HGLOBAL WINAPI SweepGlobalAlloc(UINT flags, SIZE_T n) {
  if (Deny(kGlobalAlloc)) return nullptr;
  return Made(Original<HGLOBAL(WINAPI*)(UINT, SIZE_T)>(kGlobalAlloc)(flags, n), "global memory");
}
HGLOBAL WINAPI SweepGlobalReAlloc(HGLOBAL h, SIZE_T n, UINT flags) {
  // A refusal leaves the old block valid and still tracked, as a real failure does.
  if (Deny(kGlobalReAlloc)) return nullptr;
  HGLOBAL moved = Original<HGLOBAL(WINAPI*)(HGLOBAL, SIZE_T, UINT)>(kGlobalReAlloc)(h, n, flags);
  // Moves the record along with the block; without this the new handle would go untracked and a
  // leak of it unseen. A block that stayed in place keeps its record, and one never recorded stays
  // unrecorded.
  if (moved && moved != h && gObjects.count(reinterpret_cast<uintptr_t>(h))) {
    Freed(h);
    Made(moved, "global memory");
  }
  return moved;
}
HBITMAP WINAPI SweepCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (Deny(kCreateDIBSection)) {
    // The real function also clears the bits pointer when it fails, so callers that test the
    // pointer instead of the handle see the failure too.
    if (bits) *bits = nullptr;
    return nullptr;
  }
  return Made(Original<HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD)>(kCreateDIBSection)(
                  dc, info, usage, bits, section, offset),
              "a bitmap (CreateDIBSection)");
}
HDC WINAPI SweepCreateCompatibleDC(HDC dc) {
  if (Deny(kCreateCompatibleDC)) return nullptr;
  return Made(Original<HDC(WINAPI*)(HDC)>(kCreateCompatibleDC)(dc), "a device context (CreateCompatibleDC)");
}
HBITMAP WINAPI SweepCreateCompatibleBitmap(HDC dc, int width, int height) {
  if (Deny(kCreateCompatibleBitmap)) return nullptr;
  return Made(Original<HBITMAP(WINAPI*)(HDC, int, int)>(kCreateCompatibleBitmap)(dc, width, height),
              "a bitmap (CreateCompatibleBitmap)");
}

// One import to replace. The replacement passes as a bare pointer, so nothing checks that its
// parameters and calling convention match the function named.
struct Wrapper {
  const char* dll;
  const char* name;
  void* replacement;
};
// Indexed by SystemFunction, so the rows must keep the order of that enum in sweep.h.
// SystemFunctionName takes its names from here as well.
const Wrapper kWrappers[kSystemFunctionCount] = {
    {"msvcrt.dll", "malloc", reinterpret_cast<void*>(&SweepMalloc)},
    {"msvcrt.dll", "calloc", reinterpret_cast<void*>(&SweepCalloc)},
    {"msvcrt.dll", "realloc", reinterpret_cast<void*>(&SweepRealloc)},
    {"KERNEL32.dll", "GlobalAlloc", reinterpret_cast<void*>(&SweepGlobalAlloc)},
    {"KERNEL32.dll", "GlobalReAlloc", reinterpret_cast<void*>(&SweepGlobalReAlloc)},
    {"GDI32.dll", "CreateDIBSection", reinterpret_cast<void*>(&SweepCreateDIBSection)},
    {"GDI32.dll", "CreateCompatibleDC", reinterpret_cast<void*>(&SweepCreateCompatibleDC)},
    {"GDI32.dll", "CreateCompatibleBitmap", reinterpret_cast<void*>(&SweepCreateCompatibleBitmap)},
};

// These never call the functions they replace, so no originals are kept and the order of the rows
// is free.
const Wrapper kStandIns[] = {
    {"KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&FakeTickCount)},
    {"KERNEL32.dll", "Sleep", reinterpret_cast<void*>(&FakeSleep)},
    {"WINMM.dll", "timeGetTime", reinterpret_cast<void*>(&FakeTimeGetTime)},
    {"USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&FakeMessageBox)},
    {"USER32.dll", "ChangeDisplaySettingsA", reinterpret_cast<void*>(&FakeChangeDisplaySettings)},
    {"USER32.dll", "ShowCursor", reinterpret_cast<void*>(&FakeShowCursor)},
    {"GDI32.dll", "SetDeviceGammaRamp", reinterpret_cast<void*>(&FakeSetGammaRamp)},
    {"GDI32.dll", "GetDeviceGammaRamp", reinterpret_cast<void*>(&FakeGetGammaRamp)},
    {"WINMM.dll", "mixerOpen", reinterpret_cast<void*>(&FakeMixerOpen)},
    {"WINMM.dll", "mixerClose", reinterpret_cast<void*>(&FakeMixerClose)},
    {"WINMM.dll", "mixerGetLineInfoA", reinterpret_cast<void*>(&FakeLineInfo)},
    {"WINMM.dll", "mixerGetLineControlsA", reinterpret_cast<void*>(&FakeLineControls)},
    {"WINMM.dll", "mixerSetControlDetails", reinterpret_cast<void*>(&FakeSetDetails)},
    {"WINMM.dll", "mixerGetControlDetailsA", reinterpret_cast<void*>(&FakeGetDetails)},
    {"KERNEL32.dll", "GetStdHandle", reinterpret_cast<void*>(&FakeStdHandle)},
    {"WS2_32.dll", "gethostbyname", reinterpret_cast<void*>(&FakeByName)},
    {"WS2_32.dll", "gethostbyaddr", reinterpret_cast<void*>(&FakeByAddress)},
};

// Row for row in the order of the enum above, because the index also selects the original in
// gTracked.
const Wrapper kTrackers[kTrackerCount] = {
    {"KERNEL32.dll", "CreateFileA", reinterpret_cast<void*>(&TrackCreateFileA)},
    {"KERNEL32.dll", "CreateFileW", reinterpret_cast<void*>(&TrackCreateFileW)},
    {"KERNEL32.dll", "CloseHandle", reinterpret_cast<void*>(&TrackCloseHandle)},
    {"KERNEL32.dll", "FindFirstFileA", reinterpret_cast<void*>(&TrackFindFirstFileA)},
    {"KERNEL32.dll", "FindClose", reinterpret_cast<void*>(&TrackFindClose)},
    {"GDI32.dll", "CreateDCA", reinterpret_cast<void*>(&TrackCreateDCA)},
    {"GDI32.dll", "CreateDIBitmap", reinterpret_cast<void*>(&TrackCreateDIBitmap)},
    {"GDI32.dll", "CreatePalette", reinterpret_cast<void*>(&TrackCreatePalette)},
    {"GDI32.dll", "DeleteDC", reinterpret_cast<void*>(&TrackDeleteDC)},
    {"GDI32.dll", "DeleteObject", reinterpret_cast<void*>(&TrackDeleteObject)},
    {"USER32.dll", "GetDC", reinterpret_cast<void*>(&TrackGetDC)},
    {"USER32.dll", "ReleaseDC", reinterpret_cast<void*>(&TrackReleaseDC)},
    {"SHELL32.dll", "ExtractIconA", reinterpret_cast<void*>(&TrackExtractIconA)},
    {"SHELL32.dll", "SHGetFileInfoA", reinterpret_cast<void*>(&TrackSHGetFileInfoA)},
    {"USER32.dll", "DestroyIcon", reinterpret_cast<void*>(&TrackDestroyIcon)},
    {"KERNEL32.dll", "GlobalFree", reinterpret_cast<void*>(&TrackGlobalFree)},
};

// The machine-changing functions that must never be reached unsubstituted.
const char* const kMustBeSubstituted[] = {"MessageBoxW", "MessageBoxExA", "MessageBoxIndirectA",
                                          "ChangeDisplaySettingsExA", "ChangeDisplaySettingsW", "SetCursorPos",
                                          "SetDoubleClickTime", "SystemParametersInfoA", "keybd_event",
                                          "SendInput", "waveOutSetVolume", "timeSetEvent"};
}  // namespace

const char* SystemFunctionName(SystemFunction f) { return f < kSystemFunctionCount ? kWrappers[f].name : "?"; }
bool Imported(SystemFunction f) { return f < kSystemFunctionCount && gOriginal[f] != nullptr; }

// Works on the plug-in that is loaded, so it has to follow host::Load. It may be called again
// without a RemoveSubstitutes between.
void InstallSubstitutes() {
  // Old patches go first, so that the originals recorded below are the real functions and not the
  // wrappers themselves.
  RemoveSubstitutes();
  // 65536 ms before the wrap: the first reading already passes it and gives 0x00FF0000.
  gTicks = 0xFFFF0000u;
  // Opened once and kept for the whole process; RemoveSubstitutes leaves both handles open for the
  // next plug-in.
  if (gInput == INVALID_HANDLE_VALUE) {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    // The process ID keeps runs at the same time apart. The name takes at most 31 characters with
    // its terminator, within the 40 allowed.
    snprintf(path + strlen(path), 40, "yvk-sweep-stdin-%lu.txt", GetCurrentProcessId());
    // Nothing here closes the handle: the system deletes the file when the process ends, even if
    // it is terminated.
    gInput = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD written;
    WriteFile(gInput, "typed input\n", 12, &written, nullptr);
    gOutput = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  for (const Wrapper& w : kStandIns)
    gPatches.emplace_back(new ImportPatch(w.dll, w.name, w.replacement));
  for (int f = 0; f < kSystemFunctionCount; ++f) {
    gPatches.emplace_back(new ImportPatch(kWrappers[f].dll, kWrappers[f].name, kWrappers[f].replacement));
    gOriginal[f] = gPatches.back()->original();
  }
  // Drops what an earlier plug-in left, so that its handles are not counted against this one.
  gObjects.clear();
  for (int t = 0; t < kTrackerCount; ++t) {
    gPatches.emplace_back(new ImportPatch(kTrackers[t].dll, kTrackers[t].name, kTrackers[t].replacement));
    gTracked[t] = gPatches.back()->original();
  }
  // The list names no DLL, so each name is tried against all three.
  for (const char* name : kMustBeSubstituted)
    for (const char* dll : {"USER32.dll", "WINMM.dll", "KERNEL32.dll"}) {
      // Imported but with no stand-in here: the sweep would change the machine. Stop at once.
      ImportPatch probe(dll, name, nullptr);
      if (probe.ok()) {
        fprintf(stderr, "sweep: the plug-in imports %s!%s, which has no stand-in\n", dll, name);
        fflush(stderr);
        // Differs from the exit codes 3 (crash) and 5 (hang) that the test itself ends with.
        ExitProcess(4);
      }
    }
}

// Has no effect on the imports when nothing is installed. The originals are cleared so that
// Imported answers false; gObjects is left as it is.
void RemoveSubstitutes() {
  StopCounting();
  while (!gPatches.empty()) gPatches.pop_back();
  for (void*& original : gOriginal) original = nullptr;
}

// Clears every count, not just that of the denied function, and switches counting on last, when
// the refusal is set.
void StartCounting(SystemFunction denied, int nth) {
  for (int& calls : gCalls) calls = 0;
  gDenied = denied;
  gDeniedAt = nth;
  gCounting = true;
}

// Leaves gCalls alone, so that SystemCalls can still be read after the call under test.
void StopCounting() {
  gCounting = false;
  gDenied = kSystemFunctionCount;
  gDeniedAt = 0;
}

int SystemCalls(SystemFunction f) { return f < kSystemFunctionCount ? gCalls[f] : 0; }

// Returns a copy, so a caller can take one before a call and compare it with one taken after. It
// also prunes gObjects on the way.
std::map<uintptr_t, std::string> LiveSystemObjects() {
  std::map<uintptr_t, std::string> live;
  for (auto it = gObjects.begin(); it != gObjects.end();) {
    // Global memory handed to the host (a picture's DIB) is freed by the host, not through these imports.
    if (strcmp(it->second, "global memory") == 0 && GlobalSize(reinterpret_cast<HGLOBAL>(it->first)) == 0) {
      // Erasing gives the next entry, so this path must skip the increment below.
      it = gObjects.erase(it);
      continue;
    }
    live[it->first] = it->second;
    ++it;
  }
  return live;
}

// For a handle that the caller frees itself, outside the plug-in's imports: no wrapper would see
// that, and it would be reported as left.
void HandedOut(uintptr_t handle) { gObjects.erase(handle); }

}  // namespace sweep
