/*
 * Splits the two style string formats into plain structs, reading bytes through a Cursor. Mac runs
 * have a fixed size and are reached by index, within the limit MacStyleRunCount sets; Windows
 * records vary in length, so ReadWinStyleRecord must be called in sequence, each call starting
 * where the last one stopped.
 */
#include "style_decode.h"

namespace {

// A read cursor that fails, instead of reading past the end, when fewer bytes remain than asked.
struct Cursor {
  const uint8_t* bytes;
  size_t length;
  size_t position;
  bool Has(size_t n) const { return n <= length - position; }
  // The Get methods check nothing: the caller must first have tested the length or called Has.
  uint8_t Get8() { return bytes[position++]; }
  uint16_t Get16() {
    uint16_t v = static_cast<uint16_t>((bytes[position] << 8) | bytes[position + 1]);
    position += 2;
    return v;
  }
  uint32_t Get32() {
    uint32_t hi = Get16();
    return (hi << 16) | Get16();
  }
};

uint32_t Clip(int64_t value, uint32_t low, uint32_t high) {
  // The 64-bit signed value makes a negative offset compare as below low, so -5 gives low and not
  // high.
  return value < low ? low : value > high ? high : static_cast<uint32_t>(value);
}

int32_t MacFirstByte(const uint8_t* styles, uint32_t j) {
  Cursor c{styles, kMacStyleCountBytes + kMacStyleRunBytes * (j + 1), kMacStyleCountBytes + kMacStyleRunBytes * j};
  return static_cast<int32_t>(c.Get32());
}

}  // namespace

uint32_t MacStyleRunCount(const uint8_t* styles, size_t length) {
  if (!styles || length < kMacStyleMinimumBytes) return 0;
  Cursor c{styles, length, 0};
  uint32_t stored = c.Get16();
  // With 45 bytes, 43 follow the count, which is two whole records; a stored count of 5 then gives
  // 2.
  size_t whole = (length - kMacStyleCountBytes) / kMacStyleRunBytes;
  return stored < whole ? stored : static_cast<uint32_t>(whole);
}

MacStyleRun MacStyleRunAt(const uint8_t* styles, size_t length, uint32_t j, size_t textLength) {
  MacStyleRun run = {};
  const uint32_t count = MacStyleRunCount(styles, length);
  if (j >= count) return run;
  Cursor c{styles, length, kMacStyleCountBytes + static_cast<size_t>(kMacStyleRunBytes) * j};
  run.firstByte = static_cast<int32_t>(c.Get32());
  run.lineHeight = c.Get16();
  c.Get16();  // ascent
  run.fontNumber = c.Get16();
  run.face = c.Get8();
  c.Get8();  // filler
  run.fontSize = c.Get16();
  run.red = c.Get16();
  run.green = c.Get16();
  run.blue = c.Get16();
  const uint32_t textEnd = textLength > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(textLength);
  run.textStart = Clip(run.firstByte, 0, textEnd);
  // If this run starts at byte 6 and the next at 2, the end is raised to 6 and the run is empty.
  run.textEnd = j + 1 == count ? textEnd : Clip(MacFirstByte(styles, j + 1), run.textStart, textEnd);
  return run;
}

bool ReadWinStyleRecord(const uint8_t* styles, size_t length, size_t* position, WinStyleRecord* record) {
  if (!styles || *position >= length) return false;
  Cursor c{styles, length, *position};
  // Filled locally, so a record cut short leaves the caller's record and position as they were.
  WinStyleRecord r = {};
  r.flags = c.Get8();
  if (r.flags & kWinFlagFontName) {
    if (!c.Has(1)) return false;
    r.hasFontName = true;
    r.fontNameLength = c.Get8();
    if (!c.Has(r.fontNameLength)) return false;
    r.fontName = styles + c.position;
    c.position += r.fontNameLength;
  }
  if (r.flags & kWinFlagColor) {
    if (!c.Has(3)) return false;
    r.hasColor = true;
    for (uint8_t& byte : r.color) byte = c.Get8();
  }
  if (!c.Has(1)) return false;
  r.fontSize = c.Get8();
  *record = r;
  *position = c.position;
  return true;
}

size_t WinStyleRecordCount(const uint8_t* styles, size_t length) {
  size_t count = 0, position = 0;
  WinStyleRecord record;
  while (ReadWinStyleRecord(styles, length, &position, &record)) ++count;
  return count;
}

uint32_t ColorFromComponents(int32_t red, int32_t green, int32_t blue) {
  // Arithmetic shifts, done on unsigned words so that no component can overflow.
  uint32_t r = static_cast<uint32_t>(red >> 8) << 16;
  // The high byte of green already lies at bits 8 to 15: 0x6666 becomes 0x6600 without a shift.
  uint32_t g = static_cast<uint32_t>(green) & ~0xFFu;
  uint32_t b = static_cast<uint32_t>(blue >> 8);
  return r | g | b;
}
