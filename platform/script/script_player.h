// Plays a script of timed actions on a run: input, clicks on controls, screenshots, state dumps
// and the end, each when the clock reaches its time. It stands between the window system and
// the backend it runs on, and plays its actions through the window system's own calls. Its
// screen points and screenshots are those of the host's screen: at a scale above 1 the points are
// scaled back to the program's coordinates, and the screenshots magnified.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/host.h"
#include "platform/script/script.h"

namespace platform {

class ScriptPlayer final : public Backend {
 public:
  // The backend should run on a virtual clock, which the player stops at each action's time.
  ScriptPlayer(std::unique_ptr<Backend> host, std::vector<ScriptAction> script);

  std::vector<Monitor> Monitors() const override { return host_->Monitors(); }
  int Scale() const override { return host_->Scale(); }
  // The host's events, then every action whose time has come.
  void PumpEvents(InputSink& sink) override;
  // Waits until the deadline or the next action, whichever is first.
  bool WaitUntil(std::optional<std::uint32_t> deadlineMs) override;
  void Present(const Scene& scene) override { host_->Present(scene); }
  void ShowCursor(const CursorImage* image) override { host_->ShowCursor(image); }
  Clock& clock() override { return host_->clock(); }
  bool DrawsIntoGivenWindow() const override { return host_->DrawsIntoGivenWindow(); }
  bool HasSound() const override { return host_->HasSound(); }
  std::unique_ptr<SoundOutput> OpenSound(int sampleRate, int channels) override {
    return host_->OpenSound(sampleRate, channels);
  }

 private:
  void Perform(const ScriptAction& action, InputSink& sink);

  std::unique_ptr<Backend> host_;
  std::vector<ScriptAction> script_;
  std::size_t next_ = 0;
  bool performing_ = false;
};

}  // namespace platform
