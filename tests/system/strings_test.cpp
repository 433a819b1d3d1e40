// String and memory block methods, reference peeks, the fixed native functions and StringMemoryBlockYVK.
#include <gtest/gtest.h>

#include <cstring>

#include "system_test.h"

namespace {
using Strings = MainPluginTest;

host::Value Global(const char* declaration, const std::vector<host::Arg>& args = {}) {
  return host::CallGlobal(declaration, args);
}

// Bytes of a string result, which the helper releases; "<nil>" for nil.
std::string Taken(REALstring s) {
  // Nil gets a text of its own so that a table of expected strings can tell it from an empty
  // result, which would come back as "".
  if (!s) return "<nil>";
  std::string bytes = host::Bytes(s);
  host::Release(s);
  return bytes;
}

// Copies by the block's size, so zero bytes inside or at the end are kept and compared. It
// releases nothing: the caller still has to let the block go.
std::string BlockBytes(REALmemoryBlock b) {
  return std::string(reinterpret_cast<const char*>(host::BlockData(b)), host::BlockSize(b));
}

// The caller owns the block returned; the tests wrap it in Held.
REALmemoryBlock BlockOf(const std::string& bytes) {
  REALmemoryBlock b = host::NewMemoryBlock(static_cast<int>(bytes.size()));
  memcpy(host::BlockData(b), bytes.data(), bytes.size());
  return b;
}

// ---- hash ----
TEST_F(Strings, Hash32IgnoresAsciiCaseOnly) {
  // The hash starts at the length plus one, then for each byte rotates left by 3 and XORs in the
  // lower-cased byte. For "a": start 2, 2 << 3 = 16, 16 ^ 97 = 113. For "abc": start 4, then 32 ^
  // 97 = 65, 520 ^ 98 = 618, 4944 ^ 99 = 4915. The neighbours of the letter ranges, such as "@"
  // and "`", must keep different hashes.
  struct Case {
    const char* text;
    int32_t hash;
  } cases[] = {
      {"", 1},       {"a", 113},   {"A", 113},   {"abc", 4915}, {"ABC", 4915}, {"aBc", 4915},
      {"@", 80},     {"`", 112},   {"[", 75},    {"{", 107},    {"\xC4", 212},  // beside and above the letters
  };
  for (const Case& c : cases) {
    HeldString s(host::NewString(c.text));
    EXPECT_EQ(Global("GetHash32YVK(s as string) as integer", {s.get()}).integer(), c.hash) << c.text;
  }
  // Nil hashes like the empty string: the starting value for length 0, which is 1.
  EXPECT_EQ(Global("GetHash32YVK(s as string) as integer", {nullptr}).integer(), 1);
  // Long strings rotate bits past the top of the word; case still does not count.
  HeldString lower(host::NewString("the quick brown fox jumps over the lazy dog"));
  HeldString upper(host::NewString("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"));
  EXPECT_EQ(Global("GetHash32YVK(s as string) as integer", {lower.get()}).integer(),
            Global("GetHash32YVK(s as string) as integer", {upper.get()}).integer());
}

// ---- XOR ----
TEST_F(Strings, XorChangesWholeWordsOnly) {
  const char* xor_ = "BitwiseXORStringBytesYVK(s as string, v as integer) as string";
  // Each byte of a whole 4-byte word is XORed with the low byte of v; the one to three bytes left
  // over stay as they are. Five bytes with v = 1 change four and keep 0x45, and "abc" has no whole
  // word at all. With 0x120 the byte used is 0x20, so 0x61 becomes 0x41; with 0x1FF it is 0xFF, so
  // 0x61 becomes 0x9E.
  struct Case {
    std::string in;
    int v;
    std::string out;
  } cases[] = {
      {"\x41\x42\x43\x44\x45", 1, "\x40\x43\x42\x45\x45"},
      {"abc", 1, "abc"},
      {"abcdefgh", 0x120, std::string("\x41\x42\x43\x44\x45\x46\x47\x48")},
      {"abcdefgh", 0x1FF, "\x9E\x9D\x9C\x9B\x9A\x99\x98\x97"},
  };
  for (const Case& c : cases) {
    HeldString s(host::NewString(c.in));
    REALstring result = Global(xor_, {s.get(), c.v}).string();
    ASSERT_NE(result, nullptr) << c.in;
    EXPECT_EQ(host::Encoding(result), 0xFFFFu);
    // The same call again gives back the start.
    REALstring again = Global(xor_, {result, c.v}).string();
    // Taken releases its string, so result may go only now, after the second call has read it.
    EXPECT_EQ(Taken(result), c.out) << c.in;
    EXPECT_EQ(Taken(again), c.in);
  }
  // With no bytes to change, an empty string gives nil just as nil does, not an empty string.
  HeldString empty(host::NewString(""));
  EXPECT_EQ(Global(xor_, {empty.get(), 1}).string(), nullptr);
  EXPECT_EQ(Global(xor_, {nullptr, 1}).string(), nullptr);
}

// The plug-in's hash and XOR against the plain byte loops, on every length up to 300 and on a large
// string, with bytes around the capitals' bounds.
uint32_t PlainHash(const std::string& bytes) {
  // The length is part of the starting value, so strings of different lengths start apart even
  // where their bytes agree.
  uint32_t h = static_cast<uint32_t>(bytes.size()) + 1;
  for (unsigned char b : bytes) {
    // Just the 26 ASCII capitals are folded. A byte from 0x80 up goes in as it is, whatever letter
    // an encoding would make of it.
    unsigned char lower = (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
    // A rotation, not a plain shift: the top three bits come back at the bottom, so 0x20000000
    // turns into 1 before the byte is XORed in. The arithmetic must stay unsigned for the right
    // shift to bring in zeros.
    h = lower ^ ((h << 3) | (h >> 29));
  }
  return h;
}

std::string PlainXor(std::string bytes, int v) {
  // Dividing and multiplying by 4 rounds the length down to whole words: 7 gives 4, and 3 gives 0.
  // The cast to char keeps just the low byte of the XOR.
  for (size_t i = 0; i < bytes.size() / 4 * 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ v);
  return bytes;
}

// The bytes depend on n and seed alone, so a length that fails gives the same bytes on the next
// run.
std::string MixedBytes(size_t n, uint32_t seed) {
  static const char kEdges[] = "@ABYZ[`az{\xC0\xC1\xDA\xDB\xFF";
  std::string b(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : b) {
    // Unsigned overflow wraps modulo 2^32, which this generator relies on. The bytes below are
    // taken from its top bits, as the low bits of such a sequence repeat after short periods.
    x = x * 1664525u + 1013904223u;
    // Bit 8 decides between a byte from the edge list and an arbitrary one, so that both kinds are
    // mixed in one string. The "- 1" keeps the terminating zero of the literal out of the choice.
    c = (x & 0x100) ? kEdges[(x >> 24) % (sizeof kEdges - 1)] : static_cast<char>(x >> 24);
  }
  return b;
}

TEST_F(Strings, HashAndXorMatchThePlainLoops) {
  const char* hash = "GetHash32YVK(s as string) as integer";
  const char* xor_ = "BitwiseXORStringBytesYVK(s as string, v as integer) as string";
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  // 1048581 bytes is one more than a multiple of 4, so the large string too ends in a byte that
  // the XOR must leave alone.
  lengths.push_back((size_t(1) << 20) + 5);
  for (size_t n : lengths) {
    const std::string bytes = MixedBytes(n, static_cast<uint32_t>(n));
    // The added 0x100 sets bits above the low byte even for short strings: n = 1 gives 0x125, of
    // which 0x25 counts.
    const int v = static_cast<int>(n * 37 + 0x100);  // only the low byte counts
    HeldString s(host::NewString(bytes, 0xFFFF));
    ASSERT_EQ(static_cast<uint32_t>(Global(hash, {s.get()}).integer()), PlainHash(bytes)) << "length " << n;
    REALstring result = Global(xor_, {s.get(), v}).string();
    // There is no string to compare or release for length 0, so the loop goes on before Taken.
    if (n == 0) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_EQ(Taken(result), PlainXor(bytes, v & 0xFF)) << "length " << n;
    EXPECT_EQ(host::Bytes(s.get()), bytes) << "the argument is left as it was";
  }
}

// ---- four-character codes ----
TEST_F(Strings, OSTypeFromString) {
  // The first character lands in the highest byte, short texts are filled up with spaces (0x20),
  // and anything after the fourth character is dropped. The text "\xC3\xA9t" is three bytes but
  // two characters: the first is converted to the single byte 0x8E, then come 0x74 and two spaces.
  // With encoding 0 the byte 0x8E passes unchanged.
  struct Case {
    std::string text;
    uint32_t encoding;
    uint32_t code;
  } cases[] = {
      {"TEXT", 0x600, 0x54455854u},     {"AB", 0x600, 0x41422020u},       {"", 0x600, 0x20202020u},
      {"TEXTLONG", 0x600, 0x54455854u}, {"\xC3\xA9t", 0x8000100, 0x8E742020u},  // é in Mac Roman
      {"\x8Ex", 0, 0x8E782020u},
  };
  for (const Case& c : cases) {
    HeldString s(host::NewString(c.text, c.encoding));
    EXPECT_EQ(Global("OSTypeFromStringYVK(str as string) as integer", {s.get()}).word(), c.code) << c.text;
  }
  // Nil gives four spaces, the same code as an empty string, rather than 0.
  EXPECT_EQ(Global("OSTypeFromStringYVK(str as string) as integer", {nullptr}).word(), 0x20202020u);
  // Bytes with no conversion are read as they are.
  HeldString raw(host::NewString("\x01\x02", 0xFFFF));
  EXPECT_EQ(Global("OSTypeFromStringYVK(str as string) as integer", {raw.get()}).word(), 0x01022020u);
}

TEST_F(Strings, StringFromOSType) {
  // The highest byte of the code becomes the first character. The result has encoding 0x600 when
  // all four bytes are below 0x80; a single byte from 0x80 up makes it 0, whether it comes first
  // (0x8E414243) or last (0x41424380). Code 0 is a string of four zero bytes, not an empty one or
  // nil.
  struct Case {
    uint32_t code;
    std::string bytes;
    uint32_t encoding;
  } cases[] = {
      {0x54455854u, "TEXT", 0x600},
      {0, std::string(4, '\0'), 0x600},
      {0x8E414243u, "\x8E" "ABC", 0},
      {0x41424380u, "ABC\x80", 0},
  };
  for (const Case& c : cases) {
    REALstring s = Global("StringFromOSTypeYVK(int as integer) as string", {c.code}).string();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(host::Encoding(s), c.encoding) << std::hex << c.code;
    EXPECT_EQ(Taken(s), c.bytes);
  }
}

// ---- strings and memory blocks ----
TEST_F(Strings, StringToMemoryBlockCopies) {
  HeldString s(host::NewString("abc"));
  Held block(Global("StringToMemoryBlockYVK(s as string) as memoryblock", {s.get()}).object());
  ASSERT_NE(block.get(), nullptr);
  EXPECT_EQ(BlockBytes(block), "abc");
  // Writing to the block and then reading the string shows that the two do not share their bytes.
  host::BlockData(block)[0] = 'X';
  EXPECT_EQ(host::Bytes(s), "abc");

  HeldString empty(host::NewString(""));
  Held none(Global("StringToMemoryBlockYVK(s as string) as memoryblock", {empty.get()}).object());
  ASSERT_NE(none.get(), nullptr);
  // An empty string still gives a block, of size 0; nil alone gives nil.
  EXPECT_EQ(host::BlockSize(none), 0);
  EXPECT_EQ(Global("StringToMemoryBlockYVK(s as string) as memoryblock", {nullptr}).object(), nullptr);
}

TEST_F(Strings, StringToMemoryBlockByReferenceSharesTheBytes) {
  HeldString s(host::NewString("abc"));
  // The block points into the string's own bytes. Being declared after s it is destroyed first,
  // while those bytes are still there; keep this order.
  Held block(Global("StringToMemoryBlockByReferenceYVK(s as string) as memoryblock", {s.get()}).object());
  ASSERT_NE(block.get(), nullptr);
  EXPECT_EQ(host::BlockData(block), s.get()->storage + 1);
  host::BlockData(block)[1] = 'Z';
  EXPECT_EQ(host::Bytes(s), "aZc");
  EXPECT_EQ(Global("StringToMemoryBlockByReferenceYVK(s as string) as memoryblock", {nullptr}).object(), nullptr);
}

TEST_F(Strings, MemoryBlockToString) {
  // The length is given because the literal holds a zero byte, where a plain C string would end.
  Held block(BlockOf(std::string("a\0b", 3)));
  REALstring s = Global("MemoryBlockToStringYVK(s as memoryblock) as string", {block.get()}).string();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(host::Encoding(s), 0xFFFFu);
  EXPECT_EQ(Taken(s), std::string("a\0b", 3));
  Held empty(host::NewMemoryBlock(0));
  // An empty block gives nil here, whereas the opposite conversion turns an empty string into an
  // empty block.
  EXPECT_EQ(Global("MemoryBlockToStringYVK(s as memoryblock) as string", {empty.get()}).string(), nullptr);
  EXPECT_EQ(Global("MemoryBlockToStringYVK(s as memoryblock) as string", {nullptr}).string(), nullptr);
}

TEST_F(Strings, WithLengthNeverReadsPastTheBlock) {
  Held block(BlockOf("wxyz"));
  // The string is cut to the block's size, but the clone gets the size asked for. Length 10 over
  // "wxyz" thus gives a string of 4 bytes and a block of 10 whose last 6 are zero. Length 0 gives
  // a nil string but an empty block, and a negative length gives nil for both.
  struct Case {
    int length;
    std::string string;  // MemoryBlockToStringWithLengthYVK
    std::string clone;   // CloneMemoryBlockWithLengthYVK
  } cases[] = {
      {2, "wx", "wx"},
      {4, "wxyz", "wxyz"},
      {0, "<nil>", ""},
      {-1, "<nil>", "<nil>"},
      {INT32_MIN, "<nil>", "<nil>"},
      {10, "wxyz", std::string("wxyz\0\0\0\0\0\0", 10)},  // the rest of the new block stays zero
  };
  for (const Case& c : cases) {
    REALstring string = Global("MemoryBlockToStringWithLengthYVK(s as memoryblock,len as integer) as string",
                               {block.get(), c.length})
                            .string();
    // The encoding has to be read before Taken, which releases the string.
    if (string) EXPECT_EQ(host::Encoding(string), 0xFFFFu) << c.length;
    EXPECT_EQ(Taken(string), c.string) << c.length;
    REALmemoryBlock clone =
        Global("CloneMemoryBlockWithLengthYVK(s as memoryblock,len as integer) as memoryblock", {block.get(), c.length})
            .object();
    // BlockBytes leaves the clone alive, so it is released by hand on the next line.
    EXPECT_EQ(clone ? BlockBytes(clone) : "<nil>", c.clone) << c.length;
    if (clone) host::Release(clone);
  }
  EXPECT_EQ(Global("MemoryBlockToStringWithLengthYVK(s as memoryblock,len as integer) as string", {nullptr, 3}).string(),
            nullptr);
  EXPECT_EQ(
      Global("CloneMemoryBlockWithLengthYVK(s as memoryblock,len as integer) as memoryblock", {nullptr, 3}).object(),
      nullptr);
}

TEST_F(Strings, Clones) {
  // The literal is split because "c" is a hex digit and would otherwise be read as part of the \x
  // escape.
  HeldString s(host::NewString("\x8E" "clair", 0));
  REALstring clone = Global("CloneStringYVK(s as string) as string", {s.get()}).string();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, s.get());
  EXPECT_EQ(host::Encoding(clone), 0u);
  EXPECT_EQ(Taken(clone), "\x8E" "clair");
  HeldString empty(host::NewString(""));
  // Cloning an empty string gives nil, while cloning an empty memory block below gives an empty
  // block.
  EXPECT_EQ(Global("CloneStringYVK(s as string) as string", {empty.get()}).string(), nullptr);
  EXPECT_EQ(Global("CloneStringYVK(s as string) as string", {nullptr}).string(), nullptr);

  Held block(BlockOf("data"));
  Held copy(Global("CloneMemoryBlockYVK(s as memoryblock) as memoryblock", {block.get()}).object());
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(BlockBytes(copy), "data");
  EXPECT_NE(host::BlockData(copy), host::BlockData(block));
  Held emptyBlock(host::NewMemoryBlock(0));
  Held emptyCopy(Global("CloneMemoryBlockYVK(s as memoryblock) as memoryblock", {emptyBlock.get()}).object());
  ASSERT_NE(emptyCopy.get(), nullptr);
  EXPECT_EQ(host::BlockSize(emptyCopy), 0);
  EXPECT_EQ(Global("CloneMemoryBlockYVK(s as memoryblock) as memoryblock", {nullptr}).object(), nullptr);
}

TEST_F(Strings, EncodingIsReadAndSetOnTheStringItself) {
  HeldString s(host::NewString("abc", 0x600));
  EXPECT_EQ(Global("GetEncodingOfStringYVK(s as string) as integer", {s.get()}).word(), 0x600u);
  Global("SetEncodingOfStringYVK(s as string, encoding as integer)", {s.get(), 0x8000100});
  EXPECT_EQ(host::Encoding(s), 0x8000100u);
  EXPECT_EQ(Global("GetEncodingOfStringYVK(s as string) as integer", {nullptr}).word(), 0u);
  // There is no result to check: the call passes if it returns without a fault.
  Global("SetEncodingOfStringYVK(s as string, encoding as integer)", {nullptr, 0});
}

TEST_F(Strings, NewInstanceByClassName) {
  HeldString name(host::NewString("StyleDataYVK"));
  Held instance(Global("NewInstanceYVK(ClassName as string) as object", {name.get()}).object());
  ASSERT_NE(instance.get(), nullptr);
  // The new object comes with one reference, which belongs to the caller; Held takes it over.
  EXPECT_EQ(host::RefCount(instance.get()), 1);
  HeldString unknown(host::NewString("NoSuchClassYVK"));
  EXPECT_EQ(Global("NewInstanceYVK(ClassName as string) as object", {unknown.get()}).object(), nullptr);
  EXPECT_EQ(Global("NewInstanceYVK(ClassName as string) as object", {nullptr}).object(), nullptr);
}

// ---- fixed native functions ----
TEST_F(Strings, FixedFunctionsKeepTheirAddresses) {
  const char* const declarations[] = {"ReturnInPtrYVK as Integer", "ReturnOutPtrYVK as Integer",
                                      "ReturnErrPtrYVK as Integer"};
  uint32_t address[3];
  for (int i = 0; i < 3; ++i) {
    address[i] = Global(declarations[i]).word();
    ASSERT_NE(address[i], 0u);
    // Asking a second time must give the same address, so a caller may keep it.
    EXPECT_EQ(Global(declarations[i]).word(), address[i]) << declarations[i];
  }
  EXPECT_NE(address[1], address[2]) << "two functions of the same kind";
  const uint32_t words[] = {11, 22, 33, 44};
  // Calls the function at the given address with the first count entries of words as its
  // arguments.
  auto call = [&](uint32_t a, int count) {
    return static_cast<uint32_t>(host::CallMisaligned(reinterpret_cast<void*>(a), words, count, nullptr));
  };
  EXPECT_EQ(call(address[0], 3), 0u);
  EXPECT_EQ(call(address[0], 0), 0u);
  // Both functions give back their third argument: 33 for three arguments, and still 33 when a
  // fourth follows it.
  EXPECT_EQ(call(address[1], 3), 33u);
  EXPECT_EQ(call(address[2], 3), 33u);
  EXPECT_EQ(call(address[1], 4), 33u) << "the caller removes any number of arguments";
}

// ---- reference peeks ----
TEST_F(Strings, MemoryAddressIsTheReference) {
  Held block(host::NewMemoryBlock(4));
  HeldString s(host::NewString("abc"));
  const uint32_t blockAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block.get()));
  EXPECT_EQ(Global("GetObjectMemoryAddressYVK(o as object) as integer", {block.get()}).word(), blockAddress);
  EXPECT_EQ(host::Call(block, "MemoryAddressYVK as Integer").word(), blockAddress);
  EXPECT_EQ(Global("GetStringMemoryAddressYVK(s as string) as integer", {s.get()}).word(),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.get())));
  EXPECT_EQ(Global("GetObjectMemoryAddressYVK(o as object) as integer", {nullptr}).word(), 0u);
  EXPECT_EQ(Global("GetStringMemoryAddressYVK(s as string) as integer", {nullptr}).word(), 0u);
}

