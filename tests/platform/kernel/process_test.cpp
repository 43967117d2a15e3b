/*
 * Checks what the platform layer reports about its own process: the Windows directory, the module
 * file name, the tick count, the exit on a run-time error and whether another instance runs. The
 * environment, the module name override and the active clock belong to the whole process, so a
 * test that changes one puts it back before it ends. The instance test forks a child and steps
 * both processes through pipes, because the answer depends on who asks first.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/kernel/scoped_environment.h"

namespace {

using vistrel::testing::ScratchDirectory;
using vistrel_test::ScopedEnvironment;

std::string WindowsDirectory() {
  char buffer[PATH_MAX];
  win::UINT n = win::GetWindowsDirectory(buffer, sizeof buffer);
  // Holds for results that fit: the return value is the length without the terminator.
  EXPECT_EQ(n, std::string(buffer).size());
  return buffer;
}

TEST(WindowsDirectoryTest, ComesFromTheEnvironmentWithoutATrailingSlash) {
  struct Case {
    // The first usable variable wins. An empty own value is passed over like an absent one, a
    // config value must be an absolute path, and home comes last with .config added. Only the own
    // value is the directory itself; the other two get vistrel appended.
    std::optional<std::string> own;
    std::optional<std::string> config;
    std::optional<std::string> home;
    std::string expected;
  } cases[] = {
      {"/srv/windows/", "/c", "/h", "/srv/windows"},
      {"/srv/windows", std::nullopt, "/h", "/srv/windows"},
      {"", "/c//", "/h", "/c/vistrel"},
      {std::nullopt, "/c", "/h", "/c/vistrel"},
      {std::nullopt, "relative", "/h/", "/h/.config/vistrel"},
      {std::nullopt, std::nullopt, "/h", "/h/.config/vistrel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnvironment own("VISTREL_WINDOWS_DIR", c.own);
    ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(WindowsDirectory(), c.expected);
  }
}

TEST(WindowsDirectoryTest, ASmallBufferGetsTheSizeItNeeds) {
  ScopedEnvironment own("VISTREL_WINDOWS_DIR", "/srv/windows");
  char buffer[12] = "untouched";
  // The path has 12 characters and needs 13 bytes with its terminator. When it does not fit, the
  // needed size comes back and the buffer stays as it was; when it fits, the result is 12, without
  // the terminator.
  EXPECT_EQ(win::GetWindowsDirectory(buffer, 12), 13u);
  EXPECT_STREQ(buffer, "untouched");
  char exact[13];
  EXPECT_EQ(win::GetWindowsDirectory(exact, 13), 12u);
  EXPECT_STREQ(exact, "/srv/windows");
}

TEST(ModuleFileNameTest, IsTheRunningExecutableUnlessOverridden) {
  char buffer[PATH_MAX];
  int n = win::GetModuleFileName(0, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(n, static_cast<int>(std::string(buffer).size()));
  platform::OverrideModuleFileName("/opt/savers/FISH.SCR");
  // Unlike GetWindowsDirectory, this call cuts the name to the buffer: 8 bytes hold 7 characters
  // and the terminator.
  EXPECT_EQ(win::GetModuleFileName(0, buffer, 8), 7);
  EXPECT_STREQ(buffer, "/opt/sa");
  EXPECT_EQ(win::GetModuleFileName(0, buffer, sizeof buffer), 20);
  EXPECT_STREQ(buffer, "/opt/savers/FISH.SCR");
  // An empty name lifts the override, which the next lines confirm.
  platform::OverrideModuleFileName("");
  win::GetModuleFileName(0, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(ClockTest, TheVirtualClockMovesOnlyWhenTold) {
  platform::VirtualClock clock;
  platform::UseClock(clock);
  EXPECT_EQ(&platform::ActiveClock(), &clock);
  EXPECT_EQ(win::GetTickCount(), 0u);
  clock.Advance(250);
  EXPECT_EQ(win::GetTickCount(), 250u);
  clock.AdvanceTo(100);
  EXPECT_EQ(win::GetTickCount(), 250u) << "went back";
  // Brings the clock to 0xFFFFFFF0. From there 0x10 is 32 ticks ahead modulo 2^32, so AdvanceTo
  // must move through zero, whereas 100 after 250 above was a step back and ignored.
  clock.Advance(0xFFFFFFF0u - 250);
  clock.AdvanceTo(0x10u);
  EXPECT_EQ(win::GetTickCount(), 0x10u) << "does not wrap like GetTickCount";
  // The virtual clock is local to this test, so the real one must be active again before it goes
  // out of scope.
  platform::UseRealClock();
  EXPECT_EQ(&platform::ActiveClock(), &platform::RealClock());
}

TEST(ClockTest, TheRealClockCountsFromTheStartOfTheProcess) {
  platform::UseRealClock();
  std::uint32_t first = win::GetTickCount();
  std::uint32_t second = win::GetTickCount();
  EXPECT_LE(first, second);
  // A count taken from the start of the machine would exceed this hour on one that has been up
  // longer.
  EXPECT_LT(second, 3600u * 1000u) << "not counted from the start of the process";
}

TEST(RunTimeErrorTest, ReportsOneLineAndExitsWithTheCode) {
  EXPECT_EXIT(platform::RunTimeError(100, "cannot read /opt/FISH.SCR"),
              ::testing::ExitedWithCode(100),
              "^vistrel: run-time error 100: cannot read /opt/FISH\\.SCR\n$");
}

// The child is forked before this process asks, so it opens the lock file on its own and
// takes its answer only from the lock.
TEST(InstanceTest, ASecondProcessSeesTheFirstAndEachKeepsItsAnswer) {
  ScratchDirectory runtime;
  ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.Root());
  // Set before the fork, like the runtime directory, so that parent and child ask with the same
  // name and the same folder.
  platform::OverrideModuleFileName(runtime.Path("instance-test.exe"));
  int ready[2];
  int answer[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(answer), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    // Blocks until the parent has asked and so holds the lock. The child leaves through _exit,
    // which skips the destructors and exit handlers it inherited, among them the removal of the
    // scratch folder.
    if (::read(ready[0], &byte, 1) != 1) ::_exit(10);
    bool first = platform::AnotherInstanceRunning();
    bool second = platform::AnotherInstanceRunning();
    // Bit 0 is the first answer and bit 1 the second, so 3 means that both saw the parent.
    char result = static_cast<char>((first ? 1 : 0) | (second ? 2 : 0));
    if (::write(answer[1], &result, 1) != 1) ::_exit(11);
    // Stay until the parent has asked again, so that the lock is still contended.
    ::read(ready[0], &byte, 1);
    ::_exit(0);
  }
  EXPECT_FALSE(platform::AnotherInstanceRunning());
  ASSERT_EQ(::write(ready[1], "g", 1), 1);
  char result = 0;
  ASSERT_EQ(::read(answer[0], &result, 1), 1);
  EXPECT_EQ(result, 3) << "the child did not see this process, or forgot its answer";
  // Asked while the child is still alive and has asked as well: the parent must keep its first
  // answer.
  EXPECT_FALSE(platform::AnotherInstanceRunning());
  ASSERT_EQ(::write(ready[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  platform::OverrideModuleFileName("");
  // Both processes must have used one and the same lock file, which stays in the folder after the
  // child is gone.
  std::size_t lockFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(runtime.Root())) {
    EXPECT_EQ(entry.path().filename().string().rfind("vistrel-", 0), 0u);
    ++lockFiles;
  }
  EXPECT_EQ(lockFiles, 1u);
  for (int fd : {ready[0], ready[1], answer[0], answer[1]})
    ::close(fd);
}

}  // namespace
