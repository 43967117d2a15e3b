// The dialog manager: dialogs from templates in dialog units, modal loops, the keyboard
// interface, the default button, the controls' helpers, failures, and pictures of the program's
// own dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/internal/font_units.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"
#include "platform/user/screen.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;
using platform::MouseButton;
using platform::Press;

// What the test dialog procedure saw, and what it does.
struct ProcState {
  // Counts WM_INITDIALOG messages, so a test can also show that a failed creation sent none.
  int inits = 0;
  // The control named in wParam of WM_INITDIALOG, that is, the one the dialog manager means to
  // focus next.
  HWND initFocus;
  LPARAM initParam = 0;
  std::vector<std::pair<int, int>> commands;  // id, notification code
  // Tests that send several commands to one dialog empty this set first, so that OK or Cancel is
  // logged without ending it.
  std::set<int> endOn = {IDOK, IDCANCEL};     // commands that end a modal dialog
  // Runs from WM_TIMER inside the dialog's message loop, which lets a test look at the state while
  // a modal call is still blocking it.
  std::function<void(HWND)> onTimer;
  bool focusItself = false;  // WM_INITDIALOG sets the focus itself and returns FALSE
};

// A dialog procedure is a plain function without captures, so it shares its state with the test
// through this one static object. Start resets it, and a test changes it after that and before the
// dialog is created.
ProcState& State() {
  static ProcState state;
  return state;
}

