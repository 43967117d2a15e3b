// Dialog objects of the framework: modal and modeless, set-up, the default OK and Cancel,
// dispatch by control id, control objects, owner-drawn buttons, a dialog as the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/dialog.h"
#include "platform/user/host_input.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// The ids 501, 601 and 701 are the ones FramedDialog ties its control objects to, so both must
// change together. The tests ask for "Framed" and "OwnClass", so template names are found
// regardless of case. The second template names a window class that has to be registered before a
// dialog can be made from it.
constexpr char kScript[] = R"(
FRAMED DIALOG 10, 10, 200, 120
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
CAPTION "Framework"
BEGIN
  LISTBOX 501, 4, 4, 100, 60, LBS_NOTIFY | WS_VSCROLL
  AUTOCHECKBOX "&Store", 601, 110, 4, 60, 12
  CONTROL "", 701, "Button", BS_OWNERDRAW | WS_TABSTOP, 110, 20, 40, 12
  DEFPUSHBUTTON "OK", IDOK, 40, 90, 40, 14
  PUSHBUTTON "Cancel", IDCANCEL, 100, 90, 40, 14
END

OWNCLASS DIALOG 10, 10, 100, 50
STYLE WS_POPUP | WS_BORDER | DS_MODALFRAME
CLASS "OwnDialogClass"
BEGIN
  DEFPUSHBUTTON "OK", IDOK, 10, 10, 40, 14
END
)";

// Records the control id of every draw request, so a test can tell that the dialog passed the
// request on to the control's object.
class Swatch : public framework::OwnerDrawButton {
 public:
  using OwnerDrawButton::OwnerDrawButton;
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    drawn.push_back(item.CtlID);
    // A system colour brush belongs to the system, so it isn't deleted here.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  std::vector<UINT> drawn;
};

class FramedDialog : public framework::Dialog {
 public:
  // The control objects are built before any window exists, from the dialog and an id; their
  // handles become usable by the time SetupWindow runs. The handlers capture this, so the object
  // must stay where it is.
  explicit FramedDialog(framework::Window* parent = nullptr, const char* name = "Framed")
      : Dialog(parent, name), list(*this, 501), store(*this, 601), swatch(*this, 701) {
    OnCommand(501, [this](framework::Message& m) { listCodes.push_back(HIWORD(m.wParam)); });
    OnCommand(601, [this](framework::Message&) { ++storeClicks; });
    OnMessage(WM_TIMER, [this](framework::Message& m) {
      // Stops the timer at its first tick, so the click is made once.
      KillTimer(hwnd(), static_cast<UINT>(m.wParam));
      // A click on the second row of the list.
      RECT r;
      GetWindowRect(list.hwnd(), &r);
      // One and a half row heights lead to the middle of the second row: with a height of 16 that
      // is 24, between 16 and 32.
      int y = r.top + 2 + SendMessage(list.hwnd(), LB_GETITEMHEIGHT, 0, 0) * 3 / 2;
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Down, r.left + 10, y);
      platform::HostMouseButton(platform::MouseButton::Left, platform::Press::Up, r.left + 10, y);
    });
  }
  void SetupWindow() override {
    // The base set-up has to come before the list is filled, and controlsAtSetup records that the
    // handles are there at this point.
    Dialog::SetupWindow();
    ++setups;
    controlsAtSetup = list.hwnd() && store.hwnd();
    list.AddString("first");
    list.AddString("second");
    list.AddString("third");
    // Puts the click off for 10 milliseconds, until the message loop is running.
    SetTimer(hwnd(), 1, 10, nullptr);
  }
  // Lets a test refuse OK by clearing allowClose.
  bool CanClose() override { return allowClose; }

  framework::ListBox list;
  framework::CheckBox store;
  Swatch swatch;
  int setups = 0;
  bool controlsAtSetup = false;
  bool allowClose = true;
  std::vector<int> listCodes;
  int storeClicks = 0;
};

class FrameworkDialogTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override { Start(""); }
  void Start(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script));
    // The templates are registered after each start, as a test that calls Start again gets a new
    // screen.
    ASSERT_TRUE(platform::RegisterResourceScript(kScript, "framework.rc"));
  }
};

TEST_F(FrameworkDialogTest, AModalDialogSetsUpItsControlsAndEndsWithOk) {
  // The Enter at 50 comes well after the click at 10, so the selection has been reported before
  // the dialog ends.
  Start("at 50 key enter\n");
  FramedDialog dialog;
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(dialog.setups, 1);
  EXPECT_TRUE(dialog.controlsAtSetup) << "the controls exist when SetupWindow runs";
  EXPECT_EQ(std::ranges::count(dialog.listCodes, LBN_SELCHANGE), 1) << "the click on a row";
  EXPECT_FALSE(dialog.swatch.drawn.empty());
  EXPECT_EQ(dialog.swatch.drawn.front(), 701u);
  EXPECT_FALSE(dialog.hwnd()) << "the window is gone after Execute";
}

