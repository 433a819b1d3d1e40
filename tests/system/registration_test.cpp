// What YVKMainPlugin registers, and in which order.
#include <gtest/gtest.h>

#include "support/registration_log.h"
#include "system_test.h"

namespace {
const char* const kGlobals[] = {
    "DecompileMacStyleDataYVK(text as string, styles as string) as StyleDataListYVK",
    "DecompileWinStyleDataYVK(text as string, styles as string) as StyleDataListYVK",
    "GetHash32YVK(s as string) as integer",
    "NewInstanceYVK(ClassName as string) as object",
    "GetEncodingOfStringYVK(s as string) as integer",
    "SetEncodingOfStringYVK(s as string, encoding as integer)",
    "StringFromOSTypeYVK(int as integer) as string",
    "OSTypeFromStringYVK(str as string) as integer",
    "StringToMemoryBlockYVK(s as string) as memoryblock",
    "StringToMemoryBlockByReferenceYVK(s as string) as memoryblock",
    "MemoryBlockToStringYVK(s as memoryblock) as string",
    "MemoryBlockToStringWithLengthYVK(s as memoryblock,len as integer) as string",
    "CloneStringYVK(s as string) as string",
    "CloneMemoryBlockYVK(s as memoryblock) as memoryblock",
    "CloneMemoryBlockWithLengthYVK(s as memoryblock,len as integer) as memoryblock",
    "ReturnErrPtrYVK as Integer",
    "ReturnOutPtrYVK as Integer",
    "ReturnInPtrYVK as Integer",
    "BitwiseXORStringBytesYVK(s as string, v as integer) as string",
    "DelayYVK(time as double)",
    "DelayYVK(time as double, mode as integer)",
    "SetSoundVolumeYVK(percent as double)",
    "GetSoundVolumeYVK as double",
    "SetSoundMuteYVK(mute as boolean)",
    "GetSoundMuteYVK as boolean",
    "ShowCursorYVK",
    "HideCursorYVK",
    "ObscureCursorYVK",
    "FlashMenuBarYVK",
    "SystemFontYVK as string",
    "GetDoubleClickIntervalYVK as integer",
    "NewFolderItemFSSpecYVK(fsspec as memoryblock) as FolderItem",
    "NewFolderItemFSRefYVK(fsref as memoryblock) as FolderItem",
    "NewFolderItemFSRefNameYVK(fsref as memoryblock,name as string) as FolderItem",
    "GetObjectMemoryAddressYVK(o as object) as integer",
    "GetStringMemoryAddressYVK(s as string) as integer",
    "GetObjectLockCountYVK(o as object) as integer",
    "GetStringLockCountYVK(s as string) as integer",
    "NewStringMemoryBlockYVK(data as string) as StringMemoryBlockYVK",
};

// The rows of the command-line reference, one per class, property and method.
const ReferenceRow kReference[] = {
#include "../../tools/reference/YVKMainPlugin.inc"
};

// Compares whole lists, so a missing row, a surplus row and a row out of order all fail. Each
// entry has the form "owner | member", and the reference must follow the order in which
// RegisteredRows lists things.
TEST(MainRegistration, ReferenceHasARowForEverythingRegistered) {
  ASSERT_TRUE(host::Load(kMainPlugin));
  std::vector<std::string> reference;
  for (const ReferenceRow& r : kReference) {
    EXPECT_STREQ(r.deliverable, "YVKMainPlugin");
    reference.push_back(std::string(r.owner) + " | " + r.member);
  }
  EXPECT_EQ(RegisteredRows(), reference);
  host::Unload();
}

TEST(MainRegistration, Order) {
  ASSERT_TRUE(host::Load(kMainPlugin));
  // The global methods appear as one entry with their number, and their own order is checked
  // against kGlobals further down. Adding a global therefore means changing both the 39 here and
  // that table.
  std::vector<std::string> expected = {
      "RegisterPluginVersion",   "REALenterMovies",       "class StdoutYVK",        "class StdinYVK",
      "class StyleDataYVK",      "class StyleDataListYVK", "class TimeZoneYVK",     "class KeyCodesYVK",
      "extension folderitem",    "extension object",      "class StringMemoryBlockYVK", "39 global methods",
  };
  EXPECT_EQ(RegistrationSequence(), expected);
  EXPECT_EQ(host::EnterMoviesCount(), 1);

  std::vector<std::string> globals;
  for (const host::Method& m : host::GlobalMethods()) {
    globals.push_back(m.declaration);
    EXPECT_NE(m.function, nullptr) << m.declaration;
    EXPECT_EQ(m.flags, 0u) << m.declaration;
  }
  EXPECT_EQ(globals, std::vector<std::string>(std::begin(kGlobals), std::end(kGlobals)));

  const host::ClassInfo* block = host::FindClass("StringMemoryBlockYVK");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->superName, "MemoryBlock");
  // Classes() holds the extensions as well as the classes, so the version and flag checks cover
  // the folderitem and object records too.
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->version, 9u) << c->name;
    EXPECT_EQ(c->record->flags, 0u) << c->name;
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 0u) << p.name;
  }
  host::Unload();
}

