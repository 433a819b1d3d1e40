#include "modes.h"

namespace {

// What one selection rule asks of a record and how it compares two.
struct Rule {
  bool fitSize;        // the record must be at least width x height
  uint32_t width, height;
  bool matchDepth;     // the record's bits per pixel must share a bit with depthMask
  uint32_t depthMask;
  bool deeperFirst;    // equal sizes: a deeper record wins before a faster one
  bool largest;        // other sizes: replace when no smaller in both dimensions (else no larger)
};

// A 16-bit request compared with 32-bit unsigned record values, as the system's own fields are.
uint32_t Widen(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

bool Qualifies(const ModeRecord& m, const Rule& rule) {
  if (rule.fitSize && (m.dmPelsWidth < rule.width || m.dmPelsHeight < rule.height)) return false;
  if (rule.matchDepth && (m.dmBitsPerPel & rule.depthMask) == 0) return false;
  return true;
}

bool Replaces(const ModeRecord& m, const ModeRecord& best, const Rule& rule) {
  if (m.dmPelsWidth == best.dmPelsWidth && m.dmPelsHeight == best.dmPelsHeight) {
    if (rule.deeperFirst && m.dmBitsPerPel != best.dmBitsPerPel) return m.dmBitsPerPel > best.dmBitsPerPel;
    return m.dmDisplayFrequency > best.dmDisplayFrequency;
  }
  // Both dimensions at once: a record larger in one and smaller in the other never replaces.
  if (rule.largest) return m.dmPelsWidth >= best.dmPelsWidth && m.dmPelsHeight >= best.dmPelsHeight;
  return m.dmPelsWidth <= best.dmPelsWidth && m.dmPelsHeight <= best.dmPelsHeight;
}

int Select(const ModeRecord* modes, int count, const Rule& rule) {
  int best = kNoMode;
  for (int i = 0; modes && i < count; ++i) {
    if (!Qualifies(modes[i], rule)) continue;
    if (best == kNoMode || Replaces(modes[i], modes[best], rule)) best = i;
  }
  return best;
}

}  // namespace

int FindBestMode(const ModeRecord* modes, int count, int16_t width, int16_t height, int16_t depth) {
  Rule rule = {true, Widen(width), Widen(height), true, Widen(depth), false, false};
  return Select(modes, count, rule);
}

int FindBestModeAnyDepth(const ModeRecord* modes, int count, int16_t width, int16_t height) {
  Rule rule = {true, Widen(width), Widen(height), false, 0, true, false};
  return Select(modes, count, rule);
}

int FindLargestMode(const ModeRecord* modes, int count, int16_t depth) {
  Rule rule = {false, 0, 0, true, Widen(depth), false, true};
  return Select(modes, count, rule);
}

int FindLargestModeAnyDepth(const ModeRecord* modes, int count) {
  Rule rule = {false, 0, 0, false, 0, true, true};
  return Select(modes, count, rule);
}

int FindDeviceMode(const ModeRecord* modes, int count, int16_t width, int16_t height, int16_t bitsPerPixel) {
  int found = kNoMode;
  for (int i = 0; modes && i < count; ++i) {
    const ModeRecord& m = modes[i];
    if (m.dmPelsWidth != Widen(width) || m.dmPelsHeight != Widen(height) || m.dmBitsPerPel != Widen(bitsPerPixel))
      continue;
    if (found == kNoMode || m.dmDisplayFrequency < modes[found].dmDisplayFrequency) found = i;
  }
  return found;
}
