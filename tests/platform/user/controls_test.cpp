// The standard controls: their looks at chosen pixels, and their behaviour under the mouse and
// the keys as the message loop delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/host_input.h"
#include "platform/user/resources.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;
using platform::MouseButton;
using platform::Press;

// Written out as numbers, so the pixel tests do not depend on GetSysColor giving the right answer.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(0, 0, 128);

// What the controls told their parent.
struct Notice {
  int id = 0;
  WORD code = 0;
  bool operator==(const Notice&) const = default;
};

// One WM_CTLCOLOR message: which control asked for its colours, and as what type of control.
struct ColorQuestion {
  HWND control;
  int type = 0;
};

struct ParentLog {
  std::vector<Notice> notices;
  std::vector<UINT> drawStates;  // itemState of every WM_DRAWITEM
  std::vector<ColorQuestion> colorQuestions;
};

// The window procedure has no access to the fixture, so both share this one record. SetUp empties
// it, or a test would see the notices of the one before.
ParentLog& Log() {
  static ParentLog log;
  return log;
}

// The parent answers WM_CTLCOLOR as a dialog does, with the button face behind texts (named as
// a system colour) and buttons (as a brush). Owner-drawn items are painted red while selected
// and green otherwise.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // WM_COMMAND packs the control's id in the low word of wParam and the notification code in
      // the high word.
      Log().notices.push_back({LOWORD(wParam), HIWORD(wParam)});
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Log().drawStates.push_back(item->itemState);
      // The brush is made for this one drawing and deleted below, so repeated repaints leave no
      // objects behind.
      HBRUSH brush =
          CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 255, 0));
      FillRect(item->hDC, &item->rcItem, brush);
      DeleteObject(brush);
      return TRUE;
    }
    case WM_CTLCOLOR: {
      int type = CtlColorType(lParam);
      Log().colorQuestions.push_back({CtlColorControl(lParam), type});
      SetBkColor(HandleFromParam<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      // A system colour is named by its index plus one, as in a window class, which keeps colour
      // index 0 apart from the answer 0, "no brush".
      if (type == CTLCOLOR_STATIC) return COLOR_BTNFACE + 1;
      if (type == CTLCOLOR_BTN) return static_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE).raw);
      // With this answer the control falls back on its own background: an edit field stays white
      // although the button face was set as background colour above.
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Gives each test a fresh parent window to put controls on, together with helpers that send input
// through the host's entry points and read back pixels. Input helpers pump the message loop
// themselves, so a test can check the result on the next line.
class ControlsTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    Log() = {};
    // Clicks of an earlier test are long past, so the first click here is never a double one.
    Clock().Advance(10000);
    WNDCLASS c;
    c.lpfnWndProc = ParentProc;
    c.lpszClassName = "ControlParent";
    // The same index-plus-one form stands in for a real brush, so the parent erases itself in the
    // button face.
    c.hbrBackground = HBRUSH{COLOR_BTNFACE + 1};
    ASSERT_TRUE(RegisterClass(&c));
    parent_ = CreateWindowEx(0, "ControlParent", "", WS_POPUP | WS_VISIBLE, 20, 10, 600, 440,
                             HWND{}, 0, 0, nullptr);
    ASSERT_TRUE(parent_);
    // Lets the parent paint before a test reads any pixels.
    Pump();
  }
  void TearDown() override {
    // Both counts are taken before the base class tears down, while the handle table is as the
    // test left it. A test must therefore release its DCs and pass no stale handles, even where it
    // provokes errors.
    EXPECT_EQ(HandleTable::Get().MisuseCount(), 0u) << "no stale or wrong handle was used";
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::DeviceContext), 0u) << "every DC released";
    HeadlessScreenTest::TearDown();
  }

  // Takes the edges of the control within the parent's client area, not a size: {10, 10, 90, 34}
  // makes a control 80 wide and 24 high. With WS_BORDER the client area is 2 smaller each way. The
  // control is painted on return, and tests that reuse a place destroy it themselves.
  HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id = 100) {
    HWND hwnd = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent_, id, 0, nullptr);
    Pump();
    return hwnd;
  }

  // Reads a pixel in client coordinates, where 0, 0 lies inside any border. The DC has to be
  // released each time, since TearDown expects none alive.
  static COLORREF Pixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }
  // Like Pixel, but counted from the corner of the whole window, so the border itself can be read.
  static COLORREF FramePixel(HWND hwnd, int x, int y) {
    HDC dc = GetWindowDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }
  // Host input arrives in screen coordinates, while the tests think in those of the control.
  static POINT OnScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  // Sends one press or release and leaves the clock alone. Two presses in a row at the same place
  // can therefore count as a double click; Click and DoubleClick differ in just this.
  static void Mouse(HWND hwnd, Press press, int x, int y) {
    POINT p = OnScreen(hwnd, x, y);
    platform::HostMouseButton(MouseButton::Left, press, p.x, p.y);
    Pump();
  }
  // Moves the pointer without touching the button, so between a press and a release it drags.
  static void Hover(HWND hwnd, int x, int y) {
    POINT p = OnScreen(hwnd, x, y);
    platform::HostMouseMove(p.x, p.y);
    Pump();
  }
  // A click, and time enough after it that the next one is a click of its own.
  static void Click(HWND hwnd, int x, int y) {
    Mouse(hwnd, Press::Down, x, y);
    Mouse(hwnd, Press::Up, x, y);
    Clock().Advance(1000);
  }
  // Both presses happen at the same clock time, which makes the second one a double click. The
  // clock moves on only afterwards.
  static void DoubleClick(HWND hwnd, int x, int y) {
    for (int i = 0; i < 2; ++i) {
      Mouse(hwnd, Press::Down, x, y);
      Mouse(hwnd, Press::Up, x, y);
    }
    Clock().Advance(1000);
  }
  static void Key(int vk, Press press) {
    platform::HostKey(vk, press);
    Pump();
  }
  static void Tap(int vk) {
    Key(vk, Press::Down);
    Key(vk, Press::Up);
  }
  // Shift is held through key events of its own, so the control finds it down in the same way as
  // when a user holds it.
  static void ShiftTap(int vk) {
    Key(VK_SHIFT, Press::Down);
    Tap(vk);
    Key(VK_SHIFT, Press::Up);
  }
  // Types lower-case letters, digits and blanks.
  static void Type(const std::string& text) {
    // The key code of a letter is that of its capital, so 'a' is sent as 'A' (65), and digits are
    // their own codes. Other characters would be sent as whatever key has that number.
    for (char c : text)
      Tap(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c == ' ' ? VK_SPACE : c);
  }
  // Plays keys written as words: "abc" types the letters, <Left>, <S-Left> (with Shift), <Home>,
  // <End>, <Right>, <Del> and <BS> press those keys.
  static void PlayKeys(const std::string& keys) {
    // Maps the names allowed between the angle brackets to key codes. A name that is not listed
    // presses nothing.
    struct Named {
      const char* name;
      int vk;
    };
    static constexpr Named kKeys[] = {{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Home", VK_HOME},
                                      {"End", VK_END},   {"Del", VK_DELETE},  {"BS", VK_BACK}};
    // Cuts the string at blanks and plays one word at a time.
    std::size_t at = 0;
    while (at < keys.size()) {
      std::size_t end = keys.find(' ', at);
      // The last word has no blank after it and runs to the end of the string.
      if (end == std::string::npos) end = keys.size();
      std::string word = keys.substr(at, end - at);
      // Steps over the blank. After the last word this lies past the end and stops the loop.
      at = end + 1;
      if (word.empty()) continue;
      // Plain words may hold lower-case letters only, because every character is shifted to its
      // capital.
      if (word.front() != '<') {
        for (char c : word)
          Tap(c - 'a' + 'A');
        continue;
      }
      bool shift = word.starts_with("<S-");
      // Drops the brackets and the prefix: "<S-Left>" has 8 characters, so 4 are taken from
      // position 3, and "<Left>" has 6, so 4 are taken from position 1. Both give "Left".
      std::string name = word.substr(shift ? 3 : 1, word.size() - (shift ? 4 : 2));
      for (const Named& k : kKeys) {
        if (name != k.name) continue;
        if (shift) {
          ShiftTap(k.vk);
        } else {
          Tap(k.vk);
        }
      }
    }
  }
  static std::string Text(HWND hwnd) {
    // Holds 255 characters and the terminating zero. Longer texts come back cut, so tests of them
    // use GetWindowTextLength.
    char buffer[256] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  static const std::vector<Notice>& Notices() { return Log().notices; }
  // Returns start and end as byte offsets with the smaller first, whichever end the caret is at.
  static std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // Asked from the list rather than assumed, so the row positions computed in the tests hold for
  // any font.
  static int ItemHeight(HWND list) {
    return static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  }
  static RECT Client(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
  }
  // Every pixel of the client area, row by row.
  static std::vector<COLORREF> Pixels(HWND hwnd) {
    RECT r = Client(hwnd);
    std::vector<COLORREF> out;
    HDC dc = GetDC(hwnd);
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x)
        out.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(hwnd, dc);
    return out;
  }
  // Looks for one pixel of exactly this colour. The right and bottom edges of the area are not
  // searched, and the search stops at the first match.
  static bool Shows(HWND hwnd, COLORREF color, RECT area) {
    HDC dc = GetDC(hwnd);
    bool found = false;
    for (int y = area.top; y < area.bottom && !found; ++y) {
      for (int x = area.left; x < area.right && !found; ++x)
        found = GetPixel(dc, x, y) == color;
    }
    ReleaseDC(hwnd, dc);
    return found;
  }
  // Numbers the rows from 0 on every call, so a second call adds the same names again. The list is
  // repainted once, after the last row.
  void AddRows(HWND list, int count) {
    for (int i = 0; i < count; ++i) {
      std::string row = "row " + std::to_string(i);
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    Pump();
  }

  HWND parent_;
};

// ---- System colours ----------------------------------------------------------------------------

TEST_F(ControlsTest, SystemColoursAreTheClassicGreyScheme) {
  struct Case {
    int index;
    COLORREF color;
  };
  const Case cases[] = {
      {COLOR_BTNFACE, kFace},
      {COLOR_BTNSHADOW, kShadow},
      {COLOR_BTNHIGHLIGHT, kWhite},
      {COLOR_BTNTEXT, kBlack},
      {COLOR_WINDOW, kWhite},
      {COLOR_WINDOWTEXT, kBlack},
      {COLOR_WINDOWFRAME, kBlack},
      {COLOR_HIGHLIGHT, kHighlight},
      {COLOR_HIGHLIGHTTEXT, kWhite},
      {COLOR_GRAYTEXT, kShadow},
      {COLOR_ACTIVECAPTION, kHighlight},
      {COLOR_CAPTIONTEXT, kWhite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSysColor(c.index), c.color) << c.index;
    HBRUSH brush = GetSysColorBrush(c.index);
    ASSERT_TRUE(brush) << c.index;
    // Asking twice must give the same handle, or each repaint would add another brush.
    EXPECT_EQ(GetSysColorBrush(c.index), brush) << "one brush for the whole run";
    EXPECT_FALSE(DeleteObject(brush)) << "it cannot be deleted";
    // Turns the index-plus-one form back into the real brush; for COLOR_BTNFACE it is given
    // COLOR_BTNFACE + 1.
    EXPECT_EQ(SysColorBrushOf(HBRUSH{static_cast<std::uint32_t>(c.index + 1)}), brush);
  }
  // Indices on either side of the valid range give black and no brush instead of an error.
  for (int bad : {-1, COLOR_BTNHIGHLIGHT + 1, 1000}) {
    EXPECT_EQ(GetSysColor(bad), 0u);
    EXPECT_FALSE(GetSysColorBrush(bad));
  }
  HBRUSH own = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SysColorBrushOf(own), own) << "a real brush stands for itself";
  DeleteObject(own);
  // Neither the refused deletions nor the bad indices count as misuse of a handle.
  EXPECT_EQ(HandleTable::Get().MisuseCount(), 0u);
}

