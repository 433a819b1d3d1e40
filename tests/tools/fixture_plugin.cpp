// A small plug-in for the script runner's tests, with the kinds of registration the other deliverables
// use: a class and its subclass, a subclass of "MemoryBlock", properties through StandardAccessor and
// through functions (Integer, Double, String), a Single field, single and double results, ByRef parameters
// of every kind (two of one type, to which a script may pass one variable twice),
// an assignable method and one that is only assigned, extensions of each host class, global methods,
// two that fault on purpose, and a loop that yields to the host and stops on Cancel, as a walk does (its
// destructor yields too).
#include <string.h>

#include <string>

#include "frame/entry.h"
#include "frame/services.h"

namespace {

const uint32_t kUtf8 = 0x8000100;

// Builds a host string from zero-terminated text and marks it as UTF-8. The length comes from
// strlen, so text handed over through c_str() ends at its first zero byte. The reference returned
// belongs to the caller, who must pass it on or release it.
REALstring Text(const char* s) {
  REALstring r = REALBuildString(s, static_cast<int>(strlen(s)));
  REALSetStringEncoding(r, kUtf8);
  return r;
}

// ---- ShapeFixture ----
struct Shape {
  // Reached by two properties at the same offset: Sides, which can be written, and Corners, which
  // only reads.
  int32_t sides;
  // May be 0. ShapeClose drops the reference held here.
  REALstring label;
  double scale;
  // Indexes 0 to 3, checked by ShapeSide and ShapeSetSide.
  int32_t side[4];
  float ratio;
};
// Declared ahead of its definition because ShapeOf needs the record, while the record's tables
// need functions that call ShapeOf.
extern ClassDefinition gShapeClass;
// Finds the Shape inside an instance by the offset in the class record. SquareFixture's functions
// use it as well, since a square carries the inherited Shape data at that same offset.
Shape* ShapeOf(REALobject o) { return reinterpret_cast<Shape*>(reinterpret_cast<uint8_t*>(o) + gShapeClass.instanceDataOffset); }

// Sets only what must not start at zero. The label, ratio and side slots count on instance data
// that arrives zeroed; the scripts expect an empty Label and a Ratio of 0 on a new instance.
void ShapeConstructor(REALobject o) {
  ShapeOf(o)->sides = 3;
  ShapeOf(o)->scale = 1.0;
}
// Serves both as the class's clean-up function and as the Close method, so it can run more than
// once on one instance.
void ShapeClose(REALobject o) {
  REALstring label = ShapeOf(o)->label;
  // Cleared before the release, so a second run finds 0 and does not unlock the same string again.
  ShapeOf(o)->label = 0;
  if (label) REALUnlockString(label);
}
double ShapeScale(REALobject o, uint32_t) { return ShapeOf(o)->scale; }
void ShapeSetScale(REALobject o, uint32_t, double v) { ShapeOf(o)->scale = v; }
// With Scale 2.5 and 5 sides the result is 12.5.
double ShapeArea(REALobject o) { return ShapeOf(o)->scale * ShapeOf(o)->sides; }
float ShapeHalf(REALobject o) { return static_cast<float>(ShapeOf(o)->scale / 2); }
REALstring ShapeDescribe(REALobject o, REALstring prefix) {
  // Copies both texts by their stated lengths. Neither the prefix nor the label is released here,
  // as the function only reads them.
  std::string s = std::string(StringText(prefix), StringLength(prefix)) +
                  std::string(StringText(ShapeOf(o)->label), StringLength(ShapeOf(o)->label));
  return Text(s.c_str());
}
// Doubles the amount and replaces the note, as ByRef parameters are written.
void ShapeGrow(REALobject o, double* amount, REALstring* note) {
  *amount *= 2;
  // The variable's old string is released before its place is overwritten, or it would leak; 0
  // stands for an empty variable. Afterwards the variable owns the reference made by Text. On a
  // second call the string released is the first call's "grown".
  if (*note) REALUnlockString(*note);
  *note = Text("grown");
}
// An index outside 0 to 3 reads as -1, so Side(7) gives -1 rather than touching memory after the
// array.
int32_t ShapeSide(REALobject o, int32_t i) { return i >= 0 && i < 4 ? ShapeOf(o)->side[i] : -1; }
// An index outside 0 to 3 is ignored without an error. Side and Edge share this setter, so a value
// assigned through Edge(1) is read back by Side(1).
void ShapeSetSide(REALobject o, int32_t i, int32_t v) {
  if (i >= 0 && i < 4) ShapeOf(o)->side[i] = v;
}

// StandardAccessor works on the field at the given offset; Scale has its own functions instead and
// leaves the offset 0. A 0 in the setter's place makes Corners read-only.
PropertyEntry gShapeProperties[] = {
    {0, "Sides", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Shape, sides), {}},
    {0, "Label", "String", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Shape, label), {}},
    {0, "Scale", "Double", kRecordFlags, FN(ShapeScale), FN(ShapeSetScale), 0, {}},
    {0, "Corners", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(Shape, sides), {}},
    {0, "Ratio", "Single", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Shape, ratio), {}},
};
// The first function is called for a value and the second for an assignment. Side has both, and
// Edge leaves the first 0, so a script can set it but not read it.
MethodEntry gShapeMethods[] = {
    {FN(ShapeArea), 0, "Area as double", kRecordFlags},
    {FN(ShapeHalf), 0, "Half as single", kRecordFlags},
    {FN(ShapeDescribe), 0, "Describe(prefix as string) as string", kRecordFlags},
    {FN(ShapeGrow), 0, "Grow(byref amount as double, byref note as string)", kRecordFlags},
    {FN(ShapeSide), FN(ShapeSetSide), "Side(i as integer) as integer", kRecordFlags},
    {0, FN(ShapeSetSide), "Edge(i as integer) as integer", kRecordFlags},  // assigned only
    {FN(ShapeClose), 0, "Close", kRecordFlags},
};
// The counts 5 and 7 are written by hand and must follow the two tables above when an entry is
// added or removed.
ClassDefinition gShapeClass = MakeClass("ShapeFixture", 0, sizeof(Shape), FN(ShapeConstructor), FN(ShapeClose),
                                        gShapeProperties, 5, gShapeMethods, 7);

