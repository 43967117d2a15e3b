// Reading and writing whole files: a file written is complete or not there, and one that must
// not be replaced stays as it is, even when another program makes it meanwhile.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "photo/photo_import.h"
#include "platform/kernel/atomic_file.h"

namespace vistrel::photo {

namespace {

constexpr int kMostNames = 1000;

std::string Reason() {
  return std::strerror(errno);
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
  auto fail = [&](int code) -> std::expected<void, std::string> {
    if (code == EEXIST) return std::unexpected(path + " exists already");
    return std::unexpected("cannot write " + path + ": " + std::strerror(code));
  };
  auto file = platform::AtomicFile::Create(path, 0644);
  if (!file) return fail(file.error());
  auto written = file->Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (!written) return fail(written.error());
  auto committed =
      file->Commit(existing == Existing::Keep ? platform::AtomicFile::Existing::Keep
                                              : platform::AtomicFile::Existing::Replace);
  if (!committed) return fail(committed.error());
  return {};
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