TEST_F(ControlsTest, AClassBackgroundNamingASystemColourErasesInIt) {
  // The parent's class names COLOR_BTNFACE + 1.
  EXPECT_EQ(Pixel(parent_, 300, 300), kFace);
  // The reset drops the brushes along with the other objects, so a handle remembered from before
  // it would be stale here.
  platform::ResetPlatform();
  EXPECT_TRUE(GetSysColorBrush(COLOR_WINDOW)) << "made again after the table was reset";
}

// ---- Drawing of text ---------------------------------------------------------------------------

class DrawTextTest : public ControlsTest {
 protected:
  // Sets up a memory bitmap to draw on, away from any window, so pixels depend on the drawing
  // calls alone. It is painted white first, and the transparent mode makes text leave just its
  // ink.
  void SetUp() override {
    ControlsTest::SetUp();
    dc_ = CreateCompatibleDC(HDC{});
    bitmap_ = CreateCompatibleBitmap(dc_, 300, 100);
    SelectObject(dc_, bitmap_);
    RECT all{0, 0, 300, 100};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc_, TRANSPARENT);
  }
  void TearDown() override {
    // The DC goes first because a bitmap cannot be deleted while it is selected into one. Both go
    // before the base class counts the live DCs.
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    ControlsTest::TearDown();
  }
  // Measures with the font of the test's own DC, so the expected widths follow the font instead of
  // being fixed numbers.
  int Width(const char* text) {
    SIZE size;
    GetTextExtentPoint(dc_, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
  }
  int LineHeight() {
    TEXTMETRIC tm;
    GetTextMetrics(dc_, &tm);
    return tm.tmHeight;
  }
  HDC dc_;
  HBITMAP bitmap_;
};

TEST_F(DrawTextTest, MeasuresLinesWordsAndPrefixes) {
  // Each case gives the text, the format and the width to fit it into, and then the number of
  // lines and the line that decides the resulting width.
  struct Case {
    const char* text;
    UINT format;
    int width;  // of the rectangle; 0 for wide enough
    int lines;
    const char* widest;  // the widest line as shown
  };
  // "\r\n", "\r" and "\n" each end one line, so "ab\r\ra" has three, the middle one empty. With
  // DT_SINGLELINE a line break is an ordinary character. A single ampersand marks a letter and is
  // not shown, "&&" shows one, and one at the end of the text vanishes. A word wider than the
  // rectangle is not split: it widens the result instead.
  const Case cases[] = {
      {"one two three", DT_WORDBREAK, 0, 1, "one two three"},
      {"one two three", DT_WORDBREAK, -1, 2, "one two"},  // -1: just "one two" wide
      {"one two three", 0, -1, 1, "one two three"},
      {"one\r\ntwo\rthree\nfour", 0, 0, 4, "three"},
      {"ab\r\ra", 0, 0, 3, "ab"},
      {"a\nb", DT_SINGLELINE, 0, 1, "a\nb"},
      {"&File", 0, 0, 1, "File"},
      {"A&&B", 0, 0, 1, "A&B"},
      {"&File", DT_NOPREFIX, 0, 1, "&File"},
      {"end&", 0, 0, 1, "end"},
      {"averyveryverylongword x", DT_WORDBREAK, 10, 2, "averyveryverylongword"},
  };
  for (const Case& c : cases) {
    // The marker 0 becomes 1000, wide enough for each text here, and -1 the measured width of "one
    // two", so that "three" just has to wrap.
    int width = c.width == 0 ? 1000 : c.width == -1 ? Width("one two") : c.width;
    // The corner is away from 0, 0 and the height is only 1, so the check shows that DT_CALCRECT
    // keeps left and top and moves right and bottom.
    RECT r{5, 7, 5 + width, 8};
    int height = DrawText(dc_, c.text, -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * LineHeight()) << c.text;
    EXPECT_EQ(r, (RECT{5, 7, 5 + Width(c.widest), 7 + height})) << c.text;
  }
  RECT r{0, 0, 100, 100};
  // A missing text or rectangle draws nothing and reports a height of 0.
  EXPECT_EQ(DrawText(dc_, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(DrawText(dc_, "x", -1, nullptr, 0), 0);
}

TEST_F(DrawTextTest, UnderlinesTheMnemonicAndAlignsLines) {
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  RECT r{0, 0, 300, 100};
  DrawText(dc_, "&W", -1, &r, DT_LEFT);
  // The underline lies one row below the first row under the baseline, which is at the ascent
  // counted from the top of the line.
  int under = tm.tmAscent + 1;
  EXPECT_EQ(GetPixel(dc_, Width("W") / 2, under), kBlack);
  EXPECT_EQ(GetPixel(dc_, Width("W") + 1, under), kWhite) << "only the letter is underlined";
  // Centred and right-aligned lines end where their alignment puts them.
  RECT band{0, 40, 300, 100};
  // Clears the lower part, so the second text is judged on a white ground.
  FillRect(dc_, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT right{0, 40, 300, 100};
  // The underscore has its ink in the same row as a mnemonic's underline, so one row number serves
  // both checks. DT_NOPREFIX makes sure it is drawn as plain text.
  DrawText(dc_, "_", -1, &right, DT_RIGHT | DT_NOPREFIX);
  // Right-aligned at 300, the character fills the columns from 300 less its width up to 299. The
  // first check hits its middle and the second a point just left of it.
  EXPECT_EQ(GetPixel(dc_, 300 - Width("_") / 2 - 1, 40 + under), kBlack);
  EXPECT_EQ(GetPixel(dc_, 300 - Width("_") - 2, 40 + under), kWhite);
}

TEST_F(DrawTextTest, FocusRectangleIsDottedAndGoesAwayWhenDrawnAgain) {
  // In the checks below, a border pixel is black where x and y add up to an even number: 10 + 10
  // is, 11 + 10 is not.
  RECT r{10, 10, 20, 16};
  DrawFocusRect(dc_, &r);
  EXPECT_EQ(GetPixel(dc_, 10, 10), kBlack);
  EXPECT_EQ(GetPixel(dc_, 11, 10), kWhite);
  EXPECT_EQ(GetPixel(dc_, 12, 10), kBlack);
  EXPECT_EQ(GetPixel(dc_, 10, 11), kWhite);
  EXPECT_EQ(GetPixel(dc_, 10, 12), kBlack);
  EXPECT_EQ(GetPixel(dc_, 14, 13), kWhite) << "the inside is left alone";
  // Drawing inverts the dots, so the same call a second time restores what was there.
  DrawFocusRect(dc_, &r);
  for (int x = 10; x < 20; ++x)
    EXPECT_EQ(GetPixel(dc_, x, 10), kWhite);
  // The right and bottom edges lie outside the frame: it covers columns 30 to 33 and rows 30 to
  // 32, which makes 33, 32 its last corner and leaves 34 white.
  RECT frame{30, 30, 34, 33};
  FrameRect(dc_, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc_, 30, 30), kBlack);
  EXPECT_EQ(GetPixel(dc_, 33, 32), kBlack);
  EXPECT_EQ(GetPixel(dc_, 31, 31), kWhite);
  EXPECT_EQ(GetPixel(dc_, 34, 31), kWhite);
}

// ---- Buttons -----------------------------------------------------------------------------------

TEST_F(ControlsTest, PushButtonsLookRaisedWithARoundedBlackFrame) {
  // One pixel to check. Counting from the far edges keeps the table readable: on this 80 by 24
  // button, -1, -2 means 79, 22.
  struct Spot {
    int x, y;  // negative: from the right or bottom edge
    COLORREF color;
  };
  struct Case {
    const char* name;
    DWORD style;
    bool pressed;
    std::vector<Spot> spots;
  };
  // The corner pixel keeps the parent's colour, which rounds the frame. A default button has a
  // second black ring, so its light and dark edges sit one pixel further in: white starts at 2, 2
  // instead of 1, 1. A pressed button has a single dark line at the top and left and none at the
  // bottom and right.
  const Case cases[] = {
      {"push",
       BS_PUSHBUTTON,
       false,
       {{0, 0, kFace},
        {1, 0, kBlack},
        {0, 1, kBlack},
        {-1, -2, kBlack},
        {1, 1, kWhite},
        {2, 2, kWhite},
        {3, 3, kFace},
        {-2, -2, kShadow},
        {-3, -3, kShadow},
        {-4, -4, kFace}}},
      {"default",
       BS_DEFPUSHBUTTON,
       false,
       {{0, 0, kFace},
        {1, 0, kBlack},
        {1, 1, kBlack},
        {-2, -2, kBlack},
        {2, 2, kWhite},
        {3, 3, kWhite},
        {4, 4, kFace},
        {-3, -3, kShadow},
        {-4, -4, kShadow},
        {-5, -5, kFace}}},
      {"pressed",
       BS_PUSHBUTTON,
       true,
       {{1, 0, kBlack}, {1, 1, kShadow}, {2, 2, kFace}, {-2, -2, kFace}, {-2, 5, kFace}}},
  };
  for (const Case& c : cases) {
    HWND button = Make("Button", "", c.style, {10, 10, 90, 34});
    // Sets the pressed look directly, without a mouse press and so without capture or focus.
    if (c.pressed) SendMessage(button, BM_SETSTATE, TRUE, 0);
    for (const Spot& s : c.spots) {
      int x = s.x < 0 ? 80 + s.x : s.x, y = s.y < 0 ? 24 + s.y : s.y;
      EXPECT_EQ(Pixel(button, x, y), s.color) << c.name << " at " << x << ", " << y;
    }
    DestroyWindow(button);
  }
}

TEST_F(ControlsTest, SetStyleMovesTheDefaultLookAndTheDialogCode) {
  HWND button = Make("Button", "OK", BS_PUSHBUTTON, {10, 10, 90, 34});
  EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  EXPECT_EQ(Pixel(button, 1, 1), kWhite);
  // The last argument asks for a repaint at once. A dialog uses this message to move the default
  // look from button to button.
  SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  Pump();
  EXPECT_EQ(Pixel(button, 1, 1), kBlack);
  EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  Pump();
  EXPECT_EQ(Pixel(button, 1, 1), kWhite);
  // The message replaces the kind of button and must leave the window styles alone, or the control
  // would stop being a child.
  EXPECT_EQ(GetWindowLongPtr(button, GWL_STYLE) & WS_CHILD, static_cast<LONG_PTR>(WS_CHILD))
      << "the other styles stay";
}

TEST_F(ControlsTest, EachControlAnswersTheDialogManagersQuestion) {
  struct Case {
    const char* cls;
    DWORD style;
    LRESULT code;
  };
  // The answer tells a dialog how to treat a control. Only push buttons say whether they are the
  // default one, a radio button marks itself as such, and a group box answers like a static text,
  // since it cannot be pressed.
  const Case cases[] = {
      {"Button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"Button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"Button", BS_CHECKBOX, DLGC_BUTTON},
      {"Button", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"Button", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"Button", BS_GROUPBOX, DLGC_STATIC},
      {"Button", BS_OWNERDRAW, DLGC_BUTTON},
      {"Static", SS_LEFT, DLGC_STATIC},
      {"Edit", WS_BORDER, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
      {"ListBox", WS_BORDER, DLGC_WANTARROWS | DLGC_WANTCHARS},
  };
  for (const Case& c : cases) {
    HWND control = Make(c.cls, "x", c.style, {10, 10, 100, 40});
    EXPECT_EQ(SendMessage(control, WM_GETDLGCODE, 0, 0), c.code) << c.cls << " " << c.style;
    DestroyWindow(control);
  }
}

TEST_F(ControlsTest, ControlsKeepTheirFont) {
  LOGFONT lf;
  // A negative height asks for the size of the characters, a positive one for that of the whole
  // line.
  lf.lfHeight = -30;
  HFONT big = CreateFontIndirect(&lf);
  for (const char* cls : {"Button", "Static", "Edit", "ListBox"}) {
    HWND control = Make(cls, "x", 0, {10, 10, 100, 100});
    EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), 0) << cls << ": the system font";
    SendMessage(control, WM_SETFONT, HandleParam(big), FALSE);
    EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), static_cast<LRESULT>(big.raw)) << cls;
    // A number that is no font sets the control back to the system font, and TearDown requires
    // that the attempt is not counted as misuse.
    SendMessage(control, WM_SETFONT, 12345, FALSE);
    EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), 0) << cls << ": no font by that handle";
    DestroyWindow(control);
  }
  // Without whole-row fitting the control keeps its size, so the font alone can change the row
  // height.
  HWND list = Make("ListBox", "", LBS_NOINTEGRALHEIGHT, {10, 10, 100, 100});
  int systemHeight = ItemHeight(list);
  SendMessage(list, WM_SETFONT, HandleParam(big), FALSE);
  EXPECT_GT(ItemHeight(list), systemHeight) << "rows are as high as the font";
  // The list goes before the font it still uses; the font belongs to the test, not to the control.
  DestroyWindow(list);
  DeleteObject(big);
}

