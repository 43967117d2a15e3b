// Profile files of any content: reads never overrun, and writes keep every untouched line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/platform/kernel/profile_round_trip.h"

namespace {

// A private Windows directory for the whole run, in memory where the machine has /dev/shm,
// removed when the run ends.
class WindowsDirectory {
 public:
  WindowsDirectory() {
    struct stat st;
    std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    path_ = base + "/vistrel-fuzz-profile-XXXXXX";
    if (!::mkdtemp(path_.data())) std::abort();
    ::setenv("VISTREL_WINDOWS_DIR", path_.c_str(), 1);
  }
  WindowsDirectory(const WindowsDirectory&) = delete;
  WindowsDirectory& operator=(const WindowsDirectory&) = delete;
  ~WindowsDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WindowsDirectory directory;
  vistrel_test::ProfileRoundTrip roundTrip(directory.Path());
  std::string failure =
      roundTrip.Check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_profile: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
