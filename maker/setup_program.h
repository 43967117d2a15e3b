// Patching the setup program vistrset.exe beside the maker, so that it installs the saver just
// saved: its name field gets the saver's file name, its description field the description. Where
// the one beside the maker cannot be changed (an installed maker), a patched copy goes beside the
// saver instead.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vistrel {

inline constexpr char kSetupProgramName[] = "vistrset.exe";
// A setup program written beside a saver is executable, as the one it was copied from.
inline constexpr unsigned kSetupFileMode = 0755;

// The setup program in folder (which ends in the separator): the file whose name is
// "vistrset.exe" in any case, or folder + "vistrset.exe" when there is none.
std::string SetupProgramIn(const std::string& folder);

enum class PatchFailure {
  Missing,          // no file of that name
  NotRegularFile,   // a folder, a FIFO, a device
  NotWritable,      // read-only, in a folder that cannot be written, or running
  NotSetupProgram,  // no fields of the right widths
  TooLong,          // a value wider than its field
  CannotWrite,
};
struct PatchError {
  PatchFailure failure;
  std::string path;    // the file the failure is about
  std::string reason;  // what the system said, where it said something
};

// Writes the setup program at source with name and description in its fields, each padded with
// blanks to its field's width, to target: source itself for a patch in place, or another file,
// which must then be missing (it is made with kSetupFileMode) or a setup program that may be
// changed. The fields are found through source's section headers; the rest of the file stays
// byte for byte. The target appears whole or not at all: after a failure it is as it was.
std::expected<void, PatchError> WriteSetupProgram(const std::string& source,
                                                  const std::string& target, std::string_view name,
                                                  std::string_view description);

// The text of the message box that tells a failure.
std::string PatchMessage(const PatchError& error);

enum class SetupPlace { BesideTheMaker, BesideTheSaver, Nowhere };
struct SetupPatched {
  SetupPlace place;
  std::string path;  // the setup program written, unless Nowhere
};

// The patch of the setup program beside the running maker (AppState().programDirectory) for
// the saver at saverPath, whose name in the setup program is targetName; where that setup
// program cannot be changed, a patched copy of it is written as the setup program in the saver's
// folder. A failure is told in a message box.
SetupPatched PatchSetupProgram(const std::string& saverPath, const std::string& targetName,
                               const std::string& description);

}  // namespace vistrel
