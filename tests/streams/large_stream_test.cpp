// LargeBinaryStreamYVK on real files: typed values, positions, lengths, opening and closing.
#include <cmath>
#include <limits>

#include "stream_test.h"

namespace {

// ---- registration ----
std::vector<std::string> Declarations(const host::ClassInfo* c) {
  // Keeps the order of registration, so comparing the result with a list checks the order of the
  // methods as well as their text.
  std::vector<std::string> d;
  for (const host::Method& m : c->methods) d.push_back(m.declaration);
  return d;
}

// Loads the plugin and compares what the host recorded with literal lists. The lists are compared
// as ordered vectors, so an added, missing, reordered or reworded entry fails the test.
TEST(LargeStreamRegistration, ClassesExtensionAndFlags) {
  ASSERT_TRUE(host::Load(kLargeStreamPlugin));
  std::vector<std::string> sequence;
  // Service and name are joined into one string, so that a single comparison covers the sequence
  // of calls, their number and their arguments.
  for (const host::LogEntry& e : host::RegistrationLog()) sequence.push_back(e.service + " " + e.name);
  EXPECT_EQ(sequence, (std::vector<std::string>{"RegisterPluginVersion 9", "PluginRegisterClass LargeBinaryStreamYVK",
                                                "PluginRegisterClass ResStreamYVK",
                                                "PluginRegisterClassExtension folderitem"}));
  std::vector<const host::ClassInfo*> classes = host::Classes();
  // An ASSERT, because classes[0] to classes[2] are indexed below and a shorter list would be read
  // out of bounds.
  ASSERT_EQ(classes.size(), 3u);
  const host::ClassInfo* stream = classes[0];
  EXPECT_EQ(Declarations(stream),
            (std::vector<std::string>{
                "Flush", "Close", "ReadBlock(count as integer) as memoryblock",
                "WriteBlock(data as memoryblock,count as integer)", "Read(count as integer) as string",
                "Write(data as string)", "ReadByte as Integer", "WriteByte(data as Integer)", "ReadLong as Integer",
                "WriteLong(data as Integer)", "ReadShort as Integer", "WriteShort(data as Integer)",
                "ReadPString as string", "WritePString(data as string)",
                "Allocate(count as double, flags as integer) as double"}));
  std::vector<std::string> properties;
  for (const PropertyEntry& p : stream->properties) properties.push_back(std::string(p.name) + ":" + p.type);
  EXPECT_EQ(properties, (std::vector<std::string>{"CanWrite:Boolean", "NoCache:Boolean", "LittleEndian:Boolean",
                                                  "EOF:Boolean", "Length:Double", "Position:Double"}));
  EXPECT_EQ(stream->dataSize, 8u);
  EXPECT_NE(stream->constructor, nullptr);
  EXPECT_NE(stream->destructor, nullptr);

  const host::ClassInfo* res = classes[1];
  // The second class brings no data, methods or properties of its own; it names the stream class
  // as its super and takes its behaviour from there.
  EXPECT_EQ(res->superName, "LargeBinaryStreamYVK");
  EXPECT_EQ(res->dataSize, 0u);
  EXPECT_TRUE(res->methods.empty());
  EXPECT_TRUE(res->properties.empty());

  EXPECT_TRUE(classes[2]->extension);
  EXPECT_EQ(Declarations(classes[2]),
            (std::vector<std::string>{
                "PhysicalFileDataLengthYVK as double", "LogicalFileDataLengthYVK as double",
                "PhysicalFileResLengthYVK as double", "LogicalFileResLengthYVK as double",
                "PhysicalFileTotalLengthYVK as double", "LogicalFileTotalLengthYVK as double",
                "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK",
                "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
                "IsCompressedFileYVK as boolean", "IsEncryptedFileYVK as boolean", "CompressedFileLengthYVK as double",
                "OpenAsResStreamYVK(write as Boolean) as ResStreamYVK",
                "CreateResStreamYVK(MacType as string, MacCreator as string) as ResStreamYVK",
                "DeleteResourceForkYVK", "DeleteDataForkYVK"}));

  // The same flag value is expected on each class and method and another on each property; the
  // streamed name tells which entry differs.
  for (const host::ClassInfo* c : classes) {
    EXPECT_EQ(c->record->flags, 4u) << c->name;
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 4u) << m.declaration;
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 6u) << p.name;
  }
  host::Unload();
}

