// Files as OpenFile and the _l functions see them: descriptors kept in the handle table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/kernel/internal/descriptor.h"
#include "platform/kernel/kernel.h"

namespace win {
namespace {

using internal::FileDescriptor;

// The access mode is a number in the low two bits, not a set of flags, so it is masked out and
// compared whole.
constexpr UINT kAccessMask = 0x0003;
// What OF_EXIST and OF_DELETE return: non-null, and never a handle of the table.
constexpr HFILE kNoOpenFile{1};

// What a file handle stands for in the handle table. It owns the descriptor, which lives as long
// as this object.
class OpenedFile final : public HandleObject {
 public:
  explicit OpenedFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  int Fd() const { return fd_.Get(); }

 private:
  FileDescriptor fd_;
};

// Gives -1 for a handle the table does not know, including kNoOpenFile, so the _l functions need
// just one check.
int DescriptorOf(HFILE file) {
  auto* opened = HandleTable::Get().Find<OpenedFile>(file);
  return opened ? opened->Fd() : -1;
}

// Puts the current directory before a relative name without resolving "." or "..": "a.txt" in
// /home becomes /home/a.txt. If the directory cannot be read, the name stays relative. fileName
// must not be null.
std::string FullPath(const char* fileName) {
  if (fileName[0] == '/') return fileName;
  char directory[PATH_MAX];
  if (!::getcwd(directory, sizeof directory)) return fileName;
  std::string path = directory;
  // In the root directory getcwd already ends in a slash.
  if (path.back() != '/') path += '/';
  return path + fileName;
}

int OpenFlags(UINT style) {
  UINT access = style & kAccessMask;
  int flags = O_CLOEXEC;
  if (style & OF_CREATE) {
    // Creating needs write access, so a style that asks only for reading still opens for writing
    // here.
    flags |= O_CREAT | O_TRUNC | (access == OF_READWRITE ? O_RDWR : O_WRONLY);
  } else {
    flags |= access == OF_READWRITE ? O_RDWR : access == OF_WRITE ? O_WRONLY : O_RDONLY;
  }
  return flags;
}

// Returns the error handle so that callers can record the error and return in one expression.
HFILE Fail(OFSTRUCT* info, int error) {
  info->nErrCode = static_cast<WORD>(error);
  return HFILE_ERROR;
}

}  // namespace

HFILE OpenFile(const char* fileName, OFSTRUCT* info, UINT style) {
  OFSTRUCT unused;
  // Lets the rest of the function fill in info without testing for null.
  if (!info) info = &unused;
  info->nErrCode = 0;
  info->szPathName[0] = '\0';
  if (!fileName || !*fileName) return Fail(info, ENOENT);
  std::string path = FullPath(fileName);
  // The stored path is cut to fit the structure. The calls below use fileName itself, so a long
  // path still works. It is stored before they run and is therefore set even when they fail.
  std::size_t length = std::min(path.size(), sizeof info->szPathName - 1);
  std::memcpy(info->szPathName, path.data(), length);
  info->szPathName[length] = '\0';

  // Deleting and testing return before anything is opened, and deletion wins if both flags are
  // set. Neither leaves a handle to close.
  if (style & OF_DELETE) {
    return ::unlink(fileName) == 0 ? kNoOpenFile : Fail(info, errno);
  }
  if (style & OF_EXIST) {
    struct stat st;
    if (::stat(fileName, &st) != 0) return Fail(info, errno);
    // A directory does not count as an existing file.
    return S_ISDIR(st.st_mode) ? Fail(info, EISDIR) : kNoOpenFile;
  }
  auto fd = internal::OpenRegularFile(fileName, OpenFlags(style), 0644);
  if (!fd) return Fail(info, fd.error());
  HFILE file =
      HandleTable::Get().Add<HandleKind::File>(std::make_unique<OpenedFile>(std::move(*fd)));
  return file ? file : Fail(info, EMFILE);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  int fd = DescriptorOf(file);
  if (fd < 0) return -1;
  int whence;
  switch (origin) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      return -1;
  }
  off_t position = ::lseek(fd, offset, whence);
  // A LONG cannot express positions past 2147483647, so they are answered as failure.
  if (position < 0 || position > INT32_MAX) return -1;
  return static_cast<LONG>(position);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
  int fd = DescriptorOf(file);
  // A null buffer is accepted only when there is nothing to transfer.
  if (fd < 0 || (!buffer && count > 0)) return kFileIoError;
  auto n = internal::ReadAll(fd, buffer, count);
  return n ? static_cast<UINT>(*n) : kFileIoError;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
  int fd = DescriptorOf(file);
  if (fd < 0 || (!buffer && count > 0)) return kFileIoError;
  // All or nothing: a write that fails partway reports the error value, not the number of bytes
  // that got through.
  return internal::WriteAll(fd, buffer, count) ? count : kFileIoError;
}

HFILE _lclose(HFILE file) {
  HandleTable::Get().Remove(file);
  return HFILE_ERROR;
}

}  // namespace win
