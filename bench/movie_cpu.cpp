// The processor time the movie device takes to play each corpus movie headless from start to
// end (on the virtual clock, so the time is the decoding and drawing alone), beside the time
// `ffmpeg -i FILE -f null -` takes to decode the same file, run in the same process now. Prints
// the medians of a few runs and their ratios. The movies last only seconds, so each run plays the
// movie a hundred times, and ffmpeg decodes it as often (-stream_loop 99); on each side the
// time of a single play is taken away, so that loading, opening the file and making windows or
// filters count on neither. The target is at most 1.3 against `ffmpeg -f null`. Beside it stands
// the ratio against ffmpeg doing no more than the device does headless: the pictures alone (-an:
// no sound is played headless) on one thread (-threads 1), which takes out the sound ffmpeg
// decodes and the CPU its decoding threads spend on waiting for each other.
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
#include "platform/user/host_input.h"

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
double PlayRepeatedly(const std::string& path, int plays) {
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
  for (int play = 0; play < plays; ++play) {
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

// The medians of a hundred plays and of one, a few runs each: the time of the 99 further plays,
// with the start-up (loading, opening the file, making windows or filters) taken away; and the
// spread of the single plays, within which a time tells nothing.
struct Plays {
  double seconds = 0;
  double spread = 0;
  bool ran = true;
};

template <typename Run>
Plays MeasurePlays(Run run) {
  std::vector<double> many, one;
  for (int i = 0; i < kRuns; ++i) {
    many.push_back(run(kPlays));
    one.push_back(run(1));
  }
  auto [fewest, most] = std::minmax_element(one.begin(), one.end());
  return {Median(many) - Median(one), *most - *fewest, *fewest > 0};
}

// "ratio 1.23", or why there is none.
std::string Ratio(double ours, const Plays& theirs) {
  char text[64];
  if (!theirs.ran) return "ffmpeg could not be run";
  if (theirs.seconds <= theirs.spread) {
    std::snprintf(text, sizeof text, "lost in the spread of its start-up (%.1f ms): no ratio",
                  theirs.spread * 1e3);
  } else {
    std::snprintf(text, sizeof text, "ratio %.2f", ours / theirs.seconds);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseBackend(
      std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{640, 480, 32}));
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
    auto ffmpeg = [&](std::vector<std::string> options) {
      return [&path, options](int plays) {
        std::vector<std::string> args = {"-nostdin", "-hide_banner", "-loglevel", "error"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> rest = {
            "-stream_loop", std::to_string(plays - 1), "-i", path, "-f", "null", "-"};
        args.insert(args.end(), rest.begin(), rest.end());
        return FfmpegOnce(args);
      };
    };
    Plays ours = MeasurePlays([&](int plays) { return PlayRepeatedly(path, plays); });
    Plays named = MeasurePlays(ffmpeg({}));
    Plays pictures = MeasurePlays(ffmpeg({"-threads", "1", "-an"}));
    if (named.ran && named.seconds > named.spread)
      allWithin = allWithin && ours.seconds / named.seconds <= kTarget;
    std::printf(
        "%-31s %d more plays: %6.1f ms of CPU; ffmpeg -f null %6.1f ms, %s; its pictures "
        "alone on one thread %6.1f ms, %s\n",
        movie, kPlays - 1, ours.seconds * 1e3, named.seconds * 1e3,
        Ratio(ours.seconds, named).c_str(), pictures.seconds * 1e3,
        Ratio(ours.seconds, pictures).c_str());
  }
  std::printf("%s (at most %.1f against ffmpeg -f null)\n",
              allWithin ? "every movie within the target" : "some movie above the target", kTarget);
  return 0;
}
