// The script parser on its own, under the sanitizers: the tree of each form, and an error with its line
// and column for bad input of every kind, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/script/parse.h"

namespace {

// Runs short scripts through the parser and compares what comes back as text or as fields of the
// tree. Inputs that should fail go through ErrorOf, which folds position and message into one
// string, so a case pins line, column and wording together. Expressions go through ExpressionTree
// and Tree, which write the parsed tree back with its grouping spelled out. Whole scripts are
// parsed in the test itself, and their statements and routines are then read field by field. The
// last tests feed number text straight to DecimalValue, and huge or deeply nested scripts to
// Parse. The tests share no state, since each parse fills a fresh Program and Error.
std::string ErrorOf(const std::string& text) {
  script::Program program;
  script::Error error;
  // The length is passed beside the pointer, so a zero byte inside the text reaches the parser as
  // input instead of ending the script.
  if (script::Parse(text.data(), text.size(), &program, &error)) return "ok";
  return std::to_string(error.at.line) + ":" + std::to_string(error.at.column) + ": " + error.message;
}

// A compact writing of an expression tree, to check precedence and grouping.
std::string Tree(const script::Expr& e) {
  using script::ExprKind;
  // Operators return from the switch with their own parentheses, so the result shows the grouping
  // the parser chose, whatever parentheses the source had. Names, members, calls and New leave
  // through default and are written below.
  switch (e.kind) {
    case ExprKind::kInteger: return std::to_string(e.integer);
    // Keeps the first four characters of the fixed six-decimal form, so 2147483648 is written
    // "2147", without a decimal point. Expected trees with a large Double rely on this cut, which
    // also means that two Doubles sharing those four characters look alike here.
    case ExprKind::kDouble: return std::to_string(e.number).substr(0, 4);
    case ExprKind::kString: return "\"" + e.text + "\"";
    // The colour is written as the decimal value of its six hex digits: &cFF0000 becomes
    // &c16711680.
    case ExprKind::kColor: return "&c" + std::to_string(e.integer);
    case ExprKind::kBoolean: return e.integer ? "true" : "false";
    case ExprKind::kNil: return "nil";
    case ExprKind::kUnary: return "(" + e.text + " " + Tree(*e.left) + ")";
    case ExprKind::kBinary: return "(" + Tree(*e.left) + " " + e.text + " " + Tree(*e.right) + ")";
    default: break;
  }
  // A member is written after the tree of the object it is taken from, so a chain such as x.y.z
  // unrolls from the left through repeated calls of Tree.
  std::string s = e.kind == ExprKind::kNew ? "new " + e.text : e.kind == ExprKind::kMember ? Tree(*e.left) + "." + e.text : e.text;
  // The called flag keeps f() apart from f: the first is written "f[]", the second "f". New gets
  // brackets only when it has arguments, so "New PaletteYVK" stays bare while "New Picture(2, 3)"
  // becomes "new Picture[2,3]".
  if (e.called || (e.kind == ExprKind::kNew && !e.args.empty())) {
    s += "[";
    for (size_t k = 0; k < e.args.size(); ++k) s += (k ? "," : "") + Tree(*e.args[k]);
    s += "]";
  }
  return s;
}

// Needed for repeated units longer than one character, such as "+1" or a whole line, which the
// count constructor of std::string cannot build. A count of zero gives an empty string.
std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += s;
  return out;
}

// Gives the tree, or "error " and the message without its position. The tree is dereferenced only
// after a successful parse.
std::string ExpressionTree(const std::string& text) {
  std::unique_ptr<script::Expr> e;
  script::Error error;
  if (!script::ParseExpression(text, &e, &error)) return "error " + error.message;
  return Tree(*e);
}

