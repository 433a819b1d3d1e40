// Rectangles and points: factories, derived sizes, assignments and moves, with 32-bit wrap-around and
// the doubles' NaN, infinities and huge values.
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "interface_test.h"

namespace {
// Drives the rectangle and point classes through the host, as a program would: objects come from
// the global factories, are changed by property assignments and Move, and are read back property
// by property. Methods are named by their full declarations, so these strings have to match what
// the plug-in registers. Two helpers read a rectangle's six properties into a vector, and the
// tables list their expected values in that same order. The suites are aliases of one fixture,
// RectTest, and so share its set-up under separate names.
const char kMakeIntegerRect[] =
    "MakeIntegerRectYVK(left as integer, top as integer, width as integer, height as integer) as IntegerRectYVK";
const char kMakeDoubleRect[] =
    "MakeDoubleRectYVK(left as double, top as double, width as double, height as double) as DoubleRectYVK";
const char kMakeIntegerPoint[] = "MakeIntegerPointYVK(x as integer, y as integer) as IntegerPointYVK";
const char kMakeDoublePoint[] = "MakeDoublePointYVK(x as double, y as double) as DoublePointYVK";
const char kMoveInteger[] = "Move(deltax as integer, deltay as integer)";

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Left, Top, Right, Bottom, Width, Height as the properties read them.
std::vector<int32_t> IntegerRect(REALobject r) {
  std::vector<int32_t> v;
  for (const char* p : {"Left", "Top", "Right", "Bottom", "Width", "Height"}) v.push_back(host::Get(r, p).integer());
  return v;
}

// Doubles compared so that NaN equals NaN.
struct D {
  double v;
  // Plain == is false for two NaNs, which would fail rows that expect NaN. Infinities compare
  // equal as they are.
  bool operator==(const D& o) const { return (std::isnan(v) && std::isnan(o.v)) || v == o.v; }
};
// GoogleTest finds this overload by argument type and prints the number in a failed comparison
// instead of raw bytes.
void PrintTo(const D& d, std::ostream* os) { *os << d.v; }

std::vector<D> DoubleRect(REALobject r) {
  std::vector<D> v;
  // The same order as in IntegerRect above; the rows of expected values rely on it.
  for (const char* p : {"Left", "Top", "Right", "Bottom", "Width", "Height"}) v.push_back({host::Get(r, p).dbl});
  return v;
}

Held MakeIntegerRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  // A factory that gives nil leaves the Held empty, so tests check get() where that matters.
  return Held(host::CallGlobal(kMakeIntegerRect, {left, top, width, height}).object());
}

Held MakeDoubleRect(double left, double top, double width, double height) {
  return Held(host::CallGlobal(kMakeDoubleRect, {left, top, width, height}).object());
}

using IntegerRects = RectTest;

TEST_F(IntegerRects, MakeGivesEdgesAndSizes) {
  struct Case {
    int32_t left, top, width, height;
    std::vector<int32_t> expected;  // Left, Top, Right, Bottom, Width, Height
  } cases[] = {
      {10, 20, 30, 40, {10, 20, 40, 60, 30, 40}},
      {0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},                  // empty
      {-5, -7, -10, -20, {-5, -7, -15, -27, -10, -20}},  // negative: inverted edges
      // Sums past 32 bits wrap around; the sizes read back unchanged.
      {INT_MAX, INT_MIN, 1, -1, {INT_MAX, INT_MIN, INT_MIN, INT_MAX, 1, -1}},
      {INT_MIN, INT_MAX, INT_MAX, INT_MAX, {INT_MIN, INT_MAX, -1, -2, INT_MAX, INT_MAX}},
  };
  // The fourth row shows why sizes survive wrap-around: INT_MAX + 1 gives INT_MIN as the right
  // edge, and INT_MIN - INT_MAX wraps back to the width 1.
  for (const Case& c : cases) {
    Held r = MakeIntegerRect(c.left, c.top, c.width, c.height);
    ASSERT_NE(r.get(), nullptr);
    EXPECT_EQ(IntegerRect(r), c.expected) << c.left << " " << c.top << " " << c.width << " " << c.height;
  }
}