// ---- streams on files of a test folder ----
class LargeStream : public LargeStreamTest {
 protected:
  // Gives the caller a reference to release, or null when the file cannot be opened. The folder
  // item is held only for the call, so the stream has to work without it afterwards.
  REALobject Open(const std::string& name, bool write) {
    Held item(host::NewFolderItem(folder.Utf8(name)));
    return host::Call(item, "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", {write}).object();
  }
  // Like Open, but through the creating method. One type argument is a real string and the other
  // is null, so each call also shows that a null string is accepted there.
  REALobject Create(const std::string& name) {
    Held item(host::NewFolderItem(folder.Utf8(name)));
    REALstring type = host::NewString("TEXT");  // ignored on this system
    REALobject s = host::Call(item, "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
                              {type, nullptr})
                       .object();
    // The argument string belongs to this helper, so it is released after the call on the way out,
    // whether or not a stream came back.
    host::Release(type);
    return s;
  }
  // Returns a copy of the bytes, so callers have no string to release. The encoding is checked
  // only when there is a string, since a read that gives nothing may return null.
  std::string ReadString(REALobject s, int count) {
    REALstring r = host::Call(s, "Read(count as integer) as string", {count}).string();
    // The copy has to be taken before the Release below, which can end the string's life.
    std::string bytes = host::Bytes(r);
    if (r) EXPECT_EQ(host::Encoding(r), 0xFFFFu);
    host::Release(r);
    return bytes;
  }
  void Write(REALobject s, const std::string& bytes) {
    REALstring data = host::NewString(bytes);
    host::Call(s, "Write(data as string)", {data});
    host::Release(data);
  }
  // A new fixture is built for each test, so names such as ten.bin can be reused between tests.
  // The folder outlives the streams held in a test body, which are therefore closed before it
  // goes.
  TempFolder folder;
};

// Lengths and positions travel as doubles. Whole numbers up to 2^53 are exact in a double, so the
// tests can compare them with EXPECT_EQ and need no tolerance.
double Length(REALobject s) { return host::Get(s, "Length").dbl; }
double Position(REALobject s) { return host::Get(s, "Position").dbl; }
bool AtEnd(REALobject s) { return host::Get(s, "EOF").boolean(); }
void MoveTo(REALobject s, double position) { host::Set(s, "Position", position); }
void Resize(REALobject s, double length) { host::Set(s, "Length", length); }

// Writes each table entry, compares the file on disk with the expected bytes, then reads the
// values back through a second stream. The check on disk matters: a round trip alone would also
// pass if both directions used the same wrong order.
TEST_F(LargeStream, TypedValuesInBothByteOrders) {
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    std::string expected;
    {
      Held s(Create("typed.bin"));
      ASSERT_NE(s.get(), nullptr);
      host::Set(s, "LittleEndian", little);
      for (const Typed& t : kTyped) {
        host::Call(s, t.write, {t.value});
        // The table holds big-endian bytes. Each value is reversed by itself before it is
        // appended, so 01 02 becomes 02 01 while the order of the values in the file stays.
        std::string bytes = t.bigEndian;
        if (little) bytes.assign(bytes.rbegin(), bytes.rend());
        expected += bytes;
      }
    }  // dropped without Close: the destructor closes the file
    EXPECT_EQ(ReadWhole(folder.File("typed.bin")), expected);

    Held s(Open("typed.bin", false));
    ASSERT_NE(s.get(), nullptr);
    // The byte order belongs to the stream and is not stored in the file, so the reading stream
    // has to be told again.
    host::Set(s, "LittleEndian", little);
    for (const Typed& t : kTyped) EXPECT_EQ(host::Call(s, t.read).integer(), t.readBack) << t.write << " " << t.value;
    // Being exactly at the end shows that the reads together consumed as many bytes as the writes
    // produced.
    EXPECT_TRUE(AtEnd(s));
  }
}

