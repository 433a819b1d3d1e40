// Strings, memory blocks, paths and system functions made by the shared helpers.
#include <cstring>

#include "frame/helpers.h"
#include "frame/system_path.h"
#include "frame_fixture.h"

namespace {
using Helpers = FrameTest;

TEST_F(Helpers, StringFromBytes) {
  // A zero length or a null source gives null rather than an empty string object, so callers have
  // to expect null.
  EXPECT_EQ(StringFromBytes("abc", 0, kEncodingRaw), nullptr);
  EXPECT_EQ(StringFromBytes(nullptr, 3, kEncodingRaw), nullptr);
  // The embedded NUL shows that the length argument sets the size: a helper that stopped at the
  // terminator would keep one byte instead of three.
  REALstring s = StringFromBytes("a\0c", 3, kEncodingRaw);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(host::Bytes(s), std::string("a\0c", 3));
  EXPECT_EQ(host::Encoding(s), kEncodingRaw);
  // The record: word 1 addresses a length byte, the text and a NUL; word 3 is the length.
  EXPECT_EQ(s->storage[0], 3);
  // The length byte sits at index 0 and the three text bytes at 1 to 3, which puts the closing NUL
  // at index 4.
  EXPECT_EQ(s->storage[4], 0);
  EXPECT_EQ(s->length, 3u);
  EXPECT_EQ(StringLength(s), 3u);
  host::Release(s);
  // The readers accept a null string and treat it as empty text of length zero.
  EXPECT_STREQ(StringText(nullptr), "");
  EXPECT_EQ(StringLength(nullptr), 0u);
}

TEST_F(Helpers, MemoryBlockFromBytes) {
  EXPECT_EQ(MemoryBlockFromBytes("xy", -1), nullptr);
  EXPECT_EQ(MemoryBlockFromBytes("xy", 0), nullptr);
  EXPECT_EQ(MemoryBlockFromBytes(nullptr, 2), nullptr);
  REALmemoryBlock b = MemoryBlockFromBytes("xyz", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(host::BlockSize(b), 3);
  EXPECT_EQ(memcmp(host::BlockData(b), "xyz", 3), 0);
  host::Release(b);
}

TEST_F(Helpers, PathInSystemEncoding) {
  EXPECT_EQ(PathInSystemEncoding(nullptr), nullptr);
  REALfolderItem item = host::NewFolderItem("C:\\Temp\\caf\xC3\xA9.txt");  // UTF-8 in the host
  REALstring path = PathInSystemEncoding(item);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(host::Encoding(path), REALGetFontEncoding("System"));
  // The two UTF-8 bytes C3 A9 become the single byte E9, so the converted path is one byte shorter
  // than the host's.
  EXPECT_EQ(host::Bytes(path), "C:\\Temp\\caf\xE9.txt");  // the system code page is 1252 here
  host::Release(path);
  host::Release(item);
}

TEST_F(Helpers, PathUnconvertedWhenTheConversionFails) {
  // SetUp has already loaded the entry with every service present. Services are hidden through the
  // config given at load, so the entry is unloaded and loaded again; TearDown unloads this second
  // load.
  host::Unload();
  host::Config config;
  config.hiddenServices = {"REALConvertString"};
  host::LoadEntry(reinterpret_cast<void*>(&REALPluginMain), config);
  REALfolderItem item = host::NewFolderItem("C:\\a\xC3\xA9");
  REALstring path = PathInSystemEncoding(item);
  ASSERT_NE(path, nullptr);
  // Without the conversion service the path still comes back, with its bytes and its UTF-8
  // encoding unchanged, instead of null.
  EXPECT_EQ(host::Bytes(path), "C:\\a\xC3\xA9");
  EXPECT_EQ(host::Encoding(path), kEncodingUTF8);
  host::Release(path);
  host::Release(item);
}

// The path holder tells an item without a path from one with an empty path (callers differ in which
// they refuse), and releases its string when it goes (the fixture counts live strings).
TEST_F(Helpers, SystemPathHeldForAScope) {
  struct Case {
    const char* path;  // null: no folder item
    bool given, nonEmpty;
    const char* text;
  } cases[] = {
      {nullptr, false, false, ""},
      {"", true, false, ""},
      {"C:\\Temp\\caf\xC3\xA9.txt", true, true, "C:\\Temp\\caf\xE9.txt"},  // converted to code page 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "no item");
    REALfolderItem item = c.path ? host::NewFolderItem(c.path) : nullptr;
    {
      SystemPath path(item);
      EXPECT_EQ(static_cast<bool>(path), c.given);
      EXPECT_EQ(path.nonEmpty(), c.nonEmpty);
      EXPECT_STREQ(path.text(), c.text);
    }
    if (item) host::Release(item);
  }
}

TEST_F(Helpers, SystemFunction) {
  EXPECT_EQ(SystemFunction("kernel32.dll", "GetTickCount"),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount")));
  // An unknown function in a real library and a real function name in an unknown library both give
  // null.
  EXPECT_EQ(SystemFunction("kernel32.dll", "NoSuchFunctionYVK"), nullptr);
  EXPECT_EQ(SystemFunction("nosuchlibraryyvk.dll", "GetTickCount"), nullptr);
}
}  // namespace
