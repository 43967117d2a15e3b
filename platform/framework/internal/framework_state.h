// The framework's record: how the main window is first shown, and the modeless dialogs.
#pragma once

#include <vector>

#include "platform/kernel/layer_state.h"
#include "platform/user/user.h"

namespace framework {

class Dialog;

namespace internal {

struct FrameworkState : platform::LayerState {
  int cmdShow = win::SW_SHOWNORMAL;
  // The modeless dialogs that exist, whose messages go through their keyboard interface.
  std::vector<Dialog*> modeless;
};

inline FrameworkState& Framework() {
  return platform::LayerRecord<FrameworkState>(platform::Layer::Framework);
}

}  // namespace internal

}  // namespace framework
