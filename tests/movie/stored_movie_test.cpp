// The copying of a movie stored inside a generated saver to a temporary file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>
#include <limits>
#include <string>

#include "data/image_entry.h"
#include "movie/movie_run.h"
#include "state/app_state.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/scoped_environment.h"

namespace {

using vistrel::AppState;
using vistrel::CurrentEntry;
using vistrel::testing::ReadWholeFile;
using vistrel::testing::ScratchDirectory;

// Serves both as the length of the fake image and as the offset of the movie right behind it.
constexpr std::int32_t kLocation = 100;

class StoredMovieTest : public ::testing::Test {
 protected:
  // A saver file: 100 bytes of image, the movie, the list; entry 1 is the stored movie, entry 2
  // a picture stored behind it.
  void SetUp() override {
    // The state is global to the process, so it is cleared before a test as well as after it;
    // otherwise temporary paths from an earlier test could remain.
    vistrel::ResetAppState();
    vistrel::ResetCurrentEntry();
    std::filesystem::create_directory(scratch.Path("tmp"));
    std::string image(kLocation, 'x');
    AppState().programFile = scratch.Write("saver.scr", image + kMovie + "picture" + "\r\nlist");
    // The 7 is the length of "picture". The movie has 36 bytes, so the picture starts at 136 and
    // the list at 143.
    AppState().listOffset = kLocation + static_cast<std::int32_t>(kMovie.size()) + 7;
    AppState().imageList[1] = "movie.avi,0,0,0,0,0,Location=" + std::to_string(kLocation);
    AppState().imageList[2] =
        "picture.bmp,0,0,0,0,0,Location=" + std::to_string(kLocation + kMovie.size());
    AppState().entryCount = 2;
    AppState().nextEntry = 1;
  }
  void TearDown() override { vistrel::ResetAppState(); }

  int TempFiles() {
    int count = 0;
    for ([[maybe_unused]] const auto& file :
         std::filesystem::directory_iterator(scratch.Path("tmp")))
      ++count;
    return count;
  }
  // Entry 1's turn cannot read its stored movie: no copy is made, and the entry keeps its path.
  void ExpectNotCopied() {
    AppState().nextEntry = 1;
    vistrel::SelectNextEntry();
    vistrel::ExtractStoredMovie();
    EXPECT_EQ(CurrentEntry().path, "movie.avi");
    EXPECT_EQ(AppState().tempMovieFiles[2], "");
    EXPECT_EQ(TempFiles(), 0);
  }

  const std::string kMovie = "RIFF----AVI the stored movie's bytes";
  ScratchDirectory scratch;
  // Declared after scratch because it needs its path. Members are destroyed in reverse order, so
  // TMPDIR is put back before the folder goes.
  vistrel_test::ScopedEnvironment tmpdir{"TMPDIR", scratch.Path("tmp")};
};

TEST_F(StoredMovieTest, IsCopiedOutOncePerRunReadableByTheUserAlone) {
  // Selecting comes first: it makes the movie the current entry and moves nextEntry on to 2, which
  // gives the slot checked below.
  vistrel::SelectNextEntry();
  vistrel::ExtractStoredMovie();
  std::string copy = CurrentEntry().path;
  ASSERT_NE(copy, "movie.avi");
  EXPECT_EQ(std::filesystem::path(copy).filename().string().substr(0, 2), "VS");
  // The copy stops at the picture's location, so neither "picture" nor the list ends up in it.
  EXPECT_EQ(ReadWholeFile(copy), kMovie) << "the bytes up to the next stored file";
  struct stat info;
  ASSERT_EQ(::stat(copy.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(AppState().tempMovieFiles[2], copy) << "the slot of the entry after it";

  // The list comes round to the movie again.
  vistrel::SelectNextEntry();
  // The first call selects the picture, and the second wraps round to the movie. The extraction
  // then finds the path in its slot and gives the same copy instead of writing another.
  vistrel::SelectNextEntry();
  vistrel::ExtractStoredMovie();
  EXPECT_EQ(CurrentEntry().path, copy);
  EXPECT_EQ(TempFiles(), 1);
}

TEST_F(StoredMovieTest, AnUnreadableSaverKeepsTheEntrysOwnPath) {
  AppState().programFile = scratch.Path("gone.scr");
  ExpectNotCopied();
}

// Locations from a damaged list that make no movie inside the saver's file: the movie cannot be
// read, no copy is made and the entry keeps its own path. The end is the next entry's location.
TEST_F(StoredMovieTest, LocationsOutsideTheFileReadNothing) {
  const std::int64_t fileSize =
      static_cast<std::int64_t>(ReadWholeFile(AppState().programFile).size());
  struct Case {
    const char* name;
    std::int64_t movieAt;
    std::int64_t nextAt;
  };
  const Case cases[] = {
      {"the next one negative", kLocation, -1},
      {"the next one the lowest", kLocation, std::numeric_limits<std::int32_t>::min()},
      {"the next one before the movie", kLocation, kLocation / 2},
      {"the next one at the movie", kLocation, kLocation},
      {"the next one not stored", kLocation, 0},
      {"the movie at the file's end", fileSize, fileSize + 10},
      {"the movie beyond the file's end", fileSize + 1, fileSize + 10},
      {"the movie at the highest", std::numeric_limits<std::int32_t>::max(), fileSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState().imageList[1] = "movie.avi,0,0,0,0,0,Location=" + std::to_string(c.movieAt);
    AppState().imageList[2] = "picture.bmp,0,0,0,0,0,Location=" + std::to_string(c.nextAt);
    ExpectNotCopied();
  }
}

// A copy that cannot be written whole (here: beyond the largest file size the process may write)
// is deleted, and the entry keeps its own path.
TEST_F(StoredMovieTest, ACopyThatCannotBeWrittenWholeLeavesNothing) {
  struct rlimit before;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 10;
  auto* signalBefore = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectNotCopied();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signalBefore);
}

// A next location beyond the file's end: the copy stops at the end of the file.
TEST_F(StoredMovieTest, ACopyStopsAtTheEndOfTheFile) {
  AppState().imageList[2] = "picture.bmp,0,0,0,0,0,Location=2147483647";
  vistrel::SelectNextEntry();
  vistrel::ExtractStoredMovie();
  EXPECT_EQ(ReadWholeFile(CurrentEntry().path), kMovie + "picture\r\nlist");
}

}  // namespace