// ---- SquareFixture, a subclass ----
void SquareConstructor(REALobject o) { ShapeOf(o)->sides = 4; }
// Reads the inherited scale: 2 gives 3.
double SquareDiagonal(REALobject o) { return ShapeOf(o)->scale * 1.5; }
MethodEntry gSquareMethods[] = {{FN(SquareDiagonal), 0, "Diagonal as double", kRecordFlags}};
// The superclass is given by name. Its constructor has to run before SquareConstructor, or the 4
// sides would be overwritten with 3. No clean-up function is given here; the label belongs to the
// ShapeFixture part.
ClassDefinition gSquareClass =
    MakeClass("SquareFixture", "ShapeFixture", 4, FN(SquareConstructor), 0, 0, 0, gSquareMethods, 1);

// ---- BlockFixture, a subclass of the host's MemoryBlock ----
struct Block {
  int32_t tag;
};
extern ClassDefinition gBlockClass;
// Compares with 0 so that a tag such as 5 comes back as exactly 1 for the Boolean result.
int32_t BlockTagged(REALobject o) {
  return reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(o) + gBlockClass.instanceDataOffset)->tag != 0;
}
PropertyEntry gBlockProperties[] = {
    {0, "Tag", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Block, tag), {}},
};
MethodEntry gBlockMethods[] = {{FN(BlockTagged), 0, "Tagged as boolean", kRecordFlags}};
// With no constructor, Tag relies on zeroed instance data: a new block must report Tagged as
// False.
ClassDefinition gBlockClass = MakeClass("BlockFixture", "MemoryBlock", sizeof(Block), 0, 0, gBlockProperties, 1,
                                        gBlockMethods, 1);

