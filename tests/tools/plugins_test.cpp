// Scripts over two plug-ins loaded at once: the picture plug-in and a fixture plug-in with every kind of
// registration the other deliverables use. After every script nothing may be leaked, faulted or locked.
#include "host/script_api.h"
#include "support/beside_program.h"
#include "tools/script_cases.h"

namespace {

const std::string kFixturePlugin = BesideProgram("fixtures\\ScriptFixturePlugin.dll");

class PluginsTest : public ::testing::TestWithParam<ScriptCase> {
 protected:
  static void SetUpTestSuite() {
    host::UnloadAll();
    ASSERT_TRUE(host::LoadAlso("YVKPicturePlugin.dll"));
    ASSERT_TRUE(host::LoadAlso(kFixturePlugin.c_str()));
  }
  static void TearDownTestSuite() { host::UnloadAll(); }
  void SetUp() override {
    before_ = host::LiveCounts();
    faults_ = host::Faults();
  }
  void TearDown() override {
    EXPECT_EQ(host::LiveCounts().ToString(), before_.ToString()) << "host objects leaked or over-released";
    EXPECT_EQ(host::Faults(), faults_) << (host::Faults() ? host::FaultLog().back() : "");
    EXPECT_EQ(host::OutstandingLocks(), 0);
  }

