// The test fixture for YVKMainPlugin.
#pragma once
#include <string>

#include "host/host.h"
#include "support/plugin_test.h"

inline const char* const kMainPlugin = "YVKMainPlugin.dll";
using MainPluginTest = PluginTestOf<&kMainPlugin>;
