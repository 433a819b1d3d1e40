// The script parser on its own, under the sanitizers: the tree of each form, and an error with its line
// and column for bad input of every kind, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/script/parse.h"

namespace {

// Gives "ok" or the error as line:column: message. The text's own size is passed on, so a zero
// byte inside it reaches the parser instead of ending the script.
std::string ErrorOf(const std::string& text) {
  script::Program program;
  script::Error error;
  if (script::Parse(text.data(), text.size(), &program, &error)) return "ok";
  return std::to_string(error.at.line) + ":" + std::to_string(error.at.column) + ": " + error.message;
}

// A compact writing of an expression tree, to check precedence and grouping.
std::string Tree(const script::Expr& e) {
  using script::ExprKind;
  // Literals and operators return from the switch. Names, members, calls and New leave it and are
  // written below, where an argument list may follow.
  switch (e.kind) {
    case ExprKind::kInteger: return std::to_string(e.integer);
    // Six decimals cut to four characters, so 2.5 reads 2.50; enough to recognise a value, not to
    // check its precision.
    case ExprKind::kDouble: return std::to_string(e.number).substr(0, 4);
    case ExprKind::kString: return "\"" + e.text + "\"";
    // Colours appear in decimal: &cFF0000 is 16711680.
    case ExprKind::kColor: return "&c" + std::to_string(e.integer);
    case ExprKind::kBoolean: return e.integer ? "true" : "false";
    case ExprKind::kNil: return "nil";
    case ExprKind::kUnary: return "(" + e.text + " " + Tree(*e.left) + ")";
    // Both operator forms are put in parentheses even where the script has none, which makes the
    // grouping visible.
    case ExprKind::kBinary: return "(" + Tree(*e.left) + " " + e.text + " " + Tree(*e.right) + ")";
    default: break;
  }
  std::string s = e.kind == ExprKind::kNew ? "new " + e.text : e.kind == ExprKind::kMember ? Tree(*e.left) + "." + e.text : e.text;
  // A call without arguments still shows brackets, so f() gives f[] and differs from the name f.
  // New shows them only when it has arguments.
  if (e.called || (e.kind == ExprKind::kNew && !e.args.empty())) {
    s += "[";
    for (size_t k = 0; k < e.args.size(); ++k) s += (k ? "," : "") + Tree(*e.args[k]);
    s += "]";
  }
  return s;
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += s;
  return out;
}

// Leaves out the error's position and returns only its message, marked with "error".
std::string ExpressionTree(const std::string& text) {
  std::unique_ptr<script::Expr> e;
  script::Error error;
  if (!script::ParseExpression(text, &e, &error)) return "error " + error.message;
  return Tree(*e);
}

// Among the rules held here: operators of one level group from the left, so 1 - 2 - 3 is (1 - 2) -
// 3; \, Mod and / share a level; Not binds more loosely than a comparison. The smallest Integer is
// one literal, minus included, while -1 stays a minus applied to 1.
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
  };
  for (const auto& c : kCases) EXPECT_EQ(ExpressionTree(c.text), c.tree) << c.text;
  // An expression stands alone: a second line is not ignored.
  EXPECT_EQ(ExpressionTree("a.B(1)\n"), "a.B[1]");
  // The line break before C does not hide it: the message is the same as for C on the first line.
  EXPECT_EQ(ExpressionTree("a.B(1)\nC"), "error unexpected 'C'");
  EXPECT_EQ(ExpressionTree("a.B(1) C"), "error unexpected 'C'");
}