TEST_F(ControlsTest, CheckBoxesShowAnXWhenChecked) {
  HWND box = Make("Button", "Option", BS_AUTOCHECKBOX, {10, 10, 150, 29});
  // The box is 13 pixels square and centred in a control 19 high, which puts its top at row 3.
  int top = (19 - 13) / 2;
  // Walks both diagonals of the 11 by 11 inside of the box at once: at i = 0 it checks columns 1
  // and 11, at i = 5 both meet in column 6. One call thus proves the whole cross present or
  // absent.
  auto xs = [&](COLORREF expected) {
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(Pixel(box, 1 + i, top + 1 + i), expected) << i;
      EXPECT_EQ(Pixel(box, 11 - i, top + 1 + i), expected) << i;
    }
  };
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  xs(kWhite);
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  xs(kBlack);
  // In the second inner row the cross covers columns 2 and 10, so the middle column has to be
  // white even when checked.
  EXPECT_EQ(Pixel(box, 6, top + 2), kWhite) << "the inside of the box";
  EXPECT_EQ(Pixel(box, 0, top), kBlack) << "its frame";
  EXPECT_EQ(Pixel(box, 12, top + 12), kBlack);
  EXPECT_EQ(Pixel(box, 0, top - 1), kFace) << "the parent's colour around it";
  EXPECT_EQ(Pixel(box, 138, 2), kFace);
  SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED) << "two states only";
  // A push button has no check state and answers 0.
  EXPECT_EQ(SendMessage(Make("Button", "", BS_PUSHBUTTON, {0, 0, 9, 9}), BM_GETCHECK, 0, 0), 0);
}

TEST_F(ControlsTest, GroupBoxIsAnEtchedFrameWithItsCaptionInTheTopLine) {
  HWND group = Make("Button", "Group", BS_GROUPBOX, {10, 10, 200, 100});
  HDC dc = GetDC(group);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(group, dc);
  // The frame's top line runs through the middle of the caption, half a text height down, and the
  // caption starts one average character in.
  int line = tm.tmHeight / 2;
  int captionLeft = tm.tmAveCharWidth;
  EXPECT_EQ(Pixel(group, 180, line), kShadow) << "top line right of the caption";
  EXPECT_EQ(Pixel(group, 180, line + 1), kWhite);
  EXPECT_EQ(Pixel(group, captionLeft - 4, line), kShadow) << "top line left of the caption";
  EXPECT_EQ(Pixel(group, captionLeft - 1, line), kFace) << "the gap around the caption";
  // The frame is a dark line with a light one beside it on the inner or outer side: columns 0 and
  // 1 at the left, and 188 and 189 at the right of this 190 wide box.
  EXPECT_EQ(Pixel(group, 0, 50), kShadow);
  EXPECT_EQ(Pixel(group, 1, 50), kWhite);
  EXPECT_EQ(Pixel(group, 188, 88), kShadow);
  EXPECT_EQ(Pixel(group, 189, 89), kWhite);
  EXPECT_EQ(Pixel(group, 100, 50), kFace) << "the inside is the parent's";
  // The point is in screen coordinates. The box starts at 30, 20 on the screen, so 60, 60 lies
  // well inside it. The transparent answer passes the mouse on to whatever the frame surrounds.
  EXPECT_EQ(SendMessage(group, WM_NCHITTEST, 0, MAKELPARAM(60, 60)), HTTRANSPARENT);
  Click(group, 100, 50);
  EXPECT_TRUE(Notices().empty());
}

TEST_F(ControlsTest, AClickSendsBnClickedOnlyWhenReleasedOverTheButton) {
  for (DWORD style :
       {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_CHECKBOX, BS_AUTOCHECKBOX, BS_OWNERDRAW}) {
    Log().notices.clear();
    HWND button = Make("Button", "Go", style, {10, 10, 90, 34}, 7);
    Click(button, 40, 12);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{7, BN_CLICKED}})) << style;
    EXPECT_EQ(GetFocus(), button) << "a click gives the focus";
    Log().notices.clear();
    // Pressed and held from here on. The button has captured the mouse, so it hears of moves
    // outside its area and can follow them with its look.
    Mouse(button, Press::Down, 40, 12);
    Hover(button, 200, 100);
    EXPECT_FALSE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << "out: up again";
    Hover(button, 41, 13);
    EXPECT_TRUE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << "back in: down again";
    Hover(button, 200, 100);
    Mouse(button, Press::Up, 200, 100);
    EXPECT_TRUE(Notices().empty()) << style << ": released elsewhere";
    // A release outside must give up the capture too, or the button would go on swallowing the
    // mouse.
    EXPECT_EQ(GetCapture(), HWND{});
    DestroyWindow(button);
  }
}

