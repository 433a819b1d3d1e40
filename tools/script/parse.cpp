// The scanner reads one token ahead; the parser descends by precedence. Both stop at the first error.
#include "parse.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace script {
namespace {

// Blocks and parentheses deeper than this are refused rather than recursed into.
const int kMaxDepth = 200;

// Line ends are tokens of their own because they finish statements; spaces and comments produce no
// token.
enum class Tok { kEnd, kLine, kName, kInteger, kDouble, kString, kColor, kSymbol };

// One token with its position. The kind decides which fields carry meaning: integer also holds a
// colour, while text and lower are both filled for a name. The scanner resets the whole struct
// before each read, so nothing is left over from the previous token.
struct Token {
  Tok kind = Tok::kEnd;
  Position at;
  std::string text;  // name as written, string contents, or the symbol ("<=", "(", ...)
  std::string lower;  // name in lower case
  int32_t integer = 0;
  double number = 0;
  bool onlyNegated = false;  // 2147483648: an Integer after a minus, else a Double
};

// These tests compare plain ASCII ranges instead of using ctype.h, so the locale has no influence
// and a negative char is simply outside every range.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
// Requires a character that IsHex accepts. Setting bit 0x20 folds a capital to lower case: 'B'
// becomes 'b', which gives 1 + 10 = 11.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Expects the lower-case form. These words are refused as names of variables, types, parameters
// and routines, but Postfix accepts them as member names after a '.'.
bool IsKeyword(const std::string& lower) {
  static const char* const kKeywords[] = {
      "dim", "as",  "new", "if",  "then",  "else",  "elseif", "end",   "endif",  "for",      "to",     "step",
      "next", "print", "and", "or", "not", "mod", "true", "false", "nil", "rem", "sub", "function", "return",
      "exit", "while", "wend", "do", "loop", "until", "byref", "byval", "call", "downto", "is"};
  for (const char* k : kKeywords)
    if (lower == k) return true;
  return false;
}

// Cuts the text into tokens on demand. It keeps only a cursor into the caller's buffer, so that
// buffer must outlive the scanner; it need not end in a zero byte, since reads are checked against
// end_.
class Scanner {
 public:
  Scanner(const char* text, size_t length) : p_(text), end_(text + length) {}

  // Reads the next token into *t; false (with *error) on a malformed one.
  bool Next(Token* t, Error* error) {
    *t = Token();
    // Comments are skipped up to the line break but not past it, so a line with a trailing comment
    // still yields the kLine that ends its statement.
    SkipSpaceAndComments();
    t->at = Here();
    // The cursor stays put at the end, so asking again gives kEnd again.
    if (p_ == end_) return t->kind = Tok::kEnd, true;
    char c = *p_;
    if (c == '\n' || c == '\r') {
      // CR LF counts as one line end; a lone CR or a lone LF counts as one too. Without this step,
      // line numbers in messages would run at double speed for CR LF text.
      if (c == '\r' && p_ + 1 < end_ && p_[1] == '\n') ++p_;
      ++p_;
      ++line_;
      lineStart_ = p_;
      t->kind = Tok::kLine;
      return true;
    }
    if (IsNameStart(c)) {
      const char* start = p_;
      while (p_ < end_ && IsNameChar(*p_)) ++p_;
      t->kind = Tok::kName;
      t->text.assign(start, p_);
      t->lower = Lower(t->text);
      // Rem is a comment only as a whole word, so "remark" remains a name. The nested call goes
      // one level deep at most, because the cursor now stands at a line break or at the end. The
      // parser never sees Rem, not even after a '.'.
      if (t->lower == "rem") return SkipToLineEnd(), Next(t, error);
      return true;
    }
    if (IsDigit(c)) return Number(t, error);
    if (c == '"') return String(t, error);
    if (c == '&') return Prefixed(t, error);
    // The two-character symbols must come first, since the first match wins: with "<" ahead of
    // "<=", the text "<=" would be read as two tokens.
    static const char* const kSymbols[] = {"<>", "<=", ">=", "+", "-", "*", "/", "\\", "^", "=", "<", ">", "(", ")", ",", "."};
    for (const char* s : kSymbols) {
      size_t n = strlen(s);
      // The length is checked before memcmp so that a two-character symbol is not compared past
      // the end of the text.
      if (static_cast<size_t>(end_ - p_) >= n && memcmp(p_, s, n) == 0) {
        t->kind = Tok::kSymbol;
        t->text = s;
        p_ += n;
        return true;
      }
    }
    return Fail(error, t->at, Describe(c));
  }

 private:
  Position Here() const {
    Position at;
    at.line = line_;
    // Columns start at 1 and count bytes, so a tab counts as one and a character of several bytes
    // counts as several.
    at.column = static_cast<int>(p_ - lineStart_) + 1;
    return at;
  }

  static bool Fail(Error* error, Position at, const std::string& message) {
    error->at = at;
    error->message = message;
    return false;
  }

  // Visible ASCII is quoted as it is and any other byte is shown in hex, so that a message holds
  // no control or partial characters. Byte 0xE9 gives 14 and 9, written "0xE9".
  static std::string Describe(char c) {
    // A plain char may be signed; shifting a negative value would give an index outside kHex.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("unexpected character '") + c + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("unexpected byte 0x") + kHex[u >> 4] + kHex[u & 15];
  }

  void SkipToLineEnd() {
    while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
  }

  void SkipSpaceAndComments() {
    // Loops because "//" or an apostrophe may follow blanks. After a comment the cursor is at a
    // line break or the end, so the next round returns.
    for (;;) {
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
      if (p_ < end_ && *p_ == '\'') {
        SkipToLineEnd();
      } else if (end_ - p_ >= 2 && p_[0] == '/' && p_[1] == '/') {
        SkipToLineEnd();
      } else {
        return;
      }
    }
  }

