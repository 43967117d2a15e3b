// The child window of the saver window that frames a playing movie: the movie device's playback
// window lies inside it.
#pragma once

#include "platform/framework/framework.h"

namespace vistrel {

class MovieWindow : public framework::Window {
 public:
  // Hidden, without border or caption, in the framework's default window class.
  explicit MovieWindow(framework::Window* parent);

  // Tells the saver window ms from now that playing has ended, as the movie device does.
  void TellEndAfter(win::UINT ms);

 private:
  void WMPaint(framework::Message& msg);
  void WMTimer(framework::Message& msg);
};

}  // namespace vistrel
