/*
 * Plays a list of timed actions into the window system and passes everything else on to the
 * wrapped backend. WaitUntil shortens each wait to the next action's time, and PumpEvents then
 * performs the actions that have come due, after the host's own events. The shared index next_
 * only moves forward, so the list has to be in time order already, as ParseScript's contract
 * promises. A failed action or the end action cuts the run off with an exit code and a line on
 * stderr.
 */
#include "platform/script/script_player.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/host/display_scale.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"
#include "platform/user/user.h"

namespace platform {

namespace {

// The run ends here, as a killed process ends, with the code and a line saying why.
void CutOff(int code, const std::string& why) {
  std::fprintf(stderr, "vistrel: %s\n", why.c_str());
  CutOffRun(code);
}

// Modifiers go down in list order and up in reverse, so they nest around the key: ctrl and shift
// with A give ctrl down, shift down, A down, A up, shift up, ctrl up.
void Stroke(const KeyStroke& stroke, InputSink& sink) {
  for (int m : stroke.modifiers)
    sink.Key(m, Press::Down);
  sink.Key(stroke.virtualKey, Press::Down);
  sink.Key(stroke.virtualKey, Press::Up);
  for (auto m = stroke.modifiers.rbegin(); m != stroke.modifiers.rend(); ++m) {
    sink.Key(*m, Press::Up);
  }
}

// FNV-1a over the screen's width, its height and its pixels as 0x00RRGGBB, rows top-down, each
// number as four bytes, least significant first: two runs that show the same screen, pixel for
// pixel, give the same hash.
std::uint64_t ScreenHash() {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  };
  win::Surface screen = ComposeHostScreen(WithCursor::No);
  // The size goes in first, so the same pixels arranged as 2 x 3 and 3 x 2 are hashed from
  // different input.
  mix(static_cast<std::uint32_t>(screen.width));
  mix(static_cast<std::uint32_t>(screen.height));
  for (int y = 0; y < screen.height; ++y) {
    const std::uint32_t* row = screen.Row(y);
    for (int x = 0; x < screen.width; ++x)
      mix(row[x] & 0x00FFFFFF);
  }
  return hash;
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::unique_ptr<Backend> host, std::vector<ScriptAction> script)
    : host_(std::move(host)), script_(std::move(script)) {}

void ScriptPlayer::PumpEvents(InputSink& sink) {
  // Input played here may send messages that pump again; each action runs once.
  if (performing_) return;
  host_->PumpEvents(sink);
  performing_ = true;
  // The clock is read again for each action, so time that passes during one can make the next due.
  // The signed difference survives a wrap of the 32-bit clock: now 5 against at 0xFFFFFFFB gives
  // 10, which is due.
  while (next_ < script_.size() && !RunCutOff() &&
         static_cast<std::int32_t>(host_->clock().NowMs() - script_[next_].at) >= 0) {
    // next_ advances before the action runs, so it already names the following one if the action
    // waits or pumps.
    Perform(script_[next_++], sink);
  }
  performing_ = false;
}

bool ScriptPlayer::WaitUntil(std::optional<std::uint32_t> deadlineMs) {
  std::optional<std::uint32_t> next = deadlineMs;
  if (next_ < script_.size()) {
    std::uint32_t at = script_[next_].at;
    // The earlier time wins by the same signed difference; without a deadline the action's time
    // stands alone.
    if (!next || static_cast<std::int32_t>(at - *next) < 0) next = at;
  }
  return host_->WaitUntil(next);
}

void ScriptPlayer::Perform(const ScriptAction& a, InputSink& sink) {
  const std::string line = "script line " + std::to_string(a.line) + ": ";
  const win::POINT at = ToProgram(win::POINT{a.x, a.y}, host_->Scale());
  switch (a.kind) {
    case ScriptAction::Kind::Move:
      sink.MouseMove(at.x, at.y);
      break;
    case ScriptAction::Kind::Down:
      sink.Button(a.button, Press::Down, at.x, at.y);
      break;
    case ScriptAction::Kind::Up:
      sink.Button(a.button, Press::Up, at.x, at.y);
      break;
    case ScriptAction::Kind::ClickId: {
      win::HWND control = win::GetDlgItem(win::GetActiveWindow(), a.controlId);
      win::RECT r;
      if (!control || !win::IsWindowVisible(control) || !win::GetWindowRect(control, &r)) {
        CutOff(2, line + "no control with id " + std::to_string(a.controlId) +
                      " in the active window");
        break;
      }
      // Window rectangles are already in the program's coordinates, so this point skips ToProgram:
      // left 10 and right 50 give x 30.
      int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      sink.Button(MouseButton::Left, Press::Down, x, y);
      sink.Button(MouseButton::Left, Press::Up, x, y);
      break;
    }
    case ScriptAction::Kind::Key:
    case ScriptAction::Kind::Type:
      for (const KeyStroke& k : a.keys)
        Stroke(k, sink);
      break;
    case ScriptAction::Kind::Screenshot:
    case ScriptAction::Kind::ScreenshotWithCursor: {
      bool cursor = a.kind == ScriptAction::Kind::ScreenshotWithCursor;
      auto written = Screenshot(a.path, cursor ? WithCursor::Yes : WithCursor::No);
      if (!written) CutOff(2, line + written.error());
      break;
    }
    case ScriptAction::Kind::Hash: {
      char text[20];
      // Sixteen digits, the newline and the terminator take 18 of the 20 bytes.
      std::snprintf(text, sizeof text, "%016llx\n", static_cast<unsigned long long>(ScreenHash()));
      std::ofstream out(a.path, std::ios::binary | std::ios::app);
      out << text;
      if (!out.flush()) CutOff(2, line + "cannot write " + a.path);
      break;
    }
    case ScriptAction::Kind::Dump: {
      // Each dump replaces the file, whereas hashes accumulate in theirs.
      std::ofstream out(a.path, std::ios::binary | std::ios::trunc);
      out << WindowTreeJson();
      if (!out.flush()) CutOff(2, line + "cannot write " + a.path);
      break;
    }
    case ScriptAction::Kind::End:
      CutOff(3, "the script ends the run at " + std::to_string(a.at) + " ms");
      break;
  }
}

}  // namespace platform
