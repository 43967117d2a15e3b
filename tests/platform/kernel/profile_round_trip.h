// Edits a profile file through the profile functions and checks that every line an edit did not
// touch comes back unchanged and in order. Shared by the profile fuzzer and by the test that
// replays the inputs the fuzzer once failed on.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/kernel.h"

namespace vistrel_test {

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline bool ContainsNoCase(std::string_view text, std::string_view word) {
  auto match = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
  return std::ranges::search(text, word, match).begin() != text.end();
}

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a text as the profile functions read them: after a leading byte-order mark,
// without their line ends (CR, LF, CR LF or LF CR); a last line without one is a line too.
inline std::vector<std::string> SplitLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    std::size_t next = end + 1;
    if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end])
      ++next;
    text.remove_prefix(next);
  }
  return lines;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Whether after are the lines of before with some dropped, and every dropped line passes drop.
template <class Drop>
bool DropsOnly(const std::vector<std::string>& before, const std::vector<std::string>& after,
               Drop&& drop) {
  std::size_t j = 0;
  for (const std::string& line : before) {
    if (j < after.size() && after[j] == line) {
      ++j;
    } else if (!drop(line)) {
      return false;
    }
  }
  return j == after.size();
}

class ProfileRoundTrip {
 public:
  // directory is the Windows directory that the profile functions use.
  explicit ProfileRoundTrip(std::string directory) : path_(std::move(directory) + "/CONTROL.INI") {}

  // Empty when every check held, else what failed.
  std::string Check(std::string_view input) {
    WriteText(path_, input);
    std::string section = SectionToEdit(input);
    ReadSome(input, section);
    std::optional<std::string> failure = CheckNewKey(input, section);
    if (!failure) {
      WriteText(path_, input);
      if (auto key = KeyToEdit(input)) failure = CheckExistingKey(input, section, *key);
    }
    if (overrun_) return "a read overran its buffer";
    return failure.value_or("");
  }

 private:
  static constexpr int kBufferSize = 144;
  static constexpr const char* kMissing = "\x01missing";

