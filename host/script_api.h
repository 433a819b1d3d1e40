// What the script runner needs of the stand-in host beyond tests: several plug-ins loaded at once,
// the plug-in folder's DLLs, and the class an object belongs to.
#pragma once
#include <string>
#include <vector>

#include "host.h"

namespace host {

// Loads one more plug-in beside those already loaded (Load replaces them); its registrations join the
// same registry. UnloadAll unloads these and the one of Load, and empties the registry.
bool LoadAlso(const char* fileName);
void UnloadAll();
// The modules of every plug-in loaded now, by Load and LoadAlso, in loading order.
std::vector<HMODULE> PluginModules();
// The file names of the DLLs in the plug-in folder (PluginFolder), sorted.
std::vector<std::string> PluginFiles();

// Adds one reference to an object, as REALLockObject does.
void Retain(REALobject object);
// The registered class of an instance (a class's own or a subclass of "MemoryBlock"); nil for host objects.
const ClassInfo* ClassOf(REALobject object);
// The host class names an object answers to for class extensions, most specific first
// ("Picture", "object"), as calls by declaration text look them up; none for nil.
std::vector<std::string> HostClassNames(REALobject object);

// A declaration text as calls read it: "Name(a as integer, byref b as memoryblock) as picture".
struct DeclaredParam {
  bool byref;
  std::string type;  // lower case
};
struct Declaration {
  std::string name;  // lower case
  std::vector<DeclaredParam> params;
  std::string result;  // lower case; empty for none
};
Declaration ParseDeclaration(const std::string& text);

}  // namespace host
