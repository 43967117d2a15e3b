/*
 * Owns one kernel file handle and turns the kernel's error values into optionals, booleans and
 * error text. Open hands out an owner, Seek moves the file position, Read goes on from there, and
 * ReadAt joins the two. HFILE_ERROR also marks an owner that holds nothing.
 */
#include "data/internal/kernel_file.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace vistrel::internal {

namespace {

// Why OpenFile failed; EINVAL is its refusal of a pipe, a device or a socket.
std::string Reason(int error) {
  return error == EINVAL ? "not a regular file" : std::strerror(error);
}

}  // namespace

std::expected<KernelFile, std::string> KernelFile::Open(const std::string& path, win::UINT style) {
  win::OFSTRUCT info;
  win::HFILE file = win::OpenFile(path.c_str(), &info, style);
  if (file == win::HFILE_ERROR) return std::unexpected(path + ": " + Reason(info.nErrCode));
  return KernelFile(file);
}

KernelFile::KernelFile(KernelFile&& other) noexcept
    : file_(std::exchange(other.file_, win::HFILE_ERROR)) {}

KernelFile& KernelFile::operator=(KernelFile&& other) noexcept {
  // Without this test a self-move would close the file and leave the object empty.
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, win::HFILE_ERROR);
  }
  return *this;
}

KernelFile::~KernelFile() {
  Close();
}

void KernelFile::Close() {
  // The handle is replaced before the close, so a moved-from or already closed object closes
  // nothing.
  if (file_ != win::HFILE_ERROR) win::_lclose(std::exchange(file_, win::HFILE_ERROR));
}

std::optional<std::int64_t> KernelFile::Size() {
  win::LONG end = win::_llseek(file_, 0, win::FILE_END);
  if (end < 0) return std::nullopt;
  return end;
}

bool KernelFile::Seek(std::int64_t offset) {
  // Checked before the cast, which would cut a larger offset to a different position and move
  // there.
  if (offset < 0 || offset > std::numeric_limits<win::LONG>::max()) return false;
  return win::_llseek(file_, static_cast<win::LONG>(offset), win::FILE_BEGIN) == offset;
}

std::optional<std::size_t> KernelFile::Read(std::span<std::uint8_t> buffer) {
  win::UINT n = win::_lread(file_, buffer.data(), static_cast<win::UINT>(buffer.size()));
  if (n == win::kFileIoError) return std::nullopt;
  return n;
}

bool KernelFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer) {
  if (!Seek(offset)) return false;
  auto n = Read(buffer);
  // A short count means the file ended inside the range, which counts as failure here.
  return n && *n == buffer.size();
}

}  // namespace vistrel::internal
