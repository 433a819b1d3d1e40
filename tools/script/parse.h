// Scripts in a small, line-oriented subset of the host's BASIC dialect: the scanner and the parser
// into a tree. Pure code (no host): any bytes either parse or give one error with its line and column.
#pragma once
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace script {

struct Position {
  int line = 0, column = 0;  // both from 1
};

struct Error {
  Position at;
  std::string message;
};

enum class ExprKind {
  kInteger,  // integer
  kDouble,   // number
  kString,   // text: the bytes between the quotes
  kColor,    // integer: 0x00RRGGBB
  kBoolean,  // integer: 0 or 1
  kNil,
  kName,    // text; args when called is set
  kMember,  // left . text; args when called is set
  kNew,     // New text [(args)]
  kUnary,   // text ("-" or "not") applied to left
  kBinary,  // left text right; text is the operator in lower case ("+", "^", "<=", "and", "mod", ...)
};

struct Expr {
  ExprKind kind;
  Position at;
  int32_t integer = 0;
  double number = 0;
  std::string text;
  bool called = false;  // a name or member written with parentheses
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<Expr> left, right;
};

enum class StmtKind {
  kDim,     // Dim name As type [= value] / Dim name As New type [(args)]
  kAssign,  // target = value
  kCall,    // value (a name or member) as a statement, with or without parentheses around its arguments
  kPrint,   // Print args
  kIf,      // If value Then body [Else elseBody] End If (ElseIf nests in elseBody); or all on one line
  kFor,     // For name [As type] = value To|DownTo limit [Step step] body Next
  kWhile,   // While value body Wend
  kDo,      // Do [Until value] body Loop [Until limit]; either condition may be missing
  kExit,    // Exit name: "for", "while", "do", "sub" or "function" (lower case)
  kReturn,  // Return [value]
};

struct Stmt {
  StmtKind kind;
  Position at;
  std::string name, type;  // Dim, For, Exit
  bool isNew = false;      // Dim ... As New
  bool downTo = false;     // For ... DownTo: the step is subtracted
  std::unique_ptr<Expr> target, value, limit, step;
  std::vector<std::unique_ptr<Expr>> args;  // Print list, arguments of Dim ... As New
  std::vector<Stmt> body, elseBody;
};

struct Parameter {
  Position at;
  std::string name, type;  // as written
  bool byRef = false;      // ByVal when not written
};

// Sub name(params) ... End Sub, or Function name(params) As type ... End Function, at the top level.
struct Routine {
  Position at;
  std::string name;
  bool function = false;
  std::string type;  // the Function's result type
  std::vector<Parameter> params;
  std::vector<Stmt> body;
};

struct Program {
  std::vector<Stmt> statements;
  std::vector<Routine> routines;  // in the order written; names differ without regard to case
};

// Parses a whole script. On failure returns false with the first error.
bool Parse(const char* text, size_t length, Program* program, Error* error);
// Parses one expression standing alone (the call of `yvk apply`).
bool ParseExpression(const std::string& text, std::unique_ptr<Expr>* expr, Error* error);

// Lower case of ASCII letters; names and keywords compare this way.
std::string Lower(std::string s);

// The number at the start of text: [+|-]digits[.digits][e[+|-]digits], 0 when there is none. Read in
// time linear in its length (the C library's strtod can take minutes over megabytes of digits): digits
// past the 40th significant one only move the exponent.
double DecimalValue(const std::string& text);

}  // namespace script