// TRUE means the message was handled here; FALSE leaves it to the dialog's default handling. For
// WM_INITDIALOG the result instead says whether the dialog manager should set the focus.
LRESULT TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ProcState& s = State();
  switch (message) {
    case WM_INITDIALOG:
      ++s.inits;
      s.initFocus = HandleFromParam<HWND>(wParam);
      s.initParam = lParam;
      if (s.focusItself) {
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return FALSE;
      }
      return TRUE;
    case WM_COMMAND:
      s.commands.push_back({LOWORD(wParam), HIWORD(wParam)});
      // The command is logged before it is tested, so the one that ends the dialog is in the list
      // too. The control's id becomes the modal result.
      if (s.endOn.contains(LOWORD(wParam))) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_TIMER:
      // Killing the timer first makes it fire once, even if the callback takes a while or runs
      // messages of its own.
      KillTimer(dialog, static_cast<UINT>(wParam));
      if (s.onTimer) s.onTimer(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

// A control that takes the Tab and arrow keys itself, and logs the keys it gets.
std::vector<int>& EaterKeys() {
  static std::vector<int> keys;
  return keys;
}

LRESULT KeyEaterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // With these codes IsDialogMessage leaves Tab and the arrows to the control instead of moving
  // the focus, so the focus stays here once it arrives.
  if (message == WM_GETDLGCODE) return DLGC_WANTTAB | DLGC_WANTARROWS;
  if (message == WM_KEYDOWN) EaterKeys().push_back(static_cast<int>(wParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The order of the controls matters. In KEYS, WS_GROUP starts three groups: 11 to 13, then 14 and
// 16, then OK, Cancel and 15 to the end. PLAIN has no default button, no font and no WS_VISIBLE.
// BARE has no tab stop, so the dialog itself gets the focus. NOCLASS fails at the dialog's own
// class, NOCONTROL at its second control, after the first was acceptable. Tests look the names up
// in another letter case.
constexpr char kTestScript[] = R"(
KEYS DIALOG 10, 10, 200, 100
STYLE WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
CAPTION "Keys"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Name:", -1, 4, 4, 40, 8
  EDITTEXT 10, 50, 4, 60, 12
  AUTOCHECKBOX "&Alpha", 11, 4, 20, 60, 10, WS_GROUP
  AUTOCHECKBOX "&Beta", 12, 4, 32, 60, 10, NOT WS_TABSTOP
  AUTOCHECKBOX "&Gamma", 13, 4, 44, 60, 10, NOT WS_TABSTOP
  PUSHBUTTON "Disabled", 14, 70, 20, 40, 14, WS_DISABLED | WS_GROUP
  CONTROL "", 16, "KeyEater", WS_TABSTOP, 120, 20, 20, 12
  DEFPUSHBUTTON "OK", IDOK, 70, 60, 40, 14, WS_GROUP
  PUSHBUTTON "Cancel", IDCANCEL, 120, 60, 40, 14
  PUSHBUTTON "&Help", 15, 160, 60, 30, 14
END

PLAIN DIALOG 20, 20, 100, 60
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Plain"
BEGIN
  EDITTEXT 10, 4, 4, 60, 12
  PUSHBUTTON "Yes", 20, 4, 30, 40, 14
END

BARE DIALOG 0, 0, 80, 40
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Bare"
BEGIN
  LTEXT "Nothing to press", -1, 4, 4, 70, 8
END

NOCLASS DIALOG 0, 0, 50, 50
CLASS "NoSuchClass"
BEGIN
END

NOCONTROL DIALOG 0, 0, 50, 50
BEGIN
  PUSHBUTTON "OK", IDOK, 0, 0, 20, 10
  CONTROL "", 5, "NoSuchControl", 0, 0, 0, 10, 10
END
)";

class DialogTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override { Start(""); }

  // Sets up a fresh screen that plays the given input script, then registers the templates and
  // classes. A test may call it again to run the next case, which also puts State and the key log
  // back to their defaults, endOn included.
  void Start(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script));
    vistrel::RegisterProgramResources();
    ASSERT_TRUE(platform::RegisterResourceScript(kTestScript, "test.rc"));
    State() = {};
    EaterKeys().clear();
    // One structure serves for both classes: it is registered as KeyEater, then the procedure and
    // name are replaced and it is registered as Owner.
    WNDCLASS c;
    c.lpfnWndProc = KeyEaterProc;
    c.lpszClassName = "KeyEater";
    ASSERT_TRUE(RegisterClass(&c));
    RegisterProbes();
    c.lpfnWndProc = DefWindowProc;
    c.lpszClassName = "Owner";
    // A class brush may be a system colour index plus one; the one keeps index 0 apart from no
    // brush at all.
    c.hbrBackground = HBRUSH{COLOR_WINDOW + 1};
    ASSERT_TRUE(RegisterClass(&c));
  }

  // The window is visible and its creation messages are pumped away, so it is settled as the
  // active window before a dialog is opened over it.
  static HWND Owner() {
    HWND owner = CreateWindowEx(0, "Owner", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 600,
                                400, HWND{}, 0, 0, nullptr);
    Pump(HWND{});
    return owner;
  }

  // Dispatches what is queued, through the dialog's keyboard interface.
  static void Pump(HWND dialog) {
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      // A true result means the message has been dealt with in full, dispatching included.
      // Dispatching it again would deliver it twice.
      if (!IsDialogMessage(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  }

  // The key is handled while the modifiers are still down.
  static void Key(HWND dialog, int vk, std::vector<int> modifiers = {}) {
    for (int m : modifiers)
      platform::HostKey(m, Press::Down);
    platform::HostKey(vk, Press::Down);
    Pump(dialog);
    platform::HostKey(vk, Press::Up);
    // The second pump clears the releases, so the next key starts with no modifier held and
    // nothing left in the queue.
    for (int m : modifiers)
      platform::HostKey(m, Press::Up);
    Pump(dialog);
  }

  // Clicks at the middle of the control in screen coordinates through the host input, so the
  // window under that point receives it. The control therefore has to be visible and uncovered.
  static void Click(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    platform::HostMouseButton(MouseButton::Left, Press::Down, x, y);
    platform::HostMouseButton(MouseButton::Left, Press::Up, x, y);
    Pump(dialog);
  }

  static int FocusId() { return GetDlgCtrlID(GetFocus()); }

  // The button type is a number in the low style bits, not a set of flags, so it is masked and
  // compared whole. BS_AUTOCHECKBOX is 3 and contains the bit of BS_DEFPUSHBUTTON, which is 1; a
  // plain bit test would take a check box for a default button.
  static bool LooksDefault(HWND dialog, int id) {
    return (GetWindowLongPtr(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  }

  // Returns the control's outer rectangle relative to its parent's client area, the origin that
  // template positions count from. GetWindowRect answers in screen coordinates, so the parent's
  // client origin is subtracted.
  static RECT PlaceInDialog(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    POINT origin{};
    ClientToScreen(GetParent(control), &origin);
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  }

  // Reads the child list from the internal window record. The tests rely on its being in creation
  // order, which is template order. The caller gets a copy, so it keeps its length if windows are
  // destroyed later.
  static std::vector<HWND> Children(HWND dialog) {
    return internal::WindowOrMisuse(dialog)->children;
  }

  // Opens the Keys dialog modeless and without an owner, so the test drives it through Pump and
  // Key. Its template has WS_VISIBLE, so no ShowWindow is needed.
  static HWND Keys() {
    HWND dialog = CreateDialog(0, "Keys", HWND{}, TestProc);
    Pump(dialog);
    return dialog;
  }
};

// ---- Creation and dialog units ------------------------------------------------------------------

TEST_F(DialogTest, ControlsSitAtTheirTemplatePlacesInTheDialogFontsUnits) {
  for (const char* name : {"ImageSettings", "ConfigDialog", "Password", "ConfirmDelete"}) {
    SCOPED_TRACE(name);
    auto t = platform::LoadDialogTemplate(name);
    ASSERT_TRUE(t) << t.error();
    // A template that names its own class can be created only once that class exists. DefDlgProc
    // gives it the ordinary dialog behaviour.
    if (!t->className.empty()) {
      WNDCLASS c;
      c.lpfnWndProc = DefDlgProc;
      c.lpszClassName = t->className.c_str();
      RegisterClass(&c);
    }
    HWND dialog = CreateDialog(0, name, HWND{}, TestProc);
    ASSERT_TRUE(dialog);
    auto font = HandleFromParam<HFONT>(static_cast<WPARAM>(SendMessage(dialog, WM_GETFONT, 0, 0)));
    // A template without a font gives a null handle here, and the base units then come from the
    // system font, which GetDialogBaseUnits must match.
    EXPECT_EQ(static_cast<bool>(font), t->pointSize > 0);
    SIZE base = internal::DialogBaseUnits(font);
    if (!font) {
      EXPECT_EQ(GetDialogBaseUnits(), MAKELPARAM(base.cx, base.cy));
    }
    // Converts dialog units to pixels, rounded to the nearest: a horizontal unit is a quarter of
    // the base width, a vertical one an eighth of the base height. With a base width of 6, 5 units
    // give (30 + 2) / 4 = 8 pixels, where the exact value is 7.5.
    auto px = [&](int units, int per, int unitsPer) {
      return (units * per + unitsPer / 2) / unitsPer;
    };
    RECT client;
    GetClientRect(dialog, &client);
    // The template's size is that of the client area; caption and frame come on top of it.
    EXPECT_EQ(client.right, px(t->cx, base.cx, 4));
    EXPECT_EQ(client.bottom, px(t->cy, base.cy, 8));
    std::vector<HWND> controls = Children(dialog);
    ASSERT_EQ(controls.size(), t->items.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const platform::DialogItemTemplate& item = t->items[i];
      HWND control = controls[i];
      SCOPED_TRACE(item.id);
      EXPECT_EQ(GetDlgCtrlID(control), item.id) << "controls are in template order";
      int left = px(item.x, base.cx, 4), top = px(item.y, base.cy, 8);
      // Position and size are rounded separately and then added. With a base width of 6, a control
      // at 1 that is 1 wide runs from 2 to 2 + 2 = 4, while rounding its right edge of 2 units
      // directly would give 3.
      RECT want{left, top, left + px(item.cx, base.cx, 4), top + px(item.cy, base.cy, 8)};
      RECT r = PlaceInDialog(control);
      // The class has to be checked as well, since the low style bits mean something else for each
      // class: 3 is SS_ICON for a static but BS_AUTOCHECKBOX for a button.
      if ((item.style & SS_TYPEMASK) == SS_ICON && item.className == "Static") {
        EXPECT_EQ((POINT{r.left, r.top}), (POINT{want.left, want.top})) << "icons size themselves";
      } else if (item.className == "ListBox" && !(item.style & LBS_NOINTEGRALHEIGHT)) {
        // Putting the wanted bottom into the actual rectangle compares the other three edges
        // exactly; the bottom is checked apart, as it may lie higher.
        EXPECT_EQ((RECT{r.left, r.top, r.right, want.bottom}), want);
        EXPECT_LE(r.bottom, want.bottom) << "list boxes show whole rows";
      } else {
        EXPECT_EQ(r, want);
      }
      EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), static_cast<LRESULT>(font.raw));
      // MapDialogRect is given edges, not a size, and has to arrive at the same pixels as the
      // control.
      RECT units{item.x, item.y, item.x + item.cx, item.y + item.cy};
      MapDialogRect(dialog, &units);
      EXPECT_EQ(units, want);
    }
    DestroyWindow(dialog);
  }
}

TEST_F(DialogTest, ADialogIsPlacedInItsOwnersClientAreaAndKeptOnTheScreen) {
  HWND owner = Owner();
  HWND dialog = CreateDialog(0, "Plain", owner, TestProc);
  RECT client;
  GetClientRect(dialog, &client);
  POINT origin{};
  ClientToScreen(dialog, &origin);
  POINT ownerOrigin{};
  ClientToScreen(owner, &ownerOrigin);
  // Plain has no font of its own, so its units are measured with the system font, which the null
  // handle selects.
  SIZE base = internal::DialogBaseUnits(HFONT{});
  // The template position fixes the corner of the dialog's client area, not of its frame. Adding 2
  // before dividing by 4 rounds to the nearest pixel: a base width of 8 would give 162 / 4 = 40.
  EXPECT_EQ(origin.x, ownerOrigin.x + (20 * base.cx + 2) / 4);
  EXPECT_EQ(origin.y, ownerOrigin.y + (20 * base.cy + 4) / 8);
  DestroyWindow(dialog);

  // A changed copy of the template puts the dialog beyond the right edge and above the top of the
  // screen.
  platform::DialogTemplate far = *platform::LoadDialogTemplate("Plain");
  far.x = 1000;
  far.y = -50;
  dialog = CreateDialogIndirectParam(0, &far, HWND{}, TestProc, 0);
  RECT r;
  GetWindowRect(dialog, &r);
  // The whole window, frame included, is moved back until it touches the edges: its right side
  // lies at the screen width of 640 and its top at 0.
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.top, 0);
}

TEST_F(DialogTest, WmInitDialogGetsTheFirstTabStopAndTheParameter) {
  HWND dialog = CreateDialogParam(0, "Keys", HWND{}, TestProc, 1234);
  Pump(dialog);
  EXPECT_EQ(State().inits, 1);
  EXPECT_EQ(State().initParam, 1234);
  // The static in front of the edit is no tab stop, so control 10 is the first one.
  EXPECT_EQ(State().initFocus, GetDlgItem(dialog, 10));
  EXPECT_EQ(GetActiveWindow(), dialog);
  EXPECT_EQ(FocusId(), 10) << "the focus goes to the first tab stop";
  DestroyWindow(dialog);

  State() = {};
  // This must be set before the dialog is created, because WM_INITDIALOG is sent during creation.
  State().focusItself = true;
  dialog = Keys();
  EXPECT_EQ(FocusId(), IDCANCEL) << "unless WM_INITDIALOG set it and returned FALSE";
}

TEST_F(DialogTest, CreationFailsCleanly) {
  GetStockObject(SYSTEM_FONT);  // the stock objects are made when first used
  // The live handle counts before and after show whether a failed creation left a window or a font
  // behind.
  std::size_t windows = HandleTable::Get().LiveCount(HandleKind::Window);
  std::size_t fonts = HandleTable::Get().LiveCount(HandleKind::Font);
  EXPECT_FALSE(CreateDialog(0, "NoClass", HWND{}, TestProc));
  // A modal call reports a failed creation as -1, which keeps it apart from the command ids that
  // end the dialog.
  EXPECT_EQ(DialogBox(0, "NoClass", HWND{}, TestProc), -1);
  EXPECT_FALSE(CreateDialog(0, "NoControl", HWND{}, TestProc));
  EXPECT_FALSE(CreateDialog(0, "NoSuchTemplate", HWND{}, TestProc));
  EXPECT_EQ(DialogBox(0, "NoSuchTemplate", HWND{}, TestProc), -1);
  EXPECT_FALSE(CreateDialog(0, "ConfigDialog", HWND{}, TestProc)) << "its class is not there yet";
  // NoControl fails after its OK button was already due for creation, so the dialog and any child
  // made so far have to be destroyed again.
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), windows);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Font), fonts);
  EXPECT_EQ(State().inits, 0);
}

