// The large stream plug-in's folderitem methods: files beyond 4 GiB, sizes, attributes and the
// narrow open that takes over when the wide one is missing.
#include <cstring>

#include "stream_test.h"

namespace {

// Tests loop over these because all four must give the same answer: the data length, or 0 where
// there is no such file.
const char* const kLengthMethods[] = {
    "PhysicalFileDataLengthYVK as double",  "LogicalFileDataLengthYVK as double",
    "PhysicalFileTotalLengthYVK as double", "LogicalFileTotalLengthYVK as double",
};
// Expected to be 0 even for a file that has data.
const char* const kResLengthMethods[] = {"PhysicalFileResLengthYVK as double", "LogicalFileResLengthYVK as double"};

// Gives each test its own temporary folder and two shortcuts that build a folder item from a UTF-8
// name inside it, then call one plug-in method on that item.
class LargeFiles : public LargeStreamTest {
 protected:
  // The word in how selects the method: "create" makes the file, anything else opens an existing
  // one, and only "write" asks for write access. The result is null when the plug-in gives no
  // stream, so callers check it and keep it in a Held.
  REALobject Stream(const std::string& name, const char* how) {
    Held item(host::NewFolderItem(folder.Utf8(name)));
    if (strcmp(how, "create") == 0)
      return host::Call(item, "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
                        {nullptr, nullptr})
          .object();
    return host::Call(item, "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK",
                      {strcmp(how, "write") == 0})
        .object();
  }
  // Builds a new item for every question, so that no answer can come from state kept in an earlier
  // item.
  host::Value Ask(const std::string& name, const char* declaration) {
    Held item(host::NewFolderItem(folder.Utf8(name)));
    return host::Call(item, declaration);
  }
  TempFolder folder;
};

double Length(REALobject s) { return host::Get(s, "Length").dbl; }
double Position(REALobject s) { return host::Get(s, "Position").dbl; }

uint64_t FreeBytes(const std::wstring& folder) {
  // Starts at zero, so a failed query reads as no free space.
  ULARGE_INTEGER free = {};
  GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr);
  return free.QuadPart;
}

// The bytes at an offset of a file, read without the plug-in.
std::string BytesAt(const std::wstring& path, int64_t offset, DWORD count) {
  // Sharing allows other readers only. While a stream still has the file open for writing this
  // open fails and the answer is "<missing>", so close the stream first.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  LARGE_INTEGER at;
  at.QuadPart = offset;
  std::string bytes(count, '?');
  DWORD done = 0;
  // A failed seek or read gives an empty string, and a read that meets the end of the file gives
  // fewer than count bytes. Neither can pass for a full match.
  if (!SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !ReadFile(f, &bytes[0], count, &done, nullptr)) done = 0;
  CloseHandle(f);
  bytes.resize(done);
  return bytes;
}

