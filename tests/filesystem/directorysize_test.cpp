// The directory walk of DirectorySizeYVK on real trees made by the test under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "directorysize_test.h"
#include "support/import_patch.h"

namespace {

REALobject Calculate(REALfolderItem folder, bool recursive, int ticks = 0) {
  return host::CallExtension("folderitem", folder, kCalculate, {recursive, ticks}).object();
}

bool Update(REALobject instance, REALfolderItem folder, bool recursive, int ticks = 0) {
  return host::Call(instance, kUpdate, {folder, recursive, ticks}).boolean();
}

double Double(REALobject instance, const char* property) { return host::Get(instance, property).dbl; }
int Integer(REALobject instance, const char* property) { return host::Get(instance, property).integer(); }

// ---- sums and counts ----

TEST_F(DirectorySizeTest, EmptyFolderGivesZeroAndSuccess) {
  TempTree tree;
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Reported(size), Totals());
  EXPECT_EQ(Double(size, "LogicalTotalSize"), 0.0);
  EXPECT_EQ(Integer(size, "ItemCount"), 0);
  EXPECT_EQ(host::Get(size, "Directory").object(), folder.get());
}

TEST_F(DirectorySizeTest, TwoVisibleFilesAndOneHidden) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"ten", 10));
  ASSERT_TRUE(tree.File(L"twenty", 20));
  ASSERT_TRUE(tree.File(L"five", 5, FILE_ATTRIBUTE_HIDDEN));
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  const struct {
    const char* property;
    double value;
  } doubles[] = {
      {"LogicalDataForkSize", 35},        {"PhysicalDataForkSize", 35},       {"HiddenLogicalDataForkSize", 5},
      {"HiddenPhysicalDataForkSize", 5},  {"VisibleLogicalDataForkSize", 30}, {"VisiblePhysicalDataForkSize", 30},
      {"LogicalTotalSize", 35},           {"PhysicalTotalSize", 35},          {"HiddenLogicalTotalSize", 5},
      {"VisiblePhysicalTotalSize", 30},   {"LogicalResourceForkSize", 0},     {"PhysicalResourceForkSize", 0},
      {"HiddenLogicalResourceForkSize", 0}, {"VisiblePhysicalResourceForkSize", 0},
  };
  for (const auto& row : doubles) EXPECT_EQ(Double(size, row.property), row.value) << row.property;
  const struct {
    const char* property;
    int value;
  } integers[] = {{"FilesCount", 3}, {"HiddenFilesCount", 1}, {"VisibleFilesCount", 2}, {"ItemCount", 3},
                  {"FolderCount", 0}, {"HiddenItemCount", 1}, {"VisibleItemCount", 2}};
  for (const auto& row : integers) EXPECT_EQ(Integer(size, row.property), row.value) << row.property;
}