TEST_F(DialogTest, TheDialogAndItsTextsAreOnTheButtonFace) {
  HWND dialog = CreateDialog(0, "ConfirmDelete", HWND{}, TestProc);
  ShowWindow(dialog, SW_SHOW);
  Pump(dialog);
  RECT client;
  GetClientRect(dialog, &client);
  HDC dc = GetDC(dialog);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(192, 192, 192)) << "outside the framed panel";
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(192, 192, 192)) << "inside the panel, a static";
  // The first template item is the panel. It serves here merely as the control named in the colour
  // message.
  HWND panel = Children(dialog).front();
  // TestProc returns FALSE for WM_CTLCOLOR, so both answers come from the default handling: a
  // system colour brush, again index plus one, for a static, and 0 for an edit, meaning that the
  // dialog has no brush for it.
  EXPECT_EQ(
      SendMessage(dialog, WM_CTLCOLOR, HandleParam(dc), MakeCtlColorParam(panel, CTLCOLOR_STATIC)),
      COLOR_BTNFACE + 1);
  EXPECT_EQ(
      SendMessage(dialog, WM_CTLCOLOR, HandleParam(dc), MakeCtlColorParam(panel, CTLCOLOR_EDIT)),
      0);
  ReleaseDC(dialog, dc);
}

