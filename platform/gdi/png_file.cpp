/*
 * Encodes a surface as an 8-bit RGB PNG, one row at a time. WritePng opens the target, sets up
 * libpng's two structures, unpacks each row of pixels into a byte buffer for libpng to write, then
 * flushes the stream. Errors that libpng or the system reports come back as a message naming the
 * path. The stream and libpng's state belong to local objects, so each return releases them.
 */
#include "platform/gdi/internal/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace win::internal {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct WriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Either pointer may still be null after a setup that stopped halfway; libpng accepts that.
  ~WriteState() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

std::expected<void, std::string> WritePng(const Surface& surface, const std::string& path) {
  // Checked before fopen, whose "wb" would already have emptied an existing file.
  if (surface.width <= 0 || surface.height <= 0) {
    return std::unexpected("cannot write " + path + ": the picture is empty");
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return std::unexpected("cannot write " + path + ": " + std::strerror(errno));
  WriteState state;
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!state.png) return std::unexpected("cannot write " + path + ": out of memory");
  state.info = png_create_info_struct(state.png);
  if (!state.info) return std::unexpected("cannot write " + path + ": out of memory");
  std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * 3);
  // libpng reports errors by jumping back here; nothing with a destructor lives between.
  if (setjmp(png_jmpbuf(state.png))) return std::unexpected("cannot write " + path);
  png_init_io(state.png, file.get());
  png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(surface.width),
               static_cast<png_uint_32>(surface.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state.png, state.info);
  for (int y = 0; y < surface.height; ++y) {
    const std::uint32_t* in = surface.Row(y);
    for (int x = 0; x < surface.width; ++x) {
      // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the casts drop the rest:
      // 0x00112233 gives the bytes 11, 22, 33 in hex.
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(in[x] >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(in[x]);
    }
    png_write_row(state.png, row.data());
  }
  png_write_end(state.png, nullptr);
  // The last bytes may still be in the stdio buffer, so a full disk can show only here; FileCloser
  // ignores the result of fclose.
  if (std::fflush(file.get()) != 0) {
    return std::unexpected("cannot write " + path + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace win::internal
