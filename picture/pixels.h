// Pixel access to host pictures: a source opened for reading, a new target written until finished.
#pragma once
#include "../frame/records.h"
#include "rows.h"

struct PixelSource {
  uint8_t* row;        // image row 0, the top row (the last stored row)
  uint8_t* bits;       // first pixel byte: the bottom image row
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t depth;       // 32 once open
  REALpicture lockedPicture;
  REALpicture picture;  // the reference the source holds
  PictureDescription description;
};

struct PixelTarget {
  uint8_t* row;
  uint8_t* bits;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  REALpicture picture;
  int32_t locked;
  void* memory;         // the locked global memory block
};

bool OpenPixelSource(PixelSource& source, REALpicture picture, bool convert);
void ClosePixelSource(PixelSource& source);
bool CreatePixelTarget(PixelTarget& target, int32_t width, int32_t height);
REALpicture FinishPixelTarget(PixelTarget& target);
void DiscardPixelTarget(PixelTarget& target);
REALpicture CloneTo32Bit(REALpicture picture);
// A host picture that takes over a packed DIB in movable global memory; when the host makes none, the
// memory is freed here, so it never leaks.
REALpicture PictureFromPackedDib(void* dib);

// The accessors' pixels as kernel rows.
inline PixelRows Rows(const PixelSource& s) { return PixelRows{s.row, s.rowBytes, s.width, s.height}; }
inline PixelRows Rows(const PixelTarget& t) { return PixelRows{t.row, t.rowBytes, t.width, t.height}; }

// Scope holders: a source closed and a target discarded on every path that does not finish it.
class OpenSource {
 public:
  explicit OpenSource(REALpicture picture) { ok_ = OpenPixelSource(source_, picture, true); }
  ~OpenSource() { ClosePixelSource(source_); }
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  bool ok() const { return ok_; }
  const PixelSource& get() const { return source_; }
  PixelRows rows() const { return Rows(source_); }
  void close() { ClosePixelSource(source_); }

 private:
  PixelSource source_;
  bool ok_;
};

class NewTarget {
 public:
  NewTarget(int32_t width, int32_t height) { ok_ = CreatePixelTarget(target_, width, height); }
  ~NewTarget() {
    if (ok_) DiscardPixelTarget(target_);
  }
  NewTarget(const NewTarget&) = delete;
  NewTarget& operator=(const NewTarget&) = delete;
  bool ok() const { return ok_; }
  const PixelTarget& get() const { return target_; }
  PixelRows rows() const { return Rows(target_); }
  REALpicture finish() {
    if (!ok_) return 0;
    ok_ = false;
    return FinishPixelTarget(target_);
  }

 private:
  PixelTarget target_;
  bool ok_;
};
