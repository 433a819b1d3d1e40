// Loading a plug-in and resolving its service names.
#include <cstring>
#include <string>

#include "internal.h"

namespace host {
namespace {
// Loads one plug-in at a time and answers its requests for host services by name. Load and
// LoadEntry first call Unload, then store the configuration, then run the plug-in's entry function
// with the address of ResolverEntry as its one argument. The configuration must be in place by
// then, because Resolve consults it when the plug-in looks a name up. StartPlugin leaves the
// reason for a failure in gLoadError and clears it once the entry point is found.
HMODULE gModule = nullptr;
Config gConfig;

// Hidden names are tested before the tables, so a hidden service answers null even though a table
// holds it. Each table ends at an entry with a null name.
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

// A full Windows path of a file or folder, relative ones from the working directory.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  // A result too long for the buffer makes the call return the size it needs, so n >= sizeof full
  // means no usable text and the path goes back unchanged.
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

// The system's text for an error code, on one line, with the file named where the text has its place.
std::string SystemErrorText(DWORD code, const std::string& file) {
  char* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast and the
  // LocalFree. No arguments are passed, so inserts such as %1 stay in the text for the loop below.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? std::string(text, n) : "";
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  // The search resumes behind the inserted name, so a file name that itself contains %1 cannot
  // make the loop endless.
  for (size_t at = message.find("%1"); at != std::string::npos; at = message.find("%1", at + file.size()))
    message.replace(at, 2, file);
  return (message.empty() ? "unknown error" : message) + " (error " + std::to_string(code) + ")";
}

std::string gPluginFolder;  // set by SetPluginFolder
std::string gLoadError;
}  // namespace

std::string PluginFolder() {
  if (!gPluginFolder.empty()) return FullPath(gPluginFolder);
  char value[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("YVK_PLUGINS", value, sizeof value);
  if (n > 0 && n < sizeof value) return FullPath(value);
  char program[MAX_PATH];
  n = GetModuleFileNameA(nullptr, program, sizeof program);
  std::string folder(program, n < sizeof program ? n : 0);
  // Keeps the trailing separator: C:\t\build\win\x.exe gives C:\t\build\win\, and the result is
  // C:\t\dist. Without a separator npos + 1 wraps to 0 and the folder is empty.
  folder = folder.substr(0, folder.find_last_of("\\/") + 1);
  return FullPath(folder + "..\\..\\dist");
}

void SetPluginFolder(const std::string& folder) { gPluginFolder = folder; }

std::string PluginPath(const char* fileName) {
  std::string name = fileName ? fileName : "";
  if (name.find_first_of("\\/:") == std::string::npos) return PluginFolder() + "\\" + name;
  return FullPath(name);
}

const std::string& LoadError() { return gLoadError; }

HMODULE StartPlugin(const char* fileName) {
  if (!fileName || !*fileName) {
    gLoadError = "no file name";
    return nullptr;
  }
  std::string path = PluginPath(fileName);
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    gLoadError = "tried " + path + ": " + SystemErrorText(GetLastError(), path);
    return nullptr;
  }
  void* entry = reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain"));
  if (!entry) {
    FreeLibrary(module);
    gLoadError = "tried " + path + ": it exports no REALPluginMain";
    return nullptr;
  }
  gLoadError.clear();
  uint32_t resolver = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ResolverEntry));
  CallMisaligned(entry, &resolver, 1, nullptr);
  return module;
}

bool Load(const char* fileName, const Config& config) {
  Unload();
  gConfig = config;
  gModule = StartPlugin(fileName);
  return gModule != nullptr;
}

void LoadEntry(void* pluginMain, const Config& config) {
  Unload();
  gConfig = config;
  uint32_t resolver = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ResolverEntry));
  CallMisaligned(pluginMain, &resolver, 1, nullptr);
}

void* ResolverAddress() { return reinterpret_cast<void*>(&ResolverEntry); }

void Unload() {
  // gModule is null after LoadEntry, which has no DLL to free; the registry is reset all the same.
  if (gModule) FreeLibrary(gModule);
  gModule = nullptr;
  ResetRegistry();
}

HMODULE Module() { return gModule; }
double Version() { return gConfig.versionMissing ? 0.0 : gConfig.version; }

}  // namespace host
