// The patch of the setup program, on copies of the built vistrset.exe, and what the patched
// setup program then does.
#include "maker/setup_program.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/executable_image.h"
#include "data/setup_fields.h"
#include "tests/data/scratch_directory.h"
#include "tests/saver/program_run.h"

namespace vistrel {
namespace {

using testing::ChildProcess;
using testing::kProgram;
using testing::MakeSaver;
using testing::ReadWholeFile;
using testing::ScratchDirectory;

// Patches a saver's name and description into copies of the built setup program and checks the
// bytes, modes and error messages that result; the last test also runs the patched program and
// looks at what it installs. The fixture makes a fresh copy for each test and notes where the two
// fields lie before any patch. The later byte checks reuse those offsets, so they hold only while
// a patch keeps both fields in place and the file's length unchanged. WriteSetupProgram is used in
// two ways: in place through PatchSetupFile, and from a source to another path.
const std::string kSetupProgram = VISTREL_SETUP_PROGRAM;

// The patch in place.
std::expected<void, PatchError> PatchSetupFile(const std::string& path, std::string_view name,
                                               std::string_view description) {
  return WriteSetupProgram(path, path, name, description);
}

class SetupProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup = scratch.Path("vistrset.exe");
    std::filesystem::copy_file(kSetupProgram, setup);
    original = ReadWholeFile(setup);
    auto image = ReadExecutableImage(setup);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with offsets
    // that were never read.
    ASSERT_TRUE(image) << image.error();
    name = *image->Find(kSetupNameSection);
    description = *image->Find(kSetupDescriptionSection);
  }
  std::string Field(const ExecutableSection& field) const {
    return ReadWholeFile(setup).substr(field.offset, field.size);
  }
  // The file with both fields as they were before any patch.
  std::string OutsideTheFields() const {
    std::string bytes = ReadWholeFile(setup);
    // Each replacement is as long as what it replaces, so the second offset stays valid after the
    // first and a change in the file's length still shows up when the result is compared with the
    // original.
    bytes.replace(name.offset, name.size, original, name.offset, name.size);
    bytes.replace(description.offset, description.size, original, description.offset,
                  description.size);
    return bytes;
  }

  ScratchDirectory scratch;
  std::string setup;
  std::string original;
  ExecutableSection name;
  ExecutableSection description;
};

TEST_F(SetupProgramTest, BothFieldsArePaddedWithBlanksAndNothingElseChanges) {
  const std::string thirty = "Thirty characters, exactly ok.";
  // The name field is 12 bytes and the description field 52. "MySaver.scr" has 11 characters and
  // gets one blank; the 30 characters of the description get 22. The last case fills both fields
  // to the brim, which leaves no room for a terminator.
  struct Case {
    std::string name;
    std::string description;
    std::string nameField;
    std::string descriptionField;
  };
  // Each patch overwrites the one before: nothing of a longer value remains.
  const std::vector<Case> cases = {
      {"MySaver.scr", thirty, "MySaver.scr ", thirty + std::string(22, ' ')},
      {"X.SCR", "", "X.SCR       ", std::string(52, ' ')},
      {"TwelveChars!", std::string(52, 'd'), "TwelveChars!", std::string(52, 'd')},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PatchSetupFile(setup, c.name, c.description)) << c.name;
    EXPECT_EQ(Field(name), c.nameField);
    EXPECT_EQ(Field(description), c.descriptionField);
    // Compared inside EXPECT_TRUE, so a mismatch reports false instead of printing two whole
    // executables.
    EXPECT_TRUE(OutsideTheFields() == original) << c.name;
  }
  // copy_file carried the built program's mode over to the copy, so equal modes here mean that the
  // patches kept it.
  EXPECT_EQ(std::filesystem::status(setup).permissions(),
            std::filesystem::status(kSetupProgram).permissions());
}

