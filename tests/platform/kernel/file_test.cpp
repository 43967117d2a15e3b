/*
 * Exercises the Windows-style file calls, the typed record and byte files, and the naming of
 * temporary files against real files in a scratch directory. Results are checked from outside as
 * well, through stat, the text on disk and /proc/self/fd, so the tests need Linux. The handle
 * tests share one global handle table, which the fixture resets before a test and expects to hold
 * no open file after it. The temporary file tests instead point TMPDIR at their own scratch
 * directory.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/typed_file.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/profile_round_trip.h"
#include "tests/platform/kernel/scoped_environment.h"

namespace {

using namespace win;
using vistrel::testing::ScratchDirectory;
using vistrel_test::ReadText;
using vistrel_test::ScopedEnvironment;
using vistrel_test::WriteText;

class FileTest : public ::testing::Test {
 protected:
  // The table outlives a single test, so handles left by an earlier one must not count against
  // this one.
  void SetUp() override { HandleTable::Get().Reset(); }
  // A test that opens a handle has to close it before it ends, or it fails here.
  void TearDown() override { EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::File), 0u); }

  HFILE Open(const std::string& path, UINT style) {
    OFSTRUCT info;
    return OpenFile(path.c_str(), &info, style);
  }

  ScratchDirectory scratch_;
  // Initialized from scratch_, so it has to stay declared after it.
  std::string path_ = scratch_.Path("data.bin");
};

TEST_F(FileTest, AccessModesAllowWhatTheyName) {
  struct Case {
    UINT style;
    bool reads;
    bool writes;
  } cases[] = {
      {OF_READ | OF_SHARE_DENY_NONE, true, false},     {OF_WRITE, false, true},
      {OF_READWRITE | OF_SHARE_EXCLUSIVE, true, true}, {OF_CREATE, false, true},
      {OF_CREATE | OF_READWRITE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Written anew for each case, because the OF_CREATE cases empty the file and others overwrite
    // part of it.
    WriteText(path_, "abc");
    HFILE file = Open(path_, c.style);
    ASSERT_TRUE(file);
    char byte;
    // Only kFileIoError counts as a refusal. With OF_CREATE | OF_READWRITE the file is empty, so
    // the read returns 0 bytes and still counts as allowed.
    EXPECT_EQ(_lread(file, &byte, 1) != kFileIoError, c.reads);
    EXPECT_EQ(_lwrite(file, "z", 1) != kFileIoError, c.writes);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
  }
}

TEST_F(FileTest, CreateTruncatesOrMakesAFileOfMode0644) {
  // The process mask limits the mode of new files, so it is pinned: under 077, for example, a new
  // file could not come out as 0644.
  mode_t old = ::umask(022);
  WriteText(path_, "old content");
  HFILE file = Open(path_, OF_CREATE);
  ASSERT_TRUE(file);
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
  _lclose(file);
  std::string fresh = scratch_.Path("fresh.bin");
  file = Open(fresh, OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(file);
  EXPECT_EQ(_lwrite(file, "hello", 5), 5u);
  _lclose(file);
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(ReadText(fresh), "hello");
}

TEST_F(FileTest, ExistAndDeleteAnswerWithAValueThatIsNoHandle) {
  WriteText(path_, "x");
  OFSTRUCT info;
  HFILE exists = OpenFile(path_.c_str(), &info, OF_EXIST);
  // Success is the value 1, which must not be closed or read from: no handle was entered in the
  // table, as the live count below confirms.
  EXPECT_EQ(exists, HFILE{1});
  EXPECT_STREQ(info.szPathName, path_.c_str());
  EXPECT_EQ(HandleTable::Get().LiveCount(HandleKind::File), 0u);
  EXPECT_EQ(OpenFile(path_.c_str(), &info, OF_DELETE), HFILE{1});
  EXPECT_FALSE(std::filesystem::exists(path_));
  // The first three rows depend on the delete above having removed path_. A directory does not
  // pass as an existing file but gives EISDIR, and OF_CREATE does not make missing parent folders.
  struct Case {
    std::string path;
    UINT style;
    int error;
  } cases[] = {
      {path_, OF_EXIST, ENOENT},          {path_, OF_DELETE, ENOENT},
      {path_, OF_READ, ENOENT},           {scratch_.Root(), OF_EXIST, EISDIR},
      {scratch_.Root(), OF_READ, EISDIR}, {scratch_.Path("no/such/dir"), OF_CREATE, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.style));
    OFSTRUCT failed;
    EXPECT_EQ(OpenFile(c.path.c_str(), &failed, c.style), HFILE_ERROR);
    EXPECT_EQ(failed.nErrCode, c.error);
  }
}

// A FIFO would block open until its other end came, and a device or directory is no file of
// data: every way of opening refuses them at once and leaves them as they were.
TEST_F(FileTest, OnlyRegularFilesAreOpenedAndNothingWaits) {
  // Nothing ever opens the other end, so an open that waited would hang the test rather than fail
  // it.
  const std::string fifo = scratch_.Path("pipe.bmp");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    mode_t type;
  } cases[] = {{fifo, S_IFIFO}, {scratch_.Root(), S_IFDIR}, {"/dev/null", S_IFCHR}};
  for (const Case& c : cases) {
    for (UINT style : {OF_READ | OF_SHARE_DENY_NONE, OF_WRITE, OF_READWRITE, OF_CREATE,
                       OF_CREATE | OF_READWRITE}) {
      SCOPED_TRACE(c.path + " " + std::to_string(style));
      OFSTRUCT info;
      EXPECT_EQ(OpenFile(c.path.c_str(), &info, style), HFILE_ERROR);
      // Only some error is required here, since the reason may differ with the kind of file and
      // the style.
      EXPECT_NE(info.nErrCode, 0);
    }
    for (auto access : {platform::FileAccess::ReadOnly, platform::FileAccess::ReadWrite}) {
      SCOPED_TRACE(c.path);
      auto file = platform::ByteFile::Open(c.path, access);
      ASSERT_FALSE(file);
      EXPECT_NE(file.error().find(c.path), std::string::npos);
    }
    // The type is read after all the attempts, so a style such as OF_CREATE that replaced or
    // removed the entry would be noticed.
    struct stat st;
    ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.path;
  }
}

TEST_F(FileTest, ARelativeNameGetsItsFullPath) {
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Root());
  WriteText("relative.bin", "x");
  OFSTRUCT info;
  HFILE file = OpenFile("relative.bin", &info, OF_READ);
  // Restored before the assertions, so that a failure does not leave later tests running in the
  // scratch directory.
  std::filesystem::current_path(old);
  ASSERT_TRUE(file);
  // The working directory is reported with symbolic links resolved, so the expected path is made
  // canonical too.
  EXPECT_EQ(std::filesystem::path(info.szPathName),
            std::filesystem::canonical(scratch_.Root()) / "relative.bin");
  _lclose(file);
}

TEST_F(FileTest, SeekAndReadPastTheEnd) {
  WriteText(path_, "0123456789");
  HFILE file = Open(path_, OF_READ);
  ASSERT_TRUE(file);
  EXPECT_EQ(_llseek(file, 0, FILE_END), 10);
  EXPECT_EQ(_llseek(file, 4, FILE_BEGIN), 4);
  // Moves from 4 to 6. The two refused seeks below must leave the position there, which is why the
  // next read returns the four bytes "6789" of the ten.
  EXPECT_EQ(_llseek(file, 2, FILE_CURRENT), 6);
  EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), -1);
  EXPECT_EQ(_llseek(file, 0, 7), -1);
  // Zeroed, so that the four bytes read end in a null for the string comparison.
  char buffer[16] = {};
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "6789");
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0u);
  // Seeking past the end is allowed and returns the position asked for; reading there gives 0
  // bytes, not an error.
  EXPECT_EQ(_llseek(file, 20, FILE_BEGIN), 20);
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0u);
  _lclose(file);
}

TEST_F(FileTest, LargeReadsAndWritesArriveWhole) {
  // One MiB is far more than a 16-bit count can hold. The multiples of 7, cut to a byte, run
  // through all 256 values before repeating, so null and newline bytes must survive as well.
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>(i * 7);
  HFILE file = Open(path_, OF_CREATE | OF_READWRITE);
  ASSERT_TRUE(file);
  EXPECT_EQ(_lwrite(file, block.data(), static_cast<UINT>(block.size())), block.size());
  EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
  std::string back(block.size(), '\0');
  EXPECT_EQ(_lread(file, back.data(), static_cast<UINT>(back.size())), back.size());
  EXPECT_EQ(back, block);
  _lclose(file);
}

TEST_F(FileTest, AStaleHandleFailsAndCountsAMisuse) {
  WriteText(path_, "abc");
  HFILE file = Open(path_, OF_READWRITE);
  ASSERT_TRUE(file);
  _lclose(file);
  // Taken after the valid close, so that only the bad calls below are counted.
  std::size_t misuses = HandleTable::Get().MisuseCount();
  char byte;
  EXPECT_EQ(_lread(file, &byte, 1), kFileIoError);
  EXPECT_EQ(_lwrite(file, "x", 1), kFileIoError);
  EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), -1);
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
  EXPECT_EQ(_lread(HFILE{1}, &byte, 1), kFileIoError);
  // Four calls on the closed handle and one on HFILE{1}, the answer of OF_EXIST, make five. The
  // read of HFILE_ERROR comes after this check, so only its failure is tested.
  EXPECT_EQ(HandleTable::Get().MisuseCount(), misuses + 5);
  EXPECT_EQ(_lread(HFILE_ERROR, &byte, 1), kFileIoError);
}

TEST_F(FileTest, DescriptorsAreNotInheritedByProgramsStarted) {
  WriteText(path_, "abc");
  HFILE file = Open(path_, OF_READ);
  ASSERT_TRUE(file);
  // Stays at -1 if no descriptor matches, so the test fails rather than passing without having
  // looked at one.
  int flagsSeen = -1;
  // The descriptor behind an HFILE is found by its link in /proc, starting past the three standard
  // streams. The kernel gives the resolved path, so path_ must contain no symbolic links.
  for (int fd = 3; fd < 1024; ++fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    // readlink adds no terminating null, so the string is built from the returned length.
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path_) {
      flagsSeen = ::fcntl(fd, F_GETFD);
    }
  }
  EXPECT_EQ(flagsSeen, FD_CLOEXEC);
  _lclose(file);
}

// ---- Typed files ------------------------------------------------------------------------------

std::size_t OpenDescriptors() {
  // The iterator's own descriptor on the folder is counted too. It is there in each call, so
  // differences between two counts are exact while a single count is not.
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

TEST_F(FileTest, RecordFilesReadWholeRecordsOnly) {
  const std::int32_t records[] = {0, 2, 0, 209152};
  std::string bytes(reinterpret_cast<const char*>(records), sizeof records);
  // Four records of 4 bytes plus 2 bytes make 18, so a fifth record begins but is not complete.
  WriteText(path_, bytes + "\x01\x02");  // a trailing part of a record
  auto file = platform::RecordFile::Open(path_, platform::FileAccess::ReadOnly);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->Read(), 0);
  EXPECT_EQ(file->Read(), 2);
  // Seek counts records, not bytes: 3 means byte 12, where 209152 is stored. The read after it
  // finds only the 2 trailing bytes and returns nothing.
  ASSERT_TRUE(file->Seek(3));
  EXPECT_EQ(file->Read(), 209152);
  EXPECT_EQ(file->Read(), std::nullopt);
  ASSERT_TRUE(file->Seek(100));
  EXPECT_EQ(file->Read(), std::nullopt);
  EXPECT_FALSE(file->Seek(-1));
  EXPECT_FALSE(file->Write(7)) << "written through a read-only file";
}

TEST_F(FileTest, TypedFilesWriteInPlace) {
  WriteText(path_, std::string(16, '\0') + "tail");
  {
    auto records = platform::RecordFile::Open(path_, platform::FileAccess::ReadWrite);
    ASSERT_TRUE(records) << records.error();
    // Record 1 covers bytes 4 to 7, and 0x04030201 is stored low byte first as 01 02 03 04.
    ASSERT_TRUE(records->Seek(1));
    EXPECT_TRUE(records->Write(0x04030201));
    // A second open of the same file, while the first is still open, addresses it by single bytes:
    // 9 falls inside record 2, and 16 is the first letter of the tail.
    auto bytes = platform::ByteFile::Open(path_, platform::FileAccess::ReadWrite);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(bytes->Seek(9));
    EXPECT_TRUE(bytes->Write(0xAA));
    ASSERT_TRUE(bytes->Seek(16));
    EXPECT_EQ(bytes->Read(), 't');
  }
  // The length 20 is given because the text contains nulls. It also shows that writing in place
  // neither cut off nor moved the tail.
  EXPECT_EQ(ReadText(path_), std::string("\0\0\0\0\x01\x02\x03\x04\0\xAA\0\0\0\0\0\0tail", 20));
}

TEST_F(FileTest, OpeningAMissingFileNamesThePathAndTheReason) {
  std::string missing = scratch_.Path("missing.exe");
  auto file = platform::ByteFile::Open(missing, platform::FileAccess::ReadOnly);
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().find(missing), std::string::npos);
  EXPECT_NE(file.error().find(std::strerror(ENOENT)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(missing)) << "opening created the file";
}

TEST_F(FileTest, TypedFilesMoveAndCloseTheirDescriptor) {
  WriteText(path_, "abcd");
  std::size_t before = OpenDescriptors();
  {
    auto opened = platform::ByteFile::Open(path_, platform::FileAccess::ReadOnly);
    ASSERT_TRUE(opened);
    // The moved-from object must report itself closed and read nothing, so that two objects do not
    // use or close one descriptor.
    platform::ByteFile file = std::move(*opened);
    EXPECT_FALSE(opened->IsOpen());
    EXPECT_FALSE(opened->Read());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Read(), 'a');
    auto other = platform::ByteFile::Open(path_, platform::FileAccess::ReadOnly);
    ASSERT_TRUE(other);
    // Assigning over an open file has to close the descriptor it held, which is why only one more
    // than before is open below. Reading 'a' again shows the new file's position, as the old one
    // would have given 'b'.
    file = std::move(*other);
    EXPECT_EQ(file.Read(), 'a');
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// ---- Temporary files --------------------------------------------------------------------------

class TempFileTest : public ::testing::Test {
 protected:
  // Builds the expected name with at least four upper-case hex digits, so "VS" and 0x1A2B give
  // VS1A2B.TMP. The prefix is not shortened here; a caller passes it as it should appear.
  std::string NameOf(const char* prefix, UINT unique) {
    char name[8];
    std::snprintf(name, sizeof name, "%04X", unique);
    return scratch_.Path(std::string(prefix) + name + ".TMP");
  }

  ScratchDirectory scratch_;
  // Declared after scratch_, whose root it uses. The value ends in a slash, and the names returned
  // must still equal those built by scratch_.Path.
  ScopedEnvironment tmpdir_{"TMPDIR", scratch_.Root() + "/"};
};

TEST_F(TempFileTest, CreatesANewPrivateEmptyFileNamedWithThePrefix) {
  char first[144];
  char second[144];
  UINT a = GetTempFileName(0, "VS", 0, first);
  // A prefix counts only up to three characters, so "VSLONGER" appears as "VSL".
  UINT b = GetTempFileName(0, "VSLONGER", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(first, NameOf("VS", a));
  EXPECT_EQ(second, NameOf("VSL", b));
  for (const char* path : {first, second}) {
    struct stat st;
    ASSERT_EQ(::stat(path, &st), 0) << path;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_STRNE(first, second);
}

TEST_F(TempFileTest, AGivenUniqueNumberOnlyMakesTheName) {
  char name[144];
  // A number other than 0 comes back unchanged and no file is made. Only 0 asks for a free number
  // and creates the file.
  EXPECT_EQ(GetTempFileName(0, "VS", 0x1a2b, name), 0x1a2bu);
  EXPECT_EQ(name, NameOf("VS", 0x1A2B));
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(TempFileTest, TakenNumbersAreSkippedUntilNoneIsLeft) {
  // Takes 65534 of the 65535 usable numbers. 0 is left out because as a result it means failure.
  // UINT must be wider than 16 bits, or the loop would not end.
  for (UINT n = 1; n <= 0xFFFF; ++n) {
    if (n == 0x4242) continue;
    // Closed again at once, since this many descriptors would run into the process limit; the name
    // alone keeps the number taken.
    int fd = ::open(NameOf("T", n).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  char name[144];
  EXPECT_EQ(GetTempFileName(0, "T", 0, name), 0x4242u);
  EXPECT_EQ(name, NameOf("T", 0x4242));
  // The call before created the file for 0x4242, so now no number is free and the search has to
  // end with 0 instead of going round again.
  EXPECT_EQ(GetTempFileName(0, "T", 0, name), 0u);
}

TEST_F(TempFileTest, RefusesNamesThatDoNotFitOrLeaveTheDirectory) {
  char name[144];
  // The slash would put the file in a subdirectory of the temporary directory.
  EXPECT_EQ(GetTempFileName(0, "a/b", 0, name), 0u);
  // The directory takes 141 characters, and a slash with VS, four digits and .TMP adds 11. That
  // makes 152 before the terminating null, more than the 144 bytes of name.
  ScopedEnvironment deep("TMPDIR", "/" + std::string(140, 'd'));
  EXPECT_EQ(GetTempFileName(0, "VS", 0, name), 0u);
}

}  // namespace
