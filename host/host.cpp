// Loading a plug-in and resolving its service names.
#include <cstring>

#include "internal.h"

namespace host {
namespace {
// Loads one plug-in at a time and answers its lookups of host services by name. Load and LoadEntry
// first drop the old plug-in and store the configuration, then run the plug-in's main with
// ResolverEntry as its one argument. Each lookup goes through Resolve, which consults gConfig
// before the service tables.
HMODULE gModule = nullptr;
Config gConfig;

void* Resolve(const char* name) {
  if (!name) return nullptr;
  for (const std::string& hidden : gConfig.hiddenServices)
    if (hidden == name) return nullptr;
  if (gConfig.versionMissing && strcmp(name, "REALGetRBVersion") == 0) return nullptr;
  for (const ServiceEntry* table : {kObjectServices, kPictureServices, kRegistryServices})
    for (const ServiceEntry* e = table; e->name; ++e)
      if (strcmp(e->name, name) == 0) return e->address;
  return nullptr;
}

extern "C" void* ResolverEntry(const char* name) { return Resolve(name); }
}  // namespace

HMODULE StartPlugin(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  std::string path = fileName;
  // A bare x.dll becomes PLUGIN_DIR/x.dll where that macro is defined, while C:/x.dll is used as
  // given.
  if (path.find(':') == std::string::npos && path[0] != '/' && path[0] != '\\') {
#ifdef PLUGIN_DIR
    path = std::string(PLUGIN_DIR) + "/" + path;
#endif
  }
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return nullptr;
  void* entry = reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain"));
  if (!entry) {
    FreeLibrary(module);
    return nullptr;
  }
  uint32_t resolver = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ResolverEntry));
  CallMisaligned(entry, &resolver, 1, nullptr);
  return module;
}

bool Load(const char* fileName, const Config& config) {
  Unload();
  // The configuration must be stored before the plug-in starts, because its main may already
  // resolve names against it.
  gConfig = config;
  gModule = StartPlugin(fileName);
  return gModule != nullptr;
}

void LoadEntry(void* pluginMain, const Config& config) {
  Unload();
  // gModule stays null on this path, so the next Unload resets the registry without freeing a
  // library.
  gConfig = config;
  uint32_t resolver = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ResolverEntry));
  CallMisaligned(pluginMain, &resolver, 1, nullptr);
}

void* ResolverAddress() { return reinterpret_cast<void*>(&ResolverEntry); }

void Unload() {
  if (gModule) FreeLibrary(gModule);
  gModule = nullptr;
  ResetRegistry();
}

HMODULE Module() { return gModule; }
double Version() { return gConfig.versionMissing ? 0.0 : gConfig.version; }

}  // namespace host
