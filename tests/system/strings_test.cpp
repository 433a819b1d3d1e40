// String and memory block methods, reference peeks and StringMemoryBlockYVK.
#include <gtest/gtest.h>

#include "system_test.h"

namespace {
using Strings = MainPluginTest;

TEST_F(Strings, Hash) {
  EXPECT_EQ(host::CallGlobal("GetHash32YVK(s as string) as integer", {nullptr}).integer(), 1);
}
}  // namespace
