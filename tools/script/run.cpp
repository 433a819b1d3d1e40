// Evaluation over the stand-in host. Values own the host references they hold; strings live here as bytes
// with their encoding and become host strings only for the length of a call.
#include "run.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "host/script_api.h"
#include "tools/images.h"

namespace script {
namespace {

// Walks a parsed script tree and carries it out directly against the host. Runner::State holds the
// variables, the open scopes and a pointer to the caller's error; statements call Evaluate for
// their expressions, and a false return unwinds to the entry point with the message that Fail
// stored. Names and members resolve in a fixed order to variables, properties, built-ins or
// registered methods. For a registered method, Choose picks a declaration, Prepare builds the host
// arguments, the host is called, and WriteBack then moves ByRef results into the variables. The
// error pointer must be set before a step that can fail.
const uint32_t kUtf8 = 0x8000100;

// ---- values ----

// One reference to a host object, released when dropped.
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already owns, so nothing is retained; use it for objects the
  // host has just made or handed over.
  static Ref Adopt(REALobject o) {
    Ref r;
    r.o_ = o;
    return r;
  }
  // For a borrowed pointer: adds a reference of its own, so the lender's count is untouched when
  // this Ref is dropped.
  static Ref Share(REALobject o) {
    host::Retain(o);
    return Adopt(o);
  }
  Ref(const Ref& other) : o_(other.o_) { host::Retain(o_); }
  Ref(Ref&& other) noexcept : o_(other.o_) { other.o_ = nullptr; }
  // Taking the argument by value covers copy and move alike. The swap leaves the old reference in
  // other, which releases it on return, after the new one is in place; self-assignment therefore
  // cannot drop the last reference early.
  Ref& operator=(Ref other) {
    REALobject old = o_;
    o_ = other.o_;
    other.o_ = old;
    return *this;
  }
  ~Ref() {
    if (o_) host::Release(o_);
  }
  REALobject get() const { return o_; }
  // Gives the reference away and leaves this Ref nil, so the destructor won't release it. The
  // caller must hand it on or adopt it again, as Prepare and WriteBack do between them.
  REALobject release() {
    REALobject o = o_;
    o_ = nullptr;
    return o;
  }

 private:
  REALobject o_ = nullptr;
};

// kNone marks the outcome of a call that returns nothing. In the parameter table of HostFunction
// the same value means that the argument's type is not checked there.
enum class Type { kNone, kInteger, kDouble, kBoolean, kColor, kString, kObject };

// A tagged value: type says which of the other fields counts, and the rest keep their defaults.
// Copying one that holds an object takes another reference, and dropping it releases that
// reference.
struct Value {
  Type type = Type::kNone;
  int32_t i = 0;   // Integer, Boolean (0/1), Color (0x00RRGGBB)
  double d = 0;    // Double
  std::string s;   // String bytes
  // Decides how text is counted: with kUtf8 Len, Mid and Asc work in characters, with another
  // encoding in single bytes.
  uint32_t encoding = kUtf8;
  Ref object;      // Object; nil for Nil

  static Value Integer(int32_t v) { return Make(Type::kInteger, v); }
  static Value Boolean(bool v) { return Make(Type::kBoolean, v ? 1 : 0); }
  // Keeps the low 24 bits only, so an Integer of -1 becomes &cFFFFFF and equal colours compare
  // equal as integers.
  static Value Color(uint32_t v) { return Make(Type::kColor, static_cast<int32_t>(v & 0xFFFFFFu)); }
  static Value Double(double v) {
    Value x;
    x.type = Type::kDouble;
    x.d = v;
    return x;
  }
  static Value String(const std::string& bytes, uint32_t encoding = kUtf8) {
    Value x;
    x.type = Type::kString;
    x.s = bytes;
    x.encoding = encoding;
    return x;
  }
  static Value Object(Ref o) {
    Value x;
    x.type = Type::kObject;
    x.object = std::move(o);
    return x;
  }
  bool numeric() const { return type == Type::kInteger || type == Type::kDouble; }
  // Meaningful only after numeric() has said yes; for a Boolean or Color it would return the raw
  // contents of i.
  double number() const { return type == Type::kDouble ? d : i; }