TEST_F(ControlsTest, AHeldPushButtonLooksPressed) {
  HWND button = Make("Button", "Go", BS_PUSHBUTTON, {10, 10, 90, 34});
  Mouse(button, Press::Down, 40, 12);
  EXPECT_EQ(GetCapture(), button);
  // The light edge has turned dark while the button is held; the release below must bring both
  // edges back.
  EXPECT_EQ(Pixel(button, 1, 1), kShadow);
  EXPECT_EQ(Pixel(button, 78, 22), kFace);
  Mouse(button, Press::Up, 40, 12);
  EXPECT_EQ(Pixel(button, 1, 1), kWhite);
  EXPECT_EQ(Pixel(button, 78, 22), kShadow);
}

TEST_F(ControlsTest, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState) {
  HWND button = Make("Button", "", BS_OWNERDRAW, {10, 10, 50, 30}, 9);
  // Make has already pumped, so the first drawing must have been asked for by now.
  ASSERT_FALSE(Log().drawStates.empty()) << "painted when shown";
  EXPECT_EQ(Log().drawStates.back(), 0u);
  Log().drawStates.clear();
  Mouse(button, Press::Down, 5, 5);
  ASSERT_FALSE(Log().drawStates.empty());
  // The press also gives the button the focus, so both flags come together; after the release the
  // focus flag stays.
  EXPECT_EQ(Log().drawStates.back(), ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(Pixel(button, 20, 10), RGB(255, 0, 0));
  Mouse(button, Press::Up, 5, 5);
  EXPECT_EQ(Log().drawStates.back(), static_cast<UINT>(ODS_FOCUS));
  EXPECT_EQ(Pixel(button, 20, 10), RGB(0, 255, 0));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{9, BN_CLICKED}}));
  EnableWindow(button, FALSE);
  Pump();
  // Disabling asks for a new drawing, and the focus flag is no longer among the states.
  EXPECT_EQ(Log().drawStates.back(), static_cast<UINT>(ODS_DISABLED));
  Log().notices.clear();
  Click(button, 5, 5);
  EXPECT_TRUE(Notices().empty()) << "a disabled button takes no clicks";
}

TEST_F(ControlsTest, AnOwnerDrawnButtonReportsADoubleClick) {
  HWND button = Make("Button", "", BS_OWNERDRAW, {10, 10, 50, 30}, 9);
  DoubleClick(button, 5, 5);
  // The second press is reported as a double click in place of a second BN_CLICKED, so there are
  // two notices and not three.
  EXPECT_EQ(Notices(), (std::vector<Notice>{{9, BN_CLICKED}, {9, BN_DOUBLECLICKED}}));
}

TEST_F(ControlsTest, AutomaticCheckBoxesToggleOnClickAndSpace) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> checks;  // after each of click, click, Space, Space
  };
  // An automatic box changes its own state, a plain BS_CHECKBOX leaves that to the parent, and a
  // three-state box passes through the indeterminate state, so the fourth step starts its round
  // again.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}},
  };
  for (const Case& c : cases) {
    Log().notices.clear();
    HWND box = Make("Button", "Box", c.style, {10, 10, 150, 30}, 4);
    std::vector<LRESULT> seen;
    for (int i = 0; i < 4; ++i) {
      if (i < 2) {
        Click(box, 20, 10);
      } else {
        // Space reaches the box because the clicks before gave it the focus.
        Tap(VK_SPACE);
      }
      seen.push_back(SendMessage(box, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(seen, c.checks) << c.style;
    EXPECT_EQ(Notices().size(), 4u) << "each click and each Space reaches the parent";
    DestroyWindow(box);
  }
}

TEST_F(ControlsTest, SpacePressesTheFocusedButtonUntilReleased) {
  HWND button = Make("Button", "Go", BS_PUSHBUTTON, {10, 10, 90, 34}, 3);
  SetFocus(button);
  Key(VK_SPACE, Press::Down);
  // The press changes just the look and the state; the notice waits for the release, as it does
  // with the mouse.
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
  EXPECT_EQ(Pixel(button, 1, 1), kShadow);
  EXPECT_TRUE(Notices().empty());
  Key(VK_SPACE, Press::Up);
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), BST_FOCUS);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{3, BN_CLICKED}}));
  Log().notices.clear();
  Key(VK_SPACE, Press::Down);
  // The focus leaves while the key is still down, so the release goes elsewhere and the button
  // must forget the press by itself.
  SetFocus(HWND{});
  Key(VK_SPACE, Press::Up);
  EXPECT_TRUE(Notices().empty()) << "losing the focus drops the press";
  EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0), 0);
}

TEST_F(ControlsTest, DisabledButtonsDrawGreyText) {
  HWND button = Make("Button", "Gone", BS_PUSHBUTTON, {10, 10, 90, 34});
  // Leaves out the frame and the raised edges, which are black and dark grey themselves, so a
  // match can only come from the text.
  RECT face{4, 4, 76, 20};
  EXPECT_TRUE(Shows(button, kBlack, face));
  EXPECT_FALSE(Shows(button, kShadow, face));
  EnableWindow(button, FALSE);
  Pump();
  EXPECT_FALSE(Shows(button, kBlack, face));
  EXPECT_TRUE(Shows(button, kShadow, face));
  Click(button, 40, 12);
  EXPECT_TRUE(Notices().empty());
}

// ---- Statics -----------------------------------------------------------------------------------

TEST_F(ControlsTest, StaticsAskTheParentForTheirBackground) {
  HWND text = Make("Static", "", SS_LEFT, {10, 10, 100, 30});
  HWND edit = Make("Edit", "", 0, {10, 40, 100, 60});
  EXPECT_EQ(Pixel(text, 50, 10), kFace) << "the parent's answer, a system colour";
  EXPECT_EQ(Pixel(edit, 50, 10), kWhite) << "no answer: the window colour";
  // Other questions may stand in the record as well, so it is searched for one from each control
  // with the type that belongs to it.
  bool askedByText = false, askedByEdit = false;
  for (const ColorQuestion& q : Log().colorQuestions) {
    askedByText = askedByText || (q.control == text && q.type == CTLCOLOR_STATIC);
    askedByEdit = askedByEdit || (q.control == edit && q.type == CTLCOLOR_EDIT);
  }
  EXPECT_TRUE(askedByText);
  EXPECT_TRUE(askedByEdit);
}

TEST_F(ControlsTest, StaticShapesAndBorders) {
  struct Case {
    DWORD style;
    COLORREF edge, inside;
  };
  // Rectangles are filled in one colour, while frames colour their edge and leave the parent's
  // background inside.
  const Case cases[] = {
      {SS_BLACKRECT, kBlack, kBlack},
      {SS_WHITERECT, kWhite, kWhite},
      {SS_BLACKFRAME, kBlack, kFace},
      {SS_WHITEFRAME, kWhite, kFace},
      {SS_GRAYRECT, GetSysColor(COLOR_BACKGROUND), GetSysColor(COLOR_BACKGROUND)},
  };
  for (const Case& c : cases) {
    HWND shape = Make("Static", "", c.style, {10, 10, 50, 40});
    EXPECT_EQ(Pixel(shape, 0, 0), c.edge) << c.style;
    // The control is 40 by 30, so this is its last pixel, at the corner opposite the first check.
    EXPECT_EQ(Pixel(shape, 39, 29), c.edge) << c.style;
    EXPECT_EQ(Pixel(shape, 20, 15), c.inside) << c.style;
    DestroyWindow(shape);
  }
  // The border belongs to the window and not to its client area, so it has to be read through
  // FramePixel.
  HWND bordered = Make("Static", "", SS_CENTER | WS_BORDER, {10, 10, 50, 40});
  EXPECT_EQ(FramePixel(bordered, 0, 0), kBlack);
  EXPECT_EQ(FramePixel(bordered, 39, 20), kBlack);
  EXPECT_EQ(FramePixel(bordered, 1, 1), kFace);
}

TEST_F(ControlsTest, StaticTextsAlignWrapAndUnderline) {
  // The same text in three alignments: its ink sits at the left, the middle or the right.
  struct Case {
    DWORD style;
    RECT inked, blank;
  };
  // The field is 200 wide. Each alignment must have ink in one strip and none in another, which
  // holds without knowing the exact width of the text.
  const Case cases[] = {
      {SS_LEFT, {0, 0, 20, 20}, {100, 0, 200, 20}},
      {SS_CENTER, {80, 0, 120, 20}, {0, 0, 60, 20}},
      {SS_RIGHT, {180, 0, 200, 20}, {0, 0, 100, 20}},
  };
  for (const Case& c : cases) {
    HWND text = Make("Static", "WWW", c.style, {10, 10, 210, 30});
    EXPECT_TRUE(Shows(text, kBlack, c.inked)) << c.style;
    EXPECT_FALSE(Shows(text, kBlack, c.blank)) << c.style;
    DestroyWindow(text);
  }
  HDC dc = GetDC(parent_);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(parent_, dc);
  // Lies just inside a second line of text, if there is one.
  LONG second = tm.tmHeight + 2;
  HWND wrapped = Make("Static", "WWW WWW WWW WWW WWW WWW", SS_LEFT, {10, 10, 110, 80});
  EXPECT_TRUE(Shows(wrapped, kBlack, {0, second, 100, second + 5})) << "a second line";
  // The same long text without wrapping runs out of the field on its first line, so nothing may
  // appear below.
  HWND one = Make("Static", "WWW WWW WWW WWW WWW WWW", SS_LEFTNOWORDWRAP, {10, 100, 110, 170});
  EXPECT_FALSE(Shows(one, kBlack, {0, second, 100, 70})) << "no second line";
  HWND prefixed = Make("Static", "&W", SS_LEFT, {10, 200, 110, 230});
  HWND plain = Make("Static", "&W", SS_LEFT | SS_NOPREFIX, {10, 240, 110, 270});
  // One row high, just where the mnemonic's underline runs, at the start of the text.
  RECT underline{0, tm.tmAscent + 1, 4, tm.tmAscent + 2};
  EXPECT_TRUE(Shows(prefixed, kBlack, underline));
  EXPECT_NE(Pixels(prefixed), Pixels(plain)) << "SS_NOPREFIX shows the ampersand";
}