// Covers each statement form once in a single script, then looks into the parts that the kind
// alone does not show.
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
      "Next i\n";
  script::Program program;
  script::Error error;
  ASSERT_TRUE(script::Parse(text, strlen(text), &program, &error)) << error.message;
  using script::StmtKind;
  // Top-level statements only. The Print inside the If and the ElseIf branch belong to the If's
  // bodies and are not counted, which leaves nine.
  const StmtKind kinds[] = {StmtKind::kDim,   StmtKind::kDim,   StmtKind::kAssign, StmtKind::kAssign,
                            StmtKind::kCall,  StmtKind::kPrint, StmtKind::kPrint,  StmtKind::kIf,
                            StmtKind::kFor};
  // Must stop the test on a mismatch, because the loop indexes kinds by the statement count and
  // the lines after it reach up to statement 8.
  ASSERT_EQ(program.statements.size(), sizeof kinds / sizeof kinds[0]);
  for (size_t k = 0; k < program.statements.size(); ++k) EXPECT_EQ(program.statements[k].kind, kinds[k]) << k;
  EXPECT_TRUE(program.statements[1].isNew);
  EXPECT_EQ(program.statements[5].args.size(), 2u);
  const script::Stmt& ifs = program.statements[7];
  ASSERT_EQ(ifs.elseBody.size(), 1u);  // the ElseIf, as an If inside the Else part
  EXPECT_EQ(ifs.elseBody[0].kind, StmtKind::kIf);
  // A For that declares its own variable keeps the type in the statement itself.
  EXPECT_EQ(program.statements[8].type, "Integer");
  EXPECT_TRUE(program.statements[8].step != nullptr);
}

