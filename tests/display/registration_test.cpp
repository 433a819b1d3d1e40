// What YVKResPlugin registers, in which order and form, and how unbound instances answer.
#include <gtest/gtest.h>

#include "display/display_test.h"

namespace {

// One expected row of a class's property table. Flags, getter, setter and reserved words have no
// column, because ExpectProperties demands the same values for every row.
struct Property {
  const char* group;
  const char* name;
  const char* type;
  // Compared with the entry's param, for example 4 for Left of DisplayYVK but 8 for Left of
  // ResolutionYVK, where ResolutionNum takes offset 4.
  uint32_t offset;
};

// Compares position by position, so a property that is present but registered in another place
// fails too. The size check must come first: the loop indexes c->properties by the length of
// expected, and a failed ASSERT leaves this helper before that could run past the end. It leaves
// only the helper; the calling test goes on.
void ExpectProperties(const host::ClassInfo* c, const std::vector<Property>& expected) {
  ASSERT_EQ(c->properties.size(), expected.size()) << c->name;
  for (size_t i = 0; i < expected.size(); ++i) {
    const PropertyEntry& p = c->properties[i];
    // Puts the class and property, such as "DisplayYVK.Left", into each failure message of this
    // pass.
    SCOPED_TRACE(c->name + "." + expected[i].name);
    EXPECT_STREQ(p.group, expected[i].group);
    EXPECT_STREQ(p.name, expected[i].name);
    EXPECT_STREQ(p.type, expected[i].type);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.getter, StandardAccessor);
    EXPECT_EQ(p.setter, nullptr) << "read-only";
    EXPECT_EQ(p.param, expected[i].offset);
    // The OR is zero only when all three reserved words are zero.
    EXPECT_EQ(p.reserved[0] | p.reserved[1] | p.reserved[2], 0u);
  }
}

// Keeps the registration order, so comparing the result with a literal list checks order as well
// as spelling.
std::vector<std::string> Declarations(const host::ClassInfo* c) {
  std::vector<std::string> d;
  for (const host::Method& m : c->methods) d.push_back(m.declaration);
  return d;
}

// Works from the outside in: the log of registration calls, then the two class records, then their
// property and method tables. Any change to what the plug-in registers has to be repeated here.
TEST(DisplayRegistration, OrderRecordsAndDeclarations) {
  ASSERT_TRUE(host::Load(kResPlugin));
  const std::vector<host::LogEntry>& log = host::RegistrationLog();
  std::vector<std::string> seen;
  // Joins service and name into one string, so the comparison below covers which service was
  // called, with what, and in which order.
  for (const host::LogEntry& e : log) seen.push_back(e.service + " " + e.name);
  std::vector<std::string> expected = {
      "RegisterPluginVersion 9",
      "PluginRegisterClass DisplayYVK",
      "PluginRegisterClass ResolutionYVK",
      "PluginRegisterMethod DisplayCountYVK as Integer",
      "PluginRegisterMethod GetDisplayYVK(num As Integer) As DisplayYVK",
      "PluginRegisterMethod ResolutionLibraryPresentYVK as boolean",
  };
  EXPECT_EQ(seen, expected);

  const host::ClassInfo* display = host::FindClass("DisplayYVK");
  const host::ClassInfo* resolution = host::FindClass("ResolutionYVK");
  // Everything below dereferences both pointers, so the test ends here if either class was not
  // found.
  ASSERT_TRUE(display && resolution);
  for (const host::ClassInfo* c : {display, resolution}) {
    EXPECT_EQ(c->record->version, 9u);
    EXPECT_EQ(c->record->superName, nullptr);
    EXPECT_EQ(c->record->flags, 0u);
    EXPECT_NE(c->constructor, nullptr);
    EXPECT_NE(c->destructor, nullptr);
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 0u) << m.declaration;
  }
  // The display's highest property offset is 32 and the resolution's is 40, so both sizes reach
  // beyond the last field that has a property. Adding or removing a field changes these numbers
  // even when no property changes.
  EXPECT_EQ(display->dataSize, 44u);
  EXPECT_EQ(resolution->dataSize, 48u);

  ExpectProperties(display, {{"Display", "DisplayNum", "Integer", 0},
                             {"Position", "Left", "Integer", 4},
                             {"Position", "Top", "Integer", 8},
                             {"Position", "Width", "Integer", 12},
                             {"Position", "Height", "Integer", 16},
                             {"Appearance", "Depth", "Integer", 20},
                             {"Appearance", "Hz", "Integer", 24},
                             {"Appearance", "GammaIntensity", "Integer", 28},
                             {"Appearance", "GammaColor", "Color", 32}});
  // Rows follow registration order, not memory order: IsSafe comes third although its offset is
  // 40. No property names the offsets 32 and 36.
  ExpectProperties(resolution, {{"Resolution", "DisplayNum", "Integer", 0},
                                {"Resolution", "ResolutionNum", "Integer", 4},
                                {"Resolution", "IsSafe", "Boolean", 40},
                                {"Position", "Left", "Integer", 8},
                                {"Position", "Top", "Integer", 12},
                                {"Position", "Width", "Integer", 16},
                                {"Position", "Height", "Integer", 20},
                                {"Appearance", "Depth", "Integer", 24},
                                {"Appearance", "Hz", "Integer", 28}});

  // Overloads such as the two forms of ResolutionCount differ only in their parameter lists, so
  // whole declarations are compared. Neighbouring string literals without a comma between them
  // form one declaration.
  EXPECT_EQ(Declarations(display),
            (std::vector<std::string>{
                "ResolutionCount(safe As Boolean) As Integer",
                "ResolutionCount(depth As Integer, safe As Boolean) As Integer",
                "GetResolution(num As Integer) As ResolutionYVK",
                "GetCurrentResolution As ResolutionYVK",
                "GetBestResolution(width As Integer, height As Integer, depth As Integer, safe As Boolean) As "
                "ResolutionYVK",
                "GetBestResolution(width As Integer, height As Integer, safe As Boolean) As ResolutionYVK",
                "GetLargestResolution(depth As Integer, safe As Boolean) As ResolutionYVK",
                "GetLargestResolution(safe As Boolean) As ResolutionYVK",
                "SwitchTo(width As Integer, height As Integer, depth As Integer, safe As Boolean) As Boolean",
                "CanDepth(depth As Integer) As Boolean",
                "SetDepth(depth As Integer) As Boolean",
                "FadeGamma(intensity As Integer, col As Color)",
                "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)",
                "NativeGamma as memoryblock",
                "Update",
            }));
  // Compares two truth values, so it fails both when NativeGamma has no setter and when another
  // method has one.
  for (const host::Method& m : display->methods)
    EXPECT_EQ(m.setter != nullptr, m.declaration == "NativeGamma as memoryblock") << m.declaration;
  EXPECT_EQ(Declarations(resolution), std::vector<std::string>{"Switch As Boolean"});
  host::Unload();
}

