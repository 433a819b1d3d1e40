// Pixel access to host pictures: a source opened for reading, a new target written until finished.
#pragma once
#include "../frame/records.h"
#include "kernels/support.h"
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

// Opens picture, makes a new picture of its size (width and height swapped if swapsSize), lets
// write(source rows, target rows) fill it, closes the source and hands the new picture over; nil when
// there is no picture, it cannot be opened or no target can be made.
template <typename Write>
REALpicture PictureFrom(REALpicture picture, bool swapsSize, Write write) {
  if (!picture) return 0;
  OpenSource source(picture);
  if (!source.ok()) return 0;
  const PixelRows rows = source.rows();
  NewTarget target(swapsSize ? rows.height : rows.width, swapsSize ? rows.width : rows.height);
  if (!target.ok()) return 0;
  write(rows, target.rows());
  source.close();
  return target.finish();
}

// The run of the filters that work on a rectangle of their source: opens the instance's SourcePicture,
// makes a target of its size and lets filter(source rows, rectangle, target rows) write it. The
// finished picture goes to *result; false, with nothing made, when there is no source, it cannot be
// opened or no target can be made.
template <typename Data, typename Filter>
bool FilterRectangle(const Data& data, Filter filter, REALpicture* result) {
  if (!data.SourcePicture) return false;
  OpenSource source(data.SourcePicture);
  if (!source.ok()) return false;
  const int32_t width = source.get().width, height = source.get().height;
  NewTarget target(width, height);
  if (!target.ok()) return false;
  filter(source.rows(), FilterRect(data.MinX, data.MinY, data.MaxX, data.MaxY, width, height), target.rows());
  *result = target.finish();
  return true;
}
