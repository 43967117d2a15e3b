/*
 * Puts a saver's name and description into the two fixed-width fields of a setup program.
 * PatchSetupProgram first patches the program beside the maker in place, and only when that fails
 * as not writable does it write a patched copy into the saver's folder. Both attempts go through
 * WriteSetupProgram, which checks source and target, copies the source, overwrites the fields in
 * the copy and commits it. A failure travels up as a PatchError, which PatchMessage turns into the
 * text of the message box.
 */
#include "maker/setup_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/executable_image.h"
#include "data/setup_fields.h"
#include "maker/saver_writer.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_copy.h"
#include "platform/user/dialogs.h"
#include "state/app_state.h"

namespace vistrel {

namespace {

constexpr char kNotCreated[] = " - Setup was not created";

bool SameLetters(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal would otherwise read past the end
  // of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::unexpected<PatchError> Failed(PatchFailure failure, const std::string& path, int error = 0) {
  // An error of 0 leaves the reason empty; PatchMessage uses the reason for CannotWrite alone.
  return std::unexpected(PatchError{failure, path, error ? std::strerror(error) : ""});
}

// A setup program as it stands: a regular file with both fields at their widths.
struct FoundSetup {
  struct stat st {};
  ExecutableSection name;
  ExecutableSection description;
};

std::expected<FoundSetup, PatchError> FindSetupProgram(const std::string& path) {
  FoundSetup found;
  if (::stat(path.c_str(), &found.st) != 0) return Failed(PatchFailure::Missing, path, errno);
  // Tested before the file is read, since opening a FIFO could block.
  if (!S_ISREG(found.st.st_mode)) return Failed(PatchFailure::NotRegularFile, path);
  auto image = ReadExecutableImage(path);
  if (!image) return Failed(PatchFailure::NotSetupProgram, path);
  const ExecutableSection* name = image->Find(kSetupNameSection);
  const ExecutableSection* description = image->Find(kSetupDescriptionSection);
  // The widths must match exactly: WriteField writes the full width, so a narrower section would
  // have the bytes behind it overwritten.
  if (!name || !description || static_cast<std::size_t>(name->size) != kSetupNameWidth ||
      static_cast<std::size_t>(description->size) != kSetupDescriptionWidth)
    return Failed(PatchFailure::NotSetupProgram, path);
  // Copied by value, because the pointers come from image, which ends with this function.
  found.name = *name;
  found.description = *description;
  return found;
}

// Whether the file may be changed: it opens for writing, and it has write permission, which is
// its read-only mark also to a user whom the system lets write anything.
bool Writable(const std::string& path, const struct stat& st) {
  // 0222 covers the write bits of owner, group and others: mode 0555 gives 0 and is refused, 0644
  // gives 0200 and goes on to the open.
  if ((st.st_mode & 0222) == 0) return false;
  // Without O_CREAT or O_TRUNC this open is a pure test that leaves the content alone.
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A folder in which no file can be made or replaced says so with these.
bool FolderRefuses(int error) {
  // These become NotWritable, the one failure that sends PatchSetupProgram on to the saver's
  // folder; others, such as a full disk, end as CannotWrite.
  return error == EACCES || error == EPERM || error == EROFS;
}

// Writes value padded with blanks to width at offset.
std::expected<void, PatchError> WriteField(int fd, const std::string& path, std::int32_t offset,
                                           std::string_view value, std::size_t width) {
  std::string field(value);
  // resize would also cut a longer value, so WriteSetupProgram rules that out beforehand.
  field.resize(width, kSetupPadding);
  if (::pwrite(fd, field.data(), field.size(), offset) != static_cast<ssize_t>(field.size()))
    return Failed(PatchFailure::CannotWrite, path, errno ? errno : EIO);
  return {};
}

}  // namespace

std::string SetupProgramIn(const std::string& folder) {
  std::error_code error;
  // With the error code passed, a folder that cannot be opened gives an empty loop and so the
  // default name.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    // The name is returned as the folder spells it, for example "VISTRSET.EXE", so that the path
    // also works where case matters.
    if (SameLetters(name, kSetupProgramName)) return folder + name;
  }
  return folder + kSetupProgramName;
}

std::expected<void, PatchError> WriteSetupProgram(const std::string& source,
                                                  const std::string& target, std::string_view name,
                                                  std::string_view description) {
  // Checked before any file is touched.
  if (name.size() > kSetupNameWidth || description.size() > kSetupDescriptionWidth)
    return Failed(PatchFailure::TooLong, source);
  auto found = FindSetupProgram(source);
  if (!found) return std::unexpected(found.error());
  // The target, where it exists, must be a setup program that may be changed; it keeps its mode.
  mode_t mode = kSetupFileMode;
  // For a patch in place the source's findings are reused, so the file is not examined twice.
  auto existing = target == source ? found : FindSetupProgram(target);
  if (existing) {
    // The new bytes go into a copy, so the target's own permission has to be asked for here.
    if (!Writable(target, existing->st)) return Failed(PatchFailure::NotWritable, target);
    // 07777 keeps the permission, set-id and sticky bits and drops the file type.
    mode = existing->st.st_mode & 07777;
  } else if (existing.error().failure != PatchFailure::Missing) {
    return std::unexpected(existing.error());
  }

  // A copy with the two fields replaced takes the target's place only when whole.
  auto from = platform::ReadableFile::Open(source);
  // The failure is about the target, so the reason carries the source's name and the message shows
  // both.
  if (!from)
    return std::unexpected(
        PatchError{PatchFailure::CannotWrite, target, source + ": " + from.error()});
  auto patched = platform::AtomicFile::Create(target, mode);
  if (!patched)
    return Failed(
        FolderRefuses(patched.error()) ? PatchFailure::NotWritable : PatchFailure::CannotWrite,
        target, patched.error());
  auto copied = platform::CopyFileBytes(from->Descriptor(), patched->Descriptor(), from->Size());
  if (!copied) return Failed(PatchFailure::CannotWrite, target, copied.error().error);
  // Fewer bytes than the size taken at opening mean an incomplete copy, which must not be
  // committed.
  if (*copied != from->Size()) return Failed(PatchFailure::CannotWrite, target, EIO);
  int fd = patched->Descriptor();
  // The fields follow the copying, which would otherwise overwrite them; the source's offsets hold
  // because the copy has the same bytes.
  if (auto written = WriteField(fd, target, found->name.offset, name, kSetupNameWidth); !written)
    return written;
  if (auto written =
          WriteField(fd, target, found->description.offset, description, kSetupDescriptionWidth);
      !written)
    return written;
  // A return before this point leaves the target as it was.
  if (auto committed = patched->Commit(); !committed)
    return Failed(PatchFailure::CannotWrite, target, committed.error());
  return {};
}

std::string PatchMessage(const PatchError& error) {
  const std::string& path = error.path;
  switch (error.failure) {
    case PatchFailure::Missing:
      return "The file " + path + " was not found" + kNotCreated;
    case PatchFailure::NotRegularFile:
      return "The file " + path + " is not a regular file" + kNotCreated;
    case PatchFailure::NotWritable:
      return "The file " + path + " cannot be changed" + kNotCreated;
    case PatchFailure::NotSetupProgram:
      return "The file " + path + " is not a Vistrel setup program" + kNotCreated;
    case PatchFailure::TooLong:
      return "The saver's name does not fit the setup program " + path + kNotCreated;
    case PatchFailure::CannotWrite:
      break;
  }
  return "The file " + path + " could not be written (" + error.reason + ")" + kNotCreated;
}

SetupPatched PatchSetupProgram(const std::string& saverPath, const std::string& targetName,
                               const std::string& description) {
  std::string setupPath = SetupProgramIn(AppState().programDirectory);
  auto patched = WriteSetupProgram(setupPath, setupPath, targetName, description);
  if (patched) return {SetupPlace::BesideTheMaker, setupPath};
  if (patched.error().failure == PatchFailure::NotWritable) {
    // parent_path drops the separator that SetupProgramIn expects: "/a/new.scr" gives "/a", then
    // "/a/".
    std::string folder = std::filesystem::path(saverPath).parent_path().string() + "/";
    std::string besideSaver = SetupProgramIn(folder);
    // When the saver lies beside the maker, a second attempt would meet the same file, so the
    // first error stands.
    if (!SameFile(besideSaver, setupPath)) {
      patched = WriteSetupProgram(setupPath, besideSaver, targetName, description);
      if (patched) return {SetupPlace::BesideTheSaver, besideSaver};
    }
  }
  // This tells the error of the last attempt, so after a failed copy it is no longer the first
  // one.
  win::MessageBox(win::HWND{}, PatchMessage(patched.error()).c_str(), "", win::MB_OK);
  return {SetupPlace::Nowhere, ""};
}

}  // namespace vistrel
