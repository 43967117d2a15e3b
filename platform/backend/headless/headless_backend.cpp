#include "platform/backend/headless/headless_backend.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/user/host_input.h"
#include "platform/user/screen.h"

namespace platform {

namespace {

bool ParseDimension(std::string_view text, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && *value > 0 && *value <= 16384;
}

[[noreturn]] void EndRun(int code, const std::string& why) {
  std::fprintf(stderr, "vistrel: %s\n", why.c_str());
  std::fflush(stdout);
  std::exit(code);
}

void Stroke(const KeyStroke& stroke) {
  for (int m : stroke.modifiers)
    HostKey(m, Press::Down);
  HostKey(stroke.virtualKey, Press::Down);
  HostKey(stroke.virtualKey, Press::Up);
  for (auto m = stroke.modifiers.rbegin(); m != stroke.modifiers.rend(); ++m) {
    HostKey(*m, Press::Up);
  }
}

}  // namespace

std::expected<ScreenFormat, std::string> ParseScreenFormat(std::string_view text) {
  auto bad = [&] {
    return std::unexpected("VISTREL_SCREEN must be WIDTHxHEIGHT or WIDTHxHEIGHTx8|32, not \"" +
                           std::string(text) + "\"");
  };
  ScreenFormat f;
  std::size_t x1 = text.find('x');
  if (x1 == std::string_view::npos) return bad();
  std::size_t x2 = text.find('x', x1 + 1);
  std::string_view height =
      text.substr(x1 + 1, x2 == std::string_view::npos ? text.npos : x2 - x1 - 1);
  if (!ParseDimension(text.substr(0, x1), &f.width) || !ParseDimension(height, &f.height)) {
    return bad();
  }
  if (x2 != std::string_view::npos) {
    if (!ParseDimension(text.substr(x2 + 1), &f.bitsPerPixel)) return bad();
    if (f.bitsPerPixel != 8 && f.bitsPerPixel != 32) return bad();
  }
  return f;
}

HeadlessBackend::HeadlessBackend(ScreenFormat screen, std::vector<ScriptAction> script,
                                 std::optional<GivenWindow> given)
    : screen_(screen), given_(given), script_(std::move(script)) {
  UseVirtualClock();
}

void HeadlessBackend::PumpEvents() {
  // Input played here may send messages that pump again; each action runs once.
  if (performing_) return;
  if (EndSignalled() && !endRequested_) {
    endRequested_ = true;
    HostEndRequest();
  }
  performing_ = true;
  while (next_ < script_.size() &&
         static_cast<std::int32_t>(ActiveClock().NowMs() - script_[next_].at) >= 0) {
    Perform(script_[next_++]);
  }
  performing_ = false;
}

bool HeadlessBackend::WaitForWork(std::optional<std::uint32_t> deadlineMs) {
  std::optional<std::uint32_t> next = deadlineMs;
  if (next_ < script_.size()) {
    std::uint32_t at = script_[next_].at;
    if (!next || static_cast<std::int32_t>(at - *next) < 0) next = at;
  }
  if (!next) return false;
  static_cast<VirtualClock&>(ActiveClock()).AdvanceTo(*next);
  return true;
}

void HeadlessBackend::Perform(const ScriptAction& a) {
  switch (a.kind) {
    case ScriptAction::Kind::Move:
      HostMouseMove(a.x, a.y);
      break;
    case ScriptAction::Kind::Down:
      HostMouseButton(a.button, Press::Down, a.x, a.y);
      break;
    case ScriptAction::Kind::Up:
      HostMouseButton(a.button, Press::Up, a.x, a.y);
      break;
    case ScriptAction::Kind::ClickId: {
      win::HWND control = win::GetDlgItem(win::GetActiveWindow(), a.controlId);
      win::RECT r;
      if (!control || !win::IsWindowVisible(control) || !win::GetWindowRect(control, &r)) {
        EndRun(2, "script line " + std::to_string(a.line) + ": no control with id " +
                      std::to_string(a.controlId) + " in the active window");
      }
      int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      HostMouseButton(MouseButton::Left, Press::Down, x, y);
      HostMouseButton(MouseButton::Left, Press::Up, x, y);
      break;
    }
    case ScriptAction::Kind::Key:
    case ScriptAction::Kind::Type:
      for (const KeyStroke& k : a.keys)
        Stroke(k);
      break;
    case ScriptAction::Kind::Screenshot:
    case ScriptAction::Kind::ScreenshotWithCursor: {
      bool cursor = a.kind == ScriptAction::Kind::ScreenshotWithCursor;
      auto written = Screenshot(a.path, cursor ? WithCursor::Yes : WithCursor::No);
      if (!written) EndRun(2, "script line " + std::to_string(a.line) + ": " + written.error());
      break;
    }
    case ScriptAction::Kind::Dump: {
      std::ofstream out(a.path, std::ios::binary | std::ios::trunc);
      out << WindowTreeJson();
      if (!out.flush()) {
        EndRun(2, "script line " + std::to_string(a.line) + ": cannot write " + a.path);
      }
      break;
    }
    case ScriptAction::Kind::End:
      EndRun(3, "the script ends the run at " + std::to_string(a.at) + " ms");
  }
}

}  // namespace platform
