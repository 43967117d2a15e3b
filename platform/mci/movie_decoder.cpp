#include "platform/mci/internal/movie_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/mci/internal/avi_headers.h"
#include "platform/mci/internal/ffmpeg_library.h"

namespace platform::mci {

namespace {

// Frames larger than this are taken for damaged headers rather than decoded.
constexpr int kMaxSide = 4096;
// Decoding errors in a row after which the rest of the stream is given up.
constexpr int kMaxErrorsInARow = 64;

// The libraries, opened by StreamReader::Open before anything else here calls them.
const FfmpegLibrary& Av() {
  return *OpenFfmpeg();
}

struct FormatCloser {
  void operator()(AVFormatContext* f) const { Av().avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { Av().avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { Av().av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { Av().av_frame_free(&f); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { Av().sws_freeContext(s); }
};
struct ResamplerFreer {
  void operator()(SwrContext* s) const { Av().swr_free(&s); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// What a scaler converts: from a frame's size and format to a target size.
struct ScalerKey {
  int width = 0;
  int height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  int targetWidth = 0;
  int targetHeight = 0;
  bool operator==(const ScalerKey&) const = default;
};

FramePtr NewFrame() {
  return FramePtr(Av().av_frame_alloc());
}

// Whether a frame of the size can be decoded: a side longer than the largest is taken for a
// damaged header. A side of 0 is left to the decoder, which may find the size in the stream.
bool SaneFrameSize(std::int64_t width, std::int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide;
}

// Whether every frame size that the headers claim, and that the demuxer read for each video
// stream, can be decoded; checked before any decoder is opened on the file, so that none
// allocates a frame of an absurd size.
bool ClaimsSaneFrames(const std::string& path, const AVFormatContext& format) {
  for (ClaimedFrameSize size : ClaimedFrameSizes(path)) {
    if (!SaneFrameSize(size.width, size.height)) return false;
  }
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters& params = *format.streams[i]->codecpar;
    if (params.codec_type == AVMEDIA_TYPE_VIDEO && !SaneFrameSize(params.width, params.height)) {
      return false;
    }
  }
  return true;
}

// One stream of an AVI file with its decoder, read packet by packet.
class StreamReader {
 public:
  static std::expected<StreamReader, win::MCIERROR> Open(const std::string& path,
                                                         AVMediaType type) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(win::MCIERR_FILE_NOT_FOUND);
    if (!S_ISREG(info.st_mode)) return std::unexpected(win::MCIERR_INVALID_FILE);
    if (!OpenFfmpeg()) return std::unexpected(win::MCIERR_CANNOT_LOAD_DRIVER);
    win::MCIERROR unreadable =
        LooksLikeAvi(path) ? win::MCIERR_MOVIE_DAMAGED : win::MCIERR_INVALID_FILE;

    AVFormatContext* raw = nullptr;
    if (Av().avformat_open_input(&raw, path.c_str(), Av().av_find_input_format("avi"), nullptr) <
        0) {
      return std::unexpected(unreadable);
    }
    StreamReader reader;
    reader.format_.reset(raw);
    if (!ClaimsSaneFrames(path, *raw)) return std::unexpected(win::MCIERR_MOVIE_DAMAGED);
    if (Av().avformat_find_stream_info(raw, nullptr) < 0) return std::unexpected(unreadable);
    const AVCodec* codec = nullptr;
    int index = Av().av_find_best_stream(raw, type, -1, -1, &codec, 0);
    if (index == AVERROR_DECODER_NOT_FOUND) {
      return std::unexpected(win::MCIERR_MOVIE_UNSUPPORTED_CODEC);
    }
    if (index < 0) return std::unexpected(win::MCIERR_MOVIE_NO_VIDEO);
    reader.index_ = index;
    reader.stream_ = raw->streams[index];
    // The packets of the other streams are skipped in the file rather than read.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      if (static_cast<int>(i) != index) raw->streams[i]->discard = AVDISCARD_ALL;
    }
    reader.codec_.reset(Av().avcodec_alloc_context3(codec));
    reader.packet_.reset(Av().av_packet_alloc());
    if (!reader.codec_ || !reader.packet_) return std::unexpected(win::MCIERR_OUT_OF_MEMORY);
    if (Av().avcodec_parameters_to_context(reader.codec_.get(), reader.stream_->codecpar) < 0) {
      return std::unexpected(unreadable);
    }
    // One thread: the frames come out at once, and a saver has no use for more processors.
    reader.codec_->thread_count = 1;
    if (Av().avcodec_open2(reader.codec_.get(), codec, nullptr) < 0) {
      return std::unexpected(win::MCIERR_MOVIE_UNSUPPORTED_CODEC);
    }
    return reader;
  }

  // The next decoded frame of the stream; false at its end. The end of the file, or damaged
  // data that cannot be read past, drains the decoder of the frames it holds back.
  bool Read(AVFrame* frame) {
    int errors = 0;
    for (;;) {
      int r = Av().avcodec_receive_frame(codec_.get(), frame);
      if (r == 0) return true;
      if (r == AVERROR_EOF || draining_) return false;
      if (r != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) return false;
      if (Av().av_read_frame(format_.get(), packet_.get()) < 0) {
        Av().avcodec_send_packet(codec_.get(), nullptr);
        draining_ = true;
        continue;
      }
      if (packet_->stream_index == index_) {
        std::size_t size = 0;
        if (const std::uint8_t* palette =
                Av().av_packet_get_side_data(packet_.get(), AV_PKT_DATA_PALETTE, &size)) {
          palette_.assign(palette, palette + std::min<std::size_t>(size, AVPALETTE_SIZE));
        }
        if (Av().avcodec_send_packet(codec_.get(), packet_.get()) < 0 &&
            ++errors > kMaxErrorsInARow) {
          Av().av_packet_unref(packet_.get());
          return false;
        }
      }
      Av().av_packet_unref(packet_.get());
    }
  }

  // Back to the first packet, the decoder emptied; false when the file cannot seek.
  bool SeekToStart() {
    std::int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    if (Av().av_seek_frame(format_.get(), index_, start, AVSEEK_FLAG_BACKWARD) < 0) return false;
    Av().avcodec_flush_buffers(codec_.get());
    draining_ = false;
    return true;
  }

  AVStream* stream() const { return stream_; }
  AVCodecContext* codec() const { return codec_.get(); }
  // The palette the file gave with its packets, kept for the whole stream.
  std::vector<std::uint8_t>& palette() { return palette_; }

 private:
  StreamReader() = default;

  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> codec_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  AVStream* stream_ = nullptr;
  int index_ = -1;
  bool draining_ = false;
  std::vector<std::uint8_t> palette_;
};

// The packed formats of the old codecs (Cinepak, Microsoft Video 1, raw frames), converted at
// their own size by plain loops rather than the general converter, which takes longer over them
// than the decoders do.
bool IsPacked(AVPixelFormat format) {
  return format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGR24 ||
         format == AV_PIX_FMT_RGB555LE || format == AV_PIX_FMT_PAL8;
}

int BytesPerPixel(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
      return 3;
    case AV_PIX_FMT_RGB555LE:
      return 2;
    default:
      return 1;
  }
}

// One row of a packed format as screen pixels. The loops are vectorised by the compiler, also
// for the wider vector units where the processor has them.
__attribute__((target_clones("avx2", "default"))) void ConvertRow(
    AVPixelFormat format, const std::uint8_t* __restrict in,
    const std::uint32_t* __restrict colours, std::uint32_t* __restrict out, int width) {
  switch (format) {
    case AV_PIX_FMT_RGB24:
      for (int x = 0; x < width; ++x)
        out[x] = std::uint32_t{in[3 * x]} << 16 | std::uint32_t{in[3 * x + 1]} << 8 | in[3 * x + 2];
      break;
    case AV_PIX_FMT_BGR24:
      for (int x = 0; x < width; ++x)
        out[x] = std::uint32_t{in[3 * x + 2]} << 16 | std::uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
      break;
    case AV_PIX_FMT_RGB555LE:
      for (int x = 0; x < width; ++x) {
        std::uint32_t v = std::uint32_t{in[2 * x]} | std::uint32_t{in[2 * x + 1]} << 8;
        // Each 5-bit component spread over 8 bits, its top bits repeated below.
        std::uint32_t rgb = (v & 0x7C00) << 9 | (v & 0x03E0) << 6 | (v & 0x001F) << 3;
        out[x] = rgb | (rgb >> 5 & 0x070707);
      }
      break;
    default:
      for (int x = 0; x < width; ++x)
        out[x] = colours[in[x]];
      break;
  }
}

// The screen pixels of the last frame converted by the packed loops. A frame is converted again
// only in the rows where its source differs from that frame's, kept referenced so that no decoder
// writes over it: the old codecs leave most of a picture as it was.
class PackedPicture {
 public:
  // The frame at its own size into pixels (stride in pixels); false for a format that is not
  // packed, or palettised without a palette, and when memory ran out.
  bool Render(const AVFrame& frame, const std::uint8_t* palette, std::uint32_t* pixels,
              std::ptrdiff_t stride) {
    auto format = static_cast<AVPixelFormat>(frame.format);
    if (!shown_ || !IsPacked(format) || (format == AV_PIX_FMT_PAL8 && !palette)) return false;
    std::array<std::uint32_t, 256> colours{};
    if (format == AV_PIX_FMT_PAL8) {
      std::memcpy(colours.data(), palette, sizeof colours);
      for (std::uint32_t& c : colours)
        c &= 0xFFFFFFu;
    }
    const int width = frame.width, height = frame.height;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(format);
    bool comparable = shown_->buf[0] && shown_->format == frame.format && shown_->width == width &&
                      shown_->height == height && colours == colours_;
    bool same =
        comparable && shown_->data[0] == frame.data[0] && shown_->linesize[0] == frame.linesize[0];
    if (!comparable) {
      width_ = width;
      pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    for (int y = 0; y < height && !same; ++y) {
      const std::uint8_t* in = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
      const std::uint8_t* before =
          comparable ? shown_->data[0] + static_cast<std::ptrdiff_t>(y) * shown_->linesize[0]
                     : nullptr;
      if (!before || std::memcmp(in, before, rowBytes) != 0) {
        ConvertRow(format, in, colours.data(), Row(y), width);
      }
    }
    if (!same) {
      Av().av_frame_unref(shown_.get());
      if (Av().av_frame_ref(shown_.get(), &frame) < 0) Av().av_frame_unref(shown_.get());
      colours_ = colours;
    }
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + y * stride, Row(y), static_cast<std::size_t>(width) * sizeof *pixels);
    return true;
  }

 private:
  std::uint32_t* Row(int y) {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }

  FramePtr shown_ = NewFrame();
  int width_ = 0;
  std::array<std::uint32_t, 256> colours_{};
  std::vector<std::uint32_t> pixels_;
};

// The converter fills the unused fourth byte of its pixels; screen pixels keep it 0.
__attribute__((target_clones("avx2", "default"))) void ClearFourthBytes(std::uint32_t* pixels,
                                                                        int width, int height,
                                                                        std::ptrdiff_t stride) {
  for (int y = 0; y < height; ++y) {
    std::uint32_t* __restrict row = pixels + y * stride;
    for (int x = 0; x < width; ++x)
      row[x] &= 0xFFFFFFu;
  }
}

}  // namespace

// ---- Video -----------------------------------------------------------------------------------

struct VideoDecoder::State {
  State(std::string p, StreamReader r) : path(std::move(p)), reader(std::move(r)) {}

