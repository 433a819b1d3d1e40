/*
 * Captures the screen as host pictures and converts between bitmaps and packed DIBs. A capture
 * clips the rectangle to the display, copies it into a bitmap, turns that into a packed DIB using
 * the screen's palette and hands the block to the host. MakeHBITMAPYVK goes the other way, from a
 * picture's DIB to a bitmap handle. GDI objects, device contexts and memory sit in scope holders,
 * so early returns release them, and release() marks where ownership passes to the caller.
 */
#include "screen.h"

#include <string.h>

#include "../frame/holders.h"
#include "../frame/services.h"
#include "kernels/dib.h"
#include "kernels/palette.h"
#include "pixels.h"

namespace {

// Selects and realises a palette in a device context, then puts back and realises the previous one.
class SelectedPalette {
 public:
  // With no palette, or when selecting it fails, previous_ is 0 and nothing is realised or put
  // back.
  SelectedPalette(HDC dc, HPALETTE palette) : dc_(dc), previous_(palette ? SelectPalette(dc, palette, FALSE) : 0) {
    if (previous_) RealizePalette(dc_);
  }
  ~SelectedPalette() {
    if (previous_) {
      SelectPalette(dc_, previous_, FALSE);
      RealizePalette(dc_);
    }
  }
  SelectedPalette(const SelectedPalette&) = delete;
  SelectedPalette& operator=(const SelectedPalette&) = delete;

 private:
  HDC dc_;
  HPALETTE previous_;
};

// The system palette as a logical palette: version word, entry count, then the entries.
struct SystemPaletteRecord {
  WORD version;
  WORD count;
  // LOGPALETTE declares a single entry; the full array gives GetSystemPaletteEntries room to
  // write, and the matching layout lets ScreenPalette pass the record by cast.
  PALETTEENTRY entries[kPaletteEntries];
};

// A capture of the rectangle as a host picture of the depth the DIB conversion chose.
REALpicture PictureOfScreenRect(const RECT& rectangle) {
  GdiObject bitmap(ScreenRectBitmap(rectangle));
  if (!bitmap) return 0;
  GdiObject palette(ScreenPalette());
  HGLOBAL dib = BitmapAsPackedDib(static_cast<HBITMAP>(bitmap.get()), static_cast<HPALETTE>(palette.get()));
  palette.reset();
  bitmap.reset();
  return PictureFromPackedDib(dib);
}

// Windows handles carry only 32 significant bits, even in a 64-bit process, so the cast keeps the
// handle intact.
int32_t HandleAsInteger(HBITMAP bitmap) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(bitmap)); }

// The bitmap of a picture whose description is a packed DIB; false for any other kind of picture.
bool BitmapOfDibPicture(REALpicture picture, HBITMAP* bitmap) {
  DescriptionLock lock(picture);
  if (lock.description().descriptionType != kDibDescription) return false;
  *bitmap = PackedDibAsBitmap(static_cast<HGLOBAL>(lock.description().handle), 0);
  // True says only that the description was a DIB. *bitmap is 0 if the conversion failed, and
  // MakeHBITMAPYVK then returns 0 without trying a clone.
  return true;
}

}  // namespace

void PaintDesktopYVK(REALgraphics graphics) {
  if (!graphics) return;
  HDC dc = static_cast<HDC>(REALGraphicsDC(graphics));
  if (dc) PaintDesktop(dc);
}

// The bitmap belongs to the caller, as nothing here deletes it; 0 means none was made.
int32_t MakeHBITMAPYVK(REALpicture picture) {
  if (!picture) return 0;
  HBITMAP bitmap = 0;
  if (BitmapOfDibPicture(picture, &bitmap)) return HandleAsInteger(bitmap);
  // Only a packed DIB has a memory block in its description: other kinds go through a 32-bit copy.
  ObjectRef clone(CloneTo32Bit(picture));
  if (clone && BitmapOfDibPicture(clone.get(), &bitmap)) return HandleAsInteger(bitmap);
  return 0;
}

