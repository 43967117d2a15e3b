#include "platform/kernel/internal/profile_text.h"

#include <algorithm>
#include <utility>

namespace win::internal {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// One line: its text is [start, textEnd), its line end [textEnd, end).
struct Line {
  std::size_t start;
  std::size_t textEnd;
  std::size_t end;
};

Line LineAt(std::string_view content, std::size_t start) {
  std::size_t textEnd = content.find_first_of("\r\n", start);
  if (textEnd == std::string_view::npos) return {start, content.size(), content.size()};
  std::size_t end = textEnd + 1;
  // CR LF and LF CR are one line end; CR CR and LF LF are two.
  if (end < content.size() && IsLineEnd(content[end]) && content[end] != content[textEnd]) ++end;
  return {start, textEnd, end};
}

std::string_view TextOf(std::string_view content, const Line& line) {
  return content.substr(line.start, line.textEnd - line.start);
}

enum class LineKind { Other, Section, Key };

struct LineMeaning {
  LineKind kind = LineKind::Other;
  std::string_view name;   // the section name or the key, trimmed
  std::string_view value;  // the key's value, trimmed
};

// A line whose first non-blank byte is '[' opens a section named up to the first ']' (or to the
// end of a line without one). Inside a section, a line with '=' that is not a comment (';') is
// a key. Every other line is kept as it is and otherwise ignored.
LineMeaning Classify(std::string_view text, bool inSection) {
  std::string_view trimmed = Trim(text);
  if (!trimmed.empty() && trimmed.front() == '[') {
    std::string_view name = trimmed.substr(1);
    return {LineKind::Section, Trim(name.substr(0, name.find(']'))), {}};
  }
  if (!inSection || trimmed.empty() || trimmed.front() == ';') return {};
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::Key, Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::uint64_t HashNoCase(std::uint32_t owner, std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull ^ owner;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string_view LineEndFor(std::string_view ending) {
  for (std::string_view known : {"\n", "\r\n", "\r", "\n\r"}) {
    if (ending == known) return known;
  }
  return "\n";
}

}  // namespace

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

ProfileText::ProfileText(std::string content) : content_(std::move(content)) {
  std::string_view text = content_;
  bodyStart_ = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  bool newlineSeen = false;
  bool inSection = false;
  // The header of the section whose keys count: the first of its name; none inside a later one.
  bool counting = false;
  std::uint32_t header = 0;
  for (std::size_t at = bodyStart_; at < text.size();) {
    Line line = LineAt(text, at);
    if (!newlineSeen && line.end > line.textEnd) {
      newline_ = LineEndFor(text.substr(line.textEnd, line.end - line.textEnd));
      newlineSeen = true;
    }
    LineMeaning m = Classify(TextOf(text, line), inSection);
    auto offset = static_cast<std::uint32_t>(line.start);
    if (m.kind == LineKind::Section) {
      inSection = true;
      counting = Add(sections_, sectionCount_, 0, m.name, offset);
      header = offset;
    } else if (m.kind == LineKind::Key && counting) {
      Add(keys_, keyCount_, header, m.name, offset);
    }
    at = line.end;
  }
}

std::string_view ProfileText::NameAt(std::uint32_t line) const {
  return Classify(TextOf(content_, LineAt(content_, line)), true).name;
}

std::size_t ProfileText::SlotOf(const Table& table, std::uint32_t owner,
                                std::string_view name) const {
  std::size_t mask = table.size() - 1;
  for (std::size_t i = HashNoCase(owner, name) & mask;; i = (i + 1) & mask) {
    const Slot& slot = table[i];
    if (slot.line == 0 || (slot.owner == owner && EqualNoCase(NameAt(slot.line - 1), name)))
      return i;
  }
}

std::optional<std::uint32_t> ProfileText::Find(const Table& table, std::size_t count,
                                               std::uint32_t owner, std::string_view name) const {
  if (count == 0) return std::nullopt;
  const Slot& slot = table[SlotOf(table, owner, name)];
  if (slot.line == 0) return std::nullopt;
  return slot.line - 1;
}

bool ProfileText::Add(Table& table, std::size_t& count, std::uint32_t owner, std::string_view name,
                      std::uint32_t line) {
  // At most half full, so that every search ends at an empty slot soon.
  if (2 * (count + 1) > table.size()) {
    Table old = std::exchange(table, Table(std::max<std::size_t>(16, 2 * table.size())));
    for (const Slot& slot : old) {
      if (slot.line != 0) table[SlotOf(table, slot.owner, NameAt(slot.line - 1))] = slot;
    }
  }
  Slot& slot = table[SlotOf(table, owner, name)];
  if (slot.line != 0) return false;
  slot = {line + 1, owner};
  ++count;
  return true;
}

std::optional<std::string_view> ProfileText::Value(std::string_view section,
                                                   std::string_view key) const {
  auto header = Find(sections_, sectionCount_, 0, section);
  if (!header) return std::nullopt;
  auto line = Find(keys_, keyCount_, *header, key);
  if (!line) return std::nullopt;
  return Classify(TextOf(content_, LineAt(content_, *line)), true).value;
}

std::string ProfileText::WithChanges(std::string_view section,
                                     std::span<const KeyChange> changes) const {
  // Each key once, with its last change, in the order of its first change.
  struct Pending {
    KeyChange change;
    bool written = false;
  };
  std::vector<Pending> pending;
  for (const KeyChange& change : changes) {
    auto same = std::ranges::find_if(
        pending, [&](const Pending& p) { return EqualNoCase(p.change.key, change.key); });
    if (same == pending.end()) {
      pending.push_back({change});
    } else {
      same->change.value = change.value;
    }
  }
  auto keyLine = [](const KeyChange& c) {
    return std::string(c.key) + "=" + std::string(*c.value);
  };
  std::string_view text = content_;
  std::string out;
  auto header = Find(sections_, sectionCount_, 0, section);
  if (!header) {
    if (std::ranges::none_of(pending, [](const Pending& p) { return p.change.value.has_value(); }))
      return content_;
    out = content_;
    if (out.size() > bodyStart_ && !IsLineEnd(out.back())) out += newline_;
    out += "[" + std::string(section) + "]" + std::string(newline_);
    for (const Pending& p : pending) {
      if (p.change.value) out += keyLine(p.change) + std::string(newline_);
    }
    return out;
  }
  out.reserve(text.size());
  Line headerLine = LineAt(text, *header);
  out.append(text.substr(0, headerLine.end));
  // New keys go after the last key line that stays, or right after the header.
  std::size_t insertAt = out.size();
  std::size_t at = headerLine.end;
  while (at < text.size()) {
    Line line = LineAt(text, at);
    LineMeaning m = Classify(TextOf(text, line), true);
    if (m.kind == LineKind::Section) break;
    at = line.end;
    auto change = std::ranges::find_if(pending, [&](const Pending& p) {
      return m.kind == LineKind::Key && EqualNoCase(p.change.key, m.name);
    });
    if (change != pending.end() && !change->change.value) continue;
    if (change != pending.end() && !change->written) {
      out += keyLine(change->change);
      out.append(text.substr(line.textEnd, line.end - line.textEnd));
      change->written = true;
    } else {
      out.append(text.substr(line.start, line.end - line.start));
    }
    if (m.kind == LineKind::Key) insertAt = out.size();
  }
  std::string added;
  for (const Pending& p : pending) {
    if (p.change.value && !p.written) added += keyLine(p.change) + std::string(newline_);
  }
  if (!added.empty()) {
    // The line before the new ones may be the file's last, without a line end.
    if (!IsLineEnd(out[insertAt - 1])) {
      out.insert(insertAt, newline_);
      insertAt += newline_.size();
    }
    // An added line end must not join the line end that follows it into one (CR then LF, or
    // LF then CR): that would take an empty line out of the file.
    char next = insertAt < out.size() ? out[insertAt] : at < text.size() ? text[at] : '\0';
    bool joins = (newline_ == "\r" && next == '\n') || (newline_ == "\n" && next == '\r');
    if (joins) {
      added.resize(added.size() - newline_.size());
      added += "\r\n";
    }
    out.insert(insertAt, added);
  }
  out.append(text.substr(at));
  return out;
}

std::string ProfileText::WithoutSection(std::string_view section) const {
  std::string_view text = content_;
  std::string out(text.substr(0, bodyStart_));
  bool dropping = false;
  for (std::size_t at = bodyStart_; at < text.size();) {
    Line line = LineAt(text, at);
    LineMeaning m = Classify(TextOf(text, line), true);
    if (m.kind == LineKind::Section) dropping = EqualNoCase(m.name, section);
    if (!dropping) out.append(text.substr(line.start, line.end - line.start));
    at = line.end;
  }
  return out;
}

}  // namespace win::internal