// ---- Modal loops --------------------------------------------------------------------------------

TEST_F(DialogTest, AModalDialogDisablesItsOwnerUntilEndDialog) {
  HWND owner = Owner();
  // Starts as the opposite of what is expected, so the test fails if the timer callback does not
  // run.
  bool ownerEnabledMeanwhile = true;
  HWND activeMeanwhile;
  // Capturing locals by reference works because DialogBoxParam returns only after the dialog has
  // ended, while they are still alive.
  State().onTimer = [&](HWND dialog) {
    ownerEnabledMeanwhile = IsWindowEnabled(owner);
    activeMeanwhile = GetActiveWindow();
    EndDialog(dialog, 42);
  };
  // With no ending commands, 42 can only come from the callback's EndDialog.
  State().endOn = {};
  // Starts a timer on WM_INITDIALOG and passes everything on to TestProc. The timer then fires
  // inside the modal loop, where the test has no code of its own running.
  struct Starter {
    static LRESULT Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) SetTimer(dialog, 1, 10, nullptr);
      return TestProc(dialog, message, wParam, lParam);
    }
  };
  EXPECT_EQ(DialogBoxParam(0, "Plain", owner, Starter::Proc, 0), 42);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_NE(activeMeanwhile, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 2u) << "desktop and owner";
}

TEST_F(DialogTest, NestedModalDialogsEndInnerFirst) {
  HWND owner = Owner();
  std::vector<std::string> seen;
  struct Nested {
    // The static procedures cannot capture the test's vector, so they reach it through this
    // pointer, which must be set before the first dialog opens.
    static std::vector<std::string>*& Seen() {
      static std::vector<std::string>* seen = nullptr;
      return seen;
    }
    static LRESULT Outer(HWND dialog, UINT message, WPARAM, LPARAM) {
      if (message == WM_INITDIALOG) {
        SetTimer(dialog, 1, 10, nullptr);
        return TRUE;
      }
      if (message == WM_TIMER) {
        // The inner dialog's loop also dispatches messages for the outer one. If this timer were
        // still alive, it would fire again in there and open a further dialog.
        KillTimer(dialog, 1);
        // Blocks inside the outer dialog's WM_TIMER until the inner dialog has ended, so the lines
        // below see the state straight after that.
        int inner = DialogBox(0, "Plain", dialog, Inner);
        Seen()->push_back("inner ended " + std::to_string(inner));
        Seen()->push_back(IsWindowEnabled(dialog) ? "outer enabled" : "outer disabled");
        // Twice the inner result of 21 gives the 42 the test expects, which shows that the inner
        // value really reached the outer dialog.
        EndDialog(dialog, 2 * inner);
        return TRUE;
      }
      return FALSE;
    }
    static LRESULT Inner(HWND dialog, UINT message, WPARAM, LPARAM) {
      if (message == WM_INITDIALOG) {
        SetTimer(dialog, 1, 10, nullptr);
        return TRUE;
      }
      if (message == WM_TIMER) {
        KillTimer(dialog, 1);
        Seen()->push_back("inner running");
        EndDialog(dialog, 21);
        return TRUE;
      }
      return FALSE;
    }
  };
  Nested::Seen() = &seen;
  EXPECT_EQ(DialogBox(0, "Plain", owner, Nested::Outer), 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"inner running", "inner ended 21", "outer enabled"}));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, EscapeAltF4AndEnterEndAModalDialog) {
  struct Case {
    const char* dialog;
    const char* script;
    int result;
  };
  // Bare has neither an OK nor a Cancel button, yet Enter and Escape still send the dialog IDOK
  // and IDCANCEL. TestProc ends the dialog on these, so the command id is the result.
  const Case cases[] = {
      {"Keys", "at 10 key escape\n", IDCANCEL},
      {"Keys", "at 10 key alt+f4\n", IDCANCEL},
      {"Keys", "at 10 key enter\n", IDOK},
      {"Bare", "at 10 key escape\n", IDCANCEL},  // the dialog itself has the focus
      {"Bare", "at 10 key enter\n", IDOK},
  };
  for (const Case& c : cases) {
    // Each case needs its own script and a clean screen; Start also restores the ending commands.
    Start(c.script);
    EXPECT_EQ(DialogBox(0, c.dialog, HWND{}, TestProc), c.result) << c.dialog << " " << c.script;
    // The one window left is the desktop, so the dialog and its controls are gone.
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u);
  }
}

