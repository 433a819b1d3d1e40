#include "entry.h"

#include <stdlib.h>
#include <string.h>

#include "services.h"

namespace {
// Hosts below 5.9 read method tables of 12-byte entries: function, setter, declaration.
struct OldMethodEntry {
  void* function;
  void* setter;
  const char* declaration;
};
static_assert(sizeof(void*) != 4 || sizeof(OldMethodEntry) == 12, "old entries are 3 words");

// Returns false when the copy cannot be made; the record is then not registered,
// since an old host would misread the 16-byte table.
bool RepackForOldHost(ClassDefinition& definition) {
  if (REALGetRBVersion() >= 5.9) return true;
  size_t count = definition.methodCount;
  OldMethodEntry* table = static_cast<OldMethodEntry*>(calloc(count ? count : 1, sizeof(OldMethodEntry)));
  if (!table) return false;
  for (size_t i = 0; i < count; ++i) {
    table[i].function = definition.methods[i].function;
    table[i].setter = definition.methods[i].setter;
    table[i].declaration = definition.methods[i].declaration;
  }
  // The copy lives as long as the deliverable.
  definition.methods = reinterpret_cast<const MethodEntry*>(table);
  return true;
}
}  // namespace

void RegisterClassRecord(ClassDefinition& definition) {
  if (RepackForOldHost(definition)) PluginRegisterClass(&definition);
}

void RegisterExtensionRecord(ClassDefinition& definition) {
  if (RepackForOldHost(definition)) PluginRegisterClassExtension(&definition);
}

void RegisterGlobalMethods(MethodEntry* methods, size_t count) {
  for (size_t i = 0; i < count; ++i) PluginRegisterMethod(&methods[i]);
}

ClassDefinition MakeClass(const char* name, const char* superName, uint32_t dataSize, void* constructor,
                          void* destructor, const PropertyEntry* properties, uint32_t propertyCount,
                          const MethodEntry* methods, uint32_t methodCount, uint32_t flags) {
  ClassDefinition d;
  memset(&d, 0, sizeof d);
  d.version = kPluginVersion;
  d.name = name;
  d.superName = superName;
  d.dataSize = dataSize;
  d.constructor = constructor;
  d.destructor = destructor;
  d.properties = propertyCount ? properties : 0;
  d.propertyCount = propertyCount;
  d.methods = methodCount ? methods : 0;
  d.methodCount = methodCount;
  d.flags = flags;
  return d;
}

extern "C" __declspec(dllexport) void REALPluginMain(Resolver resolver) {
  SetResolver(resolver);
  RegisterPluginVersion(kPluginVersion);
  RegisterPlugin();
}
