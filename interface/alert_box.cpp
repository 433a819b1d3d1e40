/*
 * Turns an alert's settings into message box flags and joins its two texts into one newly
 * allocated buffer; the two functions share no state and may be called in either order.
 */
#include "alert_box.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

uint32_t AlertStyle(int32_t type, int32_t buttons, int32_t defaultButton, bool help) {
  uint32_t style = 0;
  switch (type) {
    case 0: style |= kBoxIconHand; break;
    case 1: style |= kBoxIconExclamation; break;
    case 2: style |= kBoxIconAsterisk; break;
    default: break;
  }
  // The alert's button numbers differ from the flag values, so each is mapped by name: 3 gives
  // kBoxYesNo, which is 0x4, while 0x3 is kBoxYesNoCancel.
  switch (buttons) {
    case 1: style |= kBoxOkCancel; break;
    case 2: style |= kBoxRetryCancel; break;
    case 3: style |= kBoxYesNo; break;
    case 4: style |= kBoxYesNoCancel; break;
    case 5: style |= kBoxAbortRetryIgnore; break;
    default: style |= kBoxOk; break;
  }
  switch (defaultButton) {
    case 2: style |= kBoxDefaultButton2; break;
    case 3: style |= kBoxDefaultButton3; break;
    case 4: style |= kBoxDefaultButton4; break;
    default: break;
  }
  if (help) style |= kBoxHelp;
  // Type 1, buttons 3, default button 2 and no help give 0x30 | 0x4 | 0x100 = 0x134.
  return style;
}

char* AlertText(const char* error, size_t errorLength, const char* explanation, size_t explanationLength) {
  const size_t extra = 5;  // CR LF, the final zero and spare zero bytes
  // The left test runs first, so the right subtraction cannot wrap and the sum given to calloc
  // fits in size_t.
  if (errorLength > SIZE_MAX - extra || explanationLength > SIZE_MAX - extra - errorLength) return 0;
  char* text = static_cast<char*>(calloc(errorLength + explanationLength + extra, 1));
  if (!text) return 0;
  char* at = text;
  if (errorLength) memcpy(at, error, errorLength);
  at += errorLength;
  *at++ = '\r';
  *at++ = '\n';
  if (explanationLength) memcpy(at, explanation, explanationLength);
  return text;  // zero-filled, so the text ends in a zero byte
}
