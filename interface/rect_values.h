// Rectangles and points with integer or double coordinates. A rectangle stores its edges top, bottom,
// left, right; width and height are derived and may be negative. Integer sums wrap around at 32 bits,
// computed in unsigned arithmetic so that no overflow is undefined.
#pragma once
#include <stdint.h>

inline int32_t Sum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Difference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline double Sum(double a, double b) { return a + b; }
inline double Difference(double a, double b) { return a - b; }

// Instance data of the rectangle classes, in this order.
template <typename T>
struct RectOf {
  T top, bottom, left, right;
};
// Instance data of the point classes.
template <typename T>
struct PointOf {
  T x, y;
};

typedef RectOf<int32_t> IntegerRect;
typedef RectOf<double> DoubleRect;
typedef PointOf<int32_t> IntegerPoint;
typedef PointOf<double> DoublePoint;

template <typename T>
RectOf<T> RectFromSize(T left, T top, T width, T height) {
  RectOf<T> r;
  r.top = top;
  r.bottom = Sum(top, height);
  r.left = left;
  r.right = Sum(left, width);
  return r;
}

template <typename T>
T Width(const RectOf<T>& r) { return Difference(r.right, r.left); }
template <typename T>
T Height(const RectOf<T>& r) { return Difference(r.bottom, r.top); }

// Assigning a width or height moves the right or bottom edge; left and top stay.
template <typename T>
void SetWidth(RectOf<T>& r, T width) { r.right = Sum(r.left, width); }
template <typename T>
void SetHeight(RectOf<T>& r, T height) { r.bottom = Sum(r.top, height); }

template <typename T>
void Move(RectOf<T>& r, T dx, T dy) {
  r.left = Sum(r.left, dx);
  r.right = Sum(r.right, dx);
  r.top = Sum(r.top, dy);
  r.bottom = Sum(r.bottom, dy);
}

template <typename T>
void Move(PointOf<T>& p, T dx, T dy) {
  p.x = Sum(p.x, dx);
  p.y = Sum(p.y, dy);
}
