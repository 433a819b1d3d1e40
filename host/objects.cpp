// Reference-counted host objects, strings, memory blocks and folder items.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

#include "internal.h"

namespace host {
namespace {
// Makes, counts and releases the host's strings and objects, and offers them to plug-ins as
// services. NewObject and BuildString start a record at one reference and add it to gLive; the
// last unlock frees its contents, marks it dead and hands it to Bury, so that a later lock or
// unlock can be logged as a fault. The S_ functions are the entries in the resolver table; several
// ask Refused first and then call the same helpers the host uses directly. Live strings also form
// a linked list, which SizeOf searches for memory blocks that point at a string's text.
int gLive[kKindCount];
std::vector<std::string> gFaults;

// Records of released objects and strings, oldest first, while only some are kept (see KeepReleased).
std::deque<void*> gReleased;
int gKeepReleased = -1;

// Frees from the front, the oldest first: with a limit of 2 and three records listed, one goes.
// Plain free is right because both kinds of record come from calloc.
void FreeOldReleased() {
  if (gKeepReleased < 0) return;
  while (static_cast<int>(gReleased.size()) > gKeepReleased) {
    free(gReleased.front());
    gReleased.pop_front();
  }
}

// While all are kept, the record is not even listed, so a limit set later does not reach it.
void Bury(void* record) {
  if (gKeepReleased < 0) return;
  gReleased.push_back(record);
  FreeOldReleased();
}

// The record must stay the first member: a REALstring is the address of this struct, and AsString
// merely casts it back.
struct StringObject {
  REALstringRecord record;  // word 0: references, word 2: encoding
  int32_t dead;
  StringObject* previous;  // the list of live strings
  StringObject* next;
};

StringObject* AsString(REALstring s) { return reinterpret_cast<StringObject*>(s); }

// Live strings, so that a memory block over a string's text can report the string's length.
StringObject* gLiveStrings = nullptr;

// Expects s->previous to be null, as calloc leaves it; Unlink takes a null previous to mean the
// head of the list.
void Link(StringObject* s) {
  s->next = gLiveStrings;
  if (gLiveStrings) gLiveStrings->previous = s;
  gLiveStrings = s;
}

void Unlink(StringObject* s) {
  if (s->previous) s->previous->next = s->next;
  else gLiveStrings = s->next;
  if (s->next) s->next->previous = s->previous;
  s->previous = s->next = nullptr;
}

// The size of a memory block. A MemoryBlock subclass instance gets no storage from this host: a
// plug-in points it at storage of its own (StringMemoryBlockYVK at a string's text). Over the text
// of a live string its size is the string's length, as a block made over those bytes would have;
// over anything else it stays 0.
int32_t SizeOf(const ObjectHeader* h) {
  // Only a class instance whose storage the host does not own is looked up. The + 1 skips the
  // length byte that BuildString puts before the text, so the addresses match only at the text's
  // first byte.
  if (h->cls && !h->ownsStorage && h->storage)
    for (const StringObject* s = gLiveStrings; s; s = s->next)
      if (s->record.storage + 1 == h->storage) return static_cast<int32_t>(s->record.length);
  return h->size;
}

// Text Encoding Converter numbers and the Win32 code pages they convert through.
struct EncodingPage {
  uint32_t encoding;
  UINT codePage;
};
// Each encoding and each code page appears once, so the table can be searched either way. Encoding
// 0x100 is absent because ToWide and FromWide copy its bytes without a code page.
const EncodingPage kEncodings[] = {
    {0, 10000},          {0x600, 20127},  {0x8000100, CP_UTF8}, {0x500, 1252}, {0x501, 1250},
    {0x502, 1251},       {0x503, 1253},   {0x504, 1254},        {0x505, 1255}, {0x506, 1256},
    {0x507, 1257},       {0x508, 1258},   {0x400, 437},         {0x410, 850},  {0xA01, 932},
    {0x421, 936},        {0x422, 949},    {0x423, 950},         {0x41D, 874},
};

bool CodePageOf(uint32_t encoding, UINT* page) {
  for (const EncodingPage& e : kEncodings)
    if (e.encoding == encoding) {
      *page = e.codePage;
      return true;
    }
  return false;
}

uint32_t EncodingOfCodePage(UINT page) {
  for (const EncodingPage& e : kEncodings)
    if (e.codePage == page) return e.encoding;
  // A code page outside the table is reported as 0x500, the entry paired with 1252.
  return 0x500;
}

// Text of a string as UTF-16, or false where its encoding has no conversion.
bool ToWide(REALstring s, std::wstring* wide) {
  std::string bytes = Bytes(s);
  uint32_t encoding = Encoding(s);
  if (encoding == 0x100) {
    // Whole 16-bit units only: 5 bytes give 2 units and the odd last byte is dropped.
    wide->assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    return true;
  }
  UINT page;
  if (!CodePageOf(encoding, &page)) return false;
  // Empty text is answered here because MultiByteToWideChar treats a length of 0 as an error,
  // which would look like a failed conversion.
  if (bytes.empty()) {
    wide->clear();
    return true;
  }
  // The first call only measures; the second fills a buffer of exactly that size. The length is
  // passed explicitly, so NULs inside the text survive and no terminator is added.
  int n = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  wide->resize(n);
  MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), &(*wide)[0], n);
  return true;
}

