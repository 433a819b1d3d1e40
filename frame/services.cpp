/*
 * Forwards host service calls to addresses found by name through the resolver. SERVICE generates a
 * wrapper per service, whose static slot remembers the address, and Lookup refreshes that slot
 * once the generation has moved on. SetResolver has to run first, as until then the wrappers find
 * nothing and return 0 or nil. The two string readers at the end need no service: they read the
 * host's record directly.
 */
#include "services.h"

namespace {
Resolver gResolver = 0;
// Equals the generation of a fresh slot, so before the first SetResolver a lookup answers null;
// afterwards 0 differs from 1 and the first call resolves.
unsigned gGeneration = 0;

struct Slot {
  void* address;
  unsigned generation;
};

void* Lookup(const char* name, Slot& slot) {
  if (slot.generation != gGeneration) {
    // A null answer is cached too, so a missing service is asked for once per resolver, not at
    // each call.
    slot.address = gResolver ? gResolver(name) : 0;
    slot.generation = gGeneration;
  }
  return slot.address;
}
}  // namespace

void SetResolver(Resolver resolver) {
  gResolver = resolver;
  // Makes the filled slots stale at once without a list of them; each resolves again at its next
  // use.
  ++gGeneration;
}

// What a skipped service reads as: 0 or nil.
template <typename R>
R Skipped() { return R(); }
template <>
void Skipped<void>() {}

// Each wrapper keeps the address it found in its own slot.
#define SERVICE(result, name, params, args)                                \
  result name params {                                                     \
    typedef result(*Service_) params;                                      \
    static Slot slot_ = {0, 0};                                            \
    Service_ service_ = reinterpret_cast<Service_>(Lookup(#name, slot_));  \
    if (service_) return service_ args;                                    \
    return Skipped<result>();                                              \
  }

// The name is also the lookup string, and the found address is cast unchecked, so spelling and
// parameter types must both match the host's.
SERVICE(void, RegisterPluginVersion, (int version), (version))
SERVICE(void, PluginRegisterClass, (ClassDefinition* d), (d))
SERVICE(void, PluginRegisterClassExtension, (ClassDefinition* d), (d))
SERVICE(void, PluginRegisterMethod, (MethodEntry* m), (m))
SERVICE(double, REALGetRBVersion, (), ())
SERVICE(void, REALenterMovies, (), ())
SERVICE(REALobject, PluginNewInstance, (const char* name), (name))
SERVICE(void, REALLockObject, (REALobject o), (o))
SERVICE(void, REALUnlockObject, (REALobject o), (o))
SERVICE(void, REALLockString, (REALstring s), (s))
SERVICE(void, REALUnlockString, (REALstring s), (s))
SERVICE(REALstring, REALBuildString, (const void* bytes, int length), (bytes, length))
SERVICE(void, REALSetStringEncoding, (REALstring s, uint32_t e), (s, e))
SERVICE(uint32_t, REALGetStringEncoding, (REALstring s), (s))
SERVICE(uint32_t, REALGetFontEncoding, (const char* font), (font))
SERVICE(REALstring, REALConvertString, (REALstring s, uint32_t e), (s, e))
SERVICE(REALstring, REALpathFromFolderItem, (REALfolderItem f), (f))
SERVICE(REALfolderItem, FolderItemFromPath, (const char* path), (path))
SERVICE(REALmemoryBlock, newMemoryBlock, (int size), (size))
SERVICE(void*, memoryBlockGetPtr, (REALmemoryBlock b), (b))
SERVICE(int, memoryBlockGetSize, (REALmemoryBlock b), (b))
SERVICE(REALmemoryBlock, PtrToMemoryBlock, (void* address), (address))
SERVICE(REALpicture, newPicture, (int w, int h, int depth), (w, h, depth))
SERVICE(void, lockPictureDescription, (REALpicture p, PictureDescription* d), (p, d))
SERVICE(void, unlockPictureDescription, (REALpicture p), (p))
SERVICE(REALgraphics, pluginPictureGraphicsGetter, (REALpicture p), (p))
SERVICE(void*, REALGraphicsDC, (REALgraphics g), (g))
SERVICE(void, drawPicturePrimitive, (void* dc, REALpicture p, const Rect16* r, int zero), (dc, p, r, zero))
SERVICE(REALpicture, REALBuildPictureFromDIB, (void* dib, int takeOver), (dib, takeOver))
SERVICE(REALpicture, REALBuildPictureFromGWorld, (void* world, int bypass), (world, bypass))
SERVICE(REALpicture, REALGetPictureMask, (REALpicture p, int create), (p, create))
SERVICE(void, REALYieldToRB, (), ())

const char* StringText(REALstring string) {
  if (!string || !string->storage) return "";
  // Steps over the length byte: for "abc" storage holds 3, a, b, c, 0. The pointer is into the
  // host's storage, so keep the string referenced while using it.
  return reinterpret_cast<const char*>(string->storage + 1);
}

// Uses the 32-bit length word, since the leading byte cannot count past 255.
uint32_t StringLength(REALstring string) { return (string && string->storage) ? string->length : 0; }
