// Times the system and stream plug-ins in-process on the stand-in host, each beside what the same
// work costs without the plug-in in the same run: a memcpy of the same bytes, the host's own string
// and memory block creation, and the same Win32 ReadFile / WriteFile calls made directly.
//
//   utilities_bench [--runs N] [--plugins FOLDER] [--before FOLDER] [--only GROUPS] [--json FILE] <folder>
//
// <folder> is a Windows path (Z:\...) where the stream rows keep their files (deleted at the end);
// FOLDER (a Windows path) holds the DLLs to time (default: the build's dist folder). Every plug-in function is looked up once in the
// host's registry and then called directly, as compiled host code does. Each figure is the best of N
// runs after a warm-up; a row and the one it is compared with are timed in turns in the same loop.
// --before FOLDER times the DLLs there too, in turns with these (rows "before_<key>").
// GROUPS, comma-separated, picks some of strings, file, ram and style (default: all).
// Prints one JSON object per line (to FILE instead): {"row": key, "ms": best, ...} or
// {"row": key, "error": text}.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "timing.h"

namespace {

const int kBigBytes = 64 << 20;        // the hash and XOR string
const int kBlockBytes = 1 << 20;       // one ReadBlock / WriteBlock
const int kBlocks = 256;               // 256 MiB through the file stream
const int kLongs = 1000000;            // ReadLong / WriteLong calls
const int kStyleRuns = 50000;          // runs of the style strings
const int kWinFontNameBytes = 15;      // so that the Windows style string is about 1 MiB too

FILE* gOut = stdout;
std::string gPlugins;  // empty: the host's own plug-in folder
std::string gPrefix;   // put before every row key: "before_" while the --before DLLs are timed

void Row(const char* key, double ms, const std::string& extra = "") {
  if (ms < 0)
    fprintf(gOut, "{\"row\": \"%s%s\", \"error\": \"the call failed\"}\n", gPrefix.c_str(), key);
  else
    fprintf(gOut, "{\"row\": \"%s%s\", \"ms\": %.3f%s}\n", gPrefix.c_str(), key, ms, extra.c_str());
  fflush(gOut);
}

bool Load(const char* dll) {
  std::string path = gPlugins.empty() ? std::string(dll) : gPlugins + "\\" + dll;
  if (host::Load(path.c_str())) return true;
  fprintf(stderr, "cannot load %s\n", path.c_str());
  return false;
}

// The native function registered for a declaration: a global method (className null), a method of a
// class, or of an extension of a host class.
void* Function(const char* className, const char* declaration, bool extension = false) {
  if (!className) {
    for (const host::Method& m : host::GlobalMethods())
      if (m.declaration == declaration) return m.function;
    return nullptr;
  }
  for (const host::ClassInfo* c : host::Classes()) {
    if (c->name != className || c->extension != extension) continue;
    for (const host::Method& m : c->methods)
      if (m.declaration == declaration) return m.function;
  }
  return nullptr;
}

// Best times of two calls timed in turns, so that both meet the same machine load.
bool BestPair(int runs, const std::function<bool()>& a, const std::function<bool()>& b, double* bestA,
              double* bestB) {
  if (!a() || !b()) return false;
  *bestA = *bestB = 1e300;
  for (int i = 0; i < runs; ++i) {
    for (int which = 0; which < 2; ++which) {
      double t0 = Milliseconds();
      if (!(which ? b() : a())) return false;
      double t = Milliseconds() - t0;
      double& best = which ? *bestB : *bestA;
      if (t < best) best = t;
    }
  }
  return true;
}

void* Service(const char* name) {
  typedef void* (*Resolver)(const char*);
  return reinterpret_cast<Resolver>(host::ResolverAddress())(name);
}

// Bytes with capitals, '@', '[', high bytes and everything else, fixed from run to run.
std::vector<uint8_t> TestBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 0x12345678u;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

// ---- GetHash32YVK and BitwiseXORStringBytesYVK over 64 MiB ----
void StringRows(int runs) {
  if (!Load("YVKMainPlugin.dll")) return;
  typedef int32_t (*HashFn)(REALstring);
  typedef REALstring (*XorFn)(REALstring, int32_t);
  typedef REALstring (*BuildFn)(const void*, int);
  HashFn hash = reinterpret_cast<HashFn>(Function(nullptr, "GetHash32YVK(s as string) as integer"));
  XorFn xorBytes = reinterpret_cast<XorFn>(
      Function(nullptr, "BitwiseXORStringBytesYVK(s as string, v as integer) as string"));
  BuildFn build = reinterpret_cast<BuildFn>(Service("REALBuildString"));
  if (!hash || !xorBytes || !build) {
    fprintf(gOut, "{\"row\": \"hash\", \"error\": \"no GetHash32YVK, BitwiseXORStringBytesYVK or REALBuildString\"}\n");
    return;
  }
  std::vector<uint8_t> bytes = TestBytes(kBigBytes);
  std::vector<uint8_t> copy(kBigBytes, 1);
  REALstring s = build(bytes.data(), kBigBytes);

  // The copy: a plain memcpy of the same bytes into memory already touched.
  double copyMs = BestOf(runs, [&] {
    memcpy(copy.data(), bytes.data(), kBigBytes);
    return copy[kBigBytes / 2] == bytes[kBigBytes / 2];
  });
  Row("copy", copyMs, ", \"bytes\": 67108864");

  volatile int32_t sink = 0;
  Row("hash", BestOf(runs, [&] {
        sink = hash(s);
        return true;
      }));
  // The result string is the host's: its creation (allocation and copy) and release are timed apart
  // and taken out, as newPicture is in the picture benchmark.
  double hostMs = 0, grossMs = 0;
  bool ok = BestPair(
      runs,
      [&] {
        REALstring made = build(bytes.data(), kBigBytes);
        if (!made) return false;
        host::Release(made);
        return true;
      },
      [&] {
        REALstring result = xorBytes(s, 0x5A);
        if (!result) return false;
        host::Release(result);
        return true;
      },
      &hostMs, &grossMs);
  if (!ok) {
    Row("xor", -1);
  } else {
    Row("host_string", hostMs);
    char extra[96];
    snprintf(extra, sizeof extra, ", \"gross_ms\": %.3f, \"host_ms\": %.3f", grossMs, hostMs);
    Row("xor", grossMs - hostMs, extra);
  }
  host::Release(s);
  host::Unload();
}

// ---- LargeBinaryStreamYVK against ReadFile / WriteFile ----
struct FileStreamCalls {
  typedef REALobject (*OpenFn)(REALfolderItem, uint32_t);
  typedef REALobject (*CreateFn)(REALfolderItem, REALstring, REALstring);
  typedef REALmemoryBlock (*ReadBlockFn)(REALobject, int32_t);
  typedef void (*WriteBlockFn)(REALobject, REALmemoryBlock, int32_t);
  typedef int32_t (*ReadLongFn)(REALobject);
  typedef void (*WriteLongFn)(REALobject, int32_t);
  OpenFn open;
  CreateFn create;
  ReadBlockFn readBlock;
  WriteBlockFn writeBlock;
  ReadLongFn readLong;
  WriteLongFn writeLong;
};

bool Lookup(FileStreamCalls* f) {
  const char* cls = "LargeBinaryStreamYVK";
  f->open = reinterpret_cast<FileStreamCalls::OpenFn>(
      Function("folderitem", "OpenAsLargeBinaryStreamYVK(write as Boolean) as LargeBinaryStreamYVK", true));
  f->create = reinterpret_cast<FileStreamCalls::CreateFn>(Function(
      "folderitem", "CreateLargeBinaryStreamYVK(MacType as string, MacCreator as string) as LargeBinaryStreamYVK",
      true));
  f->readBlock = reinterpret_cast<FileStreamCalls::ReadBlockFn>(
      Function(cls, "ReadBlock(count as integer) as memoryblock"));
  f->writeBlock = reinterpret_cast<FileStreamCalls::WriteBlockFn>(
      Function(cls, "WriteBlock(data as memoryblock,count as integer)"));
  f->readLong = reinterpret_cast<FileStreamCalls::ReadLongFn>(Function(cls, "ReadLong as Integer"));
  f->writeLong = reinterpret_cast<FileStreamCalls::WriteLongFn>(Function(cls, "WriteLong(data as Integer)"));
  return f->open && f->create && f->readBlock && f->writeBlock && f->readLong && f->writeLong;
}

// The direct calls open the file with the flags the stream uses: created for reading and writing,
// exclusive; opened for reading, shared for reading.
HANDLE DirectCreate(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}
HANDLE DirectOpen(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// One side of a comparison: opens its stream or file, makes call i, closes.
struct Side {
  std::function<bool()> open;
  std::function<bool(int)> call;
  std::function<void()> close;
};

// Times two sides in turns, `chunk` calls at a time, both open at once. A call costs from a
// microsecond to a millisecond under Wine and the machine's load changes within a second, so each
// side's figure is the sum over the chunks of the chunk's best time in the runs (after a warm-up
// run); the side that goes first changes from chunk to chunk.
bool Chunked(int runs, int calls, int chunk, const Side& a, const Side& b, double* msA, double* msB) {
  const int chunks = calls / chunk;
  std::vector<double> bestA(chunks, 1e300), bestB(chunks, 1e300);
  for (int run = 0; run <= runs; ++run) {
    if (!a.open()) return false;
    if (!b.open()) {
      a.close();
      return false;
    }
    bool ok = true;
    for (int c = 0; c < chunks && ok; ++c) {
      for (int k = 0; k < 2 && ok; ++k) {
        const bool first = (k == 0) == ((c + run) % 2 == 0);
        const Side& side = first ? a : b;
        double t0 = Milliseconds();
        for (int i = c * chunk; i < (c + 1) * chunk && ok; ++i) ok = side.call(i);
        double t = Milliseconds() - t0;
        double& best = (first ? bestA : bestB)[c];
        if (run > 0 && t < best) best = t;
      }
    }
    a.close();
    b.close();
    if (!ok) return false;
  }
  *msA = *msB = 0;
  for (int c = 0; c < chunks; ++c) {
    *msA += bestA[c];
    *msB += bestB[c];
  }
  return true;
}

void Pair(const char* ours, const char* direct, bool ok, double oursMs, double directMs, const char* extra = "") {
  if (!ok) {
    Row(ours, -1);
    return;
  }
  Row(direct, directMs);
  Row(ours, oursMs, extra);
}

void FileStreamRows(int runs, const std::string& folder) {
  if (!Load("YVKLargeStreamPlugin.dll")) return;
  FileStreamCalls f;
  if (!Lookup(&f)) {
    fprintf(gOut, "{\"row\": \"stream_read_block\", \"error\": \"the stream's methods are not registered\"}\n");
    host::Unload();
    return;
  }
  const std::string path = folder + "\\utilities-stream.bin";
  REALfolderItem item = host::NewFolderItem(path);
  REALstring type = host::NewString("BINA"), creator = host::NewString("YVK ");
  REALmemoryBlock block = host::NewMemoryBlock(kBlockBytes);
  memset(host::BlockData(block), 0x3C, kBlockBytes);
  std::vector<uint8_t> buffer(kBlockBytes, 0x3C);
  const std::string directPath = folder + "\\utilities-direct.bin";
  REALobject stream = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;
  // The stream works on its file, the direct calls on another with the same flags.
  auto closeStream = [&] {
    host::Release(stream);
    stream = nullptr;
  };
  auto closeFile = [&] { CloseHandle(file); };
  auto created = [&](Side* ours, Side* direct) {
    ours->open = [&] { return (stream = f.create(item, type, creator)) != nullptr; };
    ours->close = closeStream;
    direct->open = [&] { return (file = DirectCreate(directPath)) != INVALID_HANDLE_VALUE; };
    direct->close = closeFile;
  };
  auto opened = [&](Side* ours, Side* direct) {
    ours->open = [&] { return (stream = f.open(item, 0)) != nullptr; };
    ours->close = closeStream;
    direct->open = [&] { return (file = DirectOpen(directPath)) != INVALID_HANDLE_VALUE; };
    direct->close = closeFile;
  };
  double ours = 0, direct = 0;
  Side a, b;

  // WriteBlock of 1 MiB, 256 times, into a new file; WriteFile of the same into another.
  created(&a, &b);
  a.call = [&](int) {
    f.writeBlock(stream, block, kBlockBytes);
    return true;
  };
  b.call = [&](int) {
    DWORD done;
    return WriteFile(file, buffer.data(), kBlockBytes, &done, nullptr) && done == kBlockBytes;
  };
  bool ok = Chunked(runs, kBlocks, 16, a, b, &ours, &direct);
  Pair("stream_write_block", "direct_write_block", ok, ours, direct);

  // ReadBlock of 1 MiB, 256 times, from the 256 MiB file. Each call hands out a new host memory
  // block, so the direct calls read into a new host block each (newMemoryBlock, ReadFile, release):
  // the same work a program needs for the same result. The same reads into one buffer reused for
  // every call are timed too, to show what fresh memory costs.
  typedef REALmemoryBlock (*NewBlockFn)(int);
  NewBlockFn newBlock = reinterpret_cast<NewBlockFn>(Service("newMemoryBlock"));
  opened(&a, &b);
  a.call = [&](int) {
    REALmemoryBlock read = f.readBlock(stream, kBlockBytes);
    host::Release(read);
    return read != nullptr;
  };
  b.call = [&](int) {
    REALmemoryBlock read = newBlock(kBlockBytes);
    DWORD done;
    bool whole = read && ReadFile(file, host::BlockData(read), kBlockBytes, &done, nullptr) && done == kBlockBytes;
    host::Release(read);
    return whole;
  };
  ok = ok && Chunked(runs, kBlocks, 16, a, b, &ours, &direct);
  Pair("stream_read_block", "direct_read_block", ok, ours, direct);
  double reused = -1, unused;
  Side none{[] { return true; }, [](int) { return true; }, [] {}};
  b.call = [&](int) {
    DWORD done;
    return ReadFile(file, buffer.data(), kBlockBytes, &done, nullptr) && done == kBlockBytes;
  };
  if (ok && Chunked(runs, kBlocks, 16, b, none, &reused, &unused)) Row("direct_read_buffer", reused);

  // WriteLong 1 000 000 times into a new file, and WriteFile of the same 4 bytes as often into another;
  // then ReadLong and ReadFile of 4 bytes as often, each from its own file.
  created(&a, &b);
  a.call = [&](int i) {
    f.writeLong(stream, i);
    return true;
  };
  b.call = [&](int i) {
    uint8_t bytes[4] = {static_cast<uint8_t>(i >> 24), static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                        static_cast<uint8_t>(i)};
    DWORD done;
    return WriteFile(file, bytes, 4, &done, nullptr) != 0;
  };
  ok = ok && Chunked(runs, kLongs, 10000, a, b, &ours, &direct);
  Pair("stream_write_long", "direct_write_long", ok, ours, direct);
  // Both read back what was written.
  opened(&a, &b);
  a.call = [&](int i) { return f.readLong(stream) == i; };
  b.call = [&](int i) {
    uint8_t bytes[4];
    DWORD done;
    if (!ReadFile(file, bytes, 4, &done, nullptr) || done != 4) return false;
    return ((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3]) ==
           static_cast<uint32_t>(i);
  };
  ok = ok && Chunked(runs, kLongs, 10000, a, b, &ours, &direct);
  Pair("stream_read_long", "direct_read_long", ok, ours, direct);
  DeleteFileA(directPath.c_str());
  DeleteFileA(path.c_str());
  host::Release(block);
  host::Release(type);
  host::Release(creator);
  host::Release(item);
  host::Unload();
}

// ---- RamStreamYVK: 1 000 000 WriteLong, then as many ReadLong ----
void RamStreamRows(int runs) {
  if (!Load("YVKRamStreamPlugin.dll")) return;
  typedef REALobject (*CreateFn)(int32_t);
  typedef int32_t (*ReadLongFn)(REALobject);
  typedef void (*WriteLongFn)(REALobject, int32_t);
  CreateFn create = reinterpret_cast<CreateFn>(
      Function(nullptr, "CreateRamStreamYVK(guesssize as integer) as RamStreamYVK"));
  ReadLongFn readLong = reinterpret_cast<ReadLongFn>(Function("RamStreamYVK", "ReadLong as Integer"));
  WriteLongFn writeLong = reinterpret_cast<WriteLongFn>(Function("RamStreamYVK", "WriteLong(data as Integer)"));
  if (!create || !readLong || !writeLong) {
    fprintf(gOut, "{\"row\": \"ram_write_long\", \"error\": \"the RAM stream's methods are not registered\"}\n");
    host::Unload();
    return;
  }
  // The floor of every access: one GlobalLock and GlobalUnlock of a movable block, as each call makes.
  HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 64);
  volatile uint8_t sink = 0;
  Row("global_lock_floor", BestOf(runs, [&] {
        for (int i = 0; i < kLongs; ++i) {
          uint8_t* p = static_cast<uint8_t*>(GlobalLock(movable));
          if (!p) return false;
          sink = p[i & 63];
          GlobalUnlock(movable);
        }
        return true;
      }));
  GlobalFree(movable);
  // Without a size guess (the stream grows by 32 KiB at a time) and with the final size given.
  for (int guess : {0, 4 * kLongs}) {
    double writeMs = 1e300, readMs = 1e300;
    bool ok = true;
    for (int run = 0; run <= runs && ok; ++run) {
      REALobject stream = create(guess);
      if (!stream) {
        ok = false;
        break;
      }
      double t0 = Milliseconds();
      for (int i = 0; i < kLongs; ++i) writeLong(stream, i);
      double t1 = Milliseconds();
      host::Set(stream, "Position", 0);
      double t2 = Milliseconds();
      int32_t last = 0;
      for (int i = 0; i < kLongs; ++i) last = readLong(stream);
      double t3 = Milliseconds();
      ok = last == kLongs - 1;
      host::Release(stream);
      if (run == 0) continue;  // the warm-up
      if (t1 - t0 < writeMs) writeMs = t1 - t0;
      if (t3 - t2 < readMs) readMs = t3 - t2;
    }
    Row(guess ? "ram_write_long_sized" : "ram_write_long", ok ? writeMs : -1);
    Row(guess ? "ram_read_long_sized" : "ram_read_long", ok ? readMs : -1);
  }
  host::Unload();
}

// ---- style strings of 50 000 runs ----
void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v >> 8);
  b += static_cast<char>(v);
}

