// A fresh directory for one test, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace vistrel::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(std::string_view name) const;
  // Writes bytes to the file name and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The whole file; empty when it cannot be read.
  std::string Read(std::string_view name) const;

 private:
  std::string root_;
};

// The whole file at path; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace vistrel::testing