TEST_F(ControlsTest, AnIconStaticShowsItsIconAtItsSize) {
  // The picture is 2 by 2: three red pixels, and a transparent one at the lower right.
  platform::RegisterResource(platform::ResourceType::Icon, "Square",
                             "2 2 0 0\nR FF0000\n-\nRR\nR.\n");
  HWND icon = Make("Static", "Square", SS_ICON, {10, 10, 11, 11});
  // The control was created 1 by 1 and has grown to the size of an icon, 32 by 32, whatever the
  // size of the picture.
  EXPECT_EQ(Client(icon), (RECT{0, 0, 32, 32}));
  EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), static_cast<LRESULT>(LoadIcon(0, "Square").raw));
  EXPECT_EQ(Pixel(icon, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(icon, 1, 1), kFace) << "transparent pixels show the background";
  HWND missing = Make("Static", "NoSuchIcon", SS_ICON, {10, 50, 30, 70});
  EXPECT_EQ(SendMessage(missing, STM_GETICON, 0, 0), 0);
  EXPECT_EQ(Client(missing), (RECT{0, 0, 20, 20})) << "nothing to size to";
  // Setting an icon returns the one it replaces, here none, and sizes the control just as naming
  // the icon at creation does.
  EXPECT_EQ(SendMessage(missing, STM_SETICON, HandleParam(LoadIcon(0, "Square")), 0), 0);
  EXPECT_EQ(Client(missing), (RECT{0, 0, 32, 32}));
}

// ---- Edit fields -------------------------------------------------------------------------------

TEST_F(ControlsTest, EditingKeysChangeTheTextAndTheSelection) {
  // Keys to play into an empty field, then the expected text, the selection, and how many
  // EN_CHANGE notices they cause.
  struct Case {
    const char* keys;
    const char* text;
    DWORD start, end;
    std::size_t changes;
  };
  // Typing over a selection is one change: "abc" with the first two selected and then "z" gives
  // "zc" and four notices in all. An arrow without Shift drops the selection at its own side, so
  // Left from 1..3 lands on 1 and not on 0. Keys with nothing to delete, such as Del at the end,
  // notify nothing.
  const Case cases[] = {
      {"abc", "abc", 3, 3, 3},
      {"abc <BS>", "ab", 2, 2, 4},
      {"abc <Home> <Del>", "bc", 0, 0, 4},
      {"abc <Left> <Left> x", "axbc", 2, 2, 4},
      {"abc <Home> <S-Right> <S-Right> z", "zc", 1, 1, 4},
      {"abc <S-Home> <BS>", "", 0, 0, 4},
      {"abc <S-Left> <S-Left>", "abc", 1, 3, 3},
      {"abc <S-Left> <S-Left> <Left>", "abc", 1, 1, 3},
      {"abc <Home> <S-End> <Right>", "abc", 3, 3, 3},
      {"abc <End> <Del>", "abc", 3, 3, 3},
      {"abc <Home> <BS>", "abc", 0, 0, 3},
      {"ab <Left> <S-Right> <S-Right>", "ab", 1, 2, 2},
      {"abc <Left> <S-End> <Del>", "ab", 2, 2, 4},
  };
  for (const Case& c : cases) {
    HWND edit = Make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
    SetFocus(edit);
    // Each case counts its own changes, without those of the case before.
    Log().notices.clear();
    PlayKeys(c.keys);
    EXPECT_EQ(Text(edit), c.text) << c.keys;
    EXPECT_EQ(Selection(edit), std::make_pair(c.start, c.end)) << c.keys;
    std::size_t changes = std::count(Notices().begin(), Notices().end(), Notice{6, EN_CHANGE});
    EXPECT_EQ(changes, c.changes) << c.keys;
    DestroyWindow(edit);
  }
}

// "é" (two bytes of UTF-8), "日" (three), "x", and the byte 0xE9 that is not valid UTF-8 and
// stands alone as the Windows-1252 "é": the caret and the selection step over whole characters.
TEST_F(ControlsTest, TheCaretAndTheSelectionStepOverWholeCharacters) {
  // The characters start at bytes 0, 2, 5 and 6, and the text ends at 7. These are the only places
  // where the caret may stand.
  const std::string kText = "\xC3\xA9\xE6\x97\xA5x\xE9";
  struct Case {
    const char* keys;
    std::string text;
    DWORD start, end;
  };
  // Deleting takes all bytes of a character: Del at 2 removes three bytes at once and leaves the
  // caret at 2. The last case presses Right once more than there are characters and must stay at
  // 7.
  const Case cases[] = {
      {"<End> <BS>", "\xC3\xA9\xE6\x97\xA5x", 6, 6},
      {"<End> <Left> <Left> <BS>", "\xC3\xA9x\xE9", 2, 2},
      {"<Home> <Right> <Del>", "\xC3\xA9x\xE9", 2, 2},
      {"<Home> <S-Right> <S-Right>", kText, 0, 5},
      {"<End> <S-Left> <S-Left> <S-Left>", kText, 2, 7},
      {"<Home> <Right> <Right> <Right> <Right> <Right>", kText, 7, 7},
  };
  for (const Case& c : cases) {
    HWND edit = Make("Edit", kText.c_str(), WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
    SetFocus(edit);
    PlayKeys(c.keys);
    EXPECT_EQ(Text(edit), c.text) << c.keys;
    EXPECT_EQ(Selection(edit), std::make_pair(c.start, c.end)) << c.keys;
    DestroyWindow(edit);
  }

  HWND edit = Make("Edit", kText.c_str(), WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
  // Byte 1 lies inside the first character and moves back to 0; byte 3 lies inside the second and
  // moves back to 2.
  SendMessage(edit, EM_SETSEL, 1, 3);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{2})) << "inside a character: its start";
  // A click just left of the end of "日" puts the caret after it, and just right of its start
  // before it.
  HDC dc = GetDC(edit);
  SIZE before, through;
  GetTextExtentPoint(dc, kText.data(), 2, &before);
  GetTextExtentPoint(dc, kText.data(), 5, &through);
  ReleaseDC(edit, dc);
  // Both clicks must fall on their own half of the character, and 3 pixels from its start is the
  // left half only if it is wider than 6.
  ASSERT_GT(through.cx - before.cx, 6);
  for (auto [x, caret] :
       {std::pair{through.cx - 1, DWORD{5}}, std::pair{before.cx + 3, DWORD{2}}}) {
    // The text starts 2 pixels from the edge of the field, which is added to the measured
    // position. The messages go straight to the control in client coordinates, past the host's
    // mouse.
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(2 + x, 5));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(2 + x, 5));
    EXPECT_EQ(Selection(edit), std::make_pair(caret, caret)) << x;
  }
  // The limit counts bytes; a character that does not fit whole stays out.
  SetWindowText(edit, "");
  // The first character takes 2 of the 4 bytes, and the second needs 3, so it stays out as a whole
  // instead of leaving a broken piece.
  SendMessage(edit, EM_LIMITTEXT, 4, 0);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xC3\xA9\xE6\x97\xA5"));
  EXPECT_EQ(Text(edit), "\xC3\xA9");

  // One placeholder for each character of a password.
  HWND secret = Make("Edit", "\xC3\xA9\xE6\x97\xA5", WS_BORDER | ES_PASSWORD, {10, 10, 100, 30});
  HWND plain = Make("Edit", "**", WS_BORDER, {10, 40, 100, 60});
  EXPECT_EQ(Pixels(secret), Pixels(plain));
}

TEST_F(ControlsTest, SelectionMessages) {
  HWND edit = Make("Edit", "abcdef", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
  // The selection as it is sent, with the anchor first, and as it is read back, with the smaller
  // offset first.
  struct Case {
    std::intptr_t anchor, caret;
    DWORD start, end;
  };
  // A caret past the end stops at the end, 100 becoming 6, and a negative caret also means the
  // end. A negative anchor selects nothing and just places the caret. 5, 1 is read back as 1, 5.
  const Case cases[] = {
      {0, -1, 0, 6}, {2, 4, 2, 4}, {5, 1, 1, 5}, {-1, 3, 3, 3}, {0, 100, 0, 6}, {4, -7, 4, 6},
  };
  for (const Case& c : cases) {
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.anchor), c.caret);
    EXPECT_EQ(Selection(edit), std::make_pair(c.start, c.end)) << c.anchor << ", " << c.caret;
    // Without pointers the selection comes back packed, the end in the high word and the start in
    // the low one.
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), static_cast<LRESULT>(c.end << 16 | c.start));
  }
  SendMessage(edit, EM_SETSEL, 1, 3);
  // Replaces the selected "bc" and puts the caret behind the new text, at 1 + 3 = 4.
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZ"));
  EXPECT_EQ(Text(edit), "aXYZdef");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{6, EN_CHANGE}}));
  Log().notices.clear();
  SetWindowText(edit, "new");
  EXPECT_EQ(Text(edit), "new");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
  EXPECT_TRUE(Notices().empty()) << "setting the text is no change by the user";
  // A missing text leaves the field as it is, rather than counting as an empty one that would
  // delete the selection.
  SendMessage(edit, EM_REPLACESEL, 0, 0);
  EXPECT_EQ(Text(edit), "new") << "no text: nothing";
}