// ---- WalkFixture, a loop that hands the host a turn at every step ----
struct Walk {
  int32_t cancel;
  int32_t steps;
};
extern ClassDefinition gWalkClass;
Walk* WalkOf(REALobject o) { return reinterpret_cast<Walk*>(reinterpret_cast<uint8_t*>(o) + gWalkClass.instanceDataOffset); }
// Counts Steps up to limit, yielding after each, until the program sets Cancel; gives the steps made.
int32_t WalkRun(REALobject o, int32_t limit) {
  WalkOf(o)->cancel = 0;
  WalkOf(o)->steps = 0;
  while (WalkOf(o)->steps < limit && !WalkOf(o)->cancel) {
    ++WalkOf(o)->steps;
    REALYieldToRB();
  }
  return WalkOf(o)->steps;
}
// Its destructor hands the host a turn too, as a display fading back does.
void WalkDestructor(REALobject) { REALYieldToRB(); }
PropertyEntry gWalkProperties[] = {
    {0, "Cancel", "Boolean", kRecordFlags, StandardAccessor, StandardAccessor, offsetof(Walk, cancel), {}},
    {0, "Steps", "Integer", kRecordFlags, StandardAccessor, 0, offsetof(Walk, steps), {}},
};
MethodEntry gWalkMethods[] = {{FN(WalkRun), 0, "Run(limit as integer) as integer", kRecordFlags}};
ClassDefinition gWalkClass =
    MakeClass("WalkFixture", 0, sizeof(Walk), 0, FN(WalkDestructor), gWalkProperties, 2, gWalkMethods, 1);

// ---- extensions of host classes ----
int32_t PathLength(REALfolderItem item) {
  // The path string is a reference owned here, so it is measured first and then released. For
  // C:\a\b.txt the length is 10.
  REALstring path = REALpathFromFolderItem(item);
  int32_t n = static_cast<int32_t>(StringLength(path));
  if (path) REALUnlockString(path);
  return n;
}
// This and the next three ignore their receiver and return a fixed value, which tells a script
// which class's extension was reached.
REALstring KindObject(REALobject) { return Text("object"); }
REALstring TitleWindow(REALobject) { return Text("window"); }
REALstring NameApplication(REALobject) { return Text("application"); }
int32_t RowsPopup(REALobject) { return 7; }
int32_t SumBlock(REALmemoryBlock b) {
  const uint8_t* p = static_cast<const uint8_t*>(memoryBlockGetPtr(b));
  int32_t sum = 0;
  // A null data pointer ends the loop at once and leaves the sum 0. Bytes are added unsigned, so
  // 1, 0 and 250 give 251.
  for (int i = 0; p && i < memoryBlockGetSize(b); ++i) sum += p[i];
  return sum;
}
MethodEntry gItemMethods[] = {{FN(PathLength), 0, "PathLengthFixture as integer", kRecordFlags}};
MethodEntry gObjectMethods[] = {{FN(KindObject), 0, "KindFixture as string", kRecordFlags}};
MethodEntry gWindowMethods[] = {{FN(TitleWindow), 0, "TitleFixture as string", kRecordFlags}};
MethodEntry gApplicationMethods[] = {{FN(NameApplication), 0, "NameFixture as string", kRecordFlags}};
MethodEntry gPopupMethods[] = {{FN(RowsPopup), 0, "RowsFixture as integer", kRecordFlags}};
MethodEntry gBlockExtensionMethods[] = {{FN(SumBlock), 0, "SumFixture as integer", kRecordFlags}};
// An extension record carries the host class's name and a method table; the zeros say it adds no
// instance data, constructor, clean-up or properties.
ClassDefinition gItemExtension = MakeClass("folderitem", 0, 0, 0, 0, 0, 0, gItemMethods, 1);
ClassDefinition gObjectExtension = MakeClass("object", 0, 0, 0, 0, 0, 0, gObjectMethods, 1);
ClassDefinition gWindowExtension = MakeClass("window", 0, 0, 0, 0, 0, 0, gWindowMethods, 1);
ClassDefinition gApplicationExtension = MakeClass("application", 0, 0, 0, 0, 0, 0, gApplicationMethods, 1);
ClassDefinition gPopupExtension = MakeClass("PopupMenu", 0, 0, 0, 0, 0, 0, gPopupMethods, 1);
ClassDefinition gBlockExtension = MakeClass("MemoryBlock", 0, 0, 0, 0, 0, 0, gBlockExtensionMethods, 1);