  // Reads digits, then an optional fraction and exponent, and settles between Integer and Double.
  // "12" is an Integer, "12.0" and "12e0" are Doubles.
  bool Number(Token* t, Error* error) {
    const char* start = p_;
    bool real = false;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    // The point belongs to the number only if a digit follows; otherwise it is left to be read as
    // the "." symbol.
    if (p_ + 1 < end_ && *p_ == '.' && IsDigit(p_[1])) {
      real = true;
      ++p_;
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      // Looks ahead with q and moves the cursor only once a digit of the exponent is certain. In
      // "2e+" the cursor stays on the 'e', and the check below then reports a number running into
      // a name.
      const char* q = p_ + 1;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (q < end_ && IsDigit(*q)) {
        real = true;
        p_ = q;
        while (p_ < end_ && IsDigit(*p_)) ++p_;
      }
    }
    if (p_ < end_ && IsNameChar(*p_)) return Fail(error, Here(), "a number runs into a name");
    std::string digits(start, p_);
    if (real) {
      t->kind = Tok::kDouble;
      t->number = DecimalValue(digits);
      return true;
    }
    int64_t v = 0;
    for (char d : digits) {
      // v cannot overflow 64 bits: the loop leaves as soon as it passes 2147483648, so it is
      // multiplied by ten only while it is at or below that.
      v = v * 10 + (d - '0');
      if (v > 2147483648LL) {
        // Beyond 32 bits an integer literal is a Double, as in the host's language.
        t->kind = Tok::kDouble;
        t->number = DecimalValue(digits);
        return true;
      }
    }
    t->kind = Tok::kInteger;
    // 2147483648 is one above the largest int32. Its bits are stored as the smallest Integer, and
    // the flag lets the parser choose once it knows whether a minus came before.
    t->onlyNegated = v == 2147483648LL;
    t->integer = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }

  // "text", where "" stands for one quote; ends on the same line.
  bool String(Token* t, Error* error) {
    ++p_;
    for (;;) {
      // Reported at the opening quote rather than where the line stops, since that is where the
      // string began.
      if (p_ == end_ || *p_ == '\n' || *p_ == '\r') return Fail(error, t->at, "unterminated string");
      if (*p_ == '"') {
        // A doubled quote adds one quote and reading goes on: the source \"a\"\"b\" gives the
        // four-step result a, quote, b and then the end.
        if (p_ + 1 < end_ && p_[1] == '"') {
          t->text += '"';
          p_ += 2;
          continue;
        }
        ++p_;
        break;
      }
      t->text += *p_++;
    }
    t->kind = Tok::kString;
    return true;
  }

  // &hFFFF (up to 8 hex digits) and &cRRGGBB (exactly 6).
  bool Prefixed(Token* t, Error* error) {
    // Bit 0x20 folds the letter's case, so &H and &C work too. An '&' at the very end gives 0,
    // which matches neither letter.
    char kind = p_ + 1 < end_ ? static_cast<char>(p_[1] | 0x20) : 0;
    if (kind != 'h' && kind != 'c') return Fail(error, t->at, "'&' must begin &h or &c");
    p_ += 2;
    const char* start = p_;
    uint32_t v = 0;
    while (p_ < end_ && IsHex(*p_)) {
      // Checked before a ninth digit is shifted in, so the value stays within 32 bits and no
      // leading digit is lost.
      if (p_ - start == 8) return Fail(error, t->at, "too many hex digits");
      v = (v << 4) | static_cast<uint32_t>(HexValue(*p_++));
    }
    if (p_ < end_ && IsNameChar(*p_)) return Fail(error, Here(), "not a hex digit");
    size_t count = static_cast<size_t>(p_ - start);
    if (kind == 'c' && count != 6) return Fail(error, t->at, "a colour needs six hex digits: &cRRGGBB");
    if (count == 0) return Fail(error, t->at, "&h needs hex digits");
    t->kind = kind == 'c' ? Tok::kColor : Tok::kInteger;
    // The bits are kept as they are, so &hFFFFFFFF is the Integer -1. Unlike a decimal 2147483648,
    // &h80000000 is a negative Integer without needing a minus.
    t->integer = static_cast<int32_t>(v);
    return true;
  }

  const char* p_;
  const char* end_;
  // Initialised from p_, which works because p_ is declared earlier and members are initialised in
  // order of declaration.
  const char* lineStart_ = p_;
  int line_ = 1;
};

// Recursive descent over one current token, tok_. Methods expect tok_ to be the first token of
// what they read and leave it on the first token after. They return false once an error is
// recorded, and callers must pass that on at once, since state such as depth_ is not restored on
// failure.
class Parser {
 public:
  Parser(const char* text, size_t length, Error* error) : scanner_(text, length), error_(error) {}

  // Loads the first token; it must succeed before Program or Alone is called, as both look at tok_
  // straight away.
  bool Start() { return Advance(); }

  // Top-level statements with the Subs and Functions among them.
  bool Program(script::Program* program) {
    for (;;) {
      // Each round appends to the same list, so top-level statements before, between and after
      // routines form one sequence in source order.
      if (!Block(&program->statements)) return false;
      if (tok_.kind == Tok::kEnd) break;
      if (!IsName("sub") && !IsName("function")) return Stray();
      Routine r;
      if (!Declaration(&r)) return false;
      program->routines.push_back(std::move(r));
      if (!EndOfLine()) return false;
    }
    // Done last because a Yield may call routines that are declared further down.
    return YieldIsNotReentered(*program);
  }

  // One expression and nothing after it but line ends.
  bool Alone(std::unique_ptr<Expr>* expr) {
    // Line ends are allowed after the expression but not before it: a leading one is reported as a
    // missing value.
    if (!Expression(expr)) return false;
    while (tok_.kind == Tok::kLine)
      if (!Advance()) return false;
    if (tok_.kind != Tok::kEnd) return Fail(tok_.at, "unexpected " + Describe());
    return true;
  }

 private:
  bool Fail(Position at, const std::string& message) {
    // Depends on Parse and ParseExpression clearing *error first; an old message left in it would
    // hide the new one.
    if (!error_->message.empty()) return false;  // keep the first error
    error_->at = at;
    error_->message = message;
    return false;
  }