TEST_F(FrameworkDialogTest, OkAsksCanCloseAndCancelDoesNot) {
  // Enter at 50 presses OK, which is refused, and Escape at 60 cancels. Had OK not asked, the
  // result would be IDOK.
  Start("at 50 key enter\nat 60 key escape\n");
  FramedDialog dialog;
  dialog.allowClose = false;
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST_F(FrameworkDialogTest, ControlObjectsReachTheirControls) {
  FramedDialog dialog;
  // Create returns without running a loop, so the timer's click doesn't disturb the selection
  // checks below.
  ASSERT_TRUE(dialog.Create());
  const framework::ListBox& list = dialog.list;
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetString(1), "second");
  // An index past the last row gives an empty string, not an error.
  EXPECT_EQ(list.GetString(7), "");
  EXPECT_EQ(list.GetSelIndex(), -1);
  EXPECT_EQ(list.SetSelIndex(2), 2);
  EXPECT_EQ(list.GetSelIndex(), 2);
  EXPECT_EQ(list.AddString("fourth"), 3);
  list.ClearList();
  EXPECT_EQ(list.GetCount(), 0);
  const framework::CheckBox& store = dialog.store;
  EXPECT_EQ(store.GetCheck(), BST_UNCHECKED);
  store.Check();
  EXPECT_EQ(store.GetCheck(), BST_CHECKED);
  store.Toggle();
  EXPECT_EQ(store.GetCheck(), BST_UNCHECKED);
  // Toggling to checked first makes sure that Uncheck has something to clear.
  store.Toggle();
  store.Uncheck();
  EXPECT_EQ(store.GetCheck(), BST_UNCHECKED);
  store.Disable();
  EXPECT_FALSE(IsWindowEnabled(store.hwnd()));
  store.Enable();
  EXPECT_TRUE(IsWindowEnabled(store.hwnd()));
  EXPECT_EQ(store.parent().hwnd(), dialog.hwnd());
}

class MainDialogApplication : public framework::Application {
 public:
  explicit MainDialogApplication(const char* name) : Application("test"), name_(name) {}
  std::unique_ptr<framework::Window> InitMainWindow() override {
    auto dialog = std::make_unique<FramedDialog>(nullptr, name_);
    // The caller receives the ownership; main is a plain pointer for looking in and must not be
    // deleted.
    main = dialog.get();
    return dialog;
  }
  FramedDialog* main = nullptr;
  // The -1 tells a run in which nothing was recorded from one without clicks.
  int storeClicks = -1;

 private:
  // Only the pointer is kept, so the name must outlive the application, as the string literals
  // used here do.
  const char* name_;
};

TEST_F(FrameworkDialogTest, AModelessMainDialogTakesTheKeyboardAndItsCancelEndsTheRun) {
  Start("at 50 key alt+s\nat 60 key escape\n");
  struct Application : MainDialogApplication {
    Application() : MainDialogApplication("Framed") {}
    void IdleAction() override {
      // The state is copied while the window exists, because the check box can't be asked once
      // Escape has closed the dialog. The test main && also covers idle calls before the main
      // window is made.
      if (main && main->hwnd()) {
        storeClicks = main->storeClicks;
        checked = main->store.GetCheck();
      }
    }
    UINT checked = 0;
  } application;
  EXPECT_EQ(application.Run(), 0);
  EXPECT_EQ(application.storeClicks, 1) << "the mnemonic reached the check box";
  EXPECT_EQ(application.checked, BST_CHECKED);
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::Window), 1u);
}

TEST_F(FrameworkDialogTest, ADialogOfItsOwnClassRegistersItOnce) {
  struct OwnClass : framework::Dialog {
    OwnClass() : Dialog(nullptr, "OwnClass") {}
    std::string GetClassName() override { return "OwnDialogClass"; }
    void GetWindowClass(WNDCLASS& c) override {
      // The base fills in the class first, so that only the icon is changed.
      Dialog::GetWindowClass(c);
      c.hIcon = LoadIcon(0, IDI_APPLICATION);
    }
  };
  // The second round finds the class already registered and must still succeed.
  for (int i = 0; i < 2; ++i) {
    OwnClass dialog;
    ASSERT_TRUE(dialog.Create());
    WNDCLASS c;
    ASSERT_TRUE(GetClassInfo(0, "OwnDialogClass", &c));
    EXPECT_EQ(c.lpfnWndProc, &DefDlgProc);
    EXPECT_TRUE(c.hIcon);
  }
  struct Standard : framework::Dialog {
    Standard() : Dialog(nullptr, "OwnClass") {}
  };
  // The dialogs of the loop are gone, so no window still uses the class. Standard doesn't override
  // GetClassName, so nothing registers the class again and creation has to fail.
  UnregisterClass("OwnDialogClass", 0);
  Standard standard;
  EXPECT_FALSE(standard.Create()) << "the template's class is not there";
  EXPECT_EQ(standard.Execute(), -1);
  // A main window that can't be made ends Run with -1, not with the 0 of a normal end.
  MainDialogApplication application("OwnClass");
  EXPECT_EQ(application.Run(), -1);
}

}  // namespace
