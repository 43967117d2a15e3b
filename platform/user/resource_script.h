// Dialog templates written in the classic resource-script syntax:
//
//   NAME DIALOG x, y, width, height
//   STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
//   CAPTION "text"
//   FONT points, "face"
//   CLASS "window class"
//   BEGIN
//     CONTROL "text", id, "class", style, x, y, width, height
//     PUSHBUTTON "text", id, x, y, width, height [, style]
//     ...
//   END
//
// Positions and sizes are dialog units. A control's style adds to the defaults of its statement
// (and WS_CHILD | WS_VISIBLE); "NOT WS_TABSTOP" takes a default away.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/basic_types.h"

namespace platform {

struct DialogItemTemplate {
  std::string className;  // "Button", "Static", "Edit", "ListBox" or a registered class
  std::string text;       // for an icon control, the icon's resource name
  int id = 0;
  win::DWORD style = 0;
  win::DWORD exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct DialogTemplate {
  std::string name;
  win::DWORD style = 0;
  win::DWORD exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;  // the client area's size
  int cy = 0;
  std::string caption;
  std::string className;  // empty: the standard dialog class
  int pointSize = 0;      // 0: no FONT statement, the system font
  std::string faceName;
  std::vector<DialogItemTemplate> items;
  std::string_view source;  // the template's own text inside the script
};

// Every DIALOG of the script, in script order. The error names the source and the line.
std::expected<std::vector<DialogTemplate>, std::string> ParseResourceScript(
    std::string_view text, std::string_view sourceName);

// Parses the script and registers each template's text as the Dialog resource of its name
// (numbered templates as "#N"). The script's text must live as long as the program.
std::expected<void, std::string> RegisterResourceScript(std::string_view text,
                                                        std::string_view sourceName);

// The registered template of a name (a text, or MAKEINTRESOURCE(id)).
std::expected<DialogTemplate, std::string> LoadDialogTemplate(const char* name);

}  // namespace platform
