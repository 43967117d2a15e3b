/*
 * Works out from an ELF file's headers where the executable's own bytes end and which named
 * sections it holds. The file header is checked first, then the program headers, the section
 * headers and the section names. Table, segment and section ranges are tested against the file
 * size, and each accepted range can push the running end further. A failed check returns an error
 * text, never a partial image.
 */
#include "data/executable_image.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "data/internal/kernel_file.h"

namespace vistrel {

namespace {

using internal::KernelFile;

// Offsets and sizes are handed out as std::int32_t, so the end of the image has to fit one.
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

// ReadStruct copies these structures byte for byte, so their layout must match the file's.
static_assert(sizeof(Elf64_Ehdr) == 64 && sizeof(Elf64_Phdr) == 56 && sizeof(Elf64_Shdr) == 64);

std::unexpected<std::string> Damaged(const std::string& path, const std::string& why) {
  return std::unexpected(path + ": " + why);
}

// Whether [offset, offset + length) lies inside a file of size bytes.
bool InsideFile(std::uint64_t offset, std::uint64_t length, std::int64_t size) {
  auto fileSize = static_cast<std::uint64_t>(size);
  // Compared by subtraction, since offset + length could wrap around. In a file of 100 bytes,
  // offset 90 passes with length 10 and fails with length 11.
  return offset <= fileSize && length <= fileSize - offset;
}

template <class T>
bool ReadStruct(KernelFile& file, std::uint64_t offset, T& value) {
  return file.ReadAt(static_cast<std::int64_t>(offset),
                     {reinterpret_cast<std::uint8_t*>(&value), sizeof value});
}

// The NUL-terminated name at offset in the section name table, if it ends inside the table.
std::optional<std::string> SectionName(const std::vector<std::uint8_t>& names, std::size_t offset) {
  if (offset >= names.size()) return std::nullopt;
  auto end = std::find(names.begin() + static_cast<std::ptrdiff_t>(offset), names.end(), 0);
  if (end == names.end()) return std::nullopt;
  return std::string(names.begin() + static_cast<std::ptrdiff_t>(offset), end);
}

}  // namespace

// The pointer refers into sections and is valid until that vector changes or the image goes.
const ExecutableSection* ExecutableImage::Find(std::string_view name) const {
  auto found = std::ranges::find(sections, name, &ExecutableSection::name);
  return found == sections.end() ? nullptr : &*found;
}

std::expected<ExecutableImage, std::string> ReadExecutableImage(const std::string& path) {
  auto file = KernelFile::Open(path, win::OF_READ | win::OF_SHARE_DENY_NONE);
  if (!file) return std::unexpected(file.error());
  auto size = file->Size();
  if (!size) return Damaged(path, "its length cannot be read (larger than 2 GiB?)");

  Elf64_Ehdr header;
  if (!ReadStruct(*file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return Damaged(path, "no ELF header");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return Damaged(path, "not a 64-bit little-endian ELF file");
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr))
    return Damaged(path, "no section header table");
  if (header.e_phnum != 0 && header.e_phentsize != sizeof(Elf64_Phdr))
    return Damaged(path, "odd program header entries");

  std::uint64_t end = sizeof header;
  // Moves end to just behind an accepted range, never back: with end at 64, two program headers of
  // 56 bytes at offset 64 raise it to 176, and a later range ending at 100 leaves it there.
  auto extend = [&](std::uint64_t offset, std::uint64_t length) {
    if (!InsideFile(offset, length, *size)) return false;
    end = std::max(end, offset + length);
    return true;
  };
  if (!extend(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr)))
    return Damaged(path, "program header table outside the file");
  if (!extend(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    return Damaged(path, "section header table outside the file");

  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadStruct(*file, header.e_phoff + i * sizeof segment, segment) ||
        !extend(segment.p_offset, segment.p_filesz))
      return Damaged(path, "segment " + std::to_string(i) + " outside the file");
  }
  std::vector<Elf64_Shdr> headers(header.e_shnum);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    Elf64_Shdr& section = headers[i];
    // A NOBITS section, such as .bss, takes no bytes in the file, so its offset and size are
    // neither checked nor counted.
    if (!ReadStruct(*file, header.e_shoff + i * sizeof section, section) ||
        (section.sh_type != SHT_NOBITS && !extend(section.sh_offset, section.sh_size)))
      return Damaged(path, "section " + std::to_string(i) + " outside the file");
  }
  // Accepted ranges all end at or before end, so this one check covers the narrowing casts below.
  if (end > static_cast<std::uint64_t>(kMaxOffset)) return Damaged(path, "larger than 2 GiB");

  // The index comes from the file and is bounded before use. A NOBITS section is refused because
  // its size was not checked above and would otherwise decide how much memory is allocated.
  if (header.e_shstrndx >= headers.size() || headers[header.e_shstrndx].sh_type == SHT_NOBITS)
    return Damaged(path, "no section name table");
  const Elf64_Shdr& nameTable = headers[header.e_shstrndx];
  std::vector<std::uint8_t> names(nameTable.sh_size);  // inside the file, so below 2 GiB
  if (!file->ReadAt(static_cast<std::int64_t>(nameTable.sh_offset), names))
    return Damaged(path, "section name table unreadable");

  ExecutableImage image{.length = static_cast<std::int32_t>(end)};
  for (const Elf64_Shdr& section : headers) {
    auto name = SectionName(names, section.sh_name);
    // A name that starts or runs outside the table drops that section without failing the whole
    // file.
    if (!name || section.sh_type == SHT_NOBITS) continue;
    // Inside the file, so below 2 GiB as checked above.
    image.sections.push_back({std::move(*name), static_cast<std::int32_t>(section.sh_offset),
                              static_cast<std::int32_t>(section.sh_size)});
  }
  return image;
}

}  // namespace vistrel
