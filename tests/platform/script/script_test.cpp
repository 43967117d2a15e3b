// The script of a headless run and the screen setting.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_backend.h"
#include "platform/script/script.h"
#include "platform/user/user.h"

namespace {

using platform::ParseScript;
using Kind = platform::ScriptAction::Kind;

TEST(ScriptTest, ParsesEveryActionAndOrdersThemByTime) {
  // The end stands first in the text but has the latest time, so it must move to the back. One
  // line ends in "\r\n", and the carriage return must not become part of the action.
  auto script = ParseScript(
      "# a comment\n"
      "\n"
      "at 500 end\n"
      "at 10 move 3 4\r\n"
      "at 20 down right 5 6\n"
      "at 20 up left 5 6\n"
      "at 30 key alt+F4\n"
      "at 40 type Hi!\n"
      "at 50 dump /tmp/a b.json\n"
      "at 60 screenshot shot.png\n",
      "s.txt");
  ASSERT_TRUE(script) << script.error();
  // Ten lines give eight actions; the comment and the blank line give none.
  ASSERT_EQ(script->size(), 8u);
  const auto& a = *script;
  EXPECT_EQ(a[0].kind, Kind::Move);
  EXPECT_EQ(a[0].at, 10u);
  EXPECT_EQ(a[0].x, 3);
  EXPECT_EQ(a[0].y, 4);
  EXPECT_EQ(a[1].kind, Kind::Down);
  EXPECT_EQ(a[1].button, platform::MouseButton::Right);
  EXPECT_EQ(a[2].kind, Kind::Up) << "same time: file order";
  // Function keys have consecutive codes, so F4 is VK_F1 + 3.
  EXPECT_EQ(a[3].keys[0].virtualKey, win::VK_F1 + 3);
  EXPECT_EQ(a[3].keys[0].modifiers, std::vector<int>{win::VK_MENU});
  // A "type" action holds one key stroke per character, each with the modifiers that character
  // needs.
  ASSERT_EQ(a[4].keys.size(), 3u);
  EXPECT_EQ(a[4].keys[0].modifiers, std::vector<int>{win::VK_SHIFT}) << "capital H";
  EXPECT_TRUE(a[4].keys[1].modifiers.empty());
  EXPECT_EQ(a[4].keys[2].virtualKey, '1') << "! is shift+1";
  EXPECT_EQ(a[5].path, "/tmp/a b.json");
  EXPECT_EQ(a[6].kind, Kind::Screenshot);
  EXPECT_EQ(a[7].kind, Kind::End);
  // The line is counted in the text, comment and blank included, and survives the sorting.
  EXPECT_EQ(a[7].line, 3);
}

TEST(ScriptTest, ErrorsNameTheFileAndLine) {
  const char* bad[] = {
      "at 10 jump 1 2",    "at x move 1 2",      "move 1 2",          "at 1 move 1",
      "at 1 down top 1 2", "at 1 key nosuchkey", "at 1 dump",         "at 1 end now",
      "at -5 end",         "at 1 key ctrl+",     "at 1 type caf\xe9",
  };
  for (const char* line : bad) {
    auto script = ParseScript(std::string("at 0 end\n") + line + "\n", "s.txt");
    ASSERT_FALSE(script) << line;
    EXPECT_NE(script.error().find("s.txt line 2"), std::string::npos) << script.error();
  }
}

TEST(ScriptTest, ScreenSetting) {
  struct Case {
    const char* text;
    bool ok;
    int w, h, bits;
  };
  // A size without a depth means 32 bits. A depth of 8 is taken and 16 refused, as are a zero
  // width and a missing or non-numeric part.
  const Case cases[] = {
      {"640x480", true, 640, 480, 32},  {"1920x1080x32", true, 1920, 1080, 32},
      {"800x600x8", true, 800, 600, 8}, {"800x600x16", false, 0, 0, 0},
      {"800", false, 0, 0, 0},          {"0x600", false, 0, 0, 0},
      {"800x", false, 0, 0, 0},         {"axb", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto f = platform::ParseScreenFormat(c.text);
    // This has to stop the test on a mismatch, because the lines below read the value.
    ASSERT_EQ(f.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(f->width, c.w);
    EXPECT_EQ(f->height, c.h);
    EXPECT_EQ(f->bitsPerPixel, c.bits);
  }
}

}  // namespace
