// The generic sweep over every registered method, getter and setter of a plug-in: what one call
// is made of, the argument recipes, and the system functions put in place of the plug-in's imports.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/script_api.h"

namespace sweep {

// Host references made for one call, released together (last made, first released). Each records
// its reference count once made, so that a call that changes an argument's count is seen.
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() { ReleaseAll(); }
  REALobject Keep(REALobject object);
  REALstring Keep(REALstring string);
  // Records the counts as they are now, once every argument is made.
  void Recount();
  // The references whose count differs from the recorded one, as "kind count was n, is m".
  std::string CountChanges() const;
  void ReleaseAll();
  // Hands every reference over to someone else: nothing is released or checked.
  void Forget();

 private:
  std::vector<std::pair<REALobject, int>> objects_;
  std::vector<std::pair<REALstring, int>> strings_;
  std::vector<int> order_;  // 0: object, 1: string, in the order kept
};

// A 64-bit FNV-1a hash of the bytes, in hex: results compared without keeping them.
std::string Hash(const void* data, size_t n);

// One registered thing to call: a method (called, or assigned to), or a property (read or set).
struct Item {
  enum Kind { kMethod, kAssign, kGet, kSet } kind = kMethod;
  std::string owner;  // class, extended host class, or "" for a global method
  bool extension = false;
  const host::ClassInfo* cls = nullptr;  // the class or extension record
  std::string text;                      // declaration, or property name
  host::Declaration declaration;         // for a property: no parameters, its type as the result
  bool standardAccessor = false;         // a property the host reads and writes itself
  std::string failure;                   // what the reference lists as the failure value, or ""
  std::string Name() const;
  // The declared types of what the call is given after the receiver (an assignment: then the value).
  std::vector<std::string> ParamTypes() const;
};

// Every item of the loaded plug-in, in registration order.
std::vector<Item> Items(const char* deliverable);

// A way to make one value (an argument or a receiver), with a label for messages.
struct Maker {
  std::string label;
  std::function<host::Arg(Pool&)> make;
};

// The receiver that reaches the item's main path (nil for a global method).
REALobject MainReceiver(const Item& item, Pool& pool);
// Hostile receivers: nil and odd host objects for extensions, an instance made bare for classes.
std::vector<Maker> HostileReceivers(const Item& item);
// Arguments that reach the item's main path; byref parameters point into slots.
std::vector<host::Arg> MainArguments(const Item& item, Pool& pool, uint64_t* slots);
// Hostile values of a declared type (lower case).
std::vector<Maker> HostileValues(const std::string& type);
// Whether the item's result is expected to differ from one call to the next (addresses, handles).
bool ResultVaries(const Item& item);
// Whether a refused call's result, other than the failure value and the usual result, is a sound one
// the plug-in is meant to give: a fallback that makes the same kind of result in another way.
bool SoundFallback(const Item& item, const std::string& refused, const std::string& result, const std::string& usual);
// Frees what a result hands to the caller beyond host references (a bitmap handle).
void DisposeResult(const Item& item, const host::Value& value);

// Starts the random pictures of the recipes over, so that every call of an item gets the same ones.
void Reseed();

// Made once per deliverable: the scratch folder and its files; removed at the end.
void PrepareFiles();
void RemoveFiles();

// ---- the system, substituted ----
// Puts stand-ins for message boxes, display switching, the gamma ramp, the clock, the mixer, the
// standard handles and name lookup into the loaded plug-in's imports, and wrappers that count and can
// refuse the allocating functions. Undone by RemoveSubstitutes (also before the plug-in unloads).
void InstallSubstitutes();
void RemoveSubstitutes();

// The allocating system functions a call may be refused, where the plug-in imports them.
enum SystemFunction {
  kMalloc,
  kCalloc,
  kRealloc,
  kGlobalAlloc,
  kGlobalReAlloc,
  kCreateDIBSection,
  kCreateCompatibleDC,
  kCreateCompatibleBitmap,
  kSystemFunctionCount
};
const char* SystemFunctionName(SystemFunction f);
bool Imported(SystemFunction f);  // after InstallSubstitutes
// Counting runs only between StartCounting and StopCounting; Deny makes the nth call fail (0: none).
void StartCounting(SystemFunction denied = kSystemFunctionCount, int nth = 0);
void StopCounting();
int SystemCalls(SystemFunction f);  // calls counted since StartCounting

// The Win32 objects (files, searches, device contexts, bitmaps, palettes, icons, global memory) that
// the plug-in made through its imports and has not freed, by handle, with what made each.
std::map<uintptr_t, std::string> LiveSystemObjects();
// Forgets a handle a call handed to its caller, who frees it.
void HandedOut(uintptr_t handle);

}  // namespace sweep
