// Several plug-ins at once, the plug-in folder, and object classes for the script runner.
#include "script_api.h"

#include <algorithm>

#include "internal.h"

namespace host {
namespace {
std::vector<HMODULE> gAlso;  // modules of LoadAlso, besides the one of Load

std::string PluginPath(const char* fileName) {
  std::string path = fileName;
#ifdef PLUGIN_DIR
  if (path.find(':') == std::string::npos && path[0] != '/' && path[0] != '\\') path = std::string(PLUGIN_DIR) + "/" + path;
#endif
  return path;
}
}  // namespace

bool LoadAlso(const char* fileName) {
  if (!fileName || !*fileName) return false;
  HMODULE module = LoadLibraryA(PluginPath(fileName).c_str());
  if (!module) return false;
  void* entry = reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain"));
  if (!entry) {
    FreeLibrary(module);
    return false;
  }
  gAlso.push_back(module);
  uint32_t resolver = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ResolverAddress()));
  CallMisaligned(entry, &resolver, 1, nullptr);
  return true;
}

void UnloadAll() {
  for (HMODULE m : gAlso) FreeLibrary(m);
  gAlso.clear();
  Unload();
}

std::vector<HMODULE> PluginModules() {
  std::vector<HMODULE> modules;
  if (Module()) modules.push_back(Module());
  modules.insert(modules.end(), gAlso.begin(), gAlso.end());
  return modules;
}

std::vector<std::string> PluginFiles() {
  std::vector<std::string> names;
#ifdef PLUGIN_DIR
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(PLUGIN_DIR) + "/*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
#endif
  return names;
}

void Retain(REALobject object) { LockObject(object); }

const ClassInfo* ClassOf(REALobject object) {
  if (!object) return nullptr;
  Kind kind = KindOf(object);
  return kind == kInstance || kind == kMemoryBlock ? Header(object)->cls : nullptr;
}

}  // namespace host