// ---- global methods ----
REALstring Join(REALstring a, REALstring b) {
  std::string s = std::string(StringText(a), StringLength(a)) + std::string(StringText(b), StringLength(b));
  // An empty result is returned as 0, the null string, instead of a string object of length 0.
  return s.empty() ? 0 : Text(s.c_str());
}
// The count is stored after creation, so it replaces the constructor's 3. If no instance can be
// made, the result is 0.
REALobject MakeShape(int32_t sides) {
  REALobject o = PluginNewInstance("ShapeFixture");
  if (o) ShapeOf(o)->sides = sides;
  return o;
}
// Only the low byte of the flag decides, but a full 0 or 1 is written back. The colour's low 24
// bits are inverted and its top byte is kept: &c00FF00 becomes &cFF00FF.
void Toggle(int32_t* flag, uint32_t* colour) {
  *flag = !(*flag & 0xFF);
  *colour ^= 0xFFFFFFu;
}
// The result and the variable agree: 41 gives 42 in both.
int32_t CountUp(int32_t* n) { return ++*n; }
// Two ByRef parameters of one type: given one variable twice, both name the same place.
void AddBoth(int32_t* a, int32_t* b) {
  *a += 1;
  *b += 10;
}
// Changes the instances and leaves the variables alone, so no reference changes hands. A Nil
// variable is skipped. One variable given twice takes both additions: 3 sides become 14.
void GrowBoth(REALobject* a, REALobject* b) {
  if (*a) ShapeOf(*a)->sides += 1;
  if (*b) ShapeOf(*b)->sides += 10;
}
// Faults on purpose, for the runner's report: a string never released, a reference dropped twice.
void Leak() { Text("leaked"); }
void OverRelease(REALobject o) { REALUnlockObject(o); }
// Script arguments are matched against these declarations, so each must agree with its C++
// function in order and type, with a pointer for each byref parameter.
MethodEntry gGlobals[] = {
    {FN(Join), 0, "JoinFixture(a as string, b as string) as string", kRecordFlags},
    {FN(MakeShape), 0, "MakeShapeFixture(sides as integer) as ShapeFixture", kRecordFlags},
    {FN(Toggle), 0, "ToggleFixture(byref flag as boolean, byref c as color)", kRecordFlags},
    {FN(CountUp), 0, "CountUpFixture(byref n as integer) as integer", kRecordFlags},
    {FN(AddBoth), 0, "AddBothFixture(byref a as integer, byref b as integer)", kRecordFlags},
    {FN(GrowBoth), 0, "GrowBothFixture(byref a as ShapeFixture, byref b as ShapeFixture)", kRecordFlags},
    {FN(Leak), 0, "LeakFixture", kRecordFlags},
    {FN(OverRelease), 0, "OverReleaseFixture(o as object)", kRecordFlags},
};

}  // namespace

void RegisterPlugin() {
  RegisterClassRecord(gShapeClass);
  RegisterClassRecord(gSquareClass);
  RegisterClassRecord(gBlockClass);
  RegisterClassRecord(gWalkClass);
  RegisterExtensionRecord(gItemExtension);
  RegisterExtensionRecord(gObjectExtension);
  RegisterExtensionRecord(gWindowExtension);
  RegisterExtensionRecord(gApplicationExtension);
  RegisterExtensionRecord(gPopupExtension);
  RegisterExtensionRecord(gBlockExtension);
  RegisterGlobalMethods(gGlobals);
}
