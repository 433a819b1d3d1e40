// The argument recipes of the sweep: the items of a plug-in from its registration log, receivers and
// arguments that reach each item's main path, and the hostile values of each declared type.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "sweep.h"
#include "tools/reference.h"

namespace sweep {

// Each byte is xored into the state, which is then multiplied, with unsigned overflow wrapping
// modulo 2^64. So the order of the bytes counts as well as their values. The text is 16 hex
// digits, zero-padded: SoundFallback recognises a hash by that length, so a change of width here
// must be made there too.
std::string Hash(const void* data, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  char text[24];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// ---- the pool ----
REALobject Pool::Keep(REALobject object) {
  // A null object is passed through unrecorded, so the result of a call that may fail can be kept
  // without a test. The count read here is the baseline that CountChanges compares with.
  if (object) {
    objects_.emplace_back(object, host::RefCount(object));
    // 0 stands for an object and 1 for a string. The two kinds live in separate vectors, and this
    // list preserves the order in which they were kept across both.
    order_.push_back(0);
  }
  return object;
}

REALstring Pool::Keep(REALstring string) {
  if (string) {
    strings_.emplace_back(string, host::RefCount(string));
    order_.push_back(1);
  }
  return string;
}

// Makes the present counts the new baseline. References taken while arguments were being set up,
// such as by a receiver that holds on to a picture, then no longer show up in CountChanges.
void Pool::Recount() {
  for (auto& o : objects_) o.second = host::RefCount(o.first);
  for (auto& s : strings_) s.second = host::RefCount(s.first);
}

// Empty when every kept object and string still has its baseline count. Otherwise there is one
// clause for each difference, giving the old and the new count.
std::string Pool::CountChanges() const {
  std::string changes;
  for (const auto& o : objects_)
    if (host::RefCount(o.first) != o.second)
      changes += "an argument's reference count was " + std::to_string(o.second) + ", is " +
                 std::to_string(host::RefCount(o.first)) + "; ";
  for (const auto& s : strings_)
    if (host::RefCount(s.first) != s.second)
      changes += "a string argument's reference count was " + std::to_string(s.second) + ", is " +
                 std::to_string(host::RefCount(s.first)) + "; ";
  return changes;
}

// Drops the records without releasing anything: the references the pool held stay outstanding, and
// a later ReleaseAll does not see them.
void Pool::Forget() {
  objects_.clear();
  strings_.clear();
  order_.clear();
}

// Releases in the reverse order of keeping. With a picture, a string and a graphics kept in turn,
// order_ is 0, 1, 0: the last object goes first, then the string, then the picture. This works
// because the newest entry of each kind is at the back of its own vector, so the three vectors
// must shrink together.
void Pool::ReleaseAll() {
  while (!order_.empty()) {
    if (order_.back() == 0) {
      host::Release(objects_.back().first);
      objects_.pop_back();
    } else {
      host::Release(strings_.back().first);
      strings_.pop_back();
    }
    order_.pop_back();
  }
}

namespace {
std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for a negative value, which a byte
  // above 127 would be where char is signed.
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- files ----
std::string gFolder;  // the scratch folder, ending in a backslash

std::string FilePath() { return gFolder + "file.bin"; }
std::string TreePath() { return gFolder + "tree"; }

// CREATE_ALWAYS empties an existing file first, so the length afterwards is exactly the given one.
// A file that cannot be opened is left as it is, without a report.
void WriteFileBytes(const std::string& path, int bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string data(static_cast<size_t>(bytes), '\0');
  // The cast keeps the low byte: the contents run 1, 8, 15 and so on up to 253 at index 36, then 4
  // at index 37. Neighbouring bytes differ, so data read from a wrong offset shows.
  for (int i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 7 + 1);
  DWORD written;
  WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
}

// ---- host objects ----
std::mt19937 gRandom;

// The words come from the one shared generator, so the contents depend on how many pictures were
// made since Reseed. Adding a picture to a recipe, or changing the order of two, changes the
// pixels of those that follow.
REALpicture RandomPicture(Pool& pool, int width, int height) {
  std::mt19937& random = gRandom;
  REALpicture p = pool.Keep(host::NewPicture(width, height, 32));
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (uint32_t& w : words) w = static_cast<uint32_t>(random());
  host::SetWords(p, words);
  return p;
}

// The main picture: 21 x 5, 32-bit, random, with a mask. Its rows are wide enough for the vector
// bodies of every instruction set (4, 8 and 16 pixels a step) with pixels left over for the tails.
const int kMainWidth = 21, kMainHeight = 5, kMainPixels = kMainWidth * kMainHeight;
// Takes 210 words from the generator, 105 for the picture and then 105 for the mask. The pool
// keeps a reference to both, so the mask too is watched by CountChanges.
REALpicture MainPicture(Pool& pool) {
  REALpicture p = RandomPicture(pool, kMainWidth, kMainHeight);
  REALpicture mask = RandomPicture(pool, kMainWidth, kMainHeight);
  host::SetPictureMask(p, mask);
  return p;
}

// The picture is kept before its graphics, so ReleaseAll lets go of the graphics first and of the
// picture it draws into afterwards.
REALobject GraphicsOf(Pool& pool, int width, int height) {
  REALpicture p = RandomPicture(pool, width, height);
  return pool.Keep(host::GraphicsOf(p));
}

// The recipes that pass raw bytes rather than text give 0xFFFF as the encoding instead of the
// default.
REALstring String(Pool& pool, const std::string& bytes, uint32_t encoding = 0x8000100) {
  return pool.Keep(host::NewString(bytes, encoding));
}

REALobject FileItem(Pool& pool) {
  // Items made here share one path, so making a second one also resets the file that the first one
  // names.
  WriteFileBytes(FilePath(), 64);  // as it was, whatever the last call did to it
  return pool.Keep(host::NewFolderItem(FilePath()));
}

// Style data that decodes to two runs (the classic Mac OS scrap) and to three (the Windows form).
std::string MacStyles() {
  const uint8_t run[20] = {0, 0, 0, 0, 0, 12, 0, 10, 0, 3, 1, 0, 0, 12, 0xFF, 0xFF, 0x80, 0, 0, 0};
  // The length is given because the literal starts with a zero byte and would otherwise end there.
  // The whole result is 2 + 20 + 20 = 42 bytes.
  std::string s("\0\2", 2);
  s.append(reinterpret_cast<const char*>(run), 20);
  std::string second(reinterpret_cast<const char*>(run), 20);
  // The second run is a copy of the first that differs in this one byte.
  second[3] = 2;
  return s + second;
}
// The literal is cut into pieces because a hex escape takes in every hex digit after it: "\x05"
// directly followed by the A of Arial would be read as one escape. The pieces add up to the length
// given, 2 + 5 + 4 + 2 + 5 = 18, which must be changed along with them.
const std::string kWinStyles("\x19\x05" "Arial" "\x0A\x14\x1E\x0C" "\x06\x09" "\x10\x01\x02\x03\x07", 18);

host::Arg Obj(REALobject o) { return host::Arg(o); }

// A memory block that ends with the last byte of a layout of pixels from offset on, step bytes apart and
// pixelBytes each: a read or write of one byte more reaches the unreadable page after it.
host::Arg LayoutBlock(Pool& pool, int offset, int pixels, int step, int pixelBytes) {
  // The last pixel counts with its own bytes and not with a whole step. For offset 1, 12 pixels,
  // step 2 and 1 byte each, the size is 1 + 11 * 2 + 1 = 24; counting 12 full steps would give 25
  // and leave a spare byte in which an overrun of one would go unnoticed.
  return Obj(pool.Keep(host::NewGuardedMemoryBlock(offset + (pixels - 1) * step + pixelBytes)));
}

// Pictures off the 32-bit path: the smallest, 8-bit and 24-bit ones (converted to 32 bits first), and
// one whose storage the plug-in must not read directly.
std::vector<Maker> OddPictures() {
  // These are makers and not pictures: nothing is created until one is run, and the result then
  // belongs to the pool given at that moment. The list can therefore be built once and used for
  // several calls.
  return {
      {"a 1 x 1 picture", [](Pool& p) { return Obj(RandomPicture(p, 1, 1)); }},
      {"an 8-bit picture", [](Pool& p) { return Obj(p.Keep(host::NewPicture(5, 3, 8))); }},
      {"a 24-bit picture", [](Pool& p) { return Obj(p.Keep(host::NewDibPicture(3, 5, 24))); }},
      {"a picture of another storage kind", [](Pool& p) { return Obj(p.Keep(host::NewDibPicture(4, 3, 32, 7))); }},
  };
}

// The main instance of a registered class, as a program makes one that is ready for use.
REALobject ClassReceiver(const std::string& name, Pool& pool) {
  // Classes whose instances come out of a call are made through the plug-in's own functions, so
  // those functions have to work before the members of the class can be reached. Helper objects on
  // the way, such as a display or a file item, stay in the pool as well. The result is null when
  // the making call returns none.
  if (name == "PaletteYVK") return pool.Keep(host::CallGlobal("NewGrayPaletteYVK as PaletteYVK").object());
  if (name == "DisplayYVK") return pool.Keep(host::CallGlobal("GetDisplayYVK(num As Integer) As DisplayYVK", {0}).object());
  if (name == "ResolutionYVK") {
    // The display is kept by the inner call, and a missing one yields null here instead of a call
    // on a null receiver.
    REALobject display = ClassReceiver("DisplayYVK", pool);
    return pool.Keep(display ? host::Call(display, "GetCurrentResolution As ResolutionYVK").object() : nullptr);
  }
  if (name == "StyleDataListYVK")
    return pool.Keep(host::CallGlobal("DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK",
                                      {String(pool, "styled"), String(pool, MacStyles(), 0xFFFF)})
                         .object());
  if (name == "StringMemoryBlockYVK")
    return pool.Keep(host::CallGlobal("NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK",
                                      {String(pool, "abcdefgh")})
                         .object());
  if (name == "LargeBinaryStreamYVK")
    return pool.Keep(host::CallExtension("folderitem", FileItem(pool),
                                         "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", {true})
                         .object());
  if (name == "RamStreamYVK") {
    REALobject stream = pool.Keep(host::CallGlobal("CreateRamStreamYVK(guesssize as integer) as RamStreamYVK", {64}).object());
    // The stream gets 16 bytes and is then set back to position 0, so that a reading member has
    // data ahead of it instead of starting at the end of what was written.
    if (stream) {
      host::Call(stream, "Write(data as string)", {String(pool, "abcdefghijklmnop")});
      host::Set(stream, "Position", 0);
    }
    return stream;
  }
  if (name == "DirectorySizeYVK")
    return pool.Keep(host::CallExtension("folderitem", pool.Keep(host::NewFolderItem(TreePath())),
                                         "CalculateDirectorySizeYVK(recursive as boolean, ticks as integer) as DirectorySizeYVK",
                                         {true, 1})
                         .object());
  if (name == "DNSLookupYVK")
    return pool.Keep(host::CallGlobal("LookupHostbyNameYVK(HostName as string) as DNSLookupYVK",
                                      {String(pool, "sweep.example")})
                         .object());
  // Any class without a recipe above is made bare and then given the properties its members need.
  REALobject instance = pool.Keep(host::NewInstance(name.c_str()));
  if (!instance) return nullptr;
  const host::ClassInfo* c = host::FindClass(name.c_str());
  // Goes from the class up through its supers, so that an inherited SourcePicture is filled in
  // too. Every class that has this property gets a picture, without being named here.
  for (const host::ClassInfo* k = c; k; k = k->super)
    for (const PropertyEntry& p : k->properties) {
      if (strcmp(p.name, "SourcePicture") == 0) host::Set(instance, "SourcePicture", Obj(MainPicture(pool)));
      if (name == "StandardAlertYVK" && (strcmp(p.name, "Error") == 0 || strcmp(p.name, "Explanation") == 0))
        host::Set(instance, p.name, host::Arg(String(pool, "Something happened")));
    }
  return instance;
}

const host::ClassInfo* ClassNamed(const std::string& lowerName) {
  // The name must already be in lower case, as the declared types are. Extensions are passed over
  // because they carry the name of the host class they extend, which ClassReceiver could not make
  // as a class of the plug-in.
  for (const host::ClassInfo* c : host::Classes())
    if (!c->extension && Lower(c->name) == lowerName) return c;
  return nullptr;
}

// The main value of a declared type (lower case).
host::Arg MainValue(const std::string& type, Pool& pool) {
  // Objects are made anew on each call, so two parameters of the same type get two different
  // objects. The built-in names are tested before the registered classes.
  if (type == "integer") return host::Arg(1);
  if (type == "double" || type == "single") return host::Arg(0.5);
  if (type == "boolean") return host::Arg(true);
  if (type == "color") return host::Arg(0x336699u);
  if (type == "string") return host::Arg(String(pool, "abc"));
  if (type == "picture") return Obj(MainPicture(pool));
  // The block is guarded, so an access past its 4096 bytes faults instead of reading neighbouring
  // memory.
  if (type == "memoryblock") return Obj(pool.Keep(host::NewGuardedMemoryBlock(4096)));
  if (type == "folderitem") return Obj(FileItem(pool));
  if (type == "graphics") return Obj(GraphicsOf(pool, 8, 8));
  if (type == "object") return Obj(RandomPicture(pool, 2, 2));
  if (type == "window") return Obj(pool.Keep(host::NewHostObject("window")));
  if (const host::ClassInfo* c = ClassNamed(type)) return Obj(ClassReceiver(c->name, pool));
  // A type that is neither built in nor a registered class gets a plain 0.
  return host::Arg(0);
}

// Arguments a declaration needs beyond the main value of each type to reach its main path.
typedef std::function<void(Pool&, std::vector<host::Arg>&)> Adjust;
// The key is the full declaration text, compared exactly: a difference in one space or capital
// letter means the entry is not found and the main values stand. An entry runs after MainArguments
// has filled in every argument, so it sets just those that matter and may index no further than
// the declaration's parameters.
const std::map<std::string, Adjust>& Adjustments() {
  static const std::map<std::string, Adjust> table = {
      {"GetDisplayYVK(num As Integer) As DisplayYVK", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0; }},
      {"GetResolution(num As Integer) As ResolutionYVK", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0; }},
      {"SwitchTo(width As Integer, height As Integer, depth As Integer, safe As Boolean) As Boolean",
       [](Pool&, std::vector<host::Arg>& a) { a[0] = 640, a[1] = 480, a[2] = 32; }},
      {"GetBestResolution(width As Integer, height As Integer, depth As Integer, safe As Boolean) As ResolutionYVK",
       [](Pool&, std::vector<host::Arg>& a) { a[2] = 32; }},
      {"GetLargestResolution(depth As Integer, safe As Boolean) As ResolutionYVK",
       [](Pool&, std::vector<host::Arg>& a) { a[0] = 32; }},
      {"ScreenshotDisplayYVK(index as integer) as picture", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0; }},
      {"Addresses(index as integer) as string", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0; }},
      {"Aliases(index as integer) as string", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0; }},
      {"LookupHostbyAddressYVK(HostAddress as string) as DNSLookupYVK",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = String(p, std::string("\x7F\0\0\x01", 4), 0xFFFF); }},
      {"BinaryStringtoPictureYVK(data as String) as Picture",
       [](Pool& p, std::vector<host::Arg>& a) {
         // The data is made by the opposite conversion from a fresh main picture, so the string
         // has whatever layout the plug-in itself writes.
         a[0] = p.Keep(host::CallGlobal("PicturetoBinaryStringYVK(p as picture) as string", {Obj(MainPicture(p))}).string());
       }},
      {"BuildPictureWithPicHandleDataYVK(data as string) as picture",
       [](Pool& p, std::vector<host::Arg>& a) {
         // A QuickDraw picture of 2 x 1 as the stand-in QuickTime reads one: size, frame, RGB pixels.
         a[0] = String(p, std::string("\0\x10" "\0\0\0\0\0\x01\0\x02" "\x10\x20\x30\xFF\x00\x80", 16), 0xFFFF);
       }},
      {"NewFolderItemFSSpecYVK(fsspec as memoryblock) as FolderItem",
       [](Pool& p, std::vector<host::Arg>& a) {
         // The block comes from the plug-in's own FSSpecYVK on an existing file, which spares the
         // recipe from building the record by hand.
         a[0] = Obj(p.Keep(host::CallExtension("folderitem", FileItem(p), "FSSpecYVK as memoryblock").object()));
       }},
      {"DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = String(p, "styled"), a[1] = String(p, MacStyles(), 0xFFFF); }},
      {"DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = String(p, "abc"), a[1] = String(p, kWinStyles, 0xFFFF); }},
      {"NewInstanceYVK(ClassName as string) as object",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = String(p, "TimeZoneYVK"); }},
      {"StringFromOSTypeYVK(int as integer) as string", [](Pool&, std::vector<host::Arg>& a) { a[0] = 0x54455854; }},
      {"SetEncodingOfStringYVK(s as string, encoding as integer)",
       [](Pool&, std::vector<host::Arg>& a) { a[1] = 0x600; }},
      {"Run(channels as integer) as boolean", [](Pool&, std::vector<host::Arg>& a) { a[0] = 7; }},
      {"ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as picture",
       [](Pool&, std::vector<host::Arg>& a) { a[0] = 7, a[1] = 5; }},
      {"InvertYVK(left as integer,top as integer,width as integer,height as integer) as picture",
       [](Pool&, std::vector<host::Arg>& a) { a[0] = 1, a[1] = 1, a[2] = 2, a[3] = 2; }},
      {"ScreenshotRectYVK(left as integer, top as integer, width as integer, height as integer) as picture",
       [](Pool&, std::vector<host::Arg>& a) { a[2] = 5, a[3] = 4; }},
      // The pixels' bytes from offset 1 to the block's very end, where an unreadable page follows.
      {"MemoryblockGrayToPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, PixelByteSize as integer) as picture",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 4, a[3] = 3, a[4] = 2, a[0] = LayoutBlock(p, 1, 12, 2, 1); }},
      {"MemoryblockRGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer) as picture",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 4, a[3] = 3, a[0] = LayoutBlock(p, 1, 12, 3, 3); }},
      {"MemoryblockARGBtoPictureYVK(source as memoryblock, offset as integer, width as integer, height as integer, LittleEndian as boolean) as picture",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 4, a[3] = 3, a[0] = LayoutBlock(p, 1, 12, 4, 4); }},
      // The main picture's pixels written from offset 1 to the block's very end.
      {"CopyRGBtoMemoryblockYVK(destination as memoryblock, offset as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = LayoutBlock(p, 1, kMainPixels, 3, 3); }},
      {"CopyARGBtoMemoryblockYVK(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = LayoutBlock(p, 1, kMainPixels, 4, 4); }},
      {"CopyRtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 2, a[0] = LayoutBlock(p, 1, kMainPixels, 2, 1); }},
      {"CopyGtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 2, a[0] = LayoutBlock(p, 1, kMainPixels, 2, 1); }},
      {"CopyBtoMemoryblockYVK(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[2] = 2, a[0] = LayoutBlock(p, 1, kMainPixels, 2, 1); }},
      {"KeyCodeToAscii(keycode as integer) as integer", [](Pool&, std::vector<host::Arg>& a) { a[0] = 65; }},
      {"KeyCodeToAsciiWithSecondKeyCode(keycode as integer) as integer", [](Pool&, std::vector<host::Arg>& a) { a[0] = 65; }},
      {"AsciiToKeyCode(ascii as integer) as integer", [](Pool&, std::vector<host::Arg>& a) { a[0] = 97; }},
      {"IconYVK(width as integer) as picture", [](Pool&, std::vector<host::Arg>& a) { a[0] = 16; }},
      {"IconMaskYVK(width as integer) as picture", [](Pool&, std::vector<host::Arg>& a) { a[0] = 16; }},
      {"IconImageYVK(width as integer) as picture", [](Pool&, std::vector<host::Arg>& a) { a[0] = 16; }},
      {"DrawWideIconYVK(g as Graphics,x as integer,y as integer,width as integer, WindowsIconIndex as integer)",
       [](Pool&, std::vector<host::Arg>& a) { a[4] = 0; }},
      {"Update(folder as folderitem, recursive as boolean, ticks as integer) as boolean",
       [](Pool& p, std::vector<host::Arg>& a) { a[0] = Obj(p.Keep(host::NewFolderItem(TreePath()))); }},
      {"FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)",
       [](Pool&, std::vector<host::Arg>& a) { a[0] = 500, a[2] = 100; }},
      {"FadeGamma(intensity As Integer, col As Color)", [](Pool&, std::vector<host::Arg>& a) { a[0] = 500; }},
      {"Read(count as integer) as string", [](Pool&, std::vector<host::Arg>& a) { a[0] = 5; }},
      {"ReadBlock(count as integer) as memoryblock", [](Pool&, std::vector<host::Arg>& a) { a[0] = 5; }},
      {"CreateRamStreamYVK(guesssize as integer) as RamStreamYVK", [](Pool&, std::vector<host::Arg>& a) { a[0] = 64; }},
      {"NewPaletteYVK(count as integer) as PaletteYVK", [](Pool&, std::vector<host::Arg>& a) { a[0] = 4; }},
  };
  return table;
}
// The parameter names of a declaration, in lower case.
std::vector<std::string> ParamNames(const std::string& declaration) {
  // The names keep the positions of the parameters, so an index found here is also an index into
  // the arguments. "ScaleYVK(width as integer, height as integer, AntiAlias as boolean) as
  // picture" gives width, height, antialias. Text without parentheses, as a property has, gives an
  // empty list.
  std::vector<std::string> names;
  size_t open = declaration.find('('), close = declaration.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return names;
  std::string list = declaration.substr(open + 1, close - open - 1);
  // The test is <= so that an empty piece still yields a name. Empty parentheses thus give one
  // empty name although there is no parameter, which is why callers must check the index against
  // the arguments too.
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    std::string p = Lower(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    size_t a = p.find_first_not_of(' ');
    p = a == std::string::npos ? "" : p.substr(a);
    // Takes the modifier off before the name is cut at the first space; "byref r as memoryblock"
    // would otherwise yield byref instead of r.
    if (p.compare(0, 6, "byref ") == 0) p = p.substr(6);
    names.push_back(p.substr(0, p.find(' ')));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}
}  // namespace

// The table is indexed by kind, so its order must follow Item::Kind. The results read like
// "setting StandardAlertYVK.Error" or "folderitem (extension).FSSpecYVK as memoryblock"; a global
// method is its declaration alone.
std::string Item::Name() const {
  static const char* const kinds[] = {"", "assigning ", "reading ", "setting "};
  return std::string(kinds[kind]) + (owner.empty() ? "" : owner + (extension ? " (extension)." : ".")) + text;
}

std::vector<std::string> Item::ParamTypes() const {
  std::vector<std::string> types;
  for (const host::DeclaredParam& p : declaration.params) types.push_back(p.type);
  // An assignment passes the new value after the declared parameters, and its type is what the
  // item returns when read. For the setter of a property, which has no parameters, this is the
  // whole list.
  if (kind == kAssign || kind == kSet) types.push_back(declaration.result);
  return types;
}

namespace {
// Leaves the declaration, the failure text and the accessor flag to the caller. cls is null for a
// global method, which makes extension false.
Item MakeItem(Item::Kind kind, const std::string& owner, const host::ClassInfo* cls, const std::string& text) {
  Item item;
  item.kind = kind;
  item.owner = owner;
  item.extension = cls && cls->extension;
  item.cls = cls;
  item.text = text;
  return item;
}
}  // namespace

std::vector<Item> Items(const char* deliverable) {
  std::string name = deliverable;
  // Cuts the file extension off, since the reference rows name a deliverable without it:
  // "YVKPicturePlugin.dll" becomes "YVKPicturePlugin".
  name = name.substr(0, name.rfind('.'));
  auto failure = [&](const std::string& owner, const std::string& member) -> std::string {
    // The table ends at a row with a null deliverable. Owner and member must match exactly; an
    // item without a row gets an empty failure text.
    for (const ReferenceRow* r = kReferenceRows; r->deliverable; ++r)
      if (name == r->deliverable && owner == r->owner && member == r->member) return r->failure;
    return "";
  };
  std::vector<Item> items;
  size_t global = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      // The log and the list of global methods are matched by position alone. The index must
      // therefore advance for every such log entry, including a method that is then left out for
      // want of a function.
      const host::Method& m = host::GlobalMethods()[global++];
      Item item = MakeItem(Item::kMethod, "", nullptr, m.declaration);
      item.declaration = host::ParseDeclaration(m.declaration);
      item.failure = failure("", m.declaration);
      if (m.function) items.push_back(item);
      continue;
    }
    if (e.service != "PluginRegisterClass" && e.service != "PluginRegisterClassExtension") continue;
    const host::ClassInfo* cls = nullptr;
    // Compared by the address of the record and not by name, as two extensions of one host class
    // would have the same name.
    for (const host::ClassInfo* c : host::Classes())
      if (c->record == e.record) cls = c;
    if (!cls) continue;
    for (const PropertyEntry& p : cls->properties) {
      Item item = MakeItem(Item::kGet, cls->name, cls, p.name);
      // Properties have no declaration to parse, so the type is put in as the result by hand, in
      // lower case as MainValue and HostileValues expect.
      item.declaration.result = Lower(p.type);
      item.failure = failure(cls->name, p.name);
      item.standardAccessor = p.getter == StandardAccessor;
      if (p.getter) items.push_back(item);
      // The same item is reused for the setter. The list holds a copy of the getter's, so changing
      // kind here leaves that one alone, but the accessor flag has to be worked out again.
      item.kind = Item::kSet;
      item.standardAccessor = p.setter == StandardAccessor;
      if (p.setter) items.push_back(item);
    }
    for (const host::Method& m : cls->methods) {
      Item item = MakeItem(Item::kMethod, cls->name, cls, m.declaration);
      item.declaration = host::ParseDeclaration(m.declaration);
      item.failure = failure(cls->name, m.declaration);
      if (m.function) items.push_back(item);
      // The assigning form keeps the method's text and declaration, whose result type becomes the
      // type of the assigned value in ParamTypes.
      item.kind = Item::kAssign;
      if (m.setter) items.push_back(item);
    }
  }
  return items;
}

REALobject MainReceiver(const Item& item, Pool& pool) {
  // Null means that the item takes no receiver. For a class item null can also mean that
  // ClassReceiver could not make an instance.
  if (item.owner.empty()) return nullptr;
  if (!item.extension) return ClassReceiver(item.owner, pool);
  const std::string host = Lower(item.owner);
  if (host == "picture") return MainPicture(pool);
  if (host == "graphics") return GraphicsOf(pool, 8, 8);
  if (host == "folderitem") {
    // A walk and the volume's sizes start from a folder; the rest work on a file.
    bool folder = item.text.compare(0, 25, "CalculateDirectorySizeYVK") == 0 || item.text.compare(0, 6, "Volume") == 0;
    return folder ? pool.Keep(host::NewFolderItem(TreePath())) : FileItem(pool);
  }
  if (host == "memoryblock") return pool.Keep(host::NewGuardedMemoryBlock(4096));
  if (host == "object") return RandomPicture(pool, 2, 2);
  // Any other extended class gets a bare host object under the owner's name as it was registered.
  return pool.Keep(host::NewHostObject(item.owner.c_str()));
}

std::vector<Maker> HostileReceivers(const Item& item) {
  std::vector<Maker> makers;
  if (item.owner.empty()) return makers;
  if (!item.extension) {
    // The name is copied and captured by value because the maker may run after the item is gone.
    std::string name = item.owner;
    makers.push_back({"an instance made bare", [name](Pool& p) { return Obj(p.Keep(host::NewInstance(name.c_str()))); }});
    return makers;
  }
  // An extension method, called or assigned to, gets its receiver as a plain argument: nil among them.
  if (item.kind == Item::kMethod || item.kind == Item::kAssign)
    makers.push_back({"nil", [](Pool&) { return host::Arg(nullptr); }});
  const std::string host = Lower(item.owner);
  if (host == "picture" || host == "object") {
    for (const Maker& m : OddPictures()) makers.push_back(m);
  } else if (host == "graphics") {
    makers.push_back({"the graphics of a 1 x 1 picture", [](Pool& p) { return Obj(GraphicsOf(p, 1, 1)); }});
  } else if (host == "folderitem") {
    // The path is put together when the maker runs, so PrepareFiles must have set the folder by
    // then.
    makers.push_back({"a folder item of a missing path",
                      [](Pool& p) { return Obj(p.Keep(host::NewFolderItem(gFolder + "missing\\none.bin"))); }});
    makers.push_back({"a folder item of the scratch folder",
                      [](Pool& p) { return Obj(p.Keep(host::NewFolderItem(TreePath()))); }});
  }
  return makers;
}

// slots needs room for one entry per argument, indexed by position, and must outlive the returned
// arguments, since a byref argument holds the address of its slot. Slots of arguments passed by
// value are not touched.
std::vector<host::Arg> MainArguments(const Item& item, Pool& pool, uint64_t* slots) {
  std::vector<host::Arg> args;
  std::vector<std::string> types = item.ParamTypes();
  for (size_t i = 0; i < types.size(); ++i) {
    // The bounds test is needed because an assignment has one type more than it has declared
    // parameters; that last value is passed as a plain argument.
    bool byref = i < item.declaration.params.size() && item.declaration.params[i].byref;
    if (byref) {
      slots[i] = 0;
      args.push_back(host::Arg::ByRef(&slots[i]));
    } else {
      args.push_back(MainValue(types[i], pool));
    }
  }
  // A safe display mode is one this system never has: a request for one finds nothing.
  std::vector<std::string> names = ParamNames(item.text);
  for (size_t i = 0; i < names.size() && i < args.size(); ++i)
    if (names[i] == "safe") args[i] = host::Arg(false);
  auto adjust = Adjustments().find(item.text);
  // The adjustments apply to calls alone. An assignment shares the text of its method but has the
  // new value as an extra argument. Coming last, they overrule both the main values and the one
  // set for safe.
  if (adjust != Adjustments().end() && item.kind == Item::kMethod) adjust->second(pool, args);
  return args;
}

std::vector<Maker> HostileValues(const std::string& type) {
  std::vector<Maker> makers;
  // For values that need no object: the label and a copy of the argument go into a maker that
  // ignores the pool.
  auto value = [&](const char* label, host::Arg a) { makers.push_back({label, [a](Pool&) { return a; }}); };
  if (type == "integer" || type == "color") {
    value("0", host::Arg(0));
    value("-1", host::Arg(-1));
    // The two ends of the int range are where a negation, a sum or a product of sizes overflows:
    // -(-2147483648) does not fit in an int, nor does 2147483647 + 1.
    value("-2147483648", host::Arg(std::numeric_limits<int>::min()));
    value("2147483647", host::Arg(std::numeric_limits<int>::max()));
    value("65536", host::Arg(65536));
  } else if (type == "double" || type == "single") {
    value("0.0", host::Arg(0.0));
    value("-1.0", host::Arg(-1.0));
    // Far beyond the range of a single and of every integer type, so a conversion without a range
    // check has no defined result. The same holds for NaN and the infinities when converted to an
    // integer.
    value("-1e300", host::Arg(-1e300));
    value("1e300", host::Arg(1e300));
    value("NaN", host::Arg(std::numeric_limits<double>::quiet_NaN()));
    value("infinity", host::Arg(std::numeric_limits<double>::infinity()));
    value("-infinity", host::Arg(-std::numeric_limits<double>::infinity()));
    value("4294967.29", host::Arg(4294967.29));
  } else if (type == "boolean") {
    // One value is enough, as MainValue already covers true.
    value("false", host::Arg(false));
  } else if (type == "string") {
    value("nil", host::Arg(nullptr));
    makers.push_back({"a string of 0 bytes", [](Pool& p) { return host::Arg(String(p, "")); }});
    makers.push_back({"a string of 70 000 bytes", [](Pool& p) { return host::Arg(String(p, std::string(70000, 'x'))); }});
  } else if (type == "memoryblock") {
    value("nil", host::Arg(nullptr));
    // Each size ends at an unreadable page. A block of 3 bytes is too short for even one 32-bit
    // pixel. The size must be captured by value, as the loop variable is gone when the maker runs.
    for (int size : {0, 3, 4096})
      makers.push_back({"a guarded memory block of " + std::to_string(size) + " bytes",
                        [size](Pool& p) { return Obj(p.Keep(host::NewGuardedMemoryBlock(size))); }});
  } else if (type == "picture") {
    value("nil", host::Arg(nullptr));
    for (const Maker& m : OddPictures()) makers.push_back(m);
  } else if (type == "folderitem") {
    value("nil", host::Arg(nullptr));
    makers.push_back({"a folder item of a missing path",
                      [](Pool& p) { return Obj(p.Keep(host::NewFolderItem(gFolder + "missing\\none.bin"))); }});
  } else if (type == "graphics") {
    value("nil", host::Arg(nullptr));
    makers.push_back({"the graphics of a 1 x 1 picture", [](Pool& p) { return Obj(GraphicsOf(p, 1, 1)); }});
  } else {
    // Covers registered classes along with object, window and unknown types. The last three get
    // nil alone, since ClassNamed finds no class for them.
    value("nil", host::Arg(nullptr));
    if (const host::ClassInfo* c = ClassNamed(type)) {
      std::string name = c->name;
      makers.push_back({"an instance made bare", [name](Pool& p) { return Obj(p.Keep(host::NewInstance(name.c_str()))); }});
    }
  }
  return makers;
}

bool ResultVaries(const Item& item) {
  // These return addresses or handles, which may differ from one call to the next although nothing
  // is wrong. The texts must match the declarations to the letter, including the mixed spelling of
  // Integer.
  static const char* const kVarying[] = {
      "MemoryAddressYVK as Integer", "GetObjectMemoryAddressYVK(o as object) as integer",
      "GetStringMemoryAddressYVK(s as string) as integer", "MakeHBITMAPYVK as integer", "DataHandleYVK as integer",
      "ReturnErrPtrYVK as Integer", "ReturnOutPtrYVK as Integer", "ReturnInPtrYVK as Integer"};
  for (const char* text : kVarying)
    if (item.text == text) return true;
  return false;
}

// Says whether a result obtained while the host service named by refused was denied is an accepted
// substitute for the usual one. Cases not listed below are not accepted.
bool SoundFallback(const Item& item, const std::string& refused, const std::string& result, const std::string& usual) {
  // The same sizes, the contents aside: every 16-digit hash of pixels or bytes left out.
  auto shape = [](const std::string& d) {
    std::string out;
    for (size_t i = 0; i < d.size();) {
      size_t j = i;
      while (j < d.size() && isxdigit(static_cast<unsigned char>(d[j]))) ++j;
      // A run of hex digits is a hash if it is exactly 16 long and has a space or an end of the
      // text on both sides. "memory block of 1024 bytes 00ab34cd56ef7890" becomes "memory block of
      // 1024 bytes #"; the 1024 stays, being 4 digits long, and so sizes are still compared.
      bool hash = j - i == 16 && (i == 0 || d[i - 1] == ' ') && (j == d.size() || d[j] == ' ');
      out += hash ? "#" : d.substr(i, j > i ? j - i : 1);
      // Skips the whole run, or a single character where there was none; without the second case
      // the loop would stand still at the first letter that is not a hex digit.
      i = j > i ? j : i + 1;
    }
    return out;
  };
  // The screen may change between two captures.
  if (item.text.compare(0, 10, "Screenshot") == 0) return shape(result) == shape(usual);
  // A picture converted to 32 bits is handed back undrawn when the host gives it no graphics: what is
  // made from it has the usual sizes.
  if (refused == "pluginPictureGraphicsGetter") return shape(result) == shape(usual);
  // A cubic enlargement that fails (no scratch space, no source) gives way to the box scaling.
  if (item.text.compare(0, 8, "ScaleYVK") == 0) return shape(result) == shape(usual);
  // The histogram blocks that were made stay assigned (zero-filled) when another one is refused.
  if (item.text.compare(0, 14, "CountColorsYVK") == 0 && refused == "newMemoryBlock") {
    // Spells out how a zero-filled block of 1024 bytes is described, so it must keep the wording
    // that results are written in, hash included.
    const std::string zeros = "memory block of 1024 bytes " + Hash(std::string(1024, '\0').data(), 1024);
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      std::string slot = " ; byref " + std::to_string(i) + ": ";
      // Each search goes on from the last slot, so the three must come in order. Every one has to
      // be nil or zero-filled: a block with real counts in it makes the result unacceptable.
      at = result.find(slot, at);
      if (at == std::string::npos) return false;
      at += slot.size();
      if (result.compare(at, 3, "nil") != 0 && result.compare(at, zeros.size(), zeros) != 0) return false;
    }
    const std::string noCount = " ; byref 3: -1";
    // The size is tested first because the subtraction is unsigned and would wrap for a shorter
    // text. The result must end with a count of -1, so anything after it is also turned down.
    return result.size() >= noCount.size() && result.compare(result.size() - noCount.size(), noCount.size(), noCount) == 0;
  }
  return false;
}