  // Overwrites tok_, so a position or text that is needed later must be copied before this call.
  bool Advance() { return scanner_.Next(&tok_, error_); }
  // The word must be passed in lower case, as it is compared with the folded form of the token.
  bool IsName(const char* lower) const { return tok_.kind == Tok::kName && tok_.lower == lower; }
  bool IsSymbol(const char* s) const { return tok_.kind == Tok::kSymbol && tok_.text == s; }
  bool AtLineEnd() const { return tok_.kind == Tok::kLine || tok_.kind == Tok::kEnd; }

  std::string Describe() const {
    switch (tok_.kind) {
      case Tok::kEnd: return "end of script";
      case Tok::kLine: return "end of line";
      case Tok::kString: return "string";
      case Tok::kName: return "'" + tok_.text + "'";
      case Tok::kSymbol: return "'" + tok_.text + "'";
      default: return "number";
    }
  }

  bool Expect(const char* word, const char* what) {
    // One check serves keywords and symbols: a name token is compared in lower case, a symbol as
    // written. A string whose contents equal the word does not match, because its kind is neither.
    if (tok_.kind == Tok::kName ? tok_.lower == word : tok_.kind == Tok::kSymbol && tok_.text == word)
      return Advance();
    return Fail(tok_.at, std::string("expected ") + what + ", found " + Describe());
  }

  bool EndOfLine() {
    // The end of the script also ends a line, so the last line needs no line break.
    if (tok_.kind == Tok::kEnd) return true;
    if (tok_.kind != Tok::kLine) return Fail(tok_.at, "expected end of line, found " + Describe());
    return Advance();
  }

  bool Name(std::string* name, const char* what) {
    if (tok_.kind != Tok::kName || IsKeyword(tok_.lower))
      return Fail(tok_.at, std::string("expected ") + what + ", found " + Describe());
    *name = tok_.text;
    return Advance();
  }

  // One counter covers blocks, expressions and operator chains together, so it bounds the
  // recursion here and also the depth of the tree for code that walks it. Whoever calls this must
  // lower depth_ again on success.
  bool Enter(Position at) {
    if (++depth_ > kMaxDepth) return Fail(at, "nesting too deep");
    return true;
  }

  // A keyword as messages write it, whatever case the script used: "For", "Sub".
  std::string Word() const {
    std::string w = tok_.lower;
    if (!w.empty()) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  }

  // A line that begins with a word closing a block nobody opened.
  bool Stray() {
    if (IsName("next")) return Fail(tok_.at, "Next without For");
    if (IsName("wend")) return Fail(tok_.at, "Wend without While");
    if (IsName("loop")) return Fail(tok_.at, "Loop without Do");
    if (IsName("end")) {
      // Saved so that the message points at End, although the next word is needed to choose its
      // wording.
      Position at = tok_.at;
      if (!Advance()) return false;
      if (IsName("sub") || IsName("function")) return Fail(at, "End " + Word() + " without " + Word());
      return Fail(at, "End without If");
    }
    return Fail(tok_.at, tok_.text + " without If");
  }

  // Statements up to the end of the script or a line that begins with a word that closes a block
  // (Else, ElseIf, End, Next, Wend, Loop) or declares a Sub or Function.
  bool Block(std::vector<Stmt>* body) {
    // Stops in front of the closing word without consuming it or judging whether it fits. The
    // caller knows which block is open and reports a mismatch.
    for (;;) {
      while (tok_.kind == Tok::kLine)
        if (!Advance()) return false;
      if (tok_.kind == Tok::kEnd || IsName("else") || IsName("elseif") || IsName("end") || IsName("endif") ||
          IsName("next") || IsName("wend") || IsName("loop"))
        return true;
      if (IsName("sub") || IsName("function")) {
        // Expressions have given back their levels by the time a statement starts, so a depth
        // above zero here means an open If or loop.
        if (depth_ > 0 || routine_)
          return Fail(tok_.at, "a " + Word() + " is declared at the top level, not inside " +
                                   (routine_ ? "a Sub or Function" : "a block"));
        return true;
      }
      Stmt s;
      if (!Statement(&s)) return false;
      body->push_back(std::move(s));
      if (!EndOfLine()) return false;
    }
  }

  // One statement; inline: the statement of a single-line If, which an Else may follow.
  bool Statement(Stmt* s, bool inline_ = false) {
    s->at = tok_.at;
    // Refusing a nested If also settles which If an Else on the same line belongs to, as there can
    // be just one.
    if (inline_ && (IsName("dim") || IsName("if") || IsName("for") || IsName("while") || IsName("do")))
      return Fail(tok_.at, "a single-line If takes a simple statement, not " + Word());
    if (IsName("dim")) return Dim(s);
    if (IsName("print")) return Print(s);
    if (IsName("if")) return If(s);
    if (IsName("for")) return For(s);
    if (IsName("while")) return While(s);
    if (IsName("do")) return Do(s);
    if (IsName("return")) return Return(s, inline_);
    if (IsName("exit")) return Exit(s);
    // Call Method(a, b) or Call Method a, b: the same call, a Function's value dropped.
    bool keyword = IsName("call");
    if (keyword && !Advance()) return false;
    if (keyword && (tok_.kind != Tok::kName || IsKeyword(tok_.lower)))
      return Fail(tok_.at, "expected a method to call after Call, found " + Describe());
    // Caught here to name the misplaced word; Primary would refuse it with the vaguer message that
    // a value was expected.
    if (tok_.kind == Tok::kName && IsKeyword(tok_.lower)) return Fail(tok_.at, "unexpected '" + tok_.text + "'");
    if (tok_.kind != Tok::kName) return Fail(tok_.at, "expected a statement, found " + Describe());
    // Reads the left side of an assignment or the method of a call; the token that follows tells
    // which. This must not be Expression, which would take the '=' as a comparison.
    if (!Postfix(&s->target)) return false;
    if (keyword && IsSymbol("=")) return Fail(tok_.at, "Call takes a method, not an assignment");
    if (IsSymbol("=")) {
      s->kind = StmtKind::kAssign;
      return Advance() && Expression(&s->value);
    }
    s->kind = StmtKind::kCall;
    Expr& call = *s->target;
    bool callable = call.kind == ExprKind::kName || call.kind == ExprKind::kMember;
    // Arguments without parentheses: Method a, b. Method (a), b is the same call, its first argument in
    // parentheses.
    bool bare = callable && !call.called && BeginsArgument();
    // For "Move (a), b" Postfix has already taken (a) as a complete argument list of one; the
    // comma shows that more follow, and they are added to the same list.
    bool parenthesisedFirst = callable && call.called && call.args.size() == 1 && IsSymbol(",");
    if (bare || parenthesisedFirst) {
      call.called = true;
      if (parenthesisedFirst && !Advance()) return false;
      for (;;) {
        std::unique_ptr<Expr> e;
        if (!Expression(&e)) return false;
        call.args.push_back(std::move(e));
        if (!IsSymbol(",")) break;
        if (!Advance()) return false;
      }
    }
    // A call statement keeps its call in value and leaves target empty; only an assignment has
    // both. The reference call stays valid, since moving the pointer does not move the node.
    s->value = std::move(s->target);
    if (!AtLineEnd() && !(inline_ && IsName("else")))
      return Fail(tok_.at, "expected '=', arguments or end of line, found " + Describe());
    return true;
  }

