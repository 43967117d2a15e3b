/*
 * Turns a text script of timed input and capture actions into a list sorted by time. LoadScript
 * reads the whole file through the kernel's file calls, within a size limit, and hands the text to
 * ParseScript, which takes it line by line, splits off words and fills one ScriptAction per line.
 * The helpers work on views into that text, each word taken shortening what is left of the line.
 * The first bad line ends the parse with a message instead of a partial list. Nothing is kept
 * between calls.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace platform {

namespace {

// A script of exactly this size, 1048576 bytes, is still accepted.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
constexpr std::size_t kQuotedCharacters = 60;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
  std::size_t start = rest.find_first_not_of(" \t");
  // An empty word means that the line is used up; callers rely on this to reject surplus words.
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  // The blank after the word stays in rest and is skipped by the next call: "at 50" gives "at" and
  // leaves " 50".
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return word;
}

// The whole word must be a decimal int: "12px" fails because the conversion stops at the p, "+5"
// because no plus sign is taken, and a number too large for an int by its error code. A minus sign
// is accepted, so callers check the range. After a failure the value may already be overwritten,
// as with the 12 of "12px".
bool ParseNumber(std::string_view word, int* value) {
  if (word.empty()) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return ec == std::errc() && end == word.data() + word.size();
}

// Expects the name in lower case and returns 0 for one it does not know.
int NamedKey(std::string_view name) {
  struct Named {
    std::string_view name;
    int vk;
  };
  static constexpr Named kNames[] = {
      {"enter", win::VK_RETURN},   {"return", win::VK_RETURN}, {"escape", win::VK_ESCAPE},
      {"esc", win::VK_ESCAPE},     {"tab", win::VK_TAB},       {"space", win::VK_SPACE},
      {"backspace", win::VK_BACK}, {"delete", win::VK_DELETE}, {"home", win::VK_HOME},
      {"end", win::VK_END},        {"left", win::VK_LEFT},     {"right", win::VK_RIGHT},
      {"up", win::VK_UP},          {"down", win::VK_DOWN},     {"pageup", win::VK_PRIOR},
      {"pagedown", win::VK_NEXT},  {"insert", win::VK_INSERT}, {"alt", win::VK_MENU},
      {"ctrl", win::VK_CONTROL},   {"shift", win::VK_SHIFT},
  };
  for (const Named& n : kNames) {
    if (n.name == name) return n.vk;
  }
  // The virtual key codes of letters and digits are their upper-case ASCII codes.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::toupper(static_cast<unsigned char>(name[0]));
  }
  int f = 0;
  // A lone "f" was already taken as the letter above. "f12" gives VK_F1 + 11, while "f13" falls
  // through to 0.
  if (name.size() >= 2 && name[0] == 'f' && ParseNumber(name.substr(1), &f) && f >= 1 && f <= 12) {
    return win::VK_F1 + f - 1;
  }
  return 0;
}

// Modifiers are kept in the order written: "Ctrl+Shift+a" gives VK_CONTROL, VK_SHIFT and the key
// A. A modifier by itself, such as "alt", is the key. On failure the stroke may already hold
// modifiers, so the caller must drop it.
bool ParseKeyName(std::string_view name, KeyStroke* stroke) {
  std::string lower = Lower(name);
  // A view into lower, which therefore has to outlive it.
  std::string_view rest = lower;
  while (true) {
    std::size_t plus = rest.find('+');
    // A lone "+" or a name ending in "+" is not a key.
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    int modifier = NamedKey(rest.substr(0, plus));
    if (modifier != win::VK_MENU && modifier != win::VK_CONTROL && modifier != win::VK_SHIFT) {
      return false;
    }
    stroke->modifiers.push_back(modifier);
    rest.remove_prefix(plus + 1);
  }
  stroke->virtualKey = NamedKey(rest);
  return stroke->virtualKey != 0;
}

// The key and shift state that type a character on a US keyboard.
bool StrokeForCharacter(char c, KeyStroke* stroke) {
  auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) {
    stroke->virtualKey = std::toupper(u);
    if (std::isupper(u)) stroke->modifiers.push_back(win::VK_SHIFT);
    return true;
  }
  if (std::isdigit(u)) {
    stroke->virtualKey = u;
    return true;
  }
  // The position in the string is the digit on the same key: "!" is at 1 and gives the key 1 with
  // shift.
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (std::size_t i = kShiftedDigits.find(c); i != std::string_view::npos) {
    stroke->virtualKey = '0' + static_cast<int>(i);
    stroke->modifiers.push_back(win::VK_SHIFT);
    return true;
  }
  struct Oem {
    int vk;
    char plain, shifted;
  };
  static constexpr Oem kOem[] = {
      {win::VK_OEM_1, ';', ':'},     {win::VK_OEM_PLUS, '=', '+'},   {win::VK_OEM_COMMA, ',', '<'},
      {win::VK_OEM_MINUS, '-', '_'}, {win::VK_OEM_PERIOD, '.', '>'}, {win::VK_OEM_2, '/', '?'},
      {win::VK_OEM_3, '`', '~'},     {win::VK_OEM_4, '[', '{'},      {win::VK_OEM_5, '\\', '|'},
      {win::VK_OEM_6, ']', '}'},     {win::VK_OEM_7, '\'', '"'},     {win::VK_SPACE, ' ', ' '},
  };
  for (const Oem& o : kOem) {
    if (c == o.plain || c == o.shifted) {
      stroke->virtualKey = o.vk;
      // Space is both the plain and the shifted character of its key, and must not bring shift
      // with it.
      if (c == o.shifted && c != o.plain) stroke->modifiers.push_back(win::VK_SHIFT);
      return true;
    }
  }
  return false;
}

// The start of a line for an error message: a long line is cut, and says so.
std::string Quoted(std::string_view line) {
  if (line.size() <= kQuotedCharacters) return std::string(line);
  return std::string(line.substr(0, kQuotedCharacters)) + "...";
}

}  // namespace

std::expected<std::vector<ScriptAction>, std::string> ParseScript(std::string_view text,
                                                                  std::string_view fileName) {
  std::vector<ScriptAction> actions;
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so that messages give the line's place
    // in the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](std::string_view why) {
      return std::unexpected(std::string(fileName) + " line " + std::to_string(lineNumber) + ": " +
                             std::string(why) + ": " + Quoted(line));
    };
    std::string_view rest = line;
    std::string_view first = NextWord(rest);
    // Only a line whose first word starts with # is a comment; after an action, # is read as part
    // of the line.
    if (first.empty() || first.front() == '#') continue;
    ScriptAction a;
    a.line = lineNumber;
    int at = 0;
    if (first != "at" || !ParseNumber(NextWord(rest), &at) || at < 0) {
      return fail("expected \"at MS ACTION\"");
    }
    a.at = static_cast<std::uint32_t>(at);
    std::string verb = Lower(NextWord(rest));
    // The rest of the line without its leading blanks. Inner and trailing blanks stay, so text and
    // paths may contain spaces.
    auto argument = [&] {
      std::size_t start = rest.find_first_not_of(" \t");
      return start == std::string_view::npos ? std::string_view{} : rest.substr(start);
    };
    if (verb == "move" || verb == "down" || verb == "up") {
      a.kind = verb == "move"   ? ScriptAction::Kind::Move
               : verb == "down" ? ScriptAction::Kind::Down
                                : ScriptAction::Kind::Up;
      if (a.kind != ScriptAction::Kind::Move) {
        std::string button = Lower(NextWord(rest));
        if (button == "left") {
          a.button = MouseButton::Left;
        } else if (button == "right") {
          a.button = MouseButton::Right;
        } else if (button == "middle") {
          a.button = MouseButton::Middle;
        } else {
          return fail("expected left, right or middle");
        }
      }
      // The tests run from left to right, and each takes its word off the line: X, Y, then a check
      // that nothing follows.
      if (!ParseNumber(NextWord(rest), &a.x) || !ParseNumber(NextWord(rest), &a.y) ||
          !NextWord(rest).empty()) {
        return fail("expected X Y");
      }
    } else if (verb == "click-id") {
      a.kind = ScriptAction::Kind::ClickId;
      if (!ParseNumber(NextWord(rest), &a.controlId) || !NextWord(rest).empty()) {
        return fail("expected a control id");
      }
    } else if (verb == "key") {
      a.kind = ScriptAction::Kind::Key;
      KeyStroke stroke;
      std::string_view name = NextWord(rest);
      if (!ParseKeyName(name, &stroke) || !NextWord(rest).empty()) return fail("unknown key");
      a.keys.push_back(stroke);
    } else if (verb == "type") {
      a.kind = ScriptAction::Kind::Type;
      // With no text after the verb the action is accepted and has no keys.
      for (char c : argument()) {
        KeyStroke stroke;
        if (!StrokeForCharacter(c, &stroke)) return fail("cannot type this character");
        a.keys.push_back(stroke);
      }
    } else if (verb == "screenshot" || verb == "screenshot-cursor" || verb == "hash" ||
               verb == "dump") {
      a.kind = verb == "dump"         ? ScriptAction::Kind::Dump
               : verb == "hash"       ? ScriptAction::Kind::Hash
               : verb == "screenshot" ? ScriptAction::Kind::Screenshot
                                      : ScriptAction::Kind::ScreenshotWithCursor;
      a.path = std::string(argument());
      if (a.path.empty()) return fail("expected a path");
    } else if (verb == "end") {
      // Parsing goes on after this line; it only adds an action like the others.
      a.kind = ScriptAction::Kind::End;
      if (!NextWord(rest).empty()) return fail("\"end\" takes nothing more");
    } else {
      return fail("unknown action");
    }
    actions.push_back(std::move(a));
  }
  // Lines may stand in any order of time. The sort has to be stable so that actions of the same
  // time, such as a down and its up, keep their order in the file.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
  return actions;
}

std::expected<std::vector<ScriptAction>, std::string> LoadScript(const std::string& path) {
  auto fail = [&](const std::string& why) {
    return std::unexpected("cannot read the script " + path + ": " + why);
  };
  win::OFSTRUCT info;
  win::HFILE file = win::OpenFile(path.c_str(), &info, win::OF_READ);
  if (file == win::HFILE_ERROR) {
    return fail(info.nErrCode == EINVAL ? "not a regular file" : std::strerror(info.nErrCode));
  }
  std::string text;
  char chunk[1 << 16];
  win::UINT got = 0;
  // Stops at the first chunk that takes the text past the limit, so a huge file is not read to its
  // end, and the size check below still sees the excess.
  while (text.size() <= kMaxScriptBytes && (got = win::_lread(file, chunk, sizeof chunk)) != 0 &&
         got != win::kFileIoError) {
    text.append(chunk, got);
  }
  win::_lclose(file);
  // Checked before parsing, as the text read up to the error would otherwise pass for a complete
  // script.
  if (got == win::kFileIoError) return fail("the file cannot be read");
  if (text.size() > kMaxScriptBytes) {
    return fail("larger than " + std::to_string(kMaxScriptBytes) + " bytes");
  }
  return ParseScript(text, path);
}

}  // namespace platform