TEST_F(LargeFiles, SparseFileBeyond4GiB) {
  const double kFourGiB = 4294967296.0;
  const double kSize = 5.0 * 1073741824.0 + 3;  // 5 GiB and 3 bytes
  std::wstring path = folder.File("big.bin");
  // Taken before the file exists, for the comparison of free space further down.
  uint64_t freeBefore = FreeBytes(folder.File(""));
  {
    // The block ends the stream before BytesAt and the length methods look at the file from
    // outside.
    Held s(Stream("big.bin", "create"));
    ASSERT_NE(s.get(), nullptr);
    // Extending sets the length only: the file stays sparse on this file system.
    host::Set(s, "Length", kSize);
    EXPECT_EQ(Length(s), kSize);
    EXPECT_EQ(Position(s), 0.0);
    host::Set(s, "Position", kFourGiB - 2);  // a long across the 4 GiB line
    // A new stream writes big-endian, so 01 02 lands below the 4 GiB line and 03 04 above it. An
    // offset cut to 32 bits would put bytes at the start of the file instead.
    host::Call(s, "WriteLong(data as Integer)", {0x01020304});
    EXPECT_EQ(Position(s), kFourGiB + 2);
    host::Set(s, "Position", kSize - 3);
    host::Set(s, "LittleEndian", true);
    // Two bytes at kSize - 3 stop one short of the end, so the length must not change.
    host::Call(s, "WriteShort(data as Integer)", {-2});
    EXPECT_EQ(Length(s), kSize);
  }
  EXPECT_EQ(BytesAt(path, 4294967294LL, 4), "\x01\x02\x03\x04");
  // -2 as a little-endian short is FE FF, and the last byte is still the zero from extending. The
  // explicit count of 3 keeps that zero in the expected string.
  EXPECT_EQ(BytesAt(path, 5368709120LL, 3), std::string("\xFE\xFF\x00", 3));
  for (const char* m : kLengthMethods) EXPECT_EQ(Ask("big.bin", m).dbl, kSize) << m;
  for (const char* m : kResLengthMethods) EXPECT_EQ(Ask("big.bin", m).dbl, 0.0) << m;
  // Size on disk: at most the size (Wine reports the size itself; Windows what a sparse file takes).
  double onDisk = Ask("big.bin", "CompressedFileLengthYVK as double").dbl;
  EXPECT_GT(onDisk, 0.0);
  EXPECT_LE(onDisk, kSize);
  // Signed, because other programs may free space meanwhile and the difference can then be
  // negative.
  int64_t taken = static_cast<int64_t>(freeBefore) - static_cast<int64_t>(FreeBytes(folder.File("")));
  // The 1 GiB margin leaves room for other writers on the volume, yet is well below the 5 GiB a
  // fully allocated file would take.
  EXPECT_LT(taken, 1ll << 30) << "the file is sparse";
  {
    Held s(Stream("big.bin", "read"));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(Length(s), kSize);
    host::Set(s, "Position", kFourGiB - 2);
    // This stream starts big-endian again; LittleEndian was set on the earlier one only. The first
    // short ends exactly at 4 GiB, the second starts there.
    EXPECT_EQ(host::Call(s, "ReadShort as Integer").integer(), 0x0102);
    EXPECT_EQ(Position(s), kFourGiB);
    EXPECT_EQ(host::Call(s, "ReadShort as Integer").integer(), 0x0304);
    host::Set(s, "Position", kFourGiB + 1000.75);  // a hole reads as zeros
    // The fraction of the position is dropped: reading four bytes from 1000.75 past the line ends
    // at 1004, as checked next.
    EXPECT_EQ(host::Call(s, "ReadLong as Integer").integer(), 0);
    EXPECT_EQ(Position(s), kFourGiB + 1004);
    host::Set(s, "Position", kSize - 1);
    EXPECT_FALSE(host::Get(s, "EOF").boolean());
    EXPECT_EQ(host::Call(s, "ReadByte as Integer").integer(), 0);
    EXPECT_TRUE(host::Get(s, "EOF").boolean());
    // A position beyond the end is accepted and kept as given; only the read there comes back with
    // a null string.
    host::Set(s, "Position", kSize + kFourGiB);
    EXPECT_EQ(Position(s), kSize + kFourGiB);
    EXPECT_EQ(host::Call(s, "Read(count as integer) as string", {8}).string(), nullptr);
  }
  // Deletion fails while a handle that does not share deletion is open, so a stream left open can
  // show up here too.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LargeFiles, SizesOfFilesThatAreAndAreNot) {
  ASSERT_TRUE(WriteWhole(folder.File("ten-\xC3\xA9.bin"), "0123456789"));  // é is in the system code page
  for (const char* m : kLengthMethods) {
    EXPECT_EQ(Ask("ten-\xC3\xA9.bin", m).dbl, 10.0) << m;
    EXPECT_EQ(Ask("missing.bin", m).dbl, 0.0) << m;
    // A wildcard names no file, although a search would match ten-é.bin.
    EXPECT_EQ(Ask("ten-*.bin", m).dbl, 0.0) << m;
    EXPECT_EQ(Ask("ten-?.bin", m).dbl, 0.0) << m;
    // A null item must answer 0 as well, like a missing file.
    EXPECT_EQ(host::CallExtension("folderitem", nullptr, m).dbl, 0.0) << m;
  }
  // Only the sign is checked, because the space taken by ten bytes depends on the file system.
  EXPECT_GT(Ask("ten-\xC3\xA9.bin", "CompressedFileLengthYVK as double").dbl, 0.0);
  EXPECT_EQ(Ask("missing.bin", "CompressedFileLengthYVK as double").dbl, 0.0);
  EXPECT_EQ(host::CallExtension("folderitem", nullptr, "CompressedFileLengthYVK as double").dbl, 0.0);
  for (const char* m : {"IsCompressedFileYVK as boolean", "IsEncryptedFileYVK as boolean"}) {
    // A new file can inherit compression or encryption from its folder, so this expects a
    // temporary folder with neither.
    EXPECT_FALSE(Ask("ten-\xC3\xA9.bin", m).boolean()) << m;
    EXPECT_FALSE(Ask("missing.bin", m).boolean()) << m;
    EXPECT_FALSE(host::CallExtension("folderitem", nullptr, m).boolean()) << m;
  }
  // Nothing to open or create of streams without a system, and no fork to delete.
  Held item(host::NewFolderItem(folder.Utf8("ten-\xC3\xA9.bin")));
  EXPECT_EQ(host::Call(item, "OpenAsResStreamYVK(write as Boolean) as ResStreamYVK", {true}).object(), nullptr);
  EXPECT_EQ(host::Call(item, "CreateResStreamYVK(MacType as string, MacCreator as string) as ResStreamYVK",
                       {nullptr, nullptr})
                .object(),
            nullptr);
  host::Call(item, "DeleteResourceForkYVK");
  host::Call(item, "DeleteDataForkYVK");
  // Both delete calls must leave the data alone, including the one named for the data fork.
  EXPECT_EQ(ReadWhole(folder.File("ten-\xC3\xA9.bin")), "0123456789");
  EXPECT_EQ(host::CallExtension("folderitem", nullptr,
                                "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", {false})
                .object(),
            nullptr);
}