// The stand-in host keeps an object's count in word 0 of its header (a memory block's storage address
// in word 3 and its size in word 4) and a string's count in word 0 of its record (its length in word
// 3, and a word of its own after the record). The peek reads word 0 below 5.0, word 4 from 5.0 and
// word 3 from 5.4 on, so only a host below 5.0 has these layouts' counts where the peek looks.
class ReferencePeek : public ::testing::Test {
 protected:
  // The version is part of the configuration given to Load, so the tests call this before they
  // make any object or string.
  void LoadWithVersion(double version) {
    host::Config config;
    config.version = version;
    ASSERT_TRUE(host::Load(kMainPlugin, config));
  }
  // Loads the plug-in with the default configuration again, so that the version set here does not
  // reach later tests.
  void TearDown() override { ASSERT_TRUE(host::Load(kMainPlugin)); }
  static int32_t ObjectCount(REALobject o) {
    return host::CallGlobal("GetObjectLockCountYVK(o as object) as integer", {o}).integer();
  }
  static int32_t StringCount(REALstring s) {
    return host::CallGlobal("GetStringLockCountYVK(s as string) as integer", {s}).integer();
  }
};

TEST_F(ReferencePeek, NilAndTheObjectExtension) {
  LoadWithVersion(4.5);
  Held block(host::NewMemoryBlock(10));
  EXPECT_EQ(host::Call(block, "ReferenceCountYVK as Integer").integer(), 0);
  EXPECT_EQ(ObjectCount(nullptr), 0);
  EXPECT_EQ(StringCount(nullptr), 0);
}

