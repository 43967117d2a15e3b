// Every picture of the corpus, and every movie file taken for a picture, through loading
// and one whole building pass: no fault, nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/notices.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace vistrel;

// Set by the build. The folder names in CorpusFiles are taken relative to it.
const std::filesystem::path kCorpus = VISTREL_CORPUS_DIR;

// A folder that cannot be opened sets the error code and gives an empty iteration, so it adds no
// files and throws nothing; the count checked in the first test notices an absent corpus. The list
// is sorted because a directory is read in no set order.
std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "im", "avi"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus / folder, error)) {
      std::string extension = entry.path().extension().string();
      if (extension == ".bmp" || extension == ".avi") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusTest : public vistrel::testing::EngineTest {};

TEST_F(CorpusTest, EveryFileLoadsAndBuildsOrIsRefused) {
  std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_GT(files.size(), 100u) << "the corpus is at " << kCorpus;
  for (const auto& file : files) {
    CurrentEntry().path = file.string();
    CurrentEntry().fadeOut = CurrentEntry().wipe = CurrentEntry().dropOut = true;
    // Both counts are taken before StartEntry and compared after EndEntry, so an object that an
    // entry creates and keeps is reported with the file that caused it.
    LiveCounts before = Live();
    std::size_t misuses = win::HandleTable::Get().MisuseCount();
    StartEntry();
    const DisplayEngineState& engine = DisplayEngine();
    // A refused file still goes through all the stepping below; only its cycle length is left
    // unchecked.
    bool shown = !engine.pictureMissing && !engine.pictureTooLarge;
    StepUntilBuilt();
    if (shown) {
      EXPECT_EQ(engine.animation.framesPerCycle, 16) << file;
    }
    for (int i = 0; i < 20; ++i)
      AnimationStep();
    EndEntry();
    EXPECT_EQ(Live(), before) << file;
    EXPECT_EQ(win::HandleTable::Get().MisuseCount(), misuses) << file;
  }
}

TEST_F(CorpusTest, ThePicturesOfOrdinaryHeadersAreShownUnlessTooLarge) {
  for (const auto& file : CorpusFiles()) {
    if (file.parent_path().filename() != "im") continue;
    CurrentEntry().path = file.string();
    StartEntry();
    std::string name = file.filename().string();
    // 448 x 447 makes 200256 pixels and 489 x 409 makes 200001, both just over 200000.
    bool tooLarge =
        name.find("448x447") != std::string::npos || name.find("489x409") != std::string::npos;
    EXPECT_FALSE(DisplayEngine().pictureMissing) << name;
    EXPECT_EQ(DisplayEngine().pictureTooLarge, tooLarge) << name;
    EndEntry();
  }
}

}  // namespace