bool FromWide(const std::wstring& wide, uint32_t encoding, std::string* bytes) {
  if (encoding == 0x100) {
    bytes->assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    return true;
  }
  UINT page;
  if (!CodePageOf(encoding, &page)) return false;
  if (wide.empty()) {
    bytes->clear();
    return true;
  }
  // The last two arguments must be null for CP_UTF8. For other pages this means a character the
  // page lacks becomes the system's default character instead of failing the call.
  int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  bytes->resize(n);
  WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), &(*bytes)[0], n, nullptr, nullptr);
  return true;
}

// ---- services ----
void S_LockObject(REALobject o) { LockObject(o); }
void S_UnlockObject(REALobject o) { UnlockObject(o); }

void S_LockString(REALstring s) {
  if (!s) return;
  if (AsString(s)->dead) return Fault("REALLockString on a released string");
  ++AsString(s)->record.word0;
}

void S_UnlockString(REALstring s) {
  if (!s) return;
  StringObject* so = AsString(s);
  if (so->dead) return Fault("REALUnlockString on a released string");
  // The string leaves the live list before its text is freed, so SizeOf cannot match a block
  // against a freed address. Clearing storage makes Bytes answer an empty string for the dead
  // record.
  if (--so->record.word0 == 0) {
    so->dead = 1;
    Unlink(so);
    free(const_cast<uint8_t*>(so->record.storage));
    so->record.storage = nullptr;
    --gLive[kString];
    Bury(so);
  }
}

REALstring S_BuildString(const void* bytes, int length) {
  return Refused(kBuildStringRequest) ? nullptr : BuildString(bytes, length);
}

void S_SetStringEncoding(REALstring s, uint32_t encoding) {
  // Changes only the label; the bytes stay as they are. ConvertString is what re-encodes them.
  if (s) AsString(s)->record.word2 = encoding;
}
uint32_t S_GetStringEncoding(REALstring s) { return s ? AsString(s)->record.word2 : 0; }

// The font plays no part: the answer follows the system's ANSI code page.
uint32_t S_GetFontEncoding(const char* font) { return EncodingOfCodePage(GetACP()); }

// Returns a new string in every successful case, even when the encoding already matches, so the
// caller always has a reference of its own to release. Null means a null input, an encoding
// without a conversion, or a failed allocation.
REALstring ConvertString(REALstring s, uint32_t encoding) {
  if (!s) return nullptr;
  std::wstring wide;
  std::string out;
  if (Encoding(s) == encoding) {
    out = Bytes(s);
  } else if (!ToWide(s, &wide) || !FromWide(wide, encoding, &out)) {
    return nullptr;
  }
  REALstring result = BuildString(out.data(), static_cast<int>(out.size()));
  // BuildString leaves the encoding at 0, so the label has to be set afterwards.
  S_SetStringEncoding(result, encoding);
  return result;
}

