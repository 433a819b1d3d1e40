#include "keys.h"

#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"

static_assert(sizeof(void*) != 4 || sizeof(KeyCodesData) == 16, "the 16-byte instance data");

namespace {
KeyCodesData* DataOf(REALobject instance) {
  return reinterpret_cast<KeyCodesData*>(reinterpret_cast<uint8_t*>(instance) + gKeyCodesClass.instanceDataOffset);
}
}  // namespace

void KeyCodesConstructor(REALobject instance) {
  KeyCodesData* data = DataOf(instance);
  data->layout = GetKeyboardLayout(0);
  data->LastError = data->layout ? 0 : -1;
}

void KeyCodesUpdate(REALobject instance) { DataOf(instance)->LastError = 0; }

// Every translation asks the system again with the layout active now; only the low byte of a character
// counts, and a character no key gives is 255.
int32_t KeyCodesAsciiToKeyCode(REALobject, int32_t ascii) {
  return static_cast<uint8_t>(VkKeyScanA(static_cast<CHAR>(ascii & 0xFF)));
}

int32_t KeyCodesKeyCodeToAscii(REALobject, int32_t keycode) {
  return static_cast<uint8_t>(MapVirtualKeyA(static_cast<UINT>(keycode), MAPVK_VK_TO_CHAR));
}

int32_t KeyCodesTestForKeyDown(REALobject, int32_t keycode) { return (GetAsyncKeyState(keycode) & 0x8000) ? 1 : 0; }

int32_t KeyCodesTestForAsciiKeyDown(REALobject instance, int32_t ascii) {
  return KeyCodesTestForKeyDown(instance, KeyCodesAsciiToKeyCode(instance, ascii));
}

REALstring KeyCodesName(REALobject, uint32_t) {
  char name[12];  // eight digits and a NUL, with room to spare
  memset(name, 0, sizeof name);
  if (!GetKeyboardLayoutNameA(name)) return 0;
  name[sizeof name - 1] = 0;
  return StringFromBytes(name, static_cast<int>(strlen(name)), kEncodingMacRoman);
}