  // Whether the token can begin an argument written without parentheses. A '+' cannot, so that
  // "x + 1" stays an error rather than a call of x.
  bool BeginsArgument() const {
    switch (tok_.kind) {
      case Tok::kInteger:
      case Tok::kDouble:
      case Tok::kString:
      case Tok::kColor: return true;
      case Tok::kName:
        return !IsKeyword(tok_.lower) || IsName("true") || IsName("false") || IsName("nil") || IsName("new") ||
               IsName("not");
      case Tok::kSymbol: return IsSymbol("-");
      default: return false;
    }
  }

  // Return [value]: a Function's needs its value, any other takes none (at the top level it ends the script).
  bool Return(Stmt* s, bool inline_) {
    s->kind = StmtKind::kReturn;
    if (!Advance()) return false;
    // In a single-line If, "Return Else ..." has no value: the Else belongs to the If.
    bool ends = AtLineEnd() || (inline_ && IsName("else"));
    if (routine_ && routine_->function) {
      if (ends) return Fail(s->at, "Return in a Function needs a value");
      return Expression(&s->value);
    }
    if (!ends) return Fail(tok_.at, routine_ ? "Return in a Sub takes no value" : "Return at the top level takes no value");
    return true;
  }

  // Exit For, Exit While, Exit Do: the innermost loop of that kind; Exit Sub, Exit Function.
  bool Exit(Stmt* s) {
    s->kind = StmtKind::kExit;
    if (!Advance()) return false;
    static const char* const kKinds[] = {"for", "while", "do", "sub", "function"};
    bool known = false;
    for (const char* k : kKinds) known = known || IsName(k);
    if (!known) return Fail(tok_.at, "expected For, While, Do, Sub or Function after Exit, found " + Describe());
    s->name = tok_.lower;
    bool inside;
    // Exit Sub needs an enclosing Sub and Exit Function an enclosing Function; the other kind does
    // not count.
    if (s->name == "sub" || s->name == "function")
      inside = routine_ && routine_->function == (s->name == "function");
    else
      inside = std::find(loops_.begin(), loops_.end(), s->name) != loops_.end();
    if (!inside) return Fail(tok_.at, "Exit " + Word() + " outside a " + Word());
    return Advance();
  }

  // While cond ... Wend.
  bool While(Stmt* s) {
    s->kind = StmtKind::kWhile;
    Position opened = tok_.at;
    // The order of this chain is the grammar of the line: take the level, consume While, read the
    // condition, end the line, read the body. The first step to fail stops the rest.
    if (!Enter(opened) || !Advance() || !Expression(&s->value) || !EndOfLine() || !Loop("while", &s->body)) return false;
    // Any other closing word lands here too, so a Next inside an open While is reported with the
    // line where the While began.
    if (!IsName("wend")) return Fail(tok_.at, "While at line " + std::to_string(opened.line) + " has no Wend");
    --depth_;
    return Advance();
  }

  // Do [Until cond] ... Loop [Until cond].
  bool Do(Stmt* s) {
    s->kind = StmtKind::kDo;
    Position opened = tok_.at;
    if (!Enter(opened) || !Advance()) return false;
    // The condition after Do goes to value and the one after Loop to limit. Either, both or
    // neither may be present, and an absent one stays null.
    if (IsName("until") && (!Advance() || !Expression(&s->value))) return false;
    if (!EndOfLine() || !Loop("do", &s->body)) return false;
    if (!IsName("loop")) return Fail(tok_.at, "Do at line " + std::to_string(opened.line) + " has no Loop");
    --depth_;
    if (!Advance()) return false;
    return !IsName("until") || (Advance() && Expression(&s->limit));
  }

  // The body of a loop, inside which Exit of its kind is allowed.
  bool Loop(const char* kind, std::vector<Stmt>* body) {
    // Routines are declared only outside blocks, so this list is empty when a routine's body
    // starts and Exit cannot refer to a loop outside it.
    loops_.push_back(kind);
    bool ok = Block(body);
    loops_.pop_back();
    return ok;
  }

