// The class KeyCodesYVK: characters and Win32 virtual-key codes in the calling thread's keyboard
// layout, and whether a key is held down now.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

extern ClassDefinition gKeyCodesClass;

// The 16-byte instance data; its last word is unused.
struct KeyCodesData {
  int32_t LastError;  // 0, or -1 when no layout was found at construction
  int32_t State;      // a number the program stores; no method uses it
  void* layout;       // the layout found at construction
  uint32_t unused;
};

// The destructor has nothing to release.
void KeyCodesConstructor(REALobject instance);
void KeyCodesUpdate(REALobject instance);
int32_t KeyCodesAsciiToKeyCode(REALobject instance, int32_t ascii);
int32_t KeyCodesKeyCodeToAscii(REALobject instance, int32_t keycode);
int32_t KeyCodesTestForKeyDown(REALobject instance, int32_t keycode);
int32_t KeyCodesTestForAsciiKeyDown(REALobject instance, int32_t ascii);
// Getter of Name: the active layout's identifier, such as 00000409; nil when the system gives none.
REALstring KeyCodesName(REALobject instance, uint32_t param);