void DisposeResult(const Item& item, const host::Value& value) {
  // The caller owns the bitmap this method returns, and it would stay allocated if not deleted
  // here. HandedOut gets the handle while it still exists. A zero handle means no bitmap was made.
  if (item.text == "MakeHBITMAPYVK as integer" && value.word()) {
    HandedOut(value.word());
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(value.word())));
  }
}

// The fixed seed makes pictures repeat: the same makers run in the same order after this call get
// the same pixels, so that hashes from two runs can be compared.
void Reseed() { gRandom.seed(23); }

// Must run before any maker that uses files, as the paths are built from gFolder. The process id
// in the name keeps two sweeps running at once out of each other's files.
void PrepareFiles() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  gFolder = std::string(temp) + "yvk-sweep-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(gFolder.c_str(), nullptr);
  WriteFileBytes(FilePath(), 64);
  // Folders are made before what goes into them, since CreateDirectoryA does not create missing
  // parents. The tree then holds three files of 10, 20 and 30 bytes: 60 in all, or 30 without the
  // hidden one.
  CreateDirectoryA(TreePath().c_str(), nullptr);
  CreateDirectoryA((TreePath() + "\\inner").c_str(), nullptr);
  WriteFileBytes(TreePath() + "\\a.txt", 10);
  WriteFileBytes(TreePath() + "\\inner\\b.txt", 20);
  WriteFileBytes(TreePath() + "\\inner\\hidden.txt", 30);
  SetFileAttributesA((TreePath() + "\\inner\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
}

// Needs the folder set by PrepareFiles. The innermost folder comes first because RemoveDirectoryA
// takes only empty ones. The trailing backslash is cut from the scratch folder so that the joined
// paths have a single one.
void RemoveFiles() {
  // Whatever the calls left in the scratch folder, one level deep below the tree.
  for (const std::string& folder : {TreePath() + "\\inner", TreePath(), gFolder.substr(0, gFolder.size() - 1)}) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string path = folder + "\\" + found.cFileName;
        // DeleteFileA refuses a read-only file, so the attributes are reset first. The search also
        // returns folders, on which the deletion simply fails.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      } while (FindNextFileA(search, &found));
      // The search must be closed before the folder is removed, because its open handle would keep
      // the folder in place.
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }
}

}  // namespace sweep