TEST_F(IntegerRects, AssignmentsMoveOnlyTheirEdge) {
  struct Case {
    const char* property;
    int32_t value;
    std::vector<int32_t> expected;  // from the rectangle 10, 20, 30, 40
  } cases[] = {
      {"Width", 5, {10, 20, 15, 60, 5, 40}},
      {"Width", -5, {10, 20, 5, 60, -5, 40}},
      {"Height", 0, {10, 20, 40, 20, 30, 0}},
      {"Height", -100, {10, 20, 40, -80, 30, -100}},
      {"Left", 100, {100, 20, 40, 60, -60, 40}},
      {"Top", 61, {10, 61, 40, 60, 30, -1}},
      {"Right", -1, {10, 20, -1, 60, -11, 40}},
      {"Bottom", 20, {10, 20, 40, 20, 30, 0}},
      // Right = Left + Width wraps; Width still reads what was assigned.
      {"Width", INT_MAX, {10, 20, INT_MIN + 9, 60, INT_MAX, 40}},
      {"Height", INT_MIN, {10, 20, 40, INT_MIN + 20, 30, INT_MIN}},
      // A width past 32 bits from the edges themselves wraps too.
      {"Left", INT_MIN, {INT_MIN, 20, 40, 60, INT_MIN + 40, 40}},
  };
  // Assigning a size moves the right or bottom edge; assigning an edge leaves the opposite one in
  // place and so changes the size. Left = 100 with the right edge at 40 gives the width -60. Left
  // = INT_MIN gives 40 + 2^31, which wraps to INT_MIN + 40.
  for (const Case& c : cases) {
    // A new rectangle for each row, so that no assignment carries over into the next.
    Held r = MakeIntegerRect(10, 20, 30, 40);
    host::Set(r, c.property, c.value);
    EXPECT_EQ(IntegerRect(r), c.expected) << c.property << " = " << c.value;
  }
}