TEST_F(ControlsTest, TheLimitStopsTypingAndIsReported) {
  HWND edit = Make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
  SendMessage(edit, EM_LIMITTEXT, 3, 0);
  SetFocus(edit);
  Type("abcd");
  EXPECT_EQ(Text(edit), "abc");
  EXPECT_EQ(std::count(Notices().begin(), Notices().end(), Notice{6, EN_MAXTEXT}), 1);
  // The selected character is replaced and so does not count against the limit: two remain, and
  // there is room for one of the three new ones.
  SendMessage(edit, EM_SETSEL, 1, 2);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZ"));
  EXPECT_EQ(Text(edit), "aXc") << "as much as the limit lets in";
  HWND big = Make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, {10, 40, 200, 60}, 7);
  // One more character than a field takes before a limit has been set.
  std::string many(30001, 'x');
  SendMessage(big, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(many.c_str()));
  EXPECT_EQ(GetWindowTextLength(big), 30000) << "the limit until one is set";
  SendMessage(big, EM_LIMITTEXT, 0, 0);
  SendMessage(big, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("yy"));
  EXPECT_EQ(GetWindowTextLength(big), 30002) << "0 lifts the limit";
}

TEST_F(ControlsTest, WithoutAutoScrollTypingStopsAtTheFieldsWidth) {
  HWND edit = Make("Edit", "", WS_BORDER, {10, 10, 60, 30}, 6);
  SetFocus(edit);
  // Twenty wide letters are far more than a field 50 pixels wide can show.
  Type("mmmmmmmmmmmmmmmmmmmm");
  std::string kept = Text(edit);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), 20u);
  HDC dc = GetDC(edit);
  SIZE size;
  // Measured with the field's own DC, to show that what was kept really fits into the client area.
  GetTextExtentPoint(dc, kept.c_str(), static_cast<int>(kept.size()), &size);
  ReleaseDC(edit, dc);
  EXPECT_LE(size.cx, Client(edit).right);
  EXPECT_GE(std::count(Notices().begin(), Notices().end(), Notice{6, EN_MAXTEXT}), 1);
}

TEST_F(ControlsTest, AutoScrollKeepsTheCaretInTheField) {
  const std::string typed = "abcdefghijklmnopqrstuvwxyz";
  HWND edit = Make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 80, 30});
  SetFocus(edit);
  Type(typed);
  EXPECT_EQ(Text(edit), typed);
  // Takes the caret out of the picture, since the fields it is compared with below do not have the
  // focus.
  SetFocus(HWND{});
  // The field now shows the end of the text from its left edge, as a field holding only that
  // end would.
  std::vector<COLORREF> shown = Pixels(edit);
  std::size_t from = 0;
  // The scroll position cannot be asked for, so it is found by comparison: each shorter end of the
  // text is drawn in a field of the same size until one looks alike. The search starts at 1, so a
  // result of 0 means that the field did not scroll.
  for (std::size_t f = 1; f < typed.size() && !from; ++f) {
    HWND tail = Make("Edit", typed.substr(f).c_str(), WS_BORDER, {10, 40, 80, 60});
    if (Pixels(tail) == shown) from = f;
    DestroyWindow(tail);
  }
  EXPECT_GT(from, 0u) << "scrolled";
  SetFocus(edit);
  Tap(VK_HOME);
  SetFocus(HWND{});
  HWND whole = Make("Edit", typed.c_str(), WS_BORDER, {10, 40, 80, 60});
  EXPECT_EQ(Pixels(edit), Pixels(whole)) << "Home scrolls back to the start";
}

TEST_F(ControlsTest, EveryCharacterTheFieldRefusesIsReportedAndBeeps) {
  // How much of the typed text a field is expected to keep. WhatFits leaves the number open,
  // because it depends on the font.
  enum class Takes { All, TheLimit, WhatFits };
  struct Case {
    const char* name;
    DWORD style;
    int width;
    WPARAM limit;  // 0: the field's own
    std::string typed;
    Takes takes;
  };
  // With automatic scrolling the limit alone refuses characters, and without it the width does.
  // The password cases show that both rules also hold for fields that draw placeholders.
  const Case cases[] = {
      {"within the limit", ES_AUTOHSCROLL, 200, 3, "abc", Takes::All},
      {"one over the limit", ES_AUTOHSCROLL, 200, 3, "abcd", Takes::TheLimit},
      {"three over the limit", ES_AUTOHSCROLL, 200, 3, "abcdef", Takes::TheLimit},
      {"a password over the limit", ES_AUTOHSCROLL | ES_PASSWORD, 200, 2, "abcd", Takes::TheLimit},
      {"within the width", 0, 200, 0, "mm", Takes::All},
      {"over the width", 0, 40, 0, std::string(20, 'm'), Takes::WhatFits},
      {"placeholders over the width", ES_PASSWORD, 40, 0, std::string(20, 'i'), Takes::WhatFits},
  };
  for (const Case& c : cases) {
    HWND edit = Make("Edit", "", WS_BORDER | c.style, {10, 10, 10 + c.width, 30}, 6);
    if (c.limit) SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
    SetFocus(edit);
    Log().notices.clear();
    // The counter runs on from case to case, so only the difference counts.
    std::size_t beepsBefore = platform::BeepCount();
    Type(c.typed);
    std::string kept = Text(edit);
    switch (c.takes) {
      case Takes::All:
        EXPECT_EQ(kept, c.typed) << c.name;
        break;
      case Takes::TheLimit:
        EXPECT_EQ(kept, c.typed.substr(0, c.limit)) << c.name;
        break;
      case Takes::WhatFits:
        EXPECT_GT(kept.size(), 0u) << c.name;
        EXPECT_LT(kept.size(), c.typed.size()) << c.name;
        break;
    }
    // Each refused character must give one EN_MAXTEXT and one beep: "abcdef" with a limit of 3
    // gives three of each.
    std::size_t refused = c.typed.size() - kept.size();
    EXPECT_EQ(std::size_t(std::count(Notices().begin(), Notices().end(), Notice{6, EN_MAXTEXT})),
              refused)
        << c.name;
    EXPECT_EQ(platform::BeepCount() - beepsBefore, refused) << c.name;
    DestroyWindow(edit);
  }
  HWND edit = Make("Edit", "abc", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
  SendMessage(edit, EM_LIMITTEXT, 4, 0);
  Log().notices.clear();
  std::size_t beepsBefore = platform::BeepCount();
  SendMessage(edit, EM_SETSEL, 3, 3);
  // One message with a long text is refused once and not per character: "X" still fits, so a
  // single EN_MAXTEXT comes first and then the EN_CHANGE for what was taken.
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XYZ"));
  EXPECT_EQ(Text(edit), "abcX");
  EXPECT_EQ(Notices(), (std::vector<Notice>{{6, EN_MAXTEXT}, {6, EN_CHANGE}}));
  EXPECT_EQ(platform::BeepCount(), beepsBefore) << "only what the user types beeps";
}

TEST_F(ControlsTest, APasswordFieldScrollsItsPlaceholdersToTakeItsWholeLimit) {
  // Forty placeholders are far wider than the field.
  constexpr DWORD kStyle = WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;
  const RECT kPlace{10, 10, 70, 30};
  // Forty letters, wide and narrow in turn. A field that measured the letters instead of the
  // placeholders would scroll to the wrong place.
  const std::string typed = "wmwmwmwmwmiliiliilliwmwmwmwmwmiliiliilli";
  HWND edit = Make("Edit", "", kStyle, kPlace, 6);
  SendMessage(edit, EM_LIMITTEXT, typed.size(), 0);
  SetFocus(edit);
  std::size_t beepsBefore = platform::BeepCount();
  // The field must take all forty, although it has long been full on the screen, and refuse just
  // the one after them.
  Type(typed + "w");
  EXPECT_EQ(Text(edit), typed);
  EXPECT_EQ(platform::BeepCount() - beepsBefore, 1u) << "the character past the limit";
  // Taken while the field has the focus, so the caret is part of the picture.
  std::vector<COLORREF> shown = Pixels(edit);
  SetFocus(HWND{});
  // A field that shows its last placeholders with the caret after them, as a field holding only
  // as many as fit, with its caret at their end, does.
  std::size_t from = 0;
  for (std::size_t f = 1; f < typed.size() && !from; ++f) {
    // Each candidate has the same size and style and gets the focus itself, so that its caret is
    // drawn as well; it gives the focus back before it is destroyed.
    HWND tail = Make("Edit", typed.substr(f).c_str(), kStyle, {10, 40, 70, 60});
    SetFocus(tail);
    // Places the caret at the end without selecting anything, where typing left it in the field
    // under test.
    SendMessage(tail, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    if (Pixels(tail) == shown && SendMessage(tail, EM_GETSEL, 0, 0) != 0) from = f;
    SetFocus(HWND{});
    DestroyWindow(tail);
  }
  EXPECT_GT(from, 0u) << "scrolled to the caret at the end";
  SetFocus(edit);
  Tap(VK_HOME);
  // The picture has to be taken before the focus moves on to the field it is compared with, since
  // only one field can show a caret.
  shown = Pixels(edit);
  SetFocus(HWND{});
  HWND whole = Make("Edit", typed.c_str(), WS_BORDER | ES_PASSWORD, {10, 40, 70, 60});
  SetFocus(whole);
  EXPECT_EQ(shown, Pixels(whole)) << "Home scrolls back to the start";
}

TEST_F(ControlsTest, PasswordFieldsShowOneCharacterForEachOne) {
  // The value 1 is a marker in this table and is not sent; that case shows the character the style
  // brings along.
  struct Case {
    WPARAM passwordChar;  // sent with EM_SETPASSWORDCHAR; 1 for the style's own
    const char* looksLike;
  };
  // A password character of 0 turns the hiding off, so the field looks like plain text.
  const Case cases[] = {{1, "***"}, {'#', "###"}, {0, "abc"}};
  for (const Case& c : cases) {
    HWND secret = Make("Edit", "", WS_BORDER | ES_PASSWORD, {10, 10, 100, 30}, 6);
    SetFocus(secret);
    Type("abc");
    if (c.passwordChar != 1) SendMessage(secret, EM_SETPASSWORDCHAR, c.passwordChar, 0);
    // Removes the caret, which the plain field does not show either.
    SetFocus(HWND{});
    EXPECT_EQ(Text(secret), "abc") << "the text itself is kept";
    HWND plain = Make("Edit", c.looksLike, WS_BORDER, {10, 40, 100, 60});
    EXPECT_EQ(Pixels(secret), Pixels(plain)) << c.looksLike;
    DestroyWindow(secret);
    DestroyWindow(plain);
  }
}

TEST_F(ControlsTest, EditFieldsAreWhiteWithABlackBorderAndACaret) {
  HWND edit = Make("Edit", "", WS_BORDER, {10, 10, 100, 30}, 6);
  EXPECT_EQ(FramePixel(edit, 0, 0), kBlack);
  // The window is 90 by 20, so this is its last pixel.
  EXPECT_EQ(FramePixel(edit, 89, 19), kBlack);
  EXPECT_EQ(Pixel(edit, 0, 0), kWhite);
  EXPECT_FALSE(Shows(edit, kBlack, Client(edit))) << "no caret without the focus";
  SetFocus(edit);
  // The caret stands where the text starts, 2 pixels in, so a single column is searched.
  EXPECT_TRUE(Shows(edit, kBlack, {2, 0, 3, 18})) << "the caret at the start";
  EXPECT_EQ(Notices(), (std::vector<Notice>{{6, EN_SETFOCUS}}));
  SetFocus(HWND{});
  EXPECT_EQ(Notices(), (std::vector<Notice>{{6, EN_SETFOCUS}, {6, EN_KILLFOCUS}}));
  SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("WW"));
  // Selects the whole text while the field lacks the focus; the selection is kept and appears as
  // soon as the focus comes.
  SendMessage(edit, EM_SETSEL, 0, -1);
  EXPECT_FALSE(Shows(edit, kHighlight, Client(edit))) << "the selection hides without focus";
  SetFocus(edit);
  EXPECT_TRUE(Shows(edit, kHighlight, Client(edit)));
}

TEST_F(ControlsTest, TheMouseSetsTheCaretAndDragsASelection) {
  HWND edit = Make("Edit", "abcdef", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 30}, 6);
  Click(edit, 1, 8);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
  // Pressed left of the first letter and dragged past the last, so all six characters are
  // selected.
  Mouse(edit, Press::Down, 1, 8);
  Hover(edit, 180, 8);
  Mouse(edit, Press::Up, 190, 8);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{6}));
  // Mouse does not move the clock as Click does, so without this the next press could count as a
  // double click.
  Clock().Advance(1000);
  Click(edit, 180, 8);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{6}));
  Key(VK_SHIFT, Press::Down);
  // The anchor stays at 6, where the click before put it, and only the caret goes to 0.
  Click(edit, 1, 8);
  Key(VK_SHIFT, Press::Up);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{6})) << "Shift extends";
}

