/*
 * Rewrites two fixed-width text fields inside a setup executable and keeps its other bytes.
 * PatchSetupProgram finds the file by a case-blind search, hands it to PatchSetupFile and turns an
 * error into a message box. PatchSetupFile checks first and writes later: the value lengths, the
 * access to the file, then the two named sections and their sizes. Only then does it build a full
 * copy and overwrite the fields there, and a final commit puts that copy in place.
 */
#include "maker/setup_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "data/executable_image.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_copy.h"
#include "platform/user/dialogs.h"
#include "setup/setup_fields.h"

namespace vistrel {

namespace {

// std::equal is given no end for b, so the sizes must be found equal first or it could read past a
// shorter b. The casts are needed because std::tolower is undefined for negative char values.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::unexpected<PatchError> Failed(PatchFailure failure, int error = 0) {
  return std::unexpected(PatchError{failure, error ? std::strerror(error) : ""});
}

// Writes value padded with blanks to width at offset.
std::expected<void, PatchError> WriteField(int fd, std::int32_t offset, std::string_view value,
                                           std::size_t width) {
  std::string field(value);
  // resize both pads and cuts: a value longer than width would lose its end without an error, so
  // PatchSetupFile refuses it beforehand. With width 8, "abc" gets five padding characters, which
  // also cover what a longer earlier value left.
  field.resize(width, kSetupPadding);
  // pwrite takes its own offset, so it does not matter where the copy left the descriptor's
  // position. A short write counts as a failure too.
  if (::pwrite(fd, field.data(), field.size(), offset) != static_cast<ssize_t>(field.size()))
    return Failed(PatchFailure::CannotWrite, errno ? errno : EIO);
  return {};
}

std::string MessageFor(const PatchError& error, const std::string& path) {
  switch (error.failure) {
    case PatchFailure::CannotOpen:
      return "The file " + path + " was not found - Setup was not created";
    case PatchFailure::NotSetupProgram:
      return "The file " + path + " is not a Vistrel setup program - Setup was not created";
    case PatchFailure::TooLong:
      return "The saver's name does not fit the setup program " + path + " - Setup was not created";
    case PatchFailure::CannotWrite:
      break;
  }
  // Only this message shows error.reason; the system's text for a failed open stays in the
  // PatchError.
  return "The file " + path + " could not be written (" + error.reason +
         ") - Setup was not created";
}

}  // namespace

std::string SetupProgramIn(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    // The spelling found on disk is kept, so a file named VISTRSET.EXE is patched under that name.
    if (SameLetters(name, kSetupProgramName)) return folder + name;
  }
  // Also reached when the folder cannot be listed, since the error_code form then gives an empty
  // iteration; the open in PatchSetupFile decides whether the file is there.
  return folder + kSetupProgramName;
}

std::expected<void, PatchError> PatchSetupFile(const std::string& path, std::string_view name,
                                               std::string_view description) {
  // A value of exactly the field's width still fits and simply gets no padding.
  if (name.size() > kSetupNameWidth || description.size() > kSetupDescriptionWidth)
    return Failed(PatchFailure::TooLong);
  // The setup program must be there and open for writing, as a patch in place would need it.
  int writable = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writable < 0) return Failed(PatchFailure::CannotOpen, errno);
  struct stat st;
  // A file without write permission is read-only, also to a user whom the system lets write it.
  bool patchable = ::fstat(writable, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0;
  ::close(writable);
  // Past this line st is known to be filled in, which the mode of the copy below relies on.
  if (!patchable) return Failed(PatchFailure::CannotOpen);

  auto image = ReadExecutableImage(path);
  if (!image) return Failed(PatchFailure::NotSetupProgram);
  const ExecutableSection* nameField = image->Find(kSetupNameSection);
  const ExecutableSection* descriptionField = image->Find(kSetupDescriptionSection);
  // The sizes must match exactly, because WriteField writes the full width: in a narrower section
  // it would run into the bytes that follow.
  if (!nameField || !descriptionField ||
      static_cast<std::size_t>(nameField->size) != kSetupNameWidth ||
      static_cast<std::size_t>(descriptionField->size) != kSetupDescriptionWidth)
    return Failed(PatchFailure::NotSetupProgram);

  // A copy with the two fields replaced takes the file's place only when whole.
  auto source = platform::ReadableFile::Open(path);
  if (!source) return Failed(PatchFailure::CannotOpen);
  // The mask drops the file type and keeps the permission, set-ID and sticky bits, so the copy is
  // created with the mode of the file it replaces.
  auto patched = platform::AtomicFile::Create(path, st.st_mode & 07777);
  if (!patched) return Failed(PatchFailure::CannotWrite, patched.error());
  auto copied =
      platform::CopyFileBytes(source->Descriptor(), patched->Descriptor(), source->Size());
  if (!copied) return Failed(PatchFailure::CannotWrite, copied.error().error);
  // A copy that ended early, for instance because the file shrank meanwhile, must not be
  // committed: it would cut the program short.
  if (*copied != source->Size()) return Failed(PatchFailure::CannotWrite, EIO);
  // The fields go in after the bulk copy, which would otherwise put the old text back over them.
  if (auto written = WriteField(patched->Descriptor(), nameField->offset, name, kSetupNameWidth);
      !written)
    return written;
  if (auto written = WriteField(patched->Descriptor(), descriptionField->offset, description,
                                kSetupDescriptionWidth);
      !written)
    return written;
  // The returns above leave without this call, and path then still names the old file.
  if (auto committed = patched->Commit(); !committed)
    return Failed(PatchFailure::CannotWrite, committed.error());
  return {};
}

// A failure goes no further than the message box: nothing is returned, so a caller cannot tell
// whether the patch was made.
void PatchSetupProgram(const std::string& targetName, const std::string& description) {
  std::string setupPath = SetupProgramIn(AppState().programDirectory);
  auto patched = PatchSetupFile(setupPath, targetName, description);
  if (!patched)
    win::MessageBox(win::HWND{}, MessageFor(patched.error(), setupPath).c_str(), "", win::MB_OK);
}

}  // namespace vistrel