REALstring S_ConvertString(REALstring s, uint32_t encoding) {
  return Refused(kConvertStringRequest) ? nullptr : ConvertString(s, encoding);
}

REALmemoryBlock S_NewMemoryBlock(int size) { return Refused(kNewMemoryBlockRequest) ? nullptr : NewMemoryBlock(size); }
void* S_MemoryBlockGetPtr(REALmemoryBlock b) { return b ? Header(b)->storage : nullptr; }
int S_MemoryBlockGetSize(REALmemoryBlock b) { return b ? SizeOf(Header(b)) : 0; }

REALmemoryBlock S_PtrToMemoryBlock(void* address) {
  // Refused comes first so that the request is counted even when the address is null.
  if (Refused(kPtrToMemoryBlockRequest) || !address) return nullptr;
  REALobject block = NewObject(kMemoryBlock, 0);
  // ownsStorage stays 0, so releasing the block leaves the caller's memory alone.
  Header(block)->storage = static_cast<uint8_t*>(address);
  Header(block)->size = 0;  // unknown: the memory is the caller's
  return block;
}

REALstring S_PathFromFolderItem(REALfolderItem item) {
  if (!item || !Header(item)->text) return nullptr;
  return NewString(*Header(item)->text, 0x8000100);
}

REALfolderItem S_FolderItemFromPath(const char* path) {
  if (Refused(kFolderItemRequest) || !path) return nullptr;
  // The native path is in the system code page; the host keeps it as UTF-8.
  REALstring native = BuildString(path, static_cast<int>(strlen(path)));
  // The helpers are called directly, not through S_BuildString and S_ConvertString, so these inner
  // steps neither count as plug-in requests nor can be refused.
  S_SetStringEncoding(native, EncodingOfCodePage(GetACP()));
  REALstring utf8 = ConvertString(native, 0x8000100);
  // Where the conversion fails, the path's original bytes are kept. The null utf8 is then harmless
  // to S_UnlockString.
  std::string text = utf8 ? Bytes(utf8) : std::string(path);
  S_UnlockString(native);
  S_UnlockString(utf8);
  return NewFolderItem(text);
}
}  // namespace

// Resolve compares these names exactly and stops at the null name, so that entry must remain last.
const ServiceEntry kObjectServices[] = {
    {"REALLockObject", reinterpret_cast<void*>(S_LockObject)},
    {"REALUnlockObject", reinterpret_cast<void*>(S_UnlockObject)},
    {"REALLockString", reinterpret_cast<void*>(S_LockString)},
    {"REALUnlockString", reinterpret_cast<void*>(S_UnlockString)},
    {"REALBuildString", reinterpret_cast<void*>(S_BuildString)},
    {"REALSetStringEncoding", reinterpret_cast<void*>(S_SetStringEncoding)},
    {"REALGetStringEncoding", reinterpret_cast<void*>(S_GetStringEncoding)},
    {"REALGetFontEncoding", reinterpret_cast<void*>(S_GetFontEncoding)},
    {"REALConvertString", reinterpret_cast<void*>(S_ConvertString)},
    {"newMemoryBlock", reinterpret_cast<void*>(S_NewMemoryBlock)},
    {"memoryBlockGetPtr", reinterpret_cast<void*>(S_MemoryBlockGetPtr)},
    {"memoryBlockGetSize", reinterpret_cast<void*>(S_MemoryBlockGetSize)},
    {"PtrToMemoryBlock", reinterpret_cast<void*>(S_PtrToMemoryBlock)},
    {"REALpathFromFolderItem", reinterpret_cast<void*>(S_PathFromFolderItem)},
    {"FolderItemFromPath", reinterpret_cast<void*>(S_FolderItemFromPath)},
    {nullptr, nullptr},
};

void LockString(REALstring s) { S_LockString(s); }