  std::string path;
  StreamReader reader;
  int width = 0;
  int height = 0;
  std::int64_t startPts = 0;
  bool haveOrigin = false;
  std::int64_t frameTicks = 1;  // one frame's duration in stream ticks, when the file gives none
  FramePtr next = NewFrame();
  FramePtr current = NewFrame();
  bool haveNext = false;
  bool haveCurrent = false;
  bool ended = false;
  std::int64_t nextPts = 0;  // of the frame after the last one read, where pts are missing
  std::uint32_t nextMs = 0;
  std::uint32_t currentMs = 0;
  std::uint32_t currentEndMs = 0;
  std::uint32_t nextEndMs = 0;
  // A palettised movie keeps the palette it started with: a frame that comes without one (after
  // the file was read afresh, say) is shown in it.
  std::array<std::uint8_t, AVPALETTE_SIZE> palette{};
  bool havePalette = false;
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  ScalerKey scalerKey;
  PackedPicture packed;

  std::uint32_t Ms(std::int64_t pts) const {
    std::int64_t ms =
        Av().av_rescale_q(pts - startPts, reader.stream()->time_base, AVRational{1, 1000});
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, INT32_MAX));
  }

  void ReadAhead() {
    if (haveNext || ended) return;
    if (!reader.Read(next.get())) {
      ended = true;
      return;
    }
    std::int64_t pts = next->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = nextPts;
    // The movie's time starts with its first frame: a decoder with delay may stamp that frame
    // one frame late.
    if (!haveOrigin) {
      startPts = pts;
      haveOrigin = true;
    }
    std::int64_t ticks = next->pkt_duration > 0 ? next->pkt_duration : frameTicks;
    nextPts = pts + ticks;
    // Times never go back, so that a frame is never due before the one shown.
    nextMs = std::max(Ms(pts), haveCurrent ? currentMs : 0u);
    nextEndMs = std::max(Ms(pts + ticks), nextMs);
    if (next->format == AV_PIX_FMT_PAL8) KeepPalette(*next);
    haveNext = true;
  }

