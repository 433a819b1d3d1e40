// The class PictureMatrixYVK end to end: its registration, settings, runs and pictures it owns.
#include "support/plugin_test.h"
#include "tests/reference/matrix.h"

namespace {
using geometry_reference::FirstMismatch;
using geometry_reference::Image;
using geometry_reference::Matrix;
using MatrixPlugin = PictureTest;

// The registration test compares these strings with the registered declarations, and the other
// tests call the methods by the same text, so a changed space or parameter name breaks both.
const char* const kRunRGB = "RunRGB(red as boolean, green as boolean, blue as boolean) as boolean";
const char* const kMatrix = "Matrix(x as integer, y as integer) as integer";

Image ImageOf(REALpicture p) {
  // The fill of 0 is replaced by the next statement, which swaps in the picture's words as a
  // whole, so width times height must agree with the number of words.
  Image image(host::Width(p), host::Height(p), 0, false);
  image.pixels = host::Words(p);
  return image;
}

// The picture is borrowed. A test below reads a reference count of 1 after calling this, so the
// getter adds no reference and the result must not be released.
REALpicture Destination(REALobject instance) { return host::Get(instance, "DestinationPicture").object(); }

// Hands the settings to an instance as a program would.
void Apply(REALobject instance, const Matrix& m) {
  // All 25 cells are written, zeros too, because an instance reused for another case would
  // otherwise keep cells of the earlier matrix.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) host::Assign(instance, kMatrix, {x, y}, m.cell[x][y]);
  host::Set(instance, "Displacement", m.displacement);
  host::Set(instance, "ScaleFactor", m.scaleFactor);
  host::Set(instance, "MinX", m.minX);
  host::Set(instance, "MinY", m.minY);
  host::Set(instance, "MaxX", m.maxX);
  host::Set(instance, "MaxY", m.maxY);
}

// What a run gives: the filtered area over the new picture's fill.
Image Expected(REALpicture source, const Matrix& m, bool red, bool green, bool blue) {
  const Image s = ImageOf(source);
  // Pixels that the reference filter does not write keep the fill word, so the comparison also
  // catches a run that writes outside its area.
  Image expected(s.width, s.height, host::kFillWord);
  geometry_reference::MatrixFilter(s.rows(), expected, m, red, green, blue);
  return expected;
}

TEST_F(MatrixPlugin, IsRegisteredWithItsPropertiesAndMethodsInOrder) {
  const host::ClassInfo* c = host::FindClass("PictureMatrixYVK");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->constructor, nullptr);
  ASSERT_NE(c->destructor, nullptr);
  const char* const properties[][2] = {{"SourcePicture", "Picture"}, {"DestinationPicture", "Picture"},
                                       {"Displacement", "Integer"},  {"ScaleFactor", "Double"},
                                       {"MaxX", "Integer"},          {"MinX", "Integer"},
                                       {"MaxY", "Integer"},          {"MinY", "Integer"}};
  ASSERT_EQ(c->properties.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_STREQ(c->properties[i].name, properties[i][0]);
    EXPECT_STREQ(c->properties[i].type, properties[i][1]);
    const bool standard = i != 3;  // ScaleFactor has its own getter and setter
    // Equality is compared with a flag, so the test fails both when ScaleFactor uses the standard
    // accessor and when one of the other seven does not.
    EXPECT_EQ(c->properties[i].getter == StandardAccessor, standard) << properties[i][0];
    EXPECT_EQ(c->properties[i].setter == StandardAccessor, standard) << properties[i][0];
  }
  const char* const methods[] = {"Close", "Run as boolean", kRunRGB, kMatrix};
  ASSERT_EQ(c->methods.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c->methods[i].declaration, methods[i]);
  EXPECT_EQ(c->methods[0].function, c->destructor) << "Close is the destructor";
  EXPECT_NE(c->methods[3].setter, nullptr);
}

TEST_F(MatrixPlugin, StartsWithScaleOneAndAZeroMatrix) {
  Held instance(host::NewInstance("PictureMatrixYVK"));
  EXPECT_EQ(host::Get(instance, "ScaleFactor").dbl, 1.0);
  host::Set(instance, "ScaleFactor", 0.25);
  EXPECT_EQ(host::Get(instance, "ScaleFactor").dbl, 0.25);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) EXPECT_EQ(host::Call(instance, kMatrix, {x, y}).integer(), 0);
  // Cells by (x, y), and indices outside 0 .. 4 read 0 and write nothing.
  host::Assign(instance, kMatrix, {3, 1}, -7);
  EXPECT_EQ(host::Call(instance, kMatrix, {3, 1}).integer(), -7);
  EXPECT_EQ(host::Call(instance, kMatrix, {1, 3}).integer(), 0);
  // A check of a flat index alone would miss some of these. With x * 5 + y, {0, 5} is 5, the cell
  // (1, 0), and {2, -1} is 9, the cell (1, 4), while {5, 0} is 25, just past the end.
  for (auto xy : {std::pair<int, int>{5, 0}, {0, 5}, {-1, 2}, {2, -1}}) {
    host::Assign(instance, kMatrix, {xy.first, xy.second}, 99);
    EXPECT_EQ(host::Call(instance, kMatrix, {xy.first, xy.second}).integer(), 0);
  }
  // The sum finds a stray write in another cell: one 99 that landed in a zero cell would give 92
  // instead of -7.
  int sum = 0;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) sum += host::Call(instance, kMatrix, {x, y}).integer();
  EXPECT_EQ(sum, -7);
}

