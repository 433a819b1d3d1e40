// Readings of the host's registration log, for tests of what a plug-in registers and in which order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/reference.h"  // ReferenceRow, for the rows of tools/reference/<deliverable>.inc

// Every registration call as "service name", in the order the plug-in made them.
inline std::vector<std::string> RegistrationCalls() {
  std::vector<std::string> seen;
  for (const host::LogEntry& e : host::RegistrationLog()) seen.push_back(e.service + " " + e.name);
  return seen;
}

// Registration services called, classes and extensions by name, and each run of global methods as
// "N global methods" where it was registered.
inline std::vector<std::string> RegistrationSequence() {
  std::vector<std::string> seen;
  int globals = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      ++globals;
      continue;
    }
    if (globals) seen.push_back(std::to_string(globals) + " global methods");
    globals = 0;
    seen.push_back(e.service == "PluginRegisterClassExtension" ? "extension " + e.name
                   : e.service == "PluginRegisterClass"        ? "class " + e.name
                                                               : e.service);
  }
  if (globals) seen.push_back(std::to_string(globals) + " global methods");
  return seen;
}

// "owner | member" for every registered item in order: a class, its properties and methods; an
// extension's methods; global methods. The rows of the command-line reference read the same way.
inline std::vector<std::string> RegisteredRows() {
  std::vector<std::string> rows;
  size_t global = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      rows.push_back(" | " + host::GlobalMethods()[global++].declaration);
      continue;
    }
    if (e.service != "PluginRegisterClass" && e.service != "PluginRegisterClassExtension") continue;
    const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
    if (e.service == "PluginRegisterClass") rows.push_back(e.name + " | ");
    for (uint32_t i = 0; i < d->propertyCount; ++i) rows.push_back(e.name + " | " + d->properties[i].name);
    for (uint32_t i = 0; i < d->methodCount; ++i) rows.push_back(e.name + " | " + d->methods[i].declaration);
  }
  return rows;
}
