// Profile files: the Windows INI format, read on every call and rewritten atomically.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/internal/descriptor.h"
#include "platform/kernel/kernel.h"

namespace win {
namespace {

using internal::FileDescriptor;

constexpr std::string_view kBlanks = " \t";
// The profile that a null file name means, as GetProfileString reads it.
constexpr const char* kDefaultProfile = "WIN.INI";
// A new profile file may hold the password code: only its owner reads it.
constexpr mode_t kNewProfileMode = 0600;
constexpr mode_t kWindowsDirectoryMode = 0700;
constexpr UINT kMaxProfileInt = INT_MAX;
// Far beyond any real profile; a larger file reads as missing and is not rewritten.
constexpr std::size_t kMaxProfileBytes = std::size_t{64} << 20;

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string LowerCopy(std::string_view s) {
  std::string lower(s);
  std::ranges::transform(lower, lower.begin(), LowerAscii);
  return lower;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/')
    path += '/';
  path += name;
  return path;
}

// ---- The text of a profile file -----------------------------------------------------------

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
  if (!inSection || trimmed.empty() || trimmed.front() == ';')
    return {};
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos)
    return {};
  return {LineKind::Key, Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// The lines of a profile file with their own line endings, so that writing it back changes
// nothing but the lines that an edit touched.
class ProfileText {
 public:
  explicit ProfileText(std::string_view content) {
    while (!content.empty()) {
      std::size_t newline = content.find('\n');
      if (newline == std::string_view::npos) {
        lines_.push_back({std::string(content), {}});
        break;
      }
      std::size_t end = newline > 0 && content[newline - 1] == '\r' ? newline - 1 : newline;
      lines_.push_back({std::string(content.substr(0, end)),
                        std::string(content.substr(end, newline + 1 - end))});
      content.remove_prefix(newline + 1);
    }
    auto terminated = std::ranges::find_if(lines_, [](const Line& l) { return !l.ending.empty(); });
    if (terminated != lines_.end())
      newline_ = terminated->ending;
  }

  // The value of the first matching key in the first matching section.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
    auto range = FindSection(section, 0);
    if (!range)
      return std::nullopt;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      LineMeaning m = Classify(lines_[i].text, true);
      if (m.kind == LineKind::Key && EqualNoCase(m.name, key))
        return m.value;
    }
    return std::nullopt;
  }

  // Replaces the first matching key's line, or adds the key after the last key of the section,
  // or appends the section with the key at the end.
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    auto range = FindSection(section, 0);
    if (!range) {
      TerminateLastLine();
      lines_.push_back({"[" + std::string(section) + "]", newline_});
      lines_.push_back({std::move(line), newline_});
      return;
    }
    std::size_t insertAfter = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      LineMeaning m = Classify(lines_[i].text, true);
      if (m.kind != LineKind::Key)
        continue;
      if (EqualNoCase(m.name, key)) {
        lines_[i].text = std::move(line);
        return;
      }
      insertAfter = i;
    }
    if (insertAfter + 1 == lines_.size())
      TerminateLastLine();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAfter + 1),
                  {std::move(line), newline_});
  }

  // Removes every line of the key from the first matching section, so that the key is gone.
  void DeleteKey(std::string_view section, std::string_view key) {
    auto range = FindSection(section, 0);
    if (!range)
      return;
    auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1);
    auto last = lines_.begin() + static_cast<std::ptrdiff_t>(range->end);
    lines_.erase(std::remove_if(first, last,
                                [&](const Line& l) {
                                  LineMeaning m = Classify(l.text, true);
                                  return m.kind == LineKind::Key && EqualNoCase(m.name, key);
                                }),
                 last);
  }

  // Removes every section of that name with all its lines.
  void DeleteSection(std::string_view section) {
    std::size_t from = 0;
    while (auto range = FindSection(section, from)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
      from = range->header;
    }
  }

  std::string Text() const {
    std::string text;
    for (const Line& l : lines_) {
      text += l.text;
      text += l.ending;
    }
    return text;
  }

 private:
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\r\n", "\n", or empty on a last line without one
  };
  // The header line of a section and the index one past its last line.
  struct Range {
    std::size_t header;
    std::size_t end;
  };

  std::optional<Range> FindSection(std::string_view section, std::size_t from) const {
    auto isSection = [](const Line& l) { return Classify(l.text, true).kind == LineKind::Section; };
    for (std::size_t i = from; i < lines_.size(); ++i) {
      LineMeaning m = Classify(lines_[i].text, true);
      if (m.kind != LineKind::Section || !EqualNoCase(m.name, section))
        continue;
      auto next = std::find_if(lines_.begin() + static_cast<std::ptrdiff_t>(i + 1), lines_.end(),
                               isSection);
      return Range{i, static_cast<std::size_t>(next - lines_.begin())};
    }
    return std::nullopt;
  }

  // Gives the last line, when it has none, the ending that a line added after it needs. A
  // carriage return at its end stays part of the line: a bare line feed after it would turn it
  // into the line's ending.
  void TerminateLastLine() {
    if (lines_.empty() || !lines_.back().ending.empty())
      return;
    Line& last = lines_.back();
    last.ending = last.text.ends_with('\r') ? "\r\n" : newline_;
  }

  std::vector<Line> lines_;
  std::string newline_ = "\n";  // the file's own line ending; new files get LF
};

// ---- Where a profile file lives ------------------------------------------------------------

struct ProfileLocation {
  std::string directory;
  std::string name;  // as given until FindExistingName looked for the file
  bool inWindowsDirectory = false;

