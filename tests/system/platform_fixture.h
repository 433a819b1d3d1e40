// Replacing system functions that YVKMainPlugin imports, where Wine cannot give the behaviour a test needs.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "support/import_patch.h"
#include "system_test.h"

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
