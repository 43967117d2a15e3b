// Looking at the X display that DISPLAY names, through the X command-line tools.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace vistrel::testing {

// How long another process may take to do what a test waits for.
inline constexpr std::chrono::seconds kPatience{5};

bool HaveDisplay();

// What a command prints on standard output, or nothing when it fails.
std::optional<std::string> Output(const std::string& command);

void PauseBriefly();
void PauseFor(std::chrono::milliseconds time);

// Calls step and then ask every few milliseconds until ask answers or the patience runs out.
template <typename Step, typename Answer>
auto Poll(Step step, Answer ask) -> decltype(ask()) {
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    step();
    if (auto answer = ask()) return answer;
    if (std::chrono::steady_clock::now() > until) return {};
    PauseBriefly();
  }
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g);

// The size of the X screen.
std::optional<Geometry> ScreenGeometry();
// The geometry of the first shown window whose title is exactly the name.
std::optional<Geometry> ShownWindow(const std::string& name);

// Writes a picture of the whole X screen.
bool TakeScreenshot(const std::string& path);
// The 0xRRGGBB colour of a pixel of a picture.
std::optional<std::uint32_t> PixelAt(const std::string& picture, int x, int y);

}  // namespace vistrel::testing
