// The stand-in REALbasic host: loads a plug-in, offers the host services, keeps reference-counted
// objects with live counts per kind, and calls registered methods as the language would.
// HOST_API_READY
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/records.h"

namespace host {

// ---- loading ----
struct Config {
  double version = 5.9;         // what REALGetRBVersion answers
  bool versionMissing = false;  // REALGetRBVersion resolves to 0
  std::vector<std::string> hiddenServices;  // names the resolver answers with 0
};

// Loads a plug-in (see PluginPath) and runs REALPluginMain. Unloads any plug-in loaded before.
bool Load(const char* fileName, const Config& config = Config());
// The plug-in folder: the one set here, else the variable YVK_PLUGINS, else ../../dist beside the
// running program (build/win/x.exe finds dist/ of its own tree); never a path built in.
std::string PluginFolder();
void SetPluginFolder(const std::string& folder);  // empty: back to the variable or the program's folder
// The file a DLL argument names: a bare name in the plug-in folder, a path from the working directory.
std::string PluginPath(const char* fileName);
// Why the last Load or LoadAlso failed: the path tried and the system's error; empty after a success.
const std::string& LoadError();
void Unload();
// Runs a REALPluginMain linked into the test program itself, as Load does for a DLL.
void LoadEntry(void* pluginMain, const Config& config = Config());
// The resolver handed to plug-ins.
void* ResolverAddress();
HMODULE Module();
double Version();  // the configured version (0 when missing)

// Every call the plug-in made to a registration service, in order.
struct LogEntry {
  std::string service;  // "RegisterPluginVersion", "PluginRegisterClass", ...
  std::string name;     // class name, or the declaration of a global method, or the version number
  const void* record;   // the record as passed
  std::vector<uint32_t> methodWords;  // the method table's words as the host read them (12 or 16 bytes each)
};
const std::vector<LogEntry>& RegistrationLog();
int EnterMoviesCount();

// ---- the class registry ----
struct Method {
  void* function;
  void* setter;
  std::string declaration;
  uint32_t flags;
};
struct ClassInfo {
  std::string name;
  std::string superName;
  const ClassInfo* super = nullptr;
  bool extension = false;
  ClassDefinition* record = nullptr;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 0;
  void* constructor = nullptr;
  void* destructor = nullptr;
  std::vector<PropertyEntry> properties;
  std::vector<Method> methods;
};
const ClassInfo* FindClass(const char* name);  // a registered class (not an extension)
std::vector<const ClassInfo*> Classes();       // classes and extensions in registration order
const std::vector<Method>& GlobalMethods();

// ---- objects ----
enum Kind { kString, kPicture, kMemoryBlock, kGraphics, kFolderItem, kInstance, kOther, kKindCount };
struct Counts {
  int live[kKindCount] = {};
  bool operator==(const Counts& o) const;
  std::string ToString() const;
};
Counts LiveCounts();
// Released objects and strings keep their records, so that any later use of one is a fault; for long
// runs, KeepReleased(n) keeps only the n released last and frees the older ones (-1: keep all, the default).
void KeepReleased(int count);
// Faults the host saw: releasing a dead object, a picture freed while locked, ...
int Faults();
std::vector<std::string> FaultLog();
// Description locks and global memory locks still held on live pictures.
int OutstandingLocks();

int RefCount(REALobject object);
int RefCount(REALstring string);
void Release(REALobject object);
void Release(REALstring string);
Kind KindOf(REALobject object);

// Strings.
REALstring NewString(const std::string& bytes, uint32_t encoding = 0x8000100);
std::string Bytes(REALstring string);
uint32_t Encoding(REALstring string);

// Memory blocks.
REALmemoryBlock NewMemoryBlock(int size);
// A block whose storage ends where a page that cannot be read begins (a 0-byte block's storage is
// that page), so that a read or write past its end faults at once.
REALmemoryBlock NewGuardedMemoryBlock(int size);
uint8_t* BlockData(REALmemoryBlock block);
// The size memoryBlockGetSize reports: what the block was made with, or, for a MemoryBlock subclass
// instance whose plug-in pointed it at a live string's text (StringMemoryBlockYVK), the string's length.
int BlockSize(REALmemoryBlock block);

// Folder items.
REALfolderItem NewFolderItem(const std::string& path);
std::string PathOf(REALfolderItem item);

// Host objects of other classes ("window", "application", "PopupMenu").
REALobject NewHostObject(const char* className);

// Pictures. New pictures are white, as the host's own are: 32-bit pixels hold kWhiteWord, and every
// bit of a 1- to 24-bit picture is set (at 1 to 8 bits the index of the grey table's last entry,
// white). A test that must see the pixels an operation leaves unwritten asks for the pattern fill
// instead: kFillWord repeated in memory order, a value no operation writes by chance.
const uint32_t kWhiteWord = 0x00FFFFFFu;
const uint32_t kFillWord = 0xA53C5AC3u;
enum class PictureFill { kWhite, kPattern };
void SetPictureFill(PictureFill fill);
PictureFill CurrentPictureFill();
// Asks for a fill for as long as it lives, then restores the one before.
class ScopedPictureFill {
 public:
  explicit ScopedPictureFill(PictureFill fill) : previous_(CurrentPictureFill()) { SetPictureFill(fill); }
  ~ScopedPictureFill() { SetPictureFill(previous_); }
  ScopedPictureFill(const ScopedPictureFill&) = delete;
  ScopedPictureFill& operator=(const ScopedPictureFill&) = delete;

