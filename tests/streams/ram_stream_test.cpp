// RamStreamYVK: growth, the Look twins, the Length and MemoryUsed rules, and closed streams.
#include <cstring>

#include "stream_test.h"

namespace {

// Loads the plug-in without a fixture and pins what it registers: the calls in order, then the
// class record, its method declarations and its properties. Declarations are compared as exact
// text because the tests below pass the same strings to host::Call, so a changed space or capital
// breaks a lookup as well as this list.
TEST(RamStreamRegistration, ClassThenGlobalMethod) {
  ASSERT_TRUE(host::Load(kRamStreamPlugin));
  std::vector<std::string> sequence;
  for (const host::LogEntry& e : host::RegistrationLog()) sequence.push_back(e.service + " " + e.name);
  EXPECT_EQ(sequence, (std::vector<std::string>{"RegisterPluginVersion 9", "PluginRegisterClass RamStreamYVK",
                                                "PluginRegisterMethod CreateRamStreamYVK(guesssize as integer) as RamStreamYVK"}));
  const host::ClassInfo* c = host::FindClass("RamStreamYVK");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->constructor, nullptr);
  EXPECT_NE(c->destructor, nullptr);
  EXPECT_EQ(c->record->flags, 0u);
  std::vector<std::string> methods;
  for (const host::Method& m : c->methods) {
    methods.push_back(m.declaration);
    EXPECT_EQ(m.flags, 0u);
  }
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "Close", "ReadBlock(count as integer) as memoryblock", "LookBlock(count as integer) as memoryblock",
                         "WriteBlock(data as memoryblock,count as integer)", "Read(count as integer) as string",
                         "Look(count as integer) as string", "Write(data as string)", "ReadByte as Integer",
                         "LookByte as Integer", "WriteByte(data as Integer)", "ReadLong as Integer", "LookLong as Integer",
                         "WriteLong(data as Integer)", "ReadShort as Integer", "LookShort as Integer",
                         "WriteShort(data as Integer)", "ReadPString as string", "LookPString as string",
                         "WritePString(data as string)"}));
  // Plain fields go through the host's own accessor; the rest have functions.
  std::vector<std::string> properties;
  for (const PropertyEntry& p : c->properties) {
    // Each property becomes name, type, getter kind and setter kind. A null setter adds nothing,
    // so "EOF:Boolean function" with no second word means read-only.
    properties.push_back(std::string(p.name) + ":" + p.type + (p.getter == StandardAccessor ? " field" : " function") +
                         (p.setter == StandardAccessor ? " field" : p.setter ? " function" : ""));
    EXPECT_EQ(p.flags, 0u);
  }
  // Position and LittleEndian are plain fields in both directions, so assigning them runs no
  // plug-in code. That is why later tests can store a negative Position, or set one on a closed
  // stream. Length and MemoryUsed are read as fields but assigned through functions that can
  // refuse or adjust the value.
  EXPECT_EQ(properties, (std::vector<std::string>{"Position:Integer field field", "Length:Integer field function",
                                                  "MemoryUsed:Integer field function", "EOF:Boolean function",
                                                  "LittleEndian:Boolean field field"}));
  EXPECT_EQ(host::GlobalMethods().at(0).flags, 0u);
  // The fixtures' gLoadedDeliverable knows nothing of this load, so the plug-in is unloaded here
  // and left for SetUp to load again.
  host::Unload();
}

int Get(REALobject s, const char* property) { return host::Get(s, property).integer(); }
bool AtEnd(REALobject s) { return host::Get(s, "EOF").boolean(); }

class RamStream : public RamStreamTest {
 protected:
  REALobject Create(int guess) {
    return host::CallGlobal("CreateRamStreamYVK(guesssize as integer) as RamStreamYVK", {guess}).object();
  }
  // The test owns the string it makes and must release it after the call; otherwise the live
  // counts compared in TearDown would differ.
  void Write(REALobject s, const std::string& bytes) {
    REALstring data = host::NewString(bytes);
    host::Call(s, "Write(data as string)", {data});
    host::Release(data);
  }
  // Takes over the reference a call returned: the bytes are copied out first, since the string may
  // be gone after the release.
  std::string Text(REALstring r) {
    std::string bytes = host::Bytes(r);
    host::Release(r);
    return bytes;
  }
  std::string Read(REALobject s, int count) { return Text(host::Call(s, "Read(count as integer) as string", {count}).string()); }
  std::string Look(REALobject s, int count) { return Text(host::Call(s, "Look(count as integer) as string", {count}).string()); }
  // The state a test expects, compared in one go.
  std::string State(REALobject s) {
    // Reads the state through the host's property access, as a program would. The " eof" suffix
    // appears only when EOF is true, so an expected text without it also checks that EOF is false.
    return "position " + std::to_string(Get(s, "Position")) + " length " + std::to_string(Get(s, "Length")) +
           " capacity " + std::to_string(Get(s, "MemoryUsed")) + (AtEnd(s) ? " eof" : "");
  }
};