// A Mac style string of kStyleRuns runs of 20 text bytes each, and its text.
void MacStyles(std::string* text, std::string* styles) {
  *text = std::string(static_cast<size_t>(kStyleRuns) * 20, 'x');
  for (size_t i = 0; i < text->size(); ++i) (*text)[i] = static_cast<char>('a' + i % 26);
  styles->clear();
  Put16(*styles, kStyleRuns);
  for (uint32_t j = 0; j < static_cast<uint32_t>(kStyleRuns); ++j) {
    uint32_t first = 20 * j;
    Put16(*styles, first >> 16);
    Put16(*styles, first);
    Put16(*styles, 12 + j % 5);       // line height
    Put16(*styles, 10);               // ascent
    Put16(*styles, 1 + j % 7);        // font number
    *styles += static_cast<char>(j % 128);  // face
    *styles += '\0';                  // filler
    Put16(*styles, 9 + j % 20);       // size
    Put16(*styles, (j * 257) & 0xFFFF);
    Put16(*styles, (j * 131) & 0xFFFF);
    Put16(*styles, (j * 17) & 0xFFFF);
  }
}

// A Windows style string of kStyleRuns records, each with a font name and a colour, and its text.
void WinStyles(std::string* text, std::string* styles) {
  *text = std::string(kStyleRuns, 'x');
  for (size_t i = 0; i < text->size(); ++i) (*text)[i] = static_cast<char>('a' + i % 26);
  styles->clear();
  const std::string name = "Lucida Sans Uni";
  for (int k = 0; k < kStyleRuns; ++k) {
    *styles += static_cast<char>(0x18 | (k & 7));
    *styles += static_cast<char>(kWinFontNameBytes);
    *styles += name.substr(0, kWinFontNameBytes);
    *styles += static_cast<char>(k);
    *styles += static_cast<char>(k >> 3);
    *styles += static_cast<char>(k >> 6);
    *styles += static_cast<char>(8 + k % 30);
  }
}

