/*
 * Keeps resources as views of text owned elsewhere, in one map held by the user state, and turns
 * the text form of a cursor or icon into pixels. Registering and finding build the same
 * lower-cased key, which is why case does not matter. Parsing works only on the text passed in and
 * does no look-up.
 */
#include "platform/user/resources.h"

#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

#include "platform/user/internal/user_state.h"

namespace platform {

namespace {

// The type's number keeps equal names of different types apart: Cursor "Arrow" becomes "0:arrow".
std::string Key(ResourceType type, std::string_view name) {
  std::string key = std::to_string(static_cast<int>(type)) + ":";
  for (char c : name)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::map<std::string, std::string_view>& Registry() {
  return win::internal::UserRecord().resources;
}

// A final newline adds no empty line, but blank lines between others stay, so an index plus one is
// the line number.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without the npos case, end + 1 would wrap to 0 and the loop would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

void RegisterResource(ResourceType type, std::string_view name, std::string_view data) {
  // Registering the same type and name again replaces the earlier view.
  Registry()[Key(type, name)] = data;
}

std::optional<std::string_view> FindResource(ResourceType type, std::string_view name) {
  auto it = Registry().find(Key(type, name));
  if (it == Registry().end()) return std::nullopt;
  return it->second;
}

std::expected<ArtImage, std::string> ParseArtImage(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  std::size_t at = 0;
  auto bad = [&](const std::string& why) {
    return std::unexpected("image line " + std::to_string(at + 1) + ": " + why);
  };
  if (lines.empty()) return bad("empty");
  int w = 0, h = 0, hx = 0, hy = 0;
  {
    std::istringstream header{std::string(lines[0])};
    if (!(header >> w >> h >> hx >> hy) || w <= 0 || h <= 0 || w > 256 || h > 256) {
      return bad("expected WIDTH HEIGHT HOTX HOTY");
    }
  }
  std::map<char, std::uint32_t> colors;
  for (at = 1; at < lines.size() && lines[at] != "-"; ++at) {
    std::string_view l = lines[at];
    std::uint32_t rgb = 0;
    // The parse must stop exactly at the eighth character, so "A 12G456" fails at the G.
    if (l.size() != 8 || l[1] != ' ' ||
        std::from_chars(l.data() + 2, l.data() + 8, rgb, 16).ptr != l.data() + 8) {
      return bad("expected \"C RRGGBB\"");
    }
    colors[l[0]] = rgb;
  }
  if (at >= lines.size()) return bad("no \"-\" before the picture");
  ++at;
  ArtImage image{win::Surface(w, h), std::vector<bool>(static_cast<std::size_t>(w) * h), {hx, hy}};
  for (int y = 0; y < h; ++y, ++at) {
    if (at >= lines.size() || static_cast<int>(lines[at].size()) != w) {
      return bad("expected a row of " + std::to_string(w) + " characters");
    }
    for (int x = 0; x < w; ++x) {
      char c = lines[at][static_cast<std::size_t>(x)];
      if (c == '.') continue;
      auto color = colors.find(c);
      if (color == colors.end()) return bad(std::string("no colour for '") + c + "'");
      image.pixels.Row(y)[x] = color->second;
      // Row-major index: at width 32, x 3 and y 2 give 67. Skipped "." pixels stay false.
      image.opaque[static_cast<std::size_t>(y) * w + x] = true;
    }
  }
  return image;
}

}  // namespace platform