TEST_F(ReferencePeek, WhatEachVersionReadsOnTheStandInLayouts) {
  // Each expected number is the word read, less one: a count of 1 gives 0, a size of 10 gives 9, a
  // zero word gives -1 and a length of 4 gives 3. The value -2 is a marker for an address known
  // only at run time.
  struct Case {
    double version;
    int32_t block;   // a memory block of 10 bytes
    int32_t string;  // the 4-byte string "abcd"
  } cases[] = {
      {4.5, 0, 0},    // word 0: the counts themselves (1 each)
      {5.0, 9, -1},   // word 4: the block's size, the string's word after its record (0)
      {5.3, 9, -1},
      {5.4, -2, 3},   // word 3: the block's storage address (checked below), the string's length
      {5.9, -2, 3},
  };
  for (const Case& c : cases) {
    LoadWithVersion(c.version);
    REALmemoryBlock block = host::NewMemoryBlock(10);
    REALstring s = host::NewString("abcd");
    const int32_t storage = static_cast<int32_t>(reinterpret_cast<uintptr_t>(host::BlockData(block)));
    EXPECT_EQ(ObjectCount(block), c.block == -2 ? storage - 1 : c.block) << c.version;
    EXPECT_EQ(StringCount(s), c.string) << c.version;
    // Both go before the next round loads the host with another version.
    host::Release(block);
    host::Release(s);
  }
}