// How the language reads and writes each property of the string and style classes.
TEST(MainRegistration, PropertyRows) {
  ASSERT_TRUE(host::Load(kMainPlugin));
  // kStandard stands for the StandardAccessor marker, with the property's param as the offset of
  // the value; kFunction is any other non-null pointer, a function of the plug-in; kNone is a null
  // pointer, as for the setter of the read-only TextLength.
  enum Access { kStandard, kFunction, kNone };
  struct Row {
    const char* name;
    const char* type;
    Access get, set;
    uint32_t offset;  // in the instance data, for a standard getter
  };
  // The offsets must agree with the instance data. StyleDataYVK has 21 properties of 4 bytes each,
  // Booleans included, which gives 21 * 4 = 84 and puts the last one, Style, at 80.
  // StyleDataListYVK has 8 bytes but one property, so its second 4 bytes are not reachable through
  // a property.
  struct Class {
    const char* name;
    uint32_t dataSize;
    std::vector<Row> rows;
  } classes[] = {
      {"StyleDataYVK", 84,
       {{"Bold", "Boolean", kStandard, kStandard, 0},          {"TextOffset", "Integer", kStandard, kStandard, 4},
        {"Italic", "Boolean", kStandard, kStandard, 8},        {"TextHeight", "Integer", kStandard, kStandard, 12},
        {"Underline", "Boolean", kStandard, kStandard, 16},    {"FontID", "Integer", kStandard, kFunction, 20},
        {"Outline", "Boolean", kStandard, kStandard, 24},      {"FontName", "String", kStandard, kFunction, 28},
        {"Shadow", "Boolean", kStandard, kStandard, 32},       {"TextSize", "Integer", kStandard, kStandard, 36},
        {"Condense", "Boolean", kStandard, kStandard, 40},     {"TextColor", "Color", kStandard, kFunction, 44},
        {"Extend", "Boolean", kStandard, kStandard, 48},       {"Red", "Integer", kStandard, kFunction, 52},
        {"ColorAvailable", "Boolean", kStandard, kStandard, 56}, {"Green", "Integer", kStandard, kFunction, 60},
        {"FontAvailable", "Boolean", kStandard, kStandard, 64}, {"Blue", "Integer", kStandard, kFunction, 68},
        {"Text", "String", kStandard, kFunction, 72},          {"TextLength", "Integer", kStandard, kNone, 76},
        {"Style", "Integer", kStandard, kStandard, 80}}},
      {"StyleDataListYVK", 8, {{"Count", "Integer", kStandard, kStandard, 0}}},
      {"StringMemoryBlockYVK", 4, {{"StorageString", "String", kFunction, kNone, 0}}},
  };
  // The marker is tested first because it is not null either and would otherwise count as
  // kFunction.
  auto access = [](void* f) { return f == StandardAccessor ? kStandard : f ? kFunction : kNone; };
  for (const Class& c : classes) {
    const host::ClassInfo* info = host::FindClass(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->dataSize, c.dataSize) << c.name;
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(info->properties.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const PropertyEntry& p = info->properties[i];
      const Row& r = c.rows[i];
      EXPECT_EQ(p.group, nullptr) << r.name;
      EXPECT_STREQ(p.name, r.name) << c.name << " row " << i;
      EXPECT_STREQ(p.type, r.type) << r.name;
      EXPECT_EQ(access(p.getter), r.get) << r.name;
      EXPECT_EQ(access(p.setter), r.set) << r.name;
      EXPECT_EQ(p.param, r.offset) << r.name;
    }
  }
  host::Unload();
}

// Strings and objects share one function for the reference count and one for the address, so a
// change to either function affects the object extension's method and both global forms at once.
TEST(MainRegistration, ReferencePeeksShareTheirFunctions) {
  ASSERT_TRUE(host::Load(kMainPlugin));
  // Finds a global by its exact declaration and gives null if there is none. The cast makes both
  // returns void*, which the lambda's deduced return type requires.
  auto global = [](const char* declaration) {
    for (const host::Method& m : host::GlobalMethods())
      if (m.declaration == declaration) return m.function;
    return static_cast<void*>(nullptr);
  };
  void* count = nullptr;
  void* address = nullptr;
  for (const host::ClassInfo* c : host::Classes())
    if (c->extension && c->name == "object")
      for (const host::Method& m : c->methods) {
        if (m.declaration == "ReferenceCountYVK as Integer") count = m.function;
        if (m.declaration == "MemoryAddressYVK as Integer") address = m.function;
      }
  // Without these two checks, a method missing from the extension and a global missing from the
  // list would both be null and compare as equal.
  ASSERT_NE(count, nullptr);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(global("GetObjectLockCountYVK(o as object) as integer"), count);
  EXPECT_EQ(global("GetStringLockCountYVK(s as string) as integer"), count);
  EXPECT_EQ(global("GetObjectMemoryAddressYVK(o as object) as integer"), address);
  EXPECT_EQ(global("GetStringMemoryAddressYVK(s as string) as integer"), address);
  host::Unload();
}

TEST(MainRegistration, OldHostGetsEveryClassTableRepacked) {
  host::Config old;
  old.version = 5.8;
  ASSERT_TRUE(host::Load(kMainPlugin, old));
  // The log has entries of several kinds: global methods are known by their service name, classes
  // and extensions by their record, and entries with neither are passed over.
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      EXPECT_EQ(e.methodWords.size(), 4u);
    } else if (e.record) {
      const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
      // The old layout takes three words per class method, against four for a global method, so a
      // class with two methods must arrive as 6 words and one without methods as 0. Only the size
      // of the table is checked, not the words in it.
      EXPECT_EQ(e.methodWords.size(), 3u * d->methodCount) << e.name;
    }
  }
  host::Unload();
}
}  // namespace