TEST_F(IntegerRects, MoveShiftsAllEdgesWithWrapAround) {
  struct Case {
    int32_t left, top, width, height, dx, dy;
    std::vector<int32_t> expected;
  } cases[] = {
      {10, 20, 30, 40, 1, 2, {11, 22, 41, 62, 30, 40}},
      {10, 20, 30, 40, -10, -20, {0, 0, 30, 40, 30, 40}},
      {0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      {INT_MAX - 1, INT_MIN, 2, 1, 1, -1, {INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN, 2, 1}},
      {0, 0, 10, 10, INT_MIN, INT_MAX, {INT_MIN, INT_MAX, INT_MIN + 10, INT_MIN + 9, 10, 10}},
  };
  // In the fourth row the right edge starts at INT_MAX - 1 + 2, already wrapped to INT_MIN, and
  // moves to INT_MIN + 1. The top goes from INT_MIN down by one to INT_MAX. Both edges of a pair
  // shift by the same amount, so the sizes stay 2 and 1.
  for (const Case& c : cases) {
    Held r = MakeIntegerRect(c.left, c.top, c.width, c.height);
    host::Call(r, kMoveInteger, {c.dx, c.dy});
    EXPECT_EQ(IntegerRect(r), c.expected) << "move by " << c.dx << ", " << c.dy;
  }
}

using DoubleRects = RectTest;

TEST_F(DoubleRects, MakeAssignAndMove) {
  Held r = MakeDoubleRect(0, 0, 1, 1);
  host::Call(r, "Move(deltax as Double, deltay as Double)", {0.5, -0.25});
  EXPECT_EQ(DoubleRect(r), (std::vector<D>{{0.5}, {-0.25}, {1.5}, {0.75}, {1}, {1}}));
  // The width puts the right edge at 0.5 - 2.5 = -2. The new top leaves the bottom at 0.75, so the
  // height becomes 0.75 - 10 = -9.25.
  host::Set(r, "Width", -2.5);
  host::Set(r, "Top", 10.0);
  EXPECT_EQ(DoubleRect(r), (std::vector<D>{{0.5}, {10}, {-2}, {0.75}, {-2.5}, {-9.25}}));
  // The height counts from the top just assigned: 10 + 0.125 = 10.125. The order of the two
  // assignments before this one therefore matters to the result.
  host::Set(r, "Height", 0.125);
  host::Set(r, "Left", -1e-300);
  EXPECT_EQ(DoubleRect(r), (std::vector<D>{{-1e-300}, {10}, {-2}, {10.125}, {-2 + 1e-300}, {0.125}}));
}

TEST_F(DoubleRects, NonFiniteAndHugeValuesFollowIeee) {
  struct Case {
    double left, top, width, height;
    std::vector<D> expected;  // Left, Top, Right, Bottom, Width, Height
  } cases[] = {
      {1e308, -1e308, 1e308, -1e308, {{1e308}, {-1e308}, {kInf}, {-kInf}, {kInf}, {-kInf}}},
      {kNaN, 0, 1, kNaN, {{kNaN}, {0}, {kNaN}, {kNaN}, {kNaN}, {kNaN}}},
      {-kInf, kInf, kInf, -kInf, {{-kInf}, {kInf}, {kNaN}, {kNaN}, {kNaN}, {kNaN}}},
      {0, 0, kInf, 5, {{0}, {0}, {kInf}, {5}, {kInf}, {5}}},
      {5e-324, 0, 5e-324, 0, {{5e-324}, {0}, {1e-323}, {0}, {5e-324}, {0}}},
  };
  // Sizes are computed from the edges, and unlike wrap-around an overflow to infinity cannot be
  // undone. A width of 1e308 at 1e308 puts the right edge at infinity, and the width then reads
  // infinity, not 1e308. In the last row 5e-324 is the smallest positive double, and doubling it
  // is still exact.
  for (const Case& c : cases) {
    Held r = MakeDoubleRect(c.left, c.top, c.width, c.height);
    EXPECT_EQ(DoubleRect(r), c.expected) << c.left << " " << c.top << " " << c.width << " " << c.height;
  }
  // Moving by NaN or infinity reaches every edge.
  Held r = MakeDoubleRect(0, 0, 1, 1);
  // Left and right become NaN, top and bottom infinity. The height is then infinity minus
  // infinity, which is NaN as well.
  host::Call(r, "Move(deltax as Double, deltay as Double)", {kNaN, kInf});
  EXPECT_EQ(DoubleRect(r), (std::vector<D>{{kNaN}, {kInf}, {kNaN}, {kInf}, {kNaN}, {kNaN}}));
}

using Points = RectTest;

TEST_F(Points, MakeAndMove) {
  Held ip(host::CallGlobal(kMakeIntegerPoint, {0, 0}).object());
  host::Call(ip, kMoveInteger, {1, 2});
  EXPECT_EQ(host::Get(ip, "X").integer(), 1);
  EXPECT_EQ(host::Get(ip, "Y").integer(), 2);
  host::Set(ip, "X", INT_MAX);
  // X is INT_MAX + 1, which wraps to INT_MIN. Y is still 2 from the first move, so its sum stays
  // in range.
  host::Call(ip, kMoveInteger, {1, INT_MIN});
  EXPECT_EQ(host::Get(ip, "X").integer(), INT_MIN);
  EXPECT_EQ(host::Get(ip, "Y").integer(), INT_MIN + 2);

  Held dp(host::CallGlobal(kMakeDoublePoint, {0.0, 0.0}).object());
  host::Call(dp, "Move(deltax as double, deltay as double)", {1.0, 2.0});
  EXPECT_EQ(host::Get(dp, "X").dbl, 1.0);
  EXPECT_EQ(host::Get(dp, "Y").dbl, 2.0);
  host::Set(dp, "Y", 1e308);
  // X is 1 - inf, still -inf; Y is 1e308 + 1e308, past the largest double.
  host::Call(dp, "Move(deltax as double, deltay as double)", {-kInf, 1e308});
  EXPECT_EQ(host::Get(dp, "X").dbl, -kInf);
  EXPECT_EQ(host::Get(dp, "Y").dbl, kInf);

  Held made(host::CallGlobal(kMakeIntegerPoint, {-3, INT_MAX}).object());
  EXPECT_EQ(host::Get(made, "X").integer(), -3);
  EXPECT_EQ(host::Get(made, "Y").integer(), INT_MAX);
  Held madeDouble(host::CallGlobal(kMakeDoublePoint, {kNaN, -0.5}).object());
  EXPECT_TRUE(std::isnan(host::Get(madeDouble, "X").dbl));
  EXPECT_EQ(host::Get(madeDouble, "Y").dbl, -0.5);
}

using RectValues = RectTest;

TEST_F(RectValues, NewInstancesAreZeroAndCloseKeepsValues) {
  for (const char* name : {"DoublePointYVK", "DoubleRectYVK", "IntegerPointYVK", "IntegerRectYVK"}) {
    Held o(host::NewInstance(name));
    ASSERT_NE(o.get(), nullptr) << name;
    // The loop takes the properties from the registration, so one added to a class later is
    // checked for zero too.
    for (const PropertyEntry& p : host::FindClass(name)->properties) {
      bool isDouble = std::string(p.type) == "Double";
      host::Value v = host::Get(o, p.name);
      // A value is read as a double or as an integer according to the registered type; the wrong
      // member would not give the property's number.
      EXPECT_EQ(isDouble ? v.dbl : v.integer(), 0) << name << "." << p.name;
    }
    // One property per class stands for the rest here: the first one registered.
    const char* first = host::FindClass(name)->properties[0].name;
    host::Set(o, first, 3);
    host::Call(o, "Close");
    // Closing twice must be harmless, and the second call must leave the value alone too.
    host::Call(o, "Close");
    bool isDouble = std::string(host::FindClass(name)->properties[0].type) == "Double";
    host::Value kept = host::Get(o, first);
    EXPECT_EQ(isDouble ? kept.dbl : kept.integer(), 3) << name << ": Close keeps the values";
  }
}

TEST_F(RectValues, FixedResults) {
  Held window(host::NewHostObject("window"));
  for (const char* part : {"TitleBar", "TitleText", "CloseBox", "ZoomBox", "Drag", "Grow", "CollapseBox",
                           "TitleProxyIcon", "Structure", "Content"}) {
    // Builds for example "WindowTitleBarRectYVK as IntegerRectYVK", called on the window object as
    // an extension method without arguments.
    std::string declaration = std::string("Window") + part + "RectYVK as IntegerRectYVK";
    EXPECT_EQ(host::Call(window, declaration.c_str()).object(), nullptr) << declaration;
  }
  // Two real rectangles, so the -1 below is the answer to valid arguments and not to nil ones.
  Held a = MakeIntegerRect(0, 0, 1, 1), b = MakeIntegerRect(5, 5, 10, 10);
  EXPECT_EQ(host::CallGlobal("MacZoomRectYVK(fromRect as IntegerRectYVK, toRect as IntegerRectYVK, steps as integer, "
                             "ZoomAcceleration as integer) as integer",
                             {a.get(), b.get(), 10, 1})
                .integer(),
            -1);
  EXPECT_EQ(host::CallGlobal("GetAvailableWindowPositioningBoundsYVK as IntegerRectYVK").object(), nullptr);
  // This method has no result to compare; the test makes the call and goes on.
  host::CallGlobal("UseYVKRectPlugin");
}
}  // namespace