TEST_F(ReferencePeek, CountFollowsLocksBelowVersion5) {
  LoadWithVersion(4.9);
  REALmemoryBlock block = host::NewMemoryBlock(1);
  REALstring s = host::NewString("x");
  EXPECT_EQ(ObjectCount(block), 0);
  EXPECT_EQ(StringCount(s), 0);
  // A StringMemoryBlockYVK holds a reference of its own on its string.
  REALobject holder = host::CallGlobal("NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK", {s}).object();
  ASSERT_NE(holder, nullptr);
  // The test's reference and the holder's make 2, and the peek reports one less. Releasing the
  // holder brings it back to 0.
  EXPECT_EQ(StringCount(s), 1);
  EXPECT_EQ(host::Call(holder, "ReferenceCountYVK as Integer").integer(), 0);
  host::Release(holder);
  EXPECT_EQ(StringCount(s), 0);
  host::Release(block);
  host::Release(s);
}

// ---- StringMemoryBlockYVK ----
TEST_F(Strings, StringMemoryBlockReadsAndWritesTheStringsBytes) {
  const char* make = "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK";
  // A bare reference rather than a HeldString, because the test gives it up midway to see whether
  // the block keeps the string alive.
  REALstring data = host::NewString("hello");
  REALobject block = Global(make, {data}).object();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(host::KindOf(block), host::kMemoryBlock);
  EXPECT_EQ(host::BlockData(block), data->storage + 1);
  EXPECT_EQ(host::RefCount(data), 2) << "the block holds the string";

  host::BlockData(block)[0] = 'j';
  EXPECT_EQ(host::Bytes(data), "jello");
  // Its size is the string's length, for the host and for the plug-in, which copies all of it.
  EXPECT_EQ(host::BlockSize(block), 5);
  REALmemoryBlock copy = Global("CloneMemoryBlockYVK(s as memoryblock) as memoryblock", {block}).object();
  EXPECT_EQ(BlockBytes(copy), "jello");
  host::Release(copy);

  REALstring held = host::Get(block, "StorageString").string();
  EXPECT_EQ(held, data);
  EXPECT_EQ(host::RefCount(data), 3) << "the property gives the caller a reference";
  host::Release(held);

  // The block keeps the string alive after the caller lets go.
  host::Release(data);
  // The one reference left is the block's own. Releasing the block below gives that up too, so
  // data must not be used after it.
  EXPECT_EQ(host::RefCount(data), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(host::BlockData(block)), 5), "jello");
  host::Release(block);
  EXPECT_EQ(Global(make, {nullptr}).object(), nullptr);

  // Over an empty string the block has no bytes.
  HeldString empty(host::NewString(""));
  REALobject none = Global(make, {empty.get()}).object();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(host::BlockSize(none), 0);
  host::Release(none);
}