  void KeepPalette(const AVFrame& frame) {
    const std::vector<std::uint8_t>& given = reader.palette();
    if (!given.empty()) {
      std::copy(given.begin(), given.end(), palette.begin());
      havePalette = true;
    } else if (!havePalette && frame.data[1]) {
      std::memcpy(palette.data(), frame.data[1], AVPALETTE_SIZE);
      havePalette = true;
    }
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

std::expected<std::unique_ptr<VideoDecoder>, win::MCIERROR> VideoDecoder::Open(
    const std::string& path) {
  auto reader = StreamReader::Open(path, AVMEDIA_TYPE_VIDEO);
  if (!reader) return std::unexpected(reader.error());
  const AVCodecParameters* params = reader->stream()->codecpar;
  if (params->width == 0 || params->height == 0 || !SaneFrameSize(params->width, params->height)) {
    return std::unexpected(win::MCIERR_MOVIE_DAMAGED);
  }
  auto state = std::make_unique<State>(path, std::move(*reader));
  AVStream* stream = state->reader.stream();
  state->width = params->width;
  state->height = params->height;
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    state->frameTicks =
        std::max<std::int64_t>(1, Av().av_rescale_q(1, av_inv_q(rate), stream->time_base));
  }
  if (!state->next || !state->current) return std::unexpected(win::MCIERR_OUT_OF_MEMORY);
  return std::make_unique<VideoDecoder>(std::move(state));
}

int VideoDecoder::width() const {
  return state_->width;
}
int VideoDecoder::height() const {
  return state_->height;
}

std::optional<std::uint32_t> VideoDecoder::NextFrameMs() {
  state_->ReadAhead();
  if (!state_->haveNext) return std::nullopt;
  return state_->nextMs;
}

void VideoDecoder::TakeNextFrame() {
  State& s = *state_;
  s.ReadAhead();
  if (!s.haveNext) return;
  std::swap(s.current, s.next);
  Av().av_frame_unref(s.next.get());
  s.haveNext = false;
  s.haveCurrent = true;
  s.currentMs = s.nextMs;
  s.currentEndMs = s.nextEndMs;
}

bool VideoDecoder::HaveCurrentFrame() const {
  return state_->haveCurrent;
}

std::uint32_t VideoDecoder::CurrentEndMs() const {
  return state_->currentEndMs;
}

void VideoDecoder::Render(std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) {
  State& s = *state_;
  if (!s.haveCurrent || width <= 0 || height <= 0) return;
  const AVFrame& frame = *s.current;
  auto format = static_cast<AVPixelFormat>(frame.format);
  if (width == frame.width && height == frame.height &&
      s.packed.Render(frame, s.havePalette ? s.palette.data() : frame.data[1], pixels, stride)) {
    return;
  }
  // The scaler is made again only when the conversion changes: the library's own cache takes
  // some formats (the full-range ones of Motion JPEG) for a change every time.
  ScalerKey key{frame.width, frame.height, format, width, height};
  if (!s.scaler || !(key == s.scalerKey)) {
    // Whole multiples of the size (the zoom by 2) double pixels, as the old drivers did.
    bool multiple = width % frame.width == 0 && height % frame.height == 0;
    int flags = multiple ? SWS_POINT : SWS_BILINEAR;
    s.scaler.reset(Av().sws_getContext(frame.width, frame.height, format, width, height,
                                       AV_PIX_FMT_BGR0, flags, nullptr, nullptr, nullptr));
    s.scalerKey = key;
  }
  if (!s.scaler) return;
  const std::uint8_t* source[4] = {frame.data[0], frame.data[1], frame.data[2], frame.data[3]};
  if (format == AV_PIX_FMT_PAL8 && s.havePalette) source[1] = s.palette.data();
  std::uint8_t* target[4] = {reinterpret_cast<std::uint8_t*>(pixels), nullptr, nullptr, nullptr};
  int targetStride[4] = {static_cast<int>(stride * 4), 0, 0, 0};
  Av().sws_scale(s.scaler.get(), source, frame.linesize, 0, frame.height, target, targetStride);
  ClearFourthBytes(pixels, width, height, stride);
}

std::expected<void, win::MCIERROR> VideoDecoder::Rewind() {
  State& s = *state_;
  // A file that cannot seek (one cut short before its index, say) is read afresh. The palette
  // stays, as after a seek the file gives it no more.
  if (!s.reader.SeekToStart()) {
    auto reader = StreamReader::Open(s.path, AVMEDIA_TYPE_VIDEO);
    if (!reader) return std::unexpected(reader.error());
    s.reader = std::move(*reader);
  }
  Av().av_frame_unref(s.next.get());
  Av().av_frame_unref(s.current.get());
  s.haveNext = s.haveCurrent = s.ended = s.haveOrigin = false;
  s.nextPts = s.startPts = 0;
  s.nextMs = s.currentMs = s.currentEndMs = s.nextEndMs = 0;
  return {};
}

// ---- Sound -----------------------------------------------------------------------------------

struct SoundDecoder::State {
  State(std::string p, StreamReader r) : path(std::move(p)), reader(std::move(r)) {}

