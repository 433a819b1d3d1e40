/*
 * Converts volume and mute between the program's values and a 32-bit mixer value. The public
 * functions pass through WriteControl or ReadControl, which open a mixer and have FindControl
 * prepare a details record pointing at the caller's value, then make one set or get call. If a
 * step fails, a setter changes nothing and a getter returns 0.
 */
#include "sound.h"

#include <string.h>
#include <windows.h>
#include <mmsystem.h>

#include "conversions.h"

// These sizes hold only with 4-byte pointers, so a 64-bit build stops here.
static_assert(sizeof(MIXERLINEA) == 168, "the mixer line record the calls are given");
static_assert(sizeof(MIXERLINECONTROLSA) == 24, "the line controls record");
static_assert(sizeof(MIXERCONTROLA) == 148, "one mixer control record");
static_assert(sizeof(MIXERCONTROLDETAILS) == 24, "the control details record");

namespace {
// An open mixer, closed on every path. Whether it is open follows the result of mixerOpen, not the
// value of the handle it gave.
class OpenMixer {
 public:
  OpenMixer() : open_(mixerOpen(&mixer_, 0, 0, 0, MIXER_OBJECTF_MIXER) == MMSYSERR_NOERROR) {}
  ~OpenMixer() {
    if (open_) mixerClose(mixer_);
  }
  // A copy would close the same handle a second time.
  OpenMixer(const OpenMixer&) = delete;
  OpenMixer& operator=(const OpenMixer&) = delete;
  HMIXEROBJ object() const { return reinterpret_cast<HMIXEROBJ>(mixer_); }
  explicit operator bool() const { return open_; }

 private:
  // Must stay declared before open_: members are initialised in this order, and the 0 would
  // otherwise overwrite the handle mixerOpen has just stored.
  HMIXER mixer_ = 0;
  bool open_;
};

// The details record of one control of the speaker line, for one 32-bit value shared by all channels.
bool FindControl(const OpenMixer& mixer, DWORD controlType, DWORD* value, MIXERCONTROLDETAILS* details) {
  MIXERLINEA line;
  memset(&line, 0, sizeof line);
  line.cbStruct = sizeof line;
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  if (mixerGetLineInfoA(mixer.object(), &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) return false;

  MIXERCONTROLA control;
  memset(&control, 0, sizeof control);
  MIXERLINECONTROLSA controls;
  memset(&controls, 0, sizeof controls);
  controls.cbStruct = sizeof controls;
  controls.dwLineID = line.dwLineID;
  controls.dwControlType = controlType;
  controls.cControls = 1;
  controls.cbmxctrl = sizeof control;
  controls.pamxctrl = &control;
  if (mixerGetLineControlsA(mixer.object(), &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
    return false;

  memset(details, 0, sizeof *details);
  details->cbStruct = sizeof *details;
  details->dwControlID = control.dwControlID;
  details->cChannels = 1;
  details->cMultipleItems = 0;
  details->cbDetails = sizeof *value;
  // Only the address is stored, so the value must outlive the set or get call.
  details->paDetails = value;
  return true;
}

void WriteControl(DWORD controlType, DWORD value) {
  OpenMixer mixer;
  MIXERCONTROLDETAILS details;
  if (mixer && FindControl(mixer, controlType, &value, &details))
    mixerSetControlDetails(mixer.object(), &details, MIXER_SETCONTROLDETAILSF_VALUE);
}

bool ReadControl(DWORD controlType, DWORD* value) {
  *value = 0;
  OpenMixer mixer;
  MIXERCONTROLDETAILS details;
  return mixer && FindControl(mixer, controlType, value, &details) &&
         mixerGetControlDetailsA(mixer.object(), &details, MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}
}  // namespace

// percent x 65535, truncated; the control takes the low 32 bits, so values above 1.0 pass on as they come.
void SetSoundVolumeYVK(double percent) {
  // For example, 0.5 gives 32767.5 and is written as 32767.
  WriteControl(MIXERCONTROL_CONTROLTYPE_VOLUME, static_cast<DWORD>(static_cast<uint64_t>(SaturatingInt64(percent * 65535.0))));
}

double GetSoundVolumeYVK() {
  DWORD value;
  // A result of 0.0 means either silence or a failed read.
  return ReadControl(MIXERCONTROL_CONTROLTYPE_VOLUME, &value) ? value / 65535.0 : 0.0;
}

// Only the low byte counts: 256 writes 0, 257 writes 1.
void SetSoundMuteYVK(int32_t mute) { WriteControl(MIXERCONTROL_CONTROLTYPE_MUTE, (mute & 0xFF) ? 1 : 0); }

int32_t GetSoundMuteYVK() {
  DWORD value;
  return ReadControl(MIXERCONTROL_CONTROLTYPE_MUTE, &value) && value == 1 ? 1 : 0;
}