 private:
  static Value Make(Type t, int32_t v) {
    Value x;
    x.type = t;
    x.i = v;
    return x;
  }
};

// The class name an object answers to first: its registered class, else its host class.
std::string ClassNameOf(REALobject o) {
  if (!o) return "Nil";
  if (const host::ClassInfo* c = host::ClassOf(o)) return c->name;
  return host::HostClassNames(o).front();
}

// Names a value for error messages. An object gives its own class name, a nil object "Nil", and
// the missing result of a call "nothing".
std::string TypeName(const Value& v) {
  switch (v.type) {
    case Type::kInteger: return "Integer";
    case Type::kDouble: return "Double";
    case Type::kBoolean: return "Boolean";
    case Type::kColor: return "Color";
    case Type::kString: return "String";
    case Type::kObject: return ClassNameOf(v.object.get());
    default: return "nothing";
  }
}

// A whole number below 2^53 in magnitude shows every digit (a stream's Length of 5000000004); any other
// number shows 7 significant digits.
std::string FormatDouble(double d) {
  char text[40];
  snprintf(text, sizeof text, d == floor(d) && fabs(d) < 9007199254740992.0 ? "%.0f" : "%.7g", d);
  return text;
}

// digits is a minimum width filled with zeros, not a limit: 255 gives 0000FF for 6 and FF for 1. A
// 32-bit value needs at most 8 digits, well inside the buffer.
std::string Hex(uint32_t v, int digits) {
  char text[16];
  snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

// The form that Print and Str share. Strings come out as their raw bytes with the encoding
// dropped, and objects as their class name in angle brackets.
std::string Text(const Value& v) {
  switch (v.type) {
    case Type::kInteger: return std::to_string(v.i);
    case Type::kDouble: return FormatDouble(v.d);
    case Type::kBoolean: return v.i ? "True" : "False";
    case Type::kColor: return "&c" + Hex(static_cast<uint32_t>(v.i), 6);
    case Type::kString: return v.s;
    case Type::kObject: return v.object.get() ? "<" + ClassNameOf(v.object.get()) + ">" : "Nil";
    default: return "";
  }
}

bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::string Trim(const std::string& s) {
  // For blank or empty text both searches return npos, so the length arithmetic below may only run
  // once a has been checked.
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// ---- declarations ----

// Declarations are read as the host's calls read them.
using host::ParseDeclaration;
using Param = host::DeclaredParam;
using Signature = host::Declaration;

// Where a registered method comes from, which decides how the host calls it.
enum class Source { kClass, kExtension, kGlobal };

// One possible target of a call: a registered method with its parsed declaration. The method
// pointer refers to the host's own table and is borrowed, so a Candidate is built for one call and
// then dropped.
struct Candidate {
  const host::Method* method;
  Source source;
  std::string hostClass;  // the extended class, for extensions
  Signature signature;
};

// ---- variables ----

struct Variable {
  std::string name;   // as declared
  std::string lower;
  std::string type;   // lower case
  std::string typeName;  // as declared
  Value value;
  Variable* alias = nullptr;  // a ByRef parameter: the caller's variable, which holds the value
};

// Calls of the script's own Subs and Functions nest at most this deep: a recursion without end stops here.
const size_t kMaxCalls = 200;
// Stack the runner may use below the frame of Run, whatever mix of calls and nested expressions uses it.
const uintptr_t kStackBudget = 768 * 1024;

// The host's functions that read nothing but their arguments.
bool IsPureFunction(const std::string& lower) {
  static const char* const kPure[] = {"str", "val", "len", "hex", "chr", "asc", "mid"};
  for (const char* p : kPure)
    if (lower == p) return true;
  return false;
}

// How the statements after the current one run: on, or left for the end of a loop or routine.
enum class Flow { kNormal, kExitFor, kExitWhile, kExitDo, kReturn };

// Expects a lower-case name. What is not listed here is treated as an object type by Default,
// Convert and New.
bool IsValueType(const std::string& t) {
  return t == "integer" || t == "double" || t == "single" || t == "boolean" || t == "color" || t == "string";
}

}  // namespace

struct Runner::State {
  // A call of one of the script's Subs or Functions: its variables begin at base.
  struct Frame {
    size_t base;
    const Routine* routine;
  };

  std::function<void(const std::string&)> print;
  std::deque<Variable> variables;  // the top level's first, then each frame's
  std::vector<size_t> scopes;  // variables.size() where each open block began
  std::vector<Frame> frames;
  std::map<std::string, const Routine*> routines;  // by lower-case name, while Run runs
  const Routine* yield = nullptr;  // the script's Sub Yield, run on every REALYieldToRB
  bool yieldFailed = false;        // Yield stopped with an error: the run stops with it
  Position running;                // the innermost statement under way (line 0: none)
  Flow flow = Flow::kNormal;
  Value returned;                  // the value of the Return that set flow
  uintptr_t stackTop = 0;          // the frame of Run
  std::string lastDeclaration;
  Ref application;  // App, made on first use
  Error* error = nullptr;

  // ---- errors ----
  bool Fail(Position at, const std::string& message) {
    if (yieldFailed) return false;  // the error of Yield stands
    error->at = at;
    error->message = message;
    return false;
  }

  // Whether the runner has used up its stack; the error then stops the run instead of a crash.
  bool OutOfStack(Position at) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (!stackTop || here >= stackTop || stackTop - here < kStackBudget) return false;
    Fail(at, "the script nests calls and expressions too deeply to run");
    return true;
  }

  // A variable by name: the current routine's own, then the top level's. A ByRef parameter gives the
  // caller's variable.
  Variable* Find(const std::string& name) {
    std::string lower = Lower(name);
    size_t local = frames.empty() ? 0 : frames.back().base;
    for (size_t k = variables.size(); k-- > local;)
      if (variables[k].lower == lower) return variables[k].alias ? variables[k].alias : &variables[k];
    if (!frames.empty())
      for (size_t k = frames.front().base; k-- > 0;)
        if (variables[k].lower == lower) return &variables[k];
    return nullptr;
  }

  const Routine* RoutineNamed(const std::string& name) const {
    if (routines.empty()) return nullptr;
    auto found = routines.find(Lower(name));
    return found == routines.end() ? nullptr : found->second;
  }

  void CloseScope() {
    size_t mark = scopes.back();
    scopes.pop_back();
    while (variables.size() > mark) {
      // Released after the variable is gone: a destructor may yield, and Yield declares variables.
      Value dropped = std::move(variables.back().value);
      variables.pop_back();
    }
  }

  // ---- types ----

  // The lower-case name of a type a script may declare, or false.
  bool KnownType(const std::string& name, std::string* type) {
    std::string t = Lower(name);
    // On an unknown name *type stays untouched, so callers must test the result before using it.
    bool known = IsValueType(t) || IsObjectType(t);
    if (known) *type = t;
    return known;
  }

  // Walks from the object's class up through its superclasses. A null class, for an object without
  // a registered one, gives false.
  static bool IsA(const host::ClassInfo* c, const std::string& lowerName) {
    for (; c; c = c->super)
      if (Lower(c->name) == lowerName) return true;
    return false;
  }

  // Whether an object (nil included) may stand where the type is declared.
  static bool FitsObject(REALobject o, const std::string& type) {
    // Nil fits whatever object type is declared, and "object" accepts whatever object is given.
    if (!o || type == "object") return true;
    if (IsA(host::ClassOf(o), type)) return true;
    for (const std::string& h : host::HostClassNames(o))
      if (Lower(h) == type) return true;
    return !IsValueType(type) && !IsObjectType(type);  // a type this runner does not know: the plug-in checks
  }

  // Converts a value to a declared type (lower case), as an assignment or a call would.
  static bool Convert(const Value& v, const std::string& type, Value* out) {
    // The type must already be in lower case. *out is written only on success, so a failed
    // conversion leaves the caller's value as it was.
    if (type == "integer") {
      if (v.type == Type::kInteger) return *out = v, true;
      // The bounds are those of truncation: 2147483647.9 still becomes 2147483647, and
      // -2147483648.5 becomes -2147483648. The test is written as a negated range so that a NaN,
      // which fails both comparisons, is refused before the cast.
      if (v.type != Type::kDouble || !(v.d > -2147483649.0 && v.d < 2147483648.0)) return false;
      *out = Value::Integer(static_cast<int32_t>(v.d));  // toward zero
      return true;
    }
    if (type == "double" || type == "single") {
      // Both types are held as a double. For single the value passes through float first, so 0.1
      // is kept as about 0.10000000149.
      if (!v.numeric()) return false;
      *out = Value::Double(type == "single" ? static_cast<float>(v.number()) : v.number());
      return true;
    }
    // Booleans and numbers do not convert into each other; a script has to compare to get a
    // Boolean.
    if (type == "boolean") return v.type == Type::kBoolean && (*out = v, true);
    if (type == "color") {
      // An Integer may stand for a Color, but not the reverse: the Integer branch above takes
      // numbers only.
      if (v.type != Type::kColor && v.type != Type::kInteger) return false;
      *out = Value::Color(static_cast<uint32_t>(v.i));
      return true;
    }
    if (type == "string") return v.type == Type::kString && (*out = v, true);
    if (v.type != Type::kObject || !FitsObject(v.object.get(), type)) return false;
    *out = v;
    return true;
  }

  // The value of a Dim without an initializer. A type that is not a value type starts as Nil.
  static Value Default(const std::string& type) {
    if (type == "integer") return Value::Integer(0);
    if (type == "double" || type == "single") return Value::Double(0);
    if (type == "boolean") return Value::Boolean(false);
    if (type == "color") return Value::Color(0);
    if (type == "string") return Value::String("");
    return Value::Object(Ref());
  }

  // ---- statements ----

  bool Block(const std::vector<Stmt>& body) {
    scopes.push_back(variables.size());
    bool ok = true;
    for (const Stmt& s : body)
      if (!(ok = Statement(s)) || flow != Flow::kNormal) break;
    CloseScope();
    return ok;
  }

  // Whether a name is declared in the current routine (or at the top level, outside any routine);
  // a routine's variables may hide the top level's.
  bool DeclaredHere(const std::string& name) const {
    std::string lower = Lower(name);
    for (size_t k = frames.empty() ? 0 : frames.back().base; k < variables.size(); ++k)
      if (variables[k].lower == lower) return true;
    return false;
  }

  bool Declare(Position at, const std::string& name, const std::string& typeName, Value value) {
    if (DeclaredHere(name)) return Fail(at, name + " is already declared");
    if (const Routine* r = RoutineNamed(name))
      return Fail(at, name + " is the name of a " + (r->function ? "Function" : "Sub"));
    Variable v;
    v.name = name;
    v.lower = Lower(name);
    v.type = Lower(typeName);
    v.typeName = typeName;
    v.value = std::move(value);
    variables.push_back(std::move(v));
    return true;
  }

  // Runs one statement; a Yield that failed during it stops the run.
  bool Statement(const Stmt& s) {
    Position outer = running;
    running = s.at;
    bool ok = Execute(s) && !yieldFailed;
    running = outer;
    return ok;
  }

  bool Execute(const Stmt& s) {
    switch (s.kind) {
      case StmtKind::kDim: return Dim(s);
      case StmtKind::kAssign: return Assign(s);
      case StmtKind::kCall: {
        const Expr& e = *s.value;
        if (e.kind == ExprKind::kName && Find(e.text) && !RoutineNamed(e.text))
          return NotAStatement(e, "a variable");
        Value ignored;
        return Evaluate(e, &ignored, true);
      }
      case StmtKind::kPrint: {
        std::string line;
        for (size_t k = 0; k < s.args.size(); ++k) {
          Value v;
          if (!Evaluate(*s.args[k], &v)) return false;
          line += (k ? " " : "") + Text(v);
        }
        print(line + "\n");
        return true;
      }
      case StmtKind::kIf: {
        Value c;
        if (!Evaluate(*s.value, &c)) return false;
        if (c.type != Type::kBoolean) return Fail(s.value->at, "If needs a Boolean, not " + TypeName(c));
        return Block(c.i ? s.body : s.elseBody);
      }
      case StmtKind::kFor: return For(s);
      case StmtKind::kWhile: return While(s);
      case StmtKind::kDo: return Do(s);
      case StmtKind::kExit:
        flow = s.name == "for" ? Flow::kExitFor : s.name == "while" ? Flow::kExitWhile : s.name == "do" ? Flow::kExitDo
                                                                                             : Flow::kReturn;
        return true;
      case StmtKind::kReturn: return Return(s);
    }
    return false;
  }

  bool Return(const Stmt& s) {
    if (s.value) {
      // Only a Function's Return has a value.
      const Routine& r = *frames.back().routine;
      Value v;
      if (!Evaluate(*s.value, &v)) return false;
      std::string type;
      if (!KnownType(r.type, &type)) return Fail(r.at, "unknown type " + r.type);
      if (!Convert(v, type, &returned))
        return Fail(s.value->at, "cannot return " + TypeName(v) + " from " + r.name + " (" + r.type + ")");
    }
    flow = Flow::kReturn;
    return true;
  }

  // After a loop's body: whether the loop ends here, for an Exit (this loop's own is used up) or a Return.
  bool LeavesLoop(Flow own) {
    if (flow == Flow::kNormal) return false;
    if (flow == own) flow = Flow::kNormal;
    return true;
  }

  // A loop condition's value, which must be a Boolean.
  bool Condition(const Expr& e, const char* word, bool* value) {
    Value c;
    if (!Evaluate(e, &c)) return false;
    if (c.type != Type::kBoolean) return Fail(e.at, std::string(word) + " needs a Boolean, not " + TypeName(c));
    *value = c.i != 0;
    return true;
  }

  bool While(const Stmt& s) {
    for (bool checked = false;; checked = true) {
      bool go;
      if (!Condition(*s.value, "While", &go)) return false;
      if (!go) return true;
      if (!checked && Endless(s))
        return Fail(s.value->at, "the condition of While at line " + std::to_string(s.at.line) +
                                     " cannot change: the loop never ends");
      if (!Block(s.body)) return false;
      if (LeavesLoop(Flow::kExitWhile)) return true;
    }
  }

  bool Do(const Stmt& s) {
    bool checked = false;
    // Checked once, when the loop first goes on: true (with the error) when nothing can end it.
    auto endless = [&](Position at) {
      bool refuse = !checked && Endless(s);
      checked = true;
      std::string line = std::to_string(s.at.line);
      if (refuse)
        Fail(at, s.value || s.limit ? "the condition of Do at line " + line + " cannot change: the loop never ends"
                                    : "Do at line " + line + " has no condition and no Exit: the loop never ends");
      return refuse;
    };
    if (!s.value && !s.limit && endless(s.at)) return false;
    for (;;) {
      bool done;
      if (s.value) {
        if (!Condition(*s.value, "Until", &done)) return false;
        if (done) return true;
        if (endless(s.value->at)) return false;
      }
      if (!Block(s.body)) return false;
      if (LeavesLoop(Flow::kExitDo)) return true;
      if (s.limit) {
        if (!Condition(*s.limit, "Until", &done)) return false;
        if (done) return true;
        if (endless(s.limit->at)) return false;
      }
    }
  }

  // ---- loops that would never end ----
  // A While or Do loop is refused, as a For whose step cannot move is, when nothing can end it: no Exit or
  // Return in its body, and its conditions read only variables (and the host's pure functions) that the
  // body neither assigns nor passes to a call, in a body that calls no Sub or Function of the script (nor,
  // when the script has a Yield, anything that may yield). Anything else might end it, and runs.

  // The variables a condition reads; false when it reads anything else (a member, a call, an object made).
  bool ReadsOnlyVariables(const Expr& e, std::vector<const Variable*>* reads) {
    switch (e.kind) {
      case ExprKind::kMember:
      case ExprKind::kNew: return false;
      case ExprKind::kName:
        if (!e.called && !RoutineNamed(e.text))
          if (Variable* v = Find(e.text)) {
            reads->push_back(v);
            return true;
          }
        if (RoutineNamed(e.text) || !IsPureFunction(Lower(e.text))) return false;
        break;
      default: break;
    }
    if (e.left && !ReadsOnlyVariables(*e.left, reads)) return false;
    if (e.right && !ReadsOnlyVariables(*e.right, reads)) return false;
    for (const auto& a : e.args)
      if (!ReadsOnlyVariables(*a, reads)) return false;
    return true;
  }

  bool Reads(const std::vector<const Variable*>& reads, const std::string& name) {
    Variable* v = Find(name);
    return v && std::find(reads.begin(), reads.end(), v) != reads.end();
  }

  // Whether evaluating e may change one of the variables: a call given one of them (it may be ByRef), a
  // routine of the script, or anything that may yield to a Yield of the script.
  bool MayChange(const Expr& e, const std::vector<const Variable*>& reads) {
    bool call = e.kind == ExprKind::kMember || e.kind == ExprKind::kNew ||
                (e.kind == ExprKind::kName && (e.called || !Find(e.text)));
    if (call) {
      bool pure = e.kind == ExprKind::kName && IsPureFunction(Lower(e.text)) && !RoutineNamed(e.text);
      if (!pure && (yield || (e.kind == ExprKind::kName && RoutineNamed(e.text)))) return true;
      for (const auto& a : e.args)
        if (a->kind == ExprKind::kName && !a->called && Reads(reads, a->text)) return true;
    }
    if (e.left && MayChange(*e.left, reads)) return true;
    if (e.right && MayChange(*e.right, reads)) return true;
    for (const auto& a : e.args)
      if (MayChange(*a, reads)) return true;
    return false;
  }

  bool MayChange(const std::vector<Stmt>& body, const std::vector<const Variable*>& reads) {
    for (const Stmt& s : body) {
      if (s.kind == StmtKind::kExit || s.kind == StmtKind::kReturn) return true;
      if (s.kind == StmtKind::kAssign && s.target->kind == ExprKind::kName && Reads(reads, s.target->text)) return true;
      if (s.kind == StmtKind::kFor && Reads(reads, s.name)) return true;
      for (const Expr* e : {s.target.get(), s.value.get(), s.limit.get(), s.step.get()})
        if (e && MayChange(*e, reads)) return true;
      for (const auto& a : s.args)
        if (MayChange(*a, reads)) return true;
      if (s.kind == StmtKind::kDim && s.isNew && yield) return true;  // a constructor may yield
      if (MayChange(s.body, reads) || MayChange(s.elseBody, reads)) return true;
    }
    return false;
  }

  bool Endless(const Stmt& loop) {
    std::vector<const Variable*> reads;
    for (const Expr* e : {loop.value.get(), loop.limit.get()})
      if (e && !ReadsOnlyVariables(*e, &reads)) return false;
    return !MayChange(loop.body, reads);
  }

  // ---- the script's Subs and Functions ----

  // Binds the arguments to the parameters (ByVal ones converted to their types, ByRef ones to variables of
  // exactly their type) and runs the routine.
  bool CallRoutine(const Expr& e, const Routine& r, Value* out) {
    if (e.args.size() != r.params.size())
      return Fail(e.at, r.name + " takes " + std::to_string(r.params.size()) + " argument(s), not " +
                            std::to_string(e.args.size()));
    if (frames.size() >= kMaxCalls)
      return Fail(e.at, "calls nested " + std::to_string(kMaxCalls) + " deep: " + r.name + " recurses without end");
    std::vector<Variable> bound;
    for (size_t k = 0; k < r.params.size(); ++k) {
      const Parameter& p = r.params[k];
      const Expr& a = *e.args[k];
      Variable v;
      v.name = p.name;
      v.lower = Lower(p.name);
      v.typeName = p.type;
      if (!KnownType(p.type, &v.type)) return Fail(p.at, "unknown type " + p.type);
      if (p.byRef) {
        Variable* target = a.kind == ExprKind::kName && !a.called ? Find(a.text) : nullptr;
        if (!target || target->type != v.type)
          return Fail(a.at, "ByRef " + p.name + " of " + r.name + " takes a variable of type " + p.type);
        v.alias = target;
      } else {
        Value given;
        if (!Evaluate(a, &given)) return false;
        if (!Convert(given, v.type, &v.value))
          return Fail(a.at, "cannot pass " + TypeName(given) + " as " + p.name + " (" + p.type + ") of " + r.name);
      }
      bound.push_back(std::move(v));
    }
    return Invoke(r, &bound, out);
  }

  // Runs a routine on its bound parameters. A Function gives its Return's value, or its type's default.
  bool Invoke(const Routine& r, std::vector<Variable>* bound, Value* out) {
    std::string type;
    if (r.function && !KnownType(r.type, &type)) return Fail(r.at, "unknown type " + r.type);
    frames.push_back(Frame{variables.size(), &r});
    scopes.push_back(variables.size());
    for (Variable& v : *bound) variables.push_back(std::move(v));
    bool ok = Block(r.body);
    Value result = r.function ? Default(type) : Value();
    if (ok && flow == Flow::kReturn && returned.type != Type::kNone) result = std::move(returned);
    returned = Value();
    flow = Flow::kNormal;
    CloseScope();
    frames.pop_back();
    if (!ok) return false;
    *out = std::move(result);
    return true;
  }

  // REALYieldToRB: the host runs the script's Yield, as it runs a program's pending events. A yield that
  // comes while Yield runs (a call from Yield into a plug-in that yields again, or from a Yield the script
  // called itself) returns at once, so Yield never runs inside itself; after Yield failed none runs, and the
  // run stops when the plug-in returns.
  void OnYield() {
    if (!yield || yieldFailed || frames.size() >= kMaxCalls) return;
    for (const Frame& f : frames)
      if (f.routine == yield) return;
    Flow interrupted = flow;  // a yield may come from a destructor while a Return or Exit unwinds
    Value pending = std::move(returned);
    flow = Flow::kNormal;
    std::vector<Variable> none;
    Value ignored;
    bool ok = Invoke(*yield, &none, &ignored);
    flow = interrupted;
    returned = std::move(pending);
    if (!ok) yieldFailed = true;
  }

  // The initial value is evaluated before the name exists, so Dim x As Integer = x looks for an
  // earlier x and fails when there is none.
  bool Dim(const Stmt& s) {
    std::string type;
    if (!KnownType(s.type, &type)) return Fail(s.at, "unknown type " + s.type);
    Value v = Default(type);
    if (s.isNew) {
      // Checked before the arguments are evaluated, so Dim n As New Integer fails without running
      // them.
      if (IsValueType(type)) return Fail(s.at, "New needs a class, not " + s.type);
      if (!New(s.at, s.type, s.args, &v)) return false;
    } else if (s.value) {
      Value init;
      if (!Evaluate(*s.value, &init)) return false;
      if (!Convert(init, type, &v))
        return Fail(s.value->at, "cannot assign " + TypeName(init) + " to " + s.name + " (" + s.type + ")");
    }
    return Declare(s.at, s.name, s.type, std::move(v));
  }

  // The right side is evaluated first, before the object or the arguments on the left.
  bool Assign(const Stmt& s) {
    const Expr& target = *s.target;
    Value v;
    if (!Evaluate(*s.value, &v)) return false;
    if (target.kind == ExprKind::kName && !target.called) {
      Variable* var = Find(target.text);
      if (!var) return Fail(target.at, "unknown name " + target.text);
      // Converts into a temporary so that a failed assignment leaves the variable with its old
      // value.
      Value converted;
      if (!Convert(v, var->type, &converted))
        return Fail(s.value->at, "cannot assign " + TypeName(v) + " to " + var->name + " (" + var->typeName + ")");
      var->value = std::move(converted);
      return true;
    }
    if (target.kind == ExprKind::kMember) return AssignMember(target, v, s.value->at);
    return Fail(target.at, "cannot assign to this");
  }

  // This outer scope holds a variable declared in the For line itself. It spans the whole loop,
  // while Block opens and closes a fresh scope for the body on each pass.
  bool For(const Stmt& s) {
    scopes.push_back(variables.size());
    bool ok = ForLoop(s);
    CloseScope();
    return ok;
  }

  bool ForLoop(const Stmt& s) {
    Value from, limit, step = Value::Integer(1);
    if (!Evaluate(*s.value, &from) || !Evaluate(*s.limit, &limit) || (s.step && !Evaluate(*s.step, &step)))
      return false;
    if (!s.type.empty()) {
      std::string type;
      if (!KnownType(s.type, &type)) return Fail(s.at, "unknown type " + s.type);
      if (!Declare(s.at, s.name, s.type, Default(type))) return false;
    }
    Variable* var = Find(s.name);
    if (!var) return Fail(s.at, "unknown name " + s.name);
    bool integer = var->type == "integer";
    if (!integer && var->type != "double" && var->type != "single")
      return Fail(s.at, "For needs a number variable, not " + var->typeName);
    // A NaN compares false with everything: the loop would never end.
    auto number = [](const Value& v) { return v.numeric() && !isnan(v.number()); };
    const Expr* bad = !number(from) ? s.value.get() : !number(limit) ? s.limit.get() : !number(step) ? s.step.get() : nullptr;
    if (bad) return Fail(bad->at, "For needs numbers");
    // An Integer variable moves by whole steps.
    Value whole = step;
    if (integer && !Convert(step, "integer", &whole)) return Fail(s.step->at, "Step does not fit an Integer");
    if (whole.number() == 0)
      return Fail(s.step->at, step.number() == 0 ? "Step 0 never ends" : "Step " + Text(step) + " is 0 for an Integer and never ends");
    if (!Convert(from, var->type, &var->value)) return Fail(s.value->at, "For start does not fit " + var->typeName);
    // The loop variable outlives the body's scope, so the pointer stays valid. DownTo subtracts the step.
    double to = limit.number(), by = s.downTo ? -whole.number() : whole.number();
    for (;;) {
      double at = var->value.number();
      if (by > 0 ? at > to : at < to) return true;
      if (!Block(s.body)) return false;
      if (LeavesLoop(Flow::kExitFor)) return true;
      Value& after = var->value;
      if (integer) {
        int64_t next = static_cast<int64_t>(after.i) + static_cast<int64_t>(by);
        if (next > 2147483647 || next < -2147483647 - 1) return true;
        after = Value::Integer(static_cast<int32_t>(next));
      } else {
        double next = after.number() + by;
        if (next == after.number())
          return Fail(s.step ? s.step->at : s.at, "Step " + Text(whole) + " no longer changes " + s.name);
        after = Value::Double(next);
      }
    }
  }

  // ---- expressions ----

  // Evaluates e into *out. A call made as a statement may give nothing.
  bool Evaluate(const Expr& e, Value* out, bool statement = false) {
    if (OutOfStack(e.at)) return false;
    switch (e.kind) {
      case ExprKind::kInteger: return *out = Value::Integer(e.integer), true;
      case ExprKind::kDouble: return *out = Value::Double(e.number), true;
      case ExprKind::kString: return *out = Value::String(e.text), true;
      case ExprKind::kColor: return *out = Value::Color(static_cast<uint32_t>(e.integer)), true;
      case ExprKind::kBoolean: return *out = Value::Boolean(e.integer != 0), true;
      case ExprKind::kNil: return *out = Value::Object(Ref()), true;
      case ExprKind::kNew: return New(e.at, e.text, e.args, out);
      case ExprKind::kUnary: return Unary(e, out);
      case ExprKind::kBinary: return Binary(e, out);
      case ExprKind::kName:
      case ExprKind::kMember: {
        if (!(e.kind == ExprKind::kName ? Name(e, out) : Member(e, out, statement))) return false;
        if (out->type == Type::kNone && !statement) return Fail(e.at, e.text + " gives no value");
        return true;
      }
    }
    return false;
  }

  // Evaluates from left to right and stops at the first failure. The results are copies; ByRef
  // parameters later go back to the expressions to find the variables.
  bool Arguments(const std::vector<std::unique_ptr<Expr>>& args, std::vector<Value>* values) {
    for (const auto& a : args) {
      Value v;
      if (!Evaluate(*a, &v)) return false;
      values->push_back(std::move(v));
    }
    return true;
  }

  bool Unary(const Expr& e, Value* out) {
    Value v;
    if (!Evaluate(*e.left, &v)) return false;
    if (e.text == "-") {
      // Negating as unsigned avoids signed overflow: -2147483648 has no positive counterpart in 32
      // bits and stays as it is.
      if (v.type == Type::kInteger) return *out = Value::Integer(static_cast<int32_t>(0u - static_cast<uint32_t>(v.i))), true;
      if (v.type == Type::kDouble) return *out = Value::Double(-v.d), true;
      return Fail(e.at, "cannot negate " + TypeName(v));
    }
    if (v.type == Type::kBoolean) return *out = Value::Boolean(!v.i), true;
    // For Integers Not flips the bits, so Not 0 is -1 and Not 5 is -6.
    if (v.type == Type::kInteger) return *out = Value::Integer(~v.i), true;
    return Fail(e.at, "Not needs a Boolean or an Integer, not " + TypeName(v));
  }

  // Folds ASCII letters only, then compares bytes. "ABC" equals "abc", while accented letters
  // differ between upper and lower case.
  static int Compare(const std::string& a, const std::string& b) {
    std::string x = Lower(a), y = Lower(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }

  // Turns a three-way result (-1, 0 or 1) into the answer for one operator. The last line stands
  // for ">=", the remaining operator that Binary passes in.
  static bool Ordered(const std::string& op, int c) {
    if (op == "=") return c == 0;
    if (op == "<>") return c != 0;
    if (op == "<") return c < 0;
    if (op == ">") return c > 0;
    if (op == "<=") return c <= 0;
    return c >= 0;
  }

  bool Binary(const Expr& e, Value* out) {
    const std::string& op = e.text;
    Value a, b;
    if (!Evaluate(*e.left, &a)) return false;
    if ((op == "and" || op == "or") && a.type == Type::kBoolean) {
      // Short-circuit, as the language does.
      if ((op == "and") != (a.i != 0)) return *out = a, true;
      if (!Evaluate(*e.right, &b)) return false;
      if (b.type != Type::kBoolean) return Fail(e.right->at, "And/Or needs Booleans, not " + TypeName(b));
      return *out = b, true;
    }
    if (!Evaluate(*e.right, &b)) return false;
    std::string mismatch = "cannot apply " + op + " to " + TypeName(a) + " and " + TypeName(b);
    bool integers = a.type == Type::kInteger && b.type == Type::kInteger;
    if (op == "and" || op == "or") {
      if (!integers) return Fail(e.at, mismatch);
      return *out = Value::Integer(op == "and" ? (a.i & b.i) : (a.i | b.i)), true;
    }
    if (op == "is") {
      // The same object, or both Nil; only objects compare this way.
      if (a.type != Type::kObject || b.type != Type::kObject) return Fail(e.at, mismatch);
      return *out = Value::Boolean(a.object.get() == b.object.get()), true;
    }
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      int c;
      if (a.numeric() && b.numeric()) {
        double x = a.number(), y = b.number();
        c = x < y ? -1 : x > y ? 1 : 0;
      } else if (a.type == Type::kString && b.type == Type::kString) {
        c = Compare(a.s, b.s);  // the language compares text without case
      } else if (a.type == b.type && (a.type == Type::kBoolean || a.type == Type::kColor) && (op == "=" || op == "<>")) {
        c = a.i == b.i ? 0 : 1;
      } else if (a.type == Type::kObject && b.type == Type::kObject && (op == "=" || op == "<>")) {
        c = a.object.get() == b.object.get() ? 0 : 1;
      } else {
        return Fail(e.at, mismatch);
      }
      return *out = Value::Boolean(Ordered(op, c)), true;
    }
    if (op == "+" && a.type == Type::kString && b.type == Type::kString) {
      *out = Value::String(a.s + b.s, a.s.empty() ? b.encoding : a.encoding);
      return true;
    }
    if (!a.numeric() || !b.numeric()) return Fail(e.at, mismatch);
    if (op == "\\" || op == "mod") {
      Value x, y;
      if (!Convert(a, "integer", &x) || !Convert(b, "integer", &y)) return Fail(e.at, "value out of Integer range");
      if (y.i == 0) return Fail(e.at, "division by zero");
      int64_t p = x.i, q = y.i;
      return *out = Value::Integer(static_cast<int32_t>(static_cast<uint32_t>(op == "mod" ? p % q : p / q))), true;
    }
    if (op == "/") return *out = Value::Double(a.number() / b.number()), true;
    if (op == "^") return *out = Value::Double(pow(a.number(), b.number())), true;
    if (integers) {
      uint32_t x = static_cast<uint32_t>(a.i), y = static_cast<uint32_t>(b.i);
      uint32_t r = op == "+" ? x + y : op == "-" ? x - y : x * y;  // wraps as 32-bit integers do
      return *out = Value::Integer(static_cast<int32_t>(r)), true;
    }
    double x = a.number(), y = b.number();
    return *out = Value::Double(op == "+" ? x + y : op == "-" ? x - y : x * y), true;
  }

  // ---- names: variables, the host's functions, global methods ----

  bool Name(const Expr& e, Value* out) {
    if (!e.called)
      if (Variable* v = Find(e.text)) return *out = v->value, true;
    if (const Routine* r = RoutineNamed(e.text)) return CallRoutine(e, *r, out);
    std::vector<Value> args;
    if (!Arguments(e.args, &args)) return false;
    bool handled = false;
    bool ok = HostFunction(e, args, out, &handled);
    if (handled || !ok) return ok;
    std::vector<Candidate> candidates;
    std::string lower = Lower(e.text);
    for (const host::Method& m : host::GlobalMethods()) {
      Signature s = ParseDeclaration(m.declaration);
      if (s.name == lower && m.function) candidates.push_back(Candidate{&m, Source::kGlobal, "", s});
    }
    if (candidates.empty()) return Fail(e.at, "unknown name " + e.text);
    return CallRegistered(e, nullptr, candidates, args, out);
  }

  // Lets a file argument be either a string or a folder item; other values, Nil included, give
  // false and leave the message to the caller.
  static bool PathOf(const Value& v, std::string* path) {
    if (v.type == Type::kString) return *path = v.s, true;
    if (v.type == Type::kObject && v.object.get() && host::KindOf(v.object.get()) == host::kFolderItem)
      return *path = host::PathOf(v.object.get()), true;
    return false;
  }

  static std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small. In
    // both cases the path is used as given.
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? std::string(full, n) : path;
  }