  std::string path;
  StreamReader reader;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler;
  FramePtr frame = NewFrame();
  int rate = 0;
  int channels = 0;
};

SoundDecoder::SoundDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
SoundDecoder::~SoundDecoder() = default;

namespace {

// A resampler from the stream's own format to 16-bit samples at its own rate and channels.
std::unique_ptr<SwrContext, ResamplerFreer> MakeResampler(AVCodecContext& codec, int channels) {
  AVChannelLayout out;
  Av().av_channel_layout_default(&out, channels);
  SwrContext* raw = nullptr;
  if (Av().swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, codec.sample_rate, &codec.ch_layout,
                               codec.sample_fmt, codec.sample_rate, 0, nullptr) < 0 ||
      Av().swr_init(raw) < 0) {
    Av().swr_free(&raw);
    return nullptr;
  }
  return std::unique_ptr<SwrContext, ResamplerFreer>(raw);
}

}  // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const std::string& path) {
  auto reader = StreamReader::Open(path, AVMEDIA_TYPE_AUDIO);
  if (!reader) return nullptr;
  AVCodecContext& codec = *reader->codec();
  int channels = std::clamp(codec.ch_layout.nb_channels, 1, 2);
  if (codec.sample_rate <= 0 || codec.ch_layout.nb_channels <= 0) return nullptr;
  auto resampler = MakeResampler(codec, channels);
  if (!resampler) return nullptr;
  auto state = std::make_unique<State>(path, std::move(*reader));
  state->resampler = std::move(resampler);
  state->rate = codec.sample_rate;
  state->channels = channels;
  if (!state->frame) return nullptr;
  return std::make_unique<SoundDecoder>(std::move(state));
}