TEST_F(RamStream, CreatedWithAGuess) {
  // A guess below 2 is replaced by the default capacity of 32768, while 2 is already taken as
  // given. EOF is true from the start because position and length are both 0.
  for (int guess : {0, 1, -3}) {
    Held s(Create(guess));
    EXPECT_EQ(State(s), "position 0 length 0 capacity 32768 eof") << guess;
  }
  Held two(Create(2));
  EXPECT_EQ(State(two), "position 0 length 0 capacity 2 eof");
  EXPECT_FALSE(host::Get(two, "LittleEndian").boolean());
}

// Growth adds a fixed slack of 32768 to the bytes needed instead of doubling. With capacity 100,
// writing 101 bytes gives 101 + 32768 = 32869; the later byte that needs 32870 gives 32870 + 32768
// = 65638.
TEST_F(RamStream, GrowsLinearly) {
  Held s(Create(100));
  Write(s, std::string(101, 'a'));
  EXPECT_EQ(State(s), "position 101 length 101 capacity 32869 eof");
  Write(s, std::string(100, 'b'));
  EXPECT_EQ(State(s), "position 201 length 201 capacity 32869 eof");
  // Exactly filling the capacity does not grow it; one byte more adds the slack to what is needed.
  Write(s, std::string(32869 - 201, 'c'));
  EXPECT_EQ(Get(s, "MemoryUsed"), 32869);
  host::Call(s, "WriteByte(data as Integer)", {'d'});
  EXPECT_EQ(State(s), "position 32870 length 32870 capacity 65638 eof");
  // The first bytes and the last one are read back to show that the contents survived both
  // growths. At position 32869 one byte is left, so a read of 5 returns just "d".
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 101), std::string(101, 'a'));
  host::Set(s, "Position", 32869);
  EXPECT_EQ(Read(s, 5), "d");
}

TEST_F(RamStream, LookingLeavesThePosition) {
  Held s(Create(0));
  Write(s, "abc");
  host::Set(s, "Position", 0);
  EXPECT_EQ(Look(s, 3), "abc");
  EXPECT_EQ(Get(s, "Position"), 0);
  EXPECT_EQ(Read(s, 3), "abc");
  EXPECT_EQ(State(s), "position 3 length 3 capacity 32768 eof");

  // Three bytes left: the long looked at and the long read are 0; the read consumes them.
  host::Set(s, "Position", 0);
  EXPECT_EQ(host::Call(s, "LookLong as Integer").integer(), 0);
  EXPECT_EQ(Get(s, "Position"), 0);
  EXPECT_EQ(host::Call(s, "ReadLong as Integer").integer(), 0);
  EXPECT_EQ(Get(s, "Position"), 3);

  host::Set(s, "Position", 0);
  EXPECT_EQ(host::Call(s, "LookByte as Integer").integer(), 'a');
  // A new stream is big-endian, so 'a' (0x61) is the high byte and 'b' (0x62) the low one.
  EXPECT_EQ(host::Call(s, "LookShort as Integer").integer(), 0x6162);
  // A count beyond the end is cut to what is left, here 3 bytes of the 10 asked for. With nothing
  // left, the same call at the end of this test returns null, not an empty block.
  REALmemoryBlock b = host::Call(s, "LookBlock(count as integer) as memoryblock", {10}).object();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host::BlockData(b)), host::BlockSize(b)), "abc");
  host::Release(b);
  EXPECT_EQ(Get(s, "Position"), 0);
  EXPECT_EQ(host::Call(s, "ReadByte as Integer").integer(), 'a');
  EXPECT_EQ(host::Call(s, "ReadShort as Integer").integer(), 0x6263);
  EXPECT_EQ(host::Call(s, "LookBlock(count as integer) as memoryblock", {10}).object(), nullptr);
}

