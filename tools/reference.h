// The reference of what the plug-ins add to the language, from what each DLL registers and the
// descriptions kept in tools/reference/<Deliverable>.inc.
#pragma once
#include <string>
#include <vector>

// One described item. owner: the class, the extended host class, or "" for a global method;
// member: "" for the class itself, a property's name, or a method's exact declaration text.
struct ReferenceRow {
  const char* deliverable;
  const char* owner;
  const char* member;
  const char* description;
  const char* failure;  // the value a call returns when it fails, or ""
};

// Every row of every tools/reference/*.inc, ending in a row of nulls.
extern const ReferenceRow kReferenceRows[];

// The reference text of the given DLLs, in the usual order of the deliverables. Items without a
// description, and descriptions of items not registered, are added to *missing.
bool ReferenceText(const std::vector<std::string>& dlls, std::string* text, std::vector<std::string>* missing);
// Writes it to path; reports missing descriptions on stderr. Exit code: 0, or 1 when a DLL does not load.
int WriteReference(const char* path, const std::vector<std::string>& dlls);
