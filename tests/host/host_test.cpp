// The stand-in host itself: calls on a misaligned stack, strings and their conversions, objects,
// refused requests and guarded memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host.h"

// Returns the stack pointer as the called function sees it on entry.
extern "C" uint32_t StackAtEntry();
// Written in assembly so that no prologue moves the stack pointer before it is read. The value
// goes back in eax, where a 32-bit caller expects an integer, and the leading underscore is how
// 32-bit Windows spells a C function's symbol.
asm(".text\n.globl _StackAtEntry\n_StackAtEntry:\n  movl %esp, %eax\n  ret\n");

// Takes three argument words, one for the int and two for the double. C linkage gives it the plain
// C calling convention that the word-by-word call relies on.
extern "C" double HalfOf(int a, double b) { return (a + b) / 2; }

namespace {
TEST(Calls, PluginFunctionsRunOnA4ButNot16ByteAlignedStack) {
  // Each argument word moves the stack by 4 bytes, so counts 0 to 4 run through every position
  // within 16 bytes and come back to the first.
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
  // The double fills words 1 and 2 in memory order, right after the int in word 0. (3 + 5.5) / 2
  // is 4.25, which a double holds exactly, so the result can be compared with EXPECT_EQ.
  memcpy(&words[1], &b, 8);
  double result = 0;
  // A non-null last argument asks for the floating-point result; the stack test above passes
  // nullptr and uses the returned integer instead.
  host::CallMisaligned(reinterpret_cast<void*>(&HalfOf), words, 3, &result);
  EXPECT_EQ(result, 4.25);
}

struct Conversion {
  const char* text;
  uint32_t from, to;
  const char* expected;  // nullptr: no conversion
};

TEST(Strings, ConvertBetweenEncodings) {
  // Split literals and byte escapes keep the expected text independent of the source file's own
  // encoding.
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
      // UTF-16 text contains zero bytes, so strlen would stop after the "a" and give 1; the only
      // such case, "ab", takes 2 * 2 = 4 bytes.
      size_t n = c.to == 0x100 ? 4 : strlen(c.expected);
      EXPECT_EQ(host::Bytes(out), std::string(c.expected, n)) << c.text;
      EXPECT_EQ(host::Encoding(out), c.to);
    }
    // A conversion leaves its input alone and returns a string of its own, so both are released.
    // Where the conversion was refused, out is null and Release has nothing to do.
    host::Release(out);
    host::Release(s);
  }
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
}

TEST(Objects, CountedPerKindAndOverReleaseIsAFault) {
  // Live objects are compared with this starting point rather than with zero, so objects alive
  // before the test do not matter.
  host::Counts before = host::LiveCounts();
  REALpicture p = host::NewPicture(2, 2);
  REALmemoryBlock b = host::NewMemoryBlock(8);
  REALfolderItem f = host::NewFolderItem("C:\\x");
  EXPECT_EQ(host::LiveCounts().live[host::kPicture], before.live[host::kPicture] + 1);
  EXPECT_EQ(host::LiveCounts().live[host::kMemoryBlock], before.live[host::kMemoryBlock] + 1);
  EXPECT_EQ(host::Word(p, 1, 1), host::kWhiteWord);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(host::BlockData(b)[i], 0);
  // The storage address is a word near the start of the block object.
  EXPECT_EQ(reinterpret_cast<uint8_t**>(b)[3], host::BlockData(b));
  host::Release(p);
  host::Release(b);
  host::Release(f);
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  int faults = host::Faults();
  // The pointer is deliberately stale: the host still has a record of the released picture and
  // counts a fault instead of releasing twice.
  host::Release(p);
  EXPECT_EQ(host::Faults(), faults + 1);
}

