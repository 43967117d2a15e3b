// A file opened through the kernel's OpenFile, closed again when its owner goes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "platform/kernel/kernel.h"

namespace vistrel::internal {

inline constexpr std::size_t kCopyBlockSize = 4096;

class KernelFile {
 public:
  // style: OF_READ, OF_READWRITE, OF_CREATE ... The error names the path and the reason.
  static std::expected<KernelFile, std::string> Open(const std::string& path, win::UINT style);

  KernelFile(KernelFile&& other) noexcept;
  KernelFile& operator=(KernelFile&& other) noexcept;
  KernelFile(const KernelFile&) = delete;
  KernelFile& operator=(const KernelFile&) = delete;
  ~KernelFile();

  // The length of the file (which leaves the position at its end), or nothing.
  std::optional<std::int64_t> Size();
  bool Seek(std::int64_t offset);
  // Bytes read, fewer than asked only at the end of the file; nothing on an error.
  std::optional<std::size_t> Read(std::span<std::uint8_t> buffer);
  // Exactly buffer.size() bytes at offset; false when the file holds fewer.
  bool ReadAt(std::int64_t offset, std::span<std::uint8_t> buffer);

 private:
  explicit KernelFile(win::HFILE file) : file_(file) {}
  void Close();

  win::HFILE file_;
};

}  // namespace vistrel::internal