  // Writes one code as 1 to 4 bytes: six bits in each trailing byte, the rest in the first. &h20AC
  // gives E2 82 AC. Chr has already limited the code to &h10FFFF.
  static std::string Utf8(uint32_t code) {
    std::string s;
    if (code < 0x80) {
      s += static_cast<char>(code);
    } else if (code < 0x800) {
      s += static_cast<char>(0xC0 | (code >> 6));
      s += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      s += static_cast<char>(0xE0 | (code >> 12));
      s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (code >> 18));
      s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
  }

  // The first character's code: UTF-8 decoded for UTF-8 text, else the first byte.
  static int32_t FirstCode(const Value& v) {
    const std::string& s = v.s;
    // Empty text gives 0, which also keeps s[0] from being read when there is no byte.
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (v.encoding != kUtf8 || c < 0xC0) return c;
    // The first byte tells how many follow, and the mask shrinks with that number. For E2 82 AC
    // extra is 2, the mask 0x0F leaves 2, and two rounds of six bits give 0x20AC, or 8364.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // Text cut off inside a character falls back to its first byte instead of reading past the
    // end.
    if (s.size() <= static_cast<size_t>(extra)) return c;
    int32_t code = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return code;
  }

  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts the
  // characters: C3 A9 is one. Other encodings count bytes.
  static int32_t Length(const Value& v) {
    if (v.encoding != kUtf8) return static_cast<int32_t>(v.s.size());
    int32_t n = 0;
    for (char c : v.s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }

  // The byte offset of character k (counting from 0), as Len counts them; the end when there are fewer.
  static size_t CharacterOffset(const Value& v, int64_t k) {
    const std::string& s = v.s;
    if (v.encoding != kUtf8) return k < static_cast<int64_t>(s.size()) ? static_cast<size_t>(k) : s.size();
    // k falls only at bytes that start a character, since the && skips the decrement on
    // continuation bytes. In 61 C3 A9 62 with k = 2, offsets 0 and 1 bring k to 0, offset 2 is
    // skipped and the result is 3.
    for (size_t at = 0; at < s.size(); ++at)
      if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && k-- == 0) return at;
    return s.size();
  }

