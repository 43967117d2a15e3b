// The language run time's typed files: a file seen as a sequence of records of one type, with
// positions counted in records. The saver file layout reads and writes its header records as a
// file of 4-byte integers and its description and list as a file of bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>

namespace platform {

enum class FileAccess { ReadOnly, ReadWrite };

class TypedFileBase {
 public:
  TypedFileBase(TypedFileBase&& other) noexcept;
  TypedFileBase& operator=(TypedFileBase&& other) noexcept;
  TypedFileBase(const TypedFileBase&) = delete;
  TypedFileBase& operator=(const TypedFileBase&) = delete;
  ~TypedFileBase();

  bool IsOpen() const { return fd_ >= 0; }

 protected:
  TypedFileBase(int fd, std::size_t recordSize) : fd_(fd), recordSize_(recordSize) {}
  static std::expected<int, std::string> OpenDescriptor(const std::string& path, FileAccess access);
  bool SeekRecord(std::int64_t record);
  bool ReadRecord(void* record);
  bool WriteRecord(const void* record);

 private:
  int fd_ = -1;
  std::size_t recordSize_ = 1;
};

// Records are T's bytes in file order (little-endian on this platform).
template <class T>
requires std::is_trivially_copyable_v<T>
class TypedFile : public TypedFileBase {
 public:
  // Opens an existing regular file, never waiting on a pipe or device (which it refuses); the
  // error names the path and the reason.
  static std::expected<TypedFile, std::string> Open(const std::string& path, FileAccess access) {
    auto fd = OpenDescriptor(path, access);
    if (!fd) return std::unexpected(fd.error());
    return TypedFile(*fd);
  }
  // Positions at record n (0-based); false on failure.
  bool Seek(std::int64_t record) { return SeekRecord(record); }
  // The next record, or nothing at the end of the file or on an error.
  std::optional<T> Read() {
    T value;
    if (!ReadRecord(&value)) return std::nullopt;
    return value;
  }
  bool Write(const T& value) { return WriteRecord(&value); }

 private:
  explicit TypedFile(int fd) : TypedFileBase(fd, sizeof(T)) {}
};

using RecordFile = TypedFile<std::int32_t>;
using ByteFile = TypedFile<std::uint8_t>;

}  // namespace platform
