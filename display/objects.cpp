// The display and resolution objects: the mode table, the current mode and the selection operations.
#include "objects.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "../frame/holders.h"
#include "../frame/services.h"
#include "instances.h"

// EnumerateMode copies the first 148 bytes of a DEVMODEA straight into a ModeRecord, which is
// right only while the fields used here sit at the same offsets in both.
static_assert(offsetof(DEVMODEA, dmFields) == offsetof(ModeRecord, dmFields) &&
                  offsetof(DEVMODEA, dmBitsPerPel) == offsetof(ModeRecord, dmBitsPerPel) &&
                  offsetof(DEVMODEA, dmPelsWidth) == offsetof(ModeRecord, dmPelsWidth) &&
                  offsetof(DEVMODEA, dmPelsHeight) == offsetof(ModeRecord, dmPelsHeight) &&
                  offsetof(DEVMODEA, dmDisplayFrequency) == offsetof(ModeRecord, dmDisplayFrequency) &&
                  sizeof(DEVMODEA) >= kModeRecordBytes,
              "ModeRecord is the 148-byte form of DEVMODEA");

namespace {

// The table's index and count are 16-bit numbers.
const int kMostModes = 32767;

// Mode number i of the display the host runs on, asked for in the 148-byte form. The system fills a
// whole record of its own size here, of which the 148 bytes are kept.
bool EnumerateMode(int i, ModeRecord* out) {
  DEVMODEA mode;
  memset(&mode, 0, sizeof mode);
  mode.dmSize = kModeRecordBytes;
  // A null device name asks for the current display. The call fails once i is past the last mode,
  // which is how the constructor's count ends; out is then untouched.
  if (!EnumDisplaySettingsA(0, static_cast<DWORD>(i), &mode)) return false;
  memcpy(out, &mode, kModeRecordBytes);
  return true;
}

// The mark 0xFFFFFFFF for an unknown mode comes out as -1.
int32_t AsInteger(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// ---- PluginObject ----

PluginObject::PluginObject(const char* className) : instance_(PluginNewInstance(className)) {}

// The instance is not released here: the language's references decide its life, and its host
// destructor deletes this object.
PluginObject::~PluginObject() {}

// ---- DisplayObject ----

DisplayObject::DisplayObject(int16_t displayNumber)
    : PluginObject("DisplayYVK"),
      modes_(0),
      modeCount_(0),
      currentIndex_(-1),
      currentFromDevice_(true),
      gammaIntensity_(1.0),
      gammaColour_(0),
      displayNumber_(displayNumber) {
  // ReadModeFromDevice may set only four fields, so the others need a value beforehand.
  memset(&currentMode_, 0, sizeof currentMode_);
  // Must precede ReadDeviceGamma, which leaves the table untouched when the device gives no ramp.
  LinearGamma(&nativeGamma_);
  // Such an object can still be deleted: at intensity 1.0 the destructor skips the fade, and the
  // table pointer is null.
  if (!instance()) return;
  ModeRecord probe;
  int count = 0;
  while (count < kMostModes && EnumerateMode(count, &probe)) ++count;
  // A table that cannot be had leaves the display with no modes.
  modes_ = count ? static_cast<ModeRecord*>(calloc(count, sizeof(ModeRecord))) : 0;
  modeCount_ = static_cast<int16_t>(modes_ ? count : 0);
  // If this second pass ends early, the records it did not reach keep the zeros from calloc.
  for (int i = 0; i < modeCount_; ++i)
    if (!EnumerateMode(i, &modes_[i])) break;
  ReadDeviceGamma(&nativeGamma_);
  currentFromDevice_ = true;
  // Comes last because it binds the instance and looks the device's mode up in the finished table.
  UpdateHostFields();
}

DisplayObject::~DisplayObject() {
  // The fade lasts as many seconds as the intensity lacks: from 0.25 it takes 0.75. It runs before
  // the table is freed, since updating the host fields can search modes_.
  if (gammaIntensity_ != 1.0) FadeGammaOver(1.0, gammaColour_, 1.0 - gammaIntensity_);
  free(modes_);
}

void DisplayObject::UpdateHostFields() {
  DisplayData* data = DisplayDataOf(instance());
  if (!data) return;
  data->bound = 1;
  data->object = this;
  data->displayNum = displayNumber_;
  data->left = 0;
  data->top = 0;
  // Until a switch is recorded, each update asks the device again, so a mode changed elsewhere
  // shows up here.
  if (currentFromDevice_) ReadModeFromDevice(&currentMode_);
  data->width = AsInteger(currentMode_.dmPelsWidth);
  data->height = AsInteger(currentMode_.dmPelsHeight);
  data->depth = AsInteger(currentMode_.dmBitsPerPel);
  data->hz = AsInteger(currentMode_.dmDisplayFrequency);
  // Truncated toward zero: 0.9996 reads as 999, so 1000 means full intensity.
  data->gammaIntensity = static_cast<int32_t>(gammaIntensity_ * 1000);
  data->gammaColor = gammaColour_;
}

int32_t DisplayObject::ModeCount(bool) { return modeCount_; }

int32_t DisplayObject::ModeCountForDepth(int16_t, bool) { return 0; }

int16_t DisplayObject::GetMode(int32_t index, ModeRecord* out) {
  // An empty table has a count of 0, so every index is refused and the null modes_ is not read.
  if (index < 0 || index >= modeCount_) return kModeNotFound;
  *out = modes_[index];
  return kModeFound;
}

int16_t DisplayObject::GetCurrentMode(ModeRecord* out, int16_t* index) {
  // Before any switch the caller reads the device itself: index -1 says so.
  if (currentFromDevice_) {
    *index = -1;
    return kModeFound;
  }
  *out = currentMode_;
  *index = currentIndex_;
  return kModeFound;
}

bool DisplayObject::Selected(int found, ModeRecord* out, int16_t* index) const {
  if (found == kNoMode) return false;
  *out = modes_[found];
  *index = static_cast<int16_t>(found);
  return true;
}

// No mode counts as safe on this system, so a safe request finds nothing.
int16_t DisplayObject::FindBestMode(int16_t width, int16_t height, int16_t depth, bool safe, ModeRecord* out,
                                    int16_t* index) {
  if (safe) return kModeNotFound;
  // The leading :: reaches the table search in modes.h, which the member of the same name hides.
  // With 800x600 at 60 Hz, then 1024x768 at 60 and at 85, all 16 bits deep, a request for
  // 1000x700x16 gives index 2.
  return Selected(::FindBestMode(modes_, modeCount_, width, height, depth), out, index) ? kModeFound : kModeNotFound;
}

int16_t DisplayObject::FindBestModeAnyDepth(int16_t width, int16_t height, bool safe, ModeRecord* out,
                                            int16_t* index) {
  if (safe) return kModeNotFound;
  // Depth outranks refresh here: of 640x480x16 at 85 Hz and 640x480x32 at 60 Hz, the second wins.
  return Selected(::FindBestModeAnyDepth(modes_, modeCount_, width, height), out, index) ? kModeFound
                                                                                         : kModeNotFound;
}

int16_t DisplayObject::FindLargestMode(int16_t depth, bool safe, ModeRecord* out, int16_t* index) {
  if (safe) return kModeNotFound;
  // Depth works as a bit mask: 24 is 16 + 8, so it accepts records of 8, 16 or 24 bits but not 32,
  // and a depth of 0 accepts none.
  return Selected(::FindLargestMode(modes_, modeCount_, depth), out, index) ? kModeFound : kModeNotFound;
}

int16_t DisplayObject::FindLargestModeAnyDepth(bool safe, ModeRecord* out, int16_t* index) {
  if (safe) return kModeNotFound;
  // With 1024x768 first and 1280x720 after it, the first stays, because the second is wider but
  // lower.
  return Selected(::FindLargestModeAnyDepth(modes_, modeCount_), out, index) ? kModeFound : kModeNotFound;
}

void DisplayObject::ReadModeFromDevice(ModeRecord* out) {
  WindowDC screen(0);
  int16_t width = static_cast<int16_t>(GetDeviceCaps(screen.get(), HORZRES));
  int16_t height = static_cast<int16_t>(GetDeviceCaps(screen.get(), VERTRES));
  int16_t bits = static_cast<int16_t>(GetDeviceCaps(screen.get(), BITSPIXEL));
  // The refresh rate is not asked of the device: where the table has this size and depth at 60 and
  // 85 Hz, 60 is reported.
  int found = FindDeviceMode(modes_, modeCount_, width, height, bits);
  if (found != kNoMode) {
    *out = modes_[found];
    return;
  }
  // The device runs a mode the table lacks: its values read -1, the rest of the record stays.
  out->dmDisplayFrequency = out->dmBitsPerPel = out->dmPelsWidth = out->dmPelsHeight = 0xFFFFFFFFu;
}

void DisplayObject::RecordSwitch(const ModeRecord& mode, int16_t index) {
  // Must be cleared before UpdateHostFields, which would otherwise overwrite the mode just
  // recorded with the device's.
  currentFromDevice_ = false;
  currentMode_ = mode;
  currentIndex_ = index;
  UpdateHostFields();
}

void DisplayObject::FollowDevice() {
  // The old currentIndex_ may stay, as GetCurrentMode gives -1 while this flag is set.
  currentFromDevice_ = true;
  UpdateHostFields();
}

// ---- ResolutionObject ----

ResolutionObject::ResolutionObject(DisplayObject* display, const ModeRecord& mode, int16_t index)
    : PluginObject("ResolutionYVK"), mode_(mode), isSafe_(0), display_(display), index_(index) {
  if (!instance()) return;
  if (index == -1) display_->ReadModeFromDevice(&mode_);
  // display_ is a plain pointer to an object that dies with its host instance, so holding that
  // instance keeps the pointer valid.
  REALLockObject(display_->instance());
  UpdateHostFields();
}

// The test mirrors the constructor's early return: an object without an instance took no reference
// and must not drop one.
ResolutionObject::~ResolutionObject() {
  // The last thing done: dropping this reference may destroy the display.
  if (instance()) REALUnlockObject(display_->instance());
}

void ResolutionObject::UpdateHostFields() {
  ResolutionData* data = ResolutionDataOf(instance());
  if (!data) return;
  data->bound = 1;
  data->object = this;
  data->display = display_;
  data->displayNum = display_->displayNumber();
  data->resolutionNum = index_;
  data->isSafe = isSafe_;
  data->left = 0;
  data->top = 0;
  data->width = AsInteger(mode_.dmPelsWidth);
  data->height = AsInteger(mode_.dmPelsHeight);
  data->depth = AsInteger(mode_.dmBitsPerPel);
  data->hz = AsInteger(mode_.dmDisplayFrequency);
}
