// What each interface plug-in registers, in order, against the command-line reference's rows; the
// records' flags and property kinds; and the factories without PluginNewInstance.
#include <cstring>
#include <string>
#include <vector>

#include "interface_test.h"
#include "support/registration_log.h"

namespace {
// Loads one plug-in at a time into the test host and compares what it registered with the
// reference rows and with lists written out here. The helpers turn records into short strings kept
// in registration order, so a moved, renamed or missing member fails with readable text. There is
// no fixture: each test pairs host::Load with host::Unload itself, and the helpers that look up
// classes must run between the two. Beyond names, the tests check field offsets, instance sizes
// and which classes have constructors or destructors, and that factories give nil when no instance
// can be made.
const ReferenceRow kReference[] = {
#include "../../tools/reference/YVKRectPlugin.inc"
#include "../../tools/reference/YVKFontPlugin.inc"
#include "../../tools/reference/YVKMenuPlugin.inc"
};

std::vector<std::string> ReferenceOf(const char* deliverable) {
  std::vector<std::string> rows;
  // All three plug-ins' rows lie in one table, so they are picked by deliverable. Their order
  // within the table is kept, because the comparison is of whole sequences.
  for (const ReferenceRow& r : kReference)
    if (strcmp(r.deliverable, deliverable) == 0) rows.push_back(std::string(r.owner) + " | " + r.member);
  return rows;
}

// "name Type accessor" of each property: field for the host's own accessor, functions otherwise,
// read-only without a setter.
std::vector<std::string> PropertiesOf(const char* className) {
  std::vector<std::string> seen;
  for (const PropertyEntry& p : host::FindClass(className)->properties) {
    // The missing setter is tested first, so "read-only" says nothing about the getter; the Font
    // test checks that one separately. "mixed", one accessor of each sort, is in no expected list
    // and so fails wherever it turns up.
    std::string kind = !p.setter                         ? "read-only"
                       : p.getter == StandardAccessor && p.setter == StandardAccessor ? "field"
                       : p.getter != StandardAccessor && p.setter != StandardAccessor ? "functions"
                                                                                      : "mixed";
    seen.push_back(std::string(p.name) + " " + p.type + " " + kind);
  }
  return seen;
}

// Fields the host serves itself lie one 32-bit word after another in property order and fill the
// instance data.
void ExpectFieldsInPropertyOrder(const char* className) {
  const host::ClassInfo* c = host::FindClass(className);
  std::vector<uint32_t> offsets, expected;
  for (const PropertyEntry& p : c->properties) {
    offsets.push_back(p.param);
    // The size before the push is the index of the property: 0, 4, 8 and so on.
    expected.push_back(static_cast<uint32_t>(4 * expected.size()));
  }
  EXPECT_EQ(offsets, expected) << className;
  // No room is left for data without a property. FontYVK with 11 properties has to take 44 bytes,
  // StandardAlertYVK with 18 takes 72.
  EXPECT_EQ(c->dataSize, 4 * expected.size()) << className;
}

void ExpectZeroFlags() {
  // Covers whatever is loaded at the moment, classes and global methods alike, so it needs no
  // class names.
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->version, 9u) << c->name;
    EXPECT_EQ(c->record->flags, 0u) << c->name;
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 0u) << m.declaration;
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 0u) << p.name;
  }
  for (const host::Method& m : host::GlobalMethods()) EXPECT_EQ(m.flags, 0u) << m.declaration;
}

