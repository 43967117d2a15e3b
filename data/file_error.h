// A file operation of the program that failed: the file and what the system said.
#pragma once

#include <cstring>
#include <string>

namespace vistrel {

struct FileError {
  std::string file;  // the path as the user is told it
  int error = 0;     // errno
};

// What the system says of the error, as strerror gives it.
inline std::string Reason(const FileError& failure) {
  return std::strerror(failure.error);
}

}  // namespace vistrel