TEST_F(SetupProgramTest, AFailedPatchLeavesTheFileAsItWasAndSaysWhatItIs) {
  const std::string text = scratch.Write("text.exe", "not a program");
  const std::string readOnly = scratch.Path("read-only.exe");
  // Copied before any patch and given a name that fits, so the missing write permission is the
  // only ground for refusing it, and its bytes can be compared with the original at the end.
  std::filesystem::copy_file(setup, readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
  std::filesystem::create_directory(scratch.Path("folder.exe"));
  // Nothing ever opens the other end of this FIFO, so a plain blocking open for reading would hang
  // the test instead of failing it.
  ASSERT_EQ(::mkfifo(scratch.Path("fifo.exe").c_str(), 0666), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string saverName;
    PatchFailure failure;
    std::string message;
  };
  const std::string notCreated = " - Setup was not created";
  // "a.scr" fits the 12-byte field, so in those cases the file alone decides the outcome.
  // "Thirteen.scr!" has 13 characters, one too many, and is tried on a file that could otherwise
  // be patched.
  const std::vector<Case> cases = {
      {"missing", scratch.Path("missing.exe"), "a.scr", PatchFailure::Missing,
       "The file " + scratch.Path("missing.exe") + " was not found" + notCreated},
      {"a folder", scratch.Path("folder.exe"), "a.scr", PatchFailure::NotRegularFile,
       "The file " + scratch.Path("folder.exe") + " is not a regular file" + notCreated},
      {"a FIFO", scratch.Path("fifo.exe"), "a.scr", PatchFailure::NotRegularFile,
       "The file " + scratch.Path("fifo.exe") + " is not a regular file" + notCreated},
      {"read-only", readOnly, "a.scr", PatchFailure::NotWritable,
       "The file " + readOnly + " cannot be changed" + notCreated},
      {"not a setup program", text, "a.scr", PatchFailure::NotSetupProgram,
       "The file " + text + " is not a Vistrel setup program" + notCreated},
      {"a name longer than its field", setup, "Thirteen.scr!", PatchFailure::TooLong,
       "The saver's name does not fit the setup program " + setup + notCreated},
  };
  for (const Case& c : cases) {
    auto patched = PatchSetupFile(c.path, c.saverName, "Description");
    ASSERT_FALSE(patched) << c.name;
    EXPECT_EQ(patched.error().failure, c.failure) << c.name;
    EXPECT_EQ(PatchMessage(patched.error()), c.message) << c.name;
  }
  EXPECT_EQ(ReadWholeFile(text), "not a program");
  EXPECT_TRUE(ReadWholeFile(setup) == original);
  EXPECT_TRUE(ReadWholeFile(readOnly) == original);
  // The five are vistrset.exe, text.exe, read-only.exe, folder.exe and fifo.exe. A sixth would be
  // a leftover temporary file or a missing.exe that the failed patch had created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Root()), {}), 5);
}

// A patched copy elsewhere: made with mode 0755 where there is none, put in the place of a setup
// program that may be changed, and never in the place of anything else.
TEST_F(SetupProgramTest, APatchedCopyGoesOnlyWhereNoneOrAChangeableSetupProgramIs) {
  // The source is only read, so it needs no write permission. Its mode 0555 also differs from the
  // modes expected of the copies, which shows that they are not taken from the source.
  std::filesystem::permissions(setup, std::filesystem::perms(0555));
  std::filesystem::create_directory(scratch.Path("savers"));
  const std::string copy = scratch.Path("savers/vistrset.exe");
  struct Case {
    const char* name;
    std::function<void()> before;  // what stands at copy before
    std::optional<PatchFailure> failure;
    std::filesystem::perms mode;  // of the copy, when it was written
  };
  auto setupProgram = [&](std::filesystem::perms mode) {
    // The mode is captured by value because the parameter is gone by the time the returned
    // function runs; copy and the other locals outlive it and can be held by reference.
    return [&, mode] {
      std::filesystem::copy_file(kSetupProgram, copy);
      std::filesystem::permissions(copy, mode);
    };
  };
  const std::vector<Case> cases = {
      {"none", [] {}, std::nullopt, std::filesystem::perms(0755)},
      {"a setup program", setupProgram(std::filesystem::perms(0700)), std::nullopt,
       std::filesystem::perms(0700)},
      {"a read-only setup program",
       setupProgram(std::filesystem::perms(0444)),
       PatchFailure::NotWritable,
       {}},
      {"another file",
       [&] { scratch.Write("savers/vistrset.exe", "mine"); },
       PatchFailure::NotSetupProgram,
       {}},
      {"a folder",
       [&] { std::filesystem::create_directory(copy); },
       PatchFailure::NotRegularFile,
       {}},
  };
  // A folder or an empty place both give "<no file>", so for the folder case the comparison shows
  // only that no regular file took its place.
  auto standing = [&] {
    return std::filesystem::is_regular_file(copy) ? ReadWholeFile(copy) : "<no file>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left, folder included. Without this, copy_file would throw on
    // the existing file.
    std::filesystem::remove_all(copy);
    c.before();
    const std::string before = standing();
    auto written = WriteSetupProgram(setup, copy, "night.scr", "Night");
    EXPECT_TRUE(ReadWholeFile(setup) == original) << "the source stays as it was";
    if (c.failure) {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().failure, *c.failure);
      // The error names the destination, not the source, since it is the destination that was
      // refused.
      EXPECT_EQ(written.error().path, copy);
      EXPECT_TRUE(standing() == before);
      continue;
    }
    ASSERT_TRUE(written) << PatchMessage(written.error());
    std::string bytes = ReadWholeFile(copy);
    // The copy's fields are read at the offsets found in the source. "night.scr" has 9 characters,
    // so 3 blanks follow.
    EXPECT_EQ(bytes.substr(name.offset, name.size), "night.scr   ");
    EXPECT_EQ(bytes.substr(description.offset, 5), "Night");
    EXPECT_EQ(std::filesystem::status(copy).permissions(), c.mode);
  }
}

