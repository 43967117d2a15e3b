// A script of timed actions that drives a headless run: input, screenshots, state dumps, end.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace platform {

struct KeyStroke {
  std::vector<int> modifiers;  // virtual keys held down around the key
  int virtualKey = 0;
};

struct ScriptAction {
  enum class Kind {
    Move,
    Down,
    Up,
    ClickId,
    Key,
    Type,
    Screenshot,
    ScreenshotWithCursor,
    Hash,
    Dump,
    End
  };
  std::uint32_t at = 0;  // virtual milliseconds from the start
  Kind kind = Kind::End;
  int x = 0;
  int y = 0;
  MouseButton button = MouseButton::Left;
  int controlId = 0;            // ClickId
  std::vector<KeyStroke> keys;  // Key: one stroke; Type: one per character
  std::string path;
  int line = 0;
};

// One action per line: "at MS move X Y", "at MS down|up left|right|middle X Y", "at MS click-id
// ID" (a left click at the centre of the active window's control with that id), "at MS key NAME"
// (NAME a letter, digit, enter, escape, tab, space, backspace, delete, home, end, left, right,
// up, down, pageup, pagedown, insert, f1..f12, with "alt+", "ctrl+", "shift+" before it),
// "at MS type TEXT", "at MS screenshot PATH" (a PNG of the screen), "at MS screenshot-cursor
// PATH" (the same with the mouse cursor drawn in), "at MS hash PATH" (a line with the hash of the
// screen, appended), "at MS dump PATH", "at MS end". Blank lines and
// lines starting with "#" are ignored. Actions run in time order, lines of the same time in file
// order. The error names the file and line and quotes at most the first 60 characters of it.
std::expected<std::vector<ScriptAction>, std::string> ParseScript(std::string_view text,
                                                                  std::string_view fileName);
// Reads and parses the script at path, a regular file of at most 1 MiB; anything else is an
// error naming the path and the reason.
std::expected<std::vector<ScriptAction>, std::string> LoadScript(const std::string& path);

}  // namespace platform