TEST_F(LargeStream, StringsBlocksAndPStrings) {
  {
    Held s(Create("text.bin"));
    // The explicit length keeps the zero byte and what follows it; built from the literal alone,
    // the string would end after "ab".
    Write(s, std::string("ab\0c", 4));
    REALstring p = host::NewString("abc");
    host::Call(s, "WritePString(data as string)", {p});
    host::Release(p);
    // A null string leaves no byte in the file, and for WritePString that includes the length
    // byte.
    host::Call(s, "Write(data as string)", {nullptr});
    host::Call(s, "WritePString(data as string)", {nullptr});
    Held block(host::NewMemoryBlock(3));
    memcpy(host::BlockData(block), "xyz", 3);
    // From the three-byte block, a count of 2 writes "xy" and a count of 1000 writes "xyz"; the
    // negative count and the null block write nothing.
    host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), 2});
    host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), 1000});  // at most the block
    host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {block.get(), -4});
    host::Call(s, "WriteBlock(data as memoryblock,count as integer)", {nullptr, 3});
    host::Call(s, "Close");
  }
  // The literal is split after \x03 because the letters a, b and c are hex digits and would be
  // taken into the escape. The length is 4 + 1 + 3 + 2 + 3 = 13.
  EXPECT_EQ(ReadWhole(folder.File("text.bin")), std::string("ab\0c\x03" "abcxyxyz", 13));

  Held s(Open("text.bin", false));
  EXPECT_EQ(ReadString(s, 4), std::string("ab\0c", 4));
  REALstring p = host::Call(s, "ReadPString as string").string();
  EXPECT_EQ(host::Bytes(p), "abc");
  EXPECT_EQ(host::Encoding(p), 0xFFFFu);
  host::Release(p);
  // Asks for 100 bytes with five left: the block is cut to what was read, not padded to the count.
  REALmemoryBlock b = host::Call(s, "ReadBlock(count as integer) as memoryblock", {100}).object();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host::BlockData(b)), host::BlockSize(b)), "xyxyz");
  host::Release(b);
  // At the end of the file the result is null, not an empty block.
  EXPECT_EQ(host::Call(s, "ReadBlock(count as integer) as memoryblock", {100}).object(), nullptr);
}

TEST_F(LargeStream, ReadsOfNoBytesLeaveThePosition) {
  ASSERT_TRUE(WriteWhole(folder.File("ten.bin"), "0123456789"));
  Held s(Open("ten.bin", false));
  // Starting at 2 makes a wrong move visible, whether back to 0 or on to the end at 10.
  MoveTo(s, 2);
  EXPECT_EQ(ReadString(s, 0), "");
  EXPECT_EQ(ReadString(s, -5), "");
  EXPECT_EQ(ReadString(s, INT32_MAX), "");  // no buffer that large: nothing read
  EXPECT_EQ(host::Call(s, "ReadBlock(count as integer) as memoryblock", {0}).object(), nullptr);
  EXPECT_EQ(host::Call(s, "ReadBlock(count as integer) as memoryblock", {-1}).object(), nullptr);
  EXPECT_EQ(host::Call(s, "ReadBlock(count as integer) as memoryblock", {INT32_MAX}).object(), nullptr);
  EXPECT_EQ(Position(s), 2.0);
  // The position was still 2, so this gives "234" and leaves 5; the block of four below then
  // covers 5 to 8 and ends at 9.
  EXPECT_EQ(ReadString(s, 3), "234");
  // A block read in full is exactly the bytes asked for.
  REALmemoryBlock b = host::Call(s, "ReadBlock(count as integer) as memoryblock", {4}).object();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host::BlockData(b)), host::BlockSize(b)), "5678");
  host::Release(b);
  EXPECT_EQ(Position(s), 9.0);
}

TEST_F(LargeStream, ShortReadsAtTheEnd) {
  // The length is given because the data contains a zero byte. Offsets 0 to 5 hold 07 00 05 01 02
  // 03, and the moves below pick their cases from them.
  ASSERT_TRUE(WriteWhole(folder.File("odd.bin"), std::string("\x07\x00\x05\x01\x02\x03", 6)));
  Held s(Open("odd.bin", false));
  MoveTo(s, 5);
  EXPECT_FALSE(AtEnd(s));
  EXPECT_EQ(host::Call(s, "ReadShort as Integer").integer(), 0);  // one byte left: consumed, 0
  EXPECT_EQ(Position(s), 6.0);
  EXPECT_TRUE(AtEnd(s));
  MoveTo(s, 3);
  // Three of the four bytes are there: they are consumed and the result is 0. A caller cannot tell
  // this from a stored zero by the value alone, only by the position or EOF.
  EXPECT_EQ(host::Call(s, "ReadLong as Integer").integer(), 0);
  EXPECT_TRUE(AtEnd(s));
  MoveTo(s, 1);
  EXPECT_EQ(ReadString(s, 100), std::string("\x00\x05\x01\x02\x03", 5));
  // A zero length byte gives the empty string and consumes one byte; a cut one what there is.
  MoveTo(s, 1);
  // The byte at offset 1 is the zero length. The next string starts at offset 2 with length 5 but
  // finds only three bytes, so it returns those three and ends at the end of the file.
  EXPECT_EQ(host::Call(s, "ReadPString as string").string(), nullptr);
  EXPECT_EQ(Position(s), 2.0);
  REALstring cut = host::Call(s, "ReadPString as string").string();
  EXPECT_EQ(host::Bytes(cut), "\x01\x02\x03");
  host::Release(cut);
  EXPECT_EQ(host::Call(s, "ReadByte as Integer").integer(), 0);
}

