// Global methods over host strings and memory blocks at the byte level, the reference-count and
// address peeks (also the methods of the object extension), and three fixed native functions.
#pragma once
#include <stdint.h>

#include "../frame/records.h"

// "GetHash32YVK(s as string) as integer"
int32_t GetHash32YVK(REALstring s);
// "BitwiseXORStringBytesYVK(s as string, v as integer) as string"
REALstring BitwiseXORStringBytesYVK(REALstring s, int32_t v);
// "StringFromOSTypeYVK(int as integer) as string"
REALstring StringFromOSTypeYVK(int32_t code);
// "OSTypeFromStringYVK(str as string) as integer"
int32_t OSTypeFromStringYVK(REALstring s);

REALmemoryBlock StringToMemoryBlockYVK(REALstring s);
REALmemoryBlock StringToMemoryBlockByReferenceYVK(REALstring s);
REALstring MemoryBlockToStringYVK(REALmemoryBlock block);
REALstring MemoryBlockToStringWithLengthYVK(REALmemoryBlock block, int32_t length);
REALstring CloneStringYVK(REALstring s);
REALmemoryBlock CloneMemoryBlockYVK(REALmemoryBlock block);
REALmemoryBlock CloneMemoryBlockWithLengthYVK(REALmemoryBlock block, int32_t length);

int32_t GetEncodingOfStringYVK(REALstring s);
void SetEncodingOfStringYVK(REALstring s, int32_t encoding);
// "NewInstanceYVK(ClassName as string) as object"
REALobject NewInstanceYVK(REALstring className);

// One function for "ReferenceCountYVK as Integer" (object extension), GetObjectLockCountYVK and
// GetStringLockCountYVK: the reference count in the host's object header, minus 1; 0 for nil.
int32_t ReferenceCountYVK(void* reference);
// One function for "MemoryAddressYVK as Integer", GetObjectMemoryAddressYVK and GetStringMemoryAddressYVK.
int32_t MemoryAddressYVK(void* reference);
// Where the reference count lies in a host object header for a host version.
uint32_t ReferenceCountOffset(double hostVersion);

// The addresses of the fixed native functions.
int32_t ReturnInPtrYVK();
int32_t ReturnOutPtrYVK();
int32_t ReturnErrPtrYVK();
