// The standard controls: their looks at chosen pixels, and their behaviour under the mouse and
// the keys as the message loop delivers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/kernel/clock.h"
#include "platform/user/controls.h"
#include "platform/user/host_input.h"
#include "platform/user/resources.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"
#include "resources/program_resources.h"

namespace {

using namespace win;
using platform::MouseButton;
using platform::Press;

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

struct ParentLog {
  std::vector<Notice> notices;
  std::vector<UINT> drawStates;  // itemState of every WM_DRAWITEM
  std::vector<int> ctlColorTypes;
};

ParentLog& Log() {
  static ParentLog log;
  return log;
}

// The parent answers WM_CTLCOLOR as a dialog does: the button face behind texts and buttons.
// Owner-drawn items are painted red while selected and green otherwise.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Log().notices.push_back({LOWORD(wParam), HIWORD(wParam)});
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Log().drawStates.push_back(item->itemState);
      HBRUSH brush =
          CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 255, 0));
      FillRect(item->hDC, &item->rcItem, brush);
      DeleteObject(brush);
      return TRUE;
    }
    case WM_CTLCOLOR: {
      int type = CtlColorType(lParam);
      Log().ctlColorTypes.push_back(type);
      if (type != CTLCOLOR_STATIC && type != CTLCOLOR_BTN) return 0;
      SetBkColor(HandleFromParam<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return static_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE).raw);
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetUser();
    HandleTable::Get().Reset();
    platform::SetBackend(std::make_unique<platform::HeadlessBackend>(
        platform::ScreenFormat{640, 480, 32}, std::vector<platform::ScriptAction>{}));
    Log() = {};
    WNDCLASS c;
    c.lpfnWndProc = ParentProc;
    c.lpszClassName = "ControlParent";
    c.hbrBackground = HBRUSH{COLOR_BTNFACE + 1};
    ASSERT_TRUE(RegisterClass(&c));
    parent_ = CreateWindowEx(0, "ControlParent", "", WS_POPUP | WS_VISIBLE, 20, 10, 600, 440,
                             HWND{}, 0, 0, nullptr);
    ASSERT_TRUE(parent_);
    Drain();
  }
  void TearDown() override {
    platform::ResetUser();
    platform::SetBackend(nullptr);
  }

  HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id = 100) {
    HWND hwnd = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent_, id, 0, nullptr);
    Drain();
    return hwnd;
  }

  static void Drain() {
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  static COLORREF Pixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }
  static COLORREF FramePixel(HWND hwnd, int x, int y) {
    HDC dc = GetWindowDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
  }
  static POINT OnScreen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  static void Mouse(HWND hwnd, Press press, int x, int y) {
    POINT p = OnScreen(hwnd, x, y);
    platform::HostMouseButton(MouseButton::Left, press, p.x, p.y);
    Drain();
  }
  static void MoveTo(HWND hwnd, int x, int y) {
    POINT p = OnScreen(hwnd, x, y);
    platform::HostMouseMove(p.x, p.y);
    Drain();
  }
  static void Click(HWND hwnd, int x, int y) {
    Mouse(hwnd, Press::Down, x, y);
    Mouse(hwnd, Press::Up, x, y);
  }
  static void Key(int vk, Press press) {
    platform::HostKey(vk, press);
    Drain();
  }
  static void Tap(int vk) {
    Key(vk, Press::Down);
    Key(vk, Press::Up);
  }
  static void ShiftTap(int vk) {
    Key(VK_SHIFT, Press::Down);
    Tap(vk);
    Key(VK_SHIFT, Press::Up);
  }
  // Types lower-case letters, digits and blanks.
  static void Type(const std::string& text) {
    for (char c : text)
      Tap(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c == ' ' ? VK_SPACE : c);
  }
  static std::string Text(HWND hwnd) {
    char buffer[256] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  static platform::VirtualClock& Clock() {
    return static_cast<platform::VirtualClock&>(platform::ActiveClock());
  }

  HWND parent_;
};

TEST_F(ControlsTest, ScreenshotOfEveryControl) {
  LOGFONT lf;
  lf.lfHeight = -11;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&lf);
  vistrel::RegisterProgramResources();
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
  SetFocus(all[9]);
  SendMessage(all[9], EM_SETSEL, 0, 4);
  Drain();
  std::string path = std::string(VISTREL_BINARY_DIR) + "/controls.png";
  ASSERT_TRUE(platform::Screenshot(path)) << path;
  DeleteObject(font);
}

}  // namespace
