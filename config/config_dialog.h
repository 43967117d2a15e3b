// The maker's configuration dialog, the main window of a Configure pass: the image list with a
// first row that adds a picture, the test of the whole saver, "Save as New Screensaver" and the
// two options it uses.
#pragma once

#include "config/owner_draw_control.h"
#include "platform/framework/dialog.h"

namespace vistrel {

class ConfigDialog : public framework::Dialog {
 public:
  // Sets the mode to Saver, so that closing the dialog ends the program unless a test asks for
  // another pass first; makes the drawing resources.
  ConfigDialog();
  // Writes "MakeSetup" and "StoreBitmaps" into the saver's settings, on every close.
  ~ConfigDialog() override;

  std::string GetClassName() override;
  // The dialog's own class carries the program icon.
  void GetWindowClass(win::WNDCLASS& wndClass) override;
  // Places the dialog by the centring rule, fills the list, and after a single-image test starts
  // the timer that reopens the Image Options dialog on the tested entry.
  void SetupWindow() override;
  // Row 0 adds a picture; row k shows the path of entry k.
  virtual void FillImageList();

 private:
  void DrawItem(framework::Message& msg);
  void Timer(framework::Message& msg);
  void ImageListNotified(framework::Message& msg);
  void OpenImageOptions();
  void TestSaver();
  void FlipOption(bool& option, const OwnerDrawControl& control);

  // Declared first so that it goes last, after the controls that draw with it.
  DrawingResources drawing_;
  framework::ListBox imageList_;
  OwnerDrawControl panel_;
  OwnerDrawControl listFrame_;
  OwnerDrawControl rightFrames_;  // both controls of id 804
  OwnerDrawControl exitFrame_;
  OwnerDrawControl storeOption_;
  OwnerDrawControl setupOption_;
  OwnerDrawControl logoBand_;
};

}  // namespace vistrel