int SoundDecoder::sampleRate() const {
  return state_->rate;
}
int SoundDecoder::channels() const {
  return state_->channels;
}

bool SoundDecoder::Decode(std::vector<std::int16_t>& samples, std::size_t frames) {
  State& s = *state_;
  std::size_t wanted = samples.size() + frames * static_cast<std::size_t>(s.channels);
  while (samples.size() < wanted) {
    if (!s.reader.Read(s.frame.get())) return false;
    int room = Av().swr_get_out_samples(s.resampler.get(), s.frame->nb_samples);
    if (room <= 0) continue;
    std::size_t at = samples.size();
    samples.resize(at + static_cast<std::size_t>(room) * static_cast<std::size_t>(s.channels));
    auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
    int got = Av().swr_convert(s.resampler.get(), &out, room,
                               const_cast<const std::uint8_t**>(s.frame->extended_data),
                               s.frame->nb_samples);
    samples.resize(at + static_cast<std::size_t>(std::max(got, 0)) *
                            static_cast<std::size_t>(s.channels));
    Av().av_frame_unref(s.frame.get());
  }
  return true;
}

bool SoundDecoder::Rewind() {
  State& s = *state_;
  if (s.reader.SeekToStart()) return true;
  auto reader = StreamReader::Open(s.path, AVMEDIA_TYPE_AUDIO);
  if (!reader) return false;
  auto resampler = MakeResampler(*reader->codec(), s.channels);
  if (!resampler) return false;
  s.reader = std::move(*reader);
  s.resampler = std::move(resampler);
  return true;
}

}  // namespace platform::mci