TEST(ScriptParse, Precedence) {
  const struct {
    const char* text;
    const char* tree;
  } kCases[] = {
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"(1 + 2) * 3", "((1 + 2) * 3)"},
      {"1 - 2 - 3", "((1 - 2) - 3)"},
      {"-2 * 3", "((- 2) * 3)"},
      {"7 \\ 2 Mod 3 / 4", "(((7 \\ 2) mod 3) / 4)"},
      {"a < b And c = d Or Not e >= f", "(((a < b) and (c = d)) or (not (e >= f)))"},
      {"Not a = b", "(not (a = b))"},
      {"x.y(1, \"s\").z + &cFF0000", "(x.y[1,\"s\"].z + &c16711680)"},
      {"New PaletteYVK", "new PaletteYVK"},
      {"New Picture(2, 3)", "new Picture[2,3]"},
      {"f() <> Nil", "(f[] <> nil)"},
      {"True Or False", "(true or false)"},
      {"&hFFFFFFFF", "-1"},
      {"+4", "4"},
      {"-2147483648 \\ -1", "(-2147483648 \\ (- 1))"},
      // ^ binds tighter than * and the signs, left to right; its right operand may carry a sign.
      {"2 * 3 ^ 2 / 4", "((2 * (3 ^ 2)) / 4)"},
      {"-2 ^ 2", "(- (2 ^ 2))"},
      {"(-2) ^ 2", "((- 2) ^ 2)"},
      {"2 ^ 3 ^ 2", "((2 ^ 3) ^ 2)"},
      {"2 ^ -1 + 1", "((2 ^ (- 1)) + 1)"},
      {"2 ^ -3 ^ 2", "((2 ^ (- 3)) ^ 2)"},
      {"2 ^ - - 1", "(2 ^ (- (- 1)))"},
      {"a.b(1) ^ f(2).c", "(a.b[1] ^ f[2].c)"},
      {"-2147483648 ^ 2", "(- (2147 ^ 2))"},
      {"2 ^ -2147483648", "(2 ^ -2147483648)"},
      {"Not a ^ 2 = b", "(not ((a ^ 2) = b))"},
  };
  // The source text is added to a failure because the rows share this one line, which would not
  // tell them apart.
  for (const auto& c : kCases) EXPECT_EQ(ExpressionTree(c.text), c.tree) << c.text;
  // An expression stands alone: a second line is not ignored.
  EXPECT_EQ(ExpressionTree("a.B(1)\n"), "a.B[1]");
  // One line end after the expression is accepted, as the check above shows, but anything
  // following it is an error, so a caller cannot lose the rest of its text unnoticed.
  EXPECT_EQ(ExpressionTree("a.B(1)\nC"), "error unexpected 'C'");
  EXPECT_EQ(ExpressionTree("a.B(1) C"), "error unexpected 'C'");
}

// Sixteen lines of source make ten top-level statements, because the lines of an If or For belong
// to the statement that opens them. The checks below use fixed indexes into that list, so a
// statement added to the text shifts them as well as the table of kinds.
TEST(ScriptParse, Statements) {
  const char* text =
      "Dim a As Integer = 1\n"
      "Dim p As New Picture(2, 2)\n"
      "a = a + 1\n"
      "p.Pixel(0, 0) = &c000000\n"
      "p.Rotate90YVK\n"
      "Print a, \"x\"\n"
      "Print\n"
      "If a > 1 Then\n"
      "  Print 1\n"
      "ElseIf a < 0 Then\n"
      "Else\n"
      "End If\n"
      "For i As Integer = 1 To 3 Step 2\n"
      "Next i\n"
      "For i = 3 downto 1\n"
      "Next\n";
  script::Program program;
  script::Error error;
  ASSERT_TRUE(script::Parse(text, strlen(text), &program, &error)) << error.message;
  using script::StmtKind;
  const StmtKind kinds[] = {StmtKind::kDim,   StmtKind::kDim,   StmtKind::kAssign, StmtKind::kAssign,
                            StmtKind::kCall,  StmtKind::kPrint, StmtKind::kPrint,  StmtKind::kIf,
                            StmtKind::kFor,   StmtKind::kFor};
  // Stops the test when the counts differ; the loop below indexes kinds by the number of
  // statements parsed and would otherwise read past its end.
  ASSERT_EQ(program.statements.size(), sizeof kinds / sizeof kinds[0]);
  for (size_t k = 0; k < program.statements.size(); ++k) EXPECT_EQ(program.statements[k].kind, kinds[k]) << k;
  // Index 1 is the Dim with As New.
  EXPECT_TRUE(program.statements[1].isNew);
  EXPECT_EQ(program.statements[5].args.size(), 2u);
  // Index 7 is the If. The last Else in the source belongs to the nested If made from ElseIf, so
  // the outer Else part holds exactly one statement.
  const script::Stmt& ifs = program.statements[7];
  ASSERT_EQ(ifs.elseBody.size(), 1u);  // the ElseIf, as an If inside the Else part
  EXPECT_EQ(ifs.elseBody[0].kind, StmtKind::kIf);
  // A For that declares its variable keeps the type name as written; this is the loop from 1 To 3
  // Step 2.
  EXPECT_EQ(program.statements[8].type, "Integer");
  EXPECT_TRUE(program.statements[8].step != nullptr);
  EXPECT_FALSE(program.statements[8].downTo);
  EXPECT_TRUE(program.statements[9].downTo);
  // A missing Step stays null in the tree, with no default filled in, so code that walks the tree
  // must supply the step itself.
  EXPECT_TRUE(program.statements[9].step == nullptr);
}

