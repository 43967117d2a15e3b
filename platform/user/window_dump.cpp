// The state of the window system as JSON, for scripted runs and tests.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/user/controls.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/control_base.h"
#include "platform/user/internal/user_state.h"

namespace platform {

namespace {

using win::internal::HeldWindow;
using win::internal::State;

// Builds one JSON text from the live window records: WindowTreeJson writes the screen, cursor and
// counters around a tree that AppendWindow fills in recursively, front to back. Child windows also
// get the part from AppendControl, which sends them messages, so their own procedures run during
// the dump. Strings of open length go through AppendString, which escapes them, while numbers and
// fixed words go through small formatted buffers.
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

std::string RowText(win::HWND list, win::LRESULT row) {
  auto index = static_cast<win::WPARAM>(row);
  win::LRESULT length = win::SendMessage(list, win::LB_GETTEXTLEN, index, 0);
  // An empty row and an error, which list boxes report as a negative length, both give an empty
  // string.
  if (length <= 0) return {};
  // One extra byte holds the closing zero that LB_GETTEXT writes. For a length of 5 the buffer has
  // 6 bytes and is cut back to 5 afterwards.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  win::LRESULT got =
      win::SendMessage(list, win::LB_GETTEXT, index, reinterpret_cast<win::LPARAM>(text.data()));
  // The count that comes back is not taken at its word: it is capped at the announced length, and
  // an error gives an empty text.
  text.resize(got > 0 ? std::min(static_cast<std::size_t>(got), text.size() - 1) : 0);
  return text;
}

// Ignores case, as class lookup does. The sizes are compared first because std::equal reads as
// many characters from className as name has.
bool IsClass(const win::internal::WindowObject& w, std::string_view name) {
  return w.className.size() == name.size() &&
         std::equal(name.begin(), name.end(), w.className.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// What a control shows, asked through its messages so that any implementation of the classes
// answers: its text, a button's check state, a list box's rows and selection.
void AppendControl(std::string& out, win::HWND hwnd) {
  // The class name decides which messages make sense, so a control of another class gets only its
  // text written.
  bool button = IsClass(HeldWindow(hwnd), "Button"), list = IsClass(HeldWindow(hwnd), "ListBox");
  out += ", \"text\": ";
  AppendString(out, win::internal::WindowText(hwnd));
  if (button) {
    out += ", \"checked\": " + std::to_string(win::SendMessage(hwnd, win::BM_GETCHECK, 0, 0));
  } else if (list) {
    out += ", \"rows\": [";
    win::LRESULT count = win::SendMessage(hwnd, win::LB_GETCOUNT, 0, 0);
    for (win::LRESULT i = 0; i < count; ++i) {
      if (i) out += ", ";
      AppendString(out, RowText(hwnd, i));
    }
    out += "], \"selection\": " + std::to_string(win::SendMessage(hwnd, win::LB_GETCURSEL, 0, 0));
  }
}

// Each level indents by two spaces, and the closing bracket uses the same indent as the opening
// brace. The handle must be live.
void AppendWindow(std::string& out, win::HWND hwnd, int depth) {
  win::internal::WindowObject& w = HeldWindow(hwnd);
  win::RECT r = win::internal::ScreenRect(w);
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "{\"class\": ";
  AppendString(out, w.className);
  out += ", \"title\": ";
  AppendString(out, w.title);
  char buf[256];
  // "visible" takes the ancestors into account, while "enabled" is the window's own style bit, so
  // a control in a disabled dialog can still read as enabled. Class and title stay out of this
  // buffer because their length has no fixed bound.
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
  // A top-level window's title is already written from its record, so only children are asked for
  // their contents.
  if (!w.topLevel()) AppendControl(out, hwnd);
  out += ", \"children\": [";
  bool first = true;
  for (win::HWND child : w.children) {
    out += first ? "\n" : ",\n";
    first = false;
    AppendWindow(out, child, depth + 1);
  }
  // A window without children closes its list on the same line, as "[]".
  if (!first) out += "\n" + indent;
  out += "]}";
}

// Indexed by the HandleKind value, so the order must follow that enumeration.
constexpr const char* kKindNames[] = {"window", "deviceContext", "bitmap", "palette",
                                      "brush",  "pen",           "font",   "globalMemory",
                                      "file",   "cursor",        "icon"};
// Catches a kind added without a name, but not two names in the wrong order.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(win::HandleKind::Count));

}  // namespace

// Reads State(), which creates the window system if it doesn't exist yet, so a dump taken early
// still works and shows an empty window list.
std::string WindowTreeJson() {
  std::string out = "{\n";
  ScreenFormat screen = GetScreenFormat();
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
    // Depth 2 lines the top-level windows up four spaces in, beneath the "windows" key.
    AppendWindow(out, h, 2);
  }
  out += first ? "],\n" : "\n  ],\n";
  out += "  \"objects\": {";
  win::HandleTable& table = win::HandleTable::Get();
  for (std::size_t k = 0; k < std::size(kKindNames); ++k) {
    // With the desktop and three program windows alive, the table counts 4 and the dump reports 3.
    std::size_t live = table.LiveCount(static_cast<win::HandleKind>(k));
    // The desktop is the system's own window, not one the program made.
    if (static_cast<win::HandleKind>(k) == win::HandleKind::Window && live > 0) --live;
    std::snprintf(buf, sizeof buf, "%s\"%s\": %zu", k ? ", " : "", kKindNames[k], live);
    out += buf;
  }
  // The first brace closes "objects". The memory block count is the same number as its
  // "globalMemory" entry, repeated at the outer level.
  std::snprintf(buf, sizeof buf, "},\n  \"timers\": %zu,\n  \"globalMemoryBlocks\": %zu,\n",
                State().timers.size(), table.LiveCount(win::HandleKind::GlobalMemory));
  out += buf;
  std::snprintf(buf, sizeof buf, "  \"beeps\": %zu,\n", State().beeps);
  out += buf;
  std::snprintf(buf, sizeof buf, "  \"handleMisuses\": %zu\n}\n", table.MisuseCount());
  out += buf;
  return out;
}

}  // namespace platform
