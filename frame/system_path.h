// A folder item's path for the narrow (ANSI) file functions, held for the length of a scope.
#pragma once
#include "helpers.h"
#include "holders.h"

// The folder item's native path in the system encoding (PathInSystemEncoding), released when the scope
// ends. The text is NUL-terminated and reads as empty when the item gave no path.
class SystemPath {
 public:
  explicit SystemPath(REALfolderItem item) : path_(PathInSystemEncoding(item)) {}
  // Whether the item gave a path at all; that path may still be empty.
  explicit operator bool() const { return path_.get() != 0; }
  // Whether the item gave a path of at least one byte.
  bool nonEmpty() const { return StringLength(path_.get()) > 0; }
  const char* text() const { return StringText(path_.get()); }

 private:
  StringRef path_;
};