// ---- List boxes --------------------------------------------------------------------------------

TEST_F(ControlsTest, ListBoxStrings) {
  HWND list = Make("ListBox", "", WS_BORDER, {10, 10, 200, 200});
  // Sends a message that carries a string and returns its result, which is the index of the new
  // row or an error.
  auto add = [&](UINT message, WPARAM at, const char* s) {
    return SendMessage(list, message, at, reinterpret_cast<LPARAM>(s));
  };
  EXPECT_EQ(add(LB_ADDSTRING, 0, "b"), 0);
  EXPECT_EQ(add(LB_ADDSTRING, 0, "a"), 1) << "not sorted: at the end";
  EXPECT_EQ(add(LB_INSERTSTRING, 0, "c"), 0);
  // An index of -1 means behind the last row.
  EXPECT_EQ(add(LB_INSERTSTRING, static_cast<WPARAM>(-1), "d"), 3);
  // There are four rows at this point, so 9 lies beyond the end and nothing is inserted.
  EXPECT_EQ(add(LB_INSERTSTRING, 9, "e"), LB_ERR);
  EXPECT_EQ(add(LB_ADDSTRING, 0, nullptr), 4) << "no text: an empty row";
  // Reads all rows back and checks on the way that the announced length and the copied length
  // agree. It captures the list by reference, so it reads whichever list the variable names when
  // it is called.
  auto rows = [&] {
    std::vector<std::string> out;
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::string row(static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)), '?');
      char buffer[64];
      EXPECT_EQ(SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer)),
                static_cast<LRESULT>(row.size()));
      out.push_back(buffer);
    }
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"c", "b", "a", "d", ""}));
  SendMessage(list, LB_SETCURSEL, 2, 0);
  // Deleting returns the number of rows left. The selected row moves up from 2 to 1, and the
  // selection with it.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1) << "the selection stays on its row";
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR) << "its row went";
  // Three rows are left, so 3 is the first index that no longer exists.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 3, 0), LB_ERR);
  char buffer[8];
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
  // No buffer to copy into is an error as well.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0), LB_ERR);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  HWND sorted = Make("ListBox", "", WS_BORDER | LBS_SORT, {10, 10, 200, 200});
  for (const char* s : {"pear", "Apple", "fig", "apple"})
    SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // From here on the helper above reads the sorted list.
  list = sorted;
  EXPECT_EQ(rows(), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
}

TEST_F(ControlsTest, TheSelectedRowIsInTheHighlightColour) {
  HWND list = Make("ListBox", "", WS_BORDER, {10, 10, 200, 200});
  AddRows(list, 3);
  int h = ItemHeight(list);
  // The point is in the middle of the second row and far right of its short text, so it shows the
  // background alone.
  EXPECT_EQ(Pixel(list, 180, h + h / 2), kWhite);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Pixel(list, 180, h + h / 2), kHighlight);
  EXPECT_TRUE(Shows(list, kWhite, {0, h, 40, 2 * h})) << "its text in the highlight text colour";
  EXPECT_EQ(Pixel(list, 180, h / 2), kWhite);
  // Clearing the selection works, and still answers LB_ERR, because no row is selected afterwards.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Pixel(list, 180, h + h / 2), kWhite);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 3, 0), LB_ERR) << "no such row";
  EXPECT_TRUE(Notices().empty()) << "LB_SETCURSEL notifies nothing";
}

TEST_F(ControlsTest, ClicksSelectRowsAndNotifyOnlyChanges) {
  HWND list = Make("ListBox", "", WS_BORDER | LBS_NOTIFY, {10, 10, 200, 200}, 8);
  AddRows(list, 4);
  SetFocus(list);
  int h = ItemHeight(list);
  // A click in the middle of the given row, the row that must be selected after it, and whether
  // the parent is told.
  struct Case {
    int row;  // clicked
    LRESULT selected;
    bool notified;
  };
  // A second click on the same row changes nothing and stays silent. A click below the four rows,
  // at the place of row 10, picks the last one.
  const Case cases[] = {{2, 2, true}, {2, 2, false}, {0, 0, true}, {10, 3, true}};
  for (const Case& c : cases) {
    Log().notices.clear();
    Click(list, 50, c.row * h + h / 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.selected) << c.row;
    EXPECT_EQ(Notices() == (std::vector<Notice>{{8, LBN_SELCHANGE}}), c.notified) << c.row;
  }
  Log().notices.clear();
  DoubleClick(list, 50, h / 2);
  // Row 3 was selected, so the first press changes the selection to row 0, and the second is
  // reported as the double click.
  EXPECT_EQ(Notices(), (std::vector<Notice>{{8, LBN_SELCHANGE}, {8, LBN_DBLCLK}}));
  HWND quiet = Make("ListBox", "", WS_BORDER, {250, 10, 400, 200}, 9);
  AddRows(quiet, 4);
  Log().notices.clear();
  Click(quiet, 50, h / 2);
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
  // Focus notices are allowed even without LBS_NOTIFY; the change of the selection must not be
  // reported.
  for (const Notice& n : Notices())
    EXPECT_TRUE(n.code == LBN_SETFOCUS || n.code == LBN_KILLFOCUS) << "no LBS_NOTIFY";
}

TEST_F(ControlsTest, ArrowKeysMoveTheSelectionAndNotifyEachMove) {
  HWND list = Make("ListBox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, {10, 10, 200, 110}, 8);
  AddRows(list, 20);
  // The number of whole rows in view, which the paging cases and the checks on the top row build
  // on.
  int visible = Client(list).bottom / ItemHeight(list);
  SetFocus(list);
  struct Case {
    int key;
    LRESULT selected;
    bool notified;
  };
  // At either end a further key changes nothing and notifies nothing. A page moves by one row less
  // than fits, so from row 0 it reaches the last visible one.
  const Case cases[] = {
      {VK_DOWN, 0, true},  // nothing was selected: the first row
      {VK_DOWN, 1, true},           {VK_UP, 0, true},     {VK_UP, 0, false},
      {VK_END, 19, true},           {VK_DOWN, 19, false}, {VK_HOME, 0, true},
      {VK_NEXT, visible - 1, true}, {VK_PRIOR, 0, true},
  };
  for (const Case& c : cases) {
    Log().notices.clear();
    Tap(c.key);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.selected) << c.key;
    EXPECT_EQ(Notices() == (std::vector<Notice>{{8, LBN_SELCHANGE}}), c.notified) << c.key;
    // The first visible row may not lie below the selection, nor a full view above it.
    LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, c.selected) << "the selection stays in view";
    EXPECT_GT(top + visible, c.selected);
  }
  Log().notices.clear();
  // Every row begins with this letter, so the search shows its starting point: it begins after the
  // selected row 0 and finds row 1.
  Tap('R');
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1) << "a letter picks the next row with it";
}

