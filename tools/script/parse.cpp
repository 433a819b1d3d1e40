// The scanner reads one token ahead; the parser descends by precedence. Both stop at the first error.
#include "parse.h"

#include <stdlib.h>
#include <string.h>

namespace script {
namespace {

// Blocks and parentheses deeper than this are refused rather than recursed into.
const int kMaxDepth = 200;

// Keywords have no kind of their own: they arrive as kName and the parser tells them apart by
// Token::lower. A line end is a token because it closes a statement.
enum class Tok { kEnd, kLine, kName, kInteger, kDouble, kString, kColor, kSymbol };

struct Token {
  Tok kind = Tok::kEnd;
  Position at;
  std::string text;  // name as written, string contents, or the symbol ("<=", "(", ...)
  std::string lower;  // name in lower case
  // Also holds the value of a kColor, and the bit pattern of an &h number.
  int32_t integer = 0;
  double number = 0;
  bool onlyNegated = false;  // 2147483648, which is an Integer only after a minus
};

// Plain range checks do not depend on the locale and accept a negative char, which isdigit does
// not.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
// Setting bit 0x20 folds upper case to lower: 'F' becomes 'f', 5 past 'a', so 15. The caller must
// have checked IsHex.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Expects lower case. These words cannot name a variable, a type or a class, but may follow a '.',
// where Postfix does not ask.
bool IsKeyword(const std::string& lower) {
  static const char* const kKeywords[] = {"dim",  "as",   "new",  "if",    "then",  "else", "elseif",
                                          "end",  "endif", "for", "to",    "step",  "next", "print",
                                          "and",  "or",   "not",  "mod",   "true",  "false", "nil", "rem"};
  for (const char* k : kKeywords)
    if (lower == k) return true;
  return false;
}

// Turns the text into tokens, one per call of Next. It keeps pointers into the caller's text,
// which must outlive it, and checks end_ before each read, so no closing zero is needed.
class Scanner {
 public:
  Scanner(const char* text, size_t length) : p_(text), end_(text + length) {}

