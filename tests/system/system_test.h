// The test fixture for YVKMainPlugin.
#pragma once
#include <string>

#include "host/host.h"
#include "support/plugin_test.h"

inline const char* const kMainPlugin = "YVKMainPlugin.dll";
using MainPluginTest = PluginTestOf<&kMainPlugin>;

// The plug-in loaded with one host service missing; the test checks that nothing is left behind
// and the plug-in is loaded again as usual afterwards.
class MissingServices : public ::testing::Test {
 protected:
  void LoadWithout(const char* service) {
    host::Config config;
    config.hiddenServices = {service};
    ASSERT_TRUE(host::Load(kMainPlugin, config));
    before_ = host::LiveCounts();
  }
  void TearDown() override {
    EXPECT_EQ(host::LiveCounts().ToString(), before_.ToString());
    ASSERT_TRUE(host::Load(kMainPlugin));
  }
  host::Counts before_;
};
