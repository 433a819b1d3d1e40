// Master volume and mute of the speaker line of mixer device 0, through the Win32 multimedia mixer.
// Every call opens the mixer, reads or writes one control value and closes it again.
#pragma once
#include <stdint.h>

// Global methods. The volume is a fraction: 1.0 is the control value 65535.
void SetSoundVolumeYVK(double percent);
double GetSoundVolumeYVK();
void SetSoundMuteYVK(int32_t mute);
int32_t GetSoundMuteYVK();
