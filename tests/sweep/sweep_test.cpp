// One generic sweep over every registered method, getter and setter of every plug-in, driven by the
// registration log and the argument recipes: each call made with the host refusing each object it
// asks for in turn, with the system refusing each allocation in turn, and with hostile arguments. A
// call must not crash or hang, must leak or over-release nothing, leave no lock, keep its arguments'
// reference counts, and, when refused, give its failure value or its usual result.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "support/quicktime.h"
#include "sweep.h"

namespace {
using namespace sweep;

// ---- the call in progress, named by the crash filter and the watchdog ----
char gCall[2048];
volatile DWORD gCallStarted = 0;  // the real tick count when the call began; 0 between calls
const DWORD kHangMilliseconds = 20000;
int gCalls = 0;  // calls made by the running test, for its closing line

[[noreturn]] void Abandon(const char* what, int code) {
  fprintf(stderr, "\nsweep: %s during %s\n", what, gCall);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), code);
  for (;;) Sleep(1000);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* e) {
  char what[96];
  snprintf(what, sizeof what, "exception 0x%08lX at %p", e->ExceptionRecord->ExceptionCode,
           e->ExceptionRecord->ExceptionAddress);
  Abandon(what, 3);
}

void OnAbort(int) { Abandon("abort", 3); }

DWORD WINAPI Watchdog(void*) {
  for (;;) {
    Sleep(250);
    DWORD started = gCallStarted;
    // Signed: the start may read a tick later than this thread's clock (it is made odd to be non-zero).
    if (started && static_cast<int32_t>(GetTickCount() - started) > static_cast<int32_t>(kHangMilliseconds))
      Abandon("no return within 20 s (a hang)", 5);
  }
}

// ---- how a call is refused ----
struct Refusal {
  enum By { kNone, kHost, kSystem } by = kNone;
  host::Request request = host::kNewPictureRequest;
  host::RefuseMode mode = host::kFromNth;
  SystemFunction function = kSystemFunctionCount;
  int nth = 0;
  std::string Label() const {
    if (by == kHost)
      return std::string(" with ") + host::RequestName(request) + " refused " + (mode == host::kFromNth ? "from" : "at") +
             " request " + std::to_string(nth);
    if (by == kSystem) return std::string(" with ") + SystemFunctionName(function) + " failing at call " + std::to_string(nth);
    return "";
  }
};

// What a call is given, where it differs from the main path.
struct Variant {
  std::string label;
  const Maker* receiver = nullptr;  // replaces the main receiver
  int param = -1;                   // replaces this argument (the value, for a setter) ...
  const Maker* value = nullptr;     // ... with this one
  const Item* preset = nullptr;     // a property of the receiver set first ...
  const Maker* presetValue = nullptr;  // ... to this value
  int variable = -1;                   // a byref variable that holds a reference before the call ...
  const Maker* held = nullptr;         // ... made by this (the variable owns it)
  bool shared = false;  // arguments of one reference type are one object, byref ones of a type one variable
};

// Whether two or more of the item's arguments share a reference type.
bool CanShare(const Item& item) {
  std::vector<std::string> seen;
  for (const host::DeclaredParam& p : item.declaration.params) {
    if (p.type == "integer" || p.type == "boolean" || p.type == "color" || p.type == "double" || p.type == "single")
      continue;
    std::string key = (p.byref ? "byref " : "") + p.type;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return true;
    seen.push_back(key);
  }
  return false;
}

// The requests of each kind a call made.
struct Counted {
  int requests[host::kRequestCount] = {};
  int system[kSystemFunctionCount] = {};
};

bool IsReference(const std::string& type) {
  return !type.empty() && type != "integer" && type != "boolean" && type != "color" && type != "double" &&
         type != "single";
}

