// The state dumps of scripted runs, read back: the windows with their controls' texts, check
// states, list rows and selections, and the live object counts.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::testing {

class ScratchDirectory;

struct DumpedWindow {
  std::string className;
  std::string title;
  int id = 0;
  std::uint32_t style = 0;
  std::array<int, 4> rect{};  // screen coordinates: left, top, right, bottom
  bool visible = false;
  bool enabled = false;
  bool focus = false;
  bool active = false;
  std::string text;
  int checked = -1;  // buttons only
  std::vector<std::string> rows;
  int selection = -1;  // list boxes only
  std::vector<DumpedWindow> children;

  // The first child with the control id; nullptr when there is none.
  const DumpedWindow* Child(int controlId) const;
  int Width() const { return rect[2] - rect[0]; }
  int Height() const { return rect[3] - rect[1]; }
};

struct WindowDump {
  unsigned time = 0;
  std::vector<DumpedWindow> windows;  // top-level windows
  std::map<std::string, long> objects;
  long timers = 0;
  long handleMisuses = 0;

  // The first top-level window with the title; nullptr when there is none.
  const DumpedWindow* Find(const std::string& title) const;
  // The top-level window that is active; nullptr when none is.
  const DumpedWindow* Active() const;
};

std::expected<WindowDump, std::string> ParseWindowDump(std::string_view text);
std::expected<WindowDump, std::string> ReadWindowDump(const std::string& path);

// A line of a scripted run: the action at time t.
std::string At(int t, const std::string& action);
// The script line that writes, at time t, the dump called name into the scratch directory.
std::string DumpLine(int t, const ScratchDirectory& scratch, const std::string& name);
// That dump, read back; an empty dump, with a test failure, when it cannot be read.
WindowDump ReadDump(const ScratchDirectory& scratch, const std::string& name);

}  // namespace vistrel::testing