// Lines and columns count from 1, and a missing token is reported where it was expected: "Print 1
// +" has nine characters, so its error is at column 10. An unterminated string is reported at its
// opening quote. When a block is never closed the position is the end of the text, so a final
// newline moves it to column 1 of the next line, as in 3:1 for the open If.
TEST(ScriptParse, Errors) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"Print \"open", "1:7: unterminated string"},
      {"Print \"two\nlines\"", "1:7: unterminated string"},
      {"Print 1 +", "1:10: expected a value, found end of script"},
      {"Print (1", "1:9: expected ')', found end of script"},
      {"Print p Is", "1:11: expected a value, found end of script"},
      {"Dim is As Integer", "1:5: expected a name, found 'is'"},
      {"Print f(1 2)", "1:11: expected ',' or ')', found number"},
      {"Print 1\nPrint 2 3", "2:9: expected end of line, found number"},
      {"If True Then\nPrint 1\n", "3:1: If at line 1 has no End If"},
      {"If True\nEnd If", "1:8: expected Then, found end of line"},
      {"If True Then\nEnd", "2:4: expected If after End, found end of script"},
      {"For i = 1 To 2\nPrint i", "2:8: For at line 1 has no Next"},
      {"For i = 1 To 2\nNext j", "2:6: Next j closes For i"},
      {"For i = 1 DownTo\nNext", "1:17: expected a value, found end of line"},
      {"For i = 1 To 5 Step\nNext", "1:20: expected a value, found end of line"},
      {"For i = 9 DownTo 1 Step", "1:24: expected a value, found end of script"},
      {"For i = 1 Down To 5\nNext", "1:11: expected To or DownTo, found 'Down'"},
      {"For i = 1\nNext", "1:10: expected To or DownTo, found end of line"},
      {"For i = 1 To 2 DownTo 0\nNext", "1:16: expected end of line, found 'DownTo'"},
      {"For i = 1 To 5 Step 1 Step 2\nNext", "1:23: expected end of line, found 'Step'"},
      {"Dim downto As Integer", "1:5: expected a name, found 'downto'"},
      {"Print 2 ^", "1:10: expected a value, found end of script"},
      {"Print 2 ^ ^ 3", "1:11: expected a value, found '^'"},
      {"Print ^ 2", "1:7: expected a value, found '^'"},
      {"Print 2 ^ (1", "1:13: expected ')', found end of script"},
      {"x ^ 2", "1:3: expected '=', arguments or end of line, found '^'"},
      {"Next", "1:1: Next without For"},
      {"End If", "1:1: End without If"},
      {"Else", "1:1: Else without If"},
      {"Dim 3 As Integer", "1:5: expected a name, found number"},
      {"Dim x Integer", "1:7: expected As, found 'Integer'"},
      {"Dim If As Integer", "1:5: expected a name, found 'If'"},
      {"Then = 1", "1:1: unexpected 'Then'"},
      {"5 = x", "1:1: expected a statement, found number"},
      {"x + 1", "1:3: expected '=', arguments or end of line, found '+'"},
      {"Print a.", "1:9: expected a member name after '.', found end of script"},
      {"Print &cFF00", "1:7: a colour needs six hex digits: &cRRGGBB"},
      {"Print &h123456789", "1:7: too many hex digits"},
      {"Print &x1", "1:7: '&' must begin &h or &c"},
      {"Print &hZZ", "1:9: not a hex digit"},
      {"Print 12abc", "1:9: a number runs into a name"},
      {"Print 1 # 2", "1:9: unexpected character '#'"},
      {"Print \x01", "1:7: unexpected byte 0x01"},
      {"Print \xFF\xFE", "1:7: unexpected byte 0xFF"},
      {"Print New", "1:10: expected a class name after New, found end of script"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

// Integer literals are Integers up to 2^31 - 1 (and -2^31 after a minus); beyond, Doubles of their value.
TEST(ScriptParse, IntegerLiteralsBeyond32Bits) {
  // The integer flag says which node kind the literal must become, and value is held as a double
  // for both kinds, since every 32-bit Integer fits in one exactly.
  const struct {
    const char* text;
    bool integer;
    double value;
  } kCases[] = {
      {"2147483647", true, 2147483647.0},
      {"-2147483648", true, -2147483648.0},
      {"2147483648", false, 2147483648.0},
      {"5000000004", false, 5000000004.0},
      {"9007199254740993", false, 9007199254740992.0},  // the nearest Double
      {"123456789012345678901234567890", false, 1.2345678901234568e29},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<script::Expr> e;
    script::Error error;
    ASSERT_TRUE(script::ParseExpression(c.text, &e, &error)) << c.text << ": " << error.message;
    // The kind is checked first because it decides which field of the node holds the value.
    EXPECT_EQ(e->kind, c.integer ? script::ExprKind::kInteger : script::ExprKind::kDouble) << c.text;
    // The comparison is exact, so a Double must be the correctly rounded one: 9007199254740993 is
    // 2^53 + 1, which a Double cannot hold, and it must read as 9007199254740992.
    EXPECT_EQ(c.integer ? e->integer : e->number, c.value) << c.text;
  }
  // A minus before a literal beyond 2^31 negates the Double.
  EXPECT_EQ(ExpressionTree("-2147483649"), "(- 2147)");
  // Here the minus is a subtraction and does not join the literal, so 2147483648 stays a Double
  // even though -2147483648 alone would be an Integer.
  EXPECT_EQ(ExpressionTree("1 - 2147483648"), "(1 - 2147)");
}

// Subs, Functions and the statement forms beside them, with the parts each keeps.
TEST(ScriptParse, RoutinesAndLoops) {
  // The Sub and the Function go to program.routines and the remaining lines to program.statements,
  // so the statement indexes below start at the first "Show" line.
  const char* text =
      "Sub Show(a As Integer, ByVal b As String, ByRef c As Double)\n"
      "  If a > 1 Then Print a Else Print b\n"
      "  Exit Sub\n"
      "End Sub\n"
      "Function Half(x As Double) As Double\n"
      "  Return x / 2\n"
      "End Function\n"
      "Show 1, \"b\", d\n"
      "Show (1), \"b\", d\n"
      "s.WriteLong -5\n"
      "While i < 3\n"
      "  If i = 2 Then Exit While\n"
      "Wend\n"
      "Do Until a\n"
      "  Exit Do\n"
      "Loop Until b\n"
      "Do\n"
      "Loop\n"
      "Return\n";
  script::Program program;
  script::Error error;
  ASSERT_TRUE(script::Parse(text, strlen(text), &program, &error)) << error.message;
  ASSERT_EQ(program.routines.size(), 2u);
  const script::Routine& show = program.routines[0];
  EXPECT_FALSE(show.function);
  ASSERT_EQ(show.params.size(), 3u);
  EXPECT_FALSE(show.params[0].byRef);
  EXPECT_FALSE(show.params[1].byRef);
  EXPECT_TRUE(show.params[2].byRef);
  // Joined into one string so that a single check covers both the name and the type of the
  // parameter.
  EXPECT_EQ(show.params[2].name + " " + show.params[2].type, "c Double");
  // Two statements: the whole single-line If counts as one, followed by Exit Sub.
  ASSERT_EQ(show.body.size(), 2u);
  EXPECT_EQ(show.body[0].body.size(), 1u);      // the single-line If's Then part
  EXPECT_EQ(show.body[0].elseBody.size(), 1u);  // and its Else part
  EXPECT_EQ(show.body[1].kind, script::StmtKind::kExit);
  // The kind of an Exit is kept in lower case although the source says "Sub"; code comparing it
  // must use the lower-case word.
  EXPECT_EQ(show.body[1].name, "sub");
  const script::Routine& half = program.routines[1];
  EXPECT_TRUE(half.function);
  EXPECT_EQ(half.type, "Double");
  EXPECT_EQ(half.body[0].kind, script::StmtKind::kReturn);
  EXPECT_TRUE(half.body[0].value != nullptr);

  using script::StmtKind;
  const StmtKind kinds[] = {StmtKind::kCall, StmtKind::kCall, StmtKind::kCall, StmtKind::kWhile,
                            StmtKind::kDo,   StmtKind::kDo,   StmtKind::kReturn};
  ASSERT_EQ(program.statements.size(), sizeof kinds / sizeof kinds[0]);
  for (size_t k = 0; k < program.statements.size(); ++k) EXPECT_EQ(program.statements[k].kind, kinds[k]) << k;
  // Calls without parentheses, and with the first argument in parentheses, take every argument.
  for (int k = 0; k < 2; ++k) {
    // Index 0 is "Show 1, ..." and index 1 is "Show (1), ...". In the second the parentheses
    // enclose only the first argument, and reading them as the whole argument list would leave one
    // argument instead of three.
    const script::Expr& call = *program.statements[k].value;
    EXPECT_TRUE(call.called);
    EXPECT_EQ(call.args.size(), 3u) << k;
  }
  // With no parentheses, the minus after the member name starts an argument: the line is a call
  // with -5, not the subtraction of 5 from s.WriteLong.
  EXPECT_EQ(Tree(*program.statements[2].value), "s.WriteLong[(- 5)]");
  const script::Stmt& until = program.statements[4];
  // A Do has room for two conditions, one at Do and one at Loop, and this loop uses both. They are
  // kept in value and limit, fields that other statement kinds use for other things.
  EXPECT_TRUE(until.value != nullptr && until.limit != nullptr);
  EXPECT_EQ(until.body[0].name, "do");
  const script::Stmt& bare = program.statements[5];
  // A Do without conditions leaves both null, which a reader of the tree must take as a loop that
  // ends only by leaving it.
  EXPECT_TRUE(bare.value == nullptr && bare.limit == nullptr);
}

// Every new form written wrong gives its error with line and column.
TEST(ScriptParse, ErrorsOfRoutinesAndLoops) {
  // Several rows fix which of two possible complaints wins. In "If True Then" followed by "End
  // Sub", the open If is reported and not the stray End Sub. An indirect call of Yield by itself
  // is reported at the call inside Yield that starts the chain, 3:3 with "through Step1", and not
  // at the line further down that closes the circle.
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      // Sub and Function
      {"Sub\nEnd Sub", "1:4: expected a name, found end of line"},
      {"Sub If()\nEnd Sub", "1:5: expected a name, found 'If'"},
      {"Sub S(\nEnd Sub", "1:7: expected a parameter name, found end of line"},
      {"Sub S(a)\nEnd Sub", "1:8: expected As, found ')'"},
      {"Sub S(a As)\nEnd Sub", "1:11: expected a type, found ')'"},
      {"Sub S(ByRef As Integer)\nEnd Sub", "1:13: expected a parameter name, found 'As'"},
      {"Sub S(a As Integer b As Integer)\nEnd Sub", "1:20: expected ',' or ')', found 'b'"},
      {"Sub S(a As Integer, A As Double)\nEnd Sub", "1:21: parameter A is declared twice"},
      {"Sub S() Print 1\nEnd Sub", "1:9: expected end of line, found 'Print'"},
      {"Sub S()\nPrint 1\n", "3:1: Sub S at line 1 has no End Sub"},
      {"Function F(x As Integer)\nEnd Function", "1:25: expected As and the result type, found end of line"},
      {"Function F() As\nEnd Function", "1:16: expected a type, found end of line"},
      {"Sub S()\nEnd Function", "2:1: End Function closes Sub S at line 1"},
      {"Function F() As Integer\nEnd Sub", "2:1: End Sub closes Function F at line 1"},
      {"Sub S()\nEnd", "2:4: expected Sub after End, found end of script"},
      {"Sub S()\nEnd If", "2:1: End without If"},
      {"Sub S()\nNext", "2:1: Next without For"},
      {"End Sub", "1:1: End Sub without Sub"},
      {"End Function", "1:1: End Function without Function"},
      {"end function", "1:1: End Function without Function"},
      {"sub s()\n  exit for\nend sub", "2:8: Exit For outside a For"},
      {"Sub S()\nEnd Sub\nSub s()\nEnd Sub", "3:5: s is already declared at line 1"},
      {"Sub S()\n  Sub T()\n  End Sub\nEnd Sub", "2:3: a Sub is declared at the top level, not inside a Sub or Function"},
      {"If True Then\n  Function F() As Integer\n  End Function\nEnd If",
       "2:3: a Function is declared at the top level, not inside a block"},
      {"If True Then\nEnd Sub", "2:1: If at line 1 has no End If"},
      // Return and Exit
      {"Function F() As Integer\n  Return\nEnd Function", "2:3: Return in a Function needs a value"},
      {"Sub S()\n  Return 1\nEnd Sub", "2:10: Return in a Sub takes no value"},
      {"Return 1", "1:8: Return at the top level takes no value"},
      {"Exit", "1:5: expected For, While, Do, Sub or Function after Exit, found end of script"},
      {"Exit Loop", "1:6: expected For, While, Do, Sub or Function after Exit, found 'Loop'"},
      {"Exit For", "1:6: Exit For outside a For"},
      {"While True\n  Exit Do\nWend", "2:8: Exit Do outside a Do"},
      {"Do\n  Exit While\nLoop", "2:8: Exit While outside a While"},
      {"Exit Sub", "1:6: Exit Sub outside a Sub"},
      {"Sub S()\n  Exit Function\nEnd Sub", "2:8: Exit Function outside a Function"},
      {"For i = 1 To 2\nNext\nExit For", "3:6: Exit For outside a For"},
      {"For i = 1 To 2\nSub S()\n  Exit For\nEnd Sub\nNext", "2:1: a Sub is declared at the top level, not inside a block"},
      // While and Do
      {"While\nWend", "1:6: expected a value, found end of line"},
      {"While True\nPrint 1", "2:8: While at line 1 has no Wend"},
      {"While True\nNext", "2:1: While at line 1 has no Wend"},
      {"While True Print 1\nWend", "1:12: expected end of line, found 'Print'"},
      {"Wend", "1:1: Wend without While"},
      {"Do\nPrint 1", "2:8: Do at line 1 has no Loop"},
      {"Do Until\nLoop", "1:9: expected a value, found end of line"},
      {"Do While x\nLoop", "1:4: expected end of line, found 'While'"},
      {"Do\nLoop Until", "2:11: expected a value, found end of script"},
      {"Do\nLoop x", "2:6: expected end of line, found 'x'"},
      {"Loop", "1:1: Loop without Do"},
      // single-line If
      {"If x Then Else Print 1", "1:11: unexpected 'Else'"},
      {"If x Then Print 1 Else", "1:23: expected a statement after Else, found end of script"},
      {"If x Then Print 1 Else Print 2 Else Print 3", "1:32: expected end of line, found 'Else'"},
      {"If x Then Dim a As Integer", "1:11: a single-line If takes a simple statement, not Dim"},
      {"If x Then If y Then Print 1", "1:11: a single-line If takes a simple statement, not If"},
      {"If x Then For i = 1 To 2", "1:11: a single-line If takes a simple statement, not For"},
      {"If x Then Print 1\nEnd If", "2:1: End without If"},
      {"Print Else", "1:7: expected end of line, found 'Else'"},
      {"If x Then y = 1 Print 2", "1:17: expected end of line, found 'Print'"},
      // calls without parentheses
      {"s.WriteLong 5 6", "1:15: expected '=', arguments or end of line, found number"},
      {"s.WriteLong 5,", "1:15: expected a value, found end of script"},
      {"Show (1, 2), 3", "1:12: expected '=', arguments or end of line, found ','"},
      {"Show 1 Else", "1:8: expected '=', arguments or end of line, found 'Else'"},
      {"Call", "1:5: expected a method to call after Call, found end of script"},
      {"Call 5", "1:6: expected a method to call after Call, found number"},
      {"Call Print 1", "1:6: expected a method to call after Call, found 'Print'"},
      {"Call x = 1", "1:8: Call takes a method, not an assignment"},
      {"Call s.WriteLong 5 6", "1:20: expected '=', arguments or end of line, found number"},
      {"Dim call As Integer", "1:5: expected a name, found 'call'"},
      // Sub Yield, which the host calls on its own
      {"Sub Yield(n As Integer)\nEnd Sub", "1:11: Sub Yield takes no parameters"},
      {"Function Yield() As Integer\nEnd Function", "1:1: Yield is a Sub, not a Function"},
      {"Sub Yield()\n  If True Then Yield\nEnd Sub", "2:16: Sub Yield cannot call itself"},
      {"Sub Yield()\n  Print 1\n  Step1\nEnd Sub\nSub Step1()\n  Step2(1)\nEnd Sub\nSub Step2(n As Integer)\n  Yield()\nEnd Sub",
       "3:3: Sub Yield cannot call itself (through Step1)"},
  };
  // ErrorOf gives "ok" for text that parses, so a row whose bad input is accepted fails here too.
  for (const auto& c : kCases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
  // Recursion elsewhere is the runner's to bound; a Yield that others call is fine.
  EXPECT_EQ(ErrorOf("Sub A()\n  A\nEnd Sub\nSub Yield()\n  A\nEnd Sub\nSub B()\n  Yield\nEnd Sub"), "ok");
}

// Numbers read as strtod reads them, the digits past the 40th significant one moving only the exponent.
TEST(ScriptParse, DecimalValue) {
  // Includes exponents without digits, where strtod stops before the "e" and gives 1 for both "1e"
  // and "1e-". The sixty-digit row has twenty digits beyond the fortieth, which count only towards
  // the size of the number.
  const char* const kSame[] = {"0", "12.5e1", "0.001", "-.5", "1e", "1e-", "2.5E+3", "100", "007.25",
                               "123456789012345678901234567890123456789012345678901234567890", "1e400", "1e-400",
                               "0.000000000000000000000000000000000000000000000000000012345678901234567890123456789"};
  // Exact equality works for the extreme rows as well: 1e400 overflows to infinity on both sides,
  // and 1e-400 goes to zero.
  for (const char* text : kSame) EXPECT_EQ(script::DecimalValue(text), strtod(text, nullptr)) << text;
  // Here the reader differs from strtod, which takes hex and would give 16; DecimalValue stops at
  // the "x" and keeps the 0 before it.
  EXPECT_EQ(script::DecimalValue("0x10"), 0);
  // strtod would give a NaN; a word that is not a decimal number yields 0 instead.
  EXPECT_EQ(script::DecimalValue("nan"), 0);
  // Reading ends at the second point and keeps the value so far.
  EXPECT_EQ(script::DecimalValue("1.2.3"), 1.2);
  // 4 << 20 is 4194304, so this is a 2 followed by over four million zeros, far above the largest
  // Double.
  EXPECT_EQ(script::DecimalValue("2" + std::string(4 << 20, '0')), HUGE_VAL);
  // The first nonzero digit comes after more than four million zeros, too small for any Double, so
  // the result is zero and not an error.
  EXPECT_EQ(script::DecimalValue("0." + std::string(4 << 20, '0') + "1"), 0);
  // Compared within a few units in the last place, unlike the exact checks above.
  EXPECT_DOUBLE_EQ(script::DecimalValue("1." + std::string(4 << 20, '5')), 1.5555555555555556);
}

// Every input must come back with a result, however long or deep it is. The expected positions
// show where the nesting limit takes effect, so changing that limit changes the numbers in these
// checks.
TEST(ScriptParse, HostileInputGivesAnError) {
  EXPECT_EQ(ErrorOf(""), "ok");
  EXPECT_EQ(ErrorOf("\n\n' only comments\n"), "ok");
  // The explicit length of 15 counts the zero byte and the second Print. Without it the string
  // would end after "Print 1", and the result would be "ok".
  EXPECT_EQ(ErrorOf(std::string("Print 1\0Print 2", 15)), "1:8: unexpected byte 0x00");
  // Deep nesting of each kind stops at a limit instead of exhausting the stack.
  EXPECT_EQ(ErrorOf("x = " + std::string(100000, '(') + "1"), "1:205: nesting too deep");
  // The text starts its signs at column 5, so column 204 is the 200th minus. The parentheses above
  // get one further, to the 201st at column 205.
  EXPECT_EQ(ErrorOf("x = " + std::string(100000, '-') + "1"), "1:204: nesting too deep");
  // A flat sum counts as nesting because it groups to the left, each + putting the tree so far one
  // level deeper, and a recursive walk such as Tree goes down as many levels. The first + is at
  // column 6, so column 404 is the 200th.
  EXPECT_EQ(ErrorOf("x = 1" + Repeat("+1", 300000)), "1:404: nesting too deep");
  // Member chains deepen the tree in the same way, and stop at the 200th point.
  EXPECT_EQ(ErrorOf("x = a" + Repeat(".b", 300000)), "1:404: nesting too deep");
  EXPECT_EQ(ErrorOf(Repeat("If True Then\n", 5000)), "200:4: nesting too deep");
  EXPECT_EQ(ErrorOf(Repeat("For i = 1 To 2\n", 5000)), "200:9: nesting too deep");
  EXPECT_EQ(ErrorOf(Repeat("While True\n", 5000)), "200:7: nesting too deep");
  EXPECT_EQ(ErrorOf(Repeat("Do\n", 5000)), "201:1: nesting too deep");
  EXPECT_EQ(ErrorOf("Sub S()\n" + Repeat("If x Then\n", 5000)), "201:4: nesting too deep");
  // A Yield that reaches itself through a long chain of Subs is found without running out of stack.
  std::string chain = "Sub Yield()\n  S0\nEnd Sub\n";
  // S0 calls S1 and so on, up to S19999 calling S20000, which is added below and calls Yield to
  // close the circle. A search making one nested call for each Sub would go more than 20000 deep.
  for (int k = 0; k < 20000; ++k) chain += "Sub S" + std::to_string(k) + "()\n  S" + std::to_string(k + 1) + "\nEnd Sub\n";
  chain += "Sub S20000()\n  Yield\nEnd Sub\n";
  // The position and the name belong to the call in Yield where the chain starts, however far away
  // it closes.
  EXPECT_EQ(ErrorOf(chain), "2:3: Sub Yield cannot call itself (through S0)");

  // A line of megabytes, and a string of megabytes left open.
  EXPECT_EQ(ErrorOf("Print \"" + std::string(4 << 20, 'a') + "\""), "ok");
  EXPECT_EQ(ErrorOf("Print 1\nPrint \"" + std::string(4 << 20, 'a')), "2:7: unterminated string");
}

}  // namespace
