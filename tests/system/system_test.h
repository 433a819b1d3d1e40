// The test fixture for YVKMainPlugin and small helpers of its tests.
#pragma once
#include <string>

#include "host/host.h"
#include "support/plugin_test.h"

inline const char* const kMainPlugin = "YVKMainPlugin.dll";
using MainPluginTest = PluginTestOf<&kMainPlugin>;
