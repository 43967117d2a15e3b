// The cost of reading settings from a large CONTROL.INI: a file of MEGABYTES (default 1) of blank
// lines with the saver's section at its end, read as the program reads it at start-up (the image
// list, the options and the password: 55 keys), then once more after a write. Prints the time of
// the reads and the process's peak resident size.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/kernel/kernel.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Reads what start-up reads: image1 to image50 and five more keys.
void ReadLikeStartUp() {
  char buffer[144];
  for (int i = 1; i <= 50; ++i) {
    std::string key = "image" + std::to_string(i);
    win::GetPrivateProfileString("Screen Saver.Vistrel", key.c_str(), "Not Found", buffer,
                                 sizeof buffer, "CONTROL.INI");
  }
  win::GetPrivateProfileString("ScreenSaver", "Password", "", buffer, 41, "CONTROL.INI");
  for (const char* key : {"PWProtected", "MakeSetup", "StoreBitmaps", "FileOpen"})
    win::GetPrivateProfileInt("Screen Saver.Vistrel", key, 0, "CONTROL.INI");
}

}  // namespace

int main(int argc, char** argv) {
  long megabytes = argc > 1 ? std::atol(argv[1]) : 1;
  char pattern[] = "/tmp/vistrel-profile-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  std::string directory = pattern;
  ::setenv("VISTREL_WINDOWS_DIR", directory.c_str(), 1);
  {
    std::ofstream out(directory + "/CONTROL.INI", std::ios::binary);
    std::string blank(1 << 20, '\n');
    for (long i = 0; i < megabytes; ++i)
      out << blank;
    out << "[Screen Saver.Vistrel]\nimage1=/pics/a.bmp,0,0,0,10,10,Flip\nimage2=/pics/b.bmp\n";
  }
  // File times are coarse: a file written a moment ago is read again on every call until its
  // time lies safely in the past. A settings file at start-up is older than that.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto start = std::chrono::steady_clock::now();
  ReadLikeStartUp();
  auto read = std::chrono::steady_clock::now();
  win::WritePrivateProfileString("Screen Saver.Vistrel", "MakeSetup", "1", "CONTROL.INI");
  auto written = std::chrono::steady_clock::now();
  ReadLikeStartUp();
  auto again = std::chrono::steady_clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "CONTROL.INI of %ld MB of blank lines: 55 reads %.3f s, a write %.3f s, 55 reads after it "
      "%.3f s; peak RSS %.1f MB\n",
      megabytes, Seconds(read - start), Seconds(written - read), Seconds(again - written),
      usage.ru_maxrss / 1024.0);
  std::filesystem::remove_all(directory);
  return 0;
}