TEST_F(LargeStream, PositionsTruncateAndRefuse) {
  ASSERT_TRUE(WriteWhole(folder.File("ten.bin"), "0123456789"));
  Held s(Open("ten.bin", true));
  struct Move {
    double to;
    double from;
    double expected;
  };
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // A fraction is dropped toward zero, so 3.9 goes to 3 and -0.5 to 0. A value that is still
  // negative, is not finite or exceeds 64 bits leaves the position at 4.
  const Move moves[] = {
      {3.9, 0, 3}, {-1, 4, 4}, {-0.5, 4, 0}, {nan, 4, 4}, {inf, 4, 4}, {-inf, 4, 4}, {1e300, 4, 4}, {-1e19, 4, 4},
  };
  for (const Move& m : moves) {
    // Each case first moves to a known place, so that a refused move shows as that place and not
    // as the result of the case before.
    MoveTo(s, m.from);
    MoveTo(s, m.to);
    EXPECT_EQ(Position(s), m.expected) << m.to;
  }
  EXPECT_EQ(ReadWhole(folder.File("ten.bin")), "<missing>");  // held exclusively while open for writing
  // The same read succeeds once the stream is closed, which shows that the failure above came from
  // the sharing and not from a lost file.
  host::Call(s, "Close");
  EXPECT_EQ(ReadWhole(folder.File("ten.bin")), "0123456789");
}

TEST_F(LargeStream, BeyondTheEnd) {
  ASSERT_TRUE(WriteWhole(folder.File("ten.bin"), "0123456789"));
  {
    // The inner scope drops the stream before the file is read as a whole below; while the stream
    // is open for writing that read would fail.
    Held s(Open("ten.bin", true));
    MoveTo(s, 10000);
    EXPECT_EQ(Position(s), 10000.0);
    // EOF holds anywhere past the last byte, not just exactly at the length.
    EXPECT_TRUE(AtEnd(s));
    EXPECT_EQ(ReadString(s, 5), "");
    host::Call(s, "WriteByte(data as Integer)", {0x41});
    EXPECT_EQ(Length(s), 10001.0);
    EXPECT_EQ(Position(s), 10001.0);
  }
  std::string bytes = ReadWhole(folder.File("ten.bin"));
  ASSERT_EQ(bytes.size(), 10001u);
  EXPECT_EQ(bytes.substr(0, 10), "0123456789");
  // The gap between the old end at 10 and the write at 10000 is 9990 bytes and reads as zeros.
  EXPECT_EQ(bytes.substr(10, 9990), std::string(9990, '\0'));
  EXPECT_EQ(bytes[10000], 'A');
}

TEST_F(LargeStream, LengthCutsAndExtendsWritableFilesOnly) {
  ASSERT_TRUE(WriteWhole(folder.File("ten.bin"), "0123456789"));
  {
    Held s(Open("ten.bin", false));
    MoveTo(s, 4);
    Resize(s, 2);  // no write access: nothing changes
    EXPECT_EQ(Length(s), 10.0);
    EXPECT_EQ(Position(s), 4.0);
  }
  Held s(Open("ten.bin", true));
  MoveTo(s, 6);
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // -0.5e19 and 4e18 both fit in 64 bits, so they get past a mere range check: the first must be
  // refused for its sign, the second when the file system is asked.
  for (double refused : {-1.0, -0.5e19, nan, inf, -inf, 1e300, 4e18}) {  // 4e18: no file system takes that
    Resize(s, refused);
    EXPECT_EQ(Length(s), 10.0) << refused;
    // Windows' SetEndOfFile cuts at the file pointer, so a resize built on it has to move the
    // pointer and restore it, after a failure too.
    EXPECT_EQ(Position(s), 6.0) << refused;
  }
  Resize(s, 20.7);  // extends with zeros, the position kept
  EXPECT_EQ(Length(s), 20.0);
  EXPECT_EQ(Position(s), 6.0);
  // From 6 to the new end at 20 there are 14 bytes: the four old ones and ten zeros.
  EXPECT_EQ(ReadString(s, 100), std::string("6789") + std::string(10, '\0'));
  MoveTo(s, 6);
  Resize(s, 0);  // empties the file; the position stays, now beyond the end
  EXPECT_EQ(Length(s), 0.0);
  EXPECT_EQ(Position(s), 6.0);
  EXPECT_TRUE(AtEnd(s));
  host::Call(s, "Close");
  EXPECT_EQ(ReadWhole(folder.File("ten.bin")), "");
}

