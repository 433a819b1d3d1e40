// The style string decoders over plain bytes.
#include <gtest/gtest.h>

#include "system/style_decode.h"

namespace {
TEST(MacStyle, TooShortHasNoRuns) {
  uint8_t styles[21] = {0, 1};
  EXPECT_EQ(MacStyleRunCount(styles, sizeof styles), 0u);
}
}  // namespace
