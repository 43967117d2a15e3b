#include "data/xscreensaver_list.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/kernel/atomic_file.h"

namespace vistrel {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Far more than any settings file holds; a larger file is not one.
constexpr std::size_t kMaxSettingsBytes = 4 << 20;
// The list this module writes where a file has none, as header and closing blank line; an empty
// list in exactly this form is removed again with the last command.
constexpr std::string_view kCreatedHeader = "programs:\t\\\n";
constexpr std::string_view kIndent = "\t\t";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool AllBlank(std::string_view text) {
  for (char c : text)
    if (!IsBlank(c)) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// One line of the file: [start, end) without its newline; next is where the following one starts.
struct Line {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

// Whether the line goes on in the next one: it ends in an odd number of backslashes (an even
// number are escaped backslashes).
bool Continues(std::string_view text, const Line& line) {
  std::size_t run = 0;
  while (run < line.end - line.start && text[line.end - 1 - run] == '\\')
    ++run;
  return run % 2 == 1;
}

// The lines of the text; a text that ends in a continued line and a newline gets the empty line
// it continues into.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t newline = text.find('\n', start);
    if (newline == kNone) {
      lines.push_back({start, text.size(), text.size()});
      break;
    }
    lines.push_back({start, newline, newline + 1});
    start = newline + 1;
  }
  if (!lines.empty() && lines.back().next != lines.back().end && Continues(text, lines.back()))
    lines.push_back({text.size(), text.size(), text.size()});
  return lines;
}

// One command of the list. Positions are offsets into the settings text.
struct Entry {
  std::size_t first = 0;       // its first byte that is not blank
  std::size_t last = 0;        // just after its last byte that is not blank
  std::size_t sepEnd = kNone;  // just after the "\n" that ends it; none at the end of the list
  std::string command;         // as xscreensaver reads it: lines joined, blanks around removed
};

struct ProgramsList {
  std::vector<Line> lines;  // the resource's lines, the one with "programs:" first
  std::vector<Entry> entries;
  bool endsAfterSeparator = true;  // nothing but blanks after the last "\n"
};

// Whether a resource line sets the resource name: "name:", also with a class or an application
// before it ("*programs:"); colon is where its value starts, less one.
bool IsResource(std::string_view content, std::string_view name, std::size_t& colon) {
  colon = content.find(':');
  if (colon == kNone) return false;
  std::string_view named = TrimBlanks(content.substr(0, colon));
  std::size_t separator = named.find_last_of(".*");
  if (separator != kNone) named.remove_prefix(separator + 1);
  return named == name;
}

ProgramsList ReadList(std::string_view text, std::vector<Line> lines, std::size_t valueStart) {
  ProgramsList list;
  list.lines = std::move(lines);
  Entry entry;
  bool started = false;
  auto take = [&](std::size_t from, std::size_t to) {
    if (!started) entry.first = from;
    started = true;
    entry.last = to;
  };
  for (std::size_t index = 0; index < list.lines.size(); ++index) {
    const Line& line = list.lines[index];
    std::size_t from = index == 0 ? valueStart : line.start;
    // The backslash that continues a line is not part of the value.
    std::size_t to = index + 1 < list.lines.size() ? line.end - 1 : line.end;
    for (std::size_t p = from; p < to; ++p) {
      if (text[p] == '\\' && p + 1 < to && text[p + 1] == 'n') {
        entry.sepEnd = p + 2;
        entry.command = std::string(TrimBlanks(entry.command));
        if (started) list.entries.push_back(std::move(entry));
        entry = {};
        started = false;
        ++p;
      } else if (text[p] == '\\' && p + 1 < to) {
        entry.command.append(text.substr(p, 2));
        take(p, p + 2);
        ++p;
      } else {
        entry.command.push_back(text[p]);
        if (!IsBlank(text[p])) take(p, p + 1);
      }
    }
  }
  list.endsAfterSeparator = !started;
  if (started) {
    entry.command = std::string(TrimBlanks(entry.command));
    list.entries.push_back(std::move(entry));
  }
  return list;
}

// Where a resource other than the list is set: its lines and where its value starts.
struct ResourcePlace {
  std::size_t firstLine = 0;
  std::size_t lastLine = 0;
  std::size_t valueStart = 0;
};

// The resources that selecting a saver sets.
constexpr std::string_view kModeResource = "mode";
constexpr std::string_view kSelectedResource = "selected";

struct ParsedSettings {
  std::vector<Line> lines;
  // The last programs list (a later resource overrides an earlier one), if there is one.
  std::optional<ProgramsList> programs;
  std::size_t programsResources = 0;
  // The last line goes on into the end of the text: what comes after it belongs to it.
  bool endsInContinuedLine = false;
  // The last resource named wanted, if there is one.
  std::optional<ResourcePlace> wanted;
};

// The settings text read: its lines, its programs list and the resource named wanted.
std::expected<ParsedSettings, std::string> ParseSettings(std::string_view text,
                                                         std::string_view wanted = {}) {
  if (text.find('\0') != kNone) return std::unexpected("it holds a NUL byte: not a settings file");
  ParsedSettings parsed;
  parsed.lines = SplitLines(text);
  const std::vector<Line>& lines = parsed.lines;
  for (std::size_t i = 0; i < lines.size();) {
    std::string_view content = text.substr(lines[i].start, lines[i].end - lines[i].start);
    std::string_view trimmed = TrimBlanks(content);
    if (trimmed.starts_with('#') || trimmed.starts_with('!')) {
      ++i;
      continue;
    }
    std::size_t last = i;
    while (Continues(text, lines[last])) {
      if (last + 1 == lines.size()) return std::unexpected("it ends inside a continued line");
      ++last;
    }
    parsed.endsInContinuedLine = last > i && lines[last].start == text.size();
    std::size_t colon;
    if (IsResource(content, "programs", colon)) {
      ++parsed.programsResources;
      parsed.programs =
          ReadList(text, {lines.begin() + i, lines.begin() + last + 1}, lines[i].start + colon + 1);
    } else if (!wanted.empty() && IsResource(content, wanted, colon)) {
      parsed.wanted = ResourcePlace{i, last, lines[i].start + colon + 1};
    }
    i = last + 1;
  }
  return parsed;
}

// The program an entry starts, as xscreensaver finds it: after a "-" that disables the entry, a
// visual name (the first word, when a colon ends it before any blank or double quote) and a
// label in double quotes, the first word of the command, unquoted.
std::string_view EntryProgram(std::string_view entry) {
  entry = TrimBlanks(entry);
  if (entry.starts_with('-')) entry = TrimBlanks(entry.substr(1));
  std::size_t visualEnd = entry.find_first_of(":\" \t");
  if (visualEnd != kNone && entry[visualEnd] == ':')
    entry = TrimBlanks(entry.substr(visualEnd + 1));
  if (entry.starts_with('"')) {
    std::size_t close = entry.find('"', 1);
    entry = close == kNone ? std::string_view{} : TrimBlanks(entry.substr(close + 1));
  }
  if (entry.starts_with('\'') || entry.starts_with('"')) {
    std::size_t close = entry.find(entry.front(), 1);
    return entry.substr(1, close == kNone ? kNone : close - 1);
  }
  return entry.substr(0, entry.find_first_of(" \t"));
}

bool StartsSaver(std::string_view entry, std::string_view saverPath) {
  return EntryProgram(entry) == saverPath;
}

std::size_t LineOf(const std::vector<Line>& lines, std::size_t position) {
  std::size_t index = 0;
  while (index + 1 < lines.size() && position > lines[index].end)
    ++index;
  return index;
}

struct Range {
  std::size_t start;
  std::size_t end;
};

// What to cut out of the text to take the entry out of the list. An entry on lines of its own
// goes with its lines; as the list's last line it also takes the backslash that continued the line
// before. An entry that shares a line keeps the others on it.
Range RemovalRange(std::string_view text, const ProgramsList& list, const Entry& entry) {
  const std::vector<Line>& lines = list.lines;
  std::size_t entryEnd = entry.sepEnd != kNone ? entry.sepEnd : entry.last;
  std::size_t first = LineOf(lines, entry.first);
  std::size_t last = LineOf(lines, entryEnd);
  bool lastOfList = last + 1 == lines.size();
  std::size_t contentEnd = lastOfList ? lines[last].end : lines[last].end - 1;
  bool ownLines = first > 0 &&
                  AllBlank(text.substr(lines[first].start, entry.first - lines[first].start)) &&
                  AllBlank(text.substr(entryEnd, contentEnd - entryEnd));
  if (!ownLines) return {entry.first, entryEnd};
  if (!lastOfList) return {lines[first].start, lines[last].next};
  return {lines[first - 1].end - 1, lines[last].end};
}

std::string MiddleLine(std::string_view command) {
  return std::string(kIndent) + std::string(command) + "\t\\n\\\n";
}

std::string LastLine(std::string_view command) {
  return std::string(kIndent) + std::string(command) + "\t\\n";
}

// Characters that need no quoting for the shell.
bool IsPlainInShell(unsigned char c) {
  return std::isalnum(c) || c >= 0x80 || std::strchr("/._+,=@%-", c) != nullptr;
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// The text with the resource's value replaced by value, or the resource added at the end.
std::expected<std::string, std::string> SetResource(std::string text, std::string_view name,
                                                    std::string_view value) {
  auto parsed = ParseSettings(text, name);
  if (!parsed) return std::unexpected(parsed.error());
  if (!parsed->wanted) {
    if ((!text.empty() && !text.ends_with('\n')) || parsed->endsInContinuedLine)
      text.push_back('\n');
    return text + std::string(name) + ":\t\t" + std::string(value) + "\n";
  }
  const ResourcePlace& place = *parsed->wanted;
  const Line& first = parsed->lines[place.firstLine];
  // The blanks after the colon stay; the value, over all its lines, goes.
  std::size_t start = place.valueStart;
  while (start < first.end && IsBlank(text[start]))
    ++start;
  const std::string replacement = (start == place.valueStart ? "\t" : "") + std::string(value);
  text.replace(start, parsed->lines[place.lastLine].end - start, replacement);
  return text;
}

// The index in the list of the first entry that starts the saver, if one does.
std::optional<std::size_t> IndexOf(const ProgramsList& list, std::string_view saverPath) {
  for (std::size_t index = 0; index < list.entries.size(); ++index)
    if (StartsSaver(list.entries[index].command, saverPath)) return index;
  return std::nullopt;
}

// The number that the last "selected:" resource holds, if it holds one.
std::optional<std::size_t> SelectedIndex(std::string_view text) {
  auto parsed = ParseSettings(text, kSelectedResource);
  if (!parsed || !parsed->wanted) return std::nullopt;
  const ResourcePlace& place = *parsed->wanted;
  std::string_view value = TrimBlanks(
      text.substr(place.valueStart, parsed->lines[place.firstLine].end - place.valueStart));
  std::size_t index = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return index;
}

// The text with "mode: one" and "selected:" the index of the saver's entry.
std::expected<std::string, std::string> SelectSaver(std::string text, std::string_view saverPath) {
  auto parsed = ParseSettings(text);
  if (!parsed) return std::unexpected(parsed.error());
  std::optional<std::size_t> index;
  if (parsed->programs) index = IndexOf(*parsed->programs, saverPath);
  if (!index) return std::unexpected("the list does not start the saver");
  auto moded = SetResource(std::move(text), kModeResource, "one");
  if (!moded) return moded;
  return SetResource(std::move(*moded), kSelectedResource, std::to_string(*index));
}

// The list as adding leaves it: the entry added, or the text as it was when the list starts the
// saver already.
std::expected<EditedSettings, std::string> AddEntry(std::string_view settings,
                                                    const ListedSaver& saver) {
  auto command = XscreensaverEntry(saver);
  if (!command) return std::unexpected(command.error());
  auto parsed = ParseSettings(settings);
  if (!parsed) return std::unexpected(parsed.error());
  std::string text(settings);
  if (!parsed->programs) {
    // The new list starts on a line of its own.
    if ((!text.empty() && !text.ends_with('\n')) || parsed->endsInContinuedLine)
      text.push_back('\n');
    text += std::string(kCreatedHeader) + MiddleLine(*command) + "\n";
    return EditedSettings{std::move(text), ListChange::Added};
  }
  const ProgramsList& list = *parsed->programs;
  if (IndexOf(list, saver.path)) return EditedSettings{std::move(text), ListChange::AlreadyListed};
  // The new entry goes last, so that the positions of the others ("selected") stay.
  const Line& last = list.lines.back();
  if (!list.endsAfterSeparator) {
    text.insert(last.end, "\\n\\\n" + LastLine(*command));
  } else if (list.lines.size() > 1 &&
             AllBlank(std::string_view(text).substr(last.start, last.end - last.start))) {
    // The blank line that closes the list stays last.
    text.insert(last.start, MiddleLine(*command));
  } else {
    text.insert(last.end, "\\\n" + LastLine(*command));
  }
  return EditedSettings{std::move(text), ListChange::Added};
}

}  // namespace

std::string ListLabel(std::string_view description) {
  std::string label;
  for (char c : description)
    if (!IsControl(static_cast<unsigned char>(c)) && c != '"' && c != '\\') label.push_back(c);
  return std::string(TrimBlanks(label));
}

std::expected<std::string, std::string> XscreensaverEntry(const ListedSaver& saver) {
  const std::string_view path = saver.path;
  if (!path.starts_with('/')) return std::unexpected("the saver's path is not absolute");
  bool plain = true;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    // The list is one line per entry and no shell separators; quotes and backslashes would
    // need escapes that xscreensaver's reading and the shell's would take apart differently.
    if (IsControl(byte) || std::strchr("\\'\";&", c) != nullptr)
      return std::unexpected(
          "xscreensaver's list cannot name a path with control characters, "
          "quotes, backslashes, \";\" or \"&\"");
    plain = plain && IsPlainInShell(byte);
  }
  const std::string label = ListLabel(saver.label);
  // Without a label before it, xscreensaver reads a first word with a colon as a visual name,
  // quoted or not.
  if (label.empty() && path.find(':') != kNone)
    return std::unexpected(
        "xscreensaver's list cannot name a path with a colon for a saver without a description");
  std::string command = (plain ? std::string(path) : "'" + std::string(path) + "'") + " --root";
  return label.empty() ? command : "\"" + label + "\"  " + command;
}

