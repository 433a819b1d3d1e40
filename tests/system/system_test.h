// The test fixture for YVKMainPlugin and small helpers of its tests.
#pragma once
#include <string>

#include "host/host.h"
#include "support/plugin_test.h"

inline const char* const kMainPlugin = "YVKMainPlugin.dll";
using MainPluginTest = PluginTestOf<&kMainPlugin>;

// Holds a host string for the length of a test.
struct HeldString {
  REALstring string;
  explicit HeldString(REALstring s) : string(s) {}
  ~HeldString() { host::Release(string); }
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  operator REALstring() const { return string; }
  REALstring get() const { return string; }
};