  // Val: the number at the start of the text (&h for hex), 0 when there is none.
  // Only digits are read: strtod and strtoul alone would also take "0x10", "inf", "nan" and signs after &h.
  static double NumberOf(const std::string& text) {
    std::string t = Trim(text);
    // Or-ing 0x20 folds H to h. The size test demands at least one character after &h; a bare "&h"
    // goes on to DecimalValue and gives 0.
    if (t.size() > 2 && t[0] == '&' && (t[1] | 0x20) == 'h') {
      size_t end = 2;
      while (end < t.size() && isxdigit(static_cast<unsigned char>(t[end]))) ++end;
      // Only the run of hex digits is passed on, so "&hFFzz" gives 255 and "&hzz", with no digit
      // at all, gives 0.
      return static_cast<double>(strtoul(t.substr(2, end - 2).c_str(), nullptr, 16));
    }
    return DecimalValue(t);
  }

  // The host's own functions. *handled tells whether the name was one of them.
  bool HostFunction(const Expr& e, const std::vector<Value>& args, Value* out, bool* handled) {
    // One row of the table below. Argument counts and the Integer and String types are checked
    // from it; the remaining checks sit in the branch for each function.
    struct Builtin {
      const char* name;
      std::vector<Type> params;
      size_t optional = 0;  // how many of the last params may be left out
    };
    static const Builtin kBuiltins[] = {
        {"getfolderitem", {Type::kString}}, {"newmemoryblock", {Type::kInteger}}, {"loadpicture", {Type::kNone}},
        {"savepicture", {Type::kObject, Type::kNone}}, {"str", {Type::kNone}}, {"val", {Type::kString}},
        {"len", {Type::kString}}, {"hex", {Type::kInteger}}, {"chr", {Type::kInteger}}, {"asc", {Type::kString}},
        {"mid", {Type::kString, Type::kInteger, Type::kInteger}, 1}, {"app", {}},
    };
    std::string name = Lower(e.text);
    const Builtin* b = nullptr;
    for (const Builtin& k : kBuiltins)
      if (name == k.name) b = &k;
    // Returning true with *handled still false means "not one of mine, no error", and Name goes on
    // to the registered methods.
    if (!b) return true;
    *handled = true;
    // Mid has three parameters, one of them optional, so it accepts 2 or 3 arguments. Past this
    // check the branches below may index a[] up to least without testing its size.
    size_t most = b->params.size(), least = most - b->optional;
    if (args.size() < least || args.size() > most)
      return Fail(e.at, e.text + " takes " + std::to_string(least) + (most > least ? " to " + std::to_string(most) : "") +
                            " argument(s), not " + std::to_string(args.size()));
    std::vector<Value> a;
    for (size_t k = 0; k < args.size(); ++k) {
      Value v = args[k];
      // A Double is accepted and truncated, so Chr(65.9) is "A". Strings, in contrast, must
      // already be strings.
      if (b->params[k] == Type::kInteger && !Convert(args[k], "integer", &v))
        return Fail(e.args[k]->at, e.text + " needs an Integer, not " + TypeName(args[k]));
      if (b->params[k] == Type::kString && args[k].type != Type::kString)
        return Fail(e.args[k]->at, e.text + " needs a String, not " + TypeName(args[k]));
      a.push_back(v);
    }
    std::string path;
    // A relative path is made absolute at this moment, so the folder item does not change its
    // meaning if the current directory does later.
    if (name == "getfolderitem") return *out = Value::Object(Ref::Adopt(host::NewFolderItem(FullPath(a[0].s)))), true;
    if (name == "newmemoryblock") {
      if (a[0].i < 0) return Fail(e.args[0]->at, "NewMemoryBlock needs a size of 0 or more");
      return *out = Value::Object(Ref::Adopt(host::NewMemoryBlock(a[0].i))), true;
    }
    if (name == "loadpicture") {
      if (!PathOf(a[0], &path)) return Fail(e.args[0]->at, "LoadPicture needs a path or a FolderItem");
      // The reference returned by ReadImage is adopted; a null one reads as Nil in the script.
      return *out = Value::Object(Ref::Adopt(ReadImage(FullPath(path).c_str()))), true;
    }
    if (name == "savepicture") {
      REALobject p = a[0].object.get();
      if (!p || host::KindOf(p) != host::kPicture) return Fail(e.args[0]->at, "SavePicture needs a Picture, not " + TypeName(a[0]));
      if (!PathOf(a[1], &path)) return Fail(e.args[1]->at, "SavePicture needs a path or a FolderItem");
      // The outcome of writing is a Boolean for the script to test; a failed write does not stop
      // the script.
      return *out = Value::Boolean(WriteImage(FullPath(path).c_str(), p)), true;
    }
    if (name == "str") {
      if (a[0].type == Type::kNone || a[0].type == Type::kObject) return Fail(e.args[0]->at, "Str needs a value, not " + TypeName(a[0]));
      return *out = Value::String(Text(a[0])), true;
    }
    if (name == "val") return *out = Value::Double(NumberOf(a[0].s)), true;
    if (name == "len") return *out = Value::Integer(Length(a[0])), true;
    if (name == "hex") return *out = Value::String(Hex(static_cast<uint32_t>(a[0].i), 1)), true;
    if (name == "chr") {
      if (a[0].i < 0 || a[0].i > 0x10FFFF) return Fail(e.args[0]->at, "Chr needs a code from 0 to &h10FFFF");
      return *out = Value::String(Utf8(static_cast<uint32_t>(a[0].i))), true;
    }
    if (name == "asc") return *out = Value::Integer(FirstCode(a[0])), true;
    if (name == "mid") {
      if (a[1].i < 1) return Fail(e.args[1]->at, "Mid needs a start of 1 or more");
      if (a.size() > 2 && a[2].i < 0) return Fail(e.args[2]->at, "Mid needs a length of 0 or more");
      // Mid counts from 1 and CharacterOffset from 0. For 61 C3 A9 62, Mid(s, 2, 1) takes offsets
      // 1 to 3, the two bytes of the middle character. A start past the end gives an empty string.
      size_t from = CharacterOffset(a[0], a[1].i - 1);
      // The end is added up in 64 bits, because a large start plus a large length can exceed an
      // Integer. The length is not negative, so to cannot fall before from.
      size_t to = a.size() > 2 ? CharacterOffset(a[0], static_cast<int64_t>(a[1].i) - 1 + a[2].i) : a[0].s.size();
      return *out = Value::String(a[0].s.substr(from, to - from), a[0].encoding), true;
    }
    // App: the one application object.
    if (!application.get()) application = Ref::Adopt(host::NewHostObject("application"));
    return *out = Value::Object(application), true;
  }