TEST_F(SetupProgramTest, TheSetupProgramIsFoundWhateverTheCaseOfItsName) {
  const std::string folder = scratch.Path("maker/");
  std::filesystem::create_directory(folder);
  // With no such file in the folder the answer is the lower-case default name; once one exists,
  // its own spelling is returned. The file written below is empty, so the name alone decides.
  EXPECT_EQ(SetupProgramIn(folder), folder + "vistrset.exe");
  scratch.Write("maker/VistrSet.EXE", "");
  EXPECT_EQ(SetupProgramIn(folder), folder + "VistrSet.EXE");
}

// It installs only a regular file that is a saver the maker made, and copies nothing else.
TEST_F(SetupProgramTest, ItInstallsTheSaverItNamesOrSaysWhyNot) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string saverName;                                   // patched in; empty for none
    std::string present;                                     // the file beside the setup program
    std::function<void(const std::string& path)> make = {};  // makes it
    int exitCode = 1;
    std::string output = {};  // on standard output, or else on standard error
  };
  // The test never creates this folder itself, so the first successful install has to.
  const std::string savers = scratch.Path("data/vistrel/savers/");
  // The list of a saver of this entry: "\r\n", the entry, ",Location=0", "\r\n".
  const std::string kEntry = "/pics/a.bmp,0,0,0,5,0,Flip";
  // Here 2 + 26 + 11 + 2 = 41 bytes.
  const std::uintmax_t kListSize = 2 + kEntry.size() + 11 + 2;
  auto saver = [&](const std::string& path) {
    // MakeSaver is given a path relative to the scratch directory, while the cases pass full
    // paths. A failed ASSERT leaves only this lambda, and the case then runs on without its saver.
    ASSERT_FALSE(MakeSaver(scratch, fs::relative(path, scratch.Root()).string(), {kEntry}).empty())
        << scratch.Read("make-errors.txt");
  };
  auto notRegular = [&](const std::string& name) {
    return "the saver " + scratch.Path(name) + " is not a regular file";
  };
  auto notMade = [&](const std::string& name) {
    return "the file " + scratch.Path(name) + " is not a saver made by the Vistrel maker";
  };
  fs::create_directory(scratch.Path("elsewhere"));
  // The order matters: nothing restores the blank fields, so the unpatched case must come first.
  // The files of earlier cases also stay beside the setup program, which is why each case that
  // makes one uses a name of its own.
  const std::vector<Case> cases = {
      {"unpatched", "", "", {}, 1, "no saver to install yet"},
      {"the saver is not beside it",
       "gone.scr",
       "",
       {},
       1,
       "cannot read the saver " + scratch.Path("gone.scr")},
      {"found by its name", "night.scr", "night.scr", saver, 0,
       "Installed the screen saver \"Night\" as " + savers + "night.scr\n"},
      {"found without its blanks", "MyNight.scr", "My Night.scr", saver, 0,
       "Installed the screen saver \"Night\" as " + savers + "My Night.scr\n"},
      {"a sparse file of 3 GiB", "big.scr", "big.scr",
       [](const std::string& path) {
         std::ofstream{path};
         // The size is 3221225472 bytes, more than a signed 32-bit integer holds; the cast keeps
         // the shift from overflowing int. The file has a length but next to no data on disk.
         fs::resize_file(path, std::uintmax_t{3} << 30);
       },
       1, notMade("big.scr")},
      {"a link to a saver", "link.scr", "link.scr",
       [&](const std::string& path) {
         // The link's target is a genuine saver in another folder, so the refusal rests on the
         // link itself and not on what it leads to.
         saver(scratch.Path("elsewhere/real.scr"));
         fs::create_symlink(scratch.Path("elsewhere/real.scr"), path);
       },
       1, notRegular("link.scr")},
      {"a FIFO", "fifo.scr", "fifo.scr",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }, 1,
       notRegular("fifo.scr")},
      {"the maker, which is no saver made by it", "maker.scr", "maker.scr",
       [](const std::string& path) { fs::copy_file(kProgram, path); }, 1, notMade("maker.scr")},
      {"a saver cut before its list", "cut.scr", "cut.scr",
       [&](const std::string& path) {
         saver(path);
         // Drops 40 of the list's 41 bytes from the end of the file, leaving just its first byte,
         // the "\r".
         fs::resize_file(path, fs::file_size(path) - kListSize + 1);
       },
       1, notMade("cut.scr")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.saverName.empty()) {
      ASSERT_TRUE(PatchSetupFile(setup, c.saverName, "Night"));
    }
    // The first two cases have no maker function, and calling an empty std::function would throw.
    if (c.make) c.make(scratch.Path(c.present));
    ChildProcess run(setup, {}, {"XDG_DATA_HOME=" + scratch.Path("data")},
                     {"", scratch.Path("out.txt"), scratch.Path("err.txt")});
    // The wait comes before the output files are read, as they are complete only once the program
    // has ended.
    EXPECT_EQ(run.Wait(), c.exitCode);
    std::string said = ReadWholeFile(scratch.Path(c.exitCode == 0 ? "out.txt" : "err.txt"));
    EXPECT_NE(said.find(c.output), std::string::npos) << said;
    if (c.present.empty()) continue;
    if (c.exitCode == 0) {
      EXPECT_TRUE(ReadWholeFile(savers + c.present) == ReadWholeFile(scratch.Path(c.present)));
      EXPECT_EQ(fs::status(savers + c.present).permissions(), static_cast<fs::perms>(0755));
    } else {
      // symlink_status does not follow links, so a link copied into the folder would count as
      // present even if its target were gone.
      EXPECT_FALSE(fs::exists(fs::symlink_status(savers + c.present))) << "nothing copied";
    }
  }
}

}  // namespace
}  // namespace vistrel
