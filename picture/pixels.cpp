/*
 * Gives read access to the pixels of a host picture and builds new 32-bit pictures to write into.
 * Opening locks the picture's description, then its global memory, and records row pointers;
 * closing undoes these steps in reverse. A picture that is not a 32-bit DIB is read through a
 * 32-bit clone. A target goes from creation either to finishing, which hands the picture over, or
 * to discarding, which drops it; both go through UnlockTarget.
 */
#include "pixels.h"

#include <string.h>
#include <windows.h>

#include "../frame/holders.h"
#include "../frame/services.h"

namespace {
const size_t kHeaderBytes = 40;  // BITMAPINFOHEADER

uint16_t HeaderBitCount(const uint8_t* header) {
  uint16_t bits;
  memcpy(&bits, header + 14, 2);
  return bits;
}

uint32_t HeaderCompression(const uint8_t* header) {
  uint32_t compression;
  memcpy(&compression, header + 16, 4);
  return compression;
}

// Bytes of a stored row, rounded up to 4; 0 when the size does not fit in 32 bits.
int32_t StoredRowBytes(int32_t width, uint32_t bitCount) {
  // The width must be positive, as the cast would turn a negative one into a huge value; both
  // callers check first. Three pixels at 24 bits give 72 + 31 = 103, 103 / 32 = 3, so 12 bytes.
  uint64_t bytes = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  return bytes > 0x7FFFFFFF ? 0 : static_cast<int32_t>(bytes);
}

bool FitsIn32Bits(int32_t rowBytes, int32_t height) {
  // The product is taken in 64 bits so it cannot wrap: 20000 rows of 120000 bytes give 2400000000,
  // above 0x7FFFFFFF, and are refused.
  return static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height) + kHeaderBytes <= 0x7FFFFFFF;
}
}  // namespace

bool OpenPixelSource(PixelSource& source, REALpicture picture, bool convert) {
  memset(&source, 0, sizeof source);
  if (!picture) return false;
  lockPictureDescription(picture, &source.description);
  source.lockedPicture = picture;
  const PictureDescription& d = source.description;
  uint8_t* memory = 0;
  if (d.descriptionType == kDibDescription && d.handle) memory = static_cast<uint8_t*>(GlobalLock(d.handle));
  if (memory && HeaderBitCount(memory) == 32 && d.width > 0 && d.height > 0) {
    int32_t rowBytes = StoredRowBytes(d.width, 32);
    if (rowBytes && FitsIn32Bits(rowBytes, d.height)) {
      source.depth = 32;
      source.rowBytes = rowBytes;
      source.width = d.width;
      source.height = d.height;
      source.bits = memory + kHeaderBytes;
      // DIB rows are stored bottom-up, so the top image row is the last one stored: with 3 by 2
      // pixels a row takes 12 bytes and row is bits + 12.
      source.row = source.bits + static_cast<ptrdiff_t>(rowBytes) * (d.height - 1);
      REALLockObject(picture);
      source.picture = picture;
      return true;
    }
  }
  if (memory) GlobalUnlock(d.handle);
  unlockPictureDescription(picture);
  source.lockedPicture = 0;
  // This ends the recursion: the call for the clone passes convert as false, so a clone that
  // cannot be opened gives false instead of another clone.
  if (!convert) return false;
  ObjectRef clone(CloneTo32Bit(picture));
  if (!clone) return false;
  // The source's own reference keeps the clone alive until it is closed.
  return OpenPixelSource(source, clone.get(), false);
}

void ClosePixelSource(PixelSource& source) {
  if (source.lockedPicture) {
    // bits is set only by a successful open, so it tells whether the global lock is still held.
    if (source.bits && source.description.handle) GlobalUnlock(source.description.handle);
    unlockPictureDescription(source.lockedPicture);
    // Cleared so that a second close does nothing: PictureFrom closes early and the OpenSource
    // destructor closes again.
    source.lockedPicture = 0;
    source.bits = source.row = 0;
  }
  // Dropped last, because for a clone this may be the final reference, and the locks above belong
  // to that picture.
  if (source.picture) {
    REALUnlockObject(source.picture);
    source.picture = 0;
  }
}

bool CreatePixelTarget(PixelTarget& target, int32_t width, int32_t height) {
  memset(&target, 0, sizeof target);
  if (width <= 0 || height <= 0) return false;
  int32_t rowBytes = StoredRowBytes(width, 32);
  if (!rowBytes || !FitsIn32Bits(rowBytes, height)) return false;
  REALpicture picture = newPicture(width, height, 32);
  if (!picture) return false;
  PictureDescription d;
  memset(&d, 0, sizeof d);
  lockPictureDescription(picture, &d);
  // Recorded before the checks below, so DiscardPixelTarget can undo the lock and drop the picture
  // if one of them fails.
  target.picture = picture;
  target.locked = 1;
  uint8_t* memory = 0;
  if (d.descriptionType == kDibDescription && d.handle) memory = static_cast<uint8_t*>(GlobalLock(d.handle));
  if (memory) target.memory = d.handle;
  if (!memory || HeaderCompression(memory) != 0 || HeaderBitCount(memory) != 32) {
    DiscardPixelTarget(target);
    return false;
  }
  target.rowBytes = StoredRowBytes(width, HeaderBitCount(memory));
  target.width = width;
  target.height = height;
  target.bits = memory + kHeaderBytes;
  target.row = target.bits + static_cast<ptrdiff_t>(target.rowBytes) * (height - 1);
  return true;
}

namespace {
void UnlockTarget(PixelTarget& target) {
  if (target.memory) GlobalUnlock(target.memory);
  target.memory = 0;
  if (target.locked && target.picture) unlockPictureDescription(target.picture);
  target.locked = 0;
  target.row = target.bits = 0;
}
}  // namespace

REALpicture FinishPixelTarget(PixelTarget& target) {
  // Row pointers taken from the target are dead after this, so all writing has to be done before.
  UnlockTarget(target);
  REALpicture picture = target.picture;
  target.picture = 0;
  return picture;
}

void DiscardPixelTarget(PixelTarget& target) {
  UnlockTarget(target);
  if (target.picture) REALUnlockObject(target.picture);
  target.picture = 0;
}

REALpicture CloneTo32Bit(REALpicture picture) {
  if (!picture) return 0;
  DescriptionLock lock(picture);
  const PictureDescription& d = lock.description();
  REALpicture clone = newPicture(d.width, d.height, 32);
  if (clone) {
    ObjectRef graphics(pluginPictureGraphicsGetter(clone));
    if (graphics) {
      Rect16 bounds = {0, 0, static_cast<int16_t>(d.height), static_cast<int16_t>(d.width)};
      drawPicturePrimitive(REALGraphicsDC(graphics.get()), picture, &bounds, 0);
    }
  }
  return clone;
}

REALpicture PictureFromPackedDib(void* dib) {
  // Null passes through, so callers can hand over the result of a failed conversion unchecked.
  if (!dib) return 0;
  REALpicture picture = REALBuildPictureFromDIB(dib, 1);
  if (!picture) GlobalFree(dib);
  return picture;
}
