// The class StringMemoryBlockYVK: a memory block whose bytes are the bytes of a string it keeps alive.
#pragma once
#include "../frame/records.h"

struct StringMemoryBlockData {
  REALstring StorageString;  // held with a reference of its own
};

extern ClassDefinition gStringMemoryBlockClass;

void StringMemoryBlockDestructor(REALobject instance);
// "StorageString As String", read-only: a new reference for the caller.
REALstring StringMemoryBlockStorageString(REALobject instance, uint32_t param);
// "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK"
REALobject NewStringMemoryBlockYVK(REALstring data);