// A host whose memory blocks keep their storage address in another word than the stand-in's: the
// plug-in is started again with a resolver that answers PtrToMemoryBlock with a block of that layout
// and leaves registration out, so nothing is registered twice.
namespace foreign {
// One static probe stands for every block that PtrToMemoryBlock below hands out. It has 20 words,
// so gStorageWord may run up to 19.
uint32_t gProbe[20];
int gStorageWord = -1;  // -1: no word holds the address
int gProbeReleases = 0;
void* gProbeAddress = nullptr;

REALmemoryBlock PtrToMemoryBlock(void* address) {
  gProbeAddress = address;
  // Clearing the probe first leaves the address in the chosen word alone, with no trace of the
  // case before.
  memset(gProbe, 0, sizeof gProbe);
  if (gStorageWord >= 0) gProbe[gStorageWord] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
  return reinterpret_cast<REALmemoryBlock>(gProbe);
}

// The probe is a static array, not an object of the host, so its release is counted here and kept
// from host::Release. Other objects go on to the host as usual.
void UnlockObject(REALobject o) {
  if (o == reinterpret_cast<REALobject>(gProbe)) {
    ++gProbeReleases;
    return;
  }
  host::Release(o);
}

void* Resolve(const char* name) {
  for (const char* skipped : {"RegisterPluginVersion", "REALenterMovies", "PluginRegisterClass",
                              "PluginRegisterClassExtension", "PluginRegisterMethod"})
    if (!strcmp(name, skipped)) return nullptr;
  if (!strcmp(name, "PtrToMemoryBlock")) return reinterpret_cast<void*>(&PtrToMemoryBlock);
  if (!strcmp(name, "REALUnlockObject")) return reinterpret_cast<void*>(&UnlockObject);
  return reinterpret_cast<void* (*)(const char*)>(host::ResolverAddress())(name);
}
}  // namespace foreign

