// What the interface plug-ins' glue and registration tables share: instance data inside a host instance,
// booleans as the host passes them, fields the host serves itself, and table sizes.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "../frame/entry.h"
#include "../frame/records.h"
#include "../frame/services.h"

// The instance data of a class, at the offset the host wrote into the class's record.
template <typename Data>
Data* InstanceData(const ClassDefinition& definition, REALobject instance) {
  return reinterpret_cast<Data*>(reinterpret_cast<uint8_t*>(instance) + definition.instanceDataOffset);
}

// A boolean argument or field is read from its low byte only.
inline bool BooleanArgument(int32_t value) { return (value & 0xFF) != 0; }

// A property the host reads and writes itself: a 32-bit field at its offset in the instance data.
#define STANDARD_FIELD(name, type, Data, field)                                   \
  {0 /* group */, name, type, kRecordFlags, StandardAccessor /* getter */,        \
   StandardAccessor /* setter */, offsetof(Data, field) /* field offset */, {} /* reserved */}

// A new instance of a class holding the given instance data, or nil when the host makes none.
template <typename Data>
REALobject NewInstanceWith(const ClassDefinition& definition, const Data& data) {
  REALobject instance = PluginNewInstance(definition.name);
  if (instance) *InstanceData<Data>(definition, instance) = data;
  return instance;
}

// Number of entries of a registration table.
template <typename Entry, size_t N>
uint32_t CountOf(Entry (&)[N]) { return N; }