std::string DescribeObject(REALobject o) {
  switch (host::KindOf(o)) {
    case host::kPicture: {
      std::vector<uint32_t> colours;
      for (int y = 0; y < host::Height(o); ++y)
        for (int x = 0; x < host::Width(o); ++x)
          colours.push_back(host::Depth(o) == 32 ? host::Word(o, x, y) : host::Colour(o, x, y));
      return "picture " + std::to_string(host::Width(o)) + "x" + std::to_string(host::Height(o)) + "x" +
             std::to_string(host::Depth(o)) + " " + Hash(colours.data(), colours.size() * 4);
    }
    case host::kMemoryBlock: {
      int size = host::BlockSize(o);
      return "memory block of " + std::to_string(size) + " bytes " +
             (size > 0 && host::BlockData(o) ? Hash(host::BlockData(o), static_cast<size_t>(size)) : "");
    }
    case host::kFolderItem: return "folder item " + host::PathOf(o);
    case host::kInstance: return "instance of " + (host::ClassOf(o) ? host::ClassOf(o)->name : std::string("?"));
    default: return "host object of kind " + std::to_string(host::KindOf(o));
  }
}

std::string Describe(const std::string& type, const host::Value& v) {
  if (type.empty()) return "";
  if (type == "integer" || type == "color") return std::to_string(v.integer());
  if (type == "boolean") return v.boolean() ? "true" : "false";
  if (type == "double" || type == "single") {
    char text[40];
    snprintf(text, sizeof text, "%.17g", v.dbl);
    return text;
  }
  if (type == "string") {
    if (!v.string()) return "nil";
    std::string bytes = host::Bytes(v.string());
    return "string of " + std::to_string(bytes.size()) + " bytes " + Hash(bytes.data(), bytes.size());
  }
  return v.object() ? DescribeObject(v.object()) : "nil";
}

// The results a refused call may give besides its usual one: the failure value the reference lists
// ("nil", "false", "-1", "empty string", "1 or -1", ...), and nil for a reference when none is listed.
std::vector<std::string> FailureResults(const Item& item) {
  const std::string& type = item.declaration.result;
  std::vector<std::string> results;
  std::string byref;
  for (size_t i = 0; i < item.declaration.params.size(); ++i)
    if (item.declaration.params[i].byref)
      byref += " ; byref " + std::to_string(i) + ": " + (IsReference(item.declaration.params[i].type) ? "nil" : "-1");
  if (item.failure.empty() || !byref.empty()) {
    results.push_back((IsReference(type) ? "nil" : "") + byref);
    return results;
  }
  std::string rest = item.failure;
  while (!rest.empty()) {
    size_t cut = rest.find(" or ");
    std::string word = rest.substr(0, cut);
    word = word.substr(0, word.find(' '));
    rest = cut == std::string::npos ? "" : rest.substr(cut + 4);
    host::Value v;
    if (word == "nil") {
      results.push_back("nil");
    } else if (word == "empty") {
      results.push_back("nil");
      results.push_back("string of 0 bytes " + Hash("", 0));
    } else if (word == "false" || word == "true") {
      results.push_back(word);
    } else if (type == "double" || type == "single") {
      v.dbl = atof(word.c_str());
      results.push_back(Describe(type, v));
    } else {
      results.push_back(std::to_string(atoi(word.c_str())));
    }
  }
  return results;
}

host::Value Invoke(const Item& item, REALobject self, const std::vector<host::Arg>& args) {
  switch (item.kind) {
    case Item::kMethod:
      if (item.owner.empty()) return host::CallGlobal(item.text.c_str(), args);
      if (item.extension) return host::CallExtension(item.owner.c_str(), self, item.text.c_str(), args);
      return host::Call(self, item.text.c_str(), args);
    case Item::kAssign: {
      std::vector<host::Arg> params(args.begin(), args.end() - 1);
      if (item.extension) host::AssignExtension(item.owner.c_str(), self, item.text.c_str(), params, args.back());
      else host::Assign(self, item.text.c_str(), params, args.back());
      return host::Value();
    }
    case Item::kGet: return host::Get(self, item.text.c_str());
    case Item::kSet: host::Set(self, item.text.c_str(), args[0]); return host::Value();
  }
  return host::Value();
}

