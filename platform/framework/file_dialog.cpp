/*
 * Runs the dialog for opening or saving a file. SetupWindow splits the path in the caller's buffer
 * into a folder and a name or pattern; Show then reads a folder and Fill puts it in the two lists.
 * Ok goes through CanClose, which either moves to another folder or pattern and keeps the dialog
 * open, or leaves a full path in chosen_ that Ok copies back to the buffer. The folder shown, the
 * patterns and the default extension persist between these steps, and folderRows_ gives the path
 * behind each row of the folder list.
 */
#include "platform/framework/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <expected>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/commdlg/file_dialog_template.h"
#include "platform/user/internal/control_base.h"

namespace framework {

namespace fs = std::filesystem;

namespace {

// Posted at set-up, so that a folder that cannot be read is reported once the dialog is shown.
constexpr UINT kShowReport = win::WM_USER + 100;

char Lower(char c) {
  // std::tolower is undefined for negative values, which a plain char above 127 may have.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, Lower, Lower);
}

// Case-insensitive order, ties broken by the bytes so that "CAT.BMP" and "cat.bmp" always come
// in the same order.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  if (EqualIgnoringCase(a, b)) return a < b;
  return std::ranges::lexicographical_compare(a, b, {}, Lower, Lower);
}

std::string Trim(std::string_view s) {
  // Only spaces are trimmed; text made of nothing else gives an empty string.
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool HasWildcards(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// '*' stands for any run of characters and '?' for one; letters match without regard to case.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // The last '*' met, and the place in the name where its run currently ends. On a mismatch the
  // run grows by one character and matching restarts after the '*'. For "*.bmp" and "a.b.bmp", the
  // first '.' and 'b' match, 'm' fails against '.', and the run grows until it covers "a.b".
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // Stars left at the end of the pattern match an empty run.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// A name without a dot matches as if it ended in one, so that "*.*" lists every file.
bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name) {
  return std::ranges::any_of(patterns, [&](const std::string& pattern) {
    return Matches(pattern, name) || (!name.contains('.') && Matches(pattern, name + "."));
  });
}

// ".ext" of a pattern "*.ext"; empty for any other pattern.
std::string PatternExtension(std::string_view pattern) {
  // "*.bmp" gives ".bmp"; "*.", "*.b?p" and "*.tar.gz" give nothing.
  if (!pattern.starts_with("*.") || pattern.size() == 2) return {};
  std::string_view extension = pattern.substr(1);
  if (HasWildcards(extension) || extension.find('.', 1) != std::string_view::npos) return {};
  return std::string(extension);
}

// A folder's path in one spelling: normal, without a separator at its end.
fs::path FolderPath(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  // A normal path keeps a separator at its end: "/a/b/" has no file name, and its parent path is
  // "/a/b". The root is left alone.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// What the user typed, as a full path: relative to the folder shown.
fs::path FullPath(const fs::path& folder, const std::string& typed) {
  return (typed.starts_with('/') ? fs::path(typed) : folder / typed).lexically_normal();
}

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  // A path that cannot be examined counts as no folder.
  return fs::is_directory(path, ignored);
}

bool IsFile(const fs::path& path) {
  std::error_code ignored;
  // Anything that exists and is not a folder counts as a file.
  return fs::exists(path, ignored) && !fs::is_directory(path, ignored);
}

struct Listing {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// The files matching the patterns and the subfolders, each sorted; hidden (dot) names are left
// out. The error says why the folder cannot be read.
std::expected<Listing, std::string> ReadFolder(const fs::path& folder,
                                               const std::vector<std::string>& patterns) {
  std::error_code error;
  Listing listing;
  // The error_code forms keep a failing folder from throwing. An error part of the way through
  // ends the loop, and the entries read so far are discarded below.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with('.')) continue;
    std::error_code ignored;
    // Folders are listed whatever the patterns say, so the user can always move on through them.
    if (it->is_directory(ignored)) {
      listing.folders.push_back(std::move(name));
    } else if (MatchesAny(patterns, name)) {
      listing.files.push_back(std::move(name));
    }
  }
  if (error) return std::unexpected(error.message());
  std::ranges::sort(listing.files, LessIgnoringCase);
  std::ranges::sort(listing.folders, LessIgnoringCase);
  return listing;
}

// The path as it fits the control: leading folders give way to "/..." until the rest fits,
// and the last folder is always shown.
std::string FittedPath(HWND control, const std::string& path) {
  win::RECT client;
  win::GetClientRect(control, &client);
  win::internal::ClientDC dc(control);
  auto font = win::HandleFromParam<win::HFONT>(
      static_cast<win::WPARAM>(win::SendMessage(control, win::WM_GETFONT, 0, 0)));
  // Widths must be measured in the control's own font, or the shortened text would not fit as
  // shown.
  win::internal::FontSelection selection(dc.get(), font);
  auto fits = [&](const std::string& text) {
    win::SIZE size;
    win::GetTextExtentPoint(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx <= client.right;
  };
  std::string shown = path;
  // Each step cuts at the next separator: "/home/user/art" becomes "/.../user/art", then
  // "/.../art". After the last separator the text stays, even if it is still too wide.
  for (std::size_t cut = path.find('/', 1); !fits(shown) && cut != std::string::npos;
       cut = path.find('/', cut + 1)) {
    shown = "/..." + path.substr(cut);
  }
  return shown;
}

std::string WindowText(HWND hwnd) {
  // One character more than the text, for the terminator that GetWindowText writes.
  std::string text(static_cast<std::size_t>(win::GetWindowTextLength(hwnd)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      win::GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string NoSuchFolder(const fs::path& folder) {
  return folder.string() +
         "\nThis folder does not exist.\nPlease verify the correct path was given.";
}

const char* TemplateName() {
  const char* name = platform::commdlg::FileDialogTemplate();
  // The name becomes a std::string, which cannot be made from null.
  return name ? name : "";
}

}  // namespace

// A null buffer gets capacity 0. CanClose then finds every path too long, so Ok never reaches its
// copy into the buffer.
FileDialog::FileDialog(Window* parent, Kind kind, char* buffer, std::size_t capacity)
    : Dialog(parent, TemplateName()),
      kind_(kind),
      buffer_(buffer),
      capacity_(buffer ? capacity : 0),
      files_(*this, kFilesId),
      folders_(*this, kFoldersId) {
  OnCommand(kFilesId, [this](Message& msg) {
    win::WORD code = win::HIWORD(msg.wParam);
    if (code != win::LBN_SELCHANGE && code != win::LBN_DBLCLK) return;
    int row = files_.GetSelIndex();
    if (row < 0) return;
    SetFileNameText(files_.GetString(row));
    // The name is already in the edit field, from which the OK handling reads it.
    if (code == win::LBN_DBLCLK) {
      win::SendMessage(hwnd(), win::WM_COMMAND, win::MAKEWPARAM(win::IDOK, win::BN_CLICKED), 0);
    }
  });
  OnCommand(kFoldersId, [this](Message& msg) {
    int row = folders_.GetSelIndex();
    if (win::HIWORD(msg.wParam) == win::LBN_DBLCLK && row >= 0) {
      Show(folderRows_[static_cast<std::size_t>(row)], Report::Now);
    }
  });
  OnMessage(kShowReport, [this](Message&) {
    // The text is taken out before the message box runs, so messages handled meanwhile do not find
    // it again.
    if (!pendingReport_.empty()) Tell(std::exchange(pendingReport_, {}));
  });
}

void FileDialog::SetupWindow() {
  Dialog::SetupWindow();
  win::SetWindowText(hwnd(), kind_ == Kind::Open ? "File Open" : "File Save As");
  // The length is bounded by the capacity, so a buffer without a terminator is not read past its
  // end.
  std::string initial = Trim(buffer_ ? std::string(buffer_, strnlen(buffer_, capacity_)) : "");
  std::error_code error;
  fs::path workingDirectory = fs::current_path(error);
  if (error) workingDirectory = "/";
  fs::path start = FullPath(workingDirectory, initial);
  fs::path folder = start;
  std::string name;
  // "art/cat.bmp" in working directory "/home" gives folder "/home/art" and name "cat.bmp", so the
  // pattern becomes "*.bmp". An empty text or an existing folder leaves the name empty, and the
  // pattern is "*.*".
  if (!initial.empty() && !IsFolder(start)) {
    folder = start.parent_path();
    name = start.filename().string();
  }
  if (HasWildcards(name)) {
    SetPatterns(name);
  } else {
    // A file name shows the files with its extension, which is also the default one.
    std::string extension = fs::path(name).extension().string();
    SetPatterns(extension.size() > 1 ? "*" + extension : "*.*");
  }
  folder = FolderPath(folder);
  // Climbs to the nearest folder that exists; the root is its own parent, which ends the loop.
  while (!IsFolder(folder) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  SetFileNameText(name.empty() ? patternText_ : name);
  // The dialog is not on screen yet, so a failure is reported by a posted message.
  Show(folder, Report::Later);
}

// Splits the text at semicolons: "*.bmp; *.jpg" gives two patterns, and empty pieces are dropped.
// Only the first pattern can set the default extension; with "*.*" the earlier one stays in force.
void FileDialog::SetPatterns(const std::string& text) {
  patternText_ = text;
  patterns_.clear();
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(';', start), text.size());
    if (std::string pattern = Trim(std::string_view(text).substr(start, end - start));
        !pattern.empty()) {
      patterns_.push_back(std::move(pattern));
    }
    // With no further semicolon, end is the size, so start passes it and the loop ends.
    start = end + 1;
  }
  if (!patterns_.empty()) {
    if (std::string extension = PatternExtension(patterns_.front()); !extension.empty()) {
      defaultExtension_ = extension;
    }
  }
}

// A folder that cannot be read is reported, and the dialog stays in the folder it showed; when
// that is the folder itself (or there is none yet), its lists are left empty.
void FileDialog::Show(const fs::path& folder, Report report) {
  auto listing = ReadFolder(folder, patterns_);
  if (!listing) {
    std::string text = folder.string() + "\nThis folder cannot be read: " + listing.error() + ".";
    if (report == Report::Now) {
      Tell(text);
    } else {
      pendingReport_ = text;
      win::PostMessage(hwnd(), kShowReport, 0, 0);
    }
    // There is no other folder to fall back on, either at first show or when the current folder is
    // read again.
    if (folder_.empty() || folder == folder_) {
      folder_ = folder;
      listing = Listing{};
    } else {
      // Read again instead of keeping the old rows, because CanClose may have changed the patterns
      // before calling.
      listing = ReadFolder(folder_, patterns_);
      if (!listing) listing = Listing{};
    }
  } else {
    folder_ = folder;
  }
  // The folder argument may refer to an element of folderRows_, which Fill clears, so it must not
  // be used after this call.
  Fill(listing->files, listing->folders);
  // Selects the whole file name, so that typing replaces it.
  win::SendDlgItemMessage(hwnd(), kFileNameId, win::EM_SETSEL, 0, -1);
}

void FileDialog::Fill(const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
  files_.ClearList();
  for (const std::string& file : files)
    files_.AddString(file);
  folders_.ClearList();
  folderRows_.clear();
  // The root has no parent row. Each AddString is paired with a push to folderRows_, because a
  // row's index is used to find its path; the list must therefore keep the order of insertion.
  if (folder_ != folder_.root_path()) {
    folders_.AddString("[..]");
    folderRows_.push_back(FolderPath(folder_.parent_path()));
  }
  for (const std::string& name : folders) {
    folders_.AddString("[" + name + "]");
    folderRows_.push_back(folder_ / name);
  }
  HWND path = win::GetDlgItem(hwnd(), kFolderPathId);
  win::SetWindowText(path, FittedPath(path, folder_.string()).c_str());
}

// True only when chosen_ holds a path that Ok can copy. A folder or a pattern is acted on here and
// answered with false, so calling this can change what the dialog shows or bring up a message.
bool FileDialog::CanClose() {
  std::string typed = Trim(FileNameText());
  if (typed.empty()) return false;
  fs::path target = FullPath(folder_, typed);
  bool isFolder = IsFolder(target);
  if (isFolder || HasWildcards(target.filename().string())) {
    fs::path folder = FolderPath(isFolder ? target : target.parent_path());
    if (!IsFolder(folder)) {
      Tell(NoSuchFolder(folder));
      return false;
    }
    // The patterns must be in place before Show, which filters the files by them. Only the last
    // part of the path is taken as a pattern.
    if (!isFolder) SetPatterns(target.filename().string());
    SetFileNameText(patternText_);
    Show(folder, Report::Now);
    return false;
  }
  fs::path folder = FolderPath(target.parent_path());
  if (!IsFolder(folder)) {
    Tell(NoSuchFolder(folder));
    return false;
  }
  fs::path file = Completed(target);
  chosen_ = file.string();
  // Completing the name can itself produce a folder: "art" with ".bmp" may name a folder
  // "art.bmp".
  if (IsFolder(file)) {
    Show(file, Report::Now);
    return false;
  }
  // Saving accepts a name that does not exist yet; only its folder must.
  if (kind_ == Kind::Open && !IsFile(file)) {
    Tell(chosen_ +
         "\nCannot find this file.\nPlease verify the correct path and file name was given.");
    return false;
  }
  // One place goes to the terminator, so a capacity of 260 takes at most 259 characters.
  if (chosen_.size() + 1 > capacity_) {
    std::size_t most = capacity_ ? capacity_ - 1 : 0;
    Tell(chosen_ + "\nThis path is too long: it has " + std::to_string(chosen_.size()) +
         " characters, and at most " + std::to_string(most) +
         " can be used here.\nPlease choose a shorter file name or folder.");
    return false;
  }
  return true;
}

// The name with the default extension. On a file system that tells case apart, an existing file
// whose extension differs only in case is the one meant, since the list shows it under the
// pattern.
fs::path FileDialog::Completed(const fs::path& target) const {
  // A name with any extension is taken as typed.
  if (defaultExtension_.empty() || target.has_extension()) return target;
  fs::path completed = target;
  completed += defaultExtension_;
  // The exact spelling comes first. Failing that, "cat" with default ".bmp" finds "cat.BMP"; the
  // stem itself must match in case.
  if (IsFile(completed)) return completed;
  std::vector<std::string> sameStem;
  std::error_code error;
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& entry = it->path();
    if (entry.stem() == target.filename() &&
        EqualIgnoringCase(entry.extension().string(), defaultExtension_) && IsFile(entry)) {
      sameStem.push_back(entry.filename().string());
    }
  }
  if (!sameStem.empty()) {
    // Directory order is not fixed, so the least name is taken to make the choice the same every
    // time.
    return target.parent_path() / std::ranges::min(sameStem, LessIgnoringCase);
  }
  // A file without an extension is opened only when no completed name exists. Otherwise the
  // completed name is returned even if missing, and CanClose reports it for opening.
  if (kind_ == Kind::Open && IsFile(target)) return target;
  return completed;
}

void FileDialog::Ok(Message&) {
  // With the focus in the folder list, OK opens the selected folder instead of ending the dialog.
  if (win::GetFocus() == folders_.hwnd() && folders_.GetSelIndex() >= 0) {
    Show(folderRows_[static_cast<std::size_t>(folders_.GetSelIndex())], Report::Now);
    return;
  }
  if (!CanClose()) return;
  // CanClose has just checked that the path and its terminator fit.
  std::memcpy(buffer_, chosen_.c_str(), chosen_.size() + 1);
  if (IsModal()) {
    win::EndDialog(hwnd(), win::IDOK);
  } else {
    // Destroys the window directly, since closing through CloseWindow would ask CanClose a second
    // time.
    Destroy();
  }
}

std::string FileDialog::FileNameText() const {
  return WindowText(win::GetDlgItem(hwnd(), kFileNameId));
}

void FileDialog::SetFileNameText(const std::string& text) {
  win::SetDlgItemText(hwnd(), kFileNameId, text.c_str());
}

void FileDialog::Tell(const std::string& text) {
  // The box takes its title from the dialog's own caption.
  win::MessageBox(hwnd(), text.c_str(), WindowText(hwnd()).c_str(),
                  win::MB_OK | win::MB_ICONEXCLAMATION);
}

}  // namespace framework