// The command-line reference: one row for each class and each of its properties and methods, then
// one for each global method, in registration order.
struct ReferenceRow {
  const char* deliverable;
  // Empty for a global method; otherwise the class name.
  const char* owner;
  // Empty in the row that stands for the class itself; otherwise the property name or the full
  // method declaration.
  const char* member;
  const char* description;
  const char* failure;
};
// The included text becomes the initialisers of this array, so its length follows the number of
// rows in the reference.
const ReferenceRow kReference[] = {
#include "../../tools/reference/YVKResPlugin.inc"
};

// Builds "owner | member" strings from the loaded plug-in and from the reference, then compares
// the two lists. A missing, surplus, misspelt or misplaced row fails, and so does one with an
// empty description.
TEST(DisplayRegistration, TheReferenceListsEveryItemInOrder) {
  ASSERT_TRUE(host::Load(kResPlugin));
  std::vector<std::string> registered;
  // The classes are named in their registration order, because the reference is expected to list
  // them that way.
  for (const char* name : {"DisplayYVK", "ResolutionYVK"}) {
    const host::ClassInfo* c = host::FindClass(name);
    ASSERT_NE(c, nullptr) << name;
    // The class's own row has an empty member, which gives "DisplayYVK | " here.
    registered.push_back(c->name + " | ");
    for (const PropertyEntry& p : c->properties) registered.push_back(c->name + " | " + p.name);
    for (const host::Method& m : c->methods) registered.push_back(c->name + " | " + m.declaration);
  }
  // Globals have no owner, so their strings begin with the separator, as an empty owner gives
  // below.
  for (const host::Method& m : host::GlobalMethods()) registered.push_back(" | " + m.declaration);
  std::vector<std::string> reference;
  for (const ReferenceRow& r : kReference) {
    EXPECT_STREQ(r.deliverable, "YVKResPlugin") << r.member;
    EXPECT_STRNE(r.description, "") << r.member;
    reference.push_back(std::string(r.owner) + " | " + r.member);
  }
  EXPECT_EQ(registered, reference);
  host::Unload();
}

using DisplayGlobals = FakeDisplayTest;