// Makes one call and checks what the host saw afterwards; returns the description of the result (and
// of the byref outputs), problems in *problem, and the requests made in *counted.
std::string Execute(const std::string& deliverable, const Item& item, const Variant& variant, const Refusal& refusal,
                    std::string* problem, Counted* counted = nullptr) {
  problem->clear();
  Reseed();
  // The watchdog and the crash filter cover the making of the receiver and arguments too.
  snprintf(gCall, sizeof gCall, "%s: making the receiver and arguments of %s%s", deliverable.c_str(),
           item.Name().c_str(), variant.label.c_str());
  gCallStarted = GetTickCount() | 1;
  host::Counts before = host::LiveCounts();
  int faults = host::Faults();
  int quickTimeHandles = QuickTimeLiveHandles();
  std::map<uintptr_t, std::string> objects = LiveSystemObjects();
  std::string result;
  {
    Pool own;   // the receiver of a class method and what it was made of
    Pool args;  // the arguments, a host object receiver among them
    REALobject self = nullptr;
    if (variant.receiver) {
      self = reinterpret_cast<REALobject>(static_cast<uintptr_t>(variant.receiver->make(item.extension ? args : own).word));
    } else {
      self = MainReceiver(item, item.extension ? args : own);
      if (!self && !item.owner.empty() && !item.extension) {
        *problem = "the recipe made no receiver";
        gCallStarted = 0;
        return "";
      }
    }
    uint64_t slots[16] = {};
    std::vector<host::Arg> values = MainArguments(item, args, slots);
    if (variant.value) values[variant.param] = variant.value->make(args);
    if (variant.held) {
      Pool made;
      slots[variant.variable] = variant.held->make(made).word;
      made.Forget();  // the variable owns the reference now
    }
    if (variant.shared) {
      const std::vector<host::DeclaredParam>& params = item.declaration.params;
      for (size_t i = 0; i < params.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          if (params[j].type == params[i].type && params[j].byref == params[i].byref) {
            values[i] = values[j];
            break;
          }
    }
    args.Recount();  // as made: a picture holds its mask, a graphics its picture
    if (variant.preset) host::Set(self, variant.preset->text.c_str(), variant.presetValue->make(args));

    snprintf(gCall, sizeof gCall, "%s: %s%s%s", deliverable.c_str(), item.Name().c_str(), variant.label.c_str(),
             refusal.Label().c_str());
    int requestsBefore[host::kRequestCount];
    for (int k = 0; k < host::kRequestCount; ++k) requestsBefore[k] = host::Requests(static_cast<host::Request>(k));
    if (refusal.by == Refusal::kHost) host::Refuse(refusal.request, refusal.nth, refusal.mode);
    StartCounting(refusal.by == Refusal::kSystem ? refusal.function : kSystemFunctionCount, refusal.nth);
    ++gCalls;
    host::Value value = Invoke(item, self, values);
    StopCounting();
    host::RefuseNothing();
    if (counted) {
      for (int k = 0; k < host::kRequestCount; ++k)
        counted->requests[k] = host::Requests(static_cast<host::Request>(k)) - requestsBefore[k];
      for (int f = 0; f < kSystemFunctionCount; ++f) counted->system[f] = SystemCalls(static_cast<SystemFunction>(f));
    }
    if (int locks = host::OutstandingLocks()) *problem += std::to_string(locks) + " picture locks left; ";

    const std::string& type = item.declaration.result;
    bool returned = item.kind == Item::kMethod || item.kind == Item::kGet;
    if (returned) result = ResultVaries(item) ? "(varies)" : Describe(type, value);
    for (size_t i = 0; i < item.declaration.params.size(); ++i) {
      if (!item.declaration.params[i].byref) continue;
      if (values[i].address != &slots[i]) continue;  // a variable shared with an earlier argument
      host::Value out;
      out.wide = slots[i];
      memcpy(&out.dbl, &slots[i], 8);
      result += " ; byref " + std::to_string(i) + ": " + Describe(item.declaration.params[i].type, out);
      if (item.declaration.params[i].type == "string") host::Release(out.string());
      else if (IsReference(item.declaration.params[i].type)) host::Release(out.object());
    }
    bool owned = returned && IsReference(type) && !(item.kind == Item::kGet && item.standardAccessor);
    if (owned && type == "string") host::Release(value.string());
    else if (owned) host::Release(value.object());
    if (returned) DisposeResult(item, value);
    own.ReleaseAll();
    *problem += args.CountChanges();
  }
  gCallStarted = 0;
  host::Counts after = host::LiveCounts();
  if (!(after == before)) *problem += "host objects before " + before.ToString() + "after " + after.ToString() + "; ";
  if (host::Faults() != faults) *problem += "host fault: " + host::FaultLog().back() + "; ";
  for (const auto& o : LiveSystemObjects())
    if (!objects.count(o.first)) *problem += o.second + " left; ";
  if (QuickTimeLiveHandles() != quickTimeHandles)
    *problem += "QuickTime handles before " + std::to_string(quickTimeHandles) + ", after " +
                std::to_string(QuickTimeLiveHandles()) + "; ";
  gCall[0] = 0;
  return result;
}

const char* const kDeliverables[] = {
    "YVKPicturePlugin.dll",     "YVKResPlugin.dll",    "YVKMainPlugin.dll",  "YVKLargeStreamPlugin.dll",
    "YVKRamStreamPlugin.dll",   "YVKDirectorySizePlugin.dll", "YVKIconPlugin.dll", "YVKLookupPlugin.dll",
    "YVKRectPlugin.dll",        "YVKFontPlugin.dll",   "YVKMenuPlugin.dll",
};

class Sweep : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    SetUnhandledExceptionFilter(&CrashFilter);
    signal(SIGABRT, &OnAbort);
    static HANDLE watchdog = CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
    (void)watchdog;
  }
  void SetUp() override {
    gCalls = 0;
    // With the stand-in QuickTime, so that the calls through it reach their main path too.
    HKEY key;
    installedQuickTime_ = RegOpenKeyExA(HKEY_LOCAL_MACHINE, QUICKTIME_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS;
    if (!installedQuickTime_) RegCloseKey(key);
    if (installedQuickTime_) {
      ASSERT_TRUE(InstallQuickTime());
    }
    ASSERT_TRUE(host::Load(GetParam())) << GetParam();
    InstallSubstitutes();
    PrepareFiles();
    items_ = Items(GetParam());
    ASSERT_FALSE(items_.empty());
  }
  void TearDown() override {
    printf("%s: %d calls of %d items\n", GetParam(), gCalls, static_cast<int>(items_.size()));
    RemoveSubstitutes();
    host::Unload();
    RemoveFiles();
    if (installedQuickTime_) RemoveQuickTime();
  }

  // Reports a problem of one call, naming the call.
  void Report(const Item& item, const Variant& variant, const Refusal& refusal, const std::string& problem) {
    ADD_FAILURE() << GetParam() << ": " << item.Name() << variant.label << refusal.Label() << ": " << problem;
  }

  // The call unrefused, once to warm up (a first use may cache) and once checked; its result and requests.
  bool Unrefused(const Item& item, const Variant& variant, std::string* result, Counted* counted) {
    std::string problem;
    Execute(GetParam(), item, variant, Refusal(), &problem);
    *result = Execute(GetParam(), item, variant, Refusal(), &problem, counted);
    if (!problem.empty()) Report(item, variant, Refusal(), problem);
    return problem.empty();
  }

  // The receivers a refused call is tried on: the main one, and the odd ones that are not nil (an 8-bit
  // picture takes the conversion to 32 bits, a bare instance its own early paths).
  std::vector<Variant> RefusalVariants(const Item& item, const std::vector<Maker>& receivers) {
    std::vector<Variant> variants(1);
    for (const Maker& receiver : receivers) {
      if (receiver.label == "nil") continue;
      Variant v;
      v.label = " on " + receiver.label;
      v.receiver = &receiver;
      variants.push_back(v);
    }
    return variants;
  }

  // Every item on every receiver a refused call is tried on, made unrefused first: then, where that
  // call passed its checks, refuse(item, variant, its usual result, the requests it made).
  template <typename Refuse>
  void ForEachUnrefusedCall(Refuse refuse) {
    for (const Item& item : items_) {
      std::vector<Maker> receivers = HostileReceivers(item);
      for (const Variant& variant : RefusalVariants(item, receivers)) {
        std::string usual;
        Counted counted;
        if (Unrefused(item, variant, &usual, &counted)) refuse(item, variant, usual, counted);
      }
    }
  }

  // A refused call: the checks of every call, and its failure value or its usual result.
  void Refused(const Item& item, const Variant& variant, const Refusal& refusal, const std::string& usual) {
    std::string problem;
    std::string result = Execute(GetParam(), item, variant, refusal, &problem);
    if (result != usual) {
      std::vector<std::string> failures = FailureResults(item);
      std::string refused = refusal.by == Refusal::kHost ? host::RequestName(refusal.request)
                                                           : SystemFunctionName(refusal.function);
      if (std::find(failures.begin(), failures.end(), result) == failures.end() &&
          !SoundFallback(item, refused, result, usual))
        problem += "gave " + result + " (usual: " + usual + ", failure: " + item.failure + "); ";
    }
    if (!problem.empty()) Report(item, variant, refusal, problem);
  }

  std::vector<Item> items_;
  bool installedQuickTime_ = false;
};

