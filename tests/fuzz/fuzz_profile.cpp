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

// A private Windows directory for the whole run, in memory where the machine has /dev/shm.
const std::string& WindowsDirectory() {
  static const std::string directory = [] {
    struct stat st;
    std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string path = base + "/vistrel-fuzz-profile-XXXXXX";
    if (!::mkdtemp(path.data()))
      std::abort();
    ::setenv("VISTREL_WINDOWS_DIR", path.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(WindowsDirectory()); });
    return path;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vistrel_test::ProfileRoundTrip roundTrip(WindowsDirectory());
  std::string failure =
      roundTrip.Check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_profile: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