TEST_F(MatrixPlugin, RunsMatchTheReference) {
  struct Case {
    int width, height;
    Matrix m;
  };
  std::vector<Case> cases;
  std::mt19937 random(21);
  // The first two sizes are smaller than the 5 x 5 matrix and the third just holds it. Five sizes
  // with four kinds of settings make 20 cases.
  const int sizes[][2] = {{1, 1}, {4, 4}, {5, 5}, {7, 5}, {37, 29}};
  for (auto size : sizes)
    for (int kind = 0; kind < 4; ++kind) {
      Case c{size[0], size[1], Matrix()};
      // Kind 0 is the zero matrix, kind 1 has small cells from -2 to 4, kind 2 has cells from 253
      // to 256 around the limit, and kind 3 uses the whole 32-bit range, which puts overflow to
      // the test.
      for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
          c.m.cell[x][y] = kind == 1 ? static_cast<int>(random() % 7) - 2
                           : kind == 2 ? 253 + static_cast<int>(random() % 4)  // cells of 255 and more drop out
                           : kind == 3 ? static_cast<int32_t>(random())
                                       : 0;
      c.m.displacement = static_cast<int>(random() % 101) - 50;
      c.m.scaleFactor = kind == 1 ? 1.0 / 3 : kind == 2 ? 1.0 : -0.7;
      // The same area is used for each size, so in the 1 x 1 picture it starts outside, and it
      // ends inside the picture just for 37 x 29.
      if (kind == 1) c.m.minX = 3, c.m.minY = 2, c.m.maxX = 30, c.m.maxY = 20;
      if (kind == 3) c.m.minX = -4, c.m.minY = -9;  // negative edges count as 0
      cases.push_back(c);
    }
  // One instance serves all cases, so a run must also replace the result and settings left by the
  // case before it.
  Held instance(host::NewInstance("PictureMatrixYVK"));
  for (const Case& c : cases) {
    Held source(RandomPicture(c.width, c.height, random));
    host::Set(instance, "SourcePicture", source.get());
    Apply(instance, c.m);
    ASSERT_TRUE(host::Call(instance, "Run as boolean").boolean());
    ASSERT_NE(Destination(instance), nullptr);
    EXPECT_EQ("", FirstMismatch(Expected(source, c.m, true, true, true), ImageOf(Destination(instance))))
        << c.width << "x" << c.height << " scale " << c.m.scaleFactor;
    // The bits stand for red, green and blue from high to low: 5 is red and blue without green. 0
    // is left out because a run without channels returns false, which the next test covers.
    for (int channels = 1; channels < 8; ++channels) {
      const bool red = channels & 4, green = channels & 2, blue = channels & 1;
      ASSERT_TRUE(host::Call(instance, kRunRGB, {red, green, blue}).boolean());
      EXPECT_EQ("", FirstMismatch(Expected(source, c.m, red, green, blue), ImageOf(Destination(instance))))
          << c.width << "x" << c.height << " channels " << channels;
    }
  }
}

TEST_F(MatrixPlugin, NoChannelKeepsTheLastResultAndFailuresLeaveNone) {
  std::mt19937 random(22);
  Held source(RandomPicture(9, 9, random));
  Held instance(host::NewInstance("PictureMatrixYVK"));
  host::Set(instance, "SourcePicture", source.get());
  ASSERT_TRUE(host::Call(instance, "Run as boolean").boolean());
  const REALpicture first = Destination(instance);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host::RefCount(first), 1) << "the instance holds the only reference";
  EXPECT_FALSE(host::Call(instance, kRunRGB, {false, false, false}).boolean());
  // A run without channels returns before it touches the old result, so the very same picture is
  // still there. The failed creation below differs: it drops the old result.
  EXPECT_EQ(Destination(instance), first);

  // A target that cannot be created: false, and the earlier result is gone.
  host::FailPicturesAfter(0);
  EXPECT_FALSE(host::Call(instance, "Run as boolean").boolean());
  // A count of -1 switches the failure off again, which the successful run below depends on.
  host::FailPicturesAfter(-1);
  EXPECT_EQ(Destination(instance), nullptr);

  ASSERT_TRUE(host::Call(instance, "Run as boolean").boolean());
  host::Set(instance, "SourcePicture", nullptr);
  // One channel is requested, so the false result comes from the missing source and not from the
  // rule for no channels.
  EXPECT_FALSE(host::Call(instance, kRunRGB, {true, false, false}).boolean());
  EXPECT_EQ(Destination(instance), nullptr);
}

TEST_F(MatrixPlugin, CloseReleasesBothPicturesAndIsSafeTwice) {
  std::mt19937 random(23);
  Held source(RandomPicture(6, 6, random));
  Held instance(host::NewInstance("PictureMatrixYVK"));
  host::Set(instance, "SourcePicture", source.get());
  ASSERT_TRUE(host::Call(instance, "Run as boolean").boolean());
  // One reference belongs to the test's holder and one to the instance. Close must give back
  // exactly its own, which leaves 1 even after the second call.
  EXPECT_EQ(host::RefCount(source), 2);
  host::Call(instance, "Close");
  host::Call(instance, "Close");
  EXPECT_EQ(host::RefCount(source), 1);
  EXPECT_EQ(host::Get(instance, "SourcePicture").object(), nullptr);
  EXPECT_EQ(Destination(instance), nullptr);
  // Still usable, and destruction after Close finds nothing left to release.
  host::Set(instance, "SourcePicture", source.get());
  EXPECT_TRUE(host::Call(instance, "Run as boolean").boolean());
}

}  // namespace
