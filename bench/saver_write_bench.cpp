// Writing a saver that stores ten 5 MB pictures through the one writing path of the maker, against
// copy_file_range of the finished saver's bytes into a new file and an fsync, in the same run.
// Counters, each the median of the runs: write_ms, copy_ms, and speed = copy_ms / write_ms (the
// target is at least 0.8). Both write a new file each time. The pictures are made here, in a
// scratch folder under TMPDIR (or /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "maker/saver_writer.h"

namespace vistrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPictures = 10;
constexpr int kWidth = 1024, kHeight = 1706;  // 24 bits: 5,240,886 bytes with the headers
constexpr char kMaker[] = VISTREL_BINARY_DIR "/vistrel.scr";

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <class T>
void Put(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 24-bit picture of random pixels.
std::string Picture(std::mt19937& random) {
  const std::uint32_t bits = kWidth * 3 * kHeight;
  std::string bytes = "BM";
  Put<std::uint32_t>(bytes, 54 + bits);
  Put<std::uint32_t>(bytes, 0);
  Put<std::uint32_t>(bytes, 54);
  for (std::uint32_t field : {40u, std::uint32_t{kWidth}, std::uint32_t{kHeight}})
    Put(bytes, field);
  Put<std::uint16_t>(bytes, 1);
  Put<std::uint16_t>(bytes, 24);
  for (std::uint32_t field : {0u, bits, 2835u, 2835u, 0u, 0u})
    Put(bytes, field);
  bytes.resize(54 + bits);
  for (std::size_t i = 54; i < bytes.size(); i += 4) {
    std::uint32_t pixel = random();
    std::memcpy(bytes.data() + i, &pixel, std::min<std::size_t>(4, bytes.size() - i));
  }
  return bytes;
}

// The baseline: the bytes of source into a new file by copy_file_range, then an fsync.
bool CopyWithFsync(const std::string& source, const std::string& target) {
  int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool copied = from >= 0 && to >= 0;
  while (copied) {
    ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
    if (n <= 0) {
      copied = n == 0;
      break;
    }
  }
  copied = copied && ::fsync(to) == 0;
  if (from >= 0) ::close(from);
  if (to >= 0) ::close(to);
  return copied;
}

void BM_WriteSaverStoringTenPictures(benchmark::State& state) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistrel-bench-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no scratch folder");
    return;
  }
  auto layout = ReadLayoutOffsets(kMaker);
  if (!layout) {
    state.SkipWithError(layout.error().c_str());
    return;
  }
  NewSaverFile saver{.maker = kMaker,
                     .layout = *layout,
                     .target = folder + "/stored.scr",
                     .storeFiles = StoreFiles::Yes,
                     .description = "Ten pictures"};
  std::mt19937 random(1);
  for (int i = 1; i <= kPictures; ++i) {
    std::string path = folder + "/picture" + std::to_string(i) + ".bmp";
    std::string bytes = Picture(random);
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    saver.imageList[i] = path + ",0,0,0,5,10,Flip";
  }
  saver.entryCount = kPictures;

  std::vector<double> writes, copies;
  const std::string copyPath = folder + "/copy.scr";
  for (auto _ : state) {
    // Both write a new file, and start from a clean disk: freeing an older file's blocks, or
    // writing back the pictures, would be timed with whichever comes first.
    std::filesystem::remove(saver.target);
    std::filesystem::remove(copyPath);
    ::sync();
    auto start = Clock::now();
    auto written = WriteSaverFile(saver);
    auto between = Clock::now();
    bool copied = written && CopyWithFsync(saver.target, copyPath);
    auto end = Clock::now();
    if (!written || !copied) {
      state.SkipWithError(written ? "the copy failed" : written.error().c_str());
      break;
    }
    writes.push_back(Milliseconds(between - start));
    copies.push_back(Milliseconds(end - between));
  }
  if (!writes.empty()) {
    double write = Median(writes), copy = Median(copies);
    state.counters["write_ms"] = write;
    state.counters["copy_ms"] = copy;
    state.counters["speed"] = copy / write;
    state.counters["saver_MB"] =
        static_cast<double>(std::filesystem::file_size(saver.target)) / (1 << 20);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteSaverStoringTenPictures)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistrel
