#include "tests/config/window_dump.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "tests/data/scratch_directory.h"

namespace vistrel::testing {

namespace {

// Just enough JSON for the dumps: objects, arrays, strings with \" \\ and \u00XX escapes,
// integers and true/false.
struct Value {
  // Tells which of the fields below is filled. Bool has no field of its own: it is kept in number
  // as 1 or 0, so NumberOf reads flags and integers alike.
  enum class Kind { Object, Array, String, Number, Bool } kind = Kind::Number;
  std::vector<std::pair<std::string, Value>> members;
  std::vector<Value> items;
  std::string text;
  long number = 0;

  // The first of several equal keys wins. A value that is not an object has no members and gives
  // nullptr. The pointer leads into this Value and lasts no longer than it does.
  const Value* Member(std::string_view name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

// A recursive descent parser in which at_ is the next unread character. It keeps a view, so the
// text has to outlive it; the resulting Value owns its strings.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Blanks may follow the value but nothing else may, so "{} x" is refused.
  std::optional<Value> Parse() {
    std::optional<Value> v = ParseValue();
    Skip();
    if (at_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
      ++at_;
  }
  // Skips blanks first, then moves on only if the character matches. After a miss the same
  // character can be tried against something else, as the callers do with a comma and then a
  // closing bracket.
  bool Take(char c) {
    Skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // The loop stops at the closing quote or at the end of the text. In the second case the last
  // Take fails, so an unterminated string is refused.
  std::optional<std::string> ParseString() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      char e = text_[at_++];
      if (e == 'u') {
        if (at_ + 4 > text_.size()) return std::nullopt;
        unsigned code = 0;
        std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        out += static_cast<char>(code);
        at_ += 4;
      } else {
        out += e;
      }
    }
    if (!Take('"')) return std::nullopt;
    return out;
  }
  std::optional<Value> ParseValue() {
    Skip();
    if (at_ >= text_.size()) return std::nullopt;
    Value v;
    char c = text_[at_];
    if (c == '{') {
      v.kind = Value::Kind::Object;
      ++at_;
      // The empty object needs its own exit because the loop below demands a key. For the same
      // reason a comma before the closing brace is refused.
      if (Take('}')) return v;
      do {
        std::optional<std::string> key = ParseString();
        if (!key || !Take(':')) return std::nullopt;
        std::optional<Value> member = ParseValue();
        if (!member) return std::nullopt;
        v.members.emplace_back(*key, std::move(*member));
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    } else if (c == '[') {
      v.kind = Value::Kind::Array;
      ++at_;
      if (Take(']')) return v;
      do {
        std::optional<Value> item = ParseValue();
        if (!item) return std::nullopt;
        v.items.push_back(std::move(*item));
      } while (Take(','));
      if (!Take(']')) return std::nullopt;
    } else if (c == '"') {
      v.kind = Value::Kind::String;
      // The quote has not been consumed here, unlike the brackets above, because ParseString takes
      // it itself.
      std::optional<std::string> s = ParseString();
      if (!s) return std::nullopt;
      v.text = std::move(*s);
    } else if (text_.substr(at_, 4) == "true" || text_.substr(at_, 5) == "false") {
      v.kind = Value::Kind::Bool;
      v.number = text_[at_] == 't';
      // Steps over the word, four characters for true and five for false.
      at_ += v.number ? 4 : 5;
    } else {
      // Reads an integer with an optional minus sign and stops at the first other character. For
      // 12.5 it takes 12, and the caller then fails on the point. A word such as null is no number
      // and makes the whole parse fail.
      auto [end, ec] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), v.number);
      if (ec != std::errc()) return std::nullopt;
      at_ = static_cast<std::size_t>(end - text_.data());
    }
    return v;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The fallback stands for a missing member only; a member that is a string gives 0, the initial
// value of number.
long NumberOf(const Value& object, std::string_view name, long fallback) {
  const Value* v = object.Member(name);
  return v ? v->number : fallback;
}

std::string TextOf(const Value& object, std::string_view name) {
  const Value* v = object.Member(name);
  return v ? v->text : std::string();
}

DumpedWindow WindowOf(const Value& v) {
  DumpedWindow w;
  w.className = TextOf(v, "class");
  w.title = TextOf(v, "title");
  w.id = static_cast<int>(NumberOf(v, "id", 0));
  w.style = static_cast<std::uint32_t>(NumberOf(v, "style", 0));
  if (const Value* rect = v.Member("rect"); rect && rect->items.size() == 4) {
    for (std::size_t i = 0; i < 4; ++i)
      w.rect[i] = static_cast<int>(rect->items[i].number);
  }
  w.visible = NumberOf(v, "visible", 0) != 0;
  w.enabled = NumberOf(v, "enabled", 0) != 0;
  w.focus = NumberOf(v, "focus", 0) != 0;
  w.active = NumberOf(v, "active", 0) != 0;
  w.text = TextOf(v, "text");
  w.checked = static_cast<int>(NumberOf(v, "checked", -1));
  w.selection = static_cast<int>(NumberOf(v, "selection", -1));
  if (const Value* rows = v.Member("rows")) {
    for (const Value& row : rows->items)
      w.rows.push_back(row.text);
  }
  if (const Value* children = v.Member("children")) {
    for (const Value& child : children->items)
      w.children.push_back(WindowOf(child));
  }
  return w;
}

}  // namespace

// Looks at direct children only, not at their children. The pointer leads into this window's
// vector.
const DumpedWindow* DumpedWindow::Child(int controlId) const {
  for (const DumpedWindow& c : children) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

// The result points into the dump, so a caller has to keep the dump for as long as it uses the
// window.
const DumpedWindow* WindowDump::Find(const std::string& title) const {
  for (const DumpedWindow& w : windows) {
    if (w.title == title) return &w;
  }
  return nullptr;
}

const DumpedWindow* WindowDump::Active() const {
  for (const DumpedWindow& w : windows) {
    if (w.active) return &w;
  }
  return nullptr;
}

std::expected<WindowDump, std::string> ReadWindowDump(const std::string& path) {
  std::string text = ReadWholeFile(path);
  if (text.empty()) return std::unexpected("no dump at " + path);
  auto dump = ParseWindowDump(text);
  // ParseWindowDump knows only the text, so the path is added to its message here.
  if (!dump) return std::unexpected(dump.error() + ": " + path);
  return dump;
}

std::expected<WindowDump, std::string> ParseWindowDump(std::string_view text) {
  std::optional<Value> root = Parser(text).Parse();
  if (!root || root->kind != Value::Kind::Object) return std::unexpected("not a state dump");
  WindowDump dump;
  dump.time = static_cast<unsigned>(NumberOf(*root, "time", 0));
  if (const Value* windows = root->Member("windows")) {
    for (const Value& w : windows->items)
      dump.windows.push_back(WindowOf(w));
  }
  if (const Value* objects = root->Member("objects")) {
    // The members' names are not fixed here: each one becomes a key of the map with its count.
    for (const auto& [name, count] : objects->members)
      dump.objects[name] = count.number;
  }
  dump.timers = NumberOf(*root, "timers", 0);
  dump.handleMisuses = NumberOf(*root, "handleMisuses", 0);
  return dump;
}

// At(500, "key enter") gives "at 500 key enter" and a newline, so lines can be joined with + into
// a script.
std::string At(int t, const std::string& action) {
  return "at " + std::to_string(t) + " " + action + "\n";
}

std::string DumpLine(int t, const ScratchDirectory& scratch, const std::string& name) {
  return At(t, "dump " + scratch.Path(name + ".json"));
}

WindowDump ReadDump(const ScratchDirectory& scratch, const std::string& name) {
  auto dump = ReadWindowDump(scratch.Path(name + ".json"));
  // A fatal assertion cannot be used in a function that returns a value, so a failed read is
  // recorded and the test goes on with an empty dump. The message is evaluated only on failure,
  // when error() exists.
  EXPECT_TRUE(dump) << dump.error();
  return dump ? *dump : WindowDump{};
}

}  // namespace vistrel::testing
