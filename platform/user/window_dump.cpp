// The state of the window system as JSON, for scripted runs and tests.
#include <cstdio>
#include <string>

#include "platform/backend/backend.h"
#include "platform/kernel/clock.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"

namespace platform {

namespace {

using win::internal::Find;
using win::internal::State;

void AppendString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void AppendWindow(std::string& out, win::HWND hwnd, int depth) {
  win::internal::WindowObject& w = *Find(hwnd);
  win::RECT r = win::internal::ScreenRect(w);
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "{\"class\": ";
  AppendString(out, w.className);
  out += ", \"title\": ";
  AppendString(out, w.title);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                ", \"id\": %d, \"style\": %u, \"exStyle\": %u, \"rect\": [%d, %d, %d, %d], "
                "\"visible\": %s, \"enabled\": %s, \"topmost\": %s, \"focus\": %s, "
                "\"active\": %s",
                w.id, w.style, w.exStyle, r.left, r.top, r.right, r.bottom,
                win::IsWindowVisible(hwnd) ? "true" : "false",
                (w.style & win::WS_DISABLED) ? "false" : "true", w.topmost() ? "true" : "false",
                State().focus == hwnd ? "true" : "false",
                State().active == hwnd ? "true" : "false");
  out += buf;
  out += ", \"children\": [";
  bool first = true;
  for (win::HWND child : w.children) {
    out += first ? "\n" : ",\n";
    first = false;
    AppendWindow(out, child, depth + 1);
  }
  if (!first) out += "\n" + indent;
  out += "]}";
}

constexpr const char* kKindNames[] = {"window", "deviceContext", "bitmap", "palette",
                                      "brush",  "pen",           "font",   "globalMemory",
                                      "file",   "cursor",        "icon"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(win::HandleKind::Count));

}  // namespace

std::string WindowTreeJson() {
  std::string out = "{\n";
  ScreenFormat screen = HaveBackend() ? ActiveBackend().Screen() : ScreenFormat{};
  char buf[160];
  std::snprintf(buf, sizeof buf, "  \"time\": %u,\n  \"screen\": [%d, %d, %d],\n",
                ActiveClock().NowMs(), screen.width, screen.height, screen.bitsPerPixel);
  out += buf;
  win::POINT cursor = State().cursor;
  std::snprintf(buf, sizeof buf, "  \"cursor\": [%d, %d],\n", cursor.x, cursor.y);
  out += buf;
  out += "  \"windows\": [";
  bool first = true;
  for (win::HWND h : State().topLevel) {
    out += first ? "\n" : ",\n";
    first = false;
    AppendWindow(out, h, 2);
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"objects\": {";
  win::HandleTable& table = win::HandleTable::Get();
  for (std::size_t k = 0; k < std::size(kKindNames); ++k) {
    std::size_t live = table.LiveCount(static_cast<win::HandleKind>(k));
    // The desktop is the system's own window, not one the program made.
    if (static_cast<win::HandleKind>(k) == win::HandleKind::Window && live > 0) --live;
    std::snprintf(buf, sizeof buf, "%s\"%s\": %zu", k ? ", " : "", kKindNames[k], live);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "},\n  \"timers\": %zu,\n  \"globalMemoryBlocks\": %zu,\n",
                State().timers.size(), table.LiveCount(win::HandleKind::GlobalMemory));
  out += buf;
  std::snprintf(buf, sizeof buf, "  \"handleMisuses\": %zu\n}\n", table.MisuseCount());
  out += buf;
  return out;
}

}  // namespace platform
