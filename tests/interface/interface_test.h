// Fixtures for the three interface plug-ins.
#pragma once
#include "support/plugin_test.h"

// Names each plug-in once and passes that name's address as a template argument, giving each its
// own fixture type.
inline const char* const kRectPlugin = "YVKRectPlugin.dll";
inline const char* const kFontPlugin = "YVKFontPlugin.dll";
inline const char* const kMenuPlugin = "YVKMenuPlugin.dll";
using RectTest = PluginTestOf<&kRectPlugin>;
using FontTest = PluginTestOf<&kFontPlugin>;
using MenuTest = PluginTestOf<&kMenuPlugin>;