// Only records the fault; the caller decides how to go on, and the services here return without
// touching the object.
void Fault(const std::string& what) { gFaults.push_back(what); }
int Faults() { return static_cast<int>(gFaults.size()); }
std::vector<std::string> FaultLog() { return gFaults; }

// Bytes of whole pages before the guard page of a guarded block of that size.
uint32_t GuardedBytes(int size) { return (static_cast<uint32_t>(size) + 4095) & ~4095u; }

ObjectHeader* Header(REALobject object) { return reinterpret_cast<ObjectHeader*>(object); }

REALobject NewObject(Kind kind, uint32_t dataBytes) {
  // Objects are not freed (unless KeepReleased limits them), so a release after death is seen as a
  // fault rather than reused memory.
  void* memory = calloc(1, kHeaderBytes + dataBytes);
  // calloc has zeroed the header, so a new object starts not dead, without a class, and with no
  // storage of its own until its maker sets some.
  if (!memory) return nullptr;
  ObjectHeader* h = static_cast<ObjectHeader*>(memory);
  h->refs = 1;
  h->kind = kind;
  ++gLive[kind];
  return reinterpret_cast<REALobject>(memory);
}

void LockObject(REALobject o) {
  if (!o) return;
  if (Header(o)->dead) return Fault("REALLockObject on a released object");
  ++Header(o)->refs;
}

// Drops one reference and, at zero, tears the object down by kind. The kind's own cleanup runs
// while the header is still intact; dead is set only afterwards. The header itself remains, or
// goes to Bury's list.
void UnlockObject(REALobject o) {
  if (!o) return;
  ObjectHeader* h = Header(o);
  if (h->dead) return Fault("REALUnlockObject on a released object");
  if (--h->refs > 0) return;
  switch (h->kind) {
    case kInstance: DestroyInstance(o); break;
    case kPicture: DestroyPicture(h); break;
    case kGraphics: DestroyGraphics(h); break;
    case kMemoryBlock:
      // A block with a class is a MemoryBlock subclass instance, so its instance cleanup runs
      // before the storage is released.
      if (h->cls) DestroyInstance(o);
      // MEM_RELEASE needs the region's base, not the block's address. For size 100 the storage
      // lies at base + 3996; adding 100 and subtracting 4096 gives the base again.
      if (h->ownsStorage == 2) VirtualFree(h->storage + h->size - GuardedBytes(h->size), 0, MEM_RELEASE);
      else if (h->ownsStorage) free(h->storage);
      h->storage = nullptr;
      break;
    default: break;
  }
  delete h->text;
  h->text = nullptr;
  h->dead = 1;
  --gLive[h->kind];
  Bury(h);
}

// Makes a string with one reference and encoding 0 from a copy of the bytes. Null bytes are
// accepted only with length 0, and a negative length gives null.
REALstring BuildString(const void* bytes, int length) {
  if (length < 0 || (!bytes && length > 0)) return nullptr;
  StringObject* s = static_cast<StringObject*>(calloc(1, sizeof(StringObject)));
  if (!s) return nullptr;
  uint8_t* storage = static_cast<uint8_t*>(malloc(static_cast<size_t>(length) + 2));
  if (!storage) {
    free(s);
    return nullptr;
  }
  // The text sits between a length byte and a NUL, hence the 2 extra bytes: "abc" takes 5,
  // starting with 3. The length byte stops at 255, so 300 bytes store 255 here and the true length
  // in the record.
  storage[0] = static_cast<uint8_t>(length > 255 ? 255 : length);
  if (length) memcpy(storage + 1, bytes, length);
  storage[length + 1] = 0;
  s->record.word0 = 1;
  s->record.storage = storage;
  s->record.word2 = 0;
  s->record.length = static_cast<uint32_t>(length);
  Link(s);
  ++gLive[kString];
  return reinterpret_cast<REALstring>(s);
}

bool Counts::operator==(const Counts& o) const {
  for (int i = 0; i < kKindCount; ++i)
    if (live[i] != o.live[i]) return false;
  return true;
}

