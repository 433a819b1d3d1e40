// Delays that keep the host and QuickTime running, cursor visibility, the system font's name and the
// double-click interval. ObscureCursorYVK and FlashMenuBarYVK exist for programs written for the Mac OS
// and do nothing here.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// Bits of the mode of DelayYVK that each switch one activity of the waiting loop off.
enum : int32_t { kDelayNoYield = 2, kDelayNoQuickTimeIdle = 8, kDelayNoSleep = 0x40 };

void DelayYVK(double time);
void DelayModeYVK(double time, int32_t mode);
void ShowCursorYVK();
void HideCursorYVK();
void ObscureCursorYVK();
void FlashMenuBarYVK();
REALstring SystemFontYVK();
int32_t GetDoubleClickIntervalYVK();