  // Reads the next token into *t; false (with *error) on a malformed one.
  bool Next(Token* t, Error* error) {
    *t = Token();
    SkipSpaceAndComments();
    t->at = Here();
    // p_ stays put here, so further calls keep returning kEnd.
    if (p_ == end_) return t->kind = Tok::kEnd, true;
    char c = *p_;
    if (c == '\n' || c == '\r') {
      // CR LF counts as one line end, as do a lone CR and a lone LF.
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
      // Compared as a whole word, so "reminder" stays a name. The nested call starts at a line end
      // or the end of the text, so it goes no deeper than one level.
      if (t->lower == "rem") return SkipToLineEnd(), Next(t, error);
      return true;
    }
    if (IsDigit(c)) return Number(t, error);
    if (c == '"') return String(t, error);
    if (c == '&') return Prefixed(t, error);
    // The first match wins, so the two-character symbols must stay ahead of "<" and ">"; otherwise
    // "<=" would scan as "<" and "=".
    static const char* const kSymbols[] = {"<>", "<=", ">=", "+", "-", "*", "/", "\\", "=", "<", ">", "(", ")", ",", "."};
    for (const char* s : kSymbols) {
      size_t n = strlen(s);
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
  // Both numbers start at 1; the column counts bytes, a tab as one.
  Position Here() const {
    Position at;
    at.line = line_;
    at.column = static_cast<int>(p_ - lineStart_) + 1;
    return at;
  }

  static bool Fail(Error* error, Position at, const std::string& message) {
    error->at = at;
    error->message = message;
    return false;
  }

  // Bytes outside visible ASCII are shown in hex, so that a message never carries a control byte
  // or a piece of a UTF-8 sequence.
  static std::string Describe(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("unexpected character '") + c + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("unexpected byte 0x") + kHex[u >> 4] + kHex[u & 15];
  }

  void SkipToLineEnd() {
    while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
  }

  // Stops in front of the line end, which Next must still report as a token. Since "//" begins a
  // comment, it never reads as two divisions.
  void SkipSpaceAndComments() {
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

  bool Number(Token* t, Error* error) {
    const char* start = p_;
    bool real = false;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    // The point belongs to the number only when a digit follows; in "1.x" it is left to be scanned
    // as a symbol.
    if (p_ + 1 < end_ && *p_ == '.' && IsDigit(p_[1])) {
      real = true;
      ++p_;
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      // Looks ahead with q and moves p_ only once a digit confirms the exponent. In "1e+" p_ stays
      // on the 'e', which the check below then refuses.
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
      v = v * 10 + (d - '0');
      // Checked at each digit, so v never exceeds ten times the limit plus 9 and cannot overflow
      // 64 bits, however long the number is.
      if (v > 2147483648LL) return Fail(error, t->at, "integer " + digits.substr(0, 20) + " is out of range");
    }
    t->kind = Tok::kInteger;
    // The minus is a separate token, so the scanner cannot judge this value itself: Unary accepts
    // it after a minus and Primary refuses it elsewhere.
    t->onlyNegated = v == 2147483648LL;
    // 2147483648 has the bits of the int32_t -2147483648, so Unary can take the field without
    // negating it.
    t->integer = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }

  // "text", where "" stands for one quote; ends on the same line.
  bool String(Token* t, Error* error) {
    ++p_;
    for (;;) {
      // Tested before any read of *p_. The error points at the opening quote, not at the place
      // where the line ran out.
      if (p_ == end_ || *p_ == '\n' || *p_ == '\r') return Fail(error, t->at, "unterminated string");
      if (*p_ == '"') {
        // A doubled quote adds one and goes on: "a""b" gives a"b. Other bytes, a backslash
        // included, are copied as they are.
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
    // Folds the letter to lower case, so &H and &C work too; 0 stands for an '&' that ends the
    // text.
    char kind = p_ + 1 < end_ ? static_cast<char>(p_[1] | 0x20) : 0;
    if (kind != 'h' && kind != 'c') return Fail(error, t->at, "'&' must begin &h or &c");
    p_ += 2;
    const char* start = p_;
    uint32_t v = 0;
    while (p_ < end_ && IsHex(*p_)) {
      // Refuses a ninth digit before it could push the first one out of the 32 bits.
      if (p_ - start == 8) return Fail(error, t->at, "too many hex digits");
      v = (v << 4) | static_cast<uint32_t>(HexValue(*p_++));
    }
    if (p_ < end_ && IsNameChar(*p_)) return Fail(error, Here(), "not a hex digit");
    size_t count = static_cast<size_t>(p_ - start);
    if (kind == 'c' && count != 6) return Fail(error, t->at, "a colour needs six hex digits: &cRRGGBB");
    if (count == 0) return Fail(error, t->at, "&h needs hex digits");
    t->kind = kind == 'c' ? Tok::kColor : Tok::kInteger;
    // The bits are kept as they are, so &hFFFFFFFF is -1.
    t->integer = static_cast<int32_t>(v);
    return true;
  }

  const char* p_;
  const char* end_;
  const char* lineStart_ = p_;
  int line_ = 1;
};

// Recursive descent over one current token, tok_. A method that succeeds leaves tok_ on the first
// token it did not use; one that returns false has its error recorded, and the parse ends there,
// so neither tok_ nor depth_ is restored on failure.
class Parser {
 public:
  Parser(const char* text, size_t length, Error* error) : scanner_(text, length), error_(error) {}

  // Loads the first token; must succeed before Program or Alone is called.
  bool Start() { return Advance(); }

  bool Program(script::Program* program) {
    if (!Block(&program->statements)) return false;
    if (tok_.kind == Tok::kEnd) return true;
    // A block ends early only on Else, ElseIf, End or Next, which have no If or For here.
    if (IsName("next")) return Fail(tok_.at, "Next without For");
    return Fail(tok_.at, tok_.text + " without If");
  }

  // One expression and nothing after it but line ends.
  bool Alone(std::unique_ptr<Expr>* expr) {
    if (!Expression(expr)) return false;
    while (tok_.kind == Tok::kLine)
      if (!Advance()) return false;
    if (tok_.kind != Tok::kEnd) return Fail(tok_.at, "unexpected " + Describe());
    return true;
  }

 private:
  bool Fail(Position at, const std::string& message) {
    if (!error_->message.empty()) return false;  // keep the first error
    error_->at = at;
    error_->message = message;
    return false;
  }

  // When the scanner fails, it has filled *error_ itself, so callers just return false.
  bool Advance() { return scanner_.Next(&tok_, error_); }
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

  // Matches names in any case and symbols exactly; a string with the same text does not match.
  // what is the wording for the message.
  bool Expect(const char* word, const char* what) {
    if (tok_.kind == Tok::kName ? tok_.lower == word : tok_.kind == Tok::kSymbol && tok_.text == word)
      return Advance();
    return Fail(tok_.at, std::string("expected ") + what + ", found " + Describe());
  }

  // The end of the script also ends a line, so the last statement needs no line break.
  bool EndOfLine() {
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

  // Blocks, expressions and operator chains share this one count. Whoever calls Enter must lower
  // depth_ again on success, or later code would run into the limit at a shallow level.
  bool Enter(Position at) {
    if (++depth_ > kMaxDepth) return Fail(at, "nesting too deep");
    return true;
  }

  // Statements up to the end of the script or a line that begins with Else, ElseIf, End or Next.
  bool Block(std::vector<Stmt>* body) {
    for (;;) {
      while (tok_.kind == Tok::kLine)
        if (!Advance()) return false;
      // The closing word is not consumed: the caller, If, For or Program, decides whether it fits.
      if (tok_.kind == Tok::kEnd || IsName("else") || IsName("elseif") || IsName("end") || IsName("endif") ||
          IsName("next"))
        return true;
      Stmt s;
      if (!Statement(&s)) return false;
      body->push_back(std::move(s));
      if (!EndOfLine()) return false;
    }
  }

  bool Statement(Stmt* s) {
    s->at = tok_.at;
    if (IsName("dim")) return Dim(s);
    if (IsName("print")) return Print(s);
    if (IsName("if")) return If(s);
    if (IsName("for")) return For(s);
    if (tok_.kind == Tok::kName && IsKeyword(tok_.lower)) return Fail(tok_.at, "unexpected '" + tok_.text + "'");
    if (tok_.kind != Tok::kName) return Fail(tok_.at, "expected a statement, found " + Describe());
    // Reads only a postfix expression, because Expression would take the "=" as a comparison. So a
    // = b = c assigns to a the result of comparing b with c.
    if (!Postfix(&s->target)) return false;
    if (IsSymbol("=")) {
      s->kind = StmtKind::kAssign;
      return Advance() && Expression(&s->value);
    }
    s->kind = StmtKind::kCall;
    // A call keeps its expression in value and leaves target empty. A bare name or member without
    // parentheses also ends up here.
    s->value = std::move(s->target);
    if (!AtLineEnd()) return Fail(tok_.at, "expected '=' or end of line, found " + Describe());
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
    // The New form takes only arguments; an "=" after it is left for EndOfLine to refuse.
    if (s->isNew) return !IsSymbol("(") || Arguments(&s->args);
    if (IsSymbol("=")) return Advance() && Expression(&s->value);
    return true;
  }

  bool Print(Stmt* s) {
    s->kind = StmtKind::kPrint;
    if (!Advance()) return false;
    // Print alone on a line is valid and leaves args empty. After a comma, though, another
    // expression must follow.
    if (AtLineEnd()) return true;
    for (;;) {
      std::unique_ptr<Expr> e;
      if (!Expression(&e)) return false;
      s->args.push_back(std::move(e));
      if (!IsSymbol(",")) return true;
      if (!Advance()) return false;
    }
  }

  // If ... Then / ElseIf ... Then / Else / End If; an ElseIf is an If inside the Else part.
  bool If(Stmt* s) {
    s->kind = StmtKind::kIf;
    Position opened = tok_.at;
    // A line end must follow Then, so the body cannot stand on the same line.
    if (!Enter(opened) || !Advance() || !Expression(&s->value) || !Expect("then", "Then") || !EndOfLine() ||
        !Block(&s->body))
      return false;
    if (IsName("elseif")) {
      Stmt inner;
      inner.at = tok_.at;
      // tok_ is still on ElseIf, which the nested call skips just as it skips If. Each ElseIf adds
      // one level of depth until the shared End If is read, so a long chain counts against
      // kMaxDepth.
      if (!If(&inner)) return false;  // consumes the End If
      s->elseBody.push_back(std::move(inner));
      --depth_;
      return true;
    }
    if (IsName("else")) {
      if (!Advance() || !EndOfLine() || !Block(&s->elseBody)) return false;
    }
    // EndIf is one name token, whereas End If is two and is checked in two steps below.
    if (IsName("endif")) return --depth_, Advance();
    if (!IsName("end")) return Fail(tok_.at, "If at line " + std::to_string(opened.line) + " has no End If");
    if (!Advance()) return false;
    --depth_;
    return Expect("if", "If after End");
  }

  bool For(Stmt* s) {
    s->kind = StmtKind::kFor;
    Position opened = tok_.at;
    if (!Enter(opened) || !Advance() || !Name(&s->name, "a loop variable")) return false;
    if (IsName("as") && (!Advance() || !Name(&s->type, "a type"))) return false;
    // To and Step are names without an operator level, so the expressions before them stop there
    // by themselves.
    if (!Expect("=", "'='") || !Expression(&s->value) || !Expect("to", "To") || !Expression(&s->limit)) return false;
    if (IsName("step") && (!Advance() || !Expression(&s->step))) return false;
    if (!EndOfLine() || !Block(&s->body)) return false;
    if (!IsName("next")) return Fail(tok_.at, "For at line " + std::to_string(opened.line) + " has no Next");
    if (!Advance()) return false;
    // The name after Next is optional, but when given it must match the loop variable, in any
    // case.
    if (tok_.kind == Tok::kName && !IsKeyword(tok_.lower)) {
      if (tok_.lower != Lower(s->name)) return Fail(tok_.at, "Next " + tok_.text + " closes For " + s->name);
      if (!Advance()) return false;
    }
    --depth_;
    return true;
  }

  // ( expr, ... ) after a name, a member or New.
  bool Arguments(std::vector<std::unique_ptr<Expr>>* args) {
    // Skips the "(" that the caller has seen. A line end is not skipped inside the list, so the
    // arguments must stay on one line.
    if (!Advance()) return false;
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

  // Entry point for a whole expression, also within parentheses and arguments, so each such
  // nesting costs one level of depth.
  bool Expression(std::unique_ptr<Expr>* out) {
    if (!Enter(tok_.at)) return false;
    bool ok = Binary(0, out);
    --depth_;
    return ok;
  }

  // Binary levels, loosest first: Or, And, (Not), comparisons, + -, * / \ Mod.
  static int LevelOf(const Token& t) {
    if (t.kind == Tok::kName) {
      if (t.lower == "or") return 0;
      if (t.lower == "and") return 1;
      if (t.lower == "mod") return 4;
      return -1;
    }
    if (t.kind != Tok::kSymbol) return -1;
    const std::string& s = t.text;
    if (s == "=" || s == "<>" || s == "<" || s == ">" || s == "<=" || s == ">=") return 2;
    if (s == "+" || s == "-") return 3;
    if (s == "*" || s == "/" || s == "\\") return 4;
    return -1;
  }

  // Reads operators of this level whose operands come from the next one up. In a + b * c, level 3
  // reads a and "+", then level 4 reads b * c as the right side.
  bool Binary(int level, std::unique_ptr<Expr>* out) {
    if (level == 2 && IsName("not")) {
      // Not binds looser than comparisons: Not a = b is Not (a = b).
      std::unique_ptr<Expr> e = Node(ExprKind::kUnary, tok_.at);
      e->text = "not";
      if (!Advance() || !Enter(e->at)) return false;
      // Goes back to level 2, so Not Not a parses, while And and Or stay outside: Not a And b is
      // (Not a) And b.
      bool ok = Binary(2, &e->left);
      --depth_;
      *out = std::move(e);
      return ok;
    }
    if (level == 5) return Unary(out);
    if (!Binary(level + 1, out)) return false;
    // Each operator of a chain makes the tree one deeper on the left.
    int chain = 0;
    // The tree so far becomes the left side of the next operator, which groups from the left: 10 -
    // 4 - 3 is (10 - 4) - 3.
    while (LevelOf(tok_) == level) {
      std::unique_ptr<Expr> e = Node(ExprKind::kBinary, tok_.at);
      e->text = tok_.kind == Tok::kName ? tok_.lower : tok_.text;
      e->left = std::move(*out);
      *out = std::move(e);
      ++chain;
      // Without Enter here, a long flat chain would build a very deep tree although the loop
      // itself does not recurse.
      if (!Enter((*out)->at) || !Advance() || !Binary(level + 1, &(*out)->right)) return false;
    }
    depth_ -= chain;
    return true;
  }

  bool Unary(std::unique_ptr<Expr>* out) {
    if (IsSymbol("-") || IsSymbol("+")) {
      bool negate = IsSymbol("-");
      Position at = tok_.at;
      if (!Advance()) return false;
      if (negate && tok_.kind == Tok::kInteger && tok_.onlyNegated) {
        // -2147483648, the smallest Integer, as one literal.
        *out = Node(ExprKind::kInteger, at);
        (*out)->integer = tok_.integer;
        return Advance();
      }
      // A run of signs such as - - - a recurses here without passing through Expression, so it
      // needs its own count.
      if (!Enter(at)) return false;
      std::unique_ptr<Expr> operand;
      bool ok = Unary(&operand);
      --depth_;
      if (!ok) return false;
      // A plus leaves no node: +a yields the tree of a.
      if (!negate) return *out = std::move(operand), true;
      std::unique_ptr<Expr> e = Node(ExprKind::kUnary, at);
      e->text = "-";
      e->left = std::move(operand);
      *out = std::move(e);
      return true;
    }
    return Postfix(out);
  }

  // In a.b(1).c the outermost node is c, with b(1) as its left side and a below that. Unary calls
  // this for its operand, so -a.b negates the member's value.
  bool Postfix(std::unique_ptr<Expr>* out) {
    if (!Primary(out)) return false;
    int chain = 0;
    while (IsSymbol(".")) {
      if (!Enter(tok_.at)) return false;
      ++chain;
      std::unique_ptr<Expr> e = Node(ExprKind::kMember, tok_.at);
      if (!Advance()) return false;
      if (tok_.kind != Tok::kName) return Fail(tok_.at, "expected a member name after '.', found " + Describe());
      e->text = tok_.text;
      // Errors about a member should point at its name, not at the dot.
      e->at = tok_.at;
      e->left = std::move(*out);
      if (!Advance()) return false;
      if (IsSymbol("(")) {
        // Separates a.b() from a.b, which both have empty args.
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
        // Unary has already taken the case with a minus directly in front, so here the value does
        // not fit.
        if (tok_.onlyNegated) return Fail(at, "integer 2147483648 is out of range");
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
          // Parentheses leave no node of their own; the shape of the tree keeps the grouping.
          if (!Advance() || !Expression(out)) return false;
          return Expect(")", "')'");
        }
        break;
      case Tok::kName:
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
        // Any other keyword cannot be a value; tok_ has not moved, so the message below names it.
        if (IsKeyword(tok_.lower)) break;
        *out = Node(ExprKind::kName, at);
        (*out)->text = tok_.text;
        if (!Advance()) return false;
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
  int depth_ = 0;
};

}  // namespace

// Changes ASCII letters only, whatever the locale; UTF-8 bytes pass through.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return s;
}

// Collects the digits without the point and corrects the exponent: "1.25" becomes 125e-2 and
// "0.005" becomes 5e-3. strtod thus never sees a point, whose character depends on the locale.
// Reading stops at the first character that does not fit.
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
      exponent -= point;  // a leading zero
    } else if (kept.size() < 40) {
      kept += text[k];
      exponent -= point;
    } else {
      // A digit beyond the 40 kept is dropped; before the point it still counts as a factor of
      // ten.
      exponent += !point;
    }
  }
  if (k + 1 < n && (text[k] | 0x20) == 'e') {
    size_t q = k + 1;
    bool down = text[q] == '-';
    if (text[q] == '+' || text[q] == '-') ++q;
    int64_t e = 0;
    // Stops growing at seven digits, so a very long exponent cannot overflow; the clamp below then
    // limits the sum.
    for (; q < n && IsDigit(text[q]); ++q) e = e < 1000000 ? e * 10 + (text[q] - '0') : e;
    exponent += down ? -e : e;
  }
  // No digit but zeros: the value is 0 whatever the exponent.
  if (kept.empty()) return 0;
  if (exponent > 1000000) exponent = 1000000;
  if (exponent < -1000000) exponent = -1000000;
  return strtod(((negative ? "-" : "") + kept + "e" + std::to_string(exponent)).c_str(), nullptr);
}

// *error is cleared first because Parser::Fail keeps a message that is already there. On failure
// *program may hold the statements read before the error.
bool Parse(const char* text, size_t length, Program* program, Error* error) {
  *error = Error();
  Parser parser(text, length, error);
  return parser.Start() && parser.Program(program);
}

// Line ends may follow the expression but not come before it; empty text fails with "expected a
// value".
bool ParseExpression(const std::string& text, std::unique_ptr<Expr>* expr, Error* error) {
  *error = Error();
  Parser parser(text.data(), text.size(), error);
  return parser.Start() && parser.Alone(expr);
}

}  // namespace script