  // New ClassName, New Picture(width, height[, depth]), New MemoryBlock(size), New Window, New PopupMenu.
  bool New(Position at, const std::string& className, const std::vector<std::unique_ptr<Expr>>& argExprs, Value* out) {
    std::vector<Value> args;
    if (!Arguments(argExprs, &args)) return false;
    std::string t = Lower(className);
    // The classes made here take Integers or nothing, so the arguments are converted before the
    // class is looked at. An argument of another type is therefore reported even for an unknown
    // class.
    std::vector<int32_t> n;
    for (size_t k = 0; k < args.size(); ++k) {
      Value v;
      if (!Convert(args[k], "integer", &v)) return Fail(argExprs[k]->at, "New " + className + " needs Integers");
      n.push_back(v.i);
    }
    // Each branch calls this before reading n[], because n has exactly as many entries as there
    // are arguments.
    auto count = [&](size_t lo, size_t hi) {
      return args.size() >= lo && args.size() <= hi ? true
                                                    : Fail(at, "New " + className + " takes " + std::to_string(lo) +
                                                                   (hi > lo ? " to " + std::to_string(hi) : "") + " argument(s)");
    };
    if (t == "picture") {
      if (!count(2, 3)) return false;
      int depth = n.size() > 2 ? n[2] : 32;
      // Both the sides and the area are limited: 1 << 26 is 67108864 pixels, so 16384 by 4096 is
      // just allowed and 16384 by 4097 is refused. The product is made in 64 bits.
      if (n[0] <= 0 || n[1] <= 0 || n[0] > 16384 || n[1] > 16384 || static_cast<int64_t>(n[0]) * n[1] > (1 << 26))
        return Fail(at, "a picture needs a width and height from 1 to 16384, at most 64 megapixels");
      if (depth != 32 && depth != 8 && depth != 4 && depth != 2 && depth != 1)
        return Fail(at, "a picture's depth is 1, 2, 4, 8 or 32");
      REALpicture p = host::NewPicture(n[0], n[1], depth);
      // A new 32-bit picture starts with each pixel at 0x00FFFFFF; SetWords gets one word per
      // pixel, width times height in total.
      if (p && depth == 32) host::SetWords(p, std::vector<uint32_t>(static_cast<size_t>(n[0]) * n[1], 0x00FFFFFFu));
      return *out = Value::Object(Ref::Adopt(p)), true;
    }
    if (t == "memoryblock") {
      if (!count(1, 1)) return false;
      if (n[0] < 0) return Fail(argExprs[0]->at, "a memory block needs a size of 0 or more");
      return *out = Value::Object(Ref::Adopt(host::NewMemoryBlock(n[0]))), true;
    }
    if (t == "window" || t == "popupmenu") {
      if (!count(0, 0)) return false;
      return *out = Value::Object(Ref::Adopt(host::NewHostObject(t == "window" ? "window" : "PopupMenu"))), true;
    }
    // The fixed names above are tried first, so a registered class cannot replace them. Extension
    // classes are skipped: they add methods to a host class and have no instances of their own.
    for (const host::ClassInfo* c : host::Classes())
      if (!c->extension && Lower(c->name) == t) {
        if (!count(0, 0)) return false;
        *out = Value::Object(Ref::Adopt(host::NewInstance(c->name.c_str())));
        if (!out->object.get()) return Fail(at, "the host made no " + c->name);
        return true;
      }
    return Fail(at, "unknown class " + className);
  }

