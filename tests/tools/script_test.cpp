// Scripts run against the picture plug-in on the stand-in host: what each prints, or the error it stops
// with (line:column: message). The fixture checks after every script that nothing leaked.
#include "support/plugin_test.h"
#include "tools/script_cases.h"

namespace {

// White new pictures, as yvk run makes them.
class ScriptTest : public PluginTestOf<&kPicturePlugin>, public ::testing::WithParamInterface<ScriptCase> {};

// Runs once for each row of the tables instantiated below. RunScript returns a std::string, so
// EXPECT_EQ compares text with the const char* of the row and not pointers. The whole output must
// match, so one extra line or one column off fails the row. A test's full name joins the table's
// prefix and the row's name, as in Errors/ScriptTest.PrintsOrStops/ByRefNeedsAVariable. Row names
// must therefore be unique within a table and made of letters and digits, but Errors and Routines
// can both have a ByRefNeedsAVariable. The script is streamed after a failure because the row's
// name alone does not show which statement went wrong.
TEST_P(ScriptTest, PrintsOrStops) { EXPECT_EQ(RunScript(GetParam().script), GetParam().expected) << GetParam().script; }

// ---- the language itself ----
const ScriptCase kLanguage[] = {
    {"Literals", "Print 42, -7, 2.5, 1e3, \"a\"\"b\", &cFF8000, &h1F, &hFFFFFFFF, True, False, Nil",
     "42 -7 2.5 1000 a\"b &cFF8000 31 -1 True False Nil\n"},
    {"Arithmetic", "Print 7 + 2 * 3, (7 + 2) * 3, 7 / 2, 7 \\ 2, -7 \\ 2, 7 Mod 3, -7 Mod 3, 2147483647 + 1, 1 + 0.5, 7.9 \\ 2",
     "13 27 3.5 3 -3 1 -1 -2147483648 1.5 3\n"},
    {"SmallestInteger", "Print -2147483648, -2147483648 \\ -1, -2147483648 Mod -1, -2147483648 - 1, -2147483648 * -1, -(-2147483648)",
     "-2147483648 -2147483648 0 2147483647 -2147483648 -2147483648\n"},
    {"ComparisonsAndLogic",
     "Print 1 < 2, 2 <= 1, 3 >= 3, 1 <> 1, 2 = 2.0, \"abc\" = \"ABC\", \"a\" < \"b\", Not 1 = 2, True And False, True Or False, "
     "6 And 3, 6 Or 3, Not 0, &c010203 = &c010203",
     "True False True False True True True True False True 2 7 -1 True\n"},
    {"AndOrShortCircuit", "Dim p As Picture\nPrint p = Nil Or p.Width > 0, p <> Nil And p.Width > 0", "True False\n"},
    {"IsComparesObjects",
     "Dim p As Picture\nDim q As New Picture(1, 1)\nDim r As Picture = q\nPrint p Is Nil, q Is Nil, q Is r, "
     "q Is New Picture(1, 1), Not q Is Nil",
     "True False True False True\n"},
    {"Strings",
     "Print \"a\" + \"b\" + Str(12) + Str(1.5) + Str(True), Len(\"h\xC3\xA9llo\"), Hex(255), Hex(-1), Chr(65) + Chr(233), "
     "Asc(\"\xC3\xA9\"), Val(\"12.5e1\"), Val(\"&h10\"), Val(\"x\"), Str(1 / 3)",
     "ab121.5True 5 FF FFFFFFFF A\xC3\xA9 233 125 16 0 0.3333333\n"},
    {"ValReadsDigitsOnly",
     "Print Val(\"0x10\"), Val(\"nan\"), Val(\"inf\"), Val(\" -1.5e2x\"), Val(\"1e\"), Val(\"-.5\"), Val(\"&hff\"), Val(\"&h-5\"), Val(\"\")",
     "0 0 0 -150 1 -0.5 255 0 0\n"},
    {"Mid",
     "Dim m As MemoryBlock = NewMemoryBlock(3)\nm.Byte(0) = 200\nm.Byte(1) = 201\nm.Byte(2) = 202\nDim raw As String = m.StringValue(0, 3)\n"
     "Print Mid(\"h\xC3\xA9llo\", 2, 3), Mid(\"abc\", 2), \"[\" + Mid(\"abc\", 4) + Mid(\"abc\", 1, 0) + \"]\", Mid(\"abc\", 2, 10), "
     "Asc(Mid(raw, 2, 1)), Asc(Mid(raw, 3)), Len(Mid(raw, 2))",
     "\xC3\xA9ll bc [] bc 201 202 2\n"},
    {"DimDefaults",
     "Dim i As Integer\nDim d As Double\nDim b As Boolean\nDim c As Color\nDim s As String\nDim o As Picture\n"
     "Print i, d, b, c, \"[\" + s + \"]\", o",
     "0 0 False &c000000 [] Nil\n"},
    {"Conversions",
     "Dim i As Integer = 3.9\nDim d As Double = 2\nDim f As Single = 0.1\nDim c As Color = &hFF\nPrint i, d, f, c\ni = -3.9\nPrint i",
     "3 2 0.1 &c0000FF\n-3\n"},
    {"IfElseIfElse",
     "For x As Integer = 1 To 3\n  If x = 1 Then\n    Print \"one\"\n  ElseIf x = 2 Then\n    Print \"two\"\n  Else\n    Print \"many\"\n  End If\nNext",
     "one\ntwo\nmany\n"},
    {"IfWithoutElse", "If 1 > 2 Then\nPrint \"no\"\nEndIf\nIf 2 > 1 Then\nPrint \"yes\"\nEnd If", "yes\n"},
    {"ForSteps",
     "Dim i As Integer\nFor i = 10 To 1 Step -4\n  Print i\nNext i\nPrint i\nFor d As Double = 0 To 1 Step 0.5\n  Print d\nNext\n"
     "For k As Integer = 3 To 1\n  Print \"never\"\nNext",
     "10\n6\n2\n-2\n0\n0.5\n1\n"},
    {"ForNestedWithBlockScope",
     "Dim total As Integer\nFor a As Integer = 1 To 3\n  For b As Integer = 1 To a\n    Dim t As Integer = a * b\n    total = total + t\n  Next\nNext\nPrint total",
     "25\n"},
    {"ForEndsAtTheLargestInteger", "Dim n As Integer\nFor i As Integer = 2147483646 To 2147483647\n  n = n + 1\nNext\nPrint n", "2\n"},
    {"CommentsAndCase",
     "' a comment\n// another\nREM and a third\ndIm X aS inTeger = 2 ' after a statement\nPRINT x + 1\n\n\n   print \"done\"",
     "3\ndone\n"},
    {"EmptyScript", "", ""},
    {"CrLfLines", "Print 1\r\nPrint 2\r\n", "1\n2\n"},
};
INSTANTIATE_TEST_SUITE_P(Language, ScriptTest, ::testing::ValuesIn(kLanguage), ScriptCaseName);

// Numbers of megabytes of digits, as a literal and through Val, are read in linear time (the C library's
// strtod would take minutes under Wine).
TEST_F(PictureTest, LongNumbers) {
  // 4 << 20 is 4194304, and the parentheses select the constructor that takes a count and a
  // character. The same digits are used three times in the script below, which makes its text a
  // little over 12.5 million characters. The length is what gives the test its point: a reader
  // whose work grows with the square of the digits would need about 1.8e13 steps for each number,
  // while a linear one needs about four million. With a much shorter string both would finish
  // quickly and the difference would not be noticed.
  std::string digits(4 << 20, '5');
  // The first number is a literal, so its digits are read while the script is parsed; the other
  // two are strings that Val reads while it runs. Both paths must cope with the length. Print
  // shows seven significant digits, so 1.5555... is rounded up at the end to 1.555556, and
  // likewise 2.555556. The last number has no decimal point: it is a 1 followed by 4194304 digits,
  // about 1.6 times ten to the power 4194304. A Double ends near 1.8e308, so the result must be
  // inf and not an error or a wrapped value.
  EXPECT_EQ(RunScript("Print 1." + digits + ", Val(\"2." + digits + "\"), Val(\"1" + digits + "\")"), "1.555556 2.555556 inf\n");
}

// ---- plug-in classes, extensions and globals; host objects ----
const ScriptCase kHost[] = {
    {"NewAndProperties",
     "Dim m As New PictureMatrixYVK\nPrint m.ScaleFactor, m.Displacement, m.MinX, m.SourcePicture\nm.ScaleFactor = 0.25\n"
     "m.Displacement = 7\nm.SourcePicture = New Picture(4, 3)\nPrint m.ScaleFactor, m.Displacement, m.SourcePicture.Width, m\nm.SourcePicture = Nil\nPrint m.SourcePicture",
     "1 0 0 Nil\n0.25 7 4 <PictureMatrixYVK>\nNil\n"},
    {"AssignableMethods",
     "Dim pal As PaletteYVK = NewGrayPaletteYVK\nPrint pal.Col(3)\npal.Col(3) = &cFF0000\nPrint pal.Col(3), pal.Col(4)\n"
     "Dim m As New PictureMatrixYVK\nm.Matrix(1, 2) = 5\nPrint m.Matrix(1, 2), m.Matrix(2, 1)",
     "&c030303\n&cFF0000 &c040404\n5 0\n"},
    {"GlobalsAndOverloads",
     "Print NewPaletteYVK(16).Count, NewGrayPaletteYVK.Count\nDim p As New Picture(6, 4)\n"
     "Print p.ChangeContrastYVK(1).Width, p.ChangeContrastYVK(1, 1, 1).Height, p.Rotate90YVK().Width, p.RotateYVK(90, &cFFFFFF).Height",
     "16 256\n6 4 4 6\n"},
    {"ByRef",
     "Dim p As New Picture(3, 2)\np.Pixel(0, 0) = &c102030\nDim r As MemoryBlock\nDim b As MemoryBlock\nDim g As MemoryBlock\nDim n As Integer\n"
     "p.CountColorsYVK(r, b, g, n)\nPrint n, r.Size, r.Long(255 * 4), r.Long(16 * 4), g.Long(32 * 4)\n"
     "Dim none As Picture\nnone.CountColorsYVK(r, b, g, n)",
     "6 1024 5 1 1\n10:6: .CountColorsYVK on Nil"},
    {"ByRefAgainOnFullVariables",
     "Dim p As New Picture(2, 2)\nDim r As MemoryBlock = NewMemoryBlock(4)\nDim b As MemoryBlock\nDim g As MemoryBlock\nDim n As Integer = 99\n"
     "p.CountColorsYVK(r, b, g, n)\np.CountColorsYVK(r, b, g, n)\nPrint n, r.Size",
     "4 1024\n"},
    {"CallsAsStatements", "Dim p As New Picture(2, 2)\np.Rotate90YVK\nDim pal As New PaletteYVK\npal.Close\npal.Close\nPrint pal.Count",
     "256\n"},
    {"Pictures",
     "Dim p As New Picture(5, 3)\nPrint p.Width, p.Height, p.Depth, p.Pixel(4, 2)\np.Pixel(4, 2) = &c0000FF\nDim q As Picture = p.HMirrorYVK\n"
     "Print q.Pixel(0, 2), q.Pixel(4, 2), p.CountColorYVK(&cFFFFFF)\nDim s As New Picture(8, 8, 8)\nPrint s.Depth",
     "5 3 32 &cFFFFFF\n&c0000FF &cFFFFFF 14\n8\n"},
    {"MemoryBlocks",
     "Dim m As MemoryBlock = NewMemoryBlock(16)\nm.Byte(0) = 258\nm.Short(2) = -2\nm.Long(4) = &h01020304\nm.Double(8) = 1.5\n"
     "Print m.Size, m.Byte(0), m.Short(2), m.UShort(2), m.Byte(4), m.Long(4), m.Double(8), Len(m.StringValue(4, 4))\n"
     "Dim n As New MemoryBlock(0)\nPrint n.Size",
     "16 2 -2 65534 4 16909060 1.5 4\n0\n"},
    {"ChildAndCreateAsFolder",
     "Dim f As FolderItem = GetFolderItem(\"script_test_folder\")\nf.CreateAsFolder\nf.CreateAsFolder\n"
     "Print f.Directory, f.Child(\"inner.txt\").Name, f.Child(\"inner.txt\").Exists, "
     "GetFolderItem(\"C:\\\").Child(\"windows\").AbsolutePath",
     "True inner.txt False C:\\windows\n"},
    {"FolderItemsAndApp",
     "Dim f As FolderItem = GetFolderItem(\"C:\\nowhere\\file.txt\")\nPrint f.Name, f.AbsolutePath, f.Exists, f.Directory\n"
     "Print GetFolderItem(\"C:\\\\\").Directory, App, New Window, New PopupMenu",
     "file.txt C:\\nowhere\\file.txt False False\nTrue <application> <window> <PopupMenu>\n"},
    {"SaveAndLoadPictures",
     "Dim p As New Picture(3, 2)\np.Pixel(1, 1) = &c336699\nPrint SavePicture(p, \"script_test.png\"), SavePicture(p, GetFolderItem(\"script_test.bmp\"))\n"
     "Dim q As Picture = LoadPicture(\"script_test.png\")\nDim r As Picture = LoadPicture(GetFolderItem(\"script_test.bmp\"))\n"
     "Print q.Width, q.Pixel(1, 1), r.Pixel(1, 1), LoadPicture(\"no such file.png\")",
     "True True\n3 &c336699 &c336699 Nil\n"},
};
// In ByRef the picture has 3 * 2 = 6 pixels. One is set to &c102030 and five stay white, so the
// red block holds 5 at index 255 and 1 at index 16 (&h10), and the green block holds 1 at index 32
// (&h20). Each block is 256 counts of 4 bytes, hence 1024 and the offsets times 4. The plug-in
// declares the blocks in the order red, blue, green, so swapping b and g in the call would make
// the last number 0. In MemoryBlocks, Byte(0) = 258 keeps 258 - 256 = 2, and Byte(4) reads 4
// because a Long is stored with its lowest byte first.
INSTANTIATE_TEST_SUITE_P(Host, ScriptTest, ::testing::ValuesIn(kHost), ScriptCaseName);

// ---- each error, with its line and column ----
const ScriptCase kErrors[] = {
    {"UnknownName", "Print 1\nPrint foo", "1\n2:7: unknown name foo"},
    {"UnknownMember", "Dim p As New Picture(2, 2)\nPrint p.Foo", "2:9: Picture has no member Foo"},
    {"UnknownMemberOfClass", "Dim pal As New PaletteYVK\nPrint pal.Foo(1)", "2:11: PaletteYVK has no member Foo"},
    {"WrongArgumentCount", "Dim p As New Picture(2, 2)\nDim q As Picture = p.RotateYVK(1)",
     "2:22: no declaration of RotateYVK takes 1 argument(s): \"RotateYVK(angle as double,background as color) as picture\""},
    {"WrongArgumentType", "Dim p As New Picture(2, 2)\nDim q As Picture = p.RotateYVK(\"a\", &c000000)",
     "2:22: arguments (String, Color) do not fit \"RotateYVK(angle as double,background as color) as picture\""},
    {"ObjectOfTheWrongClass", "Dim pal As New PaletteYVK\nPrint BlendPicturesYVK(pal, 0.5, Nil, 0.5)",
     "2:7: arguments (PaletteYVK, Double, Nil, Double) do not fit \"BlendPicturesYVK(source as picture, sourcepercent as "
     "double, dest as picture, destpercent as double) as picture\""},
    {"ByRefNeedsAVariable",
     "Dim p As New Picture(2, 2)\nDim r As MemoryBlock\nDim n As Integer\np.CountColorsYVK(r, r, r, 5)",
     "4:3: arguments (Nil, Nil, Nil, Integer) do not fit \"CountColorsYVK(byref red as memoryblock, byref blue as "
     "memoryblock, byref green as memoryblock, byref count as integer)\" (ByRef arguments are variables of the declared type)"},
    {"ByRefNeedsTheDeclaredType",
     "Dim p As New Picture(2, 2)\nDim r As MemoryBlock\nDim d As Double\np.CountColorsYVK(r, r, r, d)",
     "4:3: arguments (Nil, Nil, Nil, Double) do not fit \"CountColorsYVK(byref red as memoryblock, byref blue as "
     "memoryblock, byref green as memoryblock, byref count as integer)\" (ByRef arguments are variables of the declared type)"},
    {"CallOnNil", "Dim p As Picture\nPrint p.Width", "2:9: .Width on Nil"},
    {"MemberOfAValue", "Dim i As Integer\nPrint i.Width", "2:9: .Width on Integer, which is not an object"},
    {"AssignWrongType", "Dim i As Integer = \"x\"", "1:20: cannot assign String to i (Integer)"},
    {"AssignWrongClass", "Dim p As Picture\np = New PaletteYVK", "2:5: cannot assign PaletteYVK to p (Picture)"},
    {"AssignPropertyWrongType", "Dim m As New PictureMatrixYVK\nm.Displacement = \"x\"", "2:18: cannot assign String to Displacement (Integer)"},
    {"AssignToUnknownName", "x = 1", "1:1: unknown name x"},
    {"AssignToReadOnlyHostMember", "Dim p As New Picture(2, 2)\np.Width = 3", "2:3: Width is read-only"},
    {"AssignToAMethodWithoutSetter", "Dim p As New Picture(2, 2)\np.Rotate90YVK = Nil",
     "2:3: Picture has no property or assignable method Rotate90YVK"},
    {"AssignableMethodValueType", "Dim pal As New PaletteYVK\npal.Col(1) = \"red\"",
     "2:14: cannot assign String to \"Col(i as integer) as color\""},
    {"DivisionByZero", "Print 1 \\ 0", "1:9: division by zero"},
    {"ModByZero", "Print 1 Mod 0", "1:9: division by zero"},
    {"OperandTypes", "Print 1 + \"a\"", "1:9: cannot apply + to Integer and String"},
    {"IsNeedsObjects", "Print \"a\" Is \"a\"", "1:11: cannot apply is to String and String"},
    {"IfNeedsABoolean", "If 1 Then\nEnd If", "1:4: If needs a Boolean, not Integer"},
    {"ForNeedsNumbers", "For i As Integer = 1 To \"x\"\nNext", "1:25: For needs numbers"},
    {"StepZero", "For i As Integer = 1 To 2 Step 0\nNext", "1:32: Step 0 never ends"},
    // Loops that would never end: a step that an Integer variable takes as 0, NaN bounds, a step too small to count.
    {"StepZeroForAnInteger", "For i As Integer = 1 To 3 Step 0.5\nNext", "1:32: Step 0.5 is 0 for an Integer and never ends"},
    {"StepBeyondAnInteger", "For i As Integer = 1 To 3 Step 1e30\nNext", "1:32: Step does not fit an Integer"},
    {"ForLimitNaN", "For d As Double = 0 To 0 / 0\nNext", "1:26: For needs numbers"},
    {"StepTooSmallForTheVariable", "Dim n As Integer\nFor d As Double = 1e20 To 2e20\n  n = n + 1\nNext\nPrint n",
     "2:1: Step 1 no longer changes d"},
    {"ForVariableUndeclared", "For i = 1 To 2\nNext", "1:1: unknown name i"},
    {"AlreadyDeclared", "Dim a As Integer\nIf True Then\n  Dim a As Double\nEnd If", "3:3: a is already declared"},
    {"UnknownType", "Dim a As Foo", "1:1: unknown type Foo"},
    {"UnknownClass", "Dim a As Picture = New Foo", "1:20: unknown class Foo"},
    {"NewOfAValueType", "Dim a As New Integer", "1:1: New needs a class, not Integer"},
    {"NoValue", "Dim pal As New PaletteYVK\nPrint pal.Close", "2:11: Close gives no value"},
    {"VariableAsStatement", "Dim a As Integer\na", "2:1: a is a variable: expected a call or an assignment"},
    {"HostFunctionArguments", "Print Len(3)", "1:11: Len needs a String, not Integer"},
    {"HostFunctionCount", "Print Str()", "1:7: Str takes 1 argument(s), not 0"},
    {"MidCount", "Print Mid(\"abc\")", "1:7: Mid takes 2 to 3 argument(s), not 1"},
    {"MidStart", "Print Mid(\"abc\", 0, 1)", "1:18: Mid needs a start of 1 or more"},
    {"MidLength", "Print Mid(\"abc\", 1, -1)", "1:21: Mid needs a length of 0 or more"},
    {"MemoryBlockBounds", "Dim m As MemoryBlock = NewMemoryBlock(4)\nPrint m.Long(1)",
     "2:9: bytes 1 to 4 are outside the memory block of 4 bytes"},
    {"PixelBounds", "Dim p As New Picture(2, 2)\nPrint p.Pixel(2, 0)", "2:9: pixel 2, 0 is outside the picture"},
    {"PictureSize", "Dim p As New Picture(0, 2)",
     "1:1: a picture needs a width and height from 1 to 16384, at most 64 megapixels"},
    {"NegativeMemoryBlock", "Dim m As MemoryBlock = NewMemoryBlock(-1)", "1:39: NewMemoryBlock needs a size of 0 or more"},
    {"ForNeedsANumberVariable", "Dim s As String\nFor s = 1 To 2\nNext", "2:1: For needs a number variable, not String"},
    {"NegateAString", "Print -\"a\"", "1:7: cannot negate String"},
    {"NotOfAString", "Print Not \"a\"", "1:7: Not needs a Boolean or an Integer, not String"},
    {"AndOfBooleanAndInteger", "Print True And 1", "1:16: And/Or needs Booleans, not Integer"},
    {"IntegerDivisionOutOfRange", "Print 1e10 \\ 2", "1:12: value out of Integer range"},
    {"AssignToACall", "Dim p As New Picture(1, 1)\nStr(1) = 2", "2:1: cannot assign to this"},
    {"NewWithArgumentsOfAClass", "Dim pal As New PaletteYVK(3)", "1:1: New PaletteYVK takes 0 argument(s)"},
    {"NewPictureArguments", "Dim p As New Picture(1, \"a\")", "1:25: New Picture needs Integers"},
    {"NewPictureDepth", "Dim p As New Picture(1, 1, 16)", "1:1: a picture's depth is 1, 2, 4, 8 or 32"},
    {"NewMemoryBlockSize", "Dim m As New MemoryBlock(-4)", "1:26: a memory block needs a size of 0 or more"},
    {"LoadPictureOfANumber", "Print LoadPicture(3)", "1:19: LoadPicture needs a path or a FolderItem"},
    {"SavePictureOfAPalette", "Print SavePicture(New PaletteYVK, \"x.png\")", "1:19: SavePicture needs a Picture, not PaletteYVK"},
    {"ChrOutOfRange", "Print Chr(-1)", "1:11: Chr needs a code from 0 to &h10FFFF"},
    {"StrOfAnObject", "Print Str(Nil)", "1:11: Str needs a value, not Nil"},
    {"HostMemberArguments", "Dim p As New Picture(1, 1)\nPrint p.Pixel(0)", "2:9: Pixel takes 2 argument(s)"},
    {"HostMemberArgumentTypes", "Dim p As New Picture(1, 1)\nPrint p.Pixel(0, \"a\")", "2:9: Pixel needs Integer arguments, not String"},
    {"PixelTakesAColor", "Dim p As New Picture(1, 1)\np.Pixel(0, 0) = \"red\"", "2:3: a pixel takes a Color, not String"},
    {"PixelOfAnEightBitPicture", "Dim p As New Picture(1, 1, 8)\np.Pixel(0, 0) = &c000000", "2:3: pixels are assigned on 32-bit pictures only"},
    {"StringValueReadOnly", "Dim m As MemoryBlock = NewMemoryBlock(4)\nm.StringValue(0, 1) = \"a\"", "2:3: StringValue is read-only here"},
    {"MemoryBlockValueTypes", "Dim m As MemoryBlock = NewMemoryBlock(8)\nm.Double(0) = \"a\"\n", "2:3: Double takes a number, not String"},
    {"ParseErrorStopsBeforeRunning", "Print 1\nPrint \"open", "2:7: unterminated string"},
    {"ErrorAfterOutput", "Print 1\nDim p As New Picture(2, 2)\nPrint p.Nothing", "1\n3:9: Picture has no member Nothing"},
};
INSTANTIATE_TEST_SUITE_P(Errors, ScriptTest, ::testing::ValuesIn(kErrors), ScriptCaseName);

// ---- Subs and Functions ----
const ScriptCase kRoutines[] = {
    {"SubsAndFunctionsCalledLikeGlobals",
     "Dim total As Integer\nSub Add(x As Integer)\n  total = total + x\nEnd Sub\nFunction Twice(x As Double) As Double\n"
     "  Return x * 2\nEnd Function\nAdd 3\nAdd(4)\nPrint total, Twice(1.25), Twice(total), twice(1) + 1",
     "7 2.5 14 3\n"},
    // ByVal is the default: the callee changes its own copy; a ByRef parameter is the caller's variable.
    {"ByValAndByRef",
     "Sub Change(a As Integer, ByVal b As Integer, ByRef c As Integer, ByRef s As String)\n  a = a + 1\n  b = b + 1\n"
     "  c = c + 1\n  s = s + \"!\"\nEnd Sub\nDim x As Integer = 1\nDim y As Integer = 2\nDim z As Integer = 3\n"
     "Dim t As String = \"hi\"\nChange x, y, z, t\nChange(x, y, z, t)\nPrint x, y, z, t",
     "1 2 5 hi!!\n"},
    // A ByRef parameter handed on, ByRef again, to another Sub and to a plug-in.
    {"ByRefHandedOn",
     "Sub Bump(ByRef n As Integer)\n  n = n + 1\nEnd Sub\nSub BumpTwice(ByRef n As Integer)\n  Bump n\n  Bump(n)\nEnd Sub\n"
     "Sub Count(p As Picture, ByRef n As Integer)\n  Dim r As MemoryBlock\n  Dim g As MemoryBlock\n  Dim b As MemoryBlock\n"
     "  p.CountColorsYVK r, b, g, n\nEnd Sub\nDim k As Integer\nBumpTwice k\nDim colours As Integer\n"
     "Count New Picture(3, 2), colours\nPrint k, colours",
     "2 6\n"},
    {"Recursion",
     "Function Fib(n As Integer) As Integer\n  If n < 2 Then Return n\n  Return Fib(n - 1) + Fib(n - 2)\nEnd Function\n"
     "Function IsEven(n As Integer) As Boolean\n  If n = 0 Then Return True\n  Return IsOdd(n - 1)\nEnd Function\n"
     "Function IsOdd(n As Integer) As Boolean\n  If n = 0 Then Return False\n  Return IsEven(n - 1)\nEnd Function\n"
     "Print Fib(15), IsEven(10), IsOdd(7), IsEven(199)",
     "610 True True False\n"},
    // A Function without a Return gives its type's default; Exit Sub and Exit Function leave at once.
    {"ReturnAndExit",
     "Function Sign(x As Double) As Integer\n  If x > 0 Then Return 1\n  If x < 0 Then Return -1\nEnd Function\n"
     "Function Label(n As Integer) As String\n  If n = 0 Then Exit Function\n  Return \"n\" + Str(n)\nEnd Function\n"
     "Sub Early(n As Integer)\n  If n > 1 Then Exit Sub\n  Print \"small\", n\nEnd Sub\n"
     "Function Half(n As Integer) As Double\n  Return n / 2\nEnd Function\n"
     "Print Sign(5), Sign(-2.5), Sign(0), \"[\" + Label(0) + \"]\", Label(3), Half(3)\nEarly 1\nEarly 2",
     "1 -1 0 [] n3 1.5\nsmall 1\n"},
    {"ReturnFromInsideLoops",
     "Function FirstSquareAbove(limit As Integer) As Integer\n  Dim i As Integer\n  While True\n    i = i + 1\n"
     "    For j As Integer = 1 To 3\n      If i * i > limit Then Return i * i\n    Next\n  Wend\nEnd Function\n"
     "Print FirstSquareAbove(50), FirstSquareAbove(0)",
     "64 1\n"},
    // A routine sees the top level's variables, hides them with its own, and keeps none of its own between calls.
    {"Scopes",
     "Dim x As Integer = 1\nSub Shadow(x As String)\n  Print x\nEnd Sub\nFunction Count() As Integer\n  Dim calls As Integer\n"
     "  calls = calls + 1\n  x = x + calls\n  Return calls\nEnd Function\nShadow \"local\"\nPrint Count, Count(), x\nCount\nPrint x",
     "local\n1 1 3\n4\n"},
    {"TopLevelReturnEndsTheScript", "Print 1\nIf True Then Return\nPrint 2", "1\n"},
    {"RecursionWithoutEnd", "Sub Forever(n As Integer)\n  Forever n + 1\nEnd Sub\nForever 0",
     "2:3: calls nested 200 deep: Forever recurses without end"},
    {"RecursionInAnExpression", "Function Deep(n As Integer) As Integer\n  Return Deep(n + 1) + 1\nEnd Function\nPrint Deep(0)",
     "2:10: calls nested 200 deep: Deep recurses without end"},
    {"RoutineArgumentCount", "Sub S(a As Integer)\nEnd Sub\nS 1, 2", "3:1: S takes 1 argument(s), not 2"},
    {"RoutineArgumentType", "Sub S(a As Integer)\nEnd Sub\nS \"x\"", "3:3: cannot pass String as a (Integer) of S"},
    {"ByRefNeedsAVariable", "Sub S(ByRef a As Integer)\nEnd Sub\nS 5", "3:3: ByRef a of S takes a variable of type Integer"},
    {"ByRefNeedsTheType", "Sub S(ByRef a As Integer)\nEnd Sub\nDim d As Double\nS d",
     "4:3: ByRef a of S takes a variable of type Integer"},
    {"SubGivesNoValue", "Sub S()\nEnd Sub\nPrint S", "3:7: S gives no value"},
    {"ReturnOfTheWrongType", "Function F() As Integer\n  Return \"x\"\nEnd Function\nPrint F", "2:10: cannot return String from F (Integer)"},
    {"UnknownParameterType", "Sub S(a As Foo)\nEnd Sub\nS 1", "1:7: unknown type Foo"},
    {"UnknownResultType", "Function F() As Foo\nEnd Function\nPrint F", "1:1: unknown type Foo"},
    {"VariableNamedLikeASub", "Sub S()\nEnd Sub\nDim s As Integer", "3:1: s is the name of a Sub"},
    {"LocalsStayInside", "Sub S()\n  Dim inner As Integer\nEnd Sub\nS\nPrint inner", "5:7: unknown name inner"},
    {"CallersLocalsAreNotSeen", "Sub Show()\n  Print hidden\nEnd Sub\nSub Outer()\n  Dim hidden As Integer\n  Show\nEnd Sub\nOuter",
     "2:9: unknown name hidden"},
};
// IsEven(199) takes 200 nested calls, from n = 199 down to 0, and must still run, so a lower limit
// on call depth would break Recursion. The two endless recursions are reported at the call inside
// the routine, not at the one that started them. In Scopes, x goes from 1 to 2 to 3 while Print
// works out its arguments from left to right, so the x printed last is already 3; a calls variable
// kept between calls would print 1 2 instead of 1 1. In ByValAndByRef two calls take z from 3 to 5
// and leave x and y alone.
INSTANTIATE_TEST_SUITE_P(Routines, ScriptTest, ::testing::ValuesIn(kRoutines), ScriptCaseName);

// ---- the dialect's everyday forms ----
const ScriptCase kEveryday[] = {
    {"SingleLineIf",
     "For i As Integer = 1 To 4\n  If i Mod 2 = 0 Then Print i, \"even\" Else Print i, \"odd\"\n  If i = 3 Then Print \"three\"\nNext\n"
     "Dim x As Integer\nIf True Then x = 5 Else x = 6\nIf x = 5 Then Print \"five\" Else Print \"not five\"\n"
     "If x = 6 Then Print \"six\" Else Print\nIf x = 5 Then Print Else Print \"not five\"",
     "1 odd\n2 even\n3 odd\nthree\n4 even\nfive\n\n\n"},
    {"CallsWithoutParentheses",
     "Dim p As New Picture(2, 1)\nDim r As MemoryBlock\nDim g As MemoryBlock\nDim b As MemoryBlock\nDim n As Integer\n"
     "p.CountColorsYVK r, b, g, n\nPrint n\nDim pal As New PaletteYVK\npal.Close\nIf n = 2 Then p.CountColorsYVK r, b, g, n Else Print \"no\"\n"
     "p.CountColorsYVK (r), b, g, n\nPrint n, r.Size",
     "2\n2 1024\n"},
    // Call before a method drops a Function's value, with the arguments in parentheses or not.
    {"CallKeyword",
     "Function Noisy(n As Integer) As Integer\n  Print \"noisy\", n\n  Return n\nEnd Function\nCall Noisy(1)\ncall Noisy 2\n"
     "Dim p As New Picture(2, 1)\nDim r As MemoryBlock\nDim g As MemoryBlock\nDim b As MemoryBlock\nDim n As Integer\n"
     "Call p.CountColorsYVK(r, b, g, n)\nIf n = 2 Then Call p.Rotate90YVK Else Print \"no\"\nPrint n, r.Size",
     "noisy 1\nnoisy 2\n2 1024\n"},
    {"WhileWend", "Dim n As Integer = 1\nWhile n < 100\n  n = n * 3\nWend\nPrint n\nWhile False\n  Print \"never\"\nWend", "243\n"},
    {"DoLoop",
     "Dim n As Integer\nDo\n  n = n + 1\nLoop Until n >= 3\nPrint n\nDo Until n = 0\n  n = n - 1\nLoop\nPrint n\n"
     "Do\n  n = n + 1\n  If n = 4 Then Exit Do\nLoop\nPrint n\nDo\n  Print \"once\"\nLoop Until True",
     "3\n0\n4\nonce\n"},
    // Each Exit leaves the innermost loop of its kind, whatever other loops lie between.
    {"ExitTheInnermostLoopOfItsKind",
     "Dim hits As String\nFor i As Integer = 1 To 3\n  Dim j As Integer = 0\n  While j < 5\n    j = j + 1\n"
     "    If j = 2 Then Exit While\n  Wend\n  hits = hits + Str(j)\n  If i = 2 Then Exit For\nNext\nPrint hits\n"
     "For i As Integer = 1 To 3\n  Do\n    While True\n      Exit For\n    Wend\n  Loop\n  Print \"never\"\nNext\nPrint \"out\"",
     "22\nout\n"},
    // Loops whose condition the body changes through a ByRef argument or a Sub run as they should.
    {"LoopsChangedThroughCalls",
     "Dim n As Integer\nSub Bump(ByRef k As Integer)\n  k = k + 1\nEnd Sub\nWhile n < 3\n  Bump n\nWend\n"
     "Dim m As Integer\nSub BumpM()\n  m = m + 1\nEnd Sub\nDo Until m = 2\n  BumpM\nLoop\nPrint n, m",
     "3 2\n"},
    // Literals beyond 32 bits are Doubles; a Double holding a whole number below 2^53 prints every digit.
    {"WholeDoubles",
     "Print 5000000000, 5000000004 - 1, -2147483649, 2147483648, 9007199254740991, 9007199254740992, 1e20, 0.5, -0.25, "
     "123456.7, 1e3, -0\nDim d As Double = 4294967296\nPrint d / 2, Str(d * 1024), Str(1 / 3), 2.5e-8",
     "5000000000 5000000003 -2147483649 2147483648 9007199254740991 9.007199e+15 1e+20 0.5 -0.25 123456.7 1000 0\n"
     "2147483648 4398046511104 0.3333333 2.5e-08\n"},
    {"BigLiteralIsNoInteger", "Dim i As Integer = 5000000000", "1:20: cannot assign Double to i (Integer)"},
    // Loops that nothing can end stop with an error before they run away.
    {"WhileThatCannotEnd", "While True\nWend", "1:7: the condition of While at line 1 cannot change: the loop never ends"},
    {"WhileWhoseVariableStays", "Dim n As Integer\nDim m As Integer\nWhile n < 3\n  m = m + 1\nWend",
     "3:9: the condition of While at line 3 cannot change: the loop never ends"},
    {"DoUntilThatCannotEnd", "Dim n As Integer\nPrint \"first\"\nDo\n  Print \"once\"\nLoop Until n > 0",
     "first\nonce\n5:14: the condition of Do at line 3 cannot change: the loop never ends"},
    {"DoWithoutEnd", "Do\n  Print 1\nLoop", "1:1: Do at line 1 has no condition and no Exit: the loop never ends"},
    {"WhileNeedsABoolean", "While 1\nWend", "1:7: While needs a Boolean, not Integer"},
    {"UntilNeedsABoolean", "Do\nLoop Until \"x\"", "2:12: Until needs a Boolean, not String"},
    // DownTo subtracts the step (a negative one counts up); either way the loop stops at its bound, and an
    // Integer loop that would pass the Integer range ends there.
    {"ForDownToAndStep",
     "Dim s As String\nFor i As Integer = 3 DownTo 1\n  s = s + Str(i)\nNext\nPrint s\ns = \"\"\n"
     "For i As Integer = 10 DownTo 1 Step 4\n  s = s + Str(i) + \" \"\nNext\nPrint s\ns = \"\"\n"
     "For d As Double = 1 DownTo 0 Step 0.25\n  s = s + Str(d) + \" \"\nNext\nPrint s\ns = \"\"\n"
     "For i As Integer = 1 DownTo 6 Step -2\n  s = s + Str(i)\nNext\nPrint s\ns = \"\"\n"
     "For i As Integer = 1 To 7 Step 3\n  s = s + Str(i)\nNext\nPrint s\n"
     "Dim n As Integer\nFor i As Integer = 1 DownTo 2\n  n = n + 1\nNext\nFor i As Integer = 2 DownTo 3 Step -1\n  n = n + 1\nNext\n"
     "For i As Integer = -2147483647 DownTo -2147483648\n  n = n + 10\nNext\n"
     "For i As Integer = 0 DownTo 5 Step -2147483648\n  n = n + 100\nNext\n"
     "Dim k As Integer\nFor k = 5 DownTo 0 Step 2\nNext\nPrint n, k",
     "321\n10 6 2 \n1 0.75 0.5 0.25 0 \n135\n147\n122 -1\n"},
    {"DownToStepZero", "For i As Integer = 5 DownTo 1 Step 0\nNext", "1:36: Step 0 never ends"},
    {"DownToStepZeroForAnInteger", "For i As Integer = 5 DownTo 1 Step -0.5\nNext",
     "1:36: Step -0.5 is 0 for an Integer and never ends"},
    {"DownToStepTooSmall", "For d As Double = 1e17 DownTo 0 Step 1\nNext", "1:38: Step 1 no longer changes d"},
    {"DownToNeedsNumbers", "For i As Integer = 5 DownTo \"a\"\nNext", "1:29: For needs numbers"},
    // ^ gives a Double, binds tighter than * and /, and takes a sign after it (-2 ^ 2 is -(2 ^ 2)).
    {"Power",
     "Print 2 ^ 10, 2 ^ 0.5, -2 ^ 2, (-2) ^ 2, 2 ^ -1, 2 ^ 3 ^ 2, 2 * 3 ^ 2, 10 ^ 2 / 4, 2 ^ 31, 2 ^ 52, 1.5 ^ 2, 0 ^ 0, "
     "7 \\ 2 ^ 1\nDim i As Integer = 2\nDim d As Double = i ^ i\nPrint d, 10 ^ -2, 4 ^ 0.5 = 2, 10 ^ 400",
     "1024 1.414214 -4 4 0.5 64 18 25 2147483648 4503599627370496 2.25 1 3\n4 0.01 True inf\n"},
    {"PowerOfAString", "Print \"a\" ^ 2", "1:11: cannot apply ^ to String and Integer"},
    {"PowerOfABoolean", "Print 2 ^ True", "1:9: cannot apply ^ to Integer and Boolean"},
    // A property or a variable alone is no statement, with or without Call; a method is.
    {"PropertyAsStatement", "Dim p As New Picture(2, 1)\np.Rotate90YVK\np.Width", "3:3: Width is a property of Picture: expected a call or an assignment"},
    {"CallOfAProperty", "Dim m As New PictureMatrixYVK\nCall m.ScaleFactor",
     "2:8: ScaleFactor is a property of PictureMatrixYVK: expected a call or an assignment"},
    {"HostReaderAsStatement", "Dim m As New MemoryBlock(4)\nIf True Then m.Long(0)",
     "2:16: Long is a property of MemoryBlock: expected a call or an assignment"},
    {"PropertyOfAPropertyAsStatement", "Dim m As New PictureMatrixYVK\nm.SourcePicture = New Picture(2, 2)\nm.SourcePicture.Height",
     "3:17: Height is a property of Picture: expected a call or an assignment"},
    {"CallOfAVariable", "Dim n As Integer\nCall n", "2:6: n is a variable: expected a call or an assignment"},
};
// The 122 in ForDownToAndStep is the sum of four loops: 1 DownTo 2 never runs, 2 DownTo 3 Step -1
// counts up and runs twice (2), the loop down to the smallest Integer runs twice (20), and Step
// -2147483648 runs once because its next value leaves the Integer range (100). Then k goes 5, 3, 1
// and is left at -1. Powers group from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64. DoUntilThatCannotEnd
// prints "once" a single time, since the condition at the bottom is reached only after the first
// pass.
INSTANTIATE_TEST_SUITE_P(Everyday, ScriptTest, ::testing::ValuesIn(kEveryday), ScriptCaseName);

// The runner stops a script that nests deeper than its stack allows with an error, not a crash.
TEST_F(PictureTest, DeepNestingStopsWithAnError) {
  // Two kinds of depth are combined here, because neither is meant to stop the script by itself.
  // The recursion below makes 200 nested calls, a depth that the Recursion case above runs without
  // an error, and each expression is only 90 levels deep. Multiplied together they leave close to
  // 18000 evaluations waiting on one another. A limit that counts calls alone would let this
  // through, so the runner also has to watch the depth that calls and expressions reach together.
  std::string nested;
  // Each turn adds one multiplication whose right side is a new parenthesis, so none of the 90 can
  // finish before the innermost value is known. Two turns, for example, give 1 * (1 * ( and leave
  // both open for the call that is put in next. Multiplying by 1 leaves the value alone, which
  // keeps the depth as the only thing that matters. The count must equal the number of closing
  // parentheses added below; otherwise the script would stop with a parse error and never reach
  // the recursion.
  for (int k = 0; k < 90; ++k) nested += "1 * (";
  // F calls itself from the middle of its 90 open parentheses, so every level keeps its 90
  // multiplications pending while the next one runs. F(199) goes through n = 199 down to 0. The
  // last call returns 0 at once, and the 199 before it would hold 199 * 90 = 17910
  // multiplications. Raising 199 would bring in the separate limit on nested calls, whose message
  // is a different one, and lowering it far enough would let the script finish and print 0. The If
  // must stand before the Return, or the recursion would have no end of its own.
  std::string deep = "Function F(n As Integer) As Integer\n  If n = 0 Then Return 0\n  Return " + nested + "F(n - 1)" +
                     std::string(90, ')') + "\nEnd Function\nPrint F(199)";
  // Print needs the value of F(199) before it can write anything, so no printed line comes before
  // the error and the result is just its position and message. RunScript returns parse errors in
  // the same form as run errors, which is why the text has to be checked and not merely the fact
  // that the script stopped. A runner that really used up its stack would end the whole test
  // program here instead of returning a string. The result is kept in a variable because the check
  // below both searches it and shows it.
  std::string out = RunScript(deep);
  // Only the message is looked for, not the line and column in front of it, because the place
  // where the depth runs out can depend on how much stack each level takes in a given build. The
  // tables can compare whole strings since their errors come at fixed places. The wording still
  // matters: the limit on nested calls says "calls nested 200 deep", so if that limit came first,
  // or the script finished and printed 0, find would return npos and the test would fail. The
  // streamed text then shows what came back instead.
  EXPECT_NE(out.find("the script nests calls and expressions too deeply to run"), std::string::npos) << out;
}

}  // namespace
