#include "streams.h"

#include <stdlib.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/services.h"

// The outcome is not looked at.
void StdoutWrite(REALobject, REALstring data) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, StringText(data), StringLength(data), &written, 0);
}

// A count of 0 or less, or one that cannot be allocated, gives nil before anything is taken from the
// stream; so does the end of the input.
REALstring StdinRead(REALobject, int32_t count) {
  if (count <= 0) return 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!in || in == INVALID_HANDLE_VALUE) return 0;
  void* buffer = calloc(static_cast<size_t>(count), 1);
  if (!buffer) return 0;
  DWORD read = 0;
  REALstring result = 0;
  if (ReadFile(in, buffer, static_cast<DWORD>(count), &read, 0) && read > 0)
    result = StringFromBytes(buffer, static_cast<int>(read), kEncodingRaw);
  free(buffer);
  return result;
}
