// The text of a profile file, split once: where its sections and keys are, so that a read is a
// look-up, and edits that rewrite only the lines they touch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win::internal {

// The text without the blanks (spaces and tabs) around it.
std::string_view Trim(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);

// A change of one key: its new value, or none to delete it.
struct KeyChange {
  std::string_view key;
  std::optional<std::string_view> value;
};

// A leading UTF-8 byte-order mark is not part of any line. A line ends at CR, LF, CR LF or LF CR
// (one line end each), or at the end of the file. Sections and keys match without regard to
// case; the first matching section and, in it, the first matching key count. The index costs
// nothing for blank lines and other lines, and a few words for each section and key.
class ProfileText {
 public:
  // A file is at most 4 GiB.
  explicit ProfileText(std::string content = {});
  ProfileText(const ProfileText&) = delete;
  ProfileText& operator=(const ProfileText&) = delete;

  const std::string& Content() const { return content_; }

  // The trimmed value of the key, or nothing when the key or its section is missing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // The text with the changes made to the first section of that name. Each key ends as its last
  // change says: a set replaces the text of the key's first line (keeping its line end) or adds
  // the key after the last key of the section; a delete removes every line of the key from the
  // section. A missing section is added at the end when a change sets a key. Every other line is
  // kept byte for byte, and added lines take the file's own line end.
  std::string WithChanges(std::string_view section, std::span<const KeyChange> changes) const;
  // The text without every section of that name and all their lines.
  std::string WithoutSection(std::string_view section) const;

 private:
  // An open-addressing table from a name (with the line of the section that holds it, for keys)
  // to the first line that carries it. Names are not stored: they are read from the line.
  struct Slot {
    std::uint32_t line = 0;  // the line's offset + 1; 0 for an empty slot
    std::uint32_t owner = 0;
  };
  using Table = std::vector<Slot>;

  std::string_view NameAt(std::uint32_t line) const;
  std::optional<std::uint32_t> Find(const Table& table, std::size_t count, std::uint32_t owner,
                                    std::string_view name) const;
  // Adds the line unless the table has a line of that name already.
  bool Add(Table& table, std::size_t& count, std::uint32_t owner, std::string_view name,
           std::uint32_t line);
  // The slot that holds the name, or the empty slot where it would go.
  std::size_t SlotOf(const Table& table, std::uint32_t owner, std::string_view name) const;

  std::string content_;
  std::size_t bodyStart_ = 0;        // past a byte-order mark
  std::string_view newline_ = "\n";  // the first line end of the file
  Table sections_;
  std::size_t sectionCount_ = 0;
  Table keys_;
  std::size_t keyCount_ = 0;
};

}  // namespace win::internal