// What GetFileAttributesA answers in the next test.
DWORD gAttributes = 0;
// Stands in for the system function through the import table, so its signature and calling
// convention must match exactly. The path is ignored.
DWORD WINAPI FixedAttributes(LPCSTR) { return gAttributes; }

TEST_F(LargeFiles, AttributeMasks) {
  ASSERT_TRUE(WriteWhole(folder.File("a.bin"), "a"));
  // The previous pointer is kept to be put back at the end. The loop uses EXPECT, not ASSERT, so a
  // failed case still reaches that line.
  void* original = host::PatchImport(host::Module(), "KERNEL32.dll", "GetFileAttributesA",
                                     reinterpret_cast<void*>(&FixedAttributes));
  ASSERT_NE(original, nullptr);
  struct Case {
    DWORD attributes;
    bool compressed, encrypted;
  };
  // The last case matters most: INVALID_FILE_ATTRIBUTES has all bits set, so a bare mask test
  // would call an unreadable file both compressed and encrypted.
  const Case cases[] = {
      {FILE_ATTRIBUTE_NORMAL, false, false},
      {0x800, true, false},
      {0x4000, false, true},
      {0x4800 | FILE_ATTRIBUTE_ARCHIVE, true, true},
      {INVALID_FILE_ATTRIBUTES, false, false},  // could not be read
  };
  for (const Case& c : cases) {
    gAttributes = c.attributes;
    EXPECT_EQ(Ask("a.bin", "IsCompressedFileYVK as boolean").boolean(), c.compressed) << c.attributes;
    EXPECT_EQ(Ask("a.bin", "IsEncryptedFileYVK as boolean").boolean(), c.encrypted) << c.attributes;
  }
  host::PatchImport(host::Module(), "KERNEL32.dll", "GetFileAttributesA", original);
}

// What GetCompressedFileSizeA answers in the next test: the two words, and the error it sets (or none).
DWORD gLow = 0, gHigh = 0, gError = 0;
DWORD WINAPI FixedCompressedSize(LPCSTR, LPDWORD high) {
  if (high) *high = gHigh;
  // With gError at 0 the last error stays as the caller left it, as a successful system call may
  // do.
  if (gError) SetLastError(gError);
  return gLow;
}

