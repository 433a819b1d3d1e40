// Helpers shared by the vector variants of the filter kernels (blend, tint, sepia, colour matrix, 3D
// lookup, convolution, line maps and levels). Everything here has internal linkage: the file is
// compiled once per instruction set, and the copies must never be merged.
#pragma once
#include <stdint.h>
#include <xmmintrin.h>

#include "support.h"

namespace {

// The pixels of one row of a rectangle, split into a head done one pixel at a time, a body of whole
// vectors of `step` pixels, and a tail. With `align` (a power of two, in bytes) the body starts at an
// address of the target row aligned to it, as streaming stores need.
struct RowSplit {
  int32_t head, body, tail;
};

inline RowSplit SplitRow(const uint32_t* targetRow, int32_t x0, int32_t x1, int32_t step, uintptr_t align) {
  RowSplit s = {0, 0, 0};
  const int32_t n = x1 - x0;
  if (n <= 0) return s;
  if (align > 4) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(targetRow + x0);
    // Pixels until the next aligned address; a row whose words are not 4-byte aligned never gets there.
    int32_t head = static_cast<int32_t>(((align - (address & (align - 1))) & (align - 1)) / 4);
    if ((address & 3) != 0) head = n;
    s.head = head < n ? head : n;
  }
  s.body = (n - s.head) / step * step;
  s.tail = n - s.head - s.body;
  return s;
}

// Streaming stores pay off once the target no longer fits in the caches: they skip reading the target
// lines before writing them. Below this many pixels a rectangle is written through the caches.
const int64_t kStreamPixels = 1 << 20;

inline bool StreamRect(const PixelRect& r) {
  return static_cast<int64_t>(r.x1 - r.x0) * (r.y1 - r.y0) >= kStreamPixels;
}

// Loads this far ahead of the pixels being worked on, requested in advance, keep the memory busy while the
// vectors compute: on large pictures the hardware prefetcher alone leaves a good part of the bandwidth
// unused. A prefetch past the end of a row or picture is harmless (it never faults).
const int32_t kPrefetchBytes = 1024;
// The light filters (sepia, the blend) do so little per pixel that they run ahead further: 4 KiB
// measured about 15 % faster than 1 KiB for the blend and 10 % for sepia.
const int32_t kLightPrefetchBytes = 4096;

template <int32_t kAhead = kPrefetchBytes>
inline void PrefetchAhead(const void* p) {
  _mm_prefetch(static_cast<const char*>(p) + kAhead, _MM_HINT_T0);
}

// The first kPrefetchBytes of the row worked on next, requested while the current row is worked on: the
// hardware prefetcher does not follow a jump from the end of one row to the start of the next.
inline void PrefetchRowStart(const void* row) {
  for (int32_t i = 0; i < kPrefetchBytes; i += 64) _mm_prefetch(static_cast<const char*>(row) + i, _MM_HINT_T0);
}

inline PixelRect RowRect(int32_t x0, int32_t y, int32_t count) { return PixelRect{x0, y, x0 + count, y + 1}; }

// The rows of a rectangle filter: in each row the pixels before and after the body go through
// plain(row rectangle), the body through vector(source pixels, target pixels) kStep pixels at a time,
// starting at a target address aligned to kAlign (0: anywhere) for the streaming stores; the next
// row's start and the pixels kAhead bytes ahead are prefetched.
template <int32_t kStep, uintptr_t kAlign, int32_t kAhead = kPrefetchBytes, class Plain, class Vector>
inline void FilterRectRows(const PixelRows& source, const PixelRect& rect, const PixelRows& target, Plain plain,
                           Vector vector) {
  for (int32_t i = rect.y0; i < rect.y1; ++i) {
    const int32_t y = RowUpward(source, rect.y0, rect.y1, i);
    const uint32_t* s = source.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, rect.x0, rect.x1, kStep, kAlign);
    if (i + 1 < rect.y1) PrefetchRowStart(source.Row(RowUpward(source, rect.y0, rect.y1, i + 1)) + rect.x0);
    int32_t x = rect.x0;
    if (split.head) plain(RowRect(x, y, split.head));
    x += split.head;
    for (const int32_t end = x + split.body; x < end; x += kStep) {
      PrefetchAhead<kAhead>(s + x);
      vector(s + x, t + x);
    }
    if (split.tail) plain(RowRect(x, y, split.tail));
  }
}

// The same walk over whole rows of two pictures into a third of their size, for the blends: the head
// and tail of each row through plain(row rectangle), the body through vector(source pixels, second
// source pixels, target pixels).
template <int32_t kStep, uintptr_t kAlign, int32_t kAhead = kPrefetchBytes, class Plain, class Vector>
inline void FilterPairRows(const PixelRows& source, const PixelRows& second, const PixelRows& target, Plain plain,
                           Vector vector) {
  for (int32_t i = 0; i < target.height; ++i) {
    const int32_t y = RowUpward(source, i);
    const uint32_t* s = source.Row(y);
    const uint32_t* d = second.Row(y);
    uint32_t* t = target.Row(y);
    const RowSplit split = SplitRow(t, 0, target.width, kStep, kAlign);
    if (i + 1 < target.height) {
      const int32_t next = RowUpward(source, i + 1);
      PrefetchRowStart(source.Row(next));
      PrefetchRowStart(second.Row(next));
    }
    int32_t x = 0;
    if (split.head) plain(RowRect(x, y, split.head));
    x += split.head;
    for (const int32_t end = x + split.body; x < end; x += kStep) {
      PrefetchAhead<kAhead>(s + x);
      PrefetchAhead<kAhead>(d + x);
      vector(s + x, d + x, t + x);
    }
    if (split.tail) plain(RowRect(x, y, split.tail));
  }
}

// `count` pixels of row y from column x on, as a picture of one row, for kernels without a rectangle.
inline PixelRows RowView(const PixelRows& rows, int32_t x, int32_t y, int32_t count) {
  return PixelRows{reinterpret_cast<uint8_t*>(rows.Row(y) + x), rows.rowBytes, count, 1};
}

}  // namespace
