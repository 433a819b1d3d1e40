// Several plug-ins at once, the plug-in folder, and object classes for the script runner.
#include "script_api.h"

#include <algorithm>

#include "internal.h"

namespace host {
namespace {
std::vector<HMODULE> gAlso;  // modules of LoadAlso, besides the one of Load
}  // namespace

bool LoadAlso(const char* fileName) {
  HMODULE module = StartPlugin(fileName);
  // A plug-in that fails to start leaves the list as it was, so UnloadAll frees only real modules.
  if (module) gAlso.push_back(module);
  return module != nullptr;
}

void UnloadAll() {
  for (HMODULE m : gAlso) FreeLibrary(m);
  // Dropping the freed handles keeps a second UnloadAll from freeing them again.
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
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((PluginFolder() + "\\*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  // The search call has already filled in the first match, so the body runs before FindNextFileA.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // The file system decides the search order; this sort compares bytes, so "B.dll" comes before
  // "a.dll".
  std::sort(names.begin(), names.end());
  return names;
}

void Retain(REALobject object) { LockObject(object); }

const ClassInfo* ClassOf(REALobject object) {
  if (!object) return nullptr;
  Kind kind = KindOf(object);
  // The class is read from the header for these two kinds only; other objects give nil.
  return kind == kInstance || kind == kMemoryBlock ? Header(object)->cls : nullptr;
}

}  // namespace host
