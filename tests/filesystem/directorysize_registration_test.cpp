// What the directory-size plug-in registers: order, flags, and every property with its access.
#include <gtest/gtest.h>

#include <cstring>

#include "directorysize_test.h"

namespace {

// Checks the calls in the log first, then the flags of every class, method and property, and last
// the details of the class and the extension.
TEST(DirectorySizeRegistration, ClassThenExtensionAllFlagged) {
  ASSERT_TRUE(host::Load(kDirectorySizePlugin));
  std::vector<std::string> seen;
  for (const host::LogEntry& e : host::RegistrationLog()) seen.push_back(e.service + " " + e.name);
  std::vector<std::string> expected = {"RegisterPluginVersion 9", "PluginRegisterClass DirectorySizeYVK",
                                       "PluginRegisterClassExtension folderitem"};
  EXPECT_EQ(seen, expected);

  // The list holds the folderitem extension as well as DirectorySizeYVK, so both are held to the
  // same flags.
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->flags, 4u) << c->name;
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 4u) << m.declaration;
    // Properties carry 6, which is the 4 of the classes and methods plus a further bit, 2.
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 6u) << p.name;
  }
  const host::ClassInfo* cls = host::FindClass("DirectorySizeYVK");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->constructor, nullptr) << "a new instance starts with every field zero";
  EXPECT_NE(cls->destructor, nullptr);
  ASSERT_EQ(cls->methods.size(), 2u);
  EXPECT_EQ(cls->methods[0].declaration, kUpdate);
  EXPECT_EQ(cls->methods[1].declaration, "Close");
  // Close and the destructor are one function. It can therefore run more than once on an instance,
  // first when the program calls Close and again when the host destroys the object, and must cope
  // with fields it has already released.
  EXPECT_EQ(cls->methods[1].function, cls->destructor);
  // The extension is registered last, so it is the last entry in the list.
  EXPECT_EQ(host::Classes().back()->methods.at(0).declaration, kCalculate);
  EXPECT_TRUE(host::GlobalMethods().empty());
}

// How each property is reached: computed (read-only getter), a double field with its own getter and
// setter, or a 32-bit field the host reads and writes itself.
enum Access { kComputed, kDoubleField, kStandard };
// The expected name, type and kind of access of one property; its place in kProperties is its
// place in the registration.
struct PropertyRow {
  const char* name;
  const char* type;
  Access access;
};

// Only the Hidden and Visible parts are stored; totals, item counts and the names without a prefix
// are computed from them. A new property needs a row here at the place where it is registered.
const PropertyRow kProperties[] = {
    {"PhysicalDataForkSize", "Double", kComputed},
    {"LogicalDataForkSize", "Double", kComputed},
    {"PhysicalResourceForkSize", "Double", kComputed},
    {"LogicalResourceForkSize", "Double", kComputed},
    {"PhysicalTotalSize", "Double", kComputed},
    {"LogicalTotalSize", "Double", kComputed},
    {"HiddenPhysicalDataForkSize", "Double", kDoubleField},
    {"HiddenLogicalDataForkSize", "Double", kDoubleField},
    {"HiddenPhysicalResourceForkSize", "Double", kDoubleField},
    {"HiddenLogicalResourceForkSize", "Double", kDoubleField},
    {"HiddenPhysicalTotalSize", "Double", kComputed},
    {"HiddenLogicalTotalSize", "Double", kComputed},
    {"VisiblePhysicalDataForkSize", "Double", kDoubleField},
    {"VisibleLogicalDataForkSize", "Double", kDoubleField},
    {"VisiblePhysicalResourceForkSize", "Double", kDoubleField},
    {"VisibleLogicalResourceForkSize", "Double", kDoubleField},
    {"VisiblePhysicalTotalSize", "Double", kComputed},
    {"VisibleLogicalTotalSize", "Double", kComputed},
    {"Directory", "Folderitem", kStandard},
    {"FolderCount", "Integer", kComputed},
    {"ItemCount", "Integer", kComputed},
    {"FilesCount", "Integer", kComputed},
    {"Cancel", "Boolean", kStandard},
    {"HiddenFolderCount", "Integer", kStandard},
    {"HiddenItemCount", "Integer", kComputed},
    {"HiddenFilesCount", "Integer", kStandard},
    {"VisibleFolderCount", "Integer", kStandard},
    {"VisibleItemCount", "Integer", kComputed},
    {"VisibleFilesCount", "Integer", kStandard},
    {"IgnoreHiddenFolderContent", "Boolean", kStandard},
};

// Goes through the table twice in effect: first name, type and access of each row, then the
// offsets of the fields the host reaches itself.
TEST(DirectorySizeRegistration, PropertiesInOrderWithTheirAccess) {
  ASSERT_TRUE(host::Load(kDirectorySizePlugin));
  const host::ClassInfo* cls = host::FindClass("DirectorySizeYVK");
  ASSERT_NE(cls, nullptr);
  const size_t count = sizeof kProperties / sizeof kProperties[0];
  // Must hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(cls->properties.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const PropertyEntry& p = cls->properties[i];
    const PropertyRow& row = kProperties[i];
    EXPECT_STREQ(p.name, row.name) << i;
    EXPECT_STREQ(p.type, row.type) << row.name;
    switch (row.access) {
      case kComputed:
        // Needs a getter that is present and is not the host's standard one, since a computed
        // value has no single field to read.
        EXPECT_TRUE(p.getter && p.getter != StandardAccessor) << row.name;
        EXPECT_EQ(p.setter, nullptr) << row.name;
        break;
      case kDoubleField:
        EXPECT_TRUE(p.getter && p.getter != StandardAccessor) << row.name;
        EXPECT_TRUE(p.setter && p.setter != StandardAccessor) << row.name;
        break;
      case kStandard:
        EXPECT_EQ(p.getter, StandardAccessor) << row.name;
        EXPECT_EQ(p.setter, StandardAccessor) << row.name;
        break;
    }
  }
  // The 32-bit fields follow the eight doubles in their declared order.
  const char* fields[] = {"Directory", "Cancel", "YieldInterval", "IgnoreHiddenFolderContent", "LastYield",
                          "HiddenFilesCount", "HiddenFolderCount", "VisibleFilesCount", "VisibleFolderCount"};
  for (const PropertyEntry& p : cls->properties) {
    // Only properties with the standard accessor are held to a field offset here.
    if (p.getter != StandardAccessor) continue;
    // The eight doubles take 8 x 8 = 64 bytes, and each later field takes 4. Cancel, at index 1,
    // is therefore at 68 and VisibleFolderCount, at index 8, at 96. YieldInterval and LastYield
    // are not properties, but must stay in the list to hold their places: without them
    // HiddenFilesCount would be expected at 76 instead of 84.
    for (uint32_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
      if (strcmp(p.name, fields[i]) == 0) EXPECT_EQ(p.param, 64 + 4 * i) << p.name;
  }
}

}  // namespace
