// Screen capture, desktop painting and Win32 bitmaps of pictures, over packed DIBs in movable global memory.
#pragma once
#include <windows.h>

#include "../frame/records.h"

// Method of graphics.
void PaintDesktopYVK(REALgraphics graphics);
// Method of Picture: a Win32 bitmap of the picture that the caller owns and deletes, or 0.
int32_t MakeHBITMAPYVK(REALpicture picture);

// Global methods.
REALpicture ScreenshotYVK();
REALpicture ScreenshotRectYVK(int32_t left, int32_t top, int32_t width, int32_t height);
REALpicture ScreenshotRectScaledYVK(int32_t left, int32_t top, int32_t width, int32_t height, int32_t destWidth,
                                    int32_t destHeight);
REALpicture ScreenshotDisplayYVK(int32_t index);

// The primary display's pixels inside the rectangle, clipped to the display; 0 when nothing is left.
HBITMAP ScreenRectBitmap(const RECT& rectangle);
// A logical palette of the screen's system palette entries.
HPALETTE ScreenPalette();
// Entries of the system palette asked for on this screen (at most 256).
uint32_t ScreenPaletteEntryCount(HDC screen);
// The bitmap as a packed DIB of 1, 4, 8 or 24 bits in a new movable block, or 0; a null palette is the
// stock default palette.
HGLOBAL BitmapAsPackedDib(HBITMAP bitmap, HPALETTE palette);
// A device-dependent bitmap of the screen made from a packed DIB, or 0 when the block does not hold it.
HBITMAP PackedDibAsBitmap(HGLOBAL dib, HPALETTE palette);