// With only the last records of released things kept (long runs), those are still seen released again.
TEST(Objects, TheLastReleasedStayFaultsWhenOnlySomeAreKept) {
  host::KeepReleased(2);
  host::Counts before = host::LiveCounts();
  // Six things are released in order, strings first, so a limit of two leaves only the records of
  // blocks[1] and blocks[2].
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
  // 65536 * 65536 is 2^32 pixels, which would wrap to 0 in a 32-bit product and pass for a tiny
  // picture.
  EXPECT_EQ(host::NewPicture(65536, 65536), nullptr);
  EXPECT_EQ(host::NewPicture(4, 4, 24), nullptr) << "newPicture makes 32, 1, 2, 4 and 8 bits";
  // One more picture succeeds and the next is refused. The setting belongs to the host, not to
  // this test, so the -1 below has to lift it again.
  host::FailPicturesAfter(1);
  REALpicture p = host::NewPicture(1, 1);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(host::NewPicture(1, 1), nullptr);
  host::FailPicturesAfter(-1);
  host::Release(p);
}

// New pictures of every depth are white, as the host's are; the pattern fill, asked for, puts its word
// into every 32-bit pixel and its bytes into the rows of the other depths, and ends with its scope.
TEST(Pictures, WhiteByDefaultAndThePatternOnRequest) {
  const int kDepths[] = {32, 24, 16, 8, 4, 2, 1};
  for (int depth : kDepths) {
    REALpicture white = host::NewDibPicture(5, 3, depth);
    // Declared outside the inner scope because the bytes must outlast the patterned picture, which
    // is released there.
    std::vector<uint8_t> patternRow;
    {
      host::ScopedPictureFill pattern(host::PictureFill::kPattern);
      REALpicture patterned = host::NewDibPicture(5, 3, depth);
      HGLOBAL dib = host::DibHandle(patterned);
      const uint8_t* memory = static_cast<const uint8_t*>(GlobalLock(dib));
      const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(memory);
      // The pixels follow the header and a colour table of 4-byte entries: a 40-byte header with
      // 256 colours puts them at 40 + 1024 = 1064. This relies on biClrUsed giving the real count,
      // since a DIB may also leave it 0 to mean a full table.
      const uint8_t* row = memory + header->biSize + header->biClrUsed * 4;  // the first stored row
      // Four bytes can be read at any depth, because DIB rows are padded to a multiple of 4: five
      // pixels of 1 bit still take 4 bytes.
      patternRow.assign(row, row + 4);
      GlobalUnlock(dib);
      if (depth == 32) EXPECT_EQ(host::Word(patterned, 4, 0), host::kFillWord);
      host::Release(patterned);
    }
    // In memory order; read as a little-endian 32-bit word they are 0xA53C5AC3.
    const uint8_t kPatternBytes[4] = {0xC3, 0x5A, 0x3C, 0xA5};
    EXPECT_EQ(patternRow, std::vector<uint8_t>(kPatternBytes, kPatternBytes + 4)) << depth << " bits";
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(host::Colour(white, x, y), 0xFFFFFFu) << depth << " bits, " << x << ", " << y;
    if (depth == 32) EXPECT_EQ(host::Word(white, 0, 0), host::kWhiteWord) << "the fourth byte is 0";
    host::Release(white);
  }
  REALpicture after = host::NewPicture(2, 2);
  EXPECT_EQ(host::Word(after, 1, 1), host::kWhiteWord) << "the scope restored the white fill";
  host::Release(after);
}

TEST(Pictures, KeptMemoryGoesToTheNextPictureOfItsSizeFilledAgain) {
  host::KeepPictureMemory(true);
  REALpicture first = host::NewPicture(5, 3);
  HGLOBAL memory = host::DibHandle(first);
  host::SetWord(first, 4, 2, 0x12345678u);
  host::Release(first);
  // Only the byte count has to match: 5 * 3 * 4 and 3 * 5 * 4 are both 60. The 6 x 3 picture below
  // needs 72.
  REALpicture other = host::NewPicture(3, 5);  // the same bytes in other rows: still reused
  EXPECT_EQ(host::DibHandle(other), memory);
  EXPECT_EQ(host::Word(other, 2, 4), host::kWhiteWord);
  REALpicture larger = host::NewPicture(6, 3);
  EXPECT_NE(host::DibHandle(larger), memory);
  host::Release(other);
  host::Release(larger);
  host::KeepPictureMemory(false);  // frees what is kept
  // Same size and same pixel as the one written at the start, so leftover contents would show
  // here.
  REALpicture after = host::NewPicture(5, 3);
  EXPECT_EQ(host::Word(after, 4, 2), host::kWhiteWord);
  host::Release(after);
}
// Each request kind made as a plug-in makes it, through the resolver; true when the host made it.
struct RequestCase {
  host::Request request;
  // A plain function pointer, which the lambdas below fit because they capture nothing. Each call
  // must make exactly one request of its kind and release all it creates, since the test compares
  // both counts.
  bool (*make)();
};

