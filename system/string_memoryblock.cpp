#include "string_memoryblock.h"

#include <stdint.h>
#include <string.h>

#include "../frame/holders.h"
#include "../frame/services.h"

namespace {

StringMemoryBlockData* DataOf(REALobject instance) {
  return reinterpret_cast<StringMemoryBlockData*>(reinterpret_cast<uint8_t*>(instance) +
                                                  gStringMemoryBlockClass.instanceDataOffset);
}

// How many words of a host memory block are searched for its storage address.
const uint32_t kBlockWordsSearched = 20;

// The word of a memory block object that holds its storage address, found in a temporary block
// made over a known address; -1 when none of the searched words holds it. The host's own fields of
// a block lie before the instance data of a subclass, so the search stops there: a word at or past
// it would be this class's StorageString, or memory past the instance.
int StorageWordOfBlocks(void* knownAddress) {
  const uint32_t hostWords = gStringMemoryBlockClass.instanceDataOffset / 4;
  const uint32_t searched = hostWords < kBlockWordsSearched ? hostWords : kBlockWordsSearched;
  ObjectRef probe(PtrToMemoryBlock(knownAddress));
  if (!probe) return -1;
  const uint8_t* words = reinterpret_cast<const uint8_t*>(probe.get());
  const uint32_t wanted = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(knownAddress));
  for (uint32_t i = 0; i < searched; ++i) {
    uint32_t word;
    memcpy(&word, words + 4 * i, sizeof word);
    if (word == wanted) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void StringMemoryBlockDestructor(REALobject instance) {
  StringMemoryBlockData* data = DataOf(instance);
  REALstring held = data->StorageString;
  data->StorageString = 0;
  if (held) REALUnlockString(held);
}

REALstring StringMemoryBlockStorageString(REALobject instance, uint32_t) {
  REALstring held = DataOf(instance)->StorageString;
  if (held) REALLockString(held);
  return held;
}

REALobject NewStringMemoryBlockYVK(REALstring data) {
  if (!data || !data->storage) return 0;
  ObjectRef block(PluginNewInstance("StringMemoryBlockYVK"));
  if (!block) return 0;
  REALLockString(data);
  DataOf(block.get())->StorageString = data;
  // The string record's own address serves as the known storage address of the probe.
  int word = StorageWordOfBlocks(data);
  if (word < 0) return 0;  // releasing the instance releases the string too
  uint32_t text = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(StringText(data)));
  memcpy(reinterpret_cast<uint8_t*>(block.get()) + 4 * word, &text, sizeof text);
  return block.release();
}