TEST_F(ControlsTest, ALongListScrollsToKeepTheSelectionVisible) {
  HWND list = Make("ListBox", "", WS_BORDER | WS_VSCROLL, {10, 10, 200, 110}, 8);
  AddRows(list, 30);
  int visible = Client(list).bottom / ItemHeight(list);
  SendMessage(list, LB_SETCURSEL, 25, 0);
  // Scrolling down goes just far enough, which makes row 25 the last one in view; scrolling up
  // below puts the row at the top.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 25 - visible + 1);
  SendMessage(list, LB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3);
  SendMessage(list, LB_SETTOPINDEX, 29, 0);
  // The top row is held back so that no empty space appears below the last row. An index that is
  // no row at all is refused instead.
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 30 - visible) << "the last page is full";
  EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, 30, 0), LB_ERR);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ControlsTest, TheScrollBarScrollsByArrowsTrackAndThumb) {
  HWND list = Make("ListBox", "", WS_BORDER | WS_VSCROLL, {10, 10, 200, 110}, 8);
  AddRows(list, 30);
  RECT client = Client(list);
  int visible = client.bottom / ItemHeight(list);
  // The highest possible top row, with the last page full.
  int maxTop = 30 - visible;
  // The bar is 17 pixels wide at the right edge of the client area, so 8 from the edge is its
  // middle.
  int x = client.right - 8;
  auto top = [&] { return SendMessage(list, LB_GETTOPINDEX, 0, 0); };
  Click(list, x, client.bottom - 8);
  EXPECT_EQ(top(), 1) << "the down arrow";
  Click(list, x, 8);
  EXPECT_EQ(top(), 0) << "the up arrow";
  Click(list, x, 8);
  EXPECT_EQ(top(), 0) << "not above the first row";
  // Just above the lower arrow, which is 17 high; with the thumb at the top this point is free
  // track.
  Click(list, x, client.bottom - 24);
  EXPECT_EQ(top(), visible - 1) << "the track below the thumb: a page";
  // Just below the upper arrow. The thumb has moved down by a page, so the track is free here now.
  Click(list, x, 20);
  EXPECT_EQ(top(), 0) << "the track above the thumb: a page back";
  // Held, the arrow repeats: after a pause, then quickly.
  Mouse(list, Press::Down, x, client.bottom - 8);
  EXPECT_EQ(top(), 1);
  // The first repeat waits longer than the following ones, 400 ms against 50 here. The pump after
  // each step delivers the timer.
  Clock().Advance(400);
  Pump();
  EXPECT_EQ(top(), 2);
  Clock().Advance(50);
  Pump();
  EXPECT_EQ(top(), 3);
  Mouse(list, Press::Up, x, client.bottom - 8);
  Clock().Advance(1000);
  Pump();
  EXPECT_EQ(top(), 3) << "released: no more";
  // Held, the track pages until the thumb reaches the pointer.
  SendMessage(list, LB_SETTOPINDEX, 0, 0);
  Mouse(list, Press::Down, x, client.bottom / 2);
  // More steps than the way to the middle needs, so the list has come to rest before it is read.
  for (int i = 0; i < 10; ++i) {
    Clock().Advance(400);
    Pump();
  }
  // Somewhere between the ends; the exact row depends on the font, so the test only demands that
  // it no longer changes.
  LRESULT reached = top();
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, maxTop) << "stopped under the pointer";
  Clock().Advance(400);
  Pump();
  EXPECT_EQ(top(), reached);
  Mouse(list, Press::Up, x, client.bottom / 2);
  // The thumb follows the pointer, from the top of the track to its bottom.
  SendMessage(list, LB_SETTOPINDEX, 0, 0);
  // The upper arrow ends at 17, so 8 further down lies on the thumb when the list is at its top.
  Mouse(list, Press::Down, x, 17 + 8);
  // The pointer stops as far above the lower arrow as it began below the upper one, which carries
  // the thumb along the whole track.
  Hover(list, x, client.bottom - 17 - 8);
  EXPECT_EQ(top(), maxTop);
  Hover(list, x, 17 + 8);
  EXPECT_EQ(top(), 0);
  Mouse(list, Press::Up, x, 17 + 8);
  EXPECT_EQ(GetCapture(), HWND{});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR) << "scrolling selects nothing";
}

TEST_F(ControlsTest, TheScrollBarIsShownOnlyWhileTheRowsDoNotFit) {
  HWND list = Make("ListBox", "", WS_BORDER | WS_VSCROLL, {10, 10, 200, 110}, 8);
  RECT client = Client(list);
  // The leftmost column of the bar, which shows the list's own background while there is no bar.
  LONG strip = client.right - 17;
  AddRows(list, 2);
  EXPECT_EQ(Pixel(list, strip, 5), kWhite);
  // Together with the first two these are 22 rows, more than the field can show.
  AddRows(list, 20);
  EXPECT_EQ(Pixel(list, strip, 5), kBlack) << "the line left of the bar";
  EXPECT_EQ(Pixel(list, strip + 1, 1), kWhite) << "the up arrow's highlight";
  EXPECT_EQ(Pixel(list, strip + 3, 20), kFace) << "the thumb at the top";
  // Just above the lower arrow and far from the thumb, so this is the bare track.
  EXPECT_EQ(Pixel(list, strip + 8, client.bottom - 22), GetSysColor(COLOR_SCROLLBAR));
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Pixel(list, strip, 5), kWhite);
}

TEST_F(ControlsTest, ListBoxesKeepWholeRowsOfTheHeightTheyWereGiven) {
  HWND list = Make("ListBox", "", WS_BORDER, {10, 10, 200, 110});
  // The height rounded down to whole rows: 98 with rows of 13 gives 91. The 98 are the 100 pixels
  // asked for, less the border above and below.
  auto fitted = [](LONG given, int row) { return given - given % row; };
  EXPECT_EQ(Client(list).bottom, fitted(98, ItemHeight(list)));
  // Each font fits the height first given, not the one fitted to the font before.
  for (LONG height : {-27, -11, -19}) {
    LOGFONT lf;
    lf.lfHeight = height;
    HFONT font = CreateFontIndirect(&lf);
    SendMessage(list, WM_SETFONT, HandleParam(font), FALSE);
    EXPECT_EQ(Client(list).bottom, fitted(98, ItemHeight(list))) << height;
    // Takes the font away from the list before it is deleted.
    SendMessage(list, WM_SETFONT, 0, FALSE);
    DeleteObject(font);
  }
  MoveWindow(list, 10, 10, 190, 72, TRUE);
  EXPECT_EQ(Client(list).bottom, fitted(70, ItemHeight(list))) << "a new size is fitted too";
  HWND exact = Make("ListBox", "", WS_BORDER | LBS_NOINTEGRALHEIGHT, {10, 10, 200, 110});
  EXPECT_EQ(Client(exact).bottom, 98);
}

// ---- All of them -------------------------------------------------------------------------------

TEST_F(ControlsTest, ScreenshotOfEveryControl) {
  LOGFONT lf;
  lf.lfHeight = -11;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  vistrel::RegisterProgramResources();
  // The order matters: the check box, the edit field and the list are picked out by their
  // positions 3, 9 and 11 below.
  std::vector<HWND> all = {
      Make("Button", "&Default", BS_DEFPUSHBUTTON, {10, 10, 90, 34}, 1),
      Make("Button", "Cancel", BS_PUSHBUTTON, {100, 10, 180, 34}, 2),
      Make("Button", "&Disabled", BS_PUSHBUTTON | WS_DISABLED, {190, 10, 270, 34}, 3),
      Make("Button", "&Check me", BS_AUTOCHECKBOX, {20, 60, 140, 80}, 4),
      Make("Button", "Unchecked", BS_CHECKBOX, {20, 84, 140, 104}, 5),
      Make("Button", "&Password Options", BS_GROUPBOX, {10, 44, 270, 114}, -1),
      Make("Static", "Left text that wraps onto a second line", SS_LEFT, {290, 10, 420, 44}),
      Make("Static", "Centred", SS_CENTER | WS_BORDER, {290, 50, 420, 70}),
      Make("Static", "EXCLAIM", SS_ICON, {430, 10, 431, 11}),
      Make("Edit", "Some text", WS_BORDER | ES_AUTOHSCROLL, {290, 80, 420, 100}, 6),
      Make("Edit", "secret", WS_BORDER | ES_PASSWORD, {290, 106, 420, 126}, 7),
      Make("ListBox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, {10, 124, 270, 230}, 8),
      Make("Button", "", BS_OWNERDRAW, {290, 140, 330, 160}, 9),
  };
  for (HWND h : all)
    SendMessage(h, WM_SETFONT, HandleParam(font), TRUE);
  SendMessage(all[3], BM_SETCHECK, BST_CHECKED, 0);
  HWND list = all[11];
  for (const char* row :
       {"<Click here to add an image to the list>", "C:\\PICS\\A.BMP", "C:\\PICS\\B.BMP",
        "C:\\MOVIES\\C.AVI", "D.BMP", "E.BMP", "F.BMP", "G.BMP", "H.BMP", "I.BMP", "J.BMP"}) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  }
  SendMessage(list, LB_SETCURSEL, 2, 0);
  SetFocus(list);
  // The focus passes through the list and ends in the edit field, because a selection is shown
  // only in a field that has the focus.
  SetFocus(all[9]);
  SendMessage(all[9], EM_SETSEL, 0, 4);
  Pump();
  // The picture is left in the build directory to be looked at; the test itself checks only that
  // it could be written.
  std::string path = std::string(VISTREL_BINARY_DIR) + "/controls.png";
  ASSERT_TRUE(platform::Screenshot(path)) << path;
  DeleteObject(font);
}

}  // namespace