  // Sub name[(params)] ... End Sub, Function name[(params)] As type ... End Function.
  bool Declaration(Routine* r) {
    r->at = tok_.at;
    r->function = IsName("function");
    const std::string kind = r->function ? "Function" : "Sub";
    if (!Advance()) return false;
    Position nameAt = tok_.at;
    if (!Name(&r->name, "a name")) return false;
    // Registered under the lower-case name before the body is read. emplace leaves an existing
    // entry alone, so on a duplicate it hands back the line of the first declaration.
    auto earlier = declared_.emplace(Lower(r->name), r->at.line);
    if (!earlier.second)
      return Fail(nameAt, r->name + " is already declared at line " + std::to_string(earlier.first->second));
    if (IsSymbol("(") && !Parameters(&r->params)) return false;
    if (r->function && (!Expect("as", "As and the result type") || !Name(&r->type, "a type"))) return false;
    if (Lower(r->name) == "yield") {
      // The host calls Yield on its own, with nothing to pass.
      if (r->function) return Fail(r->at, "Yield is a Sub, not a Function");
      if (!r->params.empty()) return Fail(r->params[0].at, "Sub Yield takes no parameters");
    }
    if (!EndOfLine()) return false;
    // While this is set, Return and Exit apply the rules for this kind of routine, and Block
    // refuses a nested declaration. It points to the caller's local Routine, so it is cleared
    // right after the body, before that object is moved.
    routine_ = r;
    bool ok = Block(&r->body);
    routine_ = nullptr;
    if (!ok) return false;
    const std::string opened = kind + " " + r->name + " at line " + std::to_string(r->at.line);
    if (tok_.kind == Tok::kEnd) return Fail(tok_.at, opened + " has no End " + kind);
    // Block stops inside a routine only at the end of the script or at a closing word, so anything
    // but End here closes something that was never opened.
    if (!IsName("end")) return Stray();
    Position endAt = tok_.at;
    if (!Advance()) return false;
    if (IsName(r->function ? "function" : "sub")) return Advance();
    if (IsName("sub") || IsName("function")) return Fail(endAt, "End " + Word() + " closes " + opened);
    if (IsName("if")) return Fail(endAt, "End without If");
    return Fail(tok_.at, "expected " + kind + " after End, found " + Describe());
  }

  // ( [ByVal|ByRef] name As type, ... )
  bool Parameters(std::vector<Parameter>* params) {
    if (!Advance()) return false;
    // Empty parentheses are accepted and mean the same as none.
    if (IsSymbol(")")) return Advance();
    for (;;) {
      Parameter p;
      p.at = tok_.at;
      if (IsName("byref") || IsName("byval")) {
        // With neither word written, the field keeps the default given by Parameter.
        p.byRef = IsName("byref");
        if (!Advance()) return false;
      }
      Position nameAt = tok_.at;
      if (!Name(&p.name, "a parameter name") || !Expect("as", "As") || !Name(&p.type, "a type")) return false;
      // Names are compared without regard to case, so "a" and "A" in one list clash.
      for (const Parameter& q : *params)
        if (Lower(q.name) == Lower(p.name)) return Fail(nameAt, "parameter " + p.name + " is declared twice");
      params->push_back(std::move(p));
      if (IsSymbol(")")) return Advance();
      if (!Expect(",", "',' or ')'")) return false;
    }
  }

  // ---- a Yield that would call itself ----

  // Every name used as a value or called, with where: a call of a Sub or Function is among them.
  static void NamesIn(const Expr& e, std::vector<std::pair<std::string, Position>>* names) {
    // Collects plain names only, not member names or classes after New. A variable that shares a
    // routine's name is included, so the search may treat it as a call. The recursion is bounded
    // because Enter limited the depth of the tree while it was built.
    if (e.kind == ExprKind::kName) names->emplace_back(Lower(e.text), e.at);
    if (e.left) NamesIn(*e.left, names);
    if (e.right) NamesIn(*e.right, names);
    for (const auto& a : e.args) NamesIn(*a, names);
  }
  static void NamesIn(const std::vector<Stmt>& body, std::vector<std::pair<std::string, Position>>* names) {
    for (const Stmt& s : body) {
      // Which of these four are set depends on the kind of statement; the unused ones are null.
      for (const Expr* e : {s.target.get(), s.value.get(), s.limit.get(), s.step.get()})
        if (e) NamesIn(*e, names);
      for (const auto& a : s.args) NamesIn(*a, names);
      NamesIn(s.body, names);
      NamesIn(s.elseBody, names);
    }
  }

  // The host does not call Yield again while it runs, so a Yield that calls itself, or calls a routine
  // from which Yield can be reached, is refused. The routines reached are searched with a list rather
  // than by recursion, so that a long chain of calls cannot run out of stack.
  bool YieldIsNotReentered(const script::Program& program) {
    std::map<std::string, const Routine*> byName;
    // The map points into program.routines, which no longer grows at this stage. Declaration has
    // refused duplicates, so each name has one routine.
    for (const Routine& r : program.routines) byName.emplace(Lower(r.name), &r);
    auto found = byName.find("yield");
    if (found == byName.end()) return true;
    const Routine* yield = found->second;
    auto reachesYield = [&](const Routine* from) {
      // Each routine enters the list once, so routines that call each other in a circle without
      // reaching Yield do not keep the search going.
      std::set<const Routine*> seen{from};
      std::vector<const Routine*> pending{from};
      while (!pending.empty()) {
        const Routine* r = pending.back();
        pending.pop_back();
        std::vector<std::pair<std::string, Position>> names;
        NamesIn(r->body, &names);
        for (const auto& name : names) {
          auto callee = byName.find(name.first);
          // Names that are no routine of this script, such as variables, are passed over.
          if (callee == byName.end()) continue;
          if (callee->second == yield) return true;
          if (seen.insert(callee->second).second) pending.push_back(callee->second);
        }
      }
      return false;
    };
    std::vector<std::pair<std::string, Position>> names;
    NamesIn(yield->body, &names);
    for (const auto& [name, at] : names) {
      auto callee = byName.find(name);
      if (callee == byName.end()) continue;
      // Direct calls are told apart from indirect ones so that the message can name the routine
      // through which Yield is reached. The position is that of the name inside Yield's own body.
      if (callee->second == yield) return Fail(at, "Sub Yield cannot call itself");
      if (reachesYield(callee->second)) return Fail(at, "Sub Yield cannot call itself (through " + callee->second->name + ")");
    }
    return true;
  }

