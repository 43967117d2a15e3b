// The processor time the movie device takes to play each corpus movie headless from start to
// end (on the virtual clock, so the time is the decoding and drawing alone), beside the time
// `ffmpeg -i FILE -f null -` takes to decode the same file, run in the same process now. Prints
// the medians of a few runs and their ratios. The movies last only seconds, so each run plays the
// movie a hundred times, and ffmpeg decodes it as often (-stream_loop 99), less its own
// start-up (the CPU of `ffmpeg -version`, which loads the same libraries). The target is at
// most 1.3.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/mci/mci.h"

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr int kPlays = 100;
constexpr double kTarget = 1.3;
const char* const kMovies[] = {
    "cinepak_160x120.avi",
    "cinepak_320x240_pcm16.avi",
    "msvideo1_160x120.avi",
    "msvideo1_320x240_pcm8.avi",
    "raw_bgr24_160x120_bottomup.avi",
    "raw_bgr24_160x120_topdown.avi",
    "raw_pal8_160x120_bottomup.avi",
    "mjpeg_320x240.avi",
    "xvid_320x240_bframes.avi",
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool notified = false;

win::LRESULT WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  if (message == win::MM_MCINOTIFY) notified = true;
  return win::DefWindowProc(hwnd, message, wParam, lParam);
}

// The plays of the movie in a window of its size on a 640x480 headless screen; the CPU seconds.
double PlayRepeatedly(const std::string& path) {
  double start = CpuSeconds();
  win::HWND window = win::CreateWindowEx(0, "MovieBench", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0,
                                         1, 1, win::HWND{}, 0, 0, nullptr);
  win::MCI_ANIM_OPEN_PARMS open;
  open.lpstrDeviceType = "avivideo";
  open.lpstrElementName = path.c_str();
  open.hWndParent = window;
  if (win::mciSendCommand(0, win::MCI_OPEN,
                          win::MCI_OPEN_TYPE | win::MCI_OPEN_ELEMENT | win::MCI_ANIM_OPEN_PARENT,
                          &open) != 0) {
    std::fprintf(stderr, "movie_cpu: %s does not open\n", path.c_str());
    return 0;
  }
  win::MCI_ANIM_RECT_PARMS where;
  win::mciSendCommand(open.wDeviceID, win::MCI_WHERE, win::MCI_ANIM_WHERE_SOURCE, &where);
  win::MoveWindow(window, 0, 0, where.rc.right, where.rc.bottom, win::TRUE);
  for (int play = 0; play < kPlays; ++play) {
    if (play > 0)
      win::mciSendCommand(open.wDeviceID, win::MCI_SEEK, win::MCI_SEEK_TO_START, nullptr);
    win::MCI_PLAY_PARMS parms;
    parms.dwCallback = static_cast<win::DWORD>(win::HandleParam(window));
    notified = false;
    win::mciSendCommand(open.wDeviceID, win::MCI_PLAY, win::MCI_NOTIFY, &parms);
    win::MSG m;
    while (!notified) {
      while (win::PeekMessage(&m, win::HWND{}, 0, 0, win::PM_REMOVE))
        win::DispatchMessage(&m);
      if (!notified) platform::WaitForWork();
    }
  }
  win::mciSendCommand(open.wDeviceID, win::MCI_CLOSE, 0, nullptr);
  win::DestroyWindow(window);
  return CpuSeconds() - start;
}

// The CPU seconds (user and system, every thread) of one ffmpeg run with the arguments.
double FfmpegOnce(std::vector<std::string> args) {
  args.insert(args.begin(), "ffmpeg");
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "ffmpeg", &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetBackend(std::make_unique<platform::HeadlessBackend>(
      platform::ScreenFormat{640, 480, 32}, std::vector<platform::ScriptAction>{}));
  win::WNDCLASS windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.lpszClassName = "MovieBench";
  win::RegisterClass(&windowClass);
  bool allWithin = true;
  // The movies named on the command line, or every one.
  std::vector<const char*> movies(argv + 1, argv + argc);
  if (movies.empty()) movies.assign(std::begin(kMovies), std::end(kMovies));
  for (const char* movie : movies) {
    std::string path = std::string(VISTREL_CORPUS_DIR "/avi/") + movie;
    std::vector<double> ours, theirs, startUp;
    for (int run = 0; run < kRuns; ++run) {
      ours.push_back(PlayRepeatedly(path));
      theirs.push_back(FfmpegOnce({"-nostdin", "-hide_banner", "-loglevel", "error", "-stream_loop",
                                   std::to_string(kPlays - 1), "-i", path, "-f", "null", "-"}));
      startUp.push_back(FfmpegOnce({"-version"}));
    }
    double o = Median(ours), t = Median(theirs), s = Median(startUp);
    if (t <= 0 || s < 0) {
      std::printf("%-32s played in %.1f ms of CPU; ffmpeg could not be run\n", movie, o * 1e3);
      continue;
    }
    double decoding = t - s;
    // Where ffmpeg's decoding is smaller than the spread of its start-up, there is no ratio.
    auto [fewest, most] = std::minmax_element(startUp.begin(), startUp.end());
    if (decoding <= *most - *fewest) {
      std::printf(
          "%-32s %d plays: %6.1f ms of CPU; ffmpeg -f null %6.1f ms, its decoding lost in "
          "the spread of its start-up (%.1f ms): no ratio\n",
          movie, kPlays, o * 1e3, t * 1e3, (*most - *fewest) * 1e3);
      continue;
    }
    allWithin = allWithin && o / decoding <= kTarget;
    std::printf(
        "%-32s %d plays: %6.1f ms of CPU; ffmpeg -f null %6.1f ms, %6.1f ms less its "
        "start-up: ratio %.2f (target at most %.1f)\n",
        movie, kPlays, o * 1e3, t * 1e3, decoding * 1e3, o / decoding, kTarget);
  }
  std::printf("%s\n", allWithin ? "every movie within the target" : "some movie above the target");
  return 0;
}