TEST(InterfaceRegistration, Rect) {
  // An assertion, because the checks below use the result of FindClass without testing it for
  // null.
  ASSERT_TRUE(host::Load(kRectPlugin));
  EXPECT_EQ(RegistrationSequence(),
            (std::vector<std::string>{"RegisterPluginVersion", "class DoublePointYVK", "class DoubleRectYVK",
                                      "class IntegerPointYVK", "class IntegerRectYVK", "extension window",
                                      "7 global methods"}));
  // Checks the members one by one, where the sequence above gives just the classes, the extension
  // and the number of global methods.
  EXPECT_EQ(RegisteredRows(), ReferenceOf("YVKRectPlugin"));
  ExpectZeroFlags();
  // Bottom is registered before Right. This is the order of registration, not of memory, which the
  // layouts below check separately.
  EXPECT_EQ(PropertiesOf("IntegerRectYVK"),
            (std::vector<std::string>{"Left Integer field", "Top Integer field", "Bottom Integer field",
                                      "Right Integer field", "Width Integer functions", "Height Integer functions"}));
  EXPECT_EQ(PropertiesOf("DoublePointYVK"), (std::vector<std::string>{"X Double functions", "Y Double functions"}));
  EXPECT_EQ(PropertiesOf("IntegerPointYVK"), (std::vector<std::string>{"X Integer field", "Y Integer field"}));
  for (const char* name : {"DoublePointYVK", "DoubleRectYVK", "IntegerPointYVK", "IntegerRectYVK"}) {
    // With neither constructor nor destructor, a new instance depends on the host for its zeros.
    EXPECT_EQ(host::FindClass(name)->constructor, nullptr) << name;
    EXPECT_EQ(host::FindClass(name)->destructor, nullptr) << name;
  }
  // The edges are stored top, bottom, left, right, the coordinates x, y, in both widths.
  const struct {
    const char* factory;
    std::vector<host::Arg> args;
    const char* className;
    size_t fieldSize;
    std::vector<double> stored;  // the fields in memory order
  } layouts[] = {
      {"MakeIntegerRectYVK(left as integer, top as integer, width as integer, height as integer) as IntegerRectYVK",
       {1, 2, 3, 4}, "IntegerRectYVK", 4, {2, 6, 1, 4}},
      {"MakeDoubleRectYVK(left as double, top as double, width as double, height as double) as DoubleRectYVK",
       {1.0, 2.0, 3.0, 4.0}, "DoubleRectYVK", 8, {2, 6, 1, 4}},
      {"MakeIntegerPointYVK(x as integer, y as integer) as IntegerPointYVK", {5, -6}, "IntegerPointYVK", 4, {5, -6}},
      {"MakeDoublePointYVK(x as double, y as double) as DoublePointYVK", {5.0, -6.0}, "DoublePointYVK", 8, {5, -6}},
  };
  // Makes an object with known values and reads its memory. From left 1, top 2, width 3, height 4
  // the stored fields must be top 2, bottom 2 + 4 = 6, left 1 and right 1 + 3 = 4. The width and
  // height themselves are not stored.
  for (const auto& l : layouts) {
    REALobject o = host::CallGlobal(l.factory, l.args).object();
    ASSERT_NE(o, nullptr) << l.className;
    const uint8_t* data = host::InstanceData(o, l.className);
    std::vector<double> stored;
    for (size_t i = 0; i < l.stored.size(); ++i) {
      double d = 0;
      int32_t n = 0;
      // memcpy reads the field without assuming that the data is aligned for its type.
      if (l.fieldSize == 8) memcpy(&d, data + 8 * i, 8);
      else memcpy(&n, data + 4 * i, 4);
      // Both branches become double here, which holds every 32-bit integer exactly, so one vector
      // serves both widths.
      stored.push_back(l.fieldSize == 8 ? d : n);
    }
    EXPECT_EQ(stored, l.stored) << l.className;
    // The fields fill the instance: 4 times 4 is 16 bytes for the integer rectangle, 4 times 8 is
    // 32 for the double one.
    EXPECT_EQ(host::FindClass(l.className)->dataSize, l.fieldSize * l.stored.size()) << l.className;
    // The object is held by a bare pointer, so its reference is given back by hand before the
    // plug-in is unloaded.
    host::Release(o);
  }
  host::Unload();
}

TEST(InterfaceRegistration, Font) {
  ASSERT_TRUE(host::Load(kFontPlugin));
  EXPECT_EQ(RegistrationSequence(),
            (std::vector<std::string>{"RegisterPluginVersion", "class FontYVK", "class FontFamilyFontIteratorYVK",
                                      "class FontFamilyYVK", "class FontFamilyIteratorYVK", "extension folderitem",
                                      "2 global methods"}));
  EXPECT_EQ(RegisteredRows(), ReferenceOf("YVKFontPlugin"));
  ExpectZeroFlags();
  std::vector<std::string> fontProperties = PropertiesOf("FontYVK");
  EXPECT_EQ(fontProperties,
            (std::vector<std::string>{"Size Integer read-only", "File Folderitem read-only", "Bold Boolean read-only",
                                      "Italic Boolean read-only", "Underline Boolean read-only",
                                      "Outline Boolean read-only", "Shadow Boolean read-only",
                                      "Condense Boolean read-only", "Extend Boolean read-only",
                                      "Format String read-only", "Style Integer read-only"}));
  // The host reads these fields from the instance data itself, which makes their offsets part of
  // the contract checked next.
  for (const PropertyEntry& p : host::FindClass("FontYVK")->properties)
    EXPECT_EQ(p.getter, StandardAccessor) << p.name;
  ExpectFieldsInPropertyOrder("FontYVK");
  EXPECT_EQ(host::FindClass("FontYVK")->constructor, nullptr);
  EXPECT_EQ(host::FindClass("FontYVK")->destructor, nullptr);
  // Of the font classes the family iterator alone has a constructor, while it and the two classes
  // below all have destructors. FontYVK has neither.
  EXPECT_NE(host::FindClass("FontFamilyIteratorYVK")->constructor, nullptr);
  for (const char* name : {"FontFamilyFontIteratorYVK", "FontFamilyYVK"})
    EXPECT_EQ(host::FindClass(name)->constructor, nullptr) << name;
  for (const char* name : {"FontFamilyFontIteratorYVK", "FontFamilyYVK", "FontFamilyIteratorYVK"})
    EXPECT_NE(host::FindClass(name)->destructor, nullptr) << name;
  host::Unload();
}

