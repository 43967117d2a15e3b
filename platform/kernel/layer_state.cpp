#include "platform/kernel/layer_state.h"

#include <array>

namespace platform {

namespace {

// The records go at the end of the process as a reset drops them.
struct LayerStates {
  LayerStates() = default;
  LayerStates(const LayerStates&) = delete;
  LayerStates& operator=(const LayerStates&) = delete;
  ~LayerStates() { Drop(); }

  void Drop() {
    for (std::size_t i = records.size(); i-- > 0;) {
      if (!records[i]) continue;
      delete records[i].get();
      records[i].release();
    }
  }

  std::array<std::unique_ptr<LayerState>, static_cast<std::size_t>(Layer::Count)> records;
};

LayerStates& States() {
  static LayerStates states;
  return states;
}

}  // namespace

std::unique_ptr<LayerState>& LayerSlot(Layer layer) {
  return States().records[static_cast<std::size_t>(layer)];
}

void DropLayerStates() {
  States().Drop();
}

}  // namespace platform
