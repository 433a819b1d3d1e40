// The selection rules over mode tables: which record each rule keeps, and its ties.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/modes.h"

namespace {

// One mode in the order the brace lists below use: width, height, bits per pixel, refresh rate.
struct M {
  uint32_t width, height, bits, hz;
};

// Expands the short modes into full records in the same order, so an index a rule returns is also
// an index into the case's list.
std::vector<ModeRecord> Table(const std::vector<M>& modes) {
  std::vector<ModeRecord> table(modes.size());
  for (size_t i = 0; i < modes.size(); ++i) {
    // Everything but the four fields set below stays zero, so only size, depth and refresh rate
    // can tell two records apart.
    memset(&table[i], 0, sizeof table[i]);
    table[i].dmPelsWidth = modes[i].width;
    table[i].dmPelsHeight = modes[i].height;
    table[i].dmBitsPerPel = modes[i].bits;
    table[i].dmDisplayFrequency = modes[i].hz;
  }
  return table;
}

enum Rule { kBest, kBestAnyDepth, kLargest, kLargestAnyDepth, kDevice };

// One row of the rule table; the fields are filled by position, so their order must match the rows
// of kCases.
struct Case {
  const char* what;
  Rule rule;
  std::vector<M> modes;
  // A rule that takes no size or depth ignores these, and its rows put 0 there. Being signed
  // 16-bit, they can also carry -1, which as a depth mask has every bit set.
  int16_t width, height, depth;  // as each rule takes them (kDevice: the device's bits per pixel)
  // Index of the record the rule must keep, or -1 when none qualifies.
  int expected;
};

// Runs the case's rule on a freshly built table. The rules return an index rather than a pointer,
// so the table may go when this returns.
int Select(const Case& c) {
  std::vector<ModeRecord> t = Table(c.modes);
  // An empty case gives a count of 0, and then the data pointer must not be read.
  int n = static_cast<int>(t.size());
  switch (c.rule) {
    case kBest: return FindBestMode(t.data(), n, c.width, c.height, c.depth);
    case kBestAnyDepth: return FindBestModeAnyDepth(t.data(), n, c.width, c.height);
    case kLargest: return FindLargestMode(t.data(), n, c.depth);
    case kLargestAnyDepth: return FindLargestModeAnyDepth(t.data(), n);
    case kDevice: return FindDeviceMode(t.data(), n, c.width, c.height, c.depth);
  }
  // Reached only by a value outside Rule; no case expects -2, so such a row fails instead of
  // passing as "none found".
  return -2;
}

// The middle record is the largest and the last is the middle size, so neither "first fit" nor
// "last fit" gives the right answer for 700 x 500.
const std::vector<M> kSizes = {{640, 480, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}};
// The fastest record stands in the middle: 75 replaces 60, then 70 must not replace 75, which
// gives index 1.
const std::vector<M> kRates = {{800, 600, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 70}};
// Size and rate are equal throughout, so depth alone decides. As a mask, 4 meets 15 (8+4+2+1) but
// not 8, hence index 1.
const std::vector<M> kDepths = {{800, 600, 8, 60}, {800, 600, 15, 60}, {800, 600, 16, 60},
                                {800, 600, 24, 60}, {800, 600, 32, 60}};

// The rows copy the lists above while globals are initialized, so those lists must stay defined
// before this array.
const Case kCases[] = {
    // The smallest fitting size: 640 x 480 does not fit, 1024 x 768 comes first, 800 x 600 replaces it.
    {"best: smaller in both dimensions", kBest, kSizes, 700, 500, 32, 2},
    {"best: exact fit", kBest, kSizes, 640, 480, 32, 0},
    {"best: nothing fits", kBest, kSizes, 1025, 500, 32, -1},
    {"best: the fastest of one size", kBest, kRates, 800, 600, 32, 1},
    {"best: equal records keep the first", kBest, {{800, 600, 32, 60}, {800, 600, 32, 60}}, 800, 600, 32, 0},
    {"best: one dimension smaller never replaces", kBest, {{1024, 768, 32, 60}, {1280, 700, 32, 60}}, 800, 600, 32,
     0},
    {"best: negative sizes compare as huge", kBest, kSizes, -1, 0, 32, -1},
    {"best: no size asked", kBest, kSizes, 0, 0, 32, 0},
    // Depth is a mask.
    {"depth 16 takes 16 bits first", kBest, kDepths, 800, 600, 16, 2},
    {"depth 8 takes 8 bits first", kBest, kDepths, 800, 600, 8, 0},
    {"depth 32 takes only 32 bits", kBest, kDepths, 800, 600, 32, 4},
    {"depth 4 takes 15 bits", kBest, kDepths, 800, 600, 4, 1},
    {"depth 64 takes nothing", kBest, kDepths, 800, 600, 64, -1},
    {"depth 16 over 24 bits", kBest, {{800, 600, 24, 60}, {800, 600, 32, 60}}, 800, 600, 16, 0},
    {"depth -1 takes every depth", kLargest, kDepths, 0, 0, -1, 0},
    // Any depth: the deepest of a size, then the fastest.
    {"any depth: deeper before faster", kBestAnyDepth, {{800, 600, 16, 85}, {800, 600, 32, 60}, {800, 600, 32, 75}},
     800, 600, 0, 2},
    {"any depth: shallower never replaces", kBestAnyDepth, {{800, 600, 32, 60}, {800, 600, 16, 85}}, 800, 600, 0,
     0},
    {"any depth: smaller size", kBestAnyDepth, kSizes, 700, 500, 0, 2},
    {"any depth: equal records", kBestAnyDepth, {{800, 600, 32, 60}, {800, 600, 32, 60}}, 1, 1, 0, 0},
    // The largest size.
    {"largest: larger in both dimensions", kLargest, kSizes, 0, 0, 32, 1},
    {"largest: one dimension larger never replaces", kLargest, {{1024, 768, 32, 60}, {1280, 600, 32, 60}}, 0, 0, 32,
     0},
    {"largest: equal sizes replace on the refresh rate", kLargest, kRates, 0, 0, 32, 1},
    {"largest: the depth must match", kLargest, {{1280, 1024, 8, 60}, {1024, 768, 32, 60}}, 0, 0, 32, 1},
    {"largest any depth: deepest of the size", kLargestAnyDepth, {{1024, 768, 32, 60}, {1024, 768, 8, 85}}, 0, 0, 0,
     0},
    {"largest any depth: order decides", kLargestAnyDepth, {{1280, 600, 32, 60}, {1024, 768, 32, 60}}, 0, 0, 0, 0},
    {"largest: empty table", kLargestAnyDepth, {}, 0, 0, 0, -1},
    // The device's mode: exact size and depth, the lowest refresh rate, the first on equal rates.
    {"device: lowest rate", kDevice, kRates, 800, 600, 32, 0},
    {"device: lowest rate later", kDevice, {{800, 600, 32, 75}, {800, 600, 32, 70}, {800, 600, 32, 72}}, 800, 600,
     32, 1},
    {"device: equal rates keep the first", kDevice, {{800, 600, 32, 60}, {800, 600, 32, 60}}, 800, 600, 32, 0},
    {"device: the depth must be equal", kDevice, kDepths, 800, 600, 24, 3},
    {"device: no such mode", kDevice, kDepths, 800, 600, 12, -1},
};

TEST(ModeSelection, Rules) {
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
  // names the one that failed.
  for (const Case& c : kCases) EXPECT_EQ(Select(c), c.expected) << c.what;
}

}  // namespace
