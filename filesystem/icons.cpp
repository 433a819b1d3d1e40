// The icon the shell shows for a file or folder, drawn into a new picture or into a graphics.
#include "icons.h"

#include <string.h>
#include <windows.h>
#include <shellapi.h>

#include "../frame/helpers.h"
#include "../frame/holders.h"
#include "../frame/services.h"

namespace {

typedef Win32Handle<HICON, BOOL, DestroyIcon> IconHandle;

// The largest width s whose s by s picture of 4-byte pixels still counts in 32 bits.
const int32_t kLargestIcon = 23170;

bool UsableSize(int32_t size) { return size > 0 && size <= kLargestIcon; }

// A path to ask the shell about: an empty one would name the desktop.
bool HasPath(const StringRef& path) { return path && StringLength(path.get()) > 0; }

// The shell's icon for the path: its small icon for sizes up to 16, else its large one; null if none.
HICON ShellIcon(const char* path, int32_t size) {
  SHFILEINFOA info;
  memset(&info, 0, sizeof info);
  UINT flags = SHGFI_ICON | (size <= 16 ? SHGFI_SMALLICON : 0);
  // Only the result tells success: a failed call may leave anything in the icon field.
  if (!SHGetFileInfoA(path, 0, &info, sizeof info, flags)) return 0;
  return info.hIcon;
}

// A new size by size picture showing the shell icon drawn with the DrawIconEx flags; nil on any failure.
REALpicture IconPicture(REALfolderItem item, int32_t size, UINT flags) {
  if (!UsableSize(size)) return 0;
  ObjectRef picture(newPicture(size, size, 32));
  if (!picture) return 0;
  bool drawn;
  {
    ObjectRef graphics(pluginPictureGraphicsGetter(picture.get()));
    HDC dc = graphics ? static_cast<HDC>(REALGraphicsDC(graphics.get())) : 0;
    StringRef path(PathInSystemEncoding(item));
    IconHandle icon(dc && HasPath(path) ? ShellIcon(StringText(path.get()), size) : 0);
    drawn = icon && DrawIconEx(dc, 0, 0, icon.get(), size, size, 0, 0, flags);
  }  // the graphics is gone before the picture is handed out, so its pixels are in the picture
  return drawn ? picture.release() : 0;
}

void DrawShellIcon(REALfolderItem item, REALgraphics g, int32_t x, int32_t y, int32_t size) {
  if (!g || !UsableSize(size)) return;
  HDC dc = static_cast<HDC>(REALGraphicsDC(g));
  if (!dc) return;
  StringRef path(PathInSystemEncoding(item));
  if (!HasPath(path)) return;
  IconHandle icon(ShellIcon(StringText(path.get()), size));
  if (icon) DrawIconEx(dc, x, y, icon.get(), size, size, 0, 0, DI_NORMAL);
}

}  // namespace

REALpicture IconPictureYVK(REALfolderItem item) { return IconPicture(item, 32, DI_NORMAL); }
REALpicture IconPictureOfSizeYVK(REALfolderItem item, int32_t width) { return IconPicture(item, width, DI_NORMAL); }
REALpicture IconMaskYVK(REALfolderItem item, int32_t width) { return IconPicture(item, width, DI_MASK); }
REALpicture IconImageYVK(REALfolderItem item, int32_t width) { return IconPicture(item, width, DI_IMAGE); }

void DrawIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y) { DrawShellIcon(item, g, x, y, 32); }

void DrawWideIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y, int32_t width) {
  DrawShellIcon(item, g, x, y, width);
}

// An icon of the file's own resources, at its own size; width plays no part.
void DrawResourceIconYVK(REALfolderItem item, REALgraphics g, int32_t x, int32_t y, int32_t, int32_t index) {
  // For index -1 ExtractIconA answers how many icons the file has, not an icon.
  if (!g || index == -1) return;
  HDC dc = static_cast<HDC>(REALGraphicsDC(g));
  if (!dc) return;
  StringRef path(PathInSystemEncoding(item));
  if (!HasPath(path)) return;
  HICON extracted = ExtractIconA(0, StringText(path.get()), static_cast<UINT>(index));
  // 1 means the file is no executable or icon file.
  if (!extracted || extracted == reinterpret_cast<HICON>(1)) return;
  IconHandle icon(extracted);
  DrawIcon(dc, x, y, icon.get());
}
