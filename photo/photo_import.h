// Photos brought in as pictures the saver shows: a PNG, JPEG, WebP or BMP file becomes a classic
// BMP (40-byte header) of at most 200,000 pixels, upright, in 24 bits or in 8 bits with a palette
// of its own.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::photo {

// What a file holds, told by its first bytes.
enum class FileKind { Bmp, Png, Jpeg, Webp, Unknown };
FileKind KindOfBytes(std::span<const std::uint8_t> bytes);
// The kind of the file at path; Unknown when it cannot be read.
FileKind KindOfFile(const std::string& path);
// "a PNG picture", "a JPEG picture", ...
std::string_view KindName(FileKind kind);

// The colours of the BMP made.
enum class Colors { TrueColor, Palette256 };

// The BMP file made of the picture in bytes, or why it cannot be made.
std::expected<std::vector<std::uint8_t>, std::string> ConvertToBmp(
    std::span<const std::uint8_t> bytes, Colors colors);

// The whole file at path, or why it cannot be read.
std::expected<std::vector<std::uint8_t>, std::string> ReadWholeFile(const std::string& path);

// Whether writing a file may replace one of the same name.
enum class Existing { Keep, Replace };
// Writes bytes as the file at path, whole or not at all; with Existing::Keep a file already
// there stays as it is and the write fails.
std::expected<void, std::string> WriteFile(const std::string& path,
                                           std::span<const std::uint8_t> bytes, Existing existing);
// Writes bytes into folder (made when missing) as stem + ".bmp", or stem + "-2.bmp" and so on
// when that name is taken; returns the path written.
std::expected<std::string, std::string> WriteBmpUnderFreeName(const std::string& folder,
                                                              const std::string& stem,
                                                              std::span<const std::uint8_t> bytes);

}  // namespace vistrel::photo
