#include "platform/backend/x11/internal/window_follower.h"

#include <algorithm>
#include <iterator>

namespace platform::x11 {

namespace {

using Kind = WindowAction::Kind;

bool SameSize(const win::RECT& a, const win::RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

}  // namespace

std::vector<SceneWindow> OnHostMonitors(std::vector<SceneWindow> visible,
                                        const std::vector<Monitor>& monitors) {
  for (SceneWindow& v : visible) {
    const auto reaches = [&](const Monitor& m) {
      return !win::IsEmpty(win::Intersection(v.rect, m.rect));
    };
    if (monitors.size() > 1 && std::any_of(monitors.begin() + 1, monitors.end(), reaches)) {
      v.coversScreen = false;
    }
  }
  return visible;
}

std::vector<WindowAction> WindowFollower::Follow(const std::vector<SceneWindow>& visible,
                                                 const std::function<bool(win::HWND)>& exists) {
  std::vector<WindowAction> actions;
  auto listed = [&](win::HWND h) {
    return std::any_of(visible.begin(), visible.end(),
                       [&](const SceneWindow& v) { return v.hwnd == h; });
  };
  for (auto k = known_.begin(); k != known_.end();) {
    if (listed(k->hwnd)) {
      ++k;
      continue;
    }
    std::erase(stack_, k->hwnd);
    if (!exists(k->hwnd)) {
      actions.push_back({Kind::Destroy, k->hwnd, k->placement});
      k = known_.erase(k);
      continue;
    }
    if (k->shown) actions.push_back({Kind::Hide, k->hwnd, k->placement});
    k->shown = false;
    ++k;
  }

  // Back to front, so that windows the host puts in front as they appear end up in order.
  for (auto v = visible.rbegin(); v != visible.rend(); ++v) {
    Placement p{v->rect, v->topmost, v->coversScreen};
    auto k = std::find_if(known_.begin(), known_.end(),
                          [&](const Known& known) { return known.hwnd == v->hwnd; });
    if (k == known_.end()) {
      actions.push_back({Kind::Create, v->hwnd, p});
      known_.push_back({v->hwnd, p, true});
      stack_.insert(stack_.begin(), v->hwnd);
      continue;
    }
    const Placement old = k->placement;
    bool leftFullscreen = old.coversScreen && !p.coversScreen;
    if (old.coversScreen != p.coversScreen) actions.push_back({Kind::Fullscreen, v->hwnd, p});
    // A fullscreen window fills the screen whatever its rectangle; leaving that state, it goes
    // back to its own.
    if (!p.coversScreen) {
      bool moved = old.rect.left != p.rect.left || old.rect.top != p.rect.top;
      if (moved || leftFullscreen) actions.push_back({Kind::Move, v->hwnd, p});
      if (!SameSize(old.rect, p.rect) || leftFullscreen) {
        actions.push_back({Kind::Resize, v->hwnd, p});
      }
    }
    if (old.topmost != p.topmost) actions.push_back({Kind::Topmost, v->hwnd, p});
    k->placement = p;
    if (!k->shown) {
      actions.push_back({Kind::Show, v->hwnd, p});
      k->shown = true;
      stack_.insert(stack_.begin(), v->hwnd);
    }
  }

  // The host can only raise: the back part of the list that is already stacked in order stays,
  // the windows in front of it are raised from back to front.
  auto position = [&](win::HWND h) { return std::find(stack_.begin(), stack_.end(), h); };
  std::size_t inOrder = visible.size();
  while (inOrder > 1 && position(visible[inOrder - 2].hwnd) < position(visible[inOrder - 1].hwnd)) {
    --inOrder;
  }
  if (inOrder > 0) {
    for (std::size_t i = inOrder - 1; i-- > 0;) {
      const SceneWindow& v = visible[i];
      actions.push_back({Kind::Raise, v.hwnd, Placement{v.rect, v.topmost, v.coversScreen}});
    }
  }
  stack_.clear();
  std::transform(visible.begin(), visible.end(), std::back_inserter(stack_),
                 [](const SceneWindow& v) { return v.hwnd; });
  return actions;
}

}  // namespace platform::x11