// Each sum reads the fields it names: distinct powers of two show which fields were added.
TEST_F(DirectorySizeTest, ComputedPropertiesAddTheirFields) {
  Held size(host::NewInstance("DirectorySizeYVK"));
  ASSERT_NE(size.get(), nullptr);
  const char* doubles[] = {"VisiblePhysicalDataForkSize", "VisibleLogicalDataForkSize",
                           "VisiblePhysicalResourceForkSize", "VisibleLogicalResourceForkSize",
                           "HiddenPhysicalDataForkSize", "HiddenLogicalDataForkSize",
                           "HiddenPhysicalResourceForkSize", "HiddenLogicalResourceForkSize"};
  for (int i = 0; i < 8; ++i) host::Set(size, doubles[i], std::ldexp(1.0, i));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Double(size, doubles[i]), std::ldexp(1.0, i)) << doubles[i];
  const struct {
    const char* property;
    double value;
  } sums[] = {
      {"PhysicalDataForkSize", 1 + 16},  {"LogicalDataForkSize", 2 + 32},   {"PhysicalResourceForkSize", 4 + 64},
      {"LogicalResourceForkSize", 8 + 128}, {"PhysicalTotalSize", 1 + 4 + 16 + 64}, {"LogicalTotalSize", 2 + 8 + 32 + 128},
      {"HiddenPhysicalTotalSize", 16 + 64}, {"HiddenLogicalTotalSize", 32 + 128}, {"VisiblePhysicalTotalSize", 1 + 4},
      {"VisibleLogicalTotalSize", 2 + 8},
  };
  for (const auto& row : sums) EXPECT_EQ(Double(size, row.property), row.value) << row.property;

  host::Set(size, "HiddenFilesCount", 1);
  host::Set(size, "HiddenFolderCount", 2);
  host::Set(size, "VisibleFilesCount", 4);
  host::Set(size, "VisibleFolderCount", 8);
  const struct {
    const char* property;
    int value;
  } counts[] = {{"FilesCount", 1 + 4}, {"FolderCount", 2 + 8}, {"ItemCount", 15}, {"HiddenItemCount", 1 + 2},
                {"VisibleItemCount", 4 + 8}};
  for (const auto& row : counts) EXPECT_EQ(Integer(size, row.property), row.value) << row.property;
}