  bool Dim(Stmt* s) {
    s->kind = StmtKind::kDim;
    if (!Advance() || !Name(&s->name, "a name") || !Expect("as", "As")) return false;
    if (IsName("new")) {
      s->isNew = true;
      if (!Advance()) return false;
    }
    if (!Name(&s->type, "a type")) return false;
    // With New, the parentheses are optional and no initial value is accepted; a following '=' is
    // reported by the caller's end-of-line check.
    if (s->isNew) return !IsSymbol("(") || Arguments(&s->args);
    if (IsSymbol("=")) return Advance() && Expression(&s->value);
    return true;
  }

  bool Print(Stmt* s) {
    s->kind = StmtKind::kPrint;
    if (!Advance()) return false;
    if (AtLineEnd() || IsName("else")) return true;  // an empty line; the Else of a single-line If may follow
    for (;;) {
      std::unique_ptr<Expr> e;
      if (!Expression(&e)) return false;
      s->args.push_back(std::move(e));
      // Without a comma the list is over. A comma promises another value, so "Print a," fails with
      // a missing value.
      if (!IsSymbol(",")) return true;
      if (!Advance()) return false;
    }
  }

  // If ... Then / ElseIf ... Then / Else / End If; an ElseIf is an If inside the Else part.
  bool If(Stmt* s) {
    s->kind = StmtKind::kIf;
    Position opened = tok_.at;
    if (!Enter(opened) || !Advance() || !Expression(&s->value) || !Expect("then", "Then")) return false;
    // Anything on the line after Then makes it a single-line If. A comment there does not, as the
    // scanner has already dropped it.
    if (!AtLineEnd()) return InlineIf(s);
    if (!EndOfLine() || !Block(&s->body)) return false;
    if (IsName("elseif")) {
      Stmt inner;
      inner.at = tok_.at;
      // The inner call consumes ElseIf just as it would If. Since each ElseIf nests in the one
      // before, it takes a level of its own, and a long chain counts towards kMaxDepth.
      if (!If(&inner)) return false;  // consumes the End If
      s->elseBody.push_back(std::move(inner));
      --depth_;
      return true;
    }
    if (IsName("else")) {
      if (!Advance() || !EndOfLine() || !Block(&s->elseBody)) return false;
    }
    if (IsName("endif")) return --depth_, Advance();
    const std::string unclosed = "If at line " + std::to_string(opened.line) + " has no End If";
    if (!IsName("end")) return Fail(tok_.at, unclosed);
    Position endAt = tok_.at;
    if (!Advance()) return false;
    // End Sub or End Function here means the routine is closing while this If is still open, so
    // the If is reported rather than a missing word after End.
    if (IsName("sub") || IsName("function")) return Fail(endAt, unclosed);
    --depth_;
    return Expect("if", "If after End");
  }

  // If cond Then stmt [Else stmt], all on one line.
  bool InlineIf(Stmt* s) {
    Stmt then;
    if (!Statement(&then, true)) return false;
    s->body.push_back(std::move(then));
    if (IsName("else")) {
      if (!Advance()) return false;
      if (AtLineEnd()) return Fail(tok_.at, "expected a statement after Else, found " + Describe());
      Stmt otherwise;
      if (!Statement(&otherwise, true)) return false;
      s->elseBody.push_back(std::move(otherwise));
    }
    // Gives back the level that If took before handing over.
    --depth_;
    return true;
  }

  bool For(Stmt* s) {
    s->kind = StmtKind::kFor;
    Position opened = tok_.at;
    if (!Enter(opened) || !Advance() || !Name(&s->name, "a loop variable")) return false;
    // With As the loop line names the variable's type; without it, type is left as it was.
    if (IsName("as") && (!Advance() || !Name(&s->type, "a type"))) return false;
    if (!Expect("=", "'='") || !Expression(&s->value)) return false;
    if (!IsName("to") && !IsName("downto")) return Fail(tok_.at, "expected To or DownTo, found " + Describe());
    s->downTo = IsName("downto");
    if (!Advance() || !Expression(&s->limit)) return false;
    // Without Step the field stays null; no default of 1 is put into the tree.
    if (IsName("step") && (!Advance() || !Expression(&s->step))) return false;
    if (!EndOfLine() || !Loop("for", &s->body)) return false;
    if (!IsName("next")) return Fail(tok_.at, "For at line " + std::to_string(opened.line) + " has no Next");
    if (!Advance()) return false;
    // The name after Next is optional. If given, it must match in any letter case, so "Next I"
    // closes "For i".
    if (tok_.kind == Tok::kName && !IsKeyword(tok_.lower)) {
      if (tok_.lower != Lower(s->name)) return Fail(tok_.at, "Next " + tok_.text + " closes For " + s->name);
      if (!Advance()) return false;
    }
    --depth_;
    return true;
  }

  // ( expr, ... ) after a name, a member or New.
  bool Arguments(std::vector<std::unique_ptr<Expr>>* args) {
    if (!Advance()) return false;
    // Handles "()" up front, because the loop below requires at least one value; for the same
    // reason "(a,)" is an error.
    if (IsSymbol(")")) return Advance();
    for (;;) {
      std::unique_ptr<Expr> e;
      if (!Expression(&e)) return false;
      args->push_back(std::move(e));
      if (IsSymbol(")")) return Advance();
      if (!Expect(",", "',' or ')'")) return false;
    }
  }

  std::unique_ptr<Expr> Node(ExprKind kind, Position at) {
    std::unique_ptr<Expr> e(new Expr);
    e->kind = kind;
    e->at = at;
    return e;
  }

  // Entry point for a complete expression, starting at the loosest level. Parentheses and
  // arguments come back through here, so each of them counts as one level of nesting.
  bool Expression(std::unique_ptr<Expr>* out) {
    if (!Enter(tok_.at)) return false;
    bool ok = Binary(0, out);
    --depth_;
    return ok;
  }

