// Scripts run against the picture plug-in on the stand-in host: what each prints, or the error it stops
// with (line:column: message). The fixture checks after every script that nothing leaked.
#include "support/plugin_test.h"
#include "tools/script_cases.h"

namespace {

// White new pictures, as yvk run makes them.
class ScriptTest : public PluginTestOf<&kPicturePlugin>, public ::testing::WithParamInterface<ScriptCase> {};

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
  std::string digits(4 << 20, '5');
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
    {"VariableAsStatement", "Dim a As Integer\na", "2:1: a is a variable, not a statement"},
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

}  // namespace
