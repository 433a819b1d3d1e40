// Registration services, the class registry, instances, properties and calls by declaration text.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "script_api.h"

namespace host {
namespace {
// Records what plug-ins register, then plays the host on those records: it creates instances,
// calls methods and reads or writes properties. Register turns a definition into a ClassInfo in
// gClasses, resolving the superclass at once, so superclasses must be registered first. A call
// finds its method by the exact declaration text, Parse reads the types from that text, Push lays
// the arguments out as 32-bit words and Invoke passes them on. Pointers travel as such words too,
// so the code depends on 32-bit addresses.
std::vector<LogEntry> gLog;
std::vector<ClassInfo*> gClasses;  // classes and extensions, in registration order
std::vector<Method> gGlobals;
int gEnterMovies = 0;
int gYields = 0;
std::function<void()> gYieldHook;

// A call the test program got wrong: recorded as a fault and reported at once.
void Misuse(const std::string& what) {
  // Flushed at once so that the message is out even if the process dies soon after. Nothing is
  // thrown: callers go on or return an empty result.
  fprintf(stderr, "stand-in host: %s\n", what.c_str());
  fflush(stderr);
  Fault(what);
}

// Reads a method table as this host's version lays it out: 16-byte entries from 5.9, else 12.
void ReadMethods(const ClassDefinition* d, ClassInfo* info, LogEntry* entry) {
  // The layout follows the version in force at registration, so the version has to be set before
  // plug-ins register.
  bool wide = Version() >= 5.9;
  const uint32_t* words = reinterpret_cast<const uint32_t*>(d->methods);
  uint32_t stride = wide ? 4 : 3;
  for (uint32_t i = 0; words && i < d->methodCount; ++i) {
    // Entry 2 starts at word 8 in the wide layout and at word 6 in the narrow one.
    const uint32_t* e = words + i * stride;
    // The raw words go to the log besides the decoded Method, so the table can be examined as it
    // was laid out.
    for (uint32_t k = 0; k < stride; ++k) entry->methodWords.push_back(e[k]);
    Method m;
    m.function = reinterpret_cast<void*>(static_cast<uintptr_t>(e[0]));
    m.setter = reinterpret_cast<void*>(static_cast<uintptr_t>(e[1]));
    m.declaration = reinterpret_cast<const char*>(static_cast<uintptr_t>(e[2]));
    m.flags = wide ? e[3] : 0;
    info->methods.push_back(m);
  }
}

// Sums the class and its superclasses; null gives 0, which makes a class without a superclass
// start right after the header.
uint32_t DataBytesOf(const ClassInfo* c) {
  uint32_t n = 0;
  for (; c; c = c->super) n += c->dataSize;
  return n;
}

void Register(ClassDefinition* d, bool extension) {
  LogEntry entry;
  entry.service = extension ? "PluginRegisterClassExtension" : "PluginRegisterClass";
  entry.name = d && d->name ? d->name : "";
  entry.record = d;
  // A null definition leaves a log entry but no class.
  if (!d) return gLog.push_back(entry);
  ClassInfo* info = new ClassInfo;
  info->name = entry.name;
  info->superName = d->superName ? d->superName : "";
  info->extension = extension;
  info->record = d;
  info->dataSize = d->dataSize;
  info->constructor = d->constructor;
  info->destructor = d->destructor;
  // MemoryBlock is the host's own and has no ClassInfo. Its name stays in superName, where
  // NewInstance looks for it.
  if (!info->superName.empty() && info->superName != "MemoryBlock") {
    info->super = FindClass(info->superName.c_str());
    // Only a fault: the class is still registered, with a null super, and its data offset then
    // leaves the superclass out.
    if (!info->super) Fault("superclass " + info->superName + " registered after " + info->name);
  }
  // Instance data follows the header and the data of every superclass.
  info->dataOffset = extension ? 0 : kHeaderBytes + DataBytesOf(info->super);
  // Written back into the plug-in's own record, which tells it where its data lies in an instance.
  // Below a superclass with 8 bytes of data the offset is kHeaderBytes + 8.
  if (!extension) d->instanceDataOffset = info->dataOffset;
  for (uint32_t i = 0; d->properties && i < d->propertyCount; ++i) info->properties.push_back(d->properties[i]);
  // Also adds the method words to entry, so the entry must be logged after this.
  ReadMethods(d, info, &entry);
  gClasses.push_back(info);
  gLog.push_back(entry);
}

void S_RegisterPluginVersion(int version) {
  LogEntry e;
  e.service = "RegisterPluginVersion";
  e.name = std::to_string(version);
  e.record = nullptr;
  gLog.push_back(e);
}
void S_RegisterClass(ClassDefinition* d) { Register(d, false); }
void S_RegisterClassExtension(ClassDefinition* d) { Register(d, true); }

void S_RegisterMethod(MethodEntry* m) {
  LogEntry e;
  e.service = "PluginRegisterMethod";
  e.record = m;
  if (m) {
    e.name = m->declaration ? m->declaration : "";
    // Reads four words whatever the version, unlike the class tables in ReadMethods.
    const uint32_t* w = reinterpret_cast<const uint32_t*>(m);
    e.methodWords.assign(w, w + 4);
    gGlobals.push_back(Method{m->function, m->setter, e.name, m->flags});
  }
  gLog.push_back(e);
}

double S_GetRBVersion() { return Version(); }

void S_EnterMovies() {
  ++gEnterMovies;
  LogEntry e;
  e.service = "REALenterMovies";
  e.record = nullptr;
  gLog.push_back(e);
}

// Refused runs first, so a request with a null name is counted as well.
REALobject S_NewInstance(const char* name) { return Refused(kNewInstanceRequest) || !name ? nullptr : NewInstance(name); }

void S_YieldToRB() {
  // Counted before the hook runs, so a hook that asks YieldCount sees its own yield included.
  ++gYields;
  if (gYieldHook) gYieldHook();
}

// ---- declarations ----
std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 could
  // be.
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips spaces only; other white space stays. Text of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

struct Param {
  bool byref;
  std::string type;  // lower case
};

// What a call needs from a declaration: the types, in order. Names of methods and parameters are
// not kept.
struct Signature {
  std::vector<Param> params;
  std::string result;  // lower case, empty for none
};

// "Name(a as integer, byref b as memoryblock) as picture"
Signature Parse(const std::string& declaration) {
  Signature s;
  std::string rest;
  size_t open = declaration.find('(');
  if (open != std::string::npos) {
    // Takes the last closing bracket, so the parameter list reaches up to there and the result
    // type follows it.
    size_t close = declaration.rfind(')');
    std::string list = declaration.substr(open + 1, close - open - 1);
    rest = declaration.substr(close + 1);
    size_t start = 0;
    // A blank list, as in "Name()", gives no parameters rather than one with an empty type.
    while (!Trim(list).empty() && start <= list.size()) {
      size_t comma = list.find(',', start);
      // Lower case throughout, so the type tests elsewhere can compare with plain lower-case
      // names.
      std::string p = Lower(Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      Param param;
      param.byref = p.compare(0, 6, "byref ") == 0;
      size_t as = p.rfind(" as ");
      // Without " as " the type is empty, and Push then passes the argument as a plain word.
      param.type = as == std::string::npos ? "" : Trim(p.substr(as + 4));
      s.params.push_back(param);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else {
    rest = declaration;
    // Without brackets, "Count as Integer" leaves " as Integer" here, and the code below turns
    // that into "integer". Lower keeps the length, so the position fits the original text.
    size_t as = Lower(rest).find(" as ");
    rest = as == std::string::npos ? std::string() : rest.substr(as);
  }
  std::string r = Lower(Trim(rest));
  if (r.compare(0, 3, "as ") == 0) s.result = Trim(r.substr(3));
  return s;
}

bool IsDouble(const std::string& type) { return type == "double"; }

// Appends one argument in the form its declared type asks for: two words for a double by value,
// one for anything else. A mismatch is reported, yet a word is still pushed so that later
// arguments keep their places.
void Push(const Param& p, const Arg& a, std::vector<uint32_t>* words, const std::string& declaration) {
  if (p.byref) {
    if (a.type != Arg::kAddress) Misuse("byref parameter needs Arg::ByRef in " + declaration);
    words->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a.address)));
  } else if (IsDouble(p.type)) {
    // A word is read as signed when a double is wanted: 0xFFFFFFFF becomes -1.0.
    double d = a.type == Arg::kDouble ? a.dbl : static_cast<double>(static_cast<int32_t>(a.word));
    uint32_t halves[2];
    memcpy(halves, &d, 8);
    words->push_back(halves[0]);
    words->push_back(halves[1]);
  } else if (p.type == "single") {
    float f = static_cast<float>(a.type == Arg::kDouble ? a.dbl : static_cast<int32_t>(a.word));
    uint32_t w;
    memcpy(&w, &f, 4);
    words->push_back(w);
  } else {
    if (a.type != Arg::kWord) Misuse("parameter of type " + p.type + " given a double in " + declaration);
    // A boolean is cut to 0 or 1, so 256 arrives as 1.
    words->push_back(p.type == "boolean" ? (a.word ? 1u : 0u) : a.word);
  }
}

Value Invoke(const void* function, const std::vector<uint32_t>& words, bool doubleResult) {
  Value v;
  // The pointer for the floating-point result is passed only when the declaration promises one;
  // v.wide is filled in both cases.
  v.wide = CallMisaligned(function, words.data(), static_cast<int>(words.size()), doubleResult ? &v.dbl : nullptr);
  return v;
}

// The host class names an object answers to, most specific first.
std::vector<std::string> HostClassesOf(REALobject self) {
  switch (KindOf(self)) {
    case kPicture: return {"Picture", "object"};
    case kGraphics: return {"graphics", "object"};
    case kFolderItem: return {"folderitem", "object"};
    case kMemoryBlock: return {"MemoryBlock", "object"};
    case kOther: return {*Header(self)->text, "object"};
    default: return {"object"};
  }
}

// Searches the object's own class, then its superclasses, then extensions of the host classes it
// answers to. The first match wins, so a subclass hides its superclass. Declarations are compared
// letter for letter, case and spaces included.
const Method* FindMethod(REALobject self, const char* declaration) {
  if (!self) return nullptr;
  for (const ClassInfo* c = Header(self)->cls; c; c = c->super)
    for (const Method& m : c->methods)
      if (m.declaration == declaration) return &m;
  for (const std::string& hostClass : HostClassesOf(self))
    for (const ClassInfo* c : gClasses)
      if (c->extension && c->name == hostClass)
        for (const Method& m : c->methods)
          if (m.declaration == declaration) return &m;
  return nullptr;
}

const Method* FindGlobal(const char* declaration) {
  for (const Method& m : gGlobals)
    if (m.declaration == declaration) return &m;
  return nullptr;
}

// Builds the argument words, with self in front unless it is null. ok is written only on failure,
// so the caller must set it to true beforehand.
std::vector<uint32_t> Words(REALobject self, const Signature& s, const std::vector<Arg>& args, const char* declaration,
                            bool* ok) {
  std::vector<uint32_t> words;
  if (args.size() != s.params.size()) {
    Misuse(std::string("wrong number of arguments for ") + declaration);
    *ok = false;
    return words;
  }
  if (self) words.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  for (size_t i = 0; i < args.size(); ++i) Push(s.params[i], args[i], &words, declaration);
  return words;
}

// owner tells whose data the property lies in, which Get and Set need to find the field. It is set
// only when a property is returned.
const PropertyEntry* FindProperty(REALobject instance, const char* name, const ClassInfo** owner) {
  for (const ClassInfo* c = Header(instance)->cls; c; c = c->super)
    for (const PropertyEntry& p : c->properties)
      if (strcmp(p.name, name) == 0) {
        *owner = c;
        // Points into the ClassInfo, so it holds until ResetRegistry deletes the class.
        return &p;
      }
  Misuse(std::string("no property ") + name);
  return nullptr;
}

// Any type not listed counts as an object. Strings are left out because Set counts their
// references with LockString and Release.
bool IsReferenceType(const std::string& type) {
  return type != "integer" && type != "boolean" && type != "color" && type != "double" && type != "single" &&
         type != "string";
}
}  // namespace

// The cast to void* drops the signatures, so the compiler will not notice if a service no longer
// matches what its callers pass.
const ServiceEntry kRegistryServices[] = {
    {"RegisterPluginVersion", reinterpret_cast<void*>(S_RegisterPluginVersion)},
    {"PluginRegisterClass", reinterpret_cast<void*>(S_RegisterClass)},
    {"PluginRegisterClassExtension", reinterpret_cast<void*>(S_RegisterClassExtension)},
    {"PluginRegisterMethod", reinterpret_cast<void*>(S_RegisterMethod)},
    {"REALGetRBVersion", reinterpret_cast<void*>(S_GetRBVersion)},
    {"REALenterMovies", reinterpret_cast<void*>(S_EnterMovies)},
    {"PluginNewInstance", reinterpret_cast<void*>(S_NewInstance)},
    {"REALYieldToRB", reinterpret_cast<void*>(S_YieldToRB)},
    {nullptr, nullptr},
};

// Deletes the ClassInfo records that instances point to through cls, so no instance may be used
// afterwards.
void ResetRegistry() {
  gLog.clear();
  for (ClassInfo* c : gClasses) delete c;
  gClasses.clear();
  gGlobals.clear();
  gEnterMovies = 0;
}

const std::vector<LogEntry>& RegistrationLog() { return gLog; }
int EnterMoviesCount() { return gEnterMovies; }

// Skips extensions, so they can be neither instantiated nor used as a superclass. Names are
// compared with regard to case.
const ClassInfo* FindClass(const char* name) {
  for (const ClassInfo* c : gClasses)
    if (!c->extension && c->name == name) return c;
  return nullptr;
}

std::vector<const ClassInfo*> Classes() { return std::vector<const ClassInfo*>(gClasses.begin(), gClasses.end()); }
const std::vector<Method>& GlobalMethods() { return gGlobals; }

REALobject NewInstance(const char* className) {
  const ClassInfo* c = FindClass(className);
  if (!c) return nullptr;
  // Only the topmost class can name MemoryBlock as its superclass, so the whole chain is climbed
  // before the kind is chosen.
  const ClassInfo* root = c;
  while (root->super) root = root->super;
  bool memoryBlock = root->superName == "MemoryBlock";
  REALobject o = NewObject(memoryBlock ? kMemoryBlock : kInstance, DataBytesOf(c));
  if (!o) return nullptr;
  // Set before the constructors run, so a constructor that calls back into the host already finds
  // the methods and properties.
  Header(o)->cls = c;
  // Constructors run superclass first.
  std::vector<const ClassInfo*> chain;
  // Inserting at the front turns the climb from c to its root around: for C below B below A the
  // chain is A, B, C.
  for (const ClassInfo* k = c; k; k = k->super) chain.insert(chain.begin(), k);
  uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o));
  for (const ClassInfo* k : chain)
    if (k->constructor) CallMisaligned(k->constructor, &self, 1, nullptr);
  return o;
}

