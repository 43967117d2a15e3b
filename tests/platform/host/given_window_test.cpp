// The window a screen-saver host gives: its id as hosts write it, and which window a request
// with the environment comes to.
#include "platform/host/given_window.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Both notations must reach exactly the 32-bit limit: 4294967295 and 0xffffffff pass, one more is
// refused instead of wrapping round. Zero is no window in either form. Hex digits need the prefix,
// so "12ab" fails, and a sign is refused even after "0x".
TEST(ParseWindowIdTest, HexAfter0xOrDecimalAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> id;
  };
  const Case cases[] = {
      {"0x1a00004", 0x1a00004},      {"0X1A00004", 0x1a00004},
      {"27262980", 27262980},        {"0xffffffff", 0xffffffff},
      {"4294967295", 4294967295},    {"4294967296", std::nullopt},
      {"0x100000000", std::nullopt}, {"0", std::nullopt},
      {"0x0", std::nullopt},         {"", std::nullopt},
      {"0x", std::nullopt},          {"12ab", std::nullopt},
      {"-5", std::nullopt},          {" 5", std::nullopt},
      {"5 ", std::nullopt},          {"0x-5", std::nullopt},
  };
  for (const Case& c : cases) {
    auto id = ParseWindowId(c.text);
    if (c.id) {
      EXPECT_EQ(id, *c.id) << c.text;
    } else {
      ASSERT_FALSE(id) << c.text;
      // The error must quote the refused text, even an empty one.
      EXPECT_NE(id.error().find("\"" + std::string(c.text) + "\""), std::string::npos)
          << id.error();
    }
  }
}

TEST(ResolveGivenWindowTest, TheCommandLineIdWinsThenTheEnvironmentThenTheRoot) {
  using Request = GivenWindowRequest;
  using Window = GivenWindow;
  struct Case {
    const char* name;
    std::optional<Request> request;
    std::optional<std::string_view> environment;
    // Empty means that no window is given, which is a valid answer and not an error.
    std::optional<Window> window;
  };
  const Window root{Window::Kind::Root, 0};
  // Without a request the variable is ignored, even a good one; a request that names nothing lets
  // it decide. "66" is 0x42 in decimal, so both notations get through. An id in the request wins
  // even over an unreadable variable.
  const Case cases[] = {
      {"classic mode", std::nullopt, "0x42", std::nullopt},
      {"no parameter, no variable", Request{}, std::nullopt, std::nullopt},
      {"no parameter, empty variable", Request{}, "", std::nullopt},
      {"no parameter, variable", Request{}, "0x42", Window{Window::Kind::Id, 0x42}},
      {"root, no variable", Request{Request::Kind::Root}, std::nullopt, root},
      {"root, variable", Request{Request::Kind::Root}, "66", Window{Window::Kind::Id, 66}},
      {"id, variable", Request{Request::Kind::Id, 7}, "0x42", Window{Window::Kind::Id, 7}},
      {"id, bad variable", Request{Request::Kind::Id, 7}, "junk", Window{Window::Kind::Id, 7}},
  };
  for (const Case& c : cases) {
    auto window = ResolveGivenWindow(c.request, c.environment);
    // Success is checked first; the value inside may still be empty.
    ASSERT_TRUE(window) << c.name << ": " << window.error();
    EXPECT_EQ(*window, c.window) << c.name;
  }
  // A root request does consult the variable, so junk there is an error and doesn't quietly fall
  // back to the root. The message has to start with the variable's name.
  auto bad = ResolveGivenWindow(Request{Request::Kind::Root}, "junk");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().find("XSCREENSAVER_WINDOW: "), 0u) << bad.error();
}

}  // namespace
}  // namespace platform
