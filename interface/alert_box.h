// What the standard alert hands to the system's message box: its style flags and its text.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Message box style flags.
enum : uint32_t {
  kBoxOk = 0x0,
  kBoxOkCancel = 0x1,
  kBoxAbortRetryIgnore = 0x2,
  kBoxYesNoCancel = 0x3,
  kBoxYesNo = 0x4,
  kBoxRetryCancel = 0x5,
  kBoxIconHand = 0x10,
  kBoxIconExclamation = 0x30,
  kBoxIconAsterisk = 0x40,
  kBoxDefaultButton2 = 0x100,
  kBoxDefaultButton3 = 0x200,
  kBoxDefaultButton4 = 0x300,
  kBoxHelp = 0x4000,
};

// The flags for an icon type (0 stop, 1 caution, 2 note, else none), a button set (1 OK and Cancel,
// 2 Retry and Cancel, 3 Yes and No, 4 Yes, No and Cancel, 5 Abort, Retry and Ignore, else OK), the
// default button (1 to 4, else the first) and whether a Help button is added.
uint32_t AlertStyle(int32_t type, int32_t buttons, int32_t defaultButton, bool help);

// The message: the error's bytes, CR LF, the explanation's bytes and a zero byte, in a zero-filled
// buffer of both lengths plus 5. Null when it cannot be allocated. Released with free().
char* AlertText(const char* error, size_t errorLength, const char* explanation, size_t explanationLength);
