// Registration records as the host receives them, under old and new host versions.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/entry.h"
#include "frame/services.h"
#include "host/host.h"

extern "C" void REALPluginMain(Resolver resolver);

namespace {
int First(REALobject) { return 1; }
int Second(REALobject, int x) { return x; }
void SetSecond(REALobject, int, int) {}
int Global(int x) { return x + 1; }

// The first row has no setter, and the rows carry different flags, so a repacked table can be told
// from an untouched one by both its width and its contents.
const MethodEntry kMethods[] = {
    {FN(First), 0, "First as integer", kRecordFlags},
    {FN(Second), FN(SetSecond), "Second(x as integer) as integer", kStreamRecordFlags},
};
// Both rows share one function and differ in declaration and flags.
MethodEntry gGlobals[] = {
    {FN(Global), 0, "GlobalYVK(x as integer) as integer", kStreamRecordFlags},
    {FN(Global), 0, "OtherYVK(x as integer) as integer", kRecordFlags},
};
const PropertyEntry kProperties[] = {
    {0, "Value", "Integer", kRecordFlags, StandardAccessor, StandardAccessor, 0, {0, 0, 0}},
};
ClassDefinition gWithMethods = MakeClass("WithMethodsYVK", 0, 8, 0, 0, kProperties, 1, kMethods, 2);
// Names the class above as its superclass, adds 4 bytes of instance data and has no method table,
// the case that old hosts treat differently.
ClassDefinition gSubclass = MakeClass("SubclassYVK", "WithMethodsYVK", 4, 0, 0, 0, 0, 0, 0);
// Extends Picture with only the first row of kMethods and no instance data.
ClassDefinition gExtension = MakeClass("Picture", 0, 0, 0, 0, 0, 0, kMethods, 1);
}  // namespace

// The sequence a deliverable runs at load.
void RegisterPlugin() {
  // The superclass is registered before its subclass, whose data is placed after the superclass's.
  // CallsInOrder expects exactly this sequence.
  RegisterClassRecord(gWithMethods);
  RegisterClassRecord(gSubclass);
  RegisterExtensionRecord(gExtension);
  RegisterGlobalMethods(gGlobals);
}

namespace {
// Records are compared as 32-bit words, so a pointer is cut to its low 32 bits; it keeps its whole
// value only where pointers are 32 bits wide.
uint32_t W(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Each test runs once per host config, with a fresh load each time. This fixture does not derive
// from FrameTest, so no leak or fault counts are compared here.
class Registration : public ::testing::TestWithParam<host::Config> {
 protected:
  void SetUp() override {
    // Each load starts from the records as compiled; a repack replaced their table words.
    gWithMethods.methods = kMethods;
    gSubclass.methods = 0;
    gExtension.methods = kMethods;
    host::LoadEntry(reinterpret_cast<void*>(&REALPluginMain), GetParam());
  }
  void TearDown() override { host::Unload(); }
  // Version 5.9 itself counts as new.
  bool OldHost() const { return host::Version() < 5.9; }
};

TEST_P(Registration, CallsInOrder) {
  const std::vector<host::LogEntry>& log = host::RegistrationLog();
  // One version call, two classes, one extension and two global methods make six. A different
  // count stops the test before the loop can index past the expected table.
  ASSERT_EQ(log.size(), 6u);
  const char* expected[][2] = {
      {"RegisterPluginVersion", "9"},          {"PluginRegisterClass", "WithMethodsYVK"},
      {"PluginRegisterClass", "SubclassYVK"},  {"PluginRegisterClassExtension", "Picture"},
      {"PluginRegisterMethod", "GlobalYVK(x as integer) as integer"},
      {"PluginRegisterMethod", "OtherYVK(x as integer) as integer"},
  };
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].service, expected[i][0]) << i;
    EXPECT_EQ(log[i].name, expected[i][1]) << i;
  }
}