TEST_F(LargeStream, OpeningExistingFiles) {
  // Opening does not create: a missing file gives null in both modes.
  EXPECT_EQ(Open("missing.bin", false), nullptr);
  EXPECT_EQ(Open("missing.bin", true), nullptr);
  ASSERT_TRUE(WriteWhole(folder.File("shared.bin"), "abc"));
  {
    // Reading streams share the file with each other, but not with a writer.
    Held a(Open("shared.bin", false));
    Held b(Open("shared.bin", false));
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_FALSE(host::Get(a, "CanWrite").boolean());
    // Each stream has its own position: reading a to the end does not move b, which still gets all
    // three bytes.
    EXPECT_EQ(ReadString(a, 3), "abc");
    EXPECT_EQ(ReadString(b, 3), "abc");
    EXPECT_EQ(Open("shared.bin", true), nullptr);
    // Writes through a reading stream do nothing.
    host::Call(a, "WriteLong(data as Integer)", {1});
    EXPECT_EQ(Length(a), 3.0);
  }
  // The readers were released with the scope above, so the writer can now have the file to itself.
  Held w(Open("shared.bin", true));
  ASSERT_NE(w.get(), nullptr);
  EXPECT_TRUE(host::Get(w, "CanWrite").boolean());
  EXPECT_EQ(Open("shared.bin", true), nullptr);
  EXPECT_EQ(Open("shared.bin", false), nullptr);
  // Opening for writing keeps the contents and starts at the first byte, unlike creating, which
  // empties the file.
  EXPECT_EQ(Position(w), 0.0);
  EXPECT_EQ(Length(w), 3.0);
}

TEST_F(LargeStream, CreatingReplacesAnExistingFile) {
  ASSERT_TRUE(WriteWhole(folder.File("old.bin"), "old contents"));
  Held s(Create("old.bin"));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_TRUE(host::Get(s, "CanWrite").boolean());
  EXPECT_EQ(Length(s), 0.0);
  EXPECT_TRUE(AtEnd(s));
  EXPECT_EQ(Create("old.bin"), nullptr);  // held exclusively
  // A missing parent folder is not made on the way; the call gives null.
  EXPECT_EQ(Create("no-such-folder\\new.bin"), nullptr);
}

TEST_F(LargeStream, NonAsciiNamesThroughTheWideOpen) {
  // The name is spelled as UTF-8 bytes. The check by folder.File below does not go through the
  // plugin, so a name garbled alike in Create and Open would still be noticed.
  const std::string name = "str\xC3\xB6mung-\xE6\xB5\x81.bin";  // strömung-流.bin: not in the system code page
  {
    Held s(Create(name));
    ASSERT_NE(s.get(), nullptr);
    Write(s, "wide");
  }
  EXPECT_EQ(ReadWhole(folder.File(name)), "wide");
  Held s(Open(name, false));
  ASSERT_NE(s.get(), nullptr);
  EXPECT_EQ(ReadString(s, 10), "wide");
}