  // Binary levels, loosest first: Or, And, (Not), comparisons and Is, + -, * / \ Mod; then signs and ^ (Unary).
  static int LevelOf(const Token& t) {
    if (t.kind == Tok::kName) {
      if (t.lower == "or") return 0;
      if (t.lower == "and") return 1;
      if (t.lower == "is") return 2;  // object identity, beside the comparisons
      if (t.lower == "mod") return 4;
      // A level of -1 matches no level in Binary, so words such as To, Then and Step end the
      // expression and are left for the statement.
      return -1;
    }
    if (t.kind != Tok::kSymbol) return -1;
    const std::string& s = t.text;
    if (s == "=" || s == "<>" || s == "<" || s == ">" || s == "<=" || s == ">=") return 2;
    if (s == "+" || s == "-") return 3;
    if (s == "*" || s == "/" || s == "\\") return 4;
    return -1;
  }

  // Each level reads its operands one level tighter and then loops over its own operators. In "1 +
  // 2 * 3", level 3 reads 1, sees '+', and its right side at level 4 takes all of 2 * 3. In "a - b
  // - c" the right side stops at the second '-', which gives (a - b) - c.
  bool Binary(int level, std::unique_ptr<Expr>* out) {
    if (level == 2 && IsName("not")) {
      // Not binds looser than comparisons: Not a = b is Not (a = b).
      std::unique_ptr<Expr> e = Node(ExprKind::kUnary, tok_.at);
      e->text = "not";
      // Not may repeat, as in "Not Not a", and each one recurses, so each takes a level.
      if (!Advance() || !Enter(e->at)) return false;
      bool ok = Binary(2, &e->left);
      --depth_;
      *out = std::move(e);
      return ok;
    }
    if (level == 5) return Unary(out);
    if (!Binary(level + 1, out)) return false;
    // Each operator of a chain makes the tree one deeper on the left.
    int chain = 0;
    while (LevelOf(tok_) == level) {
      std::unique_ptr<Expr> e = Node(ExprKind::kBinary, tok_.at);
      // Word operators are stored in lower case, so "MOD" and "Mod" give the same tree.
      e->text = tok_.kind == Tok::kName ? tok_.lower : tok_.text;
      e->left = std::move(*out);
      *out = std::move(e);
      ++chain;
      // The levels are held until the chain ends, because a later operand sits in a tree that the
      // earlier operators have already deepened.
      if (!Enter((*out)->at) || !Advance() || !Binary(level + 1, &(*out)->right)) return false;
    }
    depth_ -= chain;
    return true;
  }

  // A sign applies after ^, as in BASIC: -2 ^ 2 is -(2 ^ 2). exponent: the right operand of ^, which
  // may carry a sign of its own (2 ^ -1) but takes no ^ chain (2 ^ 3 ^ 2 is (2 ^ 3) ^ 2).
  bool Unary(std::unique_ptr<Expr>* out, bool exponent = false) {
    if (IsSymbol("-") || IsSymbol("+")) {
      bool negate = IsSymbol("-");
      Position at = tok_.at;
      if (!Advance()) return false;
      std::unique_ptr<Expr> operand;
      // Needs the flag, not just the value: the minus and 2147483648 are two tokens, and the
      // number alone would become a Double in Primary.
      if (negate && tok_.kind == Tok::kInteger && tok_.onlyNegated) {
        // -2147483648, the smallest Integer, as one literal; before ^ it is 2^31 negated after the power.
        operand = Node(ExprKind::kInteger, tok_.at);
        operand->integer = tok_.integer;
        if (!Advance()) return false;
        // After a '^' the literal is complete even if another '^' follows, since that one belongs
        // to the loop in Powers. Otherwise a following '^' must be applied before the minus.
        if (exponent || !IsSymbol("^")) {
          operand->at = at;
          return *out = std::move(operand), true;
        }
        operand->kind = ExprKind::kDouble;
        operand->number = 2147483648.0;
        if (!Enter(at)) return false;
        bool ok = Powers(&operand);
        --depth_;
        if (!ok) return false;
      } else {
        if (!Enter(at)) return false;
        // The exponent flag is passed on through repeated signs. In "2 ^ -1 ^ 2" the right operand
        // is therefore just -1, and the result is (2 ^ -1) ^ 2.
        bool ok = Unary(&operand, exponent);
        --depth_;
        if (!ok) return false;
      }
      // A plus leaves no node in the tree; its operand stands in its place.
      if (!negate) return *out = std::move(operand), true;
      std::unique_ptr<Expr> e = Node(ExprKind::kUnary, at);
      e->text = "-";
      e->left = std::move(operand);
      *out = std::move(e);
      return true;
    }
    if (!Postfix(out)) return false;
    // An exponent stops here and leaves any further '^' to the loop that asked for it, which keeps
    // the operator left to right.
    return exponent || Powers(out);
  }

  // base ^ exponent ^ ...: the tightest binary level, left to right; *out holds the base.
  bool Powers(std::unique_ptr<Expr>* out) {
    int chain = 0;
    while (IsSymbol("^")) {
      std::unique_ptr<Expr> e = Node(ExprKind::kBinary, tok_.at);
      e->text = "^";
      e->left = std::move(*out);
      *out = std::move(e);
      ++chain;
      // The node is already in *out when its right side is read, so the next round wraps the
      // finished power as its left side.
      if (!Enter((*out)->at) || !Advance() || !Unary(&(*out)->right, true)) return false;
    }
    depth_ -= chain;
    return true;
  }

  // Reads a value and the member accesses after it. "a.b(1).c" becomes c on the left-nested b,
  // which holds its argument and in turn holds a. Each '.' deepens the tree by one and is counted
  // like an operator in a chain.
  bool Postfix(std::unique_ptr<Expr>* out) {
    if (!Primary(out)) return false;
    int chain = 0;
    while (IsSymbol(".")) {
      if (!Enter(tok_.at)) return false;
      ++chain;
      std::unique_ptr<Expr> e = Node(ExprKind::kMember, tok_.at);
      if (!Advance()) return false;
      // IsKeyword is deliberately not consulted: after a '.' a word cannot begin a statement or
      // close a block, so a member may be called End or Next.
      if (tok_.kind != Tok::kName) return Fail(tok_.at, "expected a member name after '.', found " + Describe());
      e->text = tok_.text;
      e->at = tok_.at;
      e->left = std::move(*out);
      if (!Advance()) return false;
      if (IsSymbol("(")) {
        e->called = true;
        if (!Arguments(&e->args)) return false;
      }
      *out = std::move(e);
    }
    depth_ -= chain;
    return true;
  }