TEST_F(RamStream, PStrings) {
  Held s(Create(0));
  REALstring abc = host::NewString("abc");
  host::Call(s, "WritePString(data as string)", {abc});
  host::Release(abc);
  host::Set(s, "Position", 0);
  // The literal is split because a hex escape takes in every hex digit that follows, and a, b and
  // c are hex digits.
  EXPECT_EQ(Look(s, 10), "\x03" "abc");
  EXPECT_EQ(Text(host::Call(s, "LookPString as string").string()), "abc");
  EXPECT_EQ(Get(s, "Position"), 0);
  EXPECT_EQ(Text(host::Call(s, "ReadPString as string").string()), "abc");
  EXPECT_EQ(Get(s, "Position"), 4);

  // Longer than a length byte can say: its first 255 bytes, and they read back whole.
  std::string long_text(300, 'x');
  // Marks the last byte that still fits, index 254, so that a cut one byte too early or too late
  // shows in the comparison.
  long_text[254] = 'L';
  REALstring data = host::NewString(long_text);
  host::Call(s, "WritePString(data as string)", {data});
  host::Release(data);
  // The first string took 1 + 3 = 4 bytes and this one takes 1 + 255, which gives 260.
  EXPECT_EQ(State(s), "position 260 length 260 capacity 32768 eof");
  host::Set(s, "Position", 4);
  EXPECT_EQ(Text(host::Call(s, "LookPString as string").string()), long_text.substr(0, 255));
  EXPECT_EQ(Text(host::Call(s, "ReadPString as string").string()), long_text.substr(0, 255));
  EXPECT_TRUE(AtEnd(s));
}

// Writes the whole table into one stream, checks the raw bytes, then reads the values back in the
// same order. The reads must follow the order of the writes, because the stream stores no type or
// size with a value.
TEST_F(RamStream, TypedValuesInBothByteOrders) {
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    Held s(Create(0));
    host::Set(s, "LittleEndian", little);
    std::string expected;
    for (const Typed& t : kTyped) {
      host::Call(s, t.write, {t.value});
      std::string bytes = t.bigEndian;
      // Reversing each value's bytes gives its little-endian form; single bytes stay as they are.
      if (little) bytes.assign(bytes.rbegin(), bytes.rend());
      expected += bytes;
    }
    host::Set(s, "Position", 0);
    EXPECT_EQ(Look(s, 1000), expected);
    // The value read can differ from the one written: WriteByte of -1 stores FF and reads back as
    // 255, whereas shorts keep their sign, so FF FE reads back as -2.
    for (const Typed& t : kTyped) EXPECT_EQ(host::Call(s, t.read).integer(), t.readBack) << t.write << " " << t.value;
    EXPECT_TRUE(AtEnd(s));
  }
}

TEST_F(RamStream, WritesBeyondTheEndAndBlocks) {
  Held s(Create(0));
  Write(s, "01234");
  // A position beyond the length is allowed and counts as the end. Writing one byte at 10 makes
  // the length 11, over a gap at 5 to 9 whose contents are not checked here.
  host::Set(s, "Position", 10);
  EXPECT_TRUE(AtEnd(s));
  host::Call(s, "WriteByte(data as Integer)", {'z'});
  EXPECT_EQ(State(s), "position 11 length 11 capacity 32768 eof");
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 5), "01234");
  host::Set(s, "Position", 10);
  EXPECT_EQ(Read(s, 5), "z");
  // An empty write beyond the end still extends the length over the gap.
  host::Set(s, "Position", 20);
  Write(s, "");
  EXPECT_EQ(Get(s, "Length"), 20);

  Held block(host::NewMemoryBlock(3));
  memcpy(host::BlockData(block), "xyz", 3);
  host::Set(s, "Position", 0);
  // The five calls move the position from 0 to 3, then to 5, and no further: 1000 is cut to the
  // block's 3 bytes, 2 writes "xy", and a negative count, a null block and a null string write
  // nothing.
  host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), 1000});  // at most the block
  host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), 2});
  host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), -1});
  host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {nullptr, 3});
  host::Call(s, "Write(data as string)", {nullptr});
  EXPECT_EQ(Get(s, "Position"), 5);
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 5), "xyzxy");
}

TEST_F(RamStream, AssigningLength) {
  Held s(Create(0));
  Write(s, "abcde");
  host::Set(s, "Length", 2);  // shrinking keeps the capacity, the position and the bytes before it
  EXPECT_EQ(State(s), "position 5 length 2 capacity 32768 eof");
  host::Set(s, "Length", 4);  // bytes 2 and 3 come back as they were: they were never cleared
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 10), "abcd");
  host::Set(s, "Length", 40000);  // growing beyond the capacity adds the slack
  EXPECT_EQ(State(s), "position 4 length 40000 capacity 72768");
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 4), "abcd");

  // A negative length is stored as it is and leaves nothing to read, even at position 0. The next
  // write repairs it: its end, 2, is greater than -1 and becomes the length.
  host::Set(s, "Length", -1);
  EXPECT_EQ(State(s), "position 4 length -1 capacity 72768 eof");
  EXPECT_EQ(Read(s, 1), "");
  host::Set(s, "Position", 0);
  EXPECT_EQ(Look(s, 1), "");
  Write(s, "xy");
  EXPECT_EQ(State(s), "position 2 length 2 capacity 72768 eof");
}