std::expected<EditedSettings, std::string> AddSaverToSettings(std::string_view settings,
                                                              const ListedSaver& saver,
                                                              Selection selection) {
  auto edited = AddEntry(settings, saver);
  if (!edited || selection == Selection::Join) return edited;
  auto selected = SelectSaver(std::move(edited->text), saver.path);
  if (!selected) return std::unexpected(selected.error());
  edited->text = std::move(*selected);
  return edited;
}

std::expected<EditedSettings, std::string> RemoveSaverFromSettings(std::string_view settings,
                                                                   std::string_view saverPath) {
  EditedSettings edited{std::string(settings), ListChange::NotListed};
  // One entry at a time from the end: a removal may take a byte of the line before.
  for (;;) {
    auto parsed = ParseSettings(edited.text);
    if (!parsed) return std::unexpected(parsed.error());
    if (!parsed->programs) break;
    const ProgramsList& list = *parsed->programs;
    const Entry* found = nullptr;
    for (const Entry& entry : list.entries)
      if (StartsSaver(entry.command, saverPath)) found = &entry;
    if (found == nullptr) {
      // An empty list as adding makes it goes, unless that would bring an earlier one back.
      if (edited.change == ListChange::Removed && parsed->programsResources == 1) {
        std::size_t start = list.lines.front().start;
        std::size_t end = list.lines.back().next;
        if (std::string_view(edited.text).substr(start, end - start) ==
            std::string(kCreatedHeader) + "\n")
          edited.text.erase(start, end - start);
      }
      break;
    }
    // "selected:" counts the entries: one taken out before the selected entry moves the
    // selection back, so that it names the same saver as before. A number beyond the list names
    // no saver and stays.
    auto removedIndex = static_cast<std::size_t>(found - list.entries.data());
    std::optional<std::size_t> selected = SelectedIndex(edited.text);
    Range range = RemovalRange(edited.text, list, *found);
    edited.text.erase(range.start, range.end - range.start);
    edited.change = ListChange::Removed;
    if (selected && removedIndex < *selected && *selected < list.entries.size()) {
      auto moved =
          SetResource(std::move(edited.text), kSelectedResource, std::to_string(*selected - 1));
      if (!moved) return std::unexpected(moved.error());
      edited.text = std::move(*moved);
    }
  }
  return edited;
}