// top: v (7); sub/ with s (11) and hidden h (13); hidden hid/ with x (17), hidden y (19) and inner/z (23).
TEST_F(DirectorySizeTest, RecursionAndHiddenFolderContent) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"v", 7));
  ASSERT_TRUE(tree.Folder(L"sub"));
  ASSERT_TRUE(tree.File(L"sub\\s", 11));
  ASSERT_TRUE(tree.File(L"sub\\h", 13, FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(tree.Folder(L"hid", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(tree.File(L"hid\\x", 17));
  ASSERT_TRUE(tree.File(L"hid\\y", 19, FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(tree.Folder(L"hid\\inner"));
  ASSERT_TRUE(tree.File(L"hid\\inner\\z", 23));
  struct Row {
    bool recursive, ignoreHidden;
    Totals expected;  // visible bytes, hidden bytes, visible files, hidden files, visible folders, hidden folders
  };
  const Row rows[] = {
      {false, false, {7, 0, 1, 0, 1, 1}},
      {false, true, {7, 0, 1, 0, 1, 1}},
      {true, false, {7 + 11 + 17 + 23, 13 + 19, 4, 2, 2, 1}},
      {true, true, {7 + 11, 13, 2, 1, 1, 1}},
  };
  Held folder(tree.Item());
  for (const Row& row : rows) {
    Held size(host::NewInstance("DirectorySizeYVK"));
    host::Set(size, "IgnoreHiddenFolderContent", row.ignoreHidden);
    ASSERT_TRUE(Update(size, folder, row.recursive)) << row.recursive << row.ignoreHidden;
    EXPECT_EQ(Reported(size), row.expected) << "recursive " << row.recursive << ", ignore " << row.ignoreHidden;
    Totals own;
    OwnWalk(tree.Root(), row.recursive, row.ignoreHidden, &own);
    EXPECT_EQ(own, row.expected) << "the test's own walk";
  }
}

// A random tree of nested, hidden, empty and non-ASCII entries against the test's own walk.
TEST_F(DirectorySizeTest, RandomTreeMatchesOwnWalk) {
  TempTree tree;
  std::mt19937 random(20261225);
  const std::wstring names[] = {L"plain", L"with space", L"long folder name here", L"caf\u00e9",
                                L"\u0416\u0443\u043a", L"\u65e5\u672c\u8a9e", L"a.b.c", L"UPPER"};
  int made = 0;
  std::vector<std::wstring> folders = {L""};
  for (size_t i = 0; i < folders.size() && folders.size() < 40; ++i) {
    const int children = static_cast<int>(random() % 4);
    for (int c = 0; c < children; ++c) {
      std::wstring name = folders[i] + (folders[i].empty() ? L"" : L"\\") + names[random() % 8] + std::to_wstring(made++);
      ASSERT_TRUE(tree.Folder(name, random() % 5 == 0 ? FILE_ATTRIBUTE_HIDDEN : 0));
      folders.push_back(name);
    }
  }
  for (const std::wstring& folder : folders) {
    const int files = static_cast<int>(random() % 6);
    for (int f = 0; f < files; ++f) {
      std::wstring name = (folder.empty() ? L"" : folder + L"\\") + names[random() % 8] + L" file" + std::to_wstring(made++);
      const uint64_t size = random() % 4 == 0 ? 0 : random() % 100000;
      ASSERT_TRUE(tree.File(name, size, random() % 4 == 0 ? FILE_ATTRIBUTE_HIDDEN : 0));
    }
  }
  Held folder(tree.Item());
  for (int recursive = 0; recursive < 2; ++recursive)
    for (int ignoreHidden = 0; ignoreHidden < 2; ++ignoreHidden) {
      Held size(host::NewInstance("DirectorySizeYVK"));
      host::Set(size, "IgnoreHiddenFolderContent", ignoreHidden != 0);
      ASSERT_TRUE(Update(size, folder, recursive != 0));
      Totals own;
      OwnWalk(tree.Root(), recursive != 0, ignoreHidden != 0, &own);
      EXPECT_EQ(Reported(size), own) << "recursive " << recursive << ", ignore " << ignoreHidden;
      EXPECT_EQ(Double(size, "PhysicalTotalSize"), Double(size, "LogicalTotalSize"));
    }
}

// Names outside the system code page are entered through their short names.
TEST_F(DirectorySizeTest, NonAsciiNames) {
  TempTree tree;
  ASSERT_TRUE(tree.Folder(L"\u0416\u0443\u043a"));  // Cyrillic: not in the ANSI code page
  ASSERT_TRUE(tree.File(L"\u0416\u0443\u043a\\\u0444\u0430\u0439\u043b", 3));
  ASSERT_TRUE(tree.Folder(L"\u0416\u0443\u043a\\\u65e5\u672c\u8a9e"));
  ASSERT_TRUE(tree.File(L"\u0416\u0443\u043a\\\u65e5\u672c\u8a9e\\x", 4));
  ASSERT_TRUE(tree.Folder(L"caf\u00e9 cr\u00e8me"));  // in the ANSI code page, but no 8.3 name
  ASSERT_TRUE(tree.File(L"caf\u00e9 cr\u00e8me\\\u00e9t\u00e9", 5));
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Reported(size), (Totals{3 + 4 + 5, 0, 3, 0, 3, 0}));
}

// ---- large sizes ----

TEST_F(DirectorySizeTest, FileBeyond4GiBAddsItsFullSize) {
  TempTree tree;
  const uint64_t big = (5ull << 30) + 3;  // sparse: costs no disk
  ASSERT_TRUE(tree.File(L"big", big));
  ASSERT_TRUE(tree.File(L"small", 1));
  Held folder(tree.Item());
  Held size(Calculate(folder, false));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Double(size, "LogicalDataForkSize"), static_cast<double>(big + 1));
  EXPECT_EQ(Double(size, "PhysicalTotalSize"), static_cast<double>(big + 1));
}

// Beyond 2^53 a double can no longer hold every byte count: a total kept as a double would drop the
// one-byte files that come after it passed 2^53, whatever the order of the listing.
TEST_F(DirectorySizeTest, TotalBeyond2To53KeepsEveryByte) {
  TempTree tree;
  const uint64_t big = (1ull << 44) - (1ull << 20);  // sparse, below the largest file ext4 allows
  const int bigFiles = 520, smallFiles = 520;       // 520 x big is past 2^53
  for (int i = 0; i < bigFiles; ++i)
    if (!tree.File(L"big" + std::to_wstring(i), big)) GTEST_SKIP() << "no sparse files of 16 TiB here";
  for (int i = 0; i < smallFiles; ++i) ASSERT_TRUE(tree.File(L"one" + std::to_wstring(i), 1));
  const uint64_t total = big * bigFiles + smallFiles;
  ASSERT_GT(total, 1ull << 53);
  ASSERT_EQ(static_cast<uint64_t>(static_cast<double>(total)), total) << "the total itself fits a double";
  Held folder(tree.Item());
  Held size(Calculate(folder, false));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Double(size, "LogicalDataForkSize"), static_cast<double>(total));
  EXPECT_EQ(Integer(size, "FilesCount"), bigFiles + smallFiles);
}

// ---- turns for the host and cancellation ----

// The clock the plug-in reads: each GetTickCount call advances it by gClockStep milliseconds.
DWORD gClock = 0;
DWORD gClockStep = 0;
DWORD WINAPI SteppingTickCount() { return gClock += gClockStep; }

// top with four subfolders, each holding a few files: five folders listed.
void MakeFiveFolders(const TempTree& tree) {
  for (const wchar_t* sub : {L"a", L"b", L"c", L"d"}) {
    ASSERT_TRUE(tree.Folder(sub));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tree.File(std::wstring(sub) + L"\\f" + std::to_wstring(i), 100));
  }
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(tree.File(L"top" + std::to_wstring(i), 1));
}

TEST_F(DirectorySizeTest, TurnsAtMostOncePerFolderListedEveryIntervalUnits) {
  TempTree tree;
  MakeFiveFolders(tree);
  ImportPatch clock("KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SteppingTickCount));
  ASSERT_NE(clock.original(), nullptr);
  struct Row {
    int ticks;
    DWORD stepMs;  // how far the clock moves between two readings
    int turns;
  };
  const Row rows[] = {
      {0, 16, 0},    // ticks 0: never
      {-5, 16, 0},   // negative: never
      {1, 0, 0},     // the clock stands still
      {1, 16, 5},    // one unit passes per folder: a turn at every folder, none per file
      {1, 160, 5},   // ten units pass: still one turn per folder
      {2, 16, 2},    // every second folder
      {3, 16, 1},
  };
  Held folder(tree.Item());
  for (const Row& row : rows) {
    gClock = 0xFFFFFFC0u;  // the tick count wraps during the walk
    gClockStep = row.stepMs;
    const int before = host::YieldCount();
    Held size(Calculate(folder, true, row.ticks));
    ASSERT_NE(size.get(), nullptr);
    EXPECT_EQ(host::YieldCount() - before, row.turns) << "ticks " << row.ticks << ", step " << row.stepMs;
    EXPECT_EQ(Integer(size, "FilesCount"), 16 + 30);
  }
}

// Intervals near and beyond the 28-bit span of the clock's units, on a clock that moves in coarse
// steps: the units passed since the last turn add up however far apart the folders are read, so the
// turn comes at the first folder listed at or past the interval. Eleven folders are listed: the top
// and ten empty subfolders.
TEST_F(DirectorySizeTest, LongIntervalsOnACoarseClockStillGiveTheirTurns) {
  TempTree tree;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(tree.Folder(L"s" + std::to_wstring(i)));
  ImportPatch clock("KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SteppingTickCount));
  struct Row {
    int ticks;
    DWORD stepMs;
    int turns;
  };
  const Row rows[] = {
      // 2^26 units a reading: the fourth folder is 2^28 units on, the span of the clock's units; the
      // eighth is four readings after the turn's own.
      {0x0FFFFFFF, 0x40000000u, 2},
      {0x10000000, 0x40000000u, 2},
      {0x10000001, 0x40000000u, 2},  // reached at the fifth folder, then at the tenth
      // The largest interval, 2^31 - 1 units, is passed at the ninth folder.
      {0x7FFFFFFF, 0xF0000000u, 1},
  };
  Held folder(tree.Item());
  for (const Row& row : rows) {
    gClock = 0xFFFFFFC0u;
    gClockStep = row.stepMs;
    const int before = host::YieldCount();
    Held size(Calculate(folder, true, row.ticks));
    ASSERT_NE(size.get(), nullptr);
    EXPECT_EQ(host::YieldCount() - before, row.turns) << "ticks " << row.ticks;
    EXPECT_EQ(Integer(size, "FolderCount"), 10);
  }
}

TEST_F(DirectorySizeTest, CancelFromTheHostsTurnStopsTheWalkAsSuccess) {
  TempTree tree;
  MakeFiveFolders(tree);
  ImportPatch clock("KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SteppingTickCount));
  gClock = 0;
  gClockStep = 16;
  Held folder(tree.Item());
  Held size(host::NewInstance("DirectorySizeYVK"));
  host::Set(size, "Cancel", true);  // cleared when the walk starts
  // Turns come when the top folder, then a first and a second subfolder are listed: the program
  // sees the partial results and cancels in the third turn, before the second subfolder's entries.
  int turns = 0, filesSeen = -1;
  double bytesSeen = -1;
  host::SetYieldHook([&] {
    if (++turns != 3) return;
    filesSeen = Integer(size, "VisibleFilesCount");
    bytesSeen = Double(size, "VisibleLogicalDataForkSize");
    host::Set(size, "Cancel", true);
  });
  const bool ok = Update(size, folder, true, 1);
  host::SetYieldHook(nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(turns, 3);
  EXPECT_TRUE(host::Get(size, "Cancel").boolean());
  EXPECT_EQ(Integer(size, "FilesCount"), filesSeen);
  EXPECT_EQ(Double(size, "LogicalDataForkSize"), bytesSeen);
  EXPECT_GE(filesSeen, 4) << "the first subfolder was counted";
  EXPECT_LT(filesSeen, 16 + 30);
  EXPECT_EQ(Double(size, "PhysicalDataForkSize"), Double(size, "LogicalDataForkSize"));
}

// A turn that takes long (the program's events run for ten units) still leaves the walk its interval:
// the next turn is counted from the end of the last, not from before it.
TEST_F(DirectorySizeTest, NextTurnCountsFromTheEndOfTheLastTurn) {
  TempTree tree;
  MakeFiveFolders(tree);
  ImportPatch clock("KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SteppingTickCount));
  gClock = 0;
  gClockStep = 16;  // one unit per reading; the third folder listed is the first three units on
  int turns = 0;
  host::SetYieldHook([&] {
    ++turns;
    gClock += 10 * 16;
  });
  Held folder(tree.Item());
  Held size(Calculate(folder, true, 3));
  host::SetYieldHook(nullptr);
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(turns, 1) << "the fourth and fifth folders come one and two units after the turn";
}

// The program may assign the sums and counts in its turn: the walk goes on from what it assigned.
TEST_F(DirectorySizeTest, AssignmentsInTheHostsTurnAreKept) {
  TempTree tree;
  MakeFiveFolders(tree);  // 16 x 100 + 30 x 1 visible bytes in 46 files
  ImportPatch clock("KERNEL32.dll", "GetTickCount", reinterpret_cast<void*>(&SteppingTickCount));
  gClock = 0;
  gClockStep = 16;
  Held folder(tree.Item());
  Held size(host::NewInstance("DirectorySizeYVK"));
  int turns = 0;
  host::SetYieldHook([&] {
    if (++turns != 1) return;  // the top folder is listed, none of its entries seen yet
    host::Set(size, "VisibleLogicalDataForkSize", 1000.0);
    host::Set(size, "HiddenLogicalDataForkSize", 0.5);
    host::Set(size, "VisibleFilesCount", 100);
  });
  const bool ok = Update(size, folder, true, 1);
  host::SetYieldHook(nullptr);
  ASSERT_TRUE(ok);
  EXPECT_GE(turns, 2);
  EXPECT_EQ(Double(size, "VisibleLogicalDataForkSize"), 1000.0 + 1630.0);
  EXPECT_EQ(Double(size, "VisiblePhysicalDataForkSize"), 1000.0 + 1630.0);
  EXPECT_EQ(Double(size, "HiddenLogicalDataForkSize"), 0.5);
  EXPECT_EQ(Integer(size, "VisibleFilesCount"), 100 + 46);
}

// ---- failures ----

// FindFirstFileA refuses folders named "locked", as the system does where access is denied.
HANDLE(WINAPI* gFindFirst)(LPCSTR, LPWIN32_FIND_DATAA) = nullptr;
HANDLE WINAPI LockedFindFirst(LPCSTR pattern, LPWIN32_FIND_DATAA entry) {
  if (strstr(pattern, "\\locked\\")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return gFindFirst(pattern, entry);
}

TEST_F(DirectorySizeTest, FolderThatCannotBeListedFailsTheWalk) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"v", 7));
  ASSERT_TRUE(tree.Folder(L"open"));
  ASSERT_TRUE(tree.File(L"open\\w", 9));
  ASSERT_TRUE(tree.Folder(L"open\\locked"));
  ImportPatch find("KERNEL32.dll", "FindFirstFileA", reinterpret_cast<void*>(&LockedFindFirst));
  gFindFirst = reinterpret_cast<HANDLE(WINAPI*)(LPCSTR, LPWIN32_FIND_DATAA)>(find.original());
  ASSERT_NE(gFindFirst, nullptr);
  Held folder(tree.Item());
  Held locked(tree.Item(L"open\\locked"));
  EXPECT_EQ(Calculate(folder, true), nullptr);
  EXPECT_EQ(Calculate(locked, false), nullptr);

  Held size(host::NewInstance("DirectorySizeYVK"));
  EXPECT_FALSE(Update(size, folder, true));
  EXPECT_EQ(host::Get(size, "Directory").object(), folder.get()) << "kept even when the walk fails";
  EXPECT_EQ(Double(size, "PhysicalDataForkSize"), 0.0) << "not brought level after a failure";
  EXPECT_LE(Double(size, "LogicalDataForkSize"), 7.0 + 9.0);
  EXPECT_GE(Integer(size, "FolderCount"), 1) << "partial counts stay";
  // Not entered on a walk that is not recursive.
  EXPECT_TRUE(Update(size, folder, false));
  EXPECT_EQ(Reported(size), (Totals{7, 0, 1, 0, 1, 0}));
}

// A listing that breaks off (a network folder gone, a device error) is not a complete size.
BOOL WINAPI BrokenFindNext(HANDLE, LPWIN32_FIND_DATAA) {
  SetLastError(ERROR_NOT_READY);
  return FALSE;
}

TEST_F(DirectorySizeTest, ListingThatBreaksOffFailsTheWalk) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"v", 7));
  ImportPatch next("KERNEL32.dll", "FindNextFileA", reinterpret_cast<void*>(&BrokenFindNext));
  ASSERT_NE(next.original(), nullptr);
  Held folder(tree.Item());
  EXPECT_EQ(Calculate(folder, true), nullptr);
}

TEST_F(DirectorySizeTest, BadFoldersFail) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"plain file", 4));
  const std::string root = Utf8(tree.Root());
  const struct {
    const char* what;
    std::string path;
  } rows[] = {
      {"a plain file", root + "\\plain file"},
      {"a missing folder", root + "\\missing"},
      {"an empty path", ""},
      {"a path cut short by a zero byte", root + std::string("\0\\missing", 9)},
      {"a path beyond what the search takes", root + "\\" + std::string(300, 'x')},
      {"a pattern in the path", root + "\\*"},
  };
  for (const auto& row : rows) {
    Held folder(host::NewFolderItem(row.path));
    EXPECT_EQ(Calculate(folder, false), nullptr) << row.what;
    Held size(host::NewInstance("DirectorySizeYVK"));
    EXPECT_FALSE(Update(size, folder, true)) << row.what;
  }
  EXPECT_EQ(Calculate(nullptr, true), nullptr) << "nil folder item";
}