TEST_F(RamStream, AssigningMemoryUsed) {
  Held s(Create(0));
  Write(s, "abcde");
  // Capacity can be cut down as far as the length. Here 8 is accepted for 5 bytes, and later
  // exactly 5, which leaves no room, so one more byte needs 6 + 32768 = 32774.
  host::Set(s, "MemoryUsed", 8);
  EXPECT_EQ(State(s), "position 5 length 5 capacity 8 eof");
  // Less than the bytes held, or nothing at all: refused.
  for (int refused : {4, 0, -1, INT32_MIN}) {
    host::Set(s, "MemoryUsed", refused);
    EXPECT_EQ(State(s), "position 5 length 5 capacity 8 eof") << refused;
  }
  host::Set(s, "MemoryUsed", 5);
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 10), "abcde");
  Write(s, "f");  // full: grows by the slack
  EXPECT_EQ(State(s), "position 6 length 6 capacity 32774 eof");
}

TEST_F(RamStream, NegativeAndOverflowingPositions) {
  Held s(Create(0));
  Write(s, "abcd");
  host::Set(s, "Position", -2);
  EXPECT_TRUE(AtEnd(s)) << "nothing can be read before the start";
  EXPECT_EQ(Read(s, 4), "");
  EXPECT_EQ(Look(s, 4), "");
  EXPECT_EQ(host::Call(s, "ReadLong as Integer").integer(), 0);
  EXPECT_EQ(Text(host::Call(s, "LookPString as string").string()), "");
  // Two bytes at -2 would end at 0 and the long would end at 2, inside the buffer. Both are still
  // dropped whole, because the start counts and not just the end; no part is written from 0 on.
  Write(s, "zz");
  host::Call(s, "WriteLong(data as Integer)", {-1});
  EXPECT_EQ(State(s), "position -2 length 4 capacity 32768 eof");
  host::Set(s, "Position", INT32_MIN);
  Write(s, "zz");
  EXPECT_EQ(Read(s, 2), "");

  // An end past the 32-bit range is refused; nothing changes.
  host::Set(s, "Position", INT32_MAX - 1);
  Write(s, "zz");
  EXPECT_EQ(State(s), "position 2147483646 length 4 capacity 32768 eof");
  host::Call(s, "WriteLong(data as Integer)", {7});
  EXPECT_EQ(State(s), "position 2147483646 length 4 capacity 32768 eof");
  host::Set(s, "Position", 0);
  EXPECT_EQ(Read(s, 10), "abcd");
}

TEST_F(RamStream, ClosedAndNewStreams) {
  {
    Held s(Create(0));
    Write(s, "abcde");
    host::Set(s, "LittleEndian", true);
    host::Call(s, "Close");
    // Close resets the position but leaves the last length and capacity readable. EOF is true
    // although 0 is less than 5, because there is no buffer left to read from.
    EXPECT_EQ(State(s), "position 0 length 5 capacity 32768 eof");
    host::Call(s, "Close");
    Write(s, "x");
    host::Set(s, "Length", 100);
    host::Set(s, "MemoryUsed", 100);
    EXPECT_EQ(State(s), "position 0 length 5 capacity 32768 eof");
    EXPECT_EQ(Read(s, 5), "");
    EXPECT_EQ(host::Call(s, "LookByte as Integer").integer(), 0);
    host::Set(s, "Position", 3);
    EXPECT_EQ(Get(s, "Position"), 3);
    EXPECT_TRUE(host::Get(s, "LittleEndian").boolean());
  }
  // An instance made without CreateRamStreamYVK has no buffer and capacity 0. Its writes are
  // dropped and do not allocate one.
  Held n(host::NewInstance("RamStreamYVK"));
  EXPECT_EQ(State(n), "position 0 length 0 capacity 0 eof");
  Write(n, "x");
  host::Call(n, "WriteShort(data as Integer)", {1});
  EXPECT_EQ(State(n), "position 0 length 0 capacity 0 eof");
  EXPECT_EQ(Read(n, 1), "");
}