TEST_P(Sweep, HostRefusingEachRequestInTurn) {
  ForEachUnrefusedCall([&](const Item& item, const Variant& variant, const std::string& usual, const Counted& counted) {
    for (int k = 0; k < host::kRequestCount; ++k) {
      int made = counted.requests[k];
      for (int nth = 1; nth <= made; ++nth)
        for (host::RefuseMode mode : {host::kFromNth, host::kAtNth}) {
          if (mode == host::kAtNth && nth == made) continue;  // the same as from the last on
          Refusal refusal;
          refusal.by = Refusal::kHost;
          refusal.request = static_cast<host::Request>(k);
          refusal.mode = mode;
          refusal.nth = nth;
          Refused(item, variant, refusal, usual);
        }
    }
  });
}

TEST_P(Sweep, SystemRefusingEachAllocationInTurn) {
  ForEachUnrefusedCall([&](const Item& item, const Variant& variant, const std::string& usual, const Counted& counted) {
    for (int f = 0; f < kSystemFunctionCount; ++f)
      for (int nth = 1; nth <= counted.system[f]; ++nth) {
        Refusal refusal;
        refusal.by = Refusal::kSystem;
        refusal.function = static_cast<SystemFunction>(f);
        refusal.nth = nth;
        Refused(item, variant, refusal, usual);
      }
  });
}

