// Replacing system functions that YVKMainPlugin imports, where Wine cannot give the behaviour a test needs.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "system_test.h"

// Replaces one function the plug-in imports for the life of the scope.
class ImportPatch {
 public:
  ImportPatch(const char* dll, const char* name, void* replacement) : dll_(dll), name_(name) {
    original_ = host::PatchImport(host::Module(), dll, name, replacement);
  }
  ~ImportPatch() {
    if (original_) host::PatchImport(host::Module(), dll_, name_, original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  bool ok() const { return original_ != nullptr; }

 private:
  const char* dll_;
  const char* name_;
  void* original_;
};

// Imports replaced one after another (once the plug-in is loaded) and put back in reverse order.
class ImportPatches {
 public:
  ImportPatches() = default;
  ImportPatches(const ImportPatches&) = delete;
  ImportPatches& operator=(const ImportPatches&) = delete;
  ~ImportPatches() { Clear(); }
  template <typename F>
  bool Add(const char* dll, const char* name, F* replacement) {
    patches_.emplace_back(new ImportPatch(dll, name, reinterpret_cast<void*>(replacement)));
    return patches_.back()->ok();
  }
  void Clear() {
    while (!patches_.empty()) patches_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<ImportPatch>> patches_;
};

// A registered class, or the extension of a host class, as its properties and methods read to a program:
// "Name as Type get standard|function set standard|function|none [at offset]", then each declaration.
inline std::vector<std::string> ClassRows(const char* name, bool extension = false) {
  std::vector<std::string> rows;
  for (const host::ClassInfo* c : host::Classes()) {
    if (c->extension != extension || c->name != name) continue;
    auto access = [](void* f) -> std::string { return !f ? "none" : f == StandardAccessor ? "standard" : "function"; };
    rows.push_back("data " + std::to_string(c->dataSize) + (c->constructor ? " constructor" : "") +
                   (c->destructor ? " destructor" : ""));
    for (const PropertyEntry& p : c->properties) {
      std::string row = std::string(p.name) + " as " + p.type + " get " + access(p.getter) + " set " + access(p.setter);
      if (p.getter == StandardAccessor || p.setter == StandardAccessor) row += " at " + std::to_string(p.param);
      rows.push_back(row);
    }
    for (const host::Method& m : c->methods) rows.push_back(m.declaration);
  }
  return rows;
}