// ---- exhausted memory, through the plug-in's imports ----
HGLOBAL(WINAPI* gGlobalAlloc)(UINT, SIZE_T) = nullptr;
HGLOBAL(WINAPI* gGlobalReAlloc)(HGLOBAL, SIZE_T, UINT) = nullptr;
HGLOBAL(WINAPI* gGlobalFree)(HGLOBAL) = nullptr;
int gFrees = 0;
// Replacements must keep the WINAPI convention and the parameters of the functions they stand in
// for, since the plug-in calls them through its import table. Returning null is how these
// functions report failure.
HGLOBAL WINAPI NoAlloc(UINT, SIZE_T) { return nullptr; }
HGLOBAL WINAPI NoReAlloc(HGLOBAL, SIZE_T, UINT) { return nullptr; }
HGLOBAL WINAPI CountingFree(HGLOBAL memory) {
  ++gFrees;
  return gGlobalFree(memory);
}

// Counts GlobalFree calls in each test; a test that needs a failing GlobalAlloc or GlobalReAlloc
// patches it itself and stores the original in the matching global, which tells TearDown to
// restore it.
class RamStreamMemory : public RamStream {
 protected:
  void SetUp() override {
    // The base SetUp comes first because it loads the plug-in whose import table is patched next.
    RamStream::SetUp();
    gFrees = 0;
    gGlobalFree = reinterpret_cast<decltype(gGlobalFree)>(Patch("GlobalFree", reinterpret_cast<void*>(&CountingFree)));
  }
  void TearDown() override {
    // The plug-in stays loaded between tests, so a replacement left in place would go on failing
    // or counting in later ones. A null original means this test did not patch that function.
    if (gGlobalAlloc) Patch("GlobalAlloc", reinterpret_cast<void*>(gGlobalAlloc));
    if (gGlobalReAlloc) Patch("GlobalReAlloc", reinterpret_cast<void*>(gGlobalReAlloc));
    Patch("GlobalFree", reinterpret_cast<void*>(gGlobalFree));
    gGlobalAlloc = nullptr;
    gGlobalReAlloc = nullptr;
    RamStream::TearDown();
  }
  static void* Patch(const char* name, void* replacement) {
    return host::PatchImport(host::Module(), "KERNEL32.dll", name, replacement);
  }
};

// The first stream is freed by its destructor at the end of its scope, the second by Close. The
// repeated Close must not add to the count.
TEST_F(RamStreamMemory, TheBufferIsFreedOnceByCloseOrTheDestructor) {
  { Held s(Create(10)); }
  EXPECT_EQ(gFrees, 1);
  Held s(Create(10));
  host::Call(s, "Close");
  host::Call(s, "Close");
  EXPECT_EQ(gFrees, 2);
}

TEST_F(RamStreamMemory, AFailedFirstAllocationGivesAStreamWithoutBuffer) {
  gGlobalAlloc = reinterpret_cast<decltype(gGlobalAlloc)>(Patch("GlobalAlloc", reinterpret_cast<void*>(&NoAlloc)));
  Held s(Create(500));
  ASSERT_NE(s.get(), nullptr);
  // The capacity still shows the 500 asked for although nothing was allocated, so MemoryUsed does
  // not tell whether a stream has a buffer.
  EXPECT_EQ(State(s), "position 0 length 0 capacity 500 eof");
  Write(s, "abc");
  EXPECT_EQ(State(s), "position 0 length 0 capacity 500 eof");
}

TEST_F(RamStreamMemory, AFailedGrowthDropsTheBuffer) {
  // Both streams are filled to their capacity of 4 before the patch, so the fifth byte has to go
  // through GlobalReAlloc.
  Held w(Create(4));
  Held l(Create(4));
  Write(w, "abcd");
  Write(l, "abcd");
  gGlobalReAlloc = reinterpret_cast<decltype(gGlobalReAlloc)>(Patch("GlobalReAlloc", reinterpret_cast<void*>(&NoReAlloc)));
  Write(w, "e");
  host::Set(l, "Length", 5);
  // The write still sets the length to its end; the assignment takes the smaller of the lost capacity.
  EXPECT_EQ(State(w), "position 4 length 5 capacity 0 eof");
  EXPECT_EQ(State(l), "position 4 length 0 capacity 0 eof");
  for (REALobject s : {w.get(), l.get()}) {
    Write(s, "f");
    host::Set(s, "Position", 0);
    EXPECT_EQ(Read(s, 1), "");
  }
  // GlobalReAlloc leaves the old block allocated when it fails, so the plug-in has to free it: one
  // call for each stream. The later writes and reads add none.
  EXPECT_EQ(gFrees, 2) << "the old blocks are freed, not leaked";
  // Assigning a capacity does not bring back a lost buffer; MemoryUsed stays 0.
  host::Set(w, "MemoryUsed", 100);
  EXPECT_EQ(Get(w, "MemoryUsed"), 0);
}

}  // namespace