TEST_P(Sweep, HostileArguments) {
  auto run = [&](const Item& item, const Variant& variant) {
    std::string problem;
    Execute(GetParam(), item, variant, Refusal(), &problem);
    if (!problem.empty()) Report(item, variant, Refusal(), problem);
  };
  for (const Item& item : items_) {
    for (const Maker& receiver : HostileReceivers(item)) {
      Variant v;
      v.label = " on " + receiver.label;
      v.receiver = &receiver;
      run(item, v);
    }
    std::vector<std::string> types = item.ParamTypes();
    for (size_t i = 0; i < types.size(); ++i) {
      if (i < item.declaration.params.size() && item.declaration.params[i].byref) {
        // A variable that holds a reference already: the call may replace it, and must not leak it.
        for (const Maker& value : HostileValues(types[i])) {
          if (value.label == "nil") continue;
          Variant v;
          v.label = " with byref argument " + std::to_string(i + 1) + " holding " + value.label;
          v.variable = static_cast<int>(i);
          v.held = &value;
          run(item, v);
        }
        continue;
      }
      for (const Maker& value : HostileValues(types[i])) {
        Variant v;
        v.label = " with argument " + std::to_string(i + 1) + " " + value.label;
        v.param = static_cast<int>(i);
        v.value = &value;
        run(item, v);
      }
    }
  }
  // One object for every argument of a type, one variable for every byref argument of a type.
  for (const Item& item : items_) {
    if (!CanShare(item)) continue;
    Variant v;
    v.label = " with the arguments of each type one object or variable";
    v.shared = true;
    run(item, v);
  }
  // Every method of a class on an instance with one property set to a hostile value.
  for (const Item& preset : items_) {
    if (preset.kind != Item::kSet || preset.extension) continue;
    for (const Maker& value : HostileValues(preset.declaration.result))
      for (const Item& item : items_) {
        if (item.kind != Item::kMethod || item.owner != preset.owner) continue;
        Variant v;
        v.label = " after " + preset.text + " = " + value.label;
        v.preset = &preset;
        v.presetValue = &value;
        run(item, v);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Sweep, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });
}  // namespace