TEST(InterfaceRegistration, Menu) {
  ASSERT_TRUE(host::Load(kMenuPlugin));
  EXPECT_EQ(RegistrationSequence(),
            (std::vector<std::string>{"RegisterPluginVersion", "class StandardAlertYVK", "class MenuYVK",
                                      "class MenuBarYVK", "extension PopupMenu", "extension application"}));
  EXPECT_EQ(RegisteredRows(), ReferenceOf("YVKMenuPlugin"));
  ExpectZeroFlags();
  // Every property of the alert is a plain field, so the list holds names and types and the loop
  // adds the common ending.
  std::vector<std::string> expected;
  for (const char* p : {"Error String", "Moveable Boolean", "Type Integer", "Explanation String",
                        "HelpButton Boolean", "DefaultButtonCaption String", "UseDefaultDefaultButtonCaption Boolean",
                        "CancelButtonCaption String", "UseDefaultCancelButtonCaption Boolean",
                        "OtherButtonCaption String", "UseDefaultOtherButtonCaption Boolean",
                        "WhichisDefaultButton Integer", "WhichisCancelButton Integer", "Position Integer",
                        "ResultButton Integer", "ResultError Integer", "WindowsButtons Integer",
                        "WindowsTitle String"})
    expected.push_back(std::string(p) + " field");
  EXPECT_EQ(PropertiesOf("StandardAlertYVK"), expected);
  // MenuYVK has one field, so its offset must be 0 and its data 4 bytes long.
  EXPECT_EQ(PropertiesOf("MenuYVK"), (std::vector<std::string>{"Handle Integer field"}));
  ExpectFieldsInPropertyOrder("StandardAlertYVK");
  ExpectFieldsInPropertyOrder("MenuYVK");
  EXPECT_EQ(host::FindClass("StandardAlertYVK")->constructor, nullptr);
  for (const char* name : {"MenuYVK", "MenuBarYVK"}) {
    EXPECT_NE(host::FindClass(name)->constructor, nullptr) << name;
    EXPECT_NE(host::FindClass(name)->destructor, nullptr) << name;
  }
  host::Unload();
}

TEST(InterfaceRegistration, FactoriesGiveNilWithoutNewInstances) {
  host::Config config;
  // The plug-in loads as usual, but this one host service is withheld from it.
  config.hiddenServices = {"PluginNewInstance"};
  ASSERT_TRUE(host::Load(kRectPlugin, config));
  // Taken after loading, so that the comparison at the end counts what the factory calls cause and
  // nothing earlier.
  int faults = host::Faults();
  EXPECT_EQ(host::CallGlobal("MakeIntegerRectYVK(left as integer, top as integer, width as integer, height as "
                             "integer) as IntegerRectYVK",
                             {1, 2, 3, 4})
                .object(),
            nullptr);
  EXPECT_EQ(host::CallGlobal("MakeIntegerPointYVK(x as integer, y as integer) as IntegerPointYVK", {1, 2}).object(),
            nullptr);
  EXPECT_EQ(host::CallGlobal("MakeDoubleRectYVK(left as double, top as double, width as double, height as double) "
                             "as DoubleRectYVK",
                             {1.0, 2.0, 3.0, 4.0})
                .object(),
            nullptr);
  EXPECT_EQ(host::CallGlobal("MakeDoublePointYVK(x as double, y as double) as DoublePointYVK", {1.0, 2.0}).object(),
            nullptr);
  // Giving nil is not enough: a factory must not touch the instance it failed to get, which would
  // show as a new fault.
  EXPECT_EQ(host::Faults(), faults);
  host::Unload();
}
}  // namespace