std::string Counts::ToString() const {
  // The names must follow the order of enum Kind, one for each value before kKindCount, since the
  // loop indexes both by the same number.
  static const char* names[] = {"strings", "pictures", "memory blocks", "graphics", "folder items", "instances", "others"};
  std::string s;
  for (int i = 0; i < kKindCount; ++i) s += std::string(names[i]) + "=" + std::to_string(live[i]) + " ";
  return s;
}

void KeepReleased(int count) {
  // Back to keeping all: the records listed so far stay, as every later one will.
  gKeepReleased = count;
  if (count < 0) gReleased.clear();
  FreeOldReleased();
}

Counts LiveCounts() {
  Counts c;
  for (int i = 0; i < kKindCount; ++i) c.live[i] = gLive[i];
  return c;
}

// A dead object answers 0. This reads the record, so under a KeepReleased limit it must not be
// asked about one already freed.
int RefCount(REALobject o) { return o && !Header(o)->dead ? Header(o)->refs : 0; }
int RefCount(REALstring s) { return s && !AsString(s)->dead ? static_cast<int>(AsString(s)->record.word0) : 0; }
void Release(REALobject o) { UnlockObject(o); }
void Release(REALstring s) { S_UnlockString(s); }
Kind KindOf(REALobject o) { return static_cast<Kind>(Header(o)->kind); }

REALstring NewString(const std::string& bytes, uint32_t encoding) {
  REALstring s = BuildString(bytes.data(), static_cast<int>(bytes.size()));
  S_SetStringEncoding(s, encoding);
  return s;
}

std::string Bytes(REALstring s) {
  if (!s || !s->storage) return std::string();
  // Skips the length byte and takes the size from the record, so text over 255 bytes or with NULs
  // inside comes back whole.
  return std::string(reinterpret_cast<const char*>(s->storage + 1), s->length);
}

uint32_t Encoding(REALstring s) { return S_GetStringEncoding(s); }

REALmemoryBlock NewMemoryBlock(int size) {
  if (size < 0) return nullptr;
  // The block starts zeroed. Size 0 still allocates one byte, so that a null result can only mean
  // failure.
  uint8_t* storage = static_cast<uint8_t*>(calloc(1, size ? size : 1));
  if (!storage) return nullptr;
  REALobject block = NewObject(kMemoryBlock, 0);
  if (!block) {
    free(storage);
    return nullptr;
  }
  Header(block)->storage = storage;
  Header(block)->size = size;
  Header(block)->ownsStorage = 1;
  return block;
}

REALmemoryBlock NewGuardedMemoryBlock(int size) {
  if (size < 0) return nullptr;
  uint32_t bytes = GuardedBytes(size);
  // One page more than the data needs; that last page becomes the unreadable guard.
  uint8_t* region = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes + 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!region) return nullptr;
  DWORD old;
  VirtualProtect(region + bytes, 4096, PAGE_NOACCESS, &old);
  REALobject block = NewObject(kMemoryBlock, 0);
  if (!block) {
    VirtualFree(region, 0, MEM_RELEASE);
    return nullptr;
  }
  // Pushes the block against the guard: size 100 starts at offset 3996, its last byte is at 4095,
  // and byte 100 falls on the guard page. The start is therefore aligned only as far as the size
  // is.
  Header(block)->storage = region + bytes - size;
  Header(block)->size = size;
  Header(block)->ownsStorage = 2;
  return block;
}

uint8_t* BlockData(REALmemoryBlock b) { return b ? Header(b)->storage : nullptr; }
int BlockSize(REALmemoryBlock b) { return b ? SizeOf(Header(b)) : 0; }

REALfolderItem NewFolderItem(const std::string& path) {
  REALobject item = NewObject(kFolderItem, 0);
  // The header owns this copy of the path; UnlockObject deletes it with the last reference.
  Header(item)->text = new std::string(path);
  return item;
}

std::string PathOf(REALfolderItem item) { return item && Header(item)->text ? *Header(item)->text : std::string(); }

REALobject NewHostObject(const char* className) {
  REALobject o = NewObject(kOther, 0);
  Header(o)->text = new std::string(className);
  return o;
}

}  // namespace host