 private:
  PictureFill previous_;
};
REALpicture NewPicture(int width, int height, int depth = 32);
// A picture of any DIB depth (1, 2, 4, 8, 16, 24, 32) with a grey colour table, reported with the given
// description type (5: packed DIB; any other: a kind the plug-in must not read directly).
REALpicture NewDibPicture(int width, int height, int bits, uint32_t descriptionType = 5);
int Width(REALpicture picture);
int Height(REALpicture picture);
int Depth(REALpicture picture);
uint32_t DescriptionType(REALpicture picture);
HGLOBAL DibHandle(REALpicture picture);
// The stored 32-bit word of a 32-bit picture (fourth byte included); image row 0 is the top.
uint32_t Word(REALpicture picture, int x, int y);
void SetWord(REALpicture picture, int x, int y, uint32_t word);
// All words of a 32-bit picture, row 0 first, and setting them all (the vector holds width x height).
std::vector<uint32_t> Words(REALpicture picture);
void SetWords(REALpicture picture, const std::vector<uint32_t>& words);
// The colour 0x00RRGGBB of any picture, through its colour table where it has one.
uint32_t Colour(REALpicture picture, int x, int y);
// Sets a pixel of a 1..8 bit picture to a colour-table index, of a 16/24/32-bit one to a colour.
void SetRaw(REALpicture picture, int x, int y, uint32_t value);
void SetPictureMask(REALpicture picture, REALpicture mask);  // the picture keeps a reference
// newPicture fails (nil) once this many more pictures have been made; -1: never (see Refuse).
void FailPicturesAfter(int count);
// While on, released pictures' pixel memory is kept (a few blocks) and given to the next picture of
// the same byte size, filled again; off frees what is kept. For benchmarks: a fresh block costs the
// system a page fault per page on first touch, which varies from run to run far more than the fill.
void KeepPictureMemory(bool keep);
// drawPicturePrimitive calls seen, for tests of conversions.
int DrawCount();

// Graphics of a picture (the caller releases it), and its device context.
REALgraphics GraphicsOf(REALpicture picture);
HDC DeviceContext(REALgraphics graphics);

// ---- the host out of memory ----
// Each kind of object a plug-in can ask the host to make. Requests are counted as the plug-in makes
// them through the services (host::NewPicture counts as newPicture; the other helpers of this file do
// not count), and any request can be refused: the service then answers nil and makes nothing.
enum Request {
  kNewPictureRequest,
  kNewMemoryBlockRequest,
  kPtrToMemoryBlockRequest,
  kNewInstanceRequest,
  kBuildStringRequest,
  kConvertStringRequest,
  kFolderItemRequest,
  kPictureFromDibRequest,  // refused, the DIB handle stays the caller's
  kGraphicsRequest,        // pluginPictureGraphicsGetter
  kMaskRequest,            // REALGetPictureMask asked to create a mask the picture lacks
  kRequestCount
};
enum RefuseMode { kFromNth, kAtNth };
const char* RequestName(Request request);
// Refuses the nth request of that kind counted from now (1: the next) and, with kFromNth, every later
// one; n <= 0 ends the refusal of that kind.
void Refuse(Request request, int n, RefuseMode mode = kFromNth);
void RefuseNothing();
// Requests of the kind made since the test program started, refused ones included.
int Requests(Request request);

// ---- calls, as the language makes them ----
struct Arg {
  enum Type { kWord, kDouble, kAddress } type;
  uint32_t word = 0;
  double dbl = 0;
  void* address = nullptr;
  Arg(int v) : type(kWord), word(static_cast<uint32_t>(v)) {}
  Arg(unsigned v) : type(kWord), word(v) {}
  Arg(long v) : type(kWord), word(static_cast<uint32_t>(v)) {}
  Arg(unsigned long v) : type(kWord), word(static_cast<uint32_t>(v)) {}
  Arg(bool v) : type(kWord), word(v ? 1 : 0) {}
  Arg(double v) : type(kDouble), dbl(v) {}
  Arg(REALobject v) : type(kWord), word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v))) {}
  Arg(REALstring v) : type(kWord), word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v))) {}
  Arg(std::nullptr_t) : type(kWord) {}
  static Arg ByRef(void* variable) {
    Arg a(0);
    a.type = kAddress;
    a.address = variable;
    return a;
  }
};

