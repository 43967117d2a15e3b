// Reading and writing whole files: a file written is complete or not there, and one that must
// not be replaced stays as it is, even when another program makes it meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "photo/photo_import.h"

namespace vistrel::photo {

namespace {

constexpr int kMostNames = 1000;

std::string Reason() {
  return std::strerror(errno);
}

// Writes bytes into a new temporary file beside path; returns its name.
std::expected<std::string, std::string> WriteTemporary(const std::string& path,
                                                       std::span<const std::uint8_t> bytes) {
  std::string temporary = path + ".partXXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected("cannot write " + path + ": " + Reason());
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  std::string error = done < bytes.size() ? Reason() : "";
  ::fchmod(fd, 0644);
  if (::close(fd) != 0 && error.empty()) error = Reason();
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return std::unexpected("cannot write " + path + ": " + error);
  }
  return temporary;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path + ": " + Reason());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path);
  return bytes;
}

std::expected<void, std::string> WriteFile(const std::string& path,
                                           std::span<const std::uint8_t> bytes, Existing existing) {
  auto temporary = WriteTemporary(path, bytes);
  if (!temporary) return std::unexpected(temporary.error());
  // A link is made only where no file is; a rename replaces one.
  int result = existing == Existing::Keep ? ::link(temporary->c_str(), path.c_str())
                                          : ::rename(temporary->c_str(), path.c_str());
  int code = result != 0 ? errno : 0;
  if (existing == Existing::Keep || result != 0) ::unlink(temporary->c_str());
  if (result == 0) return {};
  if (code == EEXIST) return std::unexpected(path + " exists already");
  return std::unexpected("cannot write " + path + ": " + std::strerror(code));
}

std::expected<std::string, std::string> WriteBmpUnderFreeName(const std::string& folder,
                                                              const std::string& stem,
                                                              std::span<const std::uint8_t> bytes) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected("cannot make the folder " + folder + ": " + error.message());
  for (int n = 1; n <= kMostNames; ++n) {
    std::string path =
        folder + "/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".bmp";
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) continue;
    auto written = WriteFile(path, bytes, Existing::Keep);
    if (written) return path;
    // Another program took the name in the meantime: the next one is tried.
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(written.error());
  }
  return std::unexpected("no free name for " + stem + ".bmp in " + folder);
}

}  // namespace vistrel::photo
