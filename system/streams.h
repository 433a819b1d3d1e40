// The classes StdoutYVK and StdinYVK: the process's standard output and input. Each has one byte of
// instance data that nothing uses and no constructor or destructor; neither holds a handle, every call
// asks GetStdHandle again.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

enum { kStandardStreamDataBytes = 1 };

// "Write(data as string)": the bytes of data to standard output; a nil string writes nothing.
void StdoutWrite(REALobject instance, REALstring data);
// "Read(count as integer) as string": up to count bytes from standard input, waiting until some arrive.
REALstring StdinRead(REALobject instance, int32_t count);