TEST_F(DirectorySizeTest, NilFolderLeavesDirectoryNil) {
  TempTree tree;
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(host::RefCount(folder.get()), 2);
  EXPECT_FALSE(Update(size, nullptr, true));
  EXPECT_EQ(host::Get(size, "Directory").object(), nullptr);
  EXPECT_EQ(host::RefCount(folder.get()), 1) << "the previous folder was released";
}

TEST_F(DirectorySizeTest, CloseDropsDirectoryKeepsSumsAndAllowsUpdate) {
  TempTree tree;
  ASSERT_TRUE(tree.File(L"f", 12));
  Held folder(tree.Item());
  Held other(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  host::Call(size, "Close");
  host::Call(size, "Close");  // safe twice
  EXPECT_EQ(host::Get(size, "Directory").object(), nullptr);
  EXPECT_EQ(host::RefCount(folder.get()), 1);
  EXPECT_EQ(Double(size, "LogicalTotalSize"), 12.0);
  EXPECT_TRUE(Update(size, other, true));
  EXPECT_EQ(host::Get(size, "Directory").object(), other.get());
  EXPECT_EQ(host::RefCount(other.get()), 2);
  EXPECT_EQ(Integer(size, "FilesCount"), 1);
}

// ---- deep trees and loops ----

TEST_F(DirectorySizeTest, DeepNesting) {
  TempTree tree;
  std::wstring path;
  for (int level = 0; level < 80; ++level) {  // 160 characters below the root
    path += (path.empty() ? L"" : L"\\") + std::wstring(L"n");
    ASSERT_TRUE(tree.Folder(path));
  }
  ASSERT_TRUE(tree.File(path + L"\\deepest", 42));
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Reported(size), (Totals{42, 0, 1, 0, 80, 0}));
}

