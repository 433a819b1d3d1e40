// What the filter classes share: their instance data inside a host instance, the picture fields they own,
// and the boolean results and arguments as the host passes them.
#pragma once
#include <stdint.h>

#include "../frame/records.h"
#include "../frame/services.h"

// The instance data of a class, at the offset the host wrote into the class's record.
template <typename Data>
Data* InstanceData(const ClassDefinition& definition, REALobject instance) {
  return reinterpret_cast<Data*>(reinterpret_cast<uint8_t*>(instance) + definition.instanceDataOffset);
}

// Drops the reference a picture field holds and clears the field; nothing for a nil field.
inline void ReleasePictureField(REALpicture& field) {
  REALpicture picture = field;
  field = 0;
  if (picture) REALUnlockObject(picture);
}

// Stores a new picture (whose reference the field takes over) after releasing the one held before.
inline void ReplacePictureField(REALpicture& field, REALpicture picture) {
  ReleasePictureField(field);
  field = picture;
}

// A boolean result: the whole word is 0 or 1, whichever part the host reads.
typedef int32_t BooleanResult;
// A boolean argument is read from its low byte only.
inline bool BooleanArgument(int32_t value) { return (value & 0xFF) != 0; }
