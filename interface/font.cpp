#include "font.h"

#include <string.h>
#include <windows.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"

namespace {
// AddFontResourceExA and RemoveFontResourceExA share this form: a count of fonts, or nonzero on success.
typedef int(WINAPI* FontResourceFunction)(LPCSTR path, DWORD flags, PVOID reserved);

// Written once while loading, only read afterwards.
FontResourceFunction gAddFontResource = 0;
FontResourceFunction gRemoveFontResource = 0;

bool SameBytes(REALstring a, REALstring b) {
  return StringLength(a) == StringLength(b) && memcmp(StringText(a), StringText(b), StringLength(a)) == 0;
}

// The file's path in the system code page, or nil when there is none or the code page cannot express it:
// a lossy conversion, or a zero byte inside, could name another file.
REALstring FontFilePath(REALfolderItem file) {
  StringRef path(PathInSystemEncoding(file));
  if (!path || StringLength(path.get()) == 0) return 0;
  if (memchr(StringText(path.get()), 0, StringLength(path.get()))) return 0;
  // Converting back must give the host's own path again.
  StringRef original(REALpathFromFolderItem(file));
  StringRef back(REALConvertString(path.get(), REALGetStringEncoding(original.get())));
  if (original && back && !SameBytes(original.get(), back.get())) return 0;
  return path.release();
}

int32_t ChangeFontResource(FontResourceFunction function, REALfolderItem file, int32_t onlyLocal) {
  if (!function) return -1;
  StringRef path(FontFilePath(file));
  if (!path) return -1;
  DWORD flags = BooleanArgument(onlyLocal) ? FR_PRIVATE : 0;
  return function(StringText(path.get()), flags, 0) > 0 ? 0 : 1;
}
}  // namespace

void BindFontFunctions() {
  gAddFontResource = reinterpret_cast<FontResourceFunction>(SystemFunction("Gdi32", "AddFontResourceExA"));
  gRemoveFontResource = reinterpret_cast<FontResourceFunction>(SystemFunction("Gdi32", "RemoveFontResourceExA"));
}

int32_t FontActivateYVK(REALfolderItem file, int32_t onlyLocal) {
  return ChangeFontResource(gAddFontResource, file, onlyLocal);
}

int32_t FontDeactivateYVK(REALfolderItem file, int32_t onlyLocal) {
  return ChangeFontResource(gRemoveFontResource, file, onlyLocal);
}

int32_t FontGenerationCountYVK() { return 0; }
REALobject GetFontFamilyYVK(REALstring) { return 0; }
