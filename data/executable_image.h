// What an executable's own ELF headers say about its file: where the file ends by them, and where
// its named sections lie. The saver file layout finds its regions this way, and the maker the
// fields of the setup program.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// A section with contents in the file.
struct ExecutableSection {
  std::string name;
  std::int32_t offset = 0;  // file offset
  std::int32_t size = 0;
};

struct ExecutableImage {
  // Where the last of the ELF header, the program and section header tables, the sections with
  // file contents and the segments ends: bytes behind it are not part of the executable.
  std::int32_t length = 0;
  std::vector<ExecutableSection> sections{};

  // The first section of that name; nullptr when there is none.
  const ExecutableSection* Find(std::string_view name) const;
};

// Reads the headers of the 64-bit little-endian ELF file at path; every table, section and
// segment must lie inside the file, which must be below 2 GiB. The error names the path and what
// is wrong.
std::expected<ExecutableImage, std::string> ReadExecutableImage(const std::string& path);

}  // namespace vistrel
