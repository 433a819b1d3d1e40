// The folderitem extension: volume sizes on Wine's real drives and with GetDiskFreeSpaceExA replaced by
// volumes of 2 TB and more, the open-for-writing test on real files, FSSpec records through the stand-in
// QuickTime, and the fixed results.
#include <cstdint>
#include <string>

#include "platform_fixture.h"
#include "support/quicktime.h"

namespace {

const char* const kSizeKB = "VolumeSizeKBYVK as Integer";
const char* const kSize = "VolumeSizeYVK as Double";
const char* const kFreeKB = "VolumeFreeSizeKBYVK as Integer";
const char* const kFree = "VolumeFreeSizeYVK as Double";
const char* const kFSSpec = "FSSpecYVK as memoryblock";
const char* const kDataForkOpen = "IsFileDataForkOpenReadWriteYVK as boolean";
const char* const kFromFSSpec = "NewFolderItemFSSpecYVK(fsspec as memoryblock) as FolderItem";

std::string TempFolder() {
  char folder[MAX_PATH] = {};
  GetTempPathA(sizeof folder, folder);
  return folder;
}

class Volumes : public MainPluginTest {
 protected:
  void TearDown() override {
    patches_.Clear();
    MainPluginTest::TearDown();
  }
  ImportPatches patches_;
};

TEST_F(Volumes, SizesOfARealVolume) {
  const std::string folder = TempFolder();
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExA(folder.c_str(), &available, &total, &free));
  Held item(host::NewFolderItem(folder));
  EXPECT_EQ(host::Call(item, kSizeKB).word(), static_cast<uint32_t>(total.QuadPart >> 10));
  EXPECT_EQ(host::Call(item, kSize).dbl, static_cast<double>(total.QuadPart));
  // Free space changes while the test runs: compare with a margin, and with the total.
  double freeBytes = host::Call(item, kFree).dbl;
  EXPECT_GT(freeBytes, 0.0);
  EXPECT_LE(freeBytes, host::Call(item, kSize).dbl);
  EXPECT_NEAR(freeBytes, static_cast<double>(free.QuadPart), 64.0 * 1024 * 1024);
  EXPECT_NEAR(host::Call(item, kFreeKB).word(), static_cast<double>(static_cast<uint32_t>(free.QuadPart >> 10)),
              64.0 * 1024);
}

struct StandInVolume {
  uint64_t available, total, free;
  BOOL result;
  std::string asked;
} gVolume;

BOOL WINAPI StandInDiskFreeSpace(LPCSTR directory, PULARGE_INTEGER available, PULARGE_INTEGER total,
                                 PULARGE_INTEGER free) {
  gVolume.asked = directory ? directory : "(null)";
  if (!gVolume.result) return FALSE;
  if (available) available->QuadPart = gVolume.available;
  if (total) total->QuadPart = gVolume.total;
  if (free) free->QuadPart = gVolume.free;
  return TRUE;
}

// The KB counts are the low 32 bits of the byte counts shifted right by 10: from 2 TB on they wrap. The
// doubles convert the unsigned count, and the free space is all free bytes, not the caller's share.
TEST_F(Volumes, LargeVolumesWrapInKilobytesButNotInBytes) {
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetDiskFreeSpaceExA", &StandInDiskFreeSpace));
  const uint64_t TB = 1ull << 40;
  struct Case {
    uint64_t total, free;
    int32_t totalKB, freeKB;
  } cases[] = {
      {10ull << 30, 3ull << 30, 10 << 20, 3 << 20},
      {2 * TB - 1024, 2 * TB - 2048, INT32_MAX, INT32_MAX - 1},
      {2 * TB, TB, INT32_MIN, 1 << 30},
      {3 * TB + 5 * 1024 + 1023, 4 * TB, static_cast<int32_t>(0xC0000005u), 0},
      {UINT64_MAX, 0, -1, 0},
  };
  const std::string folder = TempFolder();
  Held item(host::NewFolderItem(folder));
  for (const Case& c : cases) {
    gVolume = {12345, c.total, c.free, TRUE, ""};
    EXPECT_EQ(host::Call(item, kSizeKB).integer(), c.totalKB) << c.total;
    EXPECT_EQ(host::Call(item, kSize).dbl, static_cast<double>(c.total)) << c.total;
    EXPECT_EQ(host::Call(item, kFreeKB).integer(), c.freeKB) << c.free;
    EXPECT_EQ(host::Call(item, kFree).dbl, static_cast<double>(c.free)) << c.free;
    EXPECT_EQ(gVolume.asked, folder);
  }
  EXPECT_EQ(host::Call(item, kSize).dbl, 18446744073709551616.0) << "converted unsigned";

  gVolume.result = FALSE;
  EXPECT_EQ(host::Call(item, kSizeKB).integer(), -1);
  EXPECT_EQ(host::Call(item, kSize).dbl, -1.0);
  EXPECT_EQ(host::Call(item, kFreeKB).integer(), -1);
  EXPECT_EQ(host::Call(item, kFree).dbl, -1.0);
}