 private:
  host::Counts before_;
  int faults_ = 0;
};

// Output and error come back as one string, so a script that is meant to stop is checked by the
// same comparison as one that runs through.
TEST_P(PluginsTest, PrintsOrStops) { EXPECT_EQ(RunScript(GetParam().script), GetParam().expected) << GetParam().script; }

// Expected values follow from the fixture's arithmetic. In ByRefOneVariableTwice n goes 0, 1, 11,
// and the shape's sides 3, 4, 14. In BothPlugInsInOneScript a 4 by 2 picture turned by 90 degrees
// has height 4, which becomes the number of sides, and its 8 white pixels give the text 8.
const ScriptCase kPlugins[] = {
    {"ClassWithEveryKindOfProperty",
     "Dim s As New ShapeFixture\nPrint s.Sides, s.Scale, \"[\" + s.Label + \"]\", s.Corners\n"
     "s.Sides = 5\ns.Scale = 2.5\ns.Label = \"pent\"\ns.Label = \"pentagon\"\n"
     "Print s.Sides, s.Scale, s.Label, s.Corners, s.Area, s.Half, s.Describe(\"a \")",
     "3 1 [] 3\n5 2.5 pentagon 5 12.5 1.25 a pentagon\n"},
    {"SingleField", "Dim s As New ShapeFixture\nPrint s.Ratio\ns.Ratio = 0.25\nPrint s.Ratio\ns.Ratio = 3\nPrint s.Ratio * 2",
     "0\n0.25\n6\n"},
    {"ReadOnlyProperty", "Dim s As New ShapeFixture\ns.Corners = 4", "2:3: property Corners of ShapeFixture is read-only"},
    {"ByRefDoubleAndString",
     "Dim s As New ShapeFixture\nDim amount As Double = 1.25\nDim note As String = \"before\"\ns.Grow(amount, note)\n"
     "s.Grow(amount, note)\nPrint amount, note",
     "5 grown\n"},
    {"ByRefBooleanColorInteger",
     "Dim flag As Boolean\nDim c As Color = &c00FF00\nToggleFixture(flag, c)\nPrint flag, c\nDim n As Integer = 41\n"
     "Print CountUpFixture(n), n",
     "True &cFF00FF\n42 42\n"},
    // The host passes a variable's address to each ByRef parameter it is given to: one place, seen by both.
    {"ByRefOneVariableTwice",
     "Dim n As Integer\nAddBothFixture(n, n)\nDim s As ShapeFixture = MakeShapeFixture(3)\nGrowBothFixture(s, s)\n"
     "Print n, s, s.Sides\nDim none As ShapeFixture\nGrowBothFixture(none, none)\nPrint none",
     "11 <ShapeFixture> 14\nNil\n"},
    {"AssignableMethodOfAClass", "Dim s As New ShapeFixture\ns.Side(2) = 9\nPrint s.Side(2), s.Side(0), s.Side(7)", "9 0 -1\n"},
    {"AssignOnlyMethod", "Dim s As New ShapeFixture\ns.Edge(1) = 4\nPrint s.Side(1)\nPrint s.Edge(1)",
     "4\n4:9: Edge can only be assigned"},
    {"SubclassInheritsAndConverts",
     "Dim q As New SquareFixture\nq.Scale = 2\nPrint q.Sides, q.Area, q.Diagonal, q\nDim s As ShapeFixture = q\n"
     "Print s.Area, s.KindFixture\nDim back As SquareFixture = MakeShapeFixture(6)",
     "4 8 3 <SquareFixture>\n8 object\n6:29: cannot assign ShapeFixture to back (SquareFixture)"},
    {"GlobalsReturningStringsAndInstances",
     "Print JoinFixture(\"ab\", \"cd\"), \"[\" + JoinFixture(\"\", \"\") + \"]\", MakeShapeFixture(6).Sides, MakeShapeFixture(2)",
     "abcd [] 6 <ShapeFixture>\n"},
    {"SubclassOfMemoryBlock",
     "Dim b As New BlockFixture\nPrint b.Tagged, b.Size\nb.Tag = 5\nPrint b.Tag, b.Tagged, b.SumFixture\n"
     "Dim m As MemoryBlock = b\nPrint m.Tag, m",
     "False 0\n5 True 0\n5 <BlockFixture>\n"},
    {"ExtensionsOfEveryHostClass",
     "Dim m As MemoryBlock = NewMemoryBlock(3)\nm.Byte(0) = 1\nm.Byte(2) = 250\n"
     "Print GetFolderItem(\"C:\\a\\b.txt\").PathLengthFixture, m.SumFixture, m.KindFixture, App.NameFixture, "
     "(New Window).TitleFixture, (New PopupMenu).RowsFixture, (New Picture(1, 1)).KindFixture",
     "10 251 object application window 7 object\n"},
    {"ExtensionOfAnotherClassIsNotOffered", "Print App.TitleFixture", "1:11: application has no member TitleFixture"},
    {"BothPlugInsInOneScript",
     "Dim p As New Picture(4, 2)\nDim s As ShapeFixture = MakeShapeFixture(p.Rotate90YVK.Height)\nPrint s.Sides, s.Describe(Str(p.CountColorYVK(&cFFFFFF)))",
     "4 8\n"},
};
INSTANTIATE_TEST_SUITE_P(Fixture, PluginsTest, ::testing::ValuesIn(kPlugins), ScriptCaseName);

// Sub Yield runs on every REALYieldToRB of a plug-in (here the fixture's WalkFixture.Run, which yields after
// every step and stops on Cancel, as the directory walk does).
const ScriptCase kYield[] = {
    {"PrintsAndCancels",
     "Dim w As New WalkFixture\nSub Yield()\n  Print \"step\", w.Steps\n  If w.Steps = 3 Then w.Cancel = True\nEnd Sub\n"
     "Print w.Run(10), w.Cancel",
     "step 1\nstep 2\nstep 3\n3 True\n"},
    // Yield sees the top level's variables, not the locals of the Sub that made the call.
    {"SeesTheTopLevel",
     "Dim w As New WalkFixture\nDim seen As String\nSub Yield()\n  seen = seen + Str(w.Steps)\nEnd Sub\n"
     "Sub Walk(n As Integer)\n  Dim local As Integer = n\n  Print w.Run(n)\nEnd Sub\nWalk 3\nPrint seen",
     "3\n123\n"},
    {"DoesNotSeeTheCallersLocals",
     "Dim w As New WalkFixture\nSub Yield()\n  Print local\nEnd Sub\nSub Walk()\n  Dim local As Integer\n  Print w.Run(2)\nEnd Sub\nWalk",
     "3:9: unknown name local"},
    // A call from Yield into the plug-in that is yielding runs; its own yields do not run Yield again.
    {"ReentryRunsWithoutNestedYields",
     "Dim w As New WalkFixture\nDim turns As Integer\nSub Yield()\n  turns = turns + 1\n"
     "  If turns = 1 Then Print \"inner run:\", w.Run(3), \"turns\", turns\n  Print \"turn\", turns, \"at step\", w.Steps\nEnd Sub\n"
     "Print w.Run(5), turns",
     "inner run: 3 turns 1\nturn 1 at step 3\nturn 2 at step 4\nturn 3 at step 5\n5 3\n"},
    {"YieldCalledByTheScriptIsNotReentered",
     "Dim w As New WalkFixture\nDim turns As Integer\nSub Yield()\n  turns = turns + 1\n  If turns = 1 Then Print w.Run(2)\n"
     "End Sub\nYield\nPrint turns",
     "2\n1\n"},
    // A Yield that fails stops the run with its own line, once the plug-in has returned; no further Yield runs.
    {"FailingYieldStopsTheRun",
     "Dim w As New WalkFixture\nSub Yield()\n  Print \"step\", w.Steps\n  If w.Steps = 2 Then Print 1 \\ 0\nEnd Sub\n"
     "Print w.Run(5)\nPrint \"not reached\"",
     "step 1\nstep 2\n4:31: division by zero"},
    {"FailingYieldInsideAnExpression",
     "Dim w As New WalkFixture\nSub Yield()\n  Print nothing\nEnd Sub\nDim n As Integer = w.Run(2) + Len(3)",
     "3:9: unknown name nothing"},
    // A yield from a destructor while a Return unwinds runs Yield, and the Return keeps its value.
    {"YieldWhileAReturnUnwinds",
     "Dim log As String\nSub Yield()\n  Dim mark As String = \"y\"\n  log = log + mark\nEnd Sub\n"
     "Function Make() As Integer\n  Dim temp As New WalkFixture\n  Return 7\nEnd Function\n"
     "Sub Drop()\n  Dim temp As New WalkFixture\n  Dim after As Integer = 1\nEnd Sub\nPrint Make(), log\nDrop\nPrint log",
     "7 y\nyy\n"},
    // A loop whose condition only Yield changes is not refused.
    {"LoopEndedByYield",
     "Dim w As New WalkFixture\nDim done As Boolean\nDim rounds As Integer\nSub Yield()\n  If w.Steps = 2 Then done = True\nEnd Sub\n"
     "While Not done\n  rounds = rounds + 1\n  Dim got As Integer = w.Run(rounds)\nWend\nPrint rounds",
     "2\n"},
    // Without a Sub Yield the plug-in's turns go by unseen.
    {"NoYieldDeclared", "Dim w As New WalkFixture\nPrint w.Run(4), w.Steps", "4 4\n"},
    // Calls without parentheses reach every kind of plug-in method, ByRef arguments included.
    {"CallsWithoutParentheses",
     "Dim s As New ShapeFixture\nDim amount As Double = 1.5\nDim note As String\ns.Grow amount, note\nDim n As Integer\n"
     "AddBothFixture n, n\nDim flag As Boolean\nDim c As Color\nToggleFixture flag, c\nPrint amount, note, n, flag, c",
     "3 grown 11 True &cFFFFFF\n"},
};
INSTANTIATE_TEST_SUITE_P(Yield, PluginsTest, ::testing::ValuesIn(kYield), ScriptCaseName);

TEST(LoadAlso, KeepsEveryPluginLoadedUntilUnloadAll) {
  host::UnloadAll();
  EXPECT_FALSE(host::LoadAlso("NoSuchPlugin.dll"));
  ASSERT_TRUE(host::LoadAlso(kFixturePlugin.c_str()));
  ASSERT_TRUE(host::LoadAlso("YVKPicturePlugin.dll"));
  EXPECT_NE(host::FindClass("ShapeFixture"), nullptr);
  EXPECT_NE(host::FindClass("PaletteYVK"), nullptr);
  EXPECT_TRUE(host::HasGlobal("JoinFixture(a as string, b as string) as string"));
  EXPECT_TRUE(host::HasGlobal("NewGrayPaletteYVK as PaletteYVK"));
  host::UnloadAll();
  EXPECT_TRUE(host::Classes().empty());
  EXPECT_TRUE(host::GlobalMethods().empty());
}

// A missing name, an empty one, and a DLL that is no plug-in: refused by both loaders, nothing stays loaded.
TEST(LoadAlso, RefusesWhatIsNoPlugin) {
  // The last entry is a real library, so it gets past the search for a file and must be refused
  // for not being a plug-in.
  const char* const kFiles[] = {nullptr, "", "NoSuchPlugin.dll", "C:\\windows\\system32\\version.dll"};
  for (const char* file : kFiles) {
    SCOPED_TRACE(file ? file : "nil");
    // Each entry starts from an empty host, so the checks below speak of this entry alone.
    host::UnloadAll();
    EXPECT_FALSE(host::Load(file));
    EXPECT_FALSE(host::LoadAlso(file));
    // Checked after both attempts: a refused library must not remain as the current module or in
    // the list.
    EXPECT_EQ(host::Module(), nullptr);
    EXPECT_TRUE(host::PluginModules().empty());
  }
}

}  // namespace
