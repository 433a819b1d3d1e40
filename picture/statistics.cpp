#include "statistics.h"

#include <string.h>

#include "../frame/services.h"
#include "kernels/statistics.h"
#include "pixels.h"

namespace {
const int kHistogramBytes = 256 * 4;
const int kTableBytes = 256;

// A byref memory block variable: drops the reference it holds and stores the new one (or nil).
void StoreBlock(REALmemoryBlock* variable, REALmemoryBlock block) {
  if (!variable) {
    if (block) REALUnlockObject(block);
    return;
  }
  REALmemoryBlock old = *variable;
  *variable = block;
  if (old) REALUnlockObject(old);
}

// The first 256 bytes of a lookup block, or null when it is nil or shorter.
const uint8_t* TableOf(REALmemoryBlock block) {
  if (!block || memoryBlockGetSize(block) < kTableBytes) return 0;
  return static_cast<const uint8_t*>(memoryBlockGetPtr(block));
}
}  // namespace

int32_t CountColorYVK(REALpicture picture, uint32_t col) {
  OpenSource source(picture);
  if (!source.ok()) return -1;
  return CountColor(source.rows(), col);
}

void CountColorsYVK(REALpicture picture, REALmemoryBlock* red, REALmemoryBlock* blue, REALmemoryBlock* green,
                    int32_t* count) {
  StoreBlock(red, 0);
  StoreBlock(blue, 0);
  StoreBlock(green, 0);
  int32_t result = -1;
  REALmemoryBlock blocks[3] = {0, 0, 0};  // red, blue, green, made in the order of the parameters
  {
    OpenSource source(picture);
    if (source.ok()) {
      for (REALmemoryBlock& block : blocks) block = newMemoryBlock(kHistogramBytes);
      void* counters[3] = {0, 0, 0};
      bool ready = true;
      for (int c = 0; c < 3; ++c) {
        if (blocks[c] && memoryBlockGetSize(blocks[c]) >= kHistogramBytes) counters[c] = memoryBlockGetPtr(blocks[c]);
        ready = ready && counters[c];
      }
      if (ready) {
        // Counted on the stack, then copied: the blocks' storage need not be aligned for 32-bit words.
        uint32_t histograms[3][256];
        memset(histograms, 0, sizeof histograms);
        result = AddChannelHistograms(source.rows(), histograms[0], histograms[2], histograms[1]);
        for (int c = 0; c < 3; ++c) memcpy(counters[c], histograms[c], kHistogramBytes);
      }
    }
  }
  // Stored only now, so that variables passed twice cannot release a block still being filled. Each
  // block made stays assigned even when another could not be made.
  StoreBlock(red, blocks[0]);
  StoreBlock(blue, blocks[1]);
  StoreBlock(green, blocks[2]);
  if (count) *count = result;
}

REALpicture TransformColorsYVK(REALpicture picture, REALmemoryBlock red, REALmemoryBlock blue,
                               REALmemoryBlock green) {
  const uint8_t* redTable = TableOf(red);
  const uint8_t* greenTable = TableOf(green);
  const uint8_t* blueTable = TableOf(blue);
  if (!redTable || !greenTable || !blueTable) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  NewTarget target(source.get().width, source.get().height);
  if (!target.ok() || !TransformColors(source.rows(), redTable, greenTable, blueTable, target.rows())) return 0;
  return target.finish();
}

REALpicture CombinePicturesYVK(REALpicture red, REALpicture blue, REALpicture green) {
  // Opened red, green, blue; the holders close whatever was opened on every path.
  OpenSource r(red);
  if (!r.ok()) return 0;
  OpenSource g(green);
  if (!g.ok()) return 0;
  OpenSource b(blue);
  if (!b.ok()) return 0;
  const int32_t width = r.get().width, height = r.get().height;
  if (g.get().width != width || g.get().height != height || b.get().width != width || b.get().height != height)
    return 0;
  NewTarget target(width, height);
  if (!target.ok() || !CombineChannels(r.rows(), g.rows(), b.rows(), target.rows())) return 0;
  return target.finish();
}