// Nil, an empty path and a host that gives no path all fail the same way, before any system call.
TEST_F(Volumes, AFolderItemWithoutAPathGivesTheFailureValues) {
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetDiskFreeSpaceExA", &StandInDiskFreeSpace));
  ASSERT_TRUE(InstallQuickTime());
  auto expectFailures = [](REALfolderItem item, const char* what) {
    gVolume = {1, 1 << 20, 1 << 20, TRUE, ""};
    EXPECT_EQ(host::CallExtension("folderitem", item, kSizeKB).integer(), -1) << what;
    EXPECT_EQ(host::CallExtension("folderitem", item, kSize).dbl, -1.0) << what;
    EXPECT_EQ(host::CallExtension("folderitem", item, kFreeKB).integer(), -1) << what;
    EXPECT_EQ(host::CallExtension("folderitem", item, kFree).dbl, -1.0) << what;
    EXPECT_EQ(host::CallExtension("folderitem", item, kFSSpec).object(), nullptr) << what;
    EXPECT_FALSE(host::CallExtension("folderitem", item, kDataForkOpen).boolean()) << what;
    EXPECT_EQ(gVolume.asked, "") << what;
  };
  expectFailures(nullptr, "nil");
  Held empty(host::NewFolderItem(""));
  expectFailures(empty, "empty path");
  patches_.Clear();

  host::Config noPaths;
  noPaths.hiddenServices = {"REALpathFromFolderItem"};
  ASSERT_TRUE(host::Load(kMainPlugin, noPaths));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetDiskFreeSpaceExA", &StandInDiskFreeSpace));
  Held item(host::NewFolderItem(TempFolder()));
  expectFailures(item, "no path service");
  patches_.Clear();
  RemoveQuickTime();
  ASSERT_TRUE(host::Load(kMainPlugin));
}

// True whenever the file cannot be opened for exclusive reading and writing.
TEST_F(Volumes, DataForkIsOpenWhenExclusiveAccessFails) {
  const std::string path = TempFolder() + "yvk_platform_fork.bin";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Held item(host::NewFolderItem(path));
  EXPECT_TRUE(host::Call(item, kDataForkOpen).boolean()) << "held open without sharing";
  CloseHandle(file);
  EXPECT_FALSE(host::Call(item, kDataForkOpen).boolean()) << "closed";
  // A reader that shares reading only still blocks exclusive access.
  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(host::Call(item, kDataForkOpen).boolean()) << "shared for reading only";
  CloseHandle(file);
  // The test asks for no sharing, so even a holder that shares everything blocks it.
  file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(host::Call(item, kDataForkOpen).boolean()) << "held with full sharing";
  CloseHandle(file);
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_TRUE(host::Call(item, kDataForkOpen).boolean()) << "missing";
}

struct StandInOpen {
  std::string path;
  DWORD access = 0, share = 1, disposition = 0, flags = 1;
  bool security = true, templateFile = true;
  DWORD error = 0;
} gOpen;

HANDLE WINAPI FailingCreateFile(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile) {
  gOpen.path = path ? path : "(null)";
  gOpen.access = access;
  gOpen.share = share;
  gOpen.security = security != nullptr;
  gOpen.disposition = disposition;
  gOpen.flags = flags;
  gOpen.templateFile = templateFile != nullptr;
  SetLastError(gOpen.error);
  return INVALID_HANDLE_VALUE;
}

// The open asks for exclusive reading and writing of an existing file; a failure counts only when the
// system reports an error for it.
TEST_F(Volumes, DataForkTestOpensExclusivelyAndCountsReportedErrors) {
  const std::string path = TempFolder() + "yvk_platform_open.bin";
  Held item(host::NewFolderItem(path));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "CreateFileA", &FailingCreateFile));
  struct Case {
    DWORD error;
    bool open;
  } cases[] = {{ERROR_SHARING_VIOLATION, true}, {ERROR_ACCESS_DENIED, true}, {ERROR_FILE_NOT_FOUND, true},
               {0, false}};
  for (const Case& c : cases) {
    gOpen = StandInOpen();
    gOpen.error = c.error;
    EXPECT_EQ(host::Call(item, kDataForkOpen).boolean(), c.open) << c.error;
    EXPECT_EQ(gOpen.path, path);
    EXPECT_EQ(gOpen.access, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_EQ(gOpen.share, 0u);
    EXPECT_EQ(gOpen.disposition, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_EQ(gOpen.flags, 0u);
    EXPECT_FALSE(gOpen.security);
    EXPECT_FALSE(gOpen.templateFile);
  }
}

// The host keeps paths in UTF-8; the system calls and QuickTime get them in the system code page.
TEST_F(Volumes, PathsReachTheSystemInItsCodePage) {
  const std::wstring wide = L"C:\\caf\u00e9.bin";
  char native[MAX_PATH];
  BOOL lossy = FALSE;
  if (!WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, native, MAX_PATH, nullptr, &lossy) || lossy)
    GTEST_SKIP() << "the system code page has no e acute";
  ASSERT_NE(std::string(native), "C:\\caf\xC3\xA9.bin") << "a code page that would hide a missing conversion";
  Held item(host::NewFolderItem("C:\\caf\xC3\xA9.bin"));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "GetDiskFreeSpaceExA", &StandInDiskFreeSpace));
  ASSERT_TRUE(patches_.Add("kernel32.dll", "CreateFileA", &FailingCreateFile));
  gVolume = {1, 1 << 20, 1 << 20, TRUE, ""};
  EXPECT_EQ(host::Call(item, kSize).dbl, 1048576.0);
  EXPECT_EQ(gVolume.asked, native);
  gOpen = StandInOpen();
  host::Call(item, kDataForkOpen);
  EXPECT_EQ(gOpen.path, native);

  ASSERT_TRUE(InstallQuickTime());
  Held spec(host::Call(item, kFSSpec).object());
  ASSERT_NE(spec.get(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(host::BlockData(spec))), native) << "the stand-in's record";
  patches_.Clear();
  RemoveQuickTime();
  ASSERT_TRUE(host::Load(kMainPlugin));
}