  bool Primary(std::unique_ptr<Expr>* out) {
    Position at = tok_.at;
    switch (tok_.kind) {
      case Tok::kInteger:
      case Tok::kColor:
        // Only a decimal Integer token can carry this flag. Unary has already handled the case
        // with a minus in front.
        if (tok_.onlyNegated) {
          // 2^31 without a minus does not fit an Integer.
          *out = Node(ExprKind::kDouble, at);
          (*out)->number = 2147483648.0;
          return Advance();
        }
        *out = Node(tok_.kind == Tok::kInteger ? ExprKind::kInteger : ExprKind::kColor, at);
        (*out)->integer = tok_.integer;
        return Advance();
      case Tok::kDouble:
        *out = Node(ExprKind::kDouble, at);
        (*out)->number = tok_.number;
        return Advance();
      case Tok::kString:
        *out = Node(ExprKind::kString, at);
        (*out)->text = tok_.text;
        return Advance();
      case Tok::kSymbol:
        if (IsSymbol("(")) {
          // Parentheses shape the tree but leave no node, so "(a)" and "a" give the same result.
          if (!Advance() || !Expression(out)) return false;
          return Expect(")", "')'");
        }
        break;
      case Tok::kName:
        // A Boolean is stored in the integer field as 1 or 0.
        if (IsName("true") || IsName("false")) {
          *out = Node(ExprKind::kBoolean, at);
          (*out)->integer = IsName("true");
          return Advance();
        }
        if (IsName("nil")) return *out = Node(ExprKind::kNil, at), Advance();
        if (IsName("new")) {
          *out = Node(ExprKind::kNew, at);
          if (!Advance() || !Name(&(*out)->text, "a class name after New")) return false;
          return !IsSymbol("(") || Arguments(&(*out)->args);
        }
        // A reserved word cannot be a value; leaving the switch gives the common message below.
        if (IsKeyword(tok_.lower)) break;
        *out = Node(ExprKind::kName, at);
        (*out)->text = tok_.text;
        if (!Advance()) return false;
        // Blanks before the parenthesis make no difference, since the scanner drops them: "f (1)"
        // and "f(1)" read alike.
        if (IsSymbol("(")) {
          (*out)->called = true;
          return Arguments(&(*out)->args);
        }
        return true;
      default: break;
    }
    return Fail(at, "expected a value, found " + Describe());
  }

  Scanner scanner_;
  Error* error_;
  Token tok_;
  // Levels currently taken through Enter; back to zero between top-level statements.
  int depth_ = 0;
  const Routine* routine_ = nullptr;  // the Sub or Function being read
  std::vector<std::string> loops_;    // the loops open around the statement being read, innermost last
  std::map<std::string, int> declared_;  // the Subs and Functions so far, by lower-case name: their lines
};

}  // namespace

// Folds ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale and multi-byte characters stay whole.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return s;
}

// Rewrites the number as whole digits and a power of ten before strtod sees it: "12.5e3" becomes
// "125e2". With no decimal point in the string, a locale that uses a comma cannot change the
// result. Reading stops at the first character that does not fit.
double DecimalValue(const std::string& text) {
  size_t k = 0, n = text.size();
  bool negative = k < n && text[k] == '-';
  if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
  std::string kept;  // significant digits, at most 40
  int64_t exponent = 0;
  for (bool point = false; k < n; ++k) {
    if (text[k] == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(text[k])) break;
    if (kept.empty() && text[k] == '0') {
      // point counts as 1 once the decimal point has been passed. "0.001" drops its zeros but
      // lowers the exponent twice, then once more for the 1, which gives "1e-3".
      exponent -= point;  // a leading zero
    } else if (kept.size() < 40) {
      kept += text[k];
      exponent -= point;
    } else {
      // Past 40 digits a digit is dropped. Before the point it still multiplies the value by ten,
      // so the exponent goes up; after the point it has no effect on the scale.
      exponent += !point;
    }
  }
  if (k + 1 < n && (text[k] | 0x20) == 'e') {
    size_t q = k + 1;
    bool down = text[q] == '-';
    if (text[q] == '+' || text[q] == '-') ++q;
    int64_t e = 0;
    // Stops growing once it reaches a million, so an endless row of exponent digits cannot
    // overflow; the digits are still consumed.
    for (; q < n && IsDigit(text[q]); ++q) e = e < 1000000 ? e * 10 + (text[q] - '0') : e;
    exponent += down ? -e : e;
  }
  // No significant digit was found: the text is zero in some form, or holds no number. This also
  // keeps strtod from being given an exponent without digits.
  if (kept.empty()) return 0;
  // The limits lie far outside the range of a double, so they do not alter a result for text of
  // ordinary length; they keep the exponent given to strtod small.
  if (exponent > 1000000) exponent = 1000000;
  if (exponent < -1000000) exponent = -1000000;
  return strtod(((negative ? "-" : "") + kept + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// Parsed items are appended to *program, which is not cleared here. When this returns false, it
// may already hold the statements and routines read before the error.
bool Parse(const char* text, size_t length, Program* program, Error* error) {
  *error = Error();
  Parser parser(text, length, error);
  return parser.Start() && parser.Program(program);
}

// Reads a single expression with the same rules as a script, so an empty text is an error. The
// text is used only during the call, as the parser does not outlive it.
bool ParseExpression(const std::string& text, std::unique_ptr<Expr>* expr, Error* error) {
  *error = Error();
  Parser parser(text.data(), text.size(), error);
  return parser.Start() && parser.Alone(expr);
}

}  // namespace script
