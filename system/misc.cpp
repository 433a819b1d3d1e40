#include "misc.h"

#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/services.h"
#include "../picture/quicktime.h"
#include "conversions.h"

namespace {
// QuickTime's idle service: (0, 0).
const uint32_t kQTIdle = 0x00020005;
const DWORD kPassSleepMilliseconds = 50;
static_assert(sizeof(LOGFONTA) == 60, "the font record GetObjectA fills");
}  // namespace

void DelayYVK(double time) { DelayModeYVK(time, 0); }

// The clock is read before every pass, so the wait ends at the first check at or after its end. The time
// passed is measured from the start, so a wait across the 32-bit wrap of the tick count lasts as long as
// any other.
void DelayModeYVK(double time, int32_t mode) {
  if (!(time > 0)) return;
  const DWORD start = GetTickCount();
  const DWORD duration = static_cast<DWORD>(static_cast<uint64_t>(SaturatingInt64(time * 1000.0)));
  QuickTimeDispatcher quickTime = (mode & kDelayNoQuickTimeIdle) ? 0 : QuickTime();
  while (GetTickCount() - start < duration) {
    if (!(mode & kDelayNoSleep)) Sleep(kPassSleepMilliseconds);
    if (!(mode & kDelayNoYield)) REALYieldToRB();
    if (quickTime) quickTime(kQTIdle, 0, 0);
  }
}

// ShowCursor keeps a display counter: each hide must be matched by a show before the cursor shows again.
void ShowCursorYVK() { ShowCursor(TRUE); }
void HideCursorYVK() { ShowCursor(FALSE); }
void ObscureCursorYVK() {}
void FlashMenuBarYVK() {}

REALstring SystemFontYVK() {
  LOGFONTA font;
  memset(&font, 0, sizeof font);
  if (!GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font)) return 0;
  // The face name need not end within its field.
  size_t length = strnlen(font.lfFaceName, sizeof font.lfFaceName);
  return StringFromBytes(font.lfFaceName, static_cast<int>(length), kEncodingMacRoman);
}

// Milliseconds to ticks of 1/60 second, in unsigned 32-bit arithmetic.
int32_t GetDoubleClickIntervalYVK() { return static_cast<int32_t>(GetDoubleClickTime() * 60u / 1000u); }