REALpicture ScreenshotYVK() {
  MemoryDC display(CreateDCA("DISPLAY", 0, 0, 0));
  if (!display) return 0;
  int32_t width = GetDeviceCaps(display.get(), HORZRES);
  int32_t height = GetDeviceCaps(display.get(), VERTRES);
  display.reset();
  return ScreenshotRectYVK(0, 0, width, height);
}

REALpicture ScreenshotRectYVK(int32_t left, int32_t top, int32_t width, int32_t height) {
  // A right or bottom edge beyond the 32-bit range is a size that overflows: no capture.
  int64_t right = static_cast<int64_t>(left) + width;
  // Summed in 64 bits: left 2147483647 plus width 1 gives 2147483648 and is refused. A negative
  // width gets past the range check, but 100 with -50 gives right 50, an empty rectangle that
  // ScreenRectBitmap turns down.
  int64_t bottom = static_cast<int64_t>(top) + height;
  if (right < INT32_MIN || right > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX) return 0;
  RECT rectangle = {left, top, static_cast<LONG>(right), static_cast<LONG>(bottom)};
  return PictureOfScreenRect(rectangle);
}

REALpicture ScreenshotRectScaledYVK(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

REALpicture ScreenshotDisplayYVK(int32_t index) { return index == 0 ? ScreenshotYVK() : 0; }

HBITMAP ScreenRectBitmap(const RECT& rectangle) {
  if (IsRectEmpty(&rectangle)) return 0;
  MemoryDC display(CreateDCA("DISPLAY", 0, 0, 0));
  if (!display) return 0;
  MemoryDC memory(CreateCompatibleDC(display.get()));
  if (!memory) return 0;
  // Clipping shrinks the capture instead of padding it: left -10 and right 90 give a bitmap 90
  // pixels wide.
  LONG left = rectangle.left < 0 ? 0 : rectangle.left;
  LONG top = rectangle.top < 0 ? 0 : rectangle.top;
  LONG right = rectangle.right;
  LONG bottom = rectangle.bottom;
  LONG screenWidth = GetDeviceCaps(display.get(), HORZRES);
  LONG screenHeight = GetDeviceCaps(display.get(), VERTRES);
  if (right > screenWidth) right = screenWidth;
  if (bottom > screenHeight) bottom = screenHeight;
  // Nothing of the rectangle is on the display.
  if (right <= left || bottom <= top) return 0;
  int32_t width = right - left;
  int32_t height = bottom - top;
  // Made compatible with the display, because a fresh memory context holds a 1 by 1 monochrome
  // bitmap and would yield a monochrome one.
  GdiObject bitmap(CreateCompatibleBitmap(display.get(), width, height));
  if (!bitmap) return 0;
  HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  if (!previous || previous == HGDI_ERROR) return 0;
  BitBlt(memory.get(), 0, 0, width, height, display.get(), left, top, SRCCOPY);
  // GetDIBits needs a bitmap that is not selected into a device context, so it is taken out before
  // it is returned.
  SelectObject(memory.get(), previous);
  return static_cast<HBITMAP>(bitmap.release());
}

uint32_t ScreenPaletteEntryCount(HDC screen) {
  return SystemPaletteEntries(GetDeviceCaps(screen, PLANES), GetDeviceCaps(screen, BITSPIXEL));
}

HPALETTE ScreenPalette() {
  WindowDC screen(0);
  if (!screen.get()) return 0;
  SystemPaletteRecord record;
  memset(&record, 0, sizeof record);
  uint32_t count = ScreenPaletteEntryCount(screen.get());
  record.version = 0x300;
  record.count = static_cast<WORD>(count);
  GetSystemPaletteEntries(screen.get(), 0, count, record.entries);
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&record));
}