class ForeignBlockLayout : public MainPluginTest {
 protected:
  void SetUp() override {
    // This comes first because the entry point is then looked up in the loaded module; calling it
    // with Resolve makes the plug-in use the replaced services.
    MainPluginTest::SetUp();
    auto entry = reinterpret_cast<void (*)(void* (*)(const char*))>(GetProcAddress(host::Module(), "REALPluginMain"));
    ASSERT_NE(entry, nullptr);
    entry(&foreign::Resolve);
  }
  void TearDown() override {
    MainPluginTest::TearDown();
    // A fresh load, so that later tests do not run on the functions of foreign::Resolve.
    ASSERT_TRUE(host::Load(kMainPlugin));
  }
};

TEST_F(ForeignBlockLayout, StorageWordIsSearchedBeforeTheInstanceDataOnly) {
  const char* make = "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK";
  // The stand-in puts a subclass's instance data at byte 64: word 16 is StorageString itself.
  ASSERT_EQ(host::FindClass("StringMemoryBlockYVK")->dataOffset, 64u);
  // Words 12 and 15 lie before the instance data and are found. Words 16 and 19 do hold the
  // address but lie at or past byte 64, so they count as not found, just like -1, where no word
  // holds it.
  struct Case {
    int storageWord;
    bool made;
  } cases[] = {{12, true}, {15, true}, {16, false}, {19, false}, {-1, false}};
  for (const Case& c : cases) {
    foreign::gStorageWord = c.storageWord;
    foreign::gProbeReleases = 0;
    HeldString data(host::NewString("bytes"));
    REALobject block = host::CallGlobal(make, {data.get()}).object();
    EXPECT_EQ(foreign::gProbeAddress, data.get()) << "the probe is made over the string record";
    // The probe is released once whether or not the search succeeds.
    EXPECT_EQ(foreign::gProbeReleases, 1) << c.storageWord;
    ASSERT_EQ(block != nullptr, c.made) << c.storageWord;
    if (!block) {
      // A failed call must leave no reference on the string: the count is the test's own 1.
      EXPECT_EQ(host::RefCount(data.get()), 1) << c.storageWord;
      continue;
    }
    uint32_t word;
    // The word found in the probe is the one set in the new block: case 15 reads byte 60, the last
    // word before the instance data. It must point to the string's bytes, not to the record that
    // was probed.
    memcpy(&word, reinterpret_cast<const uint8_t*>(block) + 4 * c.storageWord, sizeof word);
    EXPECT_EQ(word, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.get()->storage + 1))) << c.storageWord;
    REALstring held = host::Get(block, "StorageString").string();
    EXPECT_EQ(held, data.get());
    host::Release(held);
    host::Release(block);
    EXPECT_EQ(host::RefCount(data.get()), 1) << c.storageWord;
  }
}