  std::string Path() const { return JoinPath(directory, name); }
};

std::optional<ProfileLocation> LocateProfile(const char* fileName) {
  std::string_view given = fileName ? fileName : kDefaultProfile;
  ProfileLocation location;
  std::size_t slash = given.rfind('/');
  if (slash == std::string_view::npos) {
    char directory[PATH_MAX];
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory)
      return std::nullopt;
    location.directory = directory;
    location.name = given;
    location.inWindowsDirectory = true;
  } else {
    location.directory = slash == 0 ? "/" : given.substr(0, slash);
    location.name = given.substr(slash + 1);
  }
  if (location.name.empty() || location.name == "." || location.name == "..")
    return std::nullopt;
  return location;
}

// In the Windows directory an existing file is found whatever the case of its name: the exact
// name first, else the first matching name in byte order, so the choice does not depend on the
// order of the directory.
void FindExistingName(ProfileLocation& location) {
  struct stat st;
  if (!location.inWindowsDirectory || ::lstat(location.Path().c_str(), &st) == 0)
    return;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(location.directory.c_str()), ::closedir);
  if (!directory)
    return;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(directory.get())) {
    std::string_view name = entry->d_name;
    if (EqualNoCase(name, location.name) && (!found || name < *found))
      found = std::string(name);
  }
  if (found)
    location.name = *found;
}

std::string ReadProfile(const char* fileName) {
  auto location = LocateProfile(fileName);
  if (!location)
    return {};
  FindExistingName(*location);
  auto content = internal::ReadWholeFile(location->Path(), kMaxProfileBytes);
  return content ? std::move(*content) : std::string();
}

// ---- Writing a profile file ----------------------------------------------------------------

bool CreateDirectories(const std::string& path) {
  struct stat st;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/')
      continue;
    std::string prefix = path.substr(0, i);
    if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      continue;
    if (::mkdir(prefix.c_str(), kWindowsDirectoryMode) != 0 && errno != EEXIST)
      return false;
  }
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Held while one writer reads, edits and replaces a profile; the lock file's name does not
// depend on the case of the profile's name, so every spelling of a name shares one lock.
FileDescriptor LockProfile(const ProfileLocation& location) {
  std::string path = JoinPath(location.directory, "." + LowerCopy(location.name) + ".lock");
  FileDescriptor lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.IsOpen())
    return lock;
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR)
      return {};
  }
  return lock;
}

template <class Edit>
bool EditProfile(const char* fileName, Edit&& edit) {
  auto location = LocateProfile(fileName);
  if (!location)
    return false;
  if (location->inWindowsDirectory && !CreateDirectories(location->directory))
    return false;
  FileDescriptor lock = LockProfile(*location);
  if (!lock.IsOpen())
    return false;
  // Looked up under the lock: another process may have just created the file.
  FindExistingName(*location);
  std::string target = location->Path();
  std::string original;
  mode_t mode = kNewProfileMode;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      return false;
    auto content = internal::ReadWholeFile(target, kMaxProfileBytes);
    if (!content)
      return false;
    original = std::move(*content);
    mode = st.st_mode & 07777;
    // A profile that is a symbolic link is rewritten where it points.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(target.c_str(), nullptr), std::free);
    if (!real)
      return false;
    target = real.get();
  } else if (errno != ENOENT) {
    return false;
  }
  ProfileText text(original);
  edit(text);
  std::string updated = text.Text();
  return updated == original || platform::WriteFileAtomically(target, updated, mode).has_value();
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values that would not read back as written (they would end a line, close or open a
// section, or turn a key into a comment) are refused instead of damaging the file.
bool IsWritableSection(std::string_view section) {
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view key) {
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         key.front() != '[' && key.front() != ';';
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, int size, const char* fileName) {
  if (!buffer || size <= 0)
    return 0;
  std::string content;
  std::string_view result = defaultValue ? defaultValue : "";
  std::optional<ProfileText> text;
  if (section && key) {
    content = ReadProfile(fileName);
    text.emplace(content);
    if (auto value = text->Value(Trim(section), Trim(key)))
      result = *value;
  }
  std::size_t length = std::min(result.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(result.data(), length, buffer);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
  if (!section || !key)
    return static_cast<UINT>(defaultValue);
  std::string content = ReadProfile(fileName);
  ProfileText text(content);
  auto value = text.Value(Trim(section), Trim(key));
  if (!value)
    return static_cast<UINT>(defaultValue);
  UINT number = 0;
  for (char c : *value) {
    if (c < '0' || c > '9')
      break;
    auto digit = static_cast<UINT>(c - '0');
    number = number > (kMaxProfileInt - digit) / 10 ? kMaxProfileInt : number * 10 + digit;
  }
  return number;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
  if (!section)
    return key || value ? FALSE : TRUE;  // all null: flush; nothing is held back
  std::string_view sectionName = Trim(section);
  std::string_view keyName = key ? Trim(key) : std::string_view();
  if (!IsWritableSection(sectionName))
    return FALSE;
  if (key && !IsWritableKey(keyName))
    return FALSE;
  if (value && HasLineBreak(value))
    return FALSE;
  bool written = EditProfile(fileName, [&](ProfileText& text) {
    if (!key) {
      text.DeleteSection(sectionName);
    } else if (!value) {
      text.DeleteKey(sectionName, keyName);
    } else {
      text.Set(sectionName, keyName, value);
    }
  });
  return written ? TRUE : FALSE;
}

}  // namespace win