// GetDIBits runs twice. The first block holds only the header and colour table and serves to learn
// the image size; it is then grown to the full size and the second call writes the pixels. The
// palette stays selected through both.
HGLOBAL BitmapAsPackedDib(HBITMAP bitmap, HPALETTE palette) {
  BITMAP format;
  if (!bitmap || GetObjectA(bitmap, sizeof format, &format) < static_cast<int>(sizeof format)) return 0;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  BITMAPINFOHEADER header;
  memset(&header, 0, sizeof header);
  header.biSize = kInfoHeaderBytes;
  header.biWidth = format.bmWidth;
  header.biHeight = format.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = PackedDibBitCount(format.bmPlanes, format.bmBitsPixel);
  const uint8_t* headerBytes = reinterpret_cast<const uint8_t*>(&header);
  uint32_t firstBytes;
  if (!PackedDibBytes(kInfoHeaderBytes, DibColourTableBytes(headerBytes, sizeof header), 0, &firstBytes)) return 0;

  WindowDC screen(0);
  if (!screen.get()) return 0;
  // Declared after screen, so it is destroyed first and the old palette goes back while the
  // context is still open.
  SelectedPalette selected(screen.get(), palette);
  GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, firstBytes));
  if (!block) return 0;
  uint32_t totalBytes;
  size_t pixelStart;
  {
    GlobalLockHolder lock(block.get());
    uint8_t* dib = static_cast<uint8_t*>(lock.address());
    if (!dib) return 0;
    memcpy(dib, &header, sizeof header);
    // Without a bits buffer GetDIBits fills in the image size and the colour table.
    GetDIBits(screen.get(), bitmap, 0, format.bmHeight, 0, reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS);
    BITMAPINFOHEADER* filled = reinterpret_cast<BITMAPINFOHEADER*>(dib);
    uint64_t imageBytes = filled->biSizeImage;
    // An image size left at 0 is worked out from the bitmap's dimensions, since the size of the
    // grown block depends on it.
    if (imageBytes == 0) {
      if (!DibRowsBytes(header.biBitCount, format.bmWidth, format.bmHeight, &imageBytes)) return 0;
      filled->biSizeImage = static_cast<DWORD>(imageBytes);
    }
    if (!DibPixelStart(dib, firstBytes, &pixelStart) || !PackedDibBytes(pixelStart, 0, imageBytes, &totalBytes))
      return 0;
  }
  // The lock's scope has ended, so the memory is free to move. If growing fails, the old block is
  // still valid and its holder frees it.
  HGLOBAL grown = GlobalReAlloc(block.get(), totalBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return 0;
  // The old handle must not be freed after a successful GlobalReAlloc, so the holder gives it up
  // before taking the new one.
  block.release();
  block.reset(grown);
  {
    GlobalLockHolder lock(block.get());
    // Locked anew, because growing may have moved the memory and the earlier address no longer
    // counts.
    uint8_t* dib = static_cast<uint8_t*>(lock.address());
    if (!dib) return 0;
    if (!GetDIBits(screen.get(), bitmap, 0, format.bmHeight, dib + pixelStart, reinterpret_cast<BITMAPINFO*>(dib),
                   DIB_RGB_COLORS))
      return 0;
  }
  return block.release();
}

HBITMAP PackedDibAsBitmap(HGLOBAL dib, HPALETTE palette) {
  if (!dib) return 0;
  GlobalLockHolder lock(dib);
  const uint8_t* bytes = static_cast<const uint8_t*>(lock.address());
  if (!bytes) return 0;
  // GlobalSize may report more than was asked for at allocation, so this is an upper bound for the
  // checks, not the exact DIB length.
  size_t size = GlobalSize(dib);
  size_t pixelStart;
  if (!DibPixelStart(bytes, size, &pixelStart) || !DibHoldsPixels(bytes, size)) return 0;
  WindowDC screen(0);
  if (!screen.get()) return 0;
  SelectedPalette selected(screen.get(), palette);
  // CBM_INIT makes GDI fill the new bitmap from the pixels. The bitmap is compatible with the
  // screen, so its depth can differ from that of the DIB.
  return CreateDIBitmap(screen.get(), reinterpret_cast<const BITMAPINFOHEADER*>(bytes), CBM_INIT, bytes + pixelStart,
                        reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS);
}