struct Value {
  uint64_t wide = 0;  // eax:edx
  double dbl = 0;     // st(0) for double and single results
  uint32_t word() const { return static_cast<uint32_t>(wide); }
  int32_t integer() const { return static_cast<int32_t>(wide); }
  bool boolean() const { return (wide & 0xFF) != 0; }
  REALobject object() const { return reinterpret_cast<REALobject>(static_cast<uintptr_t>(word())); }
  REALstring string() const { return reinterpret_cast<REALstring>(static_cast<uintptr_t>(word())); }
};

// Calls the method with exactly this declaration: of the object's class (and its superclasses), or of an
// extension of the host class the object belongs to ("Picture", "graphics", "folderitem", "object", ...).
// Arguments follow the declared parameter types. A missing method or wrong arguments are a fault (see Faults) and the call returns 0.
Value Call(REALobject self, const char* declaration, const std::vector<Arg>& args = {});
Value CallGlobal(const char* declaration, const std::vector<Arg>& args = {});
// Calls a method of the extension of a host class with any receiver, nil included.
Value CallExtension(const char* hostClass, REALobject self, const char* declaration, const std::vector<Arg>& args = {});
// Assigns to an assignable method: the setter gets self, the parameters, then the value.
void Assign(REALobject self, const char* declaration, const std::vector<Arg>& args, const Arg& value);
// Assigns to an assignable extension method of a host class; the receiver may be nil.
void AssignExtension(const char* hostClass, REALobject self, const char* declaration, const std::vector<Arg>& args,
                     const Arg& value);
bool HasMethod(REALobject self, const char* declaration);
bool HasGlobal(const char* declaration);

// Instances and their properties (through StandardAccessor or the getter and setter functions).
REALobject NewInstance(const char* className);  // PluginNewInstance; the caller holds the reference
Value Get(REALobject instance, const char* property);
void Set(REALobject instance, const char* property, const Arg& value);
uint8_t* InstanceData(REALobject instance, const char* className);

// Calls a plug-in function on a stack that is 4- but not 16-byte aligned, as the real host may.
// Pushes the words (first word pushed last); returns eax:edx, and st(0) into *dbl when dbl is set.
extern "C" uint64_t CallMisaligned(const void* function, const uint32_t* words, int count, double* dbl);

// Hook run by REALYieldToRB.
void SetYieldHook(std::function<void()> hook);
int YieldCount();

// Replaces a function that a loaded module imports from a system DLL; returns the original, or null.
void* PatchImport(HMODULE module, const char* dllName, const char* functionName, void* replacement);

}  // namespace host