// Deeper than the ANSI search can reach: the walk fails where the path would not fit.
TEST_F(DirectorySizeTest, PathBeyondTheSearchLimitFailsTheWalk) {
  TempTree tree;
  std::wstring path;
  for (int level = 0; level < 40; ++level) {  // 8.3 names have no shorter form: 360 characters
    path += (path.empty() ? L"" : L"\\") + std::wstring(L"deepname");
    ASSERT_TRUE(tree.Folder(path));
  }
  ASSERT_TRUE(tree.File(path + L"\\deepest", 42));
  Held folder(tree.Item());
  EXPECT_EQ(Calculate(folder, true), nullptr);
  Held size(Calculate(folder, false));
  ASSERT_NE(size.get(), nullptr) << "the top folder itself is fine";
  EXPECT_EQ(Integer(size, "FolderCount"), 1);
}

// Links are counted as folders but not entered: a link back to its parent would loop.
TEST_F(DirectorySizeTest, LinkBackToParentIsNotEntered) {
  TempTree tree;
  ASSERT_TRUE(tree.Folder(L"sub"));
  ASSERT_TRUE(tree.File(L"sub\\f", 5));
  const std::string sub = UnixPath(tree.Path(L"sub"));
  if (sub.empty() || !RunUnixProgram("ln", "-s .. \"" + sub + "/up\"") ||
      !RunUnixProgram("ln", "-s \"" + sub + "\" \"" + sub + "/self\"") ||
      !WaitUntil([&] { return Exists(tree.Path(L"sub\\up")) && Exists(tree.Path(L"sub\\self")); }))
    GTEST_SKIP() << "no links can be made here";
  Held folder(tree.Item());
  Held size(Calculate(folder, true));
  ASSERT_NE(size.get(), nullptr);
  EXPECT_EQ(Reported(size), (Totals{5, 0, 1, 0, 3, 0}));
}

}  // namespace
