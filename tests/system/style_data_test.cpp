// StyleDataYVK, StyleDataListYVK and the two style string decoders, through the host.
#include <gtest/gtest.h>

#include "system_test.h"

namespace {
using StyleDataTest = MainPluginTest;
}  // namespace
