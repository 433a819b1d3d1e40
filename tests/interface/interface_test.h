// Fixtures for the three interface plug-ins.
#pragma once
#include "support/plugin_test.h"

inline const char* const kRectPlugin = "YVKRectPlugin.dll";
inline const char* const kFontPlugin = "YVKFontPlugin.dll";
inline const char* const kMenuPlugin = "YVKMenuPlugin.dll";
using RectTest = PluginTestOf<&kRectPlugin>;
using FontTest = PluginTestOf<&kFontPlugin>;
using MenuTest = PluginTestOf<&kMenuPlugin>;

// Holds a host string for the length of a test.
struct HeldString {
  REALstring string;
  explicit HeldString(REALstring s) : string(s) {}
  ~HeldString() { host::Release(string); }
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  operator REALstring() const { return string; }
};