TEST_F(MissingServices, NoNewMemoryBlock) {
  LoadWithout("newMemoryBlock");
  HeldString s(host::NewString("abc"));
  Held block(BlockOf("abcd"));
  EXPECT_EQ(Global("StringToMemoryBlockYVK(s as string) as memoryblock", {s.get()}).object(), nullptr);
  EXPECT_EQ(Global("CloneMemoryBlockYVK(s as memoryblock) as memoryblock", {block.get()}).object(), nullptr);
  EXPECT_EQ(
      Global("CloneMemoryBlockWithLengthYVK(s as memoryblock,len as integer) as memoryblock", {block.get(), 2}).object(),
      nullptr);
}

TEST_F(MissingServices, XorWithoutStringsGivesNil) {
  LoadWithout("REALBuildString");
  HeldString s(host::NewString("abcdefgh"));
  EXPECT_EQ(Global("BitwiseXORStringBytesYVK(s as string, v as integer) as string", {s.get(), 1}).string(), nullptr);
  // The 8 bytes are two whole words, so an XOR done on the argument itself would show here.
  EXPECT_EQ(host::Bytes(s.get()), "abcdefgh");
}

TEST_F(MissingServices, StringMemoryBlockWithoutAProbeLetsTheStringGo) {
  LoadWithout("PtrToMemoryBlock");
  HeldString s(host::NewString("abc"));
  EXPECT_EQ(Global("NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK", {s.get()}).object(), nullptr);
  // The string's count must be back at 1 after the failure, or the caller's string would leak.
  EXPECT_EQ(host::RefCount(s.get()), 1);
}

TEST_F(MissingServices, StringMemoryBlockWithoutAnInstance) {
  // Here it is the creation of the StringMemoryBlockYVK instance that has no service; the result
  // is nil and the string's count is unchanged, as without the probe.
  LoadWithout("PluginNewInstance");
  HeldString s(host::NewString("abc"));
  EXPECT_EQ(Global("NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK", {s.get()}).object(), nullptr);
  EXPECT_EQ(host::RefCount(s.get()), 1);
}

}  // namespace
