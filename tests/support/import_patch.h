// Replacing functions that the loaded plug-in imports, for the life of a scope.
#pragma once
#include <memory>
#include <vector>

#include "host/host.h"

// Puts a replacement into the loaded plug-in's import table and the original back when it goes.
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
  // What the table held before, for a replacement that passes calls on; null where the plug-in
  // does not import the function.
  void* original() const { return original_; }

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
  // The original function, or null where the plug-in does not import it.
  template <typename F>
  void* Add(const char* dll, const char* name, F* replacement) {
    patches_.emplace_back(new ImportPatch(dll, name, reinterpret_cast<void*>(replacement)));
    return patches_.back()->original();
  }
  void Clear() {
    while (!patches_.empty()) patches_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<ImportPatch>> patches_;
};