  // ---- members ----

  bool Receiver(const Expr& e, Value* self) {
    // Requires a live object on the left of the dot. After success self holds a reference, which
    // keeps the object alive while the member is used, even if the script's variable changes
    // meanwhile.
    if (!Evaluate(*e.left, self)) return false;
    if (self->type != Type::kObject) return Fail(e.at, "." + e.text + " on " + TypeName(*self) + ", which is not an object");
    if (!self->object.get()) return Fail(e.at, "." + e.text + " on Nil");
    return true;
  }

  // Registered methods of this name: the object's class chain, then the extensions of its host classes.
  std::vector<Candidate> MethodsOf(REALobject o, const std::string& name, bool classOnly) {
    // The order of this list matters, as Choose takes the first declaration that fits: methods of
    // the object's own class come before those of its superclasses, and extensions come last.
    std::vector<Candidate> found;
    std::string lower = Lower(name);
    for (const host::ClassInfo* c = host::ClassOf(o); c; c = c->super)
      for (const host::Method& m : c->methods) {
        Signature s = ParseDeclaration(m.declaration);
        if (s.name == lower) found.push_back(Candidate{&m, Source::kClass, "", s});
      }
    if (classOnly) return found;
    for (const std::string& hostClass : host::HostClassNames(o))
      for (const host::ClassInfo* c : host::Classes())
        if (c->extension && SameText(c->name, hostClass))
          for (const host::Method& m : c->methods) {
            Signature s = ParseDeclaration(m.declaration);
            if (s.name == lower) found.push_back(Candidate{&m, Source::kExtension, c->name, s});
          }
    return found;
  }

  // The nearest class that has the property wins, and *owner tells which one for the message. On
  // null *owner is left alone.
  const PropertyEntry* PropertyOf(REALobject o, const std::string& name, const host::ClassInfo** owner) {
    for (const host::ClassInfo* c = host::ClassOf(o); c; c = c->super)
      for (const PropertyEntry& p : c->properties)
        if (p.name && SameText(p.name, name)) {
          *owner = c;
          return &p;
        }
    return nullptr;
  }

  // statement: the member stands alone as a statement, where only a method may.
  bool Member(const Expr& e, Value* out, bool statement = false) {
    Value self;
    if (!Receiver(e, &self)) return false;
    REALobject o = self.object.get();
    const host::ClassInfo* owner = nullptr;
    const PropertyEntry* p = e.called ? nullptr : PropertyOf(o, e.text, &owner);
    if (p && statement) return NotAStatement(e, "a property of " + owner->name);
    if (p) return ReadProperty(o, *p, out);
    std::vector<Value> args;
    if (!Arguments(e.args, &args)) return false;
    std::vector<Candidate> candidates = MethodsOf(o, e.text, true);
    if (candidates.empty() && statement && IsHostMember(host::KindOf(o), Lower(e.text), true))
      return NotAStatement(e, "a property of " + ClassNameOf(o));
    if (candidates.empty()) {
      bool handled = false;
      bool ok = HostMember(e, o, args, nullptr, out, &handled);
      if (handled || !ok) return ok;
      candidates = MethodsOf(o, e.text, false);
    }
    if (candidates.empty()) return Fail(e.at, ClassNameOf(o) + " has no member " + e.text);
    // A method registered with a setter alone is assigned, never read.
    std::vector<Candidate> readable;
    for (Candidate& c : candidates)
      if (c.method->function) readable.push_back(std::move(c));
    if (readable.empty()) return Fail(e.at, e.text + " can only be assigned");
    return CallRegistered(e, o, readable, args, out);
  }

  // A value standing alone where a statement must do something.
  bool NotAStatement(const Expr& e, const std::string& what) {
    return Fail(e.at, e.text + " is " + what + ": expected a call or an assignment");
  }

  bool AssignMember(const Expr& e, const Value& value, Position valueAt) {
    Value self;
    if (!Receiver(e, &self)) return false;
    REALobject o = self.object.get();
    const host::ClassInfo* owner = nullptr;
    const PropertyEntry* p = e.called ? nullptr : PropertyOf(o, e.text, &owner);
    if (p) {
      // A property without a setter is reported here; the search does not continue to a method of
      // the same name.
      if (!p->setter) return Fail(e.at, "property " + std::string(p->name) + " of " + owner->name + " is read-only");
      Value v;
      std::string type = Lower(p->type);
      if (!Convert(value, type, &v))
        return Fail(valueAt, "cannot assign " + TypeName(value) + " to " + p->name + " (" + p->type + ")");
      if (v.type == Type::kString) {
        // The host string exists just for this call: it is made, passed to Set, and our reference
        // released right after.
        REALstring s = host::NewString(v.s, v.encoding);
        host::Set(o, p->name, host::Arg(s));
        host::Release(s);
      } else if (type == "single" && p->setter == StandardAccessor) {
        // The host stores a Single field's four bytes as they are (a setter function gets the number).
        float f = static_cast<float>(v.d);
        uint32_t bits;
        memcpy(&bits, &f, 4);
        host::Set(o, p->name, host::Arg(bits));
      } else {
        host::Set(o, p->name, ToArg(v));
      }
      return true;
    }
    std::vector<Value> args;
    if (!Arguments(e.args, &args)) return false;
    std::vector<Candidate> candidates;
    // Only declarations with a setter can take a value. Extensions are included at this point,
    // before the host's built-in members are tried, which differs from the order in Member.
    for (Candidate& c : MethodsOf(o, e.text, false))
      if (c.method->setter) candidates.push_back(std::move(c));
    if (candidates.empty()) {
      bool handled = false;
      Value ignored;
      // A non-null fifth argument tells HostMember to assign instead of read; ignored merely fills
      // the result parameter.
      bool ok = HostMember(e, o, args, &value, &ignored, &handled);
      if (handled || !ok) return ok;
      return Fail(e.at, ClassNameOf(o) + " has no property or assignable method " + e.text);
    }
    return AssignRegistered(e, o, candidates, args, value, valueAt);
  }

  bool ReadProperty(REALobject o, const PropertyEntry& p, Value* out) {
    host::Value v = host::Get(o, p.name);
    std::string type = Lower(p.type);
    // A standard accessor reads the field directly, which changes two things: a single arrives as
    // its four raw bytes, and an object or string is still owned by the field.
    bool standard = p.getter == StandardAccessor;
    if (standard && type == "single") {
      float f;
      // The bits are copied, not converted: casting the word to float would turn the pattern
      // 0x3F800000 into a large number instead of 1.0.
      uint32_t w = v.word();
      memcpy(&f, &w, 4);
      v.dbl = f;
    }
    // The host reads a field itself without handing a reference over; a getter function hands its result over.
    return Result(type, v, !standard, out);
  }

  static bool IsObjectType(const std::string& type) {
    static const char* const kHostTypes[] = {"picture", "memoryblock", "folderitem", "graphics", "object",
                                             "window",  "application", "popupmenu"};
    for (const char* h : kHostTypes)
      if (type == h) return true;
    // Registered classes count as types too, except extensions. The list is read on each call, so
    // classes registered later are found.
    for (const host::ClassInfo* c : host::Classes())
      if (!c->extension && Lower(c->name) == type) return true;
    return false;
  }

  // A declared result as a value; handedOver: the reference is ours to release. A type this runner does
  // not know reads as an Integer rather than as a reference it might release.
  static bool Result(const std::string& type, const host::Value& v, bool handedOver, Value* out) {
    // An empty type is a declaration without a result and yields kNone, which Evaluate accepts
    // only from a statement.
    if (type.empty()) return *out = Value(), true;
    if (type == "integer") return *out = Value::Integer(v.integer()), true;
    if (type == "boolean") return *out = Value::Boolean(v.boolean()), true;
    if (type == "color") return *out = Value::Color(v.word()), true;
    if (type == "double" || type == "single") return *out = Value::Double(v.dbl), true;
    if (type != "string" && !IsObjectType(type)) return *out = Value::Integer(v.integer()), true;
    if (type == "string") {
      // The bytes are copied into the Value before the host string is released. A null string
      // reads as empty UTF-8 text.
      REALstring s = v.string();
      *out = Value::String(host::Bytes(s), s ? host::Encoding(s) : kUtf8);
      if (handedOver && s) host::Release(s);
      return true;
    }
    *out = Value::Object(handedOver ? Ref::Adopt(v.object()) : Ref::Share(v.object()));
    return true;
  }

