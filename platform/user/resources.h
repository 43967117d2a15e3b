// The resources a program carries: cursors, icons, bitmaps and dialog templates, found by type
// and name (names match without regard to case, as in Windows).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"
#include "platform/kernel/basic_types.h"

namespace platform {

enum class ResourceType { Cursor, Icon, Bitmap, Dialog };

// The program registers what it carries once at start; data must live as long as the program.
void RegisterResource(ResourceType type, std::string_view name, std::string_view data);
std::optional<std::string_view> FindResource(ResourceType type, std::string_view name);

// A cursor or icon image in our text form: a header line "WIDTH HEIGHT HOTX HOTY", lines
// "C RRGGBB" giving each character of the picture its colour ("." is always transparent),
// a line "-", then HEIGHT rows of WIDTH characters.
using ArtImage = CursorImage;
std::expected<ArtImage, std::string> ParseArtImage(std::string_view text);

}  // namespace platform