std::expected<std::vector<std::string>, std::string> ListedPrograms(std::string_view settings) {
  auto parsed = ParseSettings(settings);
  if (!parsed) return std::unexpected(parsed.error());
  std::vector<std::string> programs;
  if (parsed->programs)
    for (Entry& entry : parsed->programs->entries)
      programs.push_back(std::move(entry.command));
  return programs;
}

std::expected<std::optional<std::string>, std::string> ResourceValue(std::string_view settings,
                                                                     std::string_view name) {
  auto parsed = ParseSettings(settings, name);
  if (!parsed) return std::unexpected(parsed.error());
  if (!parsed->wanted) return std::nullopt;
  const std::size_t start = parsed->wanted->valueStart;
  const std::size_t end = parsed->lines[parsed->wanted->lastLine].end;
  return std::string(TrimBlanks(settings.substr(start, end - start)));
}

std::expected<std::string, std::string> XscreensaverSettingsPath() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr || *user->pw_dir == '\0')
      return std::unexpected("there is no home directory (HOME is not set)");
    home = user->pw_dir;
  }
  return std::string(home) + "/.xscreensaver";
}

namespace {

// The first line of a file that EditSettingsFile makes: a file that holds just this line again was
// made by it, and nothing else was put there since.
constexpr std::string_view kMadeFileLine = "# Made by vistrel-tool install\n";
// How often the file is read and edited again when another program changed it meanwhile.
constexpr int kEditAttempts = 10;

// The settings file as it was read: the bytes and the identity that shows a later change.
struct SettingsSnapshot {
  bool exists = false;
  struct stat status {};
  std::string text;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether nobody changed, replaced, removed or made the file between the two readings.
bool Unchanged(const SettingsSnapshot& before, const SettingsSnapshot& now) {
  if (before.exists != now.exists) return false;
  if (!before.exists) return true;
  const struct stat& a = before.status;
  const struct stat& b = now.status;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mode == b.st_mode && SameTime(a.st_mtim, b.st_mtim) &&
         SameTime(a.st_ctim, b.st_ctim) && before.text == now.text;
}

std::string ErrnoFailure(std::string_view what, const std::string& path, int error) {
  return "cannot " + std::string(what) + " " + path + ": " + std::strerror(error);
}

// Reads the file target, named path in errors. The status comes first: a file replaced meanwhile
// reads as changed when it is checked again.
std::expected<SettingsSnapshot, std::string> ReadSettings(const std::string& path,
                                                          const std::string& target) {
  SettingsSnapshot snapshot;
  // A device or a pipe could block or never end: only a regular file is opened.
  if (::stat(target.c_str(), &snapshot.status) != 0) {
    if (errno == ENOENT) return snapshot;
    return std::unexpected(ErrnoFailure("read", path, errno));
  }
  if (!S_ISREG(snapshot.status.st_mode)) return std::unexpected(path + " is not a regular file");
  if (static_cast<std::size_t>(snapshot.status.st_size) > kMaxSettingsBytes)
    return std::unexpected(path + " is too large for a settings file");
  std::ifstream in(target, std::ios::binary);
  if (!in) return std::unexpected(ErrnoFailure("read", path, errno));
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::unexpected(ErrnoFailure("read", path, errno));
  snapshot.text = std::move(content).str();
  snapshot.exists = true;
  return snapshot;
}

}  // namespace

std::expected<ListChange, std::string> EditSettingsFile(
    const std::string& path, ListEdit edit, const ListedSaver& saver, Selection selection,
    const std::function<void()>& beforeReplace) {
  std::error_code error;
  std::string target = std::filesystem::absolute(path, error).string();
  if (error) return std::unexpected("cannot find " + path + ": " + error.message());
  struct stat st;
  bool isLink = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (isLink) {
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real) return std::unexpected(ErrnoFailure("follow the link", path, errno));
    target = real.get();
  }
  auto lock = platform::FolderLock::Take(std::filesystem::path(target).parent_path());
  if (!lock) return std::unexpected(ErrnoFailure("lock the folder of", path, lock.error()));
  mode_t mask = ::umask(0);
  ::umask(mask);
  for (int attempt = 0; attempt < kEditAttempts; ++attempt) {
    auto snapshot = ReadSettings(path, target);
    if (!snapshot) return std::unexpected(snapshot.error());
    const std::string original = snapshot->exists ? snapshot->text : std::string(kMadeFileLine);
    auto edited = edit == ListEdit::Add ? AddSaverToSettings(original, saver, selection)
                                        : RemoveSaverFromSettings(original, saver.path);
    if (!edited) return std::unexpected(path + ": " + edited.error());
    if (edited->text == original) return edited->change;
    // As with a profile, a file without its owner's write permission is not written, whoever
    // runs (root could write it, but its owner made it read-only).
    if (snapshot->exists && (snapshot->status.st_mode & S_IWUSR) == 0)
      return std::unexpected("cannot change " + path +
                             ": it is read-only, so it is left as it was");
    // A file that adding made and that holds nothing else any more is removed: there was none
    // before. Adding makes no link, nor what a link points to.
    const bool removeFile = !isLink && edited->text == kMadeFileLine;
    std::optional<platform::AtomicFile> replacement;
    if (!removeFile) {
      mode_t mode = snapshot->exists ? snapshot->status.st_mode & 07777 : 0666 & ~mask;
      auto file = platform::AtomicFile::Create(target, mode);
      if (!file) return std::unexpected(ErrnoFailure("write", path, file.error()));
      if (auto written = file->Write(edited->text); !written)
        return std::unexpected(ErrnoFailure("write", path, written.error()));
      // The bytes reach the disk before the check, so that little time passes from the check to
      // the rename.
      if (::fsync(file->Descriptor()) != 0)
        return std::unexpected(ErrnoFailure("write", path, errno));
      replacement = std::move(*file);
    }
    if (beforeReplace) beforeReplace();
    auto now = ReadSettings(path, target);
    if (!now) return std::unexpected(now.error());
    if (!Unchanged(*snapshot, *now)) continue;
    if (removeFile) {
      if (::unlink(target.c_str()) != 0)
        return std::unexpected(ErrnoFailure("remove", path, errno));
    } else if (auto committed = replacement->Commit(); !committed) {
      return std::unexpected(ErrnoFailure("write", path, committed.error()));
    }
    return edited->change;
  }
  return std::unexpected(path +
                         " was changed by another program each time it was edited; it "
                         "holds that program's change: try again");
}

}  // namespace vistrel
