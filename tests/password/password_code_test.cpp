#include "password/password_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel {
namespace {

// What an encoding step may produce.
bool Producible(std::uint8_t c) {
  return (c >= 33 && c <= 126 && c != '=' && c != '[' && c != ']') || c == 145 || c == 146;
}

struct CodeCase {
  std::string password;
  std::string code;
};

TEST(EncodePasswordTest, KnownCodes) {
  const std::vector<CodeCase> cases = {
      {"", ""},
      {"abc", "kiC"},
      {"ABC", "kiC"},
      // One character: the forward pass only, MixStep(MixStep(c, 1), 42).
      {"a", "j"},
      {"A", "j"},
      // 200 XOR 1 and 200 XOR 42 both fall among the values a step never produces.
      {"\xC8", "\xC8"},
      // Only "a" to "z" are upper-cased: not their neighbours "`" and "{", nor accented letters.
      {"`", "K"},
      {"{", "P"},
      {"\xE9", "\xE9"},
  };
  for (const CodeCase& c : cases)
    EXPECT_EQ(EncodePassword(c.password), c.code) << c.password;
}

TEST(EncodePasswordTest, StepsLeaveACharacterWhoseResultIsExcluded) {
  EXPECT_EQ(MixStep('A', 3), 'B');
  EXPECT_EQ(MixStep('h', 3), 'k');
  EXPECT_EQ(MixStep('k', 'i'), 'k');  // 2 is a control character
  EXPECT_EQ(MixStep('A', 'A'), 'A');  // 0
  EXPECT_EQ(MixStep('A', 'A' ^ '='), 'A');
  EXPECT_EQ(MixStep('A', 'A' ^ 145), 145);
  EXPECT_EQ(MixStep('A', 'A' ^ 147), 'A');
  EXPECT_EQ(MixStep('A', 0), 'A');  // key 0 never changes a character
}

TEST(EncodePasswordTest, PassesOfTheWorkedExample) {
  std::string s = "ABC";
  ForwardPass(s);
  EXPECT_EQ(s, "h(j");
  BackwardPass(s);
  EXPECT_EQ(s, "kiC");
}

TEST(EncodePasswordTest, CodeKeepsLengthAndIgnoresCase) {
  std::string lower, upper;
  for (int n = 0; n <= 255; ++n) {
    const PasswordCode code = EncodePassword(lower);
    ASSERT_EQ(code.size(), lower.size());
    EXPECT_EQ(code, EncodePassword(upper)) << n;
    // Each character is either produced by a step or the upper-cased character unchanged.
    for (std::size_t i = 0; i < code.size(); ++i) {
      auto c = static_cast<std::uint8_t>(code[i]);
      EXPECT_TRUE(Producible(c) || code[i] == upper[i]) << "length " << n << " position " << i;
    }
    char letter = static_cast<char>('a' + n % 26);
    lower += letter;
    upper += static_cast<char>(letter - 'a' + 'A');
  }
}

}  // namespace
}  // namespace vistrel