  // Objects are lent, not handed over, so the Value must outlive the call. Strings must not come
  // here, as they would be passed as the unused integer field; callers turn them into host strings
  // first.
  static host::Arg ToArg(const Value& v) {
    switch (v.type) {
      case Type::kDouble: return host::Arg(v.d);
      case Type::kObject: return host::Arg(v.object.get());
      default: return host::Arg(static_cast<uint32_t>(v.i));
    }
  }

  // ---- calls of registered methods ----

  static std::string Types(const std::vector<Value>& args) {
    std::string s = "(";
    for (size_t k = 0; k < args.size(); ++k) s += (k ? ", " : "") + TypeName(args[k]);
    return s + ")";
  }

  static std::string Quoted(const std::vector<Candidate>& candidates) {
    std::string s;
    for (size_t k = 0; k < candidates.size(); ++k) s += (k ? ", \"" : "\"") + candidates[k].method->declaration + "\"";
    return s;
  }

  // Whether the arguments fit a declaration: by-value ones convert, by-reference ones are variables of the type.
  bool Fits(const Candidate& c, const std::vector<std::unique_ptr<Expr>>& exprs, const std::vector<Value>& args,
            std::vector<Value>* converted) {
    // The count must match exactly, as declarations have no optional parameters here. This also
    // lets the loop index both lists with k.
    if (c.signature.params.size() != args.size()) return false;
    converted->clear();
    for (size_t k = 0; k < args.size(); ++k) {
      const Param& p = c.signature.params[k];
      Value v;
      // ByRef allows no conversion: the callee writes a value of the declared type into the slot,
      // so an Integer variable does not fit a ByRef Double. An expression such as x + 1 has no
      // place to write to and does not fit either.
      if (p.byref) {
        const Expr& a = *exprs[k];
        Variable* var = a.kind == ExprKind::kName && !a.called ? Find(a.text) : nullptr;
        if (!var || var->type != p.type) return false;
      } else if (!Convert(args[k], p.type, &v)) {
        return false;
      }
      // For a ByRef parameter an empty Value goes in, so that converted keeps the same indexes as
      // the parameters.
      converted->push_back(std::move(v));
    }
    return true;
  }

  // Takes the first declaration that fits, not the closest: an Integer argument also fits a Double
  // parameter, so the order of the candidates decides. *chosen points into candidates, which must
  // live as long as it is used.
  bool Choose(const Expr& e, const std::vector<Candidate>& candidates, const std::vector<Value>& args,
              const Candidate** chosen, std::vector<Value>* converted) {
    for (const Candidate& c : candidates)
      if (Fits(c, e.args, args, converted)) return *chosen = &c, true;
    // Only for the message: declarations with the right number of parameters are the ones worth
    // showing, and if there are none the count itself was the mistake.
    std::vector<Candidate> sameCount;
    for (const Candidate& c : candidates)
      if (c.signature.params.size() == args.size()) sameCount.push_back(c);
    if (sameCount.empty())
      return Fail(e.at, "no declaration of " + e.text + " takes " + std::to_string(args.size()) + " argument(s): " +
                            Quoted(candidates));
    return Fail(e.at, "arguments " + Types(args) + " do not fit " + Quoted(sameCount) + ByRefHint(sameCount[0]));
  }

  static std::string ByRefHint(const Candidate& c) {
    for (const Param& p : c.signature.params)
      if (p.byref) return " (ByRef arguments are variables of the declared type)";
    return "";
  }

  // Host arguments for a chosen declaration; ByRef ones point at slots that hold the variables' values.
  struct Call {
    // The members belong together: args points at the strings and slots below, so a Call must stay
    // in place until the host has returned.
    std::vector<host::Arg> args;
    std::vector<REALstring> strings;  // made for the call, released after it
    std::deque<uint64_t> slots;       // ByRef storage, 8 bytes each
    std::vector<std::pair<Variable*, uint64_t*>> byref;
    ~Call() {
      for (REALstring s : strings) host::Release(s);
    }
  };

  // Must follow a successful Choose with the same declaration. It moves object references out of
  // ByRef variables, so WriteBack has to run afterwards; a return in between would leave those
  // variables Nil.
  void Prepare(const Candidate& c, const std::vector<std::unique_ptr<Expr>>& exprs, std::vector<Value>& values,
               Call* call) {
    for (size_t k = 0; k < values.size(); ++k) {
      const Param& p = c.signature.params[k];
      if (!p.byref) {
        if (values[k].type == Type::kString) {
          call->strings.push_back(host::NewString(values[k].s, values[k].encoding));
          call->args.push_back(host::Arg(call->strings.back()));
        } else {
          call->args.push_back(ToArg(values[k]));
        }
        continue;
      }
      // Cannot be null: Fits accepted this argument only because Find returned a variable of the
      // declared type.
      Variable* var = Find(exprs[k]->text);
      // A variable given to several ByRef parameters is one place, as the host passes its address to each.
      uint64_t* shared = nullptr;
      for (const auto& [held, place] : call->byref)
        if (held == var) shared = place;
      if (shared) {
        call->args.push_back(host::Arg::ByRef(shared));
        continue;
      }
      // slots is a deque for the sake of the pointer taken next: further slots do not move this
      // one. Starting from 0 keeps the upper bytes clear when only four are stored.
      call->slots.push_back(0);
      uint64_t* slot = &call->slots.back();
      const Value& v = var->value;
      if (p.type == "double") {
        memcpy(slot, &v.d, 8);
      } else if (p.type == "single") {
        float f = static_cast<float>(v.d);
        memcpy(slot, &f, 4);
      } else if (p.type == "string") {
        // The callee releases what the variable held and stores its own.
        *slot = reinterpret_cast<uintptr_t>(host::NewString(v.s, v.encoding));
      } else if (v.type == Type::kObject) {
        *slot = reinterpret_cast<uintptr_t>(var->value.object.release());
      } else {
        *slot = static_cast<uint32_t>(v.i);
      }
      // Recorded for WriteBack, and for the search above when the same variable comes up again: in
      // Swap(x, x) both parameters get one slot, which is written back once.
      call->byref.push_back(std::make_pair(var, slot));
      call->args.push_back(host::Arg::ByRef(slot));
    }
  }

  // Stores what the callee left in each ByRef slot back into its variable.
  static void WriteBack(Call* call) {
    // Each variable gives its own type to decode by, which Fits made equal to the declared one.
    for (auto& [var, slot] : call->byref) {
      const std::string& type = var->type;
      // Strings and objects are taken from this low word as well, which relies on pointers of four
      // bytes.
      uint32_t word = static_cast<uint32_t>(*slot);
      if (type == "double") {
        double d;
        memcpy(&d, slot, 8);
        var->value = Value::Double(d);
      } else if (type == "single") {
        float f;
        memcpy(&f, slot, 4);
        var->value = Value::Double(f);
      } else if (type == "string") {
        REALstring s = reinterpret_cast<REALstring>(static_cast<uintptr_t>(word));
        var->value = Value::String(host::Bytes(s), s ? host::Encoding(s) : kUtf8);
        // The bytes have been copied, so the reference that the callee left in the slot is dropped
        // here. Objects instead keep theirs: the last branch adopts it into the variable.
        if (s) host::Release(s);
      } else if (type == "integer") {
        var->value = Value::Integer(static_cast<int32_t>(word));
      } else if (type == "boolean") {
        // Only the low byte counts for a Boolean; whatever stands in the other three is ignored.
        var->value = Value::Boolean((word & 0xFF) != 0);
      } else if (type == "color") {
        var->value = Value::Color(word);
      } else {
        var->value = Value::Object(Ref::Adopt(reinterpret_cast<REALobject>(static_cast<uintptr_t>(word))));
      }
    }
  }

  bool CallRegistered(const Expr& e, REALobject self, const std::vector<Candidate>& candidates,
                      const std::vector<Value>& args, Value* out) {
    const Candidate* c = nullptr;
    std::vector<Value> converted;
    if (!Choose(e, candidates, args, &c, &converted)) return false;
    Call call;
    Prepare(*c, e.args, converted, &call);
    const char* declaration = c->method->declaration.c_str();
    lastDeclaration = declaration;
    host::Value v;
    switch (c->source) {
      case Source::kClass: v = host::Call(self, declaration, call.args); break;
      case Source::kExtension: v = host::CallExtension(c->hostClass.c_str(), self, declaration, call.args); break;
      case Source::kGlobal: v = host::CallGlobal(declaration, call.args); break;
    }
    WriteBack(&call);
    return Result(c->signature.result, v, true, out) && !yieldFailed;
  }

  bool AssignRegistered(const Expr& e, REALobject self, const std::vector<Candidate>& candidates,
                        const std::vector<Value>& args, const Value& value, Position valueAt) {
    const Candidate* c = nullptr;
    std::vector<Value> converted;
    if (!Choose(e, candidates, args, &c, &converted)) return false;
    Value v;
    if (!Convert(value, c->signature.result, &v))
      return Fail(valueAt, "cannot assign " + TypeName(value) + " to \"" + c->method->declaration + "\"");
    Call call;
    Prepare(*c, e.args, converted, &call);
    lastDeclaration = c->method->declaration;
    if (v.type == Type::kString) {
      call.strings.push_back(host::NewString(v.s, v.encoding));
      host::Assign(self, c->method->declaration.c_str(), call.args, host::Arg(call.strings.back()));
    } else {
      host::Assign(self, c->method->declaration.c_str(), call.args, ToArg(v));
    }
    WriteBack(&call);
    return !yieldFailed;
  }

  // ---- members of the host's own objects ----

  // The members the stand-in host gives its own objects (name in lower case). All but a folder item's
  // Child and CreateAsFolder are values: properties, or readers like Pixel and Byte.
  static bool IsHostMember(host::Kind kind, const std::string& name, bool valuesOnly = false) {
    static const char* const kPictureMembers[] = {"width", "height", "depth", "graphics", "pixel"};
    static const char* const kBlockMembers[] = {"size", "byte", "short", "ushort", "long", "single", "double", "stringvalue"};
    static const char* const kItemMembers[] = {"absolutepath", "name", "exists", "directory", "child", "createasfolder"};
    if (kind == host::kFolderItem && (name == "child" || name == "createasfolder")) return !valuesOnly;
    bool known = false;
    if (kind == host::kPicture)
      for (const char* m : kPictureMembers) known = known || name == m;
    if (kind == host::kMemoryBlock)
      for (const char* m : kBlockMembers) known = known || name == m;
    if (kind == host::kFolderItem)
      for (const char* m : kItemMembers) known = known || name == m;
    return known;
  }