// With one display on the fake system, 0 is the only valid number.
TEST_F(DisplayGlobals, CountLibraryAndDisplayNumbers) {
  EXPECT_EQ(host::CallGlobal("DisplayCountYVK as Integer").integer(), 1);
  EXPECT_TRUE(host::CallGlobal("ResolutionLibraryPresentYVK as boolean").boolean());
  // Covers both neighbours of the valid number and the extremes of the range. 65536 has sixteen
  // zero low bits, so it would pass for display 0 if the number were cut to 16 bits.
  for (int n : {-1, 1, 2, INT32_MIN, INT32_MAX, 65536}) EXPECT_EQ(GetDisplay(n), nullptr) << n;
  // Display 0 is one instance for as long as it lives.
  Held first(GetDisplay(0));
  Held second(GetDisplay(0));
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(first.get(), second.get());
  // Each call hands out its own reference to the shared instance, so two live holders make 2.
  EXPECT_EQ(host::RefCount(first), 2);
  EXPECT_EQ(Integer(first, "DisplayNum"), 0);
  EXPECT_EQ(Integer(first, "Left"), 0);
  EXPECT_EQ(Integer(first, "Top"), 0);
}

using UnboundInstances = FakeDisplayTest;

// Instances a program makes with New have no native object: they read 0 and their methods do nothing.
TEST_F(UnboundInstances, AnswerFailureValues) {
  // Made by the host directly rather than through GetDisplay, which is what leaves the instance
  // unbound.
  Held display(host::NewInstance("DisplayYVK"));
  Held resolution(host::NewInstance("ResolutionYVK"));
  for (const char* p : {"DisplayNum", "Width", "Height", "Depth", "Hz", "GammaIntensity", "GammaColor"})
    EXPECT_EQ(Integer(display, p), 0) << p;
  EXPECT_EQ(host::Call(display, "ResolutionCount(safe As Boolean) As Integer", {false}).integer(), 0);
  EXPECT_EQ(host::Call(display, "GetResolution(num As Integer) As ResolutionYVK", {0}).object(), nullptr);
  EXPECT_EQ(host::Call(display, "GetCurrentResolution As ResolutionYVK").object(), nullptr);
  EXPECT_EQ(host::Call(display, "GetLargestResolution(safe As Boolean) As ResolutionYVK", {false}).object(), nullptr);
  EXPECT_FALSE(host::Call(display, "SwitchTo(width As Integer, height As Integer, depth As Integer, safe As Boolean) "
                                   "As Boolean", {640, 480, 32, false}).boolean());
  EXPECT_EQ(host::Call(display, "NativeGamma as memoryblock").object(), nullptr);
  host::Call(display, "FadeGamma(intensity As Integer, col As Color)", {0, 0});
  host::Call(display, "FadeGammaTo(intensity As Integer, col As Color, ticks As Integer)", {0, 0, 1000});
  // A real block is assigned, so the empty list of written ramps below cannot be put down to a nil
  // value.
  Held block(host::NewMemoryBlock(3072));
  host::Assign(display, "NativeGamma as memoryblock", {}, block.get());
  host::Call(display, "Update");
  // Checked after the fades, the assignment and Update, so one look covers them all.
  EXPECT_TRUE(Fake().written.empty()) << "an unbound display writes no ramp";
  EXPECT_TRUE(Fake().changes.empty());
  EXPECT_EQ(Integer(display, "Width"), 0) << "Update of an unbound display binds nothing";
  EXPECT_FALSE(host::Call(resolution, "Switch As Boolean").boolean());
  EXPECT_EQ(Integer(resolution, "Width"), 0);
  // Depth alone is never available, bound or not.
  Held bound(GetDisplay());
  // The same answers are expected from both instances, so the refusal does not depend on the
  // missing native object.
  for (REALobject d : {display.get(), bound.get()}) {
    EXPECT_FALSE(host::Call(d, "CanDepth(depth As Integer) As Boolean", {32}).boolean());
    EXPECT_FALSE(host::Call(d, "SetDepth(depth As Integer) As Boolean", {16}).boolean());
  }
  // The list of changes is not cleared in this test, so this also covers the Switch of the unbound
  // resolution above.
  EXPECT_TRUE(Fake().changes.empty()) << "SetDepth changes nothing";
}

// Without PluginNewInstance the host makes no instance: no display, nothing left half-built.
TEST(DisplayWithoutInstances, GivesNil) {
  host::Config config;
  config.hiddenServices = {"PluginNewInstance"};
  ASSERT_TRUE(host::Load(kResPlugin, config));
  // Taken after loading, so that only what the two calls leave behind can make a difference.
  host::Counts before = host::LiveCounts();
  EXPECT_EQ(GetDisplay(), nullptr);
  // The second call shows that the first failure left nothing behind that would change the answer.
  EXPECT_EQ(GetDisplay(), nullptr);
  // Compared as text, so a failure prints the counts themselves.
  EXPECT_EQ(host::LiveCounts().ToString(), before.ToString());
  host::Unload();
}

}  // namespace
