/*
 * Ties dialog objects to dialog windows and wraps their controls. Execute and Create pass the
 * object through the creation parameter to DialogProc, which stores it with the window at
 * WM_INITDIALOG and from then on dispatches messages to its handlers. A handler that calls
 * DefWndProc only sets a flag, which DialogProc turns into the answer that leaves the message to
 * the dialog manager. Modeless dialogs are also kept in a framework-wide list, from which the
 * message loop offers them keyboard input.
 */
#include "platform/framework/dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/framework/internal/framework_state.h"

namespace framework {

namespace {

std::vector<Dialog*>& Modeless() {
  return internal::Framework().modeless;
}

}  // namespace

// ---- Dialog -----------------------------------------------------------------------------------

Dialog::Dialog(Window* parent, std::string resourceName)
    : Window(parent, ""), resourceName_(std::move(resourceName)) {
  OnMessage(win::WM_INITDIALOG, [this](Message& msg) {
    SetupWindow();
    msg.result = win::TRUE;
  });
  OnMessage(win::WM_DRAWITEM, [this](Message& msg) { DrawItem(msg); });
  // Closing asks the dialog manager, which answers with IDCANCEL.
  OnMessage(win::WM_CLOSE, [this](Message& msg) { DefWndProc(msg); });
  OnCommand(win::IDOK, [this](Message& msg) { Ok(msg); });
  OnCommand(win::IDCANCEL, [this](Message& msg) { Cancel(msg); });
}

// An entry left in the list would be a dangling pointer for ProcessModelessMessage.
Dialog::~Dialog() {
  std::erase(Modeless(), this);
}

// An empty name means the standard class, and a class already registered is used as it is. The
// window procedure and name are set after GetWindowClass, so an override cannot replace them.
bool Dialog::RegisterClassWhenNeeded() {
  std::string className = GetClassName();
  win::WNDCLASS wndClass;
  if (className.empty() || win::GetClassInfo(0, className.c_str(), &wndClass)) return true;
  wndClass = win::WNDCLASS{};
  GetWindowClass(wndClass);
  wndClass.lpfnWndProc = win::DefDlgProc;
  wndClass.lpszClassName = className.c_str();
  return win::RegisterClass(&wndClass) != 0;
}

int Dialog::Execute() {
  modal_ = true;
  if (!RegisterClassWhenNeeded()) return -1;
  HWND owner = parent() ? parent()->hwnd() : HWND{};
  return win::DialogBoxParam(0, resourceName_.c_str(), owner, DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

bool Dialog::Create() {
  modal_ = false;
  if (!RegisterClassWhenNeeded()) return false;
  HWND owner = parent() ? parent()->hwnd() : HWND{};
  win::CreateDialogParam(0, resourceName_.c_str(), owner, DialogProc,
                         reinterpret_cast<LPARAM>(this));
  // hwnd_ is set at WM_INITDIALOG and cleared at WM_NCDESTROY, so this also fails for a dialog
  // that was destroyed during its own set-up.
  if (!win::IsWindow(hwnd())) return false;
  Modeless().push_back(this);
  return true;
}

void Dialog::Ok(Message&) {
  CloseWindow(win::IDOK);
}

// Unlike Ok, does not ask CanClose.
void Dialog::Cancel(Message&) {
  if (modal_) {
    win::EndDialog(hwnd(), win::IDCANCEL);
  } else {
    Destroy();
  }
}

void Dialog::CloseWindow(int result) {
  if (!modal_) {
    Window::CloseWindow();
  } else if (CanClose()) {
    win::EndDialog(hwnd(), result);
  }
}

std::string Dialog::GetClassName() {
  return "";
}

void Dialog::GetWindowClass(win::WNDCLASS& wndClass) {
  wndClass.style = win::CS_DBLCLKS;
  wndClass.hCursor = win::LoadCursor(0, win::IDC_ARROW);
}

void Dialog::DefWndProc(Message&) {
  defaulted_ = true;
}

// An item without a bound button, or a null item, goes to the dialog manager.
void Dialog::DrawItem(Message& msg) {
  const auto* item = reinterpret_cast<const win::DRAWITEMSTRUCT*>(msg.lParam);
  auto it = item ? ownerDrawn_.find(static_cast<int>(item->CtlID)) : ownerDrawn_.end();
  if (it == ownerDrawn_.end()) {
    DefWndProc(msg);
    return;
  }
  it->second->DrawItem(*item);
  msg.result = win::TRUE;
}

LRESULT Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == win::WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Dialog*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
  // Messages that come before WM_INITDIALOG have no object yet and are left to the dialog manager.
  if (!self) return 0;
  Message msg{hwnd, message, wParam, lParam, 0};
  // Handlers may send the dialog messages of their own.
  bool outer = std::exchange(self->defaulted_, false);
  self->Dispatch(msg);
  bool defaulted = std::exchange(self->defaulted_, outer);
  // The window is going away: the object is unhooked from it and leaves the modeless list, and a
  // main window also ends the message loop.
  if (message == win::WM_NCDESTROY) {
    win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, 0);
    self->hwnd_ = HWND{};
    std::erase(Modeless(), self);
    if (self->isMainWindow_) win::PostQuitMessage(0);
  }
  if (defaulted) return 0;
  // Zero would mean "not handled" to the dialog manager, so a handled message whose result is 0 is
  // answered with TRUE.
  return msg.result ? msg.result : win::TRUE;
}

bool Dialog::ProcessModelessMessage(win::MSG& msg) {
  for (Dialog* d : Modeless()) {
    if (win::IsDialogMessage(d->hwnd(), &msg)) return true;
  }
  return false;
}

// ---- Controls -----------------------------------------------------------------------------------

Control::Control(Dialog& parent, int id) : parent_(parent), id_(id) {}

HWND Control::hwnd() const {
  return win::GetDlgItem(parent_.hwnd(), id_);
}

void Control::Enable() const {
  win::EnableWindow(hwnd(), win::TRUE);
}

void Control::Disable() const {
  win::EnableWindow(hwnd(), win::FALSE);
}

LRESULT Control::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return win::SendMessage(hwnd(), message, wParam, lParam);
}