  // Reads (assigned == nullptr) or assigns a member of a picture, memory block or folder item.
  // *handled tells whether the object's kind has a member of that name.
  bool HostMember(const Expr& e, REALobject o, const std::vector<Value>& args, const Value* assigned, Value* out,
                  bool* handled) {
    std::string name = Lower(e.text);
    host::Kind kind = host::KindOf(o);
    if (!IsHostMember(kind, name)) return true;
    *handled = true;
    if (kind == host::kFolderItem && (name == "child" || name == "createasfolder")) return ItemAction(e, o, args, assigned, out);
    std::vector<int32_t> n;
    for (const Value& a : args) {
      Value v;
      if (!Convert(a, "integer", &v)) return Fail(e.at, e.text + " needs Integer arguments, not " + TypeName(a));
      n.push_back(v.i);
    }
    auto arity = [&](size_t count) {
      return n.size() == count || Fail(e.at, e.text + " takes " + std::to_string(count) + " argument(s)");
    };
    auto readOnly = [&]() { return assigned ? Fail(e.at, e.text + " is read-only") : true; };
    if (kind == host::kPicture) {
      if (name == "width" || name == "height" || name == "depth") {
        if (!arity(0) || !readOnly()) return false;
        int v = name == "width" ? host::Width(o) : name == "height" ? host::Height(o) : host::Depth(o);
        return *out = Value::Integer(v), true;
      }
      if (name == "graphics") {
        if (!arity(0) || !readOnly()) return false;
        return *out = Value::Object(Ref::Adopt(host::GraphicsOf(o))), true;
      }
      if (name == "pixel") {
        if (!arity(2)) return false;
        if (n[0] < 0 || n[1] < 0 || n[0] >= host::Width(o) || n[1] >= host::Height(o))
          return Fail(e.at, "pixel " + std::to_string(n[0]) + ", " + std::to_string(n[1]) + " is outside the picture");
        if (!assigned) return *out = Value::Color(host::Colour(o, n[0], n[1])), true;
        Value c;
        if (!Convert(*assigned, "color", &c)) return Fail(e.at, "a pixel takes a Color, not " + TypeName(*assigned));
        if (host::Depth(o) != 32) return Fail(e.at, "pixels are assigned on 32-bit pictures only");
        host::SetRaw(o, n[0], n[1], static_cast<uint32_t>(c.i));
        return true;
      }
    }
    if (kind == host::kMemoryBlock) {
      // Offsets are checked against the block's size; the host's memory blocks are little-endian.
      int width = name == "byte" ? 1 : name == "short" || name == "ushort" ? 2 : name == "long" || name == "single" ? 4
                  : name == "double" ? 8 : 0;
      if (name == "size") {
        if (!arity(0) || !readOnly()) return false;
        return *out = Value::Integer(host::BlockSize(o)), true;
      }
      if (width || name == "stringvalue") {
        bool text = name == "stringvalue";
        if (!arity(text ? 2 : 1)) return false;
        if (text && assigned) return Fail(e.at, "StringValue is read-only here");
        int64_t size = host::BlockSize(o), offset = n[0], count = text ? n[1] : width;
        uint8_t* data = host::BlockData(o);
        if (offset < 0 || count < 0 || offset + count > size || !data)
          return Fail(e.at, "bytes " + std::to_string(offset) + " to " + std::to_string(offset + count - 1) +
                                " are outside the memory block of " + std::to_string(size) + " bytes");
        uint8_t* at = data + offset;
        if (text) return *out = Value::String(std::string(reinterpret_cast<char*>(at), static_cast<size_t>(count)), 0xFFFF), true;
        if (assigned) return StoreBytes(e, name, at, *assigned);
        if (name == "double") {
          double d;
          memcpy(&d, at, 8);
          return *out = Value::Double(d), true;
        }
        if (name == "single") {
          float f;
          memcpy(&f, at, 4);
          return *out = Value::Double(f), true;
        }
        uint32_t w = 0;
        memcpy(&w, at, width);
        int32_t v = name == "short" ? static_cast<int16_t>(w) : static_cast<int32_t>(w);
        return *out = Value::Integer(v), true;
      }
    }
    // A folder item's members.
    if (!arity(0) || !readOnly()) return false;
    std::string path = host::PathOf(o);
    if (name == "absolutepath") return *out = Value::String(path), true;
    if (name == "name") return *out = Value::String(path.substr(path.find_last_of("\\/") + 1)), true;
    DWORD attributes = GetFileAttributesA(path.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    return *out = Value::Boolean(name == "exists" ? exists : exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)), true;
  }

  // f.Child(name): the item of that name inside the folder f; f.CreateAsFolder: makes the folder (nothing
  // happens when it cannot be made, as the host's does; Exists tells).
  bool ItemAction(const Expr& e, REALobject o, const std::vector<Value>& args, const Value* assigned, Value* out) {
    bool child = Lower(e.text) == "child";
    if (assigned) return Fail(e.at, e.text + " cannot be assigned");
    if (args.size() != (child ? 1u : 0u)) return Fail(e.at, e.text + " takes " + (child ? "1 argument" : "no arguments"));
    std::string path = host::PathOf(o);
    if (!child) return CreateDirectoryA(path.c_str(), nullptr), true;
    if (args[0].type != Type::kString) return Fail(e.args[0]->at, "Child needs a String, not " + TypeName(args[0]));
    bool separated = !path.empty() && (path.back() == '\\' || path.back() == '/');
    return *out = Value::Object(Ref::Adopt(host::NewFolderItem(path + (separated ? "" : "\\") + args[0].s))), true;
  }

  // The caller must have checked that the bytes at this address, as many as the name stands for,
  // lie inside the block.
  bool StoreBytes(const Expr& e, const std::string& name, uint8_t* at, const Value& assigned) {
    if (name == "double" || name == "single") {
      Value v;
      if (!Convert(assigned, "double", &v)) return Fail(e.at, e.text + " takes a number, not " + TypeName(assigned));
      if (name == "double") return memcpy(at, &v.d, 8), true;
      float f = static_cast<float>(v.d);
      return memcpy(at, &f, 4), true;
    }
    Value v;
    if (!Convert(assigned, "integer", &v)) return Fail(e.at, e.text + " takes an Integer, not " + TypeName(assigned));
    uint32_t w = static_cast<uint32_t>(v.i);
    // Stores the low bytes and drops the rest without an error: 300 is 0x12C, so as a byte it
    // becomes 0x2C, or 44. Signed and unsigned shorts store alike and differ only when read.
    memcpy(at, &w, name == "byte" ? 1 : name == "long" ? 4 : 2);
    return true;
  }
};

Runner::Runner(std::function<void(const std::string&)> print) : state_(new State) { state_->print = std::move(print); }
// Clears first, so that the variables are released in the order Clear sets and not in that of the
// deque's destructor.
Runner::~Runner() { Clear(); }

bool Runner::Run(const Program& program, Error* error) {
  *error = Error();
  State& st = *state_;
  st.error = error;
  st.flow = Flow::kNormal;
  st.yieldFailed = false;
  st.stackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  for (const Routine& r : program.routines) st.routines.emplace(Lower(r.name), &r);
  st.yield = st.RoutineNamed("yield");
  // The routines and the hook last as long as this call; the variables stay until Clear.
  struct Session {
    State& st;
    explicit Session(State& s) : st(s) {
      if (st.yield) host::SetYieldHook([this] { st.OnYield(); });
    }
    ~Session() {
      if (st.yield) host::SetYieldHook(std::function<void()>());
      st.yield = nullptr;
      st.routines.clear();
      st.stackTop = 0;
    }
  } session(st);
  for (const Stmt& s : program.statements) {
    if (!st.Statement(s)) return false;
    if (st.flow != Flow::kNormal) break;  // a Return at the top level ends the script
  }
  st.flow = Flow::kNormal;
  return true;
}

// Evaluates one expression and keeps it as a variable, as Dim with a value would. The name is
// declared last, so a failure before that adds no variable.
bool Runner::Define(const std::string& name, const std::string& type, const Expr& value, Error* error) {
  *error = Error();
  state_->error = error;
  std::string t;
  if (!state_->KnownType(type, &t)) return state_->Fail(value.at, "unknown type " + type);
  Value v, converted;
  if (!state_->Evaluate(value, &v)) return false;
  if (!State::Convert(v, t, &converted)) return state_->Fail(value.at, "the result is " + TypeName(v) + ", not " + type);
  return state_->Declare(value.at, name, type, std::move(converted));
}

// Takes a reference of its own, so the caller keeps and still has to release theirs.
void Runner::DefineObject(const std::string& name, const std::string& type, REALobject object) {
  Error ignored;
  state_->error = &ignored;
  state_->Declare(Position(), name, type, Value::Object(Ref::Share(object)));
}

// The pointer is borrowed: it stays good while the variable holds the object, and a caller who
// needs it longer must retain it. An unknown name, a value of another type and Nil all give null.
REALobject Runner::ObjectOf(const std::string& name) const {
  Variable* v = state_->Find(name);
  return v && v->value.type == Type::kObject ? v->value.object.get() : nullptr;
}

const std::string& Runner::LastDeclaration() const { return state_->lastDeclaration; }

Position Runner::Running() const { return state_->running; }

void Runner::Clear() {
  // Newest first, as closing scopes would.
  while (!state_->variables.empty()) state_->variables.pop_back();
  state_->scopes.clear();
  state_->frames.clear();
  state_->application = Ref();
}

}  // namespace script