TEST_F(DialogTest, EndDialogDuringWmInitDialogNeverShowsTheDialog) {
  struct Quick {
    static LRESULT Proc(HWND dialog, UINT message, WPARAM, LPARAM) {
      // Plain is not WS_VISIBLE, so it is the modal call that would show it, and it must not do so
      // once the dialog has been ended.
      if (message == WM_SHOWWINDOW) ADD_FAILURE() << "shown";
      if (message == WM_INITDIALOG) EndDialog(dialog, 9);
      return FALSE;
    }
  };
  EXPECT_EQ(DialogBox(0, "Plain", HWND{}, Quick::Proc), 9);
}

TEST_F(DialogTest, AQuitMessageEndsTheModalLoopAndStaysQueued) {
  State().onTimer = [](HWND) { PostQuitMessage(5); };
  struct Starter {
    static LRESULT Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) SetTimer(dialog, 1, 10, nullptr);
      return TestProc(dialog, message, wParam, lParam);
    }
  };
  EXPECT_EQ(DialogBox(0, "Plain", HWND{}, Starter::Proc), IDCANCEL);
  MSG m;
  // The modal loop must leave WM_QUIT for the loop that called it; if it swallowed the message,
  // the program's main loop would not learn that it should end. The exit code 5 has to survive
  // too.
  ASSERT_TRUE(PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
}

// ---- The keyboard -------------------------------------------------------------------------------

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInTemplateOrder) {
  HWND dialog = Keys();
  ASSERT_EQ(FocusId(), 10);
  std::vector<int> forward;
  // The first Tab goes from 10 to 11 and the second over 12, 13 and 14 to 16. The other four stay
  // with the key eater, which is why its log holds four Tabs for six presses.
  for (int i = 0; i < 6; ++i) {
    Key(dialog, VK_TAB);
    forward.push_back(FocusId());
  }
  // The disabled button, and the boxes without WS_TABSTOP, are passed over; the key eater takes
  // the Tab itself.
  EXPECT_EQ(forward, (std::vector<int>{11, 16, 16, 16, 16, 16}));
  EXPECT_EQ(EaterKeys(), (std::vector<int>{VK_TAB, VK_TAB, VK_TAB, VK_TAB}));
  // Tab cannot lead out of the key eater, so the walk goes on from the button after it.
  SetFocus(GetDlgItem(dialog, IDOK));
  std::vector<int> onwards;
  for (int i = 0; i < 4; ++i) {
    Key(dialog, VK_TAB);
    onwards.push_back(FocusId());
  }
  EXPECT_EQ(onwards, (std::vector<int>{IDCANCEL, 15, 10, 11}));
  std::vector<int> backwards;
  for (int i = 0; i < 4; ++i) {
    Key(dialog, VK_TAB, {VK_SHIFT});
    backwards.push_back(FocusId());
  }
  // The walk starts at 11, goes back to 10 and wraps round to 15 at the end. It stops at OK, since
  // one step more would land in the key eater.
  EXPECT_EQ(backwards, (std::vector<int>{10, 15, IDCANCEL, IDOK}));
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroup) {
  HWND dialog = Keys();
  SetFocus(GetDlgItem(dialog, 11));
  std::vector<int> down, up;
  for (int i = 0; i < 3; ++i) {
    Key(dialog, VK_DOWN);
    down.push_back(FocusId());
  }
  for (int i = 0; i < 3; ++i) {
    Key(dialog, VK_UP);
    up.push_back(FocusId());
  }
  // The group ends before 14, which has WS_GROUP, so 13 is followed by 11 again. The arrows reach
  // 12 and 13 although these are no tab stops.
  EXPECT_EQ(down, (std::vector<int>{12, 13, 11}));
  EXPECT_EQ(up, (std::vector<int>{13, 12, 11}));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), 0u) << "check boxes are not clicked by arrows";
  SetFocus(GetDlgItem(dialog, IDOK));
  Key(dialog, VK_RIGHT);
  EXPECT_EQ(FocusId(), IDCANCEL);
  // One press goes on from Cancel to 15, the next wraps from there to OK, which began the group.
  Key(dialog, VK_RIGHT);
  Key(dialog, VK_RIGHT);
  EXPECT_EQ(FocusId(), IDOK) << "the last group runs to the end";
}