// The resolver returns an untyped address, so nothing checks F: it has to match the service's real
// signature, or the call reads wrong arguments.
template <typename F>
F Service(const char* name) {
  typedef void* (*Resolver)(const char*);
  return reinterpret_cast<F>(reinterpret_cast<Resolver>(host::ResolverAddress())(name));
}

// Releases what a service made and tells whether it made anything.
bool Made(REALobject o) {
  // Null is accepted here, and afterwards only the pointer's value is compared; the object may
  // already be gone.
  host::Release(o);
  return o != nullptr;
}
bool Made(REALstring s) {
  host::Release(s);
  return s != nullptr;
}

// Static, so the address stays valid for as long as a block made from it is in use.
uint8_t gStorage[16];

const RequestCase kRequestCases[] = {
    {host::kNewPictureRequest, [] { return Made(Service<REALpicture (*)(int, int, int)>("newPicture")(2, 2, 32)); }},
    {host::kNewMemoryBlockRequest, [] { return Made(Service<REALmemoryBlock (*)(int)>("newMemoryBlock")(8)); }},
    {host::kPtrToMemoryBlockRequest,
     [] { return Made(Service<REALmemoryBlock (*)(void*)>("PtrToMemoryBlock")(gStorage)); }},
    {host::kBuildStringRequest, [] { return Made(Service<REALstring (*)(const void*, int)>("REALBuildString")("ab", 2)); }},
    {host::kConvertStringRequest,
     [] {
       REALstring s = host::NewString("ab", 0x8000100);
       bool made = Made(Service<REALstring (*)(REALstring, uint32_t)>("REALConvertString")(s, 0));
       host::Release(s);
       return made;
     }},
    {host::kFolderItemRequest, [] { return Made(Service<REALfolderItem (*)(const char*)>("FolderItemFromPath")("C:\\a")); }},
    {host::kPictureFromDibRequest,
     [] {
       // A refused DIB stays the caller's.
       REALpicture source = host::NewPicture(1, 1);
       // The service takes over the handle it is given, so it gets a copy of the picture's DIB.
       // The source can then be released before the new picture is built.
       HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(host::DibHandle(source)));
       memcpy(GlobalLock(dib), GlobalLock(host::DibHandle(source)), GlobalSize(dib));
       GlobalUnlock(host::DibHandle(source));
       GlobalUnlock(dib);
       host::Release(source);
       REALpicture p = Service<REALpicture (*)(void*, int)>("REALBuildPictureFromDIB")(dib, 1);
       // Only a refusal leaves the handle to be freed here; after success it belongs to the
       // picture, and freeing it would pull the memory from under p.
       if (!p) GlobalFree(dib);
       return Made(p);
     }},
    {host::kGraphicsRequest,
     [] {
       REALpicture p = host::NewPicture(2, 2);
       bool made = Made(Service<REALgraphics (*)(REALpicture)>("pluginPictureGraphicsGetter")(p));
       host::Release(p);
       return made;
     }},
    {host::kMaskRequest,
     [] {
       // A new picture each time, because a picture keeps its mask: asking the same one again
       // would return that mask without a new request, and the counts would be wrong.
       REALpicture p = host::NewPicture(2, 2);
       REALpicture mask = Service<REALpicture (*)(REALpicture, int)>("REALGetPictureMask")(p, 1);
       // All four bytes are 0xFF here, unlike kWhiteWord, whose fourth byte is 0.
       bool white = mask && host::Word(mask, 1, 1) == 0xFFFFFFFFu;
       host::Release(mask);
       host::Release(p);
       return white;
     }},
};

