// The split profile files that the profile functions keep: a file is read again exactly when it
// may no longer be the file that was read.
#include "platform/kernel/internal/profile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/profile_round_trip.h"

namespace {

using vistrel::testing::ScratchDirectory;
using vistrel_test::WriteText;
using win::internal::ProfileCache;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

int ErrorOf(const std::expected<ProfileCache::File, int>& read) {
  return read ? 0 : read.error();
}

timespec Later(const timespec& t, long seconds) {
  return {t.tv_sec + seconds, t.tv_nsec};
}

// Writes bytes over the file in place and gives it back its old modification time: only the
// time of its last change (which no one can set) tells the new content from the old.
void RewriteInPlaceKeepingTimes(const std::string& path, const std::string& bytes) {
  struct stat before = StatOf(path);
  WriteText(path, bytes);
  timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(ProfileCacheTest, AFileIsReadAgainExactlyWhenItMayHaveChanged) {
  struct Case {
    const char* name;
    bool settled;  // the first reading came more than a tick of the file's clock after its change
    std::function<void(const std::string& path)> change;
    const char* value;     // of key k in section S after the change; null: the file is gone
    std::size_t readings;  // readings of the file's bytes by the second Read
    bool sameText;         // the second Read gives the split text of the first
  } cases[] = {
      {"unchanged", true, [](const std::string&) {}, "aaaa", 0, true},
      {"unchanged but read right after its last change", false, [](const std::string&) {}, "aaaa",
       1, true},
      {"rewritten in place with the same size and times", true,
       [](const std::string& p) { RewriteInPlaceKeepingTimes(p, "[S]\nk=bbbb\n"); }, "bbbb", 1,
       false},
      {"replaced by another file", true,
       [](const std::string& p) {
         WriteText(p + ".new", "[S]\nk=cccc\n");
         std::rename((p + ".new").c_str(), p.c_str());
       },
       "cccc", 1, false},
      {"grown", true, [](const std::string& p) { WriteText(p, "[S]\nk=aaaa\nj=1\n"); }, "aaaa", 1,
       false},
      {"removed", true, [](const std::string& p) { std::remove(p.c_str()); }, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    std::string path = scratch.Path("CONTROL.INI");
    WriteText(path, "[S]\nk=aaaa\n");
    timespec changed = StatOf(path).st_ctim;
    ProfileCache cache;
    auto first = cache.Read(path, c.settled ? Later(changed, 10) : changed);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->text->Value("s", "K"), "aaaa");
    ASSERT_EQ(cache.Readings(), 1u);
    c.change(path);
    auto second = cache.Read(path, Later(changed, 20));
    EXPECT_EQ(cache.Readings(), 1u + c.readings);
    if (!c.value) {
      EXPECT_EQ(ErrorOf(second), ENOENT);
      continue;
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text->Value("S", "k"), c.value);
    EXPECT_EQ(second->text == first->text, c.sameText) << "the same bytes are not split again";
  }
}

TEST(ProfileCacheTest, WhatIsNoRegularFileOfBoundedSizeIsRefused) {
  ScratchDirectory scratch;
  ::mkfifo(scratch.Path("fifo").c_str(), 0600);
  ::mkdir(scratch.Path("folder").c_str(), 0700);
  std::string large = scratch.Path("large.ini");
  WriteText(large, "");
  ::truncate(large.c_str(), static_cast<off_t>(win::internal::kMaxProfileBytes) + 1);
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {scratch.Path("missing.ini"), ENOENT},
      {scratch.Path("fifo"), EINVAL},
      {scratch.Path("folder"), EISDIR},
      {"/dev/zero", EINVAL},
      {large, EFBIG},
  };
  ProfileCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf(cache.Read(c.path, {})), c.error);
  }
  EXPECT_EQ(cache.Readings(), 0u);
}

}  // namespace
