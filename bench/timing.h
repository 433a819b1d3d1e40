// Timing for the benchmark programs: a millisecond clock and the best of several calls.
#pragma once
#include <windows.h>

#include <functional>

inline double Milliseconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best time of `runs` calls, after one warm-up call unless told otherwise; a negative result when a
// call fails.
inline double BestOf(int runs, const std::function<bool()>& call, bool warmUp = true) {
  if (warmUp && !call()) return -1;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    double t0 = Milliseconds();
    bool ok = call();
    double t = Milliseconds() - t0;
    if (!ok) return -1;
    if (t < best) best = t;
  }
  return best;
}
