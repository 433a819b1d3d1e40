// Switching the display to a mode without storing it: every change goes through
// ChangeDisplaySettingsA with no flags, so the mode stored in the registry stays the one to return to.
#include <string.h>
#include <windows.h>

#include "objects.h"

namespace {

const DWORD kSizeAndDepth = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

// Asks the system for a mode (or, for no record, the stored mode); 0 is success.
LONG ChangeMode(const ModeRecord* mode, DWORD flags) {
  if (!mode) return ChangeDisplaySettingsA(0, flags);
  // The record goes in its 148-byte form, with no private driver data after it.
  DEVMODEA request;
  memset(&request, 0, sizeof request);
  memcpy(&request, mode, kModeRecordBytes);
  request.dmSize = kModeRecordBytes;
  request.dmDriverExtra = 0;
  return ChangeDisplaySettingsA(&request, flags);
}

enum FallbackResult {
  kModeApplied,       // the display runs the mode's size and depth
  kFallbackFailed,    // nothing more could be applied
  kBackToStoredMode,  // the display was put back to the mode stored in the registry
};

// Run when applying a full mode change failed: the same mode with fewer fields, rung by rung, then
// back to the stored mode. The request carries the chosen mode's own values throughout.
FallbackResult ModeFallback(ModeRecord* request) {
  request->dmFields = request->dmDisplayFrequency ? kSizeAndDepth | DM_DISPLAYFREQUENCY : kSizeAndDepth;
  if (ChangeMode(request, 0) == DISP_CHANGE_SUCCESSFUL) return kModeApplied;
  request->dmFields = DM_BITSPERPEL;
  if (ChangeMode(request, 0) != DISP_CHANGE_SUCCESSFUL) return kFallbackFailed;
  request->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  if (ChangeMode(request, 0) == DISP_CHANGE_SUCCESSFUL) return kModeApplied;
  // The depth alone changed: return to the stored mode rather than leave a mix of the two.
  return ChangeMode(0, 0) == DISP_CHANGE_SUCCESSFUL ? kBackToStoredMode : kFallbackFailed;
}

// Applies a mode (the fallback ladder if the system refuses it as a whole); true when it runs. A
// return to the stored mode is no success, but the display derives its mode from the device again.
bool ApplyMode(DisplayObject* display, const ModeRecord& mode) {
  if (ChangeMode(&mode, 0) == DISP_CHANGE_SUCCESSFUL) return true;
  ModeRecord request = mode;
  FallbackResult result = ModeFallback(&request);
  if (result == kBackToStoredMode) display->FollowDevice();
  return result == kModeApplied;
}

}  // namespace

bool DisplayObject::SwitchTo(int16_t width, int16_t height, int16_t depth, bool safe) {
  ModeRecord chosen;
  int16_t index;
  if (FindBestMode(width, height, depth, safe, &chosen, &index) != kModeFound) return false;
  // The test call changes nothing; a mode the system would refuse is not tried at all.
  if (ChangeMode(&chosen, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return false;
  if (!ApplyMode(this, chosen)) return false;
  RecordSwitch(chosen, index);
  return true;
}

bool ResolutionObject::Switch() {
  // The device's own mode: back to the stored mode, if a mode was set through this plug-in.
  if (index_ == -1) {
    if (display_->currentFromDevice()) {
      display_->UpdateHostFields();
      return true;
    }
    if (ChangeMode(0, 0) != DISP_CHANGE_SUCCESSFUL) {
      display_->UpdateHostFields();
      return false;
    }
    display_->FollowDevice();
    return true;
  }
  // The resolution's own record never changes: the fallback works on a copy.
  if (!ApplyMode(display_, mode_)) return false;
  display_->RecordSwitch(mode_, static_cast<int16_t>(index_));
  return true;
}