// An error at the end of the script points one past the last character: "Print 1 +" has 9
// characters and fails at column 10. An open string is reported at its opening quote. 2147483648
// is accepted only directly after a minus sign that negates it, so both 1 - 2147483648 and
// -(2147483648) are out of range.
TEST(ScriptParse, Errors) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"Print \"open", "1:7: unterminated string"},
      {"Print \"two\nlines\"", "1:7: unterminated string"},
      {"Print 1 +", "1:10: expected a value, found end of script"},
      {"Print (1", "1:9: expected ')', found end of script"},
      {"Print f(1 2)", "1:11: expected ',' or ')', found number"},
      {"Print 1\nPrint 2 3", "2:9: expected end of line, found number"},
      {"If True Then\nPrint 1\n", "3:1: If at line 1 has no End If"},
      {"If True\nEnd If", "1:8: expected Then, found end of line"},
      {"If True Then\nEnd", "2:4: expected If after End, found end of script"},
      {"For i = 1 To 2\nPrint i", "2:8: For at line 1 has no Next"},
      {"For i = 1 To 2\nNext j", "2:6: Next j closes For i"},
      {"Next", "1:1: Next without For"},
      {"End If", "1:1: End without If"},
      {"Else", "1:1: Else without If"},
      {"Dim 3 As Integer", "1:5: expected a name, found number"},
      {"Dim x Integer", "1:7: expected As, found 'Integer'"},
      {"Dim If As Integer", "1:5: expected a name, found 'If'"},
      {"Then = 1", "1:1: unexpected 'Then'"},
      {"5 = x", "1:1: expected a statement, found number"},
      {"x + 1", "1:3: expected '=' or end of line, found '+'"},
      {"Print a.", "1:9: expected a member name after '.', found end of script"},
      {"Print &cFF00", "1:7: a colour needs six hex digits: &cRRGGBB"},
      {"Print &h123456789", "1:7: too many hex digits"},
      {"Print &x1", "1:7: '&' must begin &h or &c"},
      {"Print &hZZ", "1:9: not a hex digit"},
      {"Print 2147483648", "1:7: integer 2147483648 is out of range"},
      {"Print 1 - 2147483648", "1:11: integer 2147483648 is out of range"},
      {"Print -(2147483648)", "1:9: integer 2147483648 is out of range"},
      {"Print -2147483649", "1:8: integer 2147483649 is out of range"},
      {"Print 12abc", "1:9: a number runs into a name"},
      {"Print 1 # 2", "1:9: unexpected character '#'"},
      {"Print \x01", "1:7: unexpected byte 0x01"},
      {"Print \xFF\xFE", "1:7: unexpected byte 0xFF"},
      {"Print New", "1:10: expected a class name after New, found end of script"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

// Numbers read as strtod reads them, the digits past the 40th significant one moving only the exponent.
TEST(ScriptParse, DecimalValue) {
  // Besides ordinary forms, these cover an exponent without digits, 60 significant digits, a value
  // too large for a double, one too small, and a long run of leading zeros before the significant
  // digits.
  const char* const kSame[] = {"0", "12.5e1", "0.001", "-.5", "1e", "1e-", "2.5E+3", "100", "007.25",
                               "123456789012345678901234567890123456789012345678901234567890", "1e400", "1e-400",
                               "0.000000000000000000000000000000000000000000000000000012345678901234567890123456789"};
  // Exact equality, not closeness: the last bit must agree with strtod too.
  for (const char* text : kSame) EXPECT_EQ(script::DecimalValue(text), strtod(text, nullptr)) << text;
  // Kept out of the table because strtod would read this as 16 and the next as not-a-number;
  // DecimalValue stops at the x and finds no digits in nan.
  EXPECT_EQ(script::DecimalValue("0x10"), 0);
  EXPECT_EQ(script::DecimalValue("nan"), 0);
  EXPECT_EQ(script::DecimalValue("1.2.3"), 1.2);
  // 4 << 20 is 4194304 zeros, far past a double's range, so the value is infinity. The next line
  // goes the other way and ends at 0.
  EXPECT_EQ(script::DecimalValue("2" + std::string(4 << 20, '0')), HUGE_VAL);
  EXPECT_EQ(script::DecimalValue("0." + std::string(4 << 20, '0') + "1"), 0);
  // Allows a few units in the last place, unlike the exact comparisons above.
  EXPECT_DOUBLE_EQ(script::DecimalValue("1." + std::string(4 << 20, '5')), 1.5555555555555556);
}

// Input that is merely empty or all comments is a valid script. The rest must come back as an
// error, or parse, however large it is.
TEST(ScriptParse, HostileInputGivesAnError) {
  EXPECT_EQ(ErrorOf(""), "ok");
  EXPECT_EQ(ErrorOf("\n\n' only comments\n"), "ok");
  // The length 15 is given explicitly; without it the string would end at the zero byte and the
  // script would be a valid Print 1.
  EXPECT_EQ(ErrorOf(std::string("Print 1\0Print 2", 15)), "1:8: unexpected byte 0x00");
  // Deep nesting of each kind stops at a limit instead of exhausting the stack.
  EXPECT_EQ(ErrorOf("x = " + std::string(100000, '(') + "1"), "1:205: nesting too deep");
  // The text begins at column 5, so column 204 is the 200th minus sign.
  EXPECT_EQ(ErrorOf("x = " + std::string(100000, '-') + "1"), "1:204: nesting too deep");
  // A flat chain needs a limit too, since left grouping makes its tree one level deeper with each
  // operator. The operators stand at columns 6, 8, 10 and so on, and column 404 is the 200th.
  EXPECT_EQ(ErrorOf("x = 1" + Repeat("+1", 300000)), "1:404: nesting too deep");
  EXPECT_EQ(ErrorOf("x = a" + Repeat(".b", 300000)), "1:404: nesting too deep");
  // Blocks count towards the limit as well. The error falls on the condition of the 200th If, at
  // column 4, not on the keyword.
  EXPECT_EQ(ErrorOf(Repeat("If True Then\n", 5000)), "200:4: nesting too deep");
  EXPECT_EQ(ErrorOf(Repeat("For i = 1 To 2\n", 5000)), "200:9: nesting too deep");
  // A line of megabytes, and a string of megabytes left open.
  EXPECT_EQ(ErrorOf("Print \"" + std::string(4 << 20, 'a') + "\""), "ok");
  EXPECT_EQ(ErrorOf("Print 1\nPrint \"" + std::string(4 << 20, 'a')), "2:7: unterminated string");
}

}  // namespace
