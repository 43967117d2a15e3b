// Writing a generated saver: the one way in which "Save as New Screensaver" and vistrel-tool make
// write saver files, so that both write the same bytes for the same list.
#pragma once

#include <expected>
#include <string>

#include "data/saver_file_layout.h"
#include "state/app_state.h"

namespace vistrel {

enum class StoreFiles { No, Yes };

// Everything a new saver file is made of.
struct NewSaverFile {
  std::string maker{};     // the executable whose image is copied
  LayoutOffsets layout{};  // of maker
  std::string target{};
  ImageList imageList{};
  int entryCount = 0;
  StoreFiles storeFiles = StoreFiles::No;
  std::string description{};
};

// A new saver is executable, as the maker is.
inline constexpr unsigned kSaverFileMode = 0755;

// Writes a generated saver in the layout of data/saver_file_layout.h: the maker's image, the
// entries' files when stored, the list, the header records and the description. The file appears
// whole or not at all: on any failure an older file of the name is left as it was, and the error
// says what failed and names the file. A target that exists and is not a regular file, or that is
// the maker itself, is refused before anything is written.
std::expected<void, std::string> WriteSaverFile(const NewSaverFile& saver);

// Whether both paths name one existing file (through links too).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace vistrel
