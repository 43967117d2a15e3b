// Dialog objects of the application framework, made from the program's dialog templates, and
// control objects bound to their controls by id.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/framework/framework.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"

namespace framework {

class OwnerDrawButton;

// A dialog: modal with Execute, modeless with Create (Application::Run creates a main window
// that is a dialog this way). Its handlers and control-id handlers work as a window's; what no
// handler takes goes to the dialog manager. SetupWindow runs at WM_INITDIALOG, once the controls
// exist.
class Dialog : public Window {
 public:
  // parent: the owner, or null; resourceName: the dialog template.
  Dialog(Window* parent, std::string resourceName);
  ~Dialog() override;

  // Runs the dialog modally: its result, or -1 when it cannot be made.
  int Execute();
  // Makes the dialog modeless; false when it cannot be made.
  bool Create() override;

  // The framework's IDOK and IDCANCEL: a modal dialog ends with that id (OK only when CanClose
  // agrees); a modeless one closes its window the same way.
  virtual void Ok(Message& msg);
  virtual void Cancel(Message& msg);
  // Ends a modal dialog with the result, or closes a modeless one, when CanClose agrees.
  void CloseWindow(int result);
  using Window::CloseWindow;

  // The window class the template names with CLASS, registered with GetWindowClass the first
  // time; empty for the standard dialog class.
  std::string GetClassName() override;
  void GetWindowClass(win::WNDCLASS& wndClass) override;
  // Leaves the message to the dialog manager.
  void DefWndProc(Message& msg) override;

  bool IsModal() const { return modal_; }
  const std::string& resourceName() const { return resourceName_; }

  // Gives a message to the keyboard interface of the modeless dialog it is for; true when it
  // was taken there.
  static bool ProcessModelessMessage(win::MSG& msg);

 private:
  static LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClassWhenNeeded();
  void DrawItem(Message& msg);
  friend class OwnerDrawButton;

  std::string resourceName_;
  bool modal_ = false;
  bool defaulted_ = false;  // the message being dispatched was left to the dialog manager
  std::map<int, OwnerDrawButton*> ownerDrawn_;
};

// An object bound to a control of a dialog by its id; its window is looked up when used, so the
// object can be made before the dialog exists.
class Control {
 public:
  Control(Dialog& parent, int id);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  HWND hwnd() const;
  int id() const { return id_; }
  Dialog& parent() const { return parent_; }
  void Enable() const;
  void Disable() const;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

 private:
  Dialog& parent_;
  int id_;
};

class ListBox : public Control {
 public:
  using Control::Control;
  // The new row's index, or LB_ERR.
  int AddString(std::string_view text) const;
  void ClearList() const;
  // The row selected, or -1 when none is (SetSelIndex(-1) selects none).
  int SetSelIndex(int index) const;
  int GetSelIndex() const;
  int GetCount() const;
  // The row's text; empty for a row that is not there.
  std::string GetString(int index) const;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  void Check() const;
  void Uncheck() const;
  void Toggle() const;
  void SetCheck(win::WPARAM state) const;
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
  win::UINT GetCheck() const;
};

class Button : public Control {
 public:
  using Control::Control;
};

// A button the dialog draws: the dialog's WM_DRAWITEM for this control id goes to DrawItem
// (unless the dialog binds a WM_DRAWITEM handler of its own).
class OwnerDrawButton : public Button {
 public:
  OwnerDrawButton(Dialog& parent, int id);
  ~OwnerDrawButton() override;
  virtual void DrawItem(const win::DRAWITEMSTRUCT& item);
};

}  // namespace framework