// Runs the destructors and nothing else; the object's memory is not freed here.
void DestroyInstance(REALobject o) {
  uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o));
  // Destructors run subclass first.
  for (const ClassInfo* c = Header(o)->cls; c; c = c->super)
    if (c->destructor) CallMisaligned(c->destructor, &self, 1, nullptr);
}

// Adds the offset of the named class without testing that the instance belongs to it; an unknown
// name gives null.
uint8_t* InstanceData(REALobject instance, const char* className) {
  const ClassInfo* c = FindClass(className);
  return c ? reinterpret_cast<uint8_t*>(instance) + c->dataOffset : nullptr;
}

Value Call(REALobject self, const char* declaration, const std::vector<Arg>& args) {
  // A nil self finds no method, so such a call ends as misuse; CallExtension is the way to pass a
  // nil receiver.
  const Method* m = FindMethod(self, declaration);
  if (!m || !m->function) {
    Misuse(std::string("no method ") + declaration);
    return Value();
  }
  Signature s = Parse(declaration);
  bool ok = true;
  std::vector<uint32_t> words = Words(self, s, args, declaration, &ok);
  return ok ? Invoke(m->function, words, IsDouble(s.result) || s.result == "single") : Value();
}

namespace {
// Searches on after a match, so of two equal declarations the one registered last is used, whereas
// FindMethod takes the first.
const Method* FindExtensionMethod(const char* hostClass, const char* declaration) {
  const Method* m = nullptr;
  for (const ClassInfo* c : gClasses)
    if (c->extension && c->name == hostClass)
      for (const Method& candidate : c->methods)
        if (candidate.declaration == declaration) m = &candidate;
  return m;
}
}  // namespace

