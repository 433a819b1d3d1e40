// The stand-in host itself: calls on a misaligned stack, strings and their conversions, objects.
#include <gtest/gtest.h>

#include "host/host.h"

// Returns the stack pointer as the called function sees it on entry.
extern "C" uint32_t StackAtEntry();
asm(".text\n.globl _StackAtEntry\n_StackAtEntry:\n  movl %esp, %eax\n  ret\n");

extern "C" double HalfOf(int a, double b) { return (a + b) / 2; }

namespace {
TEST(Calls, PluginFunctionsRunOnA4ButNot16ByteAlignedStack) {
  for (int count = 0; count < 5; ++count) {
    uint32_t words[4] = {1, 2, 3, 4};
    uint32_t esp = static_cast<uint32_t>(host::CallMisaligned(reinterpret_cast<void*>(&StackAtEntry), words, count, nullptr));
    EXPECT_EQ(esp % 4, 0u);
    // A 16-byte aligned call would leave 12 here (the return address just pushed).
    EXPECT_NE(esp % 16, 12u) << count << " argument words";
  }
}

TEST(Calls, DoublesTravelAsTwoWordsAndComeBackInTheFpuRegister) {
  double b = 5.5;
  uint32_t words[3] = {3, 0, 0};
  memcpy(&words[1], &b, 8);
  double result = 0;
  host::CallMisaligned(reinterpret_cast<void*>(&HalfOf), words, 3, &result);
  EXPECT_EQ(result, 4.25);
}

struct Conversion {
  const char* text;
  uint32_t from, to;
  const char* expected;  // nullptr: no conversion
};

TEST(Strings, ConvertBetweenEncodings) {
  const Conversion cases[] = {
      {"caf\xC3\xA9", 0x8000100, 0, "caf\x8E"},               // UTF-8 to Mac Roman
      {"caf\x8E", 0, 0x8000100, "caf\xC3\xA9"},               // and back
      {"ab", 0x8000100, 0x100, "a\0b\0"},                     // UTF-16 little-endian
      {"abc", 0x600, 0x8000100, "abc"},                       // ASCII
      {"caf\xC3\xA9", 0x8000100, 0x500, "caf\xE9"},           // Windows Latin 1
      {"x", 0xFFFF, 0x8000100, nullptr},                      // raw bytes have no text meaning
      {"x", 0x8000100, 0x12345, nullptr},                     // an unknown encoding
  };
  host::Counts before = host::LiveCounts();
  for (const Conversion& c : cases) {
    REALstring s = host::NewString(c.text, c.from);
    typedef REALstring (*Convert)(REALstring, uint32_t);
    Convert convert = nullptr;
    // The service as a plug-in finds it.
    typedef void* (*Resolver)(const char*);
    convert = reinterpret_cast<Convert>(reinterpret_cast<Resolver>(host::ResolverAddress())("REALConvertString"));
    REALstring out = convert(s, c.to);
    if (!c.expected) {
      EXPECT_EQ(out, nullptr) << c.text;
    } else {
      ASSERT_NE(out, nullptr) << c.text;
      size_t n = c.to == 0x100 ? 4 : strlen(c.expected);
      EXPECT_EQ(host::Bytes(out), std::string(c.expected, n)) << c.text;
      EXPECT_EQ(host::Encoding(out), c.to);
    }
    host::Release(out);
    host::Release(s);
  }
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
}

TEST(Objects, CountedPerKindAndOverReleaseIsAFault) {
  host::Counts before = host::LiveCounts();
  REALpicture p = host::NewPicture(2, 2);
  REALmemoryBlock b = host::NewMemoryBlock(8);
  REALfolderItem f = host::NewFolderItem("C:\\x");
  EXPECT_EQ(host::LiveCounts().live[host::kPicture], before.live[host::kPicture] + 1);
  EXPECT_EQ(host::LiveCounts().live[host::kMemoryBlock], before.live[host::kMemoryBlock] + 1);
  EXPECT_EQ(host::Word(p, 1, 1), host::kFillWord);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(host::BlockData(b)[i], 0);
  // The storage address is a word near the start of the block object.
  EXPECT_EQ(reinterpret_cast<uint8_t**>(b)[3], host::BlockData(b));
  host::Release(p);
  host::Release(b);
  host::Release(f);
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  int faults = host::Faults();
  host::Release(p);
  EXPECT_EQ(host::Faults(), faults + 1);
}

// With only the last records of released things kept (long runs), those are still seen released again.
TEST(Objects, TheLastReleasedStayFaultsWhenOnlySomeAreKept) {
  host::KeepReleased(2);
  host::Counts before = host::LiveCounts();
  REALstring strings[3] = {host::NewString("a"), host::NewString("b"), host::NewString("c")};
  REALobject blocks[3] = {host::NewMemoryBlock(4), host::NewMemoryBlock(4), host::NewMemoryBlock(4)};
  for (REALstring s : strings) host::Release(s);
  for (REALobject b : blocks) host::Release(b);
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  int faults = host::Faults();
  // Kept: the last two released, both blocks; the strings' records went first.
  host::Release(blocks[1]);
  host::Release(blocks[2]);
  EXPECT_EQ(host::Faults(), faults + 2);
  host::KeepReleased(-1);
  REALstring kept = host::NewString("d");
  host::Release(kept);
  host::Release(kept);
  EXPECT_EQ(host::Faults(), faults + 3);
}

TEST(Pictures, SizesTheHostCannotMakeGiveNil) {
  EXPECT_EQ(host::NewPicture(0, 4), nullptr);
  EXPECT_EQ(host::NewPicture(4, -1), nullptr);
  EXPECT_EQ(host::NewPicture(65536, 65536), nullptr);
  EXPECT_EQ(host::NewPicture(4, 4, 24), nullptr) << "newPicture makes 32, 1, 2, 4 and 8 bits";
  host::FailPicturesAfter(1);
  REALpicture p = host::NewPicture(1, 1);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(host::NewPicture(1, 1), nullptr);
  host::FailPicturesAfter(-1);
  host::Release(p);
}

TEST(Pictures, KeptMemoryGoesToTheNextPictureOfItsSizeFilledAgain) {
  host::KeepPictureMemory(true);
  REALpicture first = host::NewPicture(5, 3);
  HGLOBAL memory = host::DibHandle(first);
  host::SetWord(first, 4, 2, 0x12345678u);
  host::Release(first);
  REALpicture other = host::NewPicture(3, 5);  // the same bytes in other rows: still reused
  EXPECT_EQ(host::DibHandle(other), memory);
  EXPECT_EQ(host::Word(other, 2, 4), host::kFillWord);
  REALpicture larger = host::NewPicture(6, 3);
  EXPECT_NE(host::DibHandle(larger), memory);
  host::Release(other);
  host::Release(larger);
  host::KeepPictureMemory(false);  // frees what is kept
  REALpicture after = host::NewPicture(5, 3);
  EXPECT_EQ(host::Word(after, 4, 2), host::kFillWord);
  host::Release(after);
}
}  // namespace
