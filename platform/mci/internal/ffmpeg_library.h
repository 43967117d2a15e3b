// FFmpeg's libraries, opened the first time a movie is: a program that plays no movie never
// loads them, nor the many libraries that they load in turn.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::mci {

// The functions of the libraries that the movie decoder calls, each under its own name.
#define VISTREL_FFMPEG_FUNCTIONS(F)         \
  F(avformat, avformat_open_input)          \
  F(avformat, avformat_find_stream_info)    \
  F(avformat, avformat_close_input)         \
  F(avformat, av_find_input_format)         \
  F(avformat, av_find_best_stream)          \
  F(avformat, av_read_frame)                \
  F(avformat, av_seek_frame)                \
  F(avcodec, avcodec_alloc_context3)        \
  F(avcodec, avcodec_free_context)          \
  F(avcodec, avcodec_parameters_to_context) \
  F(avcodec, avcodec_open2)                 \
  F(avcodec, avcodec_send_packet)           \
  F(avcodec, avcodec_receive_frame)         \
  F(avcodec, avcodec_flush_buffers)         \
  F(avcodec, av_packet_alloc)               \
  F(avcodec, av_packet_free)                \
  F(avcodec, av_packet_unref)               \
  F(avcodec, av_packet_get_side_data)       \
  F(avutil, av_frame_alloc)                 \
  F(avutil, av_frame_free)                  \
  F(avutil, av_frame_ref)                   \
  F(avutil, av_frame_unref)                 \
  F(avutil, av_log_set_level)               \
  F(avutil, av_rescale_q)                   \
  F(avutil, av_channel_layout_default)      \
  F(swscale, sws_getContext)                \
  F(swscale, sws_scale)                     \
  F(swscale, sws_freeContext)               \
  F(swresample, swr_alloc_set_opts2)        \
  F(swresample, swr_init)                   \
  F(swresample, swr_free)                   \
  F(swresample, swr_get_out_samples)        \
  F(swresample, swr_convert)

struct FfmpegLibrary {
#define VISTREL_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  VISTREL_FFMPEG_FUNCTIONS(VISTREL_FFMPEG_POINTER)
#undef VISTREL_FFMPEG_POINTER
};

// The libraries of the versions the program was built with, opened on the first call; nullptr
// when one of them or one of the functions cannot be had.
const FfmpegLibrary* OpenFfmpeg();

}  // namespace platform::mci
