// YVKRamStreamPlugin: what it adds to the language, in registration order. Every record carries the
// flag value 0.
#include <stddef.h>

#include "../frame/entry.h"
#include "ram_stream.h"
#include "value_methods.h"

namespace {

// Each instantiation fixes its channel function at compile time, so the table holds plain static
// functions that fetch the stream's channel afresh on every call.
typedef ValueMethods<RamChannel> Ram;
// A look leaves position unchanged, so the two-step ReadPString would meet the length byte again
// as text: over 3, a, b, c it would give 3, a, b. The table therefore uses Peek::LookPString,
// which fetches prefix and text in one look.
typedef ValueMethods<RamPeekChannel> Peek;  // the Look twins: the read methods over PeekBytes

// ---- RamStreamYVK ----
PropertyEntry gProperties[] = {
    // group, name, type, flags, getter, setter, field offset, reserved
    {0, "Position", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(RamStreamData, position), {}},
    {0, "Length", "Integer", kRecordFlags, StandardAccessor, FN(SetRamLength), offsetof(RamStreamData, length), {}},
    {0, "MemoryUsed", "Integer", kRecordFlags, StandardAccessor, FN(SetRamMemoryUsed),
     offsetof(RamStreamData, memoryUsed), {}},
    {0, "EOF", "Boolean", kRecordFlags, FN(GetRamEOF), 0, 0, {}},
    {0, "LittleEndian", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor,
     offsetof(RamStreamData, littleEndian), {}},
};

// The compiler does not compare a declaration string with the function beside it, so parameter
// order and types must be kept in step by hand.
MethodEntry gMethods[] = {
    // function, setter, declaration, flags
    {FN(RamStreamClose), 0, "Close", kRecordFlags},
    {FN(Ram::ReadBlock), 0, "ReadBlock(count as integer) as memoryblock", kRecordFlags},
    {FN(Peek::ReadBlock), 0, "LookBlock(count as integer) as memoryblock", kRecordFlags},
    {FN(Ram::WriteBlock), 0, "WriteBlock(data as memoryblock,count as integer)", kRecordFlags},
    {FN(Ram::Read), 0, "Read(count as integer) as string", kRecordFlags},
    {FN(Peek::Read), 0, "Look(count as integer) as string", kRecordFlags},
    {FN(Ram::Write), 0, "Write(data as string)", kRecordFlags},
    {FN(Ram::ReadByte), 0, "ReadByte as Integer", kRecordFlags},
    {FN(Peek::ReadByte), 0, "LookByte as Integer", kRecordFlags},
    {FN(Ram::WriteByte), 0, "WriteByte(data as Integer)", kRecordFlags},
    {FN(Ram::ReadLong), 0, "ReadLong as Integer", kRecordFlags},
    {FN(Peek::ReadLong), 0, "LookLong as Integer", kRecordFlags},
    {FN(Ram::WriteLong), 0, "WriteLong(data as Integer)", kRecordFlags},
    {FN(Ram::ReadShort), 0, "ReadShort as Integer", kRecordFlags},
    {FN(Peek::ReadShort), 0, "LookShort as Integer", kRecordFlags},
    {FN(Ram::WriteShort), 0, "WriteShort(data as Integer)", kRecordFlags},
    {FN(Ram::ReadPString), 0, "ReadPString as string", kRecordFlags},
    {FN(Peek::LookPString), 0, "LookPString as string", kRecordFlags},
    {FN(Ram::WritePString), 0, "WritePString(data as string)", kRecordFlags},
};

// ---- global method ----
MethodEntry gGlobalMethods[] = {
    {FN(CreateRamStreamYVK), 0, "CreateRamStreamYVK(guesssize as integer) as RamStreamYVK", kRecordFlags},
};

// N is deduced from the array's own type, so a new row updates the count given to MakeClass, and
// passing a pointer does not compile.
template <typename T, size_t N>
uint32_t CountOf(T (&)[N]) { return N; }

}  // namespace

// No constructor: the host zero-fills the instance data, which reads as a closed stream.
ClassDefinition gRamStreamClass = MakeClass("RamStreamYVK", 0, sizeof(RamStreamData), 0, FN(RamStreamClose),
                                            gProperties, CountOf(gProperties), gMethods, CountOf(gMethods));

void RegisterPlugin() {
  // Registration fills in instanceDataOffset, which Data in ram_stream.cpp adds to an instance
  // pointer to reach the fields.
  RegisterClassRecord(gRamStreamClass);
  // CreateRamStreamYVK asks for its instance by class name, so that string has to match the one in
  // gRamStreamClass.
  RegisterGlobalMethods(gGlobalMethods);
}