// QuickTime is looked for at first use and a found one is kept, so the plug-in is loaded afresh for
// each half: first without QuickTime, then with the stand-in installed into the prefix.
TEST_F(Volumes, FSSpecRecordsThroughQuickTimeAndWithoutIt) {
  const std::string path = TempFolder() + "yvk_platform_spec.txt";
  Held item(host::NewFolderItem(path));
  Held record(host::NewMemoryBlock(262));
  memcpy(host::BlockData(record), path.c_str(), path.size());

  RemoveQuickTime();
  ASSERT_TRUE(host::Load(kMainPlugin));
  EXPECT_EQ(host::Call(item, kFSSpec).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kFromFSSpec, {record.get()}).object(), nullptr);

  ASSERT_TRUE(InstallQuickTime());
  ASSERT_TRUE(host::Load(kMainPlugin));
  Held spec(host::Call(item, kFSSpec).object());
  ASSERT_NE(spec.get(), nullptr);
  ASSERT_EQ(host::BlockSize(spec), 262);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(host::BlockData(spec))), path) << "the stand-in's record";
  Held back(host::CallGlobal(kFromFSSpec, {spec.get()}).object());
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(host::PathOf(back), path);

  // A path QuickTime cannot convert, a record it cannot read, nil, and a block too short for a record.
  Held longItem(host::NewFolderItem(TempFolder() + std::string(300, 'x')));
  EXPECT_EQ(host::Call(longItem, kFSSpec).object(), nullptr);
  Held zeros(host::NewMemoryBlock(262));
  EXPECT_EQ(host::CallGlobal(kFromFSSpec, {zeros.get()}).object(), nullptr);
  EXPECT_EQ(host::CallGlobal(kFromFSSpec, {nullptr}).object(), nullptr);
  Held shortBlock(host::NewMemoryBlock(261));
  memcpy(host::BlockData(shortBlock), path.c_str(), path.size());
  EXPECT_EQ(host::CallGlobal(kFromFSSpec, {shortBlock.get()}).object(), nullptr);
  Held empty(host::NewMemoryBlock(0));
  EXPECT_EQ(host::CallGlobal(kFromFSSpec, {empty.get()}).object(), nullptr);

  RemoveQuickTime();
  ASSERT_TRUE(host::Load(kMainPlugin));
}

TEST_F(Volumes, MacOnlyMethodsGiveTheirFixedValues) {
  Held item(host::NewFolderItem(TempFolder()));
  Held block(host::NewMemoryBlock(80));
  EXPECT_FALSE(host::Call(item, "IsFileResourceForkOpenReadWriteYVK as boolean").boolean());
  EXPECT_EQ(host::Call(item, "FSRefYVK as memoryblock").object(), nullptr);
  EXPECT_EQ(host::Call(item, "FlushVolumeYVK as integer").integer(), -1);
  HeldString name(host::NewString("kept"));
  REALstring variable = name.get();
  EXPECT_EQ(host::Call(item, "FSRefNameYVK(byref name as string) as memoryblock", {host::Arg::ByRef(&variable)}).object(),
            nullptr);
  EXPECT_EQ(variable, name.get()) << "the name is left as it was";
  EXPECT_EQ(host::RefCount(name.get()), 1);
  EXPECT_EQ(host::CallGlobal("NewFolderItemFSRefYVK(fsref as memoryblock) as FolderItem", {block.get()}).object(),
            nullptr);
  EXPECT_EQ(host::CallGlobal("NewFolderItemFSRefNameYVK(fsref as memoryblock,name as string) as FolderItem",
                             {block.get(), name.get()})
                .object(),
            nullptr);
}

TEST_F(Volumes, FolderItemExtensionRecord) {
  const std::vector<std::string> expected = {
      "data 0",
      kSizeKB,
      kSize,
      kFreeKB,
      kFree,
      kFSSpec,
      kDataForkOpen,
      "IsFileResourceForkOpenReadWriteYVK as boolean",
      "FSRefYVK as memoryblock",
      "FSRefNameYVK(byref name as string) as memoryblock",
      "FlushVolumeYVK as integer",
  };
  EXPECT_EQ(ClassRows("folderitem", true), expected);
}

}  // namespace
