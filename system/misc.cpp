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
// passed is the sum of the differences between successive readings, kept in 64 bits. Each difference
// is right across the 32-bit wrap of the tick count, and the sum, unlike the 32-bit time since the
// start, cannot wrap back to 0 before a coarse clock is read at or past a duration near 2^32 ms.
void DelayModeYVK(double time, int32_t mode) {
  if (!(time > 0)) return;
  DWORD last = GetTickCount();
  const DWORD duration = static_cast<DWORD>(static_cast<uint64_t>(SaturatingInt64(time * 1000.0)));
  QuickTimeDispatcher quickTime = (mode & kDelayNoQuickTimeIdle) ? 0 : QuickTime();
  uint64_t elapsed = 0;
  for (;;) {
    const DWORD now = GetTickCount();
    elapsed += now - last;
    last = now;
    if (elapsed >= duration) break;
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
