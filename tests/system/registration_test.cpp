// What YVKMainPlugin registers, and in which order.
#include <gtest/gtest.h>

#include "system_test.h"

namespace {
std::vector<std::string> Sequence() {
  std::vector<std::string> seen;
  int globals = 0;
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      ++globals;
      continue;
    }
    if (globals) seen.push_back(std::to_string(globals) + " global methods");
    globals = 0;
    seen.push_back(e.service == "PluginRegisterClassExtension" ? "extension " + e.name
                   : e.service == "PluginRegisterClass"        ? "class " + e.name
                                                               : e.service);
  }
  if (globals) seen.push_back(std::to_string(globals) + " global methods");
  return seen;
}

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

TEST(MainRegistration, Order) {
  ASSERT_TRUE(host::Load(kMainPlugin));
  std::vector<std::string> expected = {
      "RegisterPluginVersion",   "REALenterMovies",       "class StdoutYVK",        "class StdinYVK",
      "class StyleDataYVK",      "class StyleDataListYVK", "class TimeZoneYVK",     "class KeyCodesYVK",
      "extension folderitem",    "extension object",      "class StringMemoryBlockYVK", "39 global methods",
  };
  EXPECT_EQ(Sequence(), expected);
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
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->version, 9u) << c->name;
    EXPECT_EQ(c->record->flags, 0u) << c->name;
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 0u) << p.name;
  }
  host::Unload();
}

TEST(MainRegistration, ReferencePeeksShareTheirFunctions) {
  ASSERT_TRUE(host::Load(kMainPlugin));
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
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      EXPECT_EQ(e.methodWords.size(), 4u);
    } else if (e.record) {
      const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
      EXPECT_EQ(e.methodWords.size(), 3u * d->methodCount) << e.name;
    }
  }
  host::Unload();
}
}  // namespace