TEST_F(DialogTest, EnterGivesTheFocusedButtonOrTheDefaultOne) {
  HWND dialog = Keys();
  State().endOn = {};
  // Moves the focus, presses Enter and returns the commands that came of it; an id of 0 keeps the
  // focus where it is. The list is cleared after SetFocus because an edit reports focus changes as
  // WM_COMMAND too.
  auto enterFrom = [&](int id) {
    if (id) SetFocus(GetDlgItem(dialog, id));
    State().commands.clear();
    Key(dialog, VK_RETURN);
    return State().commands;
  };
  using Commands = std::vector<std::pair<int, int>>;
  EXPECT_EQ(enterFrom(10), (Commands{{IDOK, BN_CLICKED}})) << "from the edit: the default";
  EXPECT_EQ(enterFrom(IDCANCEL), (Commands{{IDCANCEL, BN_CLICKED}}));
  EXPECT_EQ(enterFrom(15), (Commands{{15, BN_CLICKED}}));
  EXPECT_EQ(enterFrom(11), (Commands{{IDOK, BN_CLICKED}})) << "a check box is no push button";
  SendMessage(dialog, DM_SETDEFID, 15, 0);
  // The answer carries the button's id in the low word and DC_HASDEFID in the high word.
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELPARAM(15, DC_HASDEFID));
  EXPECT_EQ(enterFrom(10), (Commands{{15, BN_CLICKED}}));
  EnableWindow(GetDlgItem(dialog, 15), FALSE);
  EXPECT_EQ(enterFrom(10), Commands{}) << "a disabled default button does nothing";
  EXPECT_EQ(enterFrom(0), Commands{});
  State().commands.clear();
  Key(dialog, VK_ESCAPE);
  EXPECT_EQ(State().commands, (Commands{{IDCANCEL, BN_CLICKED}}));

  HWND plain = CreateDialog(0, "Plain", HWND{}, TestProc);
  ShowWindow(plain, SW_SHOW);
  Pump(plain);
  // Zero, without DC_HASDEFID, means that the dialog has no default button; Enter falls back on
  // IDOK all the same.
  EXPECT_EQ(SendMessage(plain, DM_GETDEFID, 0, 0), 0);
  State().commands.clear();
  Key(plain, VK_RETURN);
  EXPECT_EQ(State().commands, (Commands{{IDOK, BN_CLICKED}})) << "without a default button: IDOK";
}

TEST_F(DialogTest, MnemonicsWithAltOrAloneWhereTheFocusTakesNoCharacters) {
  HWND dialog = Keys();
  State().endOn = {};
  SetFocus(GetDlgItem(dialog, IDOK));
  Key(dialog, 'N', {VK_MENU});
  EXPECT_EQ(FocusId(), 10) << "a static's mnemonic goes to the next control";
  // The edit takes characters, so a letter without Alt is text for it and not the mnemonic of
  // Help.
  Key(dialog, 'H');
  char text[16];
  GetDlgItemText(dialog, 10, text, sizeof text);
  EXPECT_STREQ(text, "h") << "the edit takes the letter";
  Key(dialog, 'A', {VK_MENU});
  EXPECT_EQ(FocusId(), 11);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), 1u) << "a check box is clicked";
  // A check box takes no characters, so here the letter alone works as a mnemonic. It reaches 13
  // although that is no tab stop.
  Key(dialog, 'G');
  EXPECT_EQ(FocusId(), 13);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 13), 1u);
  State().commands.clear();
  Key(dialog, 'H', {VK_MENU});
  EXPECT_EQ(FocusId(), 15);
  EXPECT_EQ(State().commands, (std::vector<std::pair<int, int>>{{15, BN_CLICKED}}));
  Key(dialog, 'Z', {VK_MENU});
  EXPECT_EQ(FocusId(), 15) << "no control has Z";
}