Value CallExtension(const char* hostClass, REALobject self, const char* declaration, const std::vector<Arg>& args) {
  const Method* m = FindExtensionMethod(hostClass, declaration);
  if (!m || !m->function) {
    Misuse(std::string("no method ") + declaration + " of " + hostClass);
    return Value();
  }
  Signature s = Parse(declaration);
  bool ok = true;
  // The receiver is always the first word, nil or not.
  std::vector<uint32_t> words = Words(nullptr, s, args, declaration, &ok);
  // Added here because Words would leave a null receiver out and shift every argument forward by
  // one.
  words.insert(words.begin(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  return ok ? Invoke(m->function, words, IsDouble(s.result) || s.result == "single") : Value();
}

Value CallGlobal(const char* declaration, const std::vector<Arg>& args) {
  const Method* m = FindGlobal(declaration);
  if (!m || !m->function) {
    Misuse(std::string("no global method ") + declaration);
    return Value();
  }
  Signature s = Parse(declaration);
  bool ok = true;
  std::vector<uint32_t> words = Words(nullptr, s, args, declaration, &ok);
  return ok ? Invoke(m->function, words, IsDouble(s.result) || s.result == "single") : Value();
}

// The new value follows the other arguments as the last one and is passed by value with the
// declaration's result type. With one integer argument and a double result the setter gets four
// words: self, the argument and two for the value.
void Assign(REALobject self, const char* declaration, const std::vector<Arg>& args, const Arg& value) {
  const Method* m = FindMethod(self, declaration);
  if (!m || !m->setter) return Misuse(std::string("no assignable method ") + declaration);
  Signature s = Parse(declaration);
  bool ok = true;
  std::vector<uint32_t> words = Words(self, s, args, declaration, &ok);
  if (!ok) return;
  Param valueParam{false, s.result};
  Push(valueParam, value, &words, declaration);
  Invoke(m->setter, words, false);
}

void AssignExtension(const char* hostClass, REALobject self, const char* declaration, const std::vector<Arg>& args,
                     const Arg& value) {
  const Method* m = FindExtensionMethod(hostClass, declaration);
  if (!m || !m->setter) return Misuse(std::string("no assignable method ") + declaration + " of " + hostClass);
  Signature s = Parse(declaration);
  bool ok = true;
  // The receiver is always the first word, nil or not.
  std::vector<uint32_t> words = Words(nullptr, s, args, declaration, &ok);
  if (!ok) return;
  words.insert(words.begin(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  Param valueParam{false, s.result};
  Push(valueParam, value, &words, declaration);
  Invoke(m->setter, words, false);
}

bool HasMethod(REALobject self, const char* declaration) { return FindMethod(self, declaration) != nullptr; }
bool HasGlobal(const char* declaration) { return FindGlobal(declaration) != nullptr; }

Value Get(REALobject instance, const char* name) {
  const ClassInfo* owner;
  const PropertyEntry* p = FindProperty(instance, name, &owner);
  Value v;
  if (!p) return v;
  std::string type = Lower(p->type);
  // StandardAccessor marks a property without code of its own: param is then the field's offset in
  // the owner's data. For other getters param is handed over as the second word.
  if (p->getter == StandardAccessor) {
    // The owner's offset counts, not that of the instance's own class, since an inherited field
    // lies in the superclass's part.
    uint8_t* field = reinterpret_cast<uint8_t*>(instance) + owner->dataOffset + p->param;
    if (IsDouble(type)) {
      memcpy(&v.dbl, field, 8);
    } else {
      uint32_t w;
      memcpy(&w, field, 4);
      v.wide = w;
    }
    return v;
  }
  uint32_t words[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)), p->param};
  v.wide = CallMisaligned(p->getter, words, 2, IsDouble(type) || type == "single" ? &v.dbl : nullptr);
  return v;
}

void Set(REALobject instance, const char* name, const Arg& value) {
  const ClassInfo* owner;
  const PropertyEntry* p = FindProperty(instance, name, &owner);
  if (!p) return;
  if (!p->setter) return Misuse(std::string("read-only property ") + name);
  std::string type = Lower(p->type);
  if (p->setter == StandardAccessor) {
    uint8_t* field = reinterpret_cast<uint8_t*>(instance) + owner->dataOffset + p->param;
    if (IsDouble(type)) {
      // As in Push, a word given for a double is read as signed.
      double d = value.type == Arg::kDouble ? value.dbl : static_cast<int32_t>(value.word);
      memcpy(field, &d, 8);
      return;
    }
    uint32_t old;
    memcpy(&old, field, 4);
    // A reference field owns a reference to what it holds.
    if (type == "string") {
      // The new string is locked before the old one is released, so storing the value already held
      // cannot free it in between.
      LockString(reinterpret_cast<REALstring>(static_cast<uintptr_t>(value.word)));
      Release(reinterpret_cast<REALstring>(static_cast<uintptr_t>(old)));
    } else if (IsReferenceType(type)) {
      LockObject(reinterpret_cast<REALobject>(static_cast<uintptr_t>(value.word)));
      UnlockObject(reinterpret_cast<REALobject>(static_cast<uintptr_t>(old)));
    }
    uint32_t w = type == "boolean" ? (value.word ? 1u : 0u) : value.word;
    memcpy(field, &w, 4);
    return;
  }
  // The setter receives the instance, then param, then the value, which takes two words if it is a
  // double.
  std::vector<uint32_t> words = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)), p->param};
  Push(Param{false, type}, value, &words, name);
  CallMisaligned(p->setter, words.data(), static_cast<int>(words.size()), nullptr);
}

// An empty function switches the hook off, as S_YieldToRB tests it before calling.
void SetYieldHook(std::function<void()> hook) { gYieldHook = std::move(hook); }
int YieldCount() { return gYields; }

// For the script runner (script_api.h): declarations and host classes read as the calls above read them.
Declaration ParseDeclaration(const std::string& text) {
  Signature s = Parse(text);
  Declaration d;
  // The name ends at the first bracket or space: "Load(f as FolderItem)" gives "load".
  d.name = Lower(Trim(text.substr(0, text.find_first_of("( "))));
  for (const Param& p : s.params) d.params.push_back(DeclaredParam{p.byref, p.type});
  d.result = s.result;
  return d;
}

std::vector<std::string> HostClassNames(REALobject object) {
  return object ? HostClassesOf(object) : std::vector<std::string>();
}

}  // namespace host