  std::optional<std::string> Value(const std::string& section, const std::string& key) {
    char buffer[kBufferSize];
    win::DWORD n = win::GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buffer,
                                                kBufferSize, "CONTROL.INI");
    if (n >= kBufferSize || buffer[n] != '\0') {
      overrun_ = true;
      return std::nullopt;
    }
    std::string value(buffer, n);
    if (value == kMissing) return std::nullopt;
    return value;
  }

  // Reads of whatever the file holds give a value or the default and never overrun.
  void ReadSome(std::string_view input, const std::string& section) {
    std::vector<std::string> lines = SplitLines(input);
    lines.resize(std::min<std::size_t>(lines.size(), 8));
    for (const std::string& line : lines) {
      std::string key = line.substr(0, line.find('='));
      Value(section, key);
      Value(line, line);
      win::GetPrivateProfileInt(section.c_str(), key.c_str(), 7, "CONTROL.INI");
    }
  }

  // The name in the first bracketed line, when it is one the profile functions can write.
  static std::string SectionToEdit(std::string_view input) {
    for (const std::string& line : SplitLines(input)) {
      std::size_t open = line.find_first_not_of(" \t");
      if (open == std::string::npos || line[open] != '[') continue;
      std::string name = line.substr(open + 1, line.find(']', open) - open - 1);
      name.erase(0, std::min(name.find_first_not_of(" \t"), name.size()));
      name.erase(name.find_last_not_of(" \t") + 1);
      if (name.find_first_of("\r\n\0", 0, 3) == std::string::npos) return name;
      break;
    }
    return "Fuzz Section";
  }

  // The text before the first '=' of some line, trimmed, when it can be written as a key.
  static std::optional<std::string> KeyToEdit(std::string_view input) {
    for (const std::string& line : SplitLines(input)) {
      std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string key = line.substr(0, equals);
      key.erase(0, std::min(key.find_first_not_of(" \t"), key.size()));
      key.erase(key.find_last_not_of(" \t") + 1);
      if (key.empty() || key.find_first_of("\r\n\0", 0, 3) != std::string::npos ||
          key.front() == '[' || key.front() == ';') {
        continue;
      }
      return key;
    }
    return std::nullopt;
  }

  // The file is rewritten in place right after a read, with the same size, as fast as the clock
  // of its times ticks: the next read must see the new bytes, never the split text of the old.
  std::optional<std::string> CheckRewriteInPlace(std::string_view input, const std::string& section,
                                                 const std::string& key) {
    WriteText(path_, input);
    std::optional<std::string> before = Value(section, key);
    if (!before) return std::nullopt;
    std::string flipped(input);
    for (char& c : flipped)
      c = FlipCase(c);
    WriteText(path_, flipped);
    std::string expected = *before;
    for (char& c : expected)
      c = FlipCase(c);
    if (Value(section, key) != expected)
      return "a read after a rewrite in place gave the old value";
    return std::nullopt;
  }

  static char FlipCase(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    return c;
  }

  // A byte-order mark at the start stays there, and none is added.
  std::optional<std::string> CheckByteOrderMark(std::string_view input) const {
    if (ReadText(path_).starts_with(kByteOrderMark) != input.starts_with(kByteOrderMark))
      return "the byte-order mark was not kept";
    return std::nullopt;
  }

  std::optional<std::string> CheckNewKey(std::string_view input, const std::string& section) {
    std::string key = "VistrelFuzzKey";
    while (ContainsNoCase(input, key))
      key += 'Q';
    std::vector<std::string> before = SplitLines(input);
    auto isNewLine = [&](const std::string& line) {
      return ContainsNoCase(line, key) || line == "[" + section + "]";
    };
    if (!win::WritePrivateProfileString(section.c_str(), key.c_str(), "v1", "CONTROL.INI")) {
      return "writing a new key failed";
    }
    if (Value(section, key) != "v1") return "a new key does not read back";
    if (auto mark = CheckByteOrderMark(input)) return mark;
    std::vector<std::string> written = SplitLines(ReadText(path_));
    if (written.size() > before.size() + 2 ||
        std::ranges::count_if(written, [&](auto& l) { return ContainsNoCase(l, key); }) != 1 ||
        !DropsOnly(written, before, isNewLine)) {
      return "writing a new key changed other lines";
    }
    if (!win::WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, "CONTROL.INI")) {
      return "deleting a key failed";
    }
    if (Value(section, key)) return "a deleted key still reads";
    if (!DropsOnly(SplitLines(ReadText(path_)), before, isNewLine)) {
      return "deleting a key changed other lines";
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckExistingKey(std::string_view input, const std::string& section,
                                              const std::string& key) {
    std::vector<std::string> before = SplitLines(input);
    if (!win::WritePrivateProfileString(section.c_str(), key.c_str(), "v2", "CONTROL.INI")) {
      return "writing a key of the file failed";
    }
    if (Value(section, key) != "v2") return "a rewritten key does not read back";
    if (auto mark = CheckByteOrderMark(input)) return mark;
    std::vector<std::string> written = SplitLines(ReadText(path_));
    // Either the key's first line in the section was replaced, or the key was new to the
    // section and was added (with the section, when that was new too).
    auto isKeyLine = [&](const std::string& line) {
      return ContainsNoCase(line, key) || line == "[" + section + "]";
    };
    bool kept;
    if (written.size() == before.size()) {
      std::size_t changed = 0;
      for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == before[i]) continue;
        ++changed;
        if (written[i] != key + "=v2") {
          return "a rewritten key's line is not key=value";
        }
      }
      kept = changed <= 1;
    } else {
      kept = written.size() <= before.size() + 2 && DropsOnly(written, before, isKeyLine);
    }
    if (!kept) return "rewriting a key changed other lines";
    if (!win::WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, "CONTROL.INI")) {
      return "deleting a key of the file failed";
    }
    if (Value(section, key)) return "a deleted key of the file still reads";
    // The line ends on either side of a removed line meet: a CR and an LF become one line end,
    // so an empty line may go with it. The bytes of every other line stay.
    auto isDroppedKeyLine = [&](const std::string& line) {
      return line.empty() || (ContainsNoCase(line, key) && line.find('=') != std::string::npos);
    };
    if (!DropsOnly(written, SplitLines(ReadText(path_)), isDroppedKeyLine)) {
      return "deleting a key of the file changed other lines";
    }
    return std::nullopt;
  }

  std::string path_;
  bool overrun_ = false;
};

}  // namespace vistrel_test