TEST_F(DialogTest, TheDefaultLookMovesWithTheFocusAmongPushButtons) {
  HWND dialog = Keys();
  ASSERT_EQ(FocusId(), 10);
  EXPECT_TRUE(LooksDefault(dialog, IDOK));
  SetFocus(GetDlgItem(dialog, IDOK));
  Key(dialog, VK_TAB);
  EXPECT_EQ(FocusId(), IDCANCEL);
  EXPECT_TRUE(LooksDefault(dialog, IDCANCEL));
  EXPECT_FALSE(LooksDefault(dialog, IDOK));
  Key(dialog, VK_TAB);
  EXPECT_TRUE(LooksDefault(dialog, 15));
  EXPECT_FALSE(LooksDefault(dialog, IDCANCEL));
  // From 15 the Tab wraps to the edit. As that is no push button, the look returns to the dialog's
  // own default button.
  Key(dialog, VK_TAB);
  EXPECT_EQ(FocusId(), 10);
  EXPECT_TRUE(LooksDefault(dialog, IDOK)) << "back to the default button";
  EXPECT_FALSE(LooksDefault(dialog, 15));
  Click(dialog, GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(FocusId(), IDCANCEL);
  EXPECT_TRUE(LooksDefault(dialog, IDCANCEL)) << "a click moves it too";
  EXPECT_FALSE(LooksDefault(dialog, IDOK));
}

// ---- The controls' helpers ----------------------------------------------------------------------

TEST_F(DialogTest, ItemHelpersReachControlsById) {
  HWND dialog = Keys();
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Leading blanks and a sign in signed mode are accepted; trailing letters and empty text are
  // not. 4294967296 and 2147483648 are each one above the largest unsigned and signed value, and
  // must be refused instead of wrapping round.
  const Case cases[] = {
      {"12", TRUE, 12, TRUE},          {"  -5", TRUE, static_cast<UINT>(-5), TRUE},
      {"-5", FALSE, 0, FALSE},         {"12s", TRUE, 0, FALSE},
      {"", FALSE, 0, FALSE},           {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetDlgItemText(dialog, 10, c.text));
    // Neither TRUE nor FALSE, so the check below also shows that the flag is written on failure as
    // well as on success.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  SetDlgItemInt(dialog, 10, static_cast<UINT>(-40), TRUE);
  char text[16];
  // The returned length leaves out the terminating zero.
  EXPECT_EQ(GetDlgItemText(dialog, 10, text, sizeof text), 3);
  EXPECT_STREQ(text, "-40");
  SetDlgItemInt(dialog, 10, 40000, FALSE);
  EXPECT_EQ(SendDlgItemMessage(dialog, 10, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_TRUE(CheckDlgButton(dialog, 12, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
  EXPECT_FALSE(SetDlgItemText(dialog, 99, "x"));
  // The buffer still holds "-40" from above, so finding it empty shows that the call clears it for
  // a missing control.
  EXPECT_EQ(GetDlgItemText(dialog, 99, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  // Both searches wrap: past the last control to the first tab stop, and from the end of the check
  // box group to its start.
  EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 15), FALSE), GetDlgItem(dialog, 10));
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 13), FALSE), GetDlgItem(dialog, 11));
}

// ---- Message boxes ------------------------------------------------------------------------------

TEST_F(DialogTest, MessageBoxAnswersFromTheKeyboard) {
  struct Case {
    UINT flags;
    const char* script;
    int result;
  };
  // Escape on a box with just OK answers IDOK. Yes/No has nothing to cancel with, so Escape and
  // Alt+F4 are ignored there and the Enter at 30 gives the answer. In the last case Right moves
  // from Abort to Retry and Space presses it.
  const Case cases[] = {
      {MB_OK, "at 10 key enter\n", IDOK},
      {MB_OK, "at 10 key escape\n", IDOK},
      {MB_OKCANCEL, "at 10 key enter\n", IDOK},
      {MB_OKCANCEL, "at 10 key escape\n", IDCANCEL},
      {MB_OKCANCEL, "at 10 key alt+f4\n", IDCANCEL},
      {MB_OKCANCEL, "at 10 key tab\nat 20 key enter\n", IDCANCEL},
      {MB_YESNO, "at 10 key enter\n", IDYES},
      {MB_YESNO, "at 10 key n\n", IDNO},
      {MB_YESNO, "at 10 key escape\nat 20 key alt+f4\nat 30 key enter\n", IDYES},
      {MB_YESNO | MB_DEFBUTTON2, "at 10 key enter\n", IDNO},
      {MB_YESNOCANCEL, "at 10 key escape\n", IDCANCEL},
      {MB_YESNOCANCEL, "at 10 key alt+n\n", IDNO},
      {MB_RETRYCANCEL | MB_ICONSTOP, "at 10 key enter\n", IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "at 10 key enter\n", IDIGNORE},
      {MB_ABORTRETRYIGNORE, "at 10 key right\nat 20 key space\n", IDRETRY},
  };
  for (const Case& c : cases) {
    Start(c.script);
    EXPECT_EQ(MessageBox(HWND{}, "Text", "Caption", c.flags), c.result)
        << c.flags << " " << c.script;
    EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u);
  }
}

TEST_F(DialogTest, MessageBoxAnswersAClick) {
  for (int id : {IDYES, IDNO, IDCANCEL}) {
    Start("");
    // The box does not exist until MessageBox runs, so the click is scheduled beforehand and looks
    // up the active window when its time comes. The id is captured by value.
    AtTime(10, [id] { Click(HWND{}, GetDlgItem(GetActiveWindow(), id)); });
    EXPECT_EQ(MessageBox(HWND{}, "Save?", "Caption", MB_YESNOCANCEL | MB_ICONQUESTION), id);
  }
}

TEST_F(DialogTest, MessageBoxLayout) {
  // Collects the measurements while the box is open; its windows are gone when MessageBox returns,
  // so the checks work on these copies.
  struct Seen {
    RECT box, text, icon, first, last;
    std::string caption, shownText;
    bool iconRed = false;
  } seen;
  AtTime(10, [&seen] {
    HWND box = GetActiveWindow();
    GetWindowRect(box, &seen.box);
    std::vector<HWND> controls = Children(box);
    ASSERT_EQ(controls.size(), 4u) << "icon, text, two buttons";
    GetWindowRect(controls[0], &seen.icon);
    GetWindowRect(controls[1], &seen.text);
    GetWindowRect(controls[2], &seen.first);
    GetWindowRect(controls[3], &seen.last);
    char text[512];
    GetWindowText(box, text, sizeof text);
    seen.caption = text;
    GetWindowText(controls[1], text, sizeof text);
    seen.shownText = text;
    // The cursor is left out so that it cannot cover the pixel examined next.
    auto screen = platform::ComposeScreen(platform::WithCursor::No);
    // Looks near the left edge, 16 rows down, which is the middle row of a 32-pixel icon. Screen
    // pixels hold red in the highest of the three colour bytes, the reverse of a COLORREF.
    seen.iconRed = screen.Row(seen.icon.top + 16)[seen.icon.left + 4] == 0xFF0000u;
    std::filesystem::create_directories(std::filesystem::path(VISTREL_BINARY_DIR) / "screenshots");
    ASSERT_TRUE(
        platform::Screenshot(std::string(VISTREL_BINARY_DIR) + "/screenshots/message_box.png"));
    EndDialog(box, IDOK);
  });
  std::string text =
      "The values for New Password and Retype New Password do not match.\r\rTry again. This "
      "sentence is long enough to need a second line in a box that is not wider than five "
      "eighths of the screen.";
  // The null caption is deliberate and makes the box use its standard title.
  EXPECT_EQ(MessageBox(HWND{}, text.c_str(), nullptr, MB_OKCANCEL | MB_ICONSTOP), IDOK);
  EXPECT_EQ(seen.caption, "Error") << "a box without a caption";
  EXPECT_EQ(seen.shownText, text);
  EXPECT_NEAR((seen.box.left + seen.box.right) / 2, 320, 1) << "centred on the screen";
  EXPECT_NEAR((seen.box.top + seen.box.bottom) / 2, 240, 1);
  EXPECT_TRUE(seen.iconRed) << "the stop icon";
  EXPECT_LT(seen.icon.right, seen.text.left) << "the icon is at the left of the text";
  // Five eighths of 640 is 400 pixels; the other 2 are tolerance.
  EXPECT_LE(seen.text.right - seen.text.left, 640 * 5 / 8 + 2);
  EXPECT_GE(seen.text.bottom - seen.text.top, 4 * 16) << "two lines, an empty one and two more";
  EXPECT_EQ(seen.first.top, seen.last.top);
  EXPECT_GT(seen.first.top, seen.text.bottom);
  // The middle between the left edge of the first button and the right edge of the last.
  int row = (seen.first.left + seen.last.right) / 2;
  EXPECT_NEAR(row, (seen.box.left + seen.box.right) / 2, 2) << "the buttons are centred";
}

TEST_F(DialogTest, MessageBoxModality) {
  HWND owner = Owner();
  HWND other = CreateWindowEx(0, "Owner", "Other", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, HWND{},
                              0, 0, nullptr);
  struct Case {
    HWND owner;
    UINT flags;
    bool ownerDisabled, otherDisabled, topmost;
  };
  // Without an owner a plain box disables nothing. MB_TASKMODAL disables both windows even so, and
  // MB_SYSTEMMODAL also puts the box among the topmost windows.
  const Case cases[] = {
      {owner, MB_OK, true, false, false},
      {HWND{}, MB_OK, false, false, false},
      {HWND{}, MB_OK | MB_TASKMODAL, true, true, false},
      {owner, MB_OK | MB_SYSTEMMODAL, true, true, true},
  };
  for (const Case& c : cases) {
    bool ownerDisabled = false, otherDisabled = false, topmost = false;
    // AtTime takes an absolute time. The rounds share one running screen, so each one counts from
    // the current tick.
    AtTime(GetTickCount() + 10, [&] {
      ownerDisabled = !IsWindowEnabled(owner);
      otherDisabled = !IsWindowEnabled(other);
      topmost = GetWindowLongPtr(GetActiveWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST;
      EndDialog(GetActiveWindow(), IDOK);
    });
    EXPECT_EQ(MessageBox(c.owner, "Text", "Caption", c.flags), IDOK);
    EXPECT_EQ(ownerDisabled, c.ownerDisabled) << c.flags;
    EXPECT_EQ(otherDisabled, c.otherDisabled) << c.flags;
    EXPECT_EQ(topmost, c.topmost) << c.flags;
    // All windows that the box disabled must be enabled again once it has closed.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(other));
  }
  // No input is scheduled for this call, so it has to return at once instead of waiting for an
  // answer.
  EXPECT_EQ(MessageBox(owner, "Text", "Caption", 0x7), 0) << "no such set of buttons";
}

// ---- Pictures -----------------------------------------------------------------------------------

// Draws every owner-drawn control of the configuration dialog as a grey face with a dark frame,
// and the logo band with the logo, so that the picture shows the layout.
LRESULT PictureProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // Everything but drawing goes to the default handling, so dialogs without owner-drawn controls
  // look as they would by themselves.
  if (message != WM_DRAWITEM) return FALSE;
  auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (item->CtlID == 801) {
    HBITMAP logo = LoadBitmap(0, "LogoBitmap");
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, logo);
    BitBlt(item->hDC, 0, 0, 335, 40, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(logo);
  } else {
    FrameRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  return TRUE;
}

TEST_F(DialogTest, PicturesOfThePasswordAndConfigurationDialogs) {
  WNDCLASS c;
  c.lpfnWndProc = DefDlgProc;
  // Some of the templates name this class, and creating those dialogs fails unless it is
  // registered first.
  c.lpszClassName = "VistrelDialog";
  ASSERT_TRUE(RegisterClass(&c));
  std::filesystem::path dir = std::filesystem::path(VISTREL_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  for (const char* name : {"Password", "ConfigDialog", "CorpDialog", "NewPassword", "FileExists",
                           "NameSaver", "SaverSaved", "ConfirmDelete", "ImageSettings"}) {
    HWND dialog = CreateDialog(0, name, HWND{}, PictureProc);
    ASSERT_TRUE(dialog) << name;
    ShowWindow(dialog, SW_SHOW);
    // Painting happens when the queued messages are dispatched, so the picture must wait for this.
    Pump(dialog);
    std::string file = (dir / (std::string("dialog_") + name + ".png")).string();
    ASSERT_TRUE(platform::Screenshot(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(file));
    // The picture takes in the screen, so each dialog has to go before the next one is shown.
    DestroyWindow(dialog);
  }
}

}  // namespace
