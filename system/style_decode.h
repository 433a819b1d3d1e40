// Decoding of the two style string formats into plain runs, over byte spans only (no host), so that
// it builds and is tested natively too.
//
// Mac style scrap, big-endian: a 16-bit run count, then 20-byte run records (first text byte, line
// height, ascent, font number, face, filler, font size, red, green, blue).
// Windows form: one record per text byte, no header: flags, [name length, name], [3 colour bytes], size.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
  kMacStyleCountBytes = 2,
  kMacStyleRunBytes = 20,
  kMacStyleMinimumBytes = kMacStyleCountBytes + kMacStyleRunBytes,
};

// Face bits of a Mac run; the first three are also the Windows flags.
enum : uint8_t {
  kFaceBold = 1,
  kFaceItalic = 2,
  kFaceUnderline = 4,
  kFaceOutline = 8,
  kFaceShadow = 16,
  kFaceCondense = 32,
  kFaceExtend = 64,
};
enum : uint8_t { kWinFlagFontName = 8, kWinFlagColor = 16, kWinStyleMask = 7 };

struct MacStyleRun {
  int32_t firstByte;  // as stored, possibly outside the text
  uint16_t lineHeight;
  uint16_t fontNumber;
  uint8_t face;
  uint16_t fontSize;
  uint16_t red, green, blue;
  // The bytes of the text the run covers, always inside the text: textStart <= textEnd <= text length.
  uint32_t textStart, textEnd;
};

// The number of run records to decode: the stored count, but no more than the whole records that
// follow it. 0 for a style string shorter than one count and one record.
uint32_t MacStyleRunCount(const uint8_t* styles, size_t length);
// Run j (below MacStyleRunCount) of a style string over a text of textLength bytes. A run reaches up
// to the next run's first byte, the last one to the end of the text; ranges are clipped to the text.
MacStyleRun MacStyleRunAt(const uint8_t* styles, size_t length, uint32_t j, size_t textLength);

struct WinStyleRecord {
  uint8_t flags;
  bool hasFontName;
  const uint8_t* fontName;  // fontNameLength bytes inside the style string
  uint8_t fontNameLength;
  bool hasColor;
  uint8_t color[3];  // as stored: red, blue, green
  uint8_t fontSize;
};

// Reads the record that starts at *position and moves *position past it. False, with *position
// unchanged, when no whole record starts there.
bool ReadWinStyleRecord(const uint8_t* styles, size_t length, size_t* position, WinStyleRecord* record);
// The number of whole records from the start of the style string; a truncated last record is not counted.
size_t WinStyleRecordCount(const uint8_t* styles, size_t length);

// A colour 0x00RRGGBB from 16-bit components: their high bytes.
uint32_t ColorFromComponents(int32_t red, int32_t green, int32_t blue);