TEST_F(LargeFiles, SizeOnDiskTellsFailuresFromSizesOfTheSameForm) {
  ASSERT_TRUE(WriteWhole(folder.File("a.bin"), "a"));
  void* original = host::PatchImport(host::Module(), "KERNEL32.dll", "GetCompressedFileSizeA",
                                     reinterpret_cast<void*>(&FixedCompressedSize));
  ASSERT_NE(original, nullptr);
  struct Case {
    DWORD low, high, error;
    double expected;
  };
  // The expected size is high * 4294967296 + low, so high 2 and low 5 give 8589934597. A low word
  // of all ones is also the failure value, and only the last error tells the two apart: rows one
  // and three differ in nothing else.
  const Case cases[] = {
      {0xFFFFFFFF, 0, 0, 4294967295.0},  // a real size with its low word all ones
      {0xFFFFFFFF, 1, 0, 8589934591.0},
      {0xFFFFFFFF, 0, ERROR_FILE_NOT_FOUND, 0.0},
      {5, 2, 0, 8589934597.0},
  };
  for (const Case& c : cases) {
    gLow = c.low, gHigh = c.high, gError = c.error;
    Held item(host::NewFolderItem(folder.Utf8("a.bin")));
    // Set after the item is made, so that nothing in between replaces it. The method has to clear
    // it before asking for the size, or the first two cases would look like failures.
    SetLastError(ERROR_ACCESS_DENIED);  // left over from some earlier call
    EXPECT_EQ(host::Call(item, "CompressedFileLengthYVK as double").dbl, c.expected) << c.low << " " << c.high;
  }
  host::PatchImport(host::Module(), "KERNEL32.dll", "GetCompressedFileSizeA", original);
}

// Hides CreateFileW from lookups by name, as on a system without wide file functions.
FARPROC(WINAPI* gGetProcAddress)(HMODULE, LPCSTR) = nullptr;
int gWideLookups = 0;
FARPROC WINAPI WithoutCreateFileW(HMODULE module, LPCSTR name) {
  // Values up to 0xFFFF are ordinals, not pointers to a name, and strcmp must not read through
  // them.
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && strcmp(name, "CreateFileW") == 0) {
    ++gWideLookups;
    return nullptr;
  }
  return gGetProcAddress(module, name);
}

TEST_F(LargeFiles, CreateTakesTheNarrowOpenWithoutTheWideOne) {
  ASSERT_TRUE(host::Load(kLargeStreamPlugin));  // afresh, so the wide open is not bound yet
  // The original goes into a global because the replacement forwards every other lookup to it.
  gGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(host::PatchImport(
      host::Module(), "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(&WithoutCreateFileW)));
  ASSERT_NE(gGetProcAddress, nullptr);
  // Two rounds, to see both that the lookup is repeated and that a second create empties the
  // existing file.
  for (int i = 0; i < 2; ++i) {
    Held s(Stream("narrow.bin", "create"));
    ASSERT_NE(s.get(), nullptr);
    host::Call(s, "WriteByte(data as Integer)", {'n' + i});
  }
  EXPECT_EQ(gWideLookups, 2) << "a failed lookup is tried again";
  // The rounds write 'n' and then 'n' + 1, which is 'o'. Finding "o" alone shows that the second
  // create started from an empty file.
  EXPECT_EQ(ReadWhole(folder.File("narrow.bin")), "o");
  host::PatchImport(host::Module(), "KERNEL32.dll", "GetProcAddress", reinterpret_cast<void*>(gGetProcAddress));
  Held s(Stream("narrow.bin", "create"));
  EXPECT_NE(s.get(), nullptr);
  // The count stays at 2 because the real GetProcAddress is back in place and no longer passes
  // through the counter.
  EXPECT_EQ(gWideLookups, 2);
}

// A file opened for a stream the host cannot make is closed again: nothing keeps holding it.
TEST(LargeStreamWithoutInstances, TheOpenedFileIsClosedAgain) {
  TempFolder folder;
  ASSERT_TRUE(WriteWhole(folder.File("a.bin"), "abc"));
  host::Config config;
  // Without this service the plug-in can open the file but cannot make the object that would own
  // the handle.
  config.hiddenServices = {"PluginNewInstance"};
  ASSERT_TRUE(host::Load(kLargeStreamPlugin, config));
  {
    Held item(host::NewFolderItem(folder.Utf8("a.bin")));
    for (bool write : {false, true}) {
      EXPECT_EQ(host::Call(item, "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", {write})
                    .object(),
                nullptr);
      // Writing the file anew is the probe: it fails if a leftover handle denies writing. It also
      // restores the content for the next round.
      EXPECT_TRUE(WriteWhole(folder.File("a.bin"), "abc")) << "held after the open with write " << write;
    }
    EXPECT_EQ(host::Call(item, "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as "
                               "LargeBinaryStreamYVK",
                         {nullptr, nullptr})
                  .object(),
              nullptr);
    EXPECT_TRUE(WriteWhole(folder.File("a.bin"), "abc")) << "held after the create";
  }
  // Comes after the block so that the folder item is let go while the plug-in is still loaded.
  host::Unload();
}

}  // namespace
