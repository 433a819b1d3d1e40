// What the picture plug-in registers, and in which order.
#include <gtest/gtest.h>

#include "host/host.h"
#include "support/plugin_test.h"
#include "support/registration_log.h"

namespace {
TEST(PictureRegistration, Order) {
  ASSERT_TRUE(host::Load(kPicturePlugin));
  // The sequence is compared as a whole, so a moved, missing or additional registration fails. The
  // last class comes after the global methods and must stay there.
  std::vector<std::string> expected = {
      "RegisterPluginVersion",     "REALenterMovies",         "class PictureSepiaYVK",
      "class PictureConvolutionYVK", "class PictureLut3DYVK", "class PaletteYVK",
      "class PictureMatrixYVK",    "class PictureMatrix3DYVK", "extension graphics",
      "extension Picture",         "24 global methods",       "class PictureMinMaxYVK",
  };
  EXPECT_EQ(RegistrationSequence(), expected);
  EXPECT_EQ(host::EnterMoviesCount(), 1);
  for (const host::ClassInfo* c : host::Classes()) {
    EXPECT_EQ(c->record->flags, 0u) << c->name;
    EXPECT_EQ(c->record->version, 9u) << c->name;
    for (const host::Method& m : c->methods) EXPECT_EQ(m.flags, 0u) << m.declaration;
    for (const PropertyEntry& p : c->properties) EXPECT_EQ(p.flags, 0u) << p.name;
  }
  for (const host::Method& m : host::GlobalMethods()) EXPECT_EQ(m.flags, 0u) << m.declaration;
  // These tests load the plug-in themselves instead of using the fixture, so they must also unload
  // it before the next test loads it with other settings.
  host::Unload();
}

TEST(PictureRegistration, OldHostGetsEveryTableRepacked) {
  host::Config old;
  old.version = 5.8;
  ASSERT_TRUE(host::Load(kPicturePlugin, old));
  for (const host::LogEntry& e : host::RegistrationLog()) {
    if (e.service == "PluginRegisterMethod") {
      // Four words of 4 bytes are the 16 bytes of a global method. Class methods are expected to
      // take three words each in the old form, so a class with 4 methods has 12 words.
      EXPECT_EQ(e.methodWords.size(), 4u) << "global methods keep their 16-byte form";
    } else if (e.record) {
      const ClassDefinition* d = static_cast<const ClassDefinition*>(e.record);
      EXPECT_EQ(e.methodWords.size(), 3u * d->methodCount) << e.name;
      EXPECT_NE(d->methods, nullptr) << e.name;
    }
  }
  // Methods still work through the repacked table.
  REALpicture p = host::NewPicture(2, 2);
  // The caller owns the returned copy and releases it, as it does with the source.
  REALpicture clone = host::Call(p, "CloneYVK as picture").object();
  EXPECT_NE(clone, nullptr);
  host::Release(clone);
  host::Release(p);
  host::Unload();
}
}  // namespace
