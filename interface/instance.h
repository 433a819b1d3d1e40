// What the interface plug-ins' glue shares: instance data inside a host instance, and booleans as the
// host passes and reads them.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../frame/records.h"

// The instance data of a class, at the offset the host wrote into the class's record.
template <typename Data>
Data* InstanceData(const ClassDefinition& definition, REALobject instance) {
  return reinterpret_cast<Data*>(reinterpret_cast<uint8_t*>(instance) + definition.instanceDataOffset);
}

// A boolean result: the whole word is 0 or 1, whichever part the host reads.
typedef int32_t BooleanResult;
// A boolean argument or field is read from its low byte only.
inline bool BooleanArgument(int32_t value) { return (value & 0xFF) != 0; }

// Number of entries of a registration table.
template <typename Entry, size_t N>
uint32_t CountOf(Entry (&)[N]) { return N; }
