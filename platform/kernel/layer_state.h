// The platform's own state: one record per layer, each made by its layer on first use and all
// dropped together by platform::ResetPlatform (platform/host/host.h), the upper layers' first.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// The layers that keep a record, from the bottom up.
enum class Layer { Kernel, Gdi, User, Mci, Framework, Count };

// What a layer keeps; each layer's record derives from it.
class LayerState {
 public:
  virtual ~LayerState() = default;
};

// Where the layer's record is kept: empty until the layer makes it.
std::unique_ptr<LayerState>& LayerSlot(Layer layer);

// The layer's record, made on first use.
template <class State>
State& LayerRecord(Layer layer) {
  std::unique_ptr<LayerState>& slot = LayerSlot(layer);
  if (!slot) slot = std::make_unique<State>();
  return static_cast<State&>(*slot);
}

// Drops every layer's record, the top layer's first. A record is dropped in its place, so what
// its objects release on the way still reaches it and the records below it.
void DropLayerStates();

}  // namespace platform
