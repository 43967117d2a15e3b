// The main window of a saver run: covers the screen, drives the display engine with its timers,
// moves through the image list, answers the palette messages and cleans up when it goes.
#pragma once

#include <string>

#include "saver/saver_base_window.h"

namespace vistrel {

class SaverWindow : public SaverBaseWindow {
 public:
  // Ends the program at once (exit code 0) when another copy of it is already running.
  SaverWindow();

  // The virtual operations, in their slot order; each hands over to the display engine.

  // Stops a movie, repaints the desktop, ends the current turn, restores the arrow cursor and
  // deletes the temporary movie files.
  void Destroy() override;
  std::string GetClassName() override;
  void GetWindowClass(win::WNDCLASS& wndClass) override;
  // Covers the desktop and starts the current entry.
  void SetupWindow() override;
  // True unless a password is in force and has not been given.
  bool CanClose() override;
  virtual void Paint(win::HDC paintDC, const win::PAINTSTRUCT& paint);
  virtual void Tick();
  virtual void BuildStep();
  virtual void BeginEffect(int k);
  virtual void LockWorkingCopy(int k);
  virtual void FinishFrame();
  virtual void PrepareBuild();
  virtual void StartEntry();
  virtual void EndEntry();
  virtual void DrawNotices();
  virtual win::HBITMAP LoadPicture();

 private:
  void WMTimer(framework::Message& msg);
  void WMActivateApp(framework::Message& msg);
  void WMQueryNewPalette(framework::Message& msg);
  void WMPaletteChanged(framework::Message& msg);
  void WMPaint(framework::Message& msg);
  void WMInputSeen(framework::Message& msg);
  void WMSize(framework::Message& msg);
  // The movie stopped playing: it plays again, or the next entry starts.
  void WMMciNotify(framework::Message& msg);
  // The current entry's turn is over: the next entry starts on the cleared screen.
  void NextEntry();
  void FillBackground();
};

}  // namespace vistrel