TEST(Refusals, EachKindIsRefusedAtTheNthRequestOrFromItOn) {
  host::Counts before = host::LiveCounts();
  int faults = host::Faults();
  for (const RequestCase& c : kRequestCases) {
    const char* name = host::RequestName(c.request);
    int seen = host::Requests(c.request);
    // The number counts from this call, not from the host's total, so in both modes the first
    // request succeeds and the second fails.
    host::Refuse(c.request, 2, host::kAtNth);
    EXPECT_TRUE(c.make()) << name;
    EXPECT_FALSE(c.make()) << name;
    EXPECT_TRUE(c.make()) << name << ": only the second is refused";
    host::Refuse(c.request, 2, host::kFromNth);
    EXPECT_TRUE(c.make()) << name;
    EXPECT_FALSE(c.make()) << name;
    EXPECT_FALSE(c.make()) << name << ": refused from the second on";
    host::Refuse(c.request, 0);
    EXPECT_TRUE(c.make()) << name;
    // Three requests with kAtNth, three with kFromNth and one after lifting the refusal make 7, of
    // which three were refused.
    EXPECT_EQ(host::Requests(c.request), seen + 7) << name << ": refused requests count too";
  }
  host::RefuseNothing();
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  EXPECT_EQ(host::Faults(), faults);
}

TEST(Refusals, MaskIsCreatedOnlyWhenAskedFor) {
  REALpicture p = host::NewPicture(2, 2);
  int created = host::Requests(host::kMaskRequest);
  // With 0 the service only looks for an existing mask; this picture has none, so it returns null
  // and counts no request.
  EXPECT_EQ(Service<REALpicture (*)(REALpicture, int)>("REALGetPictureMask")(p, 0), nullptr);
  EXPECT_EQ(host::Requests(host::kMaskRequest), created);
  REALpicture mask = Service<REALpicture (*)(REALpicture, int)>("REALGetPictureMask")(p, 1);
  // The same mask comes back, but with a reference of its own, which is why both again and mask
  // are released below.
  REALpicture again = Service<REALpicture (*)(REALpicture, int)>("REALGetPictureMask")(p, 1);
  EXPECT_EQ(again, mask) << "the picture keeps the mask it was given";
  EXPECT_EQ(host::Requests(host::kMaskRequest), created + 1);
  host::Release(again);
  host::Release(mask);
  host::Release(p);
}

TEST(MemoryBlocks, GuardedStorageEndsAtAPageThatCannotBeRead) {
  host::Counts before = host::LiveCounts();
  // The sizes cover an empty block, part of a page, exactly one page and more than one. Protection
  // works by whole pages, so the storage must end on a page boundary: 5000 bytes in two 4096-byte
  // pages start 8192 - 5000 = 3192 bytes in.
  for (int size : {0, 3, 4096, 5000}) {
    REALmemoryBlock block = host::NewGuardedMemoryBlock(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(host::BlockSize(block), size);
    uint8_t* end = host::BlockData(block) + size;
    for (int i = 0; i < size; ++i) EXPECT_EQ(host::BlockData(block)[i], 0) << size;
    if (size) host::BlockData(block)[size - 1] = 1;
    MEMORY_BASIC_INFORMATION info;
    // VirtualQuery only asks about the address, so the page past the end can be examined without
    // touching it.
    ASSERT_NE(VirtualQuery(end, &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_NOACCESS)) << size;
    host::Release(block);
    // The release must give the address range back as well. VirtualQuery returns 0 when it fails,
    // and then info is stale, so that case is taken as free.
    EXPECT_EQ(VirtualQuery(end, &info, sizeof info) ? info.State : MEM_FREE, static_cast<DWORD>(MEM_FREE)) << size;
  }
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
}
}  // namespace
