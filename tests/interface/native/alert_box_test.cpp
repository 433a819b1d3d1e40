// The alert's message text under the address sanitizer: exact bytes, zero bytes inside, long texts and
// lengths whose sum cannot be allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interface/alert_box.h"

namespace {
TEST(AlertText, ErrorLineBreakExplanationAndZeros) {
  const std::string longText(50000, 'q');
  struct Case {
    std::string error, explanation;
  } cases[] = {{"", ""}, {"Title", ""}, {"", "Why"}, {std::string("a\0b", 3), std::string("\0", 1)},
               {longText, longText}};
  for (const Case& c : cases) {
    char* text = AlertText(c.error.data(), c.error.size(), c.explanation.data(), c.explanation.size());
    ASSERT_NE(text, nullptr);
    // The buffer is both lengths plus 5, all of it written or zero.
    std::string buffer(text, c.error.size() + c.explanation.size() + 5);
    EXPECT_EQ(buffer, c.error + "\r\n" + c.explanation + std::string(3, '\0'));
    free(text);
  }
  // Null bytes are fine for an empty part.
  char* text = AlertText(nullptr, 0, nullptr, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, 5), std::string("\r\n\0\0\0", 5));
  free(text);
}

TEST(AlertText, LengthsPastTheAddressSpaceGiveNothing) {
  const char byte = 'x';
  EXPECT_EQ(AlertText(&byte, SIZE_MAX, &byte, 1), nullptr);
  EXPECT_EQ(AlertText(&byte, 1, &byte, SIZE_MAX - 5), nullptr);
  EXPECT_EQ(AlertText(&byte, SIZE_MAX / 2, &byte, SIZE_MAX / 2), nullptr);
}
}  // namespace
