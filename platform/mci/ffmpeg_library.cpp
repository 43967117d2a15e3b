#include "platform/mci/internal/ffmpeg_library.h"

#include <dlfcn.h>

#include <optional>

namespace platform::mci {

namespace {

// The libraries by the names of the major versions whose headers the program was built with, so
// that their structures are the ones the program knows.
struct Handles {
  void* avformat = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW);
  void* avcodec = dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW);
  void* avutil = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW);
  void* swscale = dlopen("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW);
  void* swresample =
      dlopen("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), RTLD_NOW);
};

// The libraries stay loaded once opened: the process may hold their objects until it ends.
std::optional<FfmpegLibrary> Load() {
  Handles handles;
  FfmpegLibrary library;
  bool complete = true;
#define VISTREL_FFMPEG_BIND(lib, name)                                                             \
  library.name =                                                                                   \
      handles.lib ? reinterpret_cast<decltype(library.name)>(dlsym(handles.lib, #name)) : nullptr; \
  complete = complete && library.name != nullptr;
  VISTREL_FFMPEG_FUNCTIONS(VISTREL_FFMPEG_BIND)
#undef VISTREL_FFMPEG_BIND
  if (!complete) return std::nullopt;
  // The device tells its troubles through its error codes, never on standard error.
  library.av_log_set_level(AV_LOG_QUIET);
  return library;
}

}  // namespace

const FfmpegLibrary* OpenFfmpeg() {
  static const std::optional<FfmpegLibrary> library = Load();
  return library ? &*library : nullptr;
}

}  // namespace platform::mci
