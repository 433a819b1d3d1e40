// Master volume and mute through a stand-in mixer put in place of the plug-in's winmm imports: there is
// no sound device here. The stand-in checks every record size, type and flag the plug-in passes.
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <limits>

#include "platform_fixture.h"

namespace {

// The identifiers differ from each other, so one passed in place of another is noticed. The handle
// is only compared, never used as a pointer.
const DWORD kSpeakerLine = 7, kVolumeControl = 11, kMuteControl = 12;
HMIXER const kMixer = reinterpret_cast<HMIXER>(0x4D49);

// The state behind the fake winmm functions. Each of the four flags makes one stage of the mixer
// calls fail, volume and mute hold what was last written, and the counters let tests compare
// opens, closes and writes.
struct StandInMixer {
  bool present = true, speakerLine = true, controls = true, details = true;
  HMIXER handle = kMixer;  // what a successful open gives
  DWORD volume = 0, mute = 0;
  int opens = 0, closes = 0, writes = 0;
  std::vector<std::string> misuse;
};
StandInMixer gMixer;

// Collects wrong arguments instead of failing at once, so the plug-in's call runs to its end.
// TearDown then requires the list to be empty.
void Expect(bool ok, const char* what) {
  if (!ok) gMixer.misuse.push_back(what);
}

MMRESULT WINAPI Open(LPHMIXER mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  Expect(device == 0 && callback == 0 && flags == MIXER_OBJECTF_MIXER, "mixerOpen arguments");
  // A failed open is not counted, so it must not be followed by a close either.
  if (!gMixer.present) return MMSYSERR_BADDEVICEID;
  ++gMixer.opens;
  *mixer = gMixer.handle;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI Close(HMIXER mixer) {
  Expect(mixer == gMixer.handle, "mixerClose handle");
  ++gMixer.closes;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI LineInfo(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags) {
  Expect(mixer == reinterpret_cast<HMIXEROBJ>(gMixer.handle), "line info handle");
  // 168 is the size of MIXERLINEA in a 32-bit build. The sizes 24 and 148 checked further down are
  // 32-bit sizes too, as these records hold pointers or pointer-sized members.
  Expect(line->cbStruct == 168 && line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS &&
             flags == MIXER_GETLINEINFOF_COMPONENTTYPE,
         "line info record");
  if (!gMixer.speakerLine) return MIXERR_INVALLINE;
  // The plug-in has to carry this identifier into its request for the controls, where LineControls
  // compares it.
  line->dwLineID = kSpeakerLine;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI LineControls(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags) {
  Expect(controls->cbStruct == 24 && controls->dwLineID == kSpeakerLine && controls->cControls == 1 &&
             controls->cbmxctrl == 148 && flags == MIXER_GETLINECONTROLSF_ONEBYTYPE,
         "line controls record");
  if (!gMixer.controls) return MIXERR_INVALCONTROL;
  // The requested type decides which identifier is handed out. Value later uses that identifier to
  // find the number to read or write.
  if (controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) {
    controls->pamxctrl->dwControlID = kVolumeControl;
  } else if (controls->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE) {
    controls->pamxctrl->dwControlID = kMuteControl;
  } else {
    return MIXERR_INVALCONTROL;
  }
  return MMSYSERR_NOERROR;
}

// Shared by the setter and the getter: checks the record for a single 4-byte value on one channel,
// then returns the field that belongs to the control, or null for an unknown identifier.
DWORD* Value(LPMIXERCONTROLDETAILS details, DWORD flags) {
  Expect(details->cbStruct == 24 && details->cChannels == 1 && details->cMultipleItems == 0 &&
             details->cbDetails == 4 && details->paDetails && flags == 0,
         "control details record");
  return details->dwControlID == kVolumeControl ? &gMixer.volume
         : details->dwControlID == kMuteControl ? &gMixer.mute
                                                 : nullptr;
}

MMRESULT WINAPI SetDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
  DWORD* value = Value(details, flags);
  if (!gMixer.details || !value) return MIXERR_INVALCONTROL;
  *value = *static_cast<DWORD*>(details->paDetails);
  // Reached only after a successful write, so a test can tell a refused write from one that stored
  // the same value.
  ++gMixer.writes;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI GetDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
  DWORD* value = Value(details, flags);
  if (!gMixer.details || !value) return MIXERR_INVALCONTROL;
  *static_cast<DWORD*>(details->paDetails) = *value;
  return MMSYSERR_NOERROR;
}

const char* const kSetVolume = "SetSoundVolumeYVK(percent as double)";
const char* const kGetVolume = "GetSoundVolumeYVK as double";
const char* const kSetMute = "SetSoundMuteYVK(mute as boolean)";
const char* const kGetMute = "GetSoundMuteYVK as boolean";

class Sound : public MainPluginTest {
 protected:
  void SetUp() override {
    MainPluginTest::SetUp();
    // Starts each test with every part present and all counters at zero. The mixer is a global and
    // would otherwise carry over the state of the test before.
    gMixer = StandInMixer();
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerOpen", &Open));
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerClose", &Close));
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerGetLineInfoA", &LineInfo));
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerGetLineControlsA", &LineControls));
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerSetControlDetails", &SetDetails));
    ASSERT_TRUE(patches_.Add("winmm.dll", "mixerGetControlDetailsA", &GetDetails));
  }
  void TearDown() override {
    // The checks after this line run for every test in the fixture, so each path through the
    // plug-in has to balance its opens and closes, including those that fail halfway.
    patches_.Clear();
    EXPECT_EQ(gMixer.closes, gMixer.opens) << "every open mixer is closed";
    EXPECT_EQ(gMixer.misuse, std::vector<std::string>());
    MainPluginTest::TearDown();
  }

 private:
  ImportPatches patches_;
};

TEST_F(Sound, VolumeIsAFractionOf65535AndWritesTheLow32BitsOfItsProduct) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double percent;
    DWORD written;
  } cases[] = {
      {0.5, 32767},      {1.0, 65535},          {0.0, 0},
      {50.0, 3276750},   // a fraction, not a percentage
      {-0.5, 0xFFFF8001u},  // -32767 as 32 bits
      {70000.0, static_cast<DWORD>(4587450000u)},
      {1e6, static_cast<DWORD>(65535000000ull)},  // beyond 32 bits: the low bits
      // Outside the 64-bit range the product saturates, and NaN gives 0.
      {inf, 0xFFFFFFFFu},  {1e300, 0xFFFFFFFFu}, {-inf, 0},   {-1e300, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    // A starting value that no case expects, so the cases that expect 0 prove that 0 was really
    // written.
    gMixer.volume = 12345;
    host::CallGlobal(kSetVolume, {c.percent});
    EXPECT_EQ(gMixer.volume, c.written) << c.percent;
    // The getter reads the stored number as unsigned. After -0.5 it returns about 65536.5, not a
    // negative volume, and after 0.5 slightly less than 0.5.
    EXPECT_EQ(host::CallGlobal(kGetVolume).dbl, c.written / 65535.0) << c.percent;
  }
  EXPECT_EQ(gMixer.opens, 2 * static_cast<int>(sizeof cases / sizeof cases[0])) << "one open per call";
}

TEST_F(Sound, MuteIsTrueOnlyForTheValue1) {
  host::CallGlobal(kSetMute, {true});
  EXPECT_EQ(gMixer.mute, 1u);
  EXPECT_TRUE(host::CallGlobal(kGetMute).boolean());
  host::CallGlobal(kSetMute, {false});
  EXPECT_EQ(gMixer.mute, 0u);
  EXPECT_FALSE(host::CallGlobal(kGetMute).boolean());
  // Set directly in the mixer because the setter above stores 1 or 0 for its boolean. The getter
  // must compare with 1 and not merely test for nonzero.
  gMixer.mute = 2;
  EXPECT_FALSE(host::CallGlobal(kGetMute).boolean());
  EXPECT_EQ(gMixer.volume, 0u) << "mute calls leave the volume alone";
}

// Without a mixer, a speaker line, its control or its details, the getters give 0.0 and false and the
// setters write nothing; an opened mixer is closed all the same.
TEST_F(Sound, EveryMissingPartEndsTheCallSilently) {
  // Pointers to the flag members let one loop switch off a single stage at a time while the others
  // keep working.
  bool StandInMixer::*parts[] = {&StandInMixer::present, &StandInMixer::speakerLine, &StandInMixer::controls,
                                 &StandInMixer::details};
  for (bool StandInMixer::*part : parts) {
    gMixer = StandInMixer();
    gMixer.*part = false;
    // Both values are nonzero, so a getter that returns 0.0 or false cannot have read them from
    // the mixer.
    gMixer.volume = 40000;
    gMixer.mute = 1;
    host::CallGlobal(kSetVolume, {0.25});
    host::CallGlobal(kSetMute, {false});
    EXPECT_EQ(gMixer.writes, 0);
    EXPECT_EQ(host::CallGlobal(kGetVolume).dbl, 0.0);
    EXPECT_FALSE(host::CallGlobal(kGetMute).boolean());
    EXPECT_EQ(gMixer.closes, gMixer.opens);
    // Two setters and two getters open the mixer once each, which makes four. Without a device no
    // open succeeds.
    EXPECT_EQ(gMixer.opens, part == &StandInMixer::present ? 0 : 4);
  }
}

// A successful open is closed whatever handle value it gave, 0 included.
TEST_F(Sound, AnOpenMixerIsClosedWhateverItsHandle) {
  // Success has to be judged by the result code of mixerOpen. Testing the handle instead would
  // skip the work and the close here.
  gMixer.handle = nullptr;
  host::CallGlobal(kSetVolume, {0.5});
  EXPECT_EQ(gMixer.volume, 32767u);
  EXPECT_EQ(host::CallGlobal(kGetVolume).dbl, 32767 / 65535.0);
  // Now the call fails right after opening, so this third open checks the early way out with a
  // null handle.
  gMixer.speakerLine = false;
  EXPECT_FALSE(host::CallGlobal(kGetMute).boolean());
  EXPECT_EQ(gMixer.opens, 3);
  EXPECT_EQ(gMixer.closes, 3);
}

}  // namespace