void StyleRows(int runs) {
  if (!Load("YVKMainPlugin.dll")) return;
  typedef REALobject (*DecodeFn)(REALstring, REALstring);
  DecodeFn mac = reinterpret_cast<DecodeFn>(
      Function(nullptr, "DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK"));
  DecodeFn win = reinterpret_cast<DecodeFn>(
      Function(nullptr, "DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK"));
  if (!mac || !win) {
    fprintf(gOut, "{\"row\": \"mac_style\", \"error\": \"the style decoders are not registered\"}\n");
    host::Unload();
    return;
  }
  struct Case {
    const char* key;
    DecodeFn decode;
    void (*make)(std::string*, std::string*);
  } cases[] = {{"mac_style", mac, MacStyles}, {"win_style", win, WinStyles}};
  for (const Case& c : cases) {
    std::string textBytes, styleBytes;
    c.make(&textBytes, &styleBytes);
    REALstring text = host::NewString(textBytes, 0);
    REALstring styles = host::NewString(styleBytes, 0xFFFF);
    int32_t count = 0;
    // The whole call and the release of the list it gives, as a program pays for them.
    double ms = BestOf(runs, [&] {
      REALobject list = c.decode(text, styles);
      if (!list) return false;
      count = host::Get(list, "Count").integer();
      host::Release(list);
      return count == kStyleRuns;
    });
    char extra[80];
    snprintf(extra, sizeof extra, ", \"runs\": %d, \"style_bytes\": %zu", count, styleBytes.size());
    Row(c.key, ms, extra);
    host::Release(text);
    host::Release(styles);
  }
  host::Unload();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  const char* jsonPath = nullptr;
  const char* folder = nullptr;
  const char* only = nullptr;
  const char* before = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--plugins") == 0 && i + 1 < argc) {
      gPlugins = argv[++i];
    } else if (strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
      before = argv[++i];
    } else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
      jsonPath = argv[++i];
    } else if (argv[i][0] != '-' && !folder) {
      folder = argv[i];
    } else {
      folder = nullptr;
      break;
    }
  }
  if (!folder || runs < 1) {
    fprintf(stderr, "usage: utilities_bench [--runs N] [--plugins FOLDER] [--before FOLDER] [--only GROUPS] [--json FILE] <folder>\n");
    return 2;
  }
  if (jsonPath && !(gOut = fopen(jsonPath, "w"))) {
    fprintf(stderr, "cannot write %s\n", jsonPath);
    return 1;
  }
  auto wanted = [&](const char* group) { return !only || strstr(only, group) != nullptr; };
  // With --before, each group is timed with the older DLLs and then with these, twice over, so that
  // a change is measured against what it replaces in the same process.
  const std::string current = gPlugins;
  for (int cycle = 0; cycle < (before ? 2 : 1); ++cycle) {
    for (const char* group : {"strings", "file", "ram", "style"}) {
      if (!wanted(group)) continue;
      for (int side = before ? 0 : 1; side < 2; ++side) {
        gPlugins = side ? current : std::string(before);
        gPrefix = side ? "" : "before_";
        if (strcmp(group, "strings") == 0) StringRows(runs);
        if (strcmp(group, "file") == 0) FileStreamRows(runs, folder);
        if (strcmp(group, "ram") == 0) RamStreamRows(runs);
        if (strcmp(group, "style") == 0) StyleRows(runs);
      }
    }
  }
  if (gOut != stdout) fclose(gOut);
  return 0;
}
