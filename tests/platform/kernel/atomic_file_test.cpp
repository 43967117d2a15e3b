/*
 * Checks that a file written through AtomicFile shows up under its target name only once it is
 * committed. The tests on AtomicFile go through Create, Write and, where wanted, Commit in a
 * scratch folder, then compare the target's bytes and the set of names in the folder, so a
 * leftover temporary name fails as surely as wrong content. The last test covers the one-call
 * WriteFileAtomically and its error value.
 */
#include "platform/kernel/atomic_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/profile_round_trip.h"

namespace {

using platform::AtomicFile;
using vistrel::testing::ScratchDirectory;
using vistrel_test::ReadText;
using vistrel_test::WriteText;

// A set makes the comparison independent of the order in which the iterator gives the entries,
// which is unspecified.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(AtomicFileTest, ReplacesOrCreatesTheTargetWithItsModeOnlyAtCommit) {
  for (bool existed : {false, true}) {
    ScratchDirectory scratch;
    std::string target = scratch.Path("saver.scr");
    if (existed) WriteText(target, "old");
    // Empty in the first round and holding only saver.scr in the second, since the old file is
    // already there.
    std::set<std::string> before = NamesIn(scratch.Path(""));

    auto file = AtomicFile::Create(target, 0751);
    ASSERT_TRUE(file) << std::strerror(file.error());
    ASSERT_TRUE(file->Write("new bytes"));
    // Until the commit nothing carries a name: a kill here strands nothing.
    EXPECT_EQ(NamesIn(scratch.Path("")), before);
    if (existed) {
      EXPECT_EQ(ReadText(target), "old");
    }

    ASSERT_TRUE(file->Commit());
    EXPECT_EQ(ReadText(target), "new bytes");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask strips the file type but keeps the set-id and sticky bits, so a stray one of those
    // fails too.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(NamesIn(scratch.Path("")), std::set<std::string>{"saver.scr"});
  }
}

// Keeping an existing file: the commit takes only a free name, also one that a file took after
// the write began, and leaves no other name behind either way.
TEST(AtomicFileTest, AKeepingCommitNeverReplacesAFile) {
  for (bool taken : {false, true}) {
    ScratchDirectory scratch;
    std::string target = scratch.Path("photo.bmp");
    auto file = AtomicFile::Create(target, 0644);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new"));
    // The name is taken after Create and Write have succeeded, so only the commit can notice it.
    if (taken) WriteText(target, "the user's own");
    auto committed = file->Commit(AtomicFile::Existing::Keep);
    EXPECT_EQ(committed.has_value(), !taken);
    if (taken) {
      EXPECT_EQ(committed.error(), EEXIST);
    }
    EXPECT_EQ(ReadText(target), taken ? "the user's own" : "new");
    EXPECT_EQ(NamesIn(scratch.Path("")), std::set<std::string>{"photo.bmp"});
  }
}

TEST(AtomicFileTest, AFileNotCommittedLeavesTheTargetAndTheFolderAsTheyWere) {
  ScratchDirectory scratch;
  std::string target = scratch.Path("CONTROL.INI");
  WriteText(target, "[a]\nb=c\n");
  {
    // The inner scope destroys the object without a commit before the checks below run.
    auto file = AtomicFile::Create(target, 0600);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("half"));
  }
  EXPECT_EQ(ReadText(target), "[a]\nb=c\n");
  EXPECT_EQ(NamesIn(scratch.Path("")), std::set<std::string>{"CONTROL.INI"});
}

TEST(AtomicFileTest, AFolderThatIsMissingIsAnError) {
  ScratchDirectory scratch;
  auto written = platform::WriteFileAtomically(scratch.Path("none/x.ini"), "x", 0600);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), ENOENT);
}

}  // namespace
