// Patching the setup program vistrset.exe beside the maker, so that it installs the saver just
// saved: its name field gets the saver's file name, its description field the description.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vistrel {

inline constexpr char kSetupProgramName[] = "vistrset.exe";

// The setup program in folder (which ends in the separator): the file whose name is
// "vistrset.exe" in any case, or folder + "vistrset.exe" when there is none.
std::string SetupProgramIn(const std::string& folder);

enum class PatchFailure {
  CannotOpen,       // missing, or not open for writing (read-only, running)
  NotSetupProgram,  // no fields of the right widths
  TooLong,          // a value wider than its field
  CannotWrite,
};
struct PatchError {
  PatchFailure failure;
  std::string reason;  // what the system said, where it said something
};

// Writes name and description, each padded with blanks to its field's width, into the setup
// program at path, whose fields are found through its section headers. The rest of the file
// stays byte for byte; after a failure the file is as it was.
std::expected<void, PatchError> PatchSetupFile(const std::string& path, std::string_view name,
                                               std::string_view description);

// The patch of the setup program beside the running maker (AppState().programDirectory) for
// the saver targetName with its description; a failure is told in a message box.
void PatchSetupProgram(const std::string& targetName, const std::string& description);

}  // namespace vistrel
