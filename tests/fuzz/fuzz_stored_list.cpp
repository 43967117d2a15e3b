// Reads arbitrary bytes as a saver file: its ELF layout, and with two fixed layouts (the
// reference build's offsets, and a compact one with the header records at offset 0) its header
// records, description and stored list. Nothing may be read outside the file, and the list
// keeps to 50 entries of at most 255 characters.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/saver_file_layout.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

constexpr vistrel::LayoutOffsets kLayouts[] = {
    {.imageLength = 103680, .descriptionField = 3116, .headerRecords = 3296},
    {.imageLength = 72, .descriptionField = 16, .headerRecords = 0},
};

void CheckList(const std::string& path, std::int32_t listOffset) {
  auto list = vistrel::ReadStoredList(path, listOffset);
  Require(list.has_value());
  Require(list->entryCount >= 0 && list->entryCount <= vistrel::kMaxEntries);
  for (int i = 0; i <= vistrel::kMaxEntries; ++i) {
    Require(list->imageList[i].size() <= vistrel::kMaxEntryLength);
    Require(i <= list->entryCount || list->imageList[i].empty());
  }
}

// The input lives in a memory file, named through /proc like any other path.
const std::string& InputPath(int& fd) {
  static const std::string path = [&fd] {
    fd = ::memfd_create("saver", 0);
    Require(fd >= 0);
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int fd = -1;
  const std::string& path = InputPath(fd);
  Require(::ftruncate(fd, 0) == 0);
  Require(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

  if (auto layout = vistrel::ReadLayoutOffsets(path)) {
    auto fileSize = static_cast<std::int64_t>(size);
    Require(layout->imageLength <= fileSize);
    Require(layout->descriptionField >= 0 &&
            layout->descriptionField + std::int64_t{vistrel::kDescriptionFieldSize} <=
                layout->imageLength);
    Require(layout->headerRecords >= 0 && layout->headerRecords % 4 == 0 &&
            layout->headerRecords + 16 <= layout->imageLength);
  }
  for (const vistrel::LayoutOffsets& layout : kLayouts) {
    if (auto description = vistrel::ReadDescription(path, layout))
      Require(description->size() <= vistrel::kMaxDescriptionLength);
    if (auto records = vistrel::ReadHeaderRecords(path, layout))
      CheckList(path, records->listOffset);
  }
  return 0;
}
