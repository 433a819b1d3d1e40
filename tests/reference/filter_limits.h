// The rectangle of a filter class run, as the filters describe it: a negative MinX or MinY counts as 0,
// and MaxX (MaxY) is the limit only when MinX < MaxX < width (MinY < MaxY < height).
#pragma once

namespace filters_reference {

struct Limits {
  int minX, minY, xl, yl;
};

inline Limits FilterLimits(int minX, int minY, int maxX, int maxY, int width, int height) {
  Limits l;
  l.minX = minX < 0 ? 0 : minX;
  l.minY = minY < 0 ? 0 : minY;
  l.xl = (l.minX < maxX && maxX < width) ? maxX : width;
  l.yl = (l.minY < maxY && maxY < height) ? maxY : height;
  return l;
}

}  // namespace filters_reference
