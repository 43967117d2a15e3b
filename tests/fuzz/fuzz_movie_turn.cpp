// Movie files of any content in a generated saver's run: the saver's list holds the movie twice,
// first with seconds on screen 0 or 3, then once more with 0, both stored inside the saver or
// both by their path (the last byte's two low bits choose), and the program runs from its start-up
// reading through its run loop on the headless backend for five virtual seconds. The movie's
// window, its start, replays and end notifications, the error boxes and the turn to the next entry
// all run on the mutated bytes. Nothing is read or written out of bounds, and the run never stands
// still: a program that goes on working while the virtual clock cannot move has hung.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "data/image_entry.h"
#include "maker/saver_writer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "resources/program_resources.h"
#include "state/app_state.h"
#include "state/current_entry.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::uint32_t kRunMs = 5000;
// Host pumps in a row at one virtual time after which the run counts as hung. Runs of the corpus
// movies hand the clock on after at most twenty.
constexpr int kMaxPumpsStandingStill = 2000;

// The headless backend, with the run's end: the clock stops at kRunMs and the run is cut off
// there, as a scripted end cuts it off.
class BoundedRun final : public platform::Backend {
 public:
  std::vector<platform::Monitor> Monitors() const override { return host_.Monitors(); }
  void PumpEvents(platform::InputSink& sink) override {
    host_.PumpEvents(sink);
    std::uint32_t now = host_.clock().NowMs();
    if (now != lastMs_) {
      lastMs_ = now;
      pumps_ = 0;
    }
    if (++pumps_ > kMaxPumpsStandingStill) {
      std::fprintf(stderr, "fuzz_movie_turn: the run works on at %u ms, the clock standing still\n",
                   now);
      std::abort();
    }
    if (now >= kRunMs) platform::CutOffRun(3);
  }
  bool WaitUntil(std::optional<std::uint32_t> deadlineMs) override {
    if (!deadlineMs || *deadlineMs > kRunMs) deadlineMs = kRunMs;
    return host_.WaitUntil(deadlineMs);
  }
  void Present(const platform::Scene& scene) override { host_.Present(scene); }
  void ShowCursor(const platform::CursorImage* image) override { host_.ShowCursor(image); }
  platform::Clock& clock() override { return host_.clock(); }

 private:
  platform::HeadlessBackend host_{platform::ScreenFormat{640, 480, 32}};
  std::uint32_t lastMs_ = 0;
  int pumps_ = 0;
};

// A stand-in for the maker's executable image: the saver's regions are all that its run reads.
constexpr vistrel::LayoutOffsets kLayout{
    .imageLength = 4096, .descriptionField = 1024, .headerRecords = 2048};

struct Places {
  std::string directory;
  std::string maker;
  std::string movie;
  std::string saver;
  std::string temporary;  // where stored movies are copied out
};

std::string ScratchDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistrel-fuzz-XXXXXX";
  if (!::mkdtemp(directory.data())) std::abort();
  return directory + "/";
}

// The scratch directory is the runs' Windows directory and the place of their instance lock and
// temporary files.
Places Setup() {
  std::string directory = ScratchDirectory();
  Places places{directory, directory + "maker.img", directory + "movie.avi", directory + "test.scr",
                directory + "temporary/"};
  static const std::string scratch = directory;
  std::atexit([] { std::filesystem::remove_all(scratch); });
  std::filesystem::create_directory(places.temporary);
  ::setenv("VISTREL_WINDOWS_DIR", directory.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
  ::setenv("TMPDIR", places.temporary.c_str(), 1);
  std::FILE* maker = std::fopen(places.maker.c_str(), "wb");
  if (!maker ||
      std::fwrite(std::string(kLayout.imageLength, '\0').data(), 1, kLayout.imageLength, maker) !=
          kLayout.imageLength ||
      std::fclose(maker) != 0) {
    std::abort();
  }
  vistrel::SetProgramLayout(kLayout);
  return places;
}

// The saver's list: the movie with seconds on screen, then once more with none.
void WriteSaver(const Places& places, int seconds, vistrel::StoreFiles store) {
  vistrel::NewSaverFile saver{
      .maker = places.maker, .layout = kLayout, .target = places.saver, .storeFiles = store};
  saver.imageList[1] = places.movie + ",0,0,128," + std::to_string(seconds) + ",0";
  saver.imageList[2] = places.movie + ",0,128,0,0,0";
  saver.entryCount = 2;
  if (auto written = vistrel::WriteSaverFile(saver); !written) {
    std::fprintf(stderr, "fuzz_movie_turn: %s\n", written.error().c_str());
    std::abort();
  }
}

// The program's start on the saver, as its entry starts it on its own file; then back to a
// platform without windows, and without the temporary files that a run cut off leaves.
void RunSaver(const Places& places) {
  // A fresh platform forgets the resources: each run registers them again, as the program does.
  vistrel::RegisterProgramResources();
  platform::UseBackend(std::make_unique<BoundedRun>());
  vistrel::ResetAppState();
  vistrel::ResetCurrentEntry();
  vistrel::AppStateRecord& app = vistrel::AppState();
  app.windowsDirectory = vistrel::WindowsDirectory();
  app.programFile = places.saver;
  app.programDirectory = places.directory;
  app.mode = vistrel::ModeFromCommandLine("/s");
  if (!vistrel::ReadStartupData()) std::abort();
  vistrel::RunLoop();
  platform::ResetPlatform();
  for (const auto& file : std::filesystem::directory_iterator(places.temporary))
    std::filesystem::remove(file.path());
}

const Places& ThePlaces() {
  static const Places places = Setup();
  return places;
}

void RunOn(const std::uint8_t* data, std::size_t size, std::uint8_t choice) {
  const Places& places = ThePlaces();
  std::FILE* file = std::fopen(places.movie.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  WriteSaver(places, choice & 1 ? 3 : 0,
             choice & 2 ? vistrel::StoreFiles::Yes : vistrel::StoreFiles::No);
  RunSaver(places);
}

}  // namespace

// The font library keeps a few bytes of its matching for good, out of our reach; the leak checker
// is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Before the first input, a run whose movie cannot be opened: what the platform makes once for
// the process (the font library's own state for the error box's text) is made then.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RunOn(nullptr, 0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  RunOn(data, size, data[size - 1]);
  return 0;
}