TEST_P(Registration, MethodTablesRepackedOnlyForOldHosts) {
  // Entry 0 is the version call, so the first class is entry 1.
  const host::LogEntry& entry = host::RegistrationLog()[1];
  ASSERT_EQ(entry.record, &gWithMethods);
  if (OldHost()) {
    EXPECT_NE(gWithMethods.methods, kMethods) << "an old host gets a copy";
    // An old host gets three words per method, function, setter and declaration, with the flags
    // left out: two methods take 6 words.
    std::vector<uint32_t> want = {W(FN(First)), 0, W(kMethods[0].declaration),
                                  W(FN(Second)), W(FN(SetSecond)), W(kMethods[1].declaration)};
    EXPECT_EQ(entry.methodWords, want);
  } else {
    EXPECT_EQ(gWithMethods.methods, kMethods);
    // A newer host reads the table in place, four words per method. The last is the flags word, 0
    // for the first row and 4 for the second, 8 words in all.
    std::vector<uint32_t> want = {W(FN(First)), 0, W(kMethods[0].declaration), 0,
                                  W(FN(Second)), W(FN(SetSecond)), W(kMethods[1].declaration), 4};
    EXPECT_EQ(entry.methodWords, want);
  }
  // A class without methods: an empty table of its own for an old host, none otherwise.
  EXPECT_EQ(gSubclass.methodCount, 0u);
  // The count stays 0 in both cases; only the pointer differs, being non-null for an old host.
  EXPECT_EQ(gSubclass.methods != 0, OldHost());
}

TEST_P(Registration, GlobalMethodsNeverRepacked) {
  const std::vector<host::LogEntry>& log = host::RegistrationLog();
  for (int i = 0; i < 2; ++i) {
    // The two global methods come last in the log, at entries 4 and 5.
    const host::LogEntry& entry = log[4 + i];
    EXPECT_EQ(entry.record, &gGlobals[i]);
    // The flags word is expected whatever the version, unlike in class tables, and the host must
    // receive the address of the original record.
    std::vector<uint32_t> want = {W(gGlobals[i].function), 0, W(gGlobals[i].declaration), gGlobals[i].flags};
    EXPECT_EQ(entry.methodWords, want);
  }
  // Calls through the registered record: Global adds one, so 41 gives 42.
  EXPECT_EQ(host::CallGlobal("GlobalYVK(x as integer) as integer", {41}).integer(), 42);
}

TEST_P(Registration, RecordWordsAndInstanceOffsets) {
  // Reads the record as the host does, as consecutive 32-bit words, so moving or resizing a field
  // breaks these checks.
  const uint32_t* words = reinterpret_cast<const uint32_t*>(&gWithMethods);
  EXPECT_EQ(words[0], 9u);
  EXPECT_EQ(words[1], W(gWithMethods.name));
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(words[3], 8u);
  EXPECT_EQ(words[7], W(kProperties));
  EXPECT_EQ(words[8], 1u);
  EXPECT_EQ(words[10], 2u);
  for (int i = 11; i < 25; ++i) EXPECT_EQ(words[i], 0u) << "word " << i;
  // The host wrote where each class's data lies; the subclass's follows its superclass's.
  EXPECT_NE(gWithMethods.instanceDataOffset, 0u);
  // The superclass declares 8 bytes of instance data, so the subclass's own data starts 8 bytes
  // after it.
  EXPECT_EQ(gSubclass.instanceDataOffset, gWithMethods.instanceDataOffset + 8);
  EXPECT_EQ(gExtension.instanceDataOffset, 0u);
}

host::Config Version(double v, bool missing = false) {
  host::Config c;
  c.version = v;
  c.versionMissing = missing;
  return c;
}

// 5.8 and 5.9 lie on either side of the repacking limit. The names use the version times ten, such
// as Version58, because a test name cannot contain a dot.
INSTANTIATE_TEST_SUITE_P(Hosts, Registration,
                         ::testing::Values(Version(5.8), Version(5.9), Version(7.0), Version(0, true)),
                         [](const ::testing::TestParamInfo<host::Config>& info) {
                           return info.param.versionMissing ? std::string("VersionMissing")
                                                            : "Version" + std::to_string(int(info.param.version * 10));
                         });

TEST(Services, MissingServiceIsSkippedAndReadsAsNothing) {
  host::Config config;
  config.hiddenServices = {"RegisterPluginVersion", "PluginRegisterMethod", "newPicture"};
  // This test has no fixture, so it restores the tables itself; an earlier load under an old host
  // may have left repacked copies in the records.
  gWithMethods.methods = kMethods;
  gExtension.methods = kMethods;
  host::LoadEntry(reinterpret_cast<void*>(&REALPluginMain), config);
  for (const host::LogEntry& e : host::RegistrationLog()) {
    EXPECT_NE(e.service, "RegisterPluginVersion");
    EXPECT_NE(e.service, "PluginRegisterMethod");
  }
  // The wrapper for a service the host lacks returns null instead of calling through a missing
  // address.
  EXPECT_EQ(newPicture(4, 4, 32), nullptr);
  host::Unload();
}
}  // namespace