TEST_F(LargeStream, ClosedStreams) {
  Held s(Create("closed.bin"));
  // Both flags are set before Close because they have to survive it; the end of the first block of
  // checks reads them back.
  host::Set(s, "LittleEndian", true);
  host::Set(s, "NoCache", true);
  Write(s, "kept");
  host::Call(s, "Close");
  host::Call(s, "Close");  // again: nothing
  EXPECT_EQ(ReadWhole(folder.File("closed.bin")), "kept");
  EXPECT_EQ(ReadString(s, 4), "");
  EXPECT_EQ(host::Call(s, "ReadBlock(count as integer) as memoryblock", {4}).object(), nullptr);
  EXPECT_EQ(host::Call(s, "ReadPString as string").string(), nullptr);
  EXPECT_EQ(host::Call(s, "ReadLong as Integer").integer(), 0);
  // Writes, moves and resizes on a closed stream are dropped silently, and the file keeps "kept".
  Write(s, "lost");
  host::Call(s, "WriteLong(data as Integer)", {7});
  MoveTo(s, 2);
  Resize(s, 1);
  // A closed stream reports zero length, position 0 and EOF, so a loop that reads until EOF stops.
  EXPECT_EQ(Length(s), 0.0);
  EXPECT_EQ(Position(s), 0.0);
  EXPECT_TRUE(AtEnd(s));
  EXPECT_TRUE(host::Get(s, "CanWrite").boolean());
  EXPECT_TRUE(host::Get(s, "LittleEndian").boolean());
  EXPECT_TRUE(host::Get(s, "NoCache").boolean());
  EXPECT_EQ(ReadWhole(folder.File("closed.bin")), "kept");

  // The system hands a closed handle's value to the next file it opens: the closed stream must not
  // reach that file, neither by its reads and writes nor by its destructor.
  ASSERT_TRUE(WriteWhole(folder.File("other.bin"), "other"));
  // Opened with the system call and not as a stream, because the test needs the raw handle to
  // query it afterwards.
  HANDLE other = CreateFileW(folder.File("other.bin").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadString(s, 5), "");
  Write(s, "lost");
  Resize(s, 0);
  host::Call(s, "Close");
  EXPECT_EQ(Length(s), 0.0);
  // Released by hand so that the destructor runs while the other file is open. The pointer is then
  // cleared, or Held would release the object a second time.
  host::Release(s.object);  // the destructor runs now
  s.object = nullptr;
  // On a closed handle GetFileSize would return INVALID_FILE_SIZE, so 5 shows that the handle is
  // alive and also that Resize(s, 0) did not cut this file.
  EXPECT_EQ(GetFileSize(other, nullptr), 5u) << "the other file's handle is still open";
  CloseHandle(other);
  EXPECT_EQ(ReadWhole(folder.File("other.bin")), "other");
}

TEST_F(LargeStream, NewInstancesAreClosedStreams) {
  for (const char* cls : {"LargeBinaryStreamYVK", "ResStreamYVK"}) {
    Held s(host::NewInstance(cls));
    ASSERT_NE(s.get(), nullptr) << cls;
    // An instance that never had a file reports no write access, whereas a created stream still
    // reports it after Close.
    EXPECT_FALSE(host::Get(s, "CanWrite").boolean());
    EXPECT_FALSE(host::Get(s, "NoCache").boolean());
    EXPECT_FALSE(host::Get(s, "LittleEndian").boolean());
    EXPECT_TRUE(AtEnd(s));
    EXPECT_EQ(Length(s), 0.0);
    Write(s, "x");
    EXPECT_EQ(ReadString(s, 1), "");
    // The one-byte flags are set one at a time, never spilling into their neighbours.
    host::Set(s, "LittleEndian", true);
    host::Set(s, "NoCache", true);
    // NoCache is cleared while LittleEndian is set, so a write wider than one byte could show up
    // as a change in the other flags.
    host::Set(s, "NoCache", false);
    EXPECT_TRUE(host::Get(s, "LittleEndian").boolean());
    EXPECT_FALSE(host::Get(s, "NoCache").boolean());
    EXPECT_FALSE(host::Get(s, "CanWrite").boolean());
    EXPECT_EQ(host::Call(s, "Allocate(count as double, flags as integer) as double", {1e6, 0}).dbl, 0.0);
    // Without a file there is nothing to flush or close; the check is that both calls simply
    // return.
    host::Call(s, "Flush");
    host::Call(s, "Close");
  }
}

// SetFilePointer returns a low word of 0xFFFFFFFF both for a failure and for offsets such as 2^32
// - 1. The last error has to decide, and one left over from an earlier call must not turn a good
// offset into a failure.
TEST_F(LargeStream, AStaleLastErrorDoesNotHideAnOffset) {
  Held s(Create("stale.bin"));
  MoveTo(s, 4294967295.0);  // low word all ones, the form a failure also takes
  // Planted again before each call, because the calls in between may change the last error.
  SetLastError(ERROR_ACCESS_DENIED);
  Resize(s, 4294967295.0);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(Position(s), 4294967295.0);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(Length(s), 4294967295.0);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(AtEnd(s));
  // Gives back the almost 4 GiB before the folder is cleaned up.
  Resize(s, 0);
}

}  // namespace
