/*
 * Gives a test its own directory under TMPDIR, or /tmp when that is unset or empty, and moves
 * whole files in and out of it as raw bytes.
 */
#include "tests/data/scratch_directory.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vistrel::testing {

ScratchDirectory::ScratchDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistrel-test-XXXXXX";
  // mkdtemp replaces the X characters inside pattern itself, so the real name is known only after
  // this call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
  root_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // With an error code remove_all reports a failure instead of throwing, which would end the
  // program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDirectory::Path(std::string_view name) const {
  return root_ + "/" + std::string(name);
}

std::string ScratchDirectory::Write(std::string_view name, std::string_view bytes) const {
  std::string path = Path(name);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // its path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ScratchDirectory::Read(std::string_view name) const {
  return ReadWholeFile(Path(name));
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vistrel::testing