int ListBox::AddString(std::string_view text) const {
  // The message needs a terminated string, which a string_view does not promise.
  std::string s(text);
  return static_cast<int>(Send(win::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

void ListBox::ClearList() const {
  Send(win::LB_RESETCONTENT);
}

int ListBox::SetSelIndex(int index) const {
  return static_cast<int>(Send(win::LB_SETCURSEL, static_cast<WPARAM>(index)));
}

int ListBox::GetSelIndex() const {
  return static_cast<int>(Send(win::LB_GETCURSEL));
}

int ListBox::GetCount() const {
  return static_cast<int>(Send(win::LB_GETCOUNT));
}

std::string ListBox::GetString(int index) const {
  LRESULT length = Send(win::LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return {};
  // The extra character is room for the terminator that LB_GETTEXT writes; the resize below drops
  // it again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  LRESULT got =
      Send(win::LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return text;
}

void CheckBox::Check() const {
  SetCheck(win::BST_CHECKED);
}

void CheckBox::Uncheck() const {
  SetCheck(win::BST_UNCHECKED);
}

void CheckBox::Toggle() const {
  // Any state but checked, the indeterminate one included, becomes checked.
  SetCheck(GetCheck() == win::BST_CHECKED ? win::BST_UNCHECKED : win::BST_CHECKED);
}

void CheckBox::SetCheck(WPARAM state) const {
  Send(win::BM_SETCHECK, state);
}

win::UINT CheckBox::GetCheck() const {
  return static_cast<win::UINT>(Send(win::BM_GETCHECK));
}

// A second button object for the same id takes the first one's place.
OwnerDrawButton::OwnerDrawButton(Dialog& parent, int id) : Button(parent, id) {
  parent.ownerDrawn_[id] = this;
}

OwnerDrawButton::~OwnerDrawButton() {
  auto it = parent().ownerDrawn_.find(id());
  // Erases the entry only if it is still this button's, so destroying a replaced object does not
  // unbind its successor. The dialog must still exist here, as it does when the button is a member
  // of a class derived from Dialog.
  if (it != parent().ownerDrawn_.end() && it->second == this) parent().ownerDrawn_.erase(it);
}

void OwnerDrawButton::DrawItem(const win::DRAWITEMSTRUCT&) {}

}  // namespace framework
