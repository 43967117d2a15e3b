// "Save as New Screensaver" in whole runs of a copy of vistrel.scr with the setup program beside
// it, on the headless backend: the file, overwrite and description dialogs driven by scripts, the
// written saver compared with what vistrel-tool make writes, the setup program patched and run.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/executable_image.h"
#include "data/setup_fields.h"
#include "tests/config/window_dump.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"
#include "tests/saver/screenshot.h"

namespace {

using namespace vistrel::testing;
namespace fs = std::filesystem;

const std::string kSetupProgram = VISTREL_SETUP_PROGRAM;
constexpr char kSection[] = "[Screen Saver.Vistrel]";
constexpr char kSaveTitle[] = "File Save As";
constexpr char kExistsTitle[] = "File Already  Exists";
constexpr char kSavedTitle[] = "Screen Saver File Created!";
constexpr char kUnable[] = "Unable to create new saver";
constexpr char kSavedNote[] =
    "You may need to close Desktop and re-open it to find your new saver in the saver list.";
constexpr char kSetupMade[] =
    "The setup program VISTRSET.EXE was modified to install this screen saver.";
constexpr char kSetupNotMade[] =
    "The setup program was NOT created because the \"Store Bitmaps in Saver\" option was not "
    "selected.";
// Ids are unique only within one window: 101 is the text of the report and also the field of the
// description dialog, so a lookup by id needs the right window first.
constexpr int kSave = 105, kExit = 2, kFileName = 1152, kFolderPath = 1088, kSavedText = 101,
              kDescription = 101;
constexpr std::uint32_t kRed = 0xFF0000, kNavy = 0x000080;

std::string Key(int t, const std::string& name) {
  return At(t, "key " + name);
}
// Empties the field that has the focus and types the text into it.
std::string TypeOver(int t, const std::string& text) {
  // The backspaces only work from behind the text, so the cursor goes to the end first. All 150
  // share the time t + 1 and the typing comes at t + 2, so the next step of a script must be later
  // than that. A field with more than 150 characters would keep its beginning.
  std::string script = Key(t, "end");
  for (int i = 0; i < 150; ++i)
    script += Key(t + 1, "backspace");
  // An empty text gives no type command and just leaves the field cleared.
  if (!text.empty()) script += At(t + 2, "type " + text);
  return script;
}

// Every text of a window and its controls, list rows too, one after the other.
std::string AllTexts(const DumpedWindow& w) {
  // Each text ends with a newline, so a search for words without one cannot match across two
  // controls. Children are visited depth first, each with its own rows and children.
  std::string texts = w.title + "\n" + w.text + "\n";
  for (const std::string& row : w.rows)
    texts += row + "\n";
  for (const DumpedWindow& c : w.children)
    texts += AllTexts(c);
  return texts;
}

// The raw bytes of the two sections, with the blanks that pad them, so that comparisons cover the
// padding too.
struct SetupFields {
  std::string name;
  std::string description;
};

// The two fields of the setup program at path.
SetupFields FieldsOf(const std::string& path) {
  // An image that cannot be read fails the test here and gives two empty fields, which keeps the
  // callers from using a missing value.
  auto image = vistrel::ReadExecutableImage(path);
  EXPECT_TRUE(image) << image.error();
  if (!image) return {};
  std::string bytes = ReadWholeFile(path);
  // Cuts the section's bytes out of the file by its offset and size. A missing section is reported
  // by name and gives an empty string.
  auto field = [&](const char* name) {
    const vistrel::ExecutableSection* section = image->Find(name);
    EXPECT_TRUE(section) << name;
    return section ? bytes.substr(section->offset, section->size) : "";
  };
  return {field(vistrel::kSetupNameSection), field(vistrel::kSetupDescriptionSection)};
}

int CountOf(const Screenshot& shot, std::uint32_t colour) {
  return static_cast<int>(std::ranges::count(shot.pixels, colour));
}

// Each test gets its own copy of the maker with the setup program beside it, a folder for savers
// and one picture. A test writes CONTROL.INI with Settings, plays a script with Run, and then
// checks the window dumps, the settings and the files the run left. The scripts work by fixed
// times, so a dialog more or less than expected makes the later keys reach another window.
class SaveRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Folder());
    fs::copy_file(kProgram, Maker());
    fs::copy_file(kSetupProgram, Setup());
    fs::create_directories(scratch.Path("savers"));
    fs::create_directories(scratch.Path("pics"));
    // All four quarters are red, so the picture shown whole gives 40 * 30 = 1200 red pixels, a
    // number the installed saver is checked against.
    picture = scratch.Write("pics/red.bmp",
                            BmpBytes(QuarteredPicture(40, 30, 8, {kRed, kRed, kRed, kRed, kNavy})));
    // Taken before any run, to tell later whether the setup program was touched and which bytes
    // changed.
    setupBytes = ReadWholeFile(Setup());
  }

  // Ends with a slash, as file names are appended directly.
  std::string Folder() const { return scratch.Path("maker/"); }
  std::string Maker() const { return Folder() + "vistrel.scr"; }
  std::string Setup() const { return Folder() + "vistrset.exe"; }
  // An empty name gives the savers folder itself with its slash, the form in which FileSave is
  // kept.
  std::string Saver(const std::string& name) const { return scratch.Path("savers/" + name); }

  // CONTROL.INI with the entries as image1, image2, ... and the further lines of the section.
  void Settings(const std::vector<std::string>& entries, const std::string& more) {
    // The file is written from scratch, so a FileSave or SaverDesc left by an earlier run is gone.
    // The further lines must bring their own newlines.
    std::string ini = std::string(kSection) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      ini += "image" + std::to_string(i + 1) + "=" + entries[i] + "\n";
    scratch.Write("CONTROL.INI", ini + more);
  }
  std::optional<std::string> Setting(const std::string& key) const {
    std::string ini = scratch.Read("CONTROL.INI");
    // The newline in front ties the key to the start of a line, so a key that merely ends the same
    // way is not taken. The first line could never match, but that is the section's heading.
    std::size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return std::nullopt;
    // Skips the newline, the key and the equals sign: for SaverDesc that is 9 + 2 = 11 characters.
    // A value on a last line without a newline is still read whole, as substr stops at the end of
    // the text.
    at += key.size() + 2;
    return ini.substr(at, ini.find('\n', at) - at);
  }

  void Run(const std::string& script) {
    // The switch /c opens the configuration dialog, where every save begins.
    RunOutcome o = RunProgram(scratch, Maker(), {"/c"}, script);
    // 3 is the code expected of a run that its script ends. A failed ASSERT leaves only this
    // helper, so the test itself goes on to its own checks.
    ASSERT_EQ(o.exitCode, 3) << o.errors << "\n" << script;
  }
  std::string DumpAt(int t, const std::string& name) const { return DumpLine(t, scratch, name); }
  WindowDump Dump(const std::string& name) const { return ReadDump(scratch, name); }
  // The text of control id of the window with the title in a dump.
  std::string TextOf(const std::string& dumpName, const std::string& title, int id) const {
    // A window or control that is not there gives a text that names it, so a comparison fails with
    // a readable message and no null pointer is followed.
    WindowDump dump = Dump(dumpName);
    const DumpedWindow* w = dump.Find(title);
    const DumpedWindow* control = w ? w->Child(id) : nullptr;
    return control ? control->text : "<no control " + std::to_string(id) + " in " + title + ">";
  }

  // Clicks Save at t and chooses path in the file dialog; the description dialog follows (or the
  // overwrite question first) at t + 1000.
  std::string ChooseFile(int t, const std::string& path) const {
    // The path is typed into whatever has the focus 100 after the click, so this relies on the
    // file dialog being up by then with its name field focused.
    return At(t, "click-id " + std::to_string(kSave)) + TypeOver(t + 100, path) +
           Key(t + 500, "enter");
  }
  // A whole save at t: the file, the description typed at t + 1000, the report dumped as
  // "saved" at t + 2000 and closed.
  std::string SaveAs(int t, const std::string& path, const std::string& description) const {
    // With t = 1000 the path is confirmed at 1500, the description typed from 2000 and confirmed
    // at 2500, the report dumped at 3000 and closed at 3100, which is why the tests end their
    // scripts at 4000. There is no key for the overwrite question, so tests that overwrite and
    // read the later dumps spell out their scripts with an Enter at 1800.
    return ChooseFile(t, path) + TypeOver(t + 1000, description) + Key(t + 1500, "enter") +
           DumpAt(t + 2000, "saved") + Key(t + 2100, "enter");
  }

  // The maker's surroundings: its folder, CONTROL.INI, the pictures, the savers and the dumps.
  ScratchDirectory scratch;
  // Holds what the test itself produces, such as the tool's saver and captured output, apart from
  // the folders whose contents are checked.
  ScratchDirectory io;
  std::string picture;
  std::string setupBytes;
};

// ---- Choosing the file -------------------------------------------------------------------------

TEST_F(SaveRunTest, TheChosenPathKeepsItsCaseAndGetsScrOnlyWhenItHasNoneInAnyCase) {
  // A folder with .scr inside its name: the path my.scrns/x.bin already contains the extension, so
  // x.bin gets none, while the plain x.bin becomes x.bin.scr.
  fs::create_directories(Saver("my.scrns"));
  struct Case {
    std::string typed;
    std::string written;
    std::string nameField;
  };
  // The name field is 12 characters wide and drops blanks from the name: "My Saver.scr" becomes
  // the 11 characters MySaver.scr and one blank of padding.
  const std::vector<Case> cases = {
      {"My Saver.scr", "My Saver.scr", "MySaver.scr "},
      {"Night.SCR", "Night.SCR", "Night.SCR   "},
      {"x.bin", "x.bin.scr", "x.bin.scr   "},
      {"my.scrns/x.bin", "my.scrns/x.bin", "x.bin       "},
      {"x", "x.scr", "x.scr       "},  // the file dialog adds the default extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Settings({picture + ",0,0,128,5,10,Flip"}, "StoreBitmaps=1\nMakeSetup=1\n");
    Run(SaveAs(1000, Saver(c.typed), "Night") + At(4000, "end"));
    EXPECT_TRUE(fs::is_regular_file(Saver(c.written)));
    EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText),
              std::string(kSavedNote) + "\r\r" + kSetupMade);
    // The same setup program is patched again in each round, so this also shows that a shorter
    // name leaves nothing of the longer one before it: Night.SCR is followed by three blanks.
    EXPECT_EQ(FieldsOf(Setup()).name, c.nameField);
    EXPECT_EQ(Setting("FileSave"), fs::path(Saver(c.written)).parent_path().string() + "/");
  }
}

TEST_F(SaveRunTest, DecliningToOverwriteShowsTheFileDialogAgainInThatFolder) {
  fs::create_directories(Saver("deep"));
  const std::string older = scratch.Write("savers/deep/old.scr", "older saver");
  Settings({picture + ",0,0,128,5,10,Flip"}, "StoreBitmaps=0\nMakeSetup=0\n");
  // The question is dumped at 1800 and declined at 2000, the file dialog that returns is dumped at
  // 2500 and cancelled at 3000. Each dump comes before the key that closes what it shows.
  Run(ChooseFile(1000, older) + DumpAt(1800, "asked") + Key(2000, "escape") +
      DumpAt(2500, "again") + Key(3000, "escape") + DumpAt(3500, "cancelled") + At(4000, "end"));
  WindowDump asked = Dump("asked");
  const DumpedWindow* question = asked.Find(kExistsTitle);
  ASSERT_TRUE(question);
  // The question must be the active window for the Escape that follows to reach it.
  EXPECT_TRUE(question->active);
  EXPECT_NE(AllTexts(*question).find("The file name you have chosen already exists"),
            std::string::npos);
  WindowDump again = Dump("again");
  const DumpedWindow* files = again.Find(kSaveTitle);
  ASSERT_TRUE(files);
  ASSERT_TRUE(files->Child(kFolderPath));
  EXPECT_TRUE(files->Child(kFolderPath)->text.ends_with("/savers/deep"))
      << files->Child(kFolderPath)->text;
  // Only the folder is carried over: the name is back at the default, not the declined old.scr.
  EXPECT_EQ(files->Child(kFileName)->text, "vstest.scr");
  EXPECT_EQ(Dump("cancelled").windows.size(), 1u) << "back to the configuration dialog";
  EXPECT_EQ(ReadWholeFile(older), "older saver");
  // The folder is remembered although nothing was saved.
  EXPECT_EQ(Setting("FileSave"), Saver("deep/"));

  // OK overwrites it.
  Run(SaveAs(1000, older, "Night") + At(4000, "end"));
  // The ELF magic number is enough to tell a written saver from the text "older saver".
  EXPECT_EQ(ReadWholeFile(older).substr(0, 4),
            "\x7F"
            "ELF");
}

TEST_F(SaveRunTest, ARefusedNameIsSaidAndTheFileDialogComesBack) {
  struct Case {
    std::string typed;
    std::string words;
  };
  // The limit counts the name without its blanks: "Longer than twelve.scr" still has 20 characters
  // then, more than the 12 of the setup program's field. The maker's path names a file that
  // exists, yet the refusal is what stands there at 1800, not the overwrite question.
  const std::vector<Case> cases = {
      {Maker(), "is the program that is running"},
      {Saver("Longer than twelve.scr"), "longer than the 12 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Settings({picture + ",0,0,128,5,10,Flip"}, "StoreBitmaps=1\nMakeSetup=1\n");
    const std::string makerBytes = ReadWholeFile(Maker());
    // Enter at 2000 closes the message, and the file dialog must then come back by itself, since
    // the script does not click Save again.
    Run(ChooseFile(1000, c.typed) + DumpAt(1800, "told") + Key(2000, "enter") +
        DumpAt(2500, "again") + Key(3000, "escape") + At(4000, "end"));
    WindowDump told = Dump("told");
    const DumpedWindow* box = told.Find(kUnable);
    ASSERT_TRUE(box);
    EXPECT_NE(AllTexts(*box).find(c.words), std::string::npos) << AllTexts(*box);
    EXPECT_TRUE(Dump("again").Find(kSaveTitle));
    // Neither refusal may have changed the running program, the setup program or the savers
    // folder; an empty folder also rules out a leftover partial file.
    EXPECT_EQ(ReadWholeFile(Maker()), makerBytes);
    EXPECT_EQ(ReadWholeFile(Setup()), setupBytes);
    EXPECT_TRUE(fs::is_empty(scratch.Path("savers")));
  }
}

TEST_F(SaveRunTest, NothingIsSavedWithoutAPictureOrAfterCancellingTheDescription) {
  Settings({}, "");
  // With no pictures listed the click leads straight to the message, so no file is chosen.
  Run(At(1000, "click-id 105") + DumpAt(1500, "asked") + At(2000, "end"));
  WindowDump asked = Dump("asked");
  const DumpedWindow* box = asked.Find(kUnable);
  ASSERT_TRUE(box);
  EXPECT_NE(AllTexts(*box).find("Please select a new image first."), std::string::npos)
      << AllTexts(*box);

  Settings({picture + ",0,0,128,5,10,Flip"}, "SaverDesc=Kept as it was\n");
  Run(ChooseFile(1000, Saver("new.scr")) + DumpAt(1800, "described") + Key(2000, "escape") +
      At(3000, "end"));
  WindowDump described = Dump("described");
  // The dialog is taken as the active window because its title is the running saver's description.
  const DumpedWindow* prompt = described.Active();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->title, "Vistrel") << "the running saver's description";
  ASSERT_TRUE(prompt->Child(kDescription));
  EXPECT_EQ(prompt->Child(kDescription)->text, "Kept as it was");
  EXPECT_TRUE(fs::is_empty(scratch.Path("savers")));
  // The folder is kept as soon as the file is chosen, while the description is kept only when its
  // dialog is confirmed.
  EXPECT_EQ(Setting("FileSave"), Saver(""));
  EXPECT_EQ(Setting("SaverDesc"), "Kept as it was");
}

// ---- What is written ---------------------------------------------------------------------------

TEST_F(SaveRunTest, ASaverWithBothOptionsIsWhatTheToolWritesAndItsSetupProgramInstallsIt) {
  // The saver and the setup program keep the first 30 characters, "A description of forty
  // charact", while CONTROL.INI keeps all 40.
  const std::string forty = "A description of forty characters, long.";
  ASSERT_EQ(forty.size(), 40u);
  // Without effects the picture is shown whole at once.
  const std::vector<std::string> entries = {picture + ",0,0,128,5,10,Centered",
                                            picture + ",0,0,128,6,10"};
  Settings(entries, "StoreBitmaps=1\nMakeSetup=1\n");
  // Saved beside the setup program, which installs the saver it finds beside itself.
  const std::string saver = Folder() + "My Saver.scr";
  Run(SaveAs(1000, saver, forty) + At(4000, "end"));
  EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText),
            std::string(kSavedNote) + "\r\r" + kSetupMade);
  EXPECT_EQ(Setting("SaverDesc"), forty) << "kept whole";

  const std::string made = io.Path("made.scr");
  // The tool is given the description already cut to 30 characters and the same maker as its
  // source, so that both ways of writing start from equal input.
  std::vector<std::string> make = {"make", "--from",  Maker(),         "--out",
                                   made,   "--store", "--description", forty.substr(0, 30)};
  make.insert(make.end(), entries.begin(), entries.end());
  ToolRun tool = RunTool(io, make);
  ASSERT_EQ(tool.exitCode, 0) << tool.err;
  const std::string bytes = ReadWholeFile(saver);
  EXPECT_TRUE(bytes == ReadWholeFile(made)) << "byte for byte";
  EXPECT_EQ(fs::status(saver).permissions(), static_cast<fs::perms>(0755));
  ToolRun inspected = RunTool(io, {"inspect", saver});
  EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
  EXPECT_NE(inspected.out.find("\"description\": \"" + forty.substr(0, 30) + "\""),
            std::string::npos);
  const std::string pictureBytes = ReadWholeFile(picture);
  EXPECT_EQ(std::ranges::count(inspected.out, '\n') > 0 &&
                inspected.out.find("\"storedSize\": " + std::to_string(pictureBytes.size())) !=
                    std::string::npos,
            true);
  // Two entries that name one picture get a copy each, one directly behind the other.
  EXPECT_NE(bytes.find(pictureBytes + pictureBytes), std::string::npos) << "stored twice";

  // The setup program: only its two fields changed.
  SetupFields fields = FieldsOf(Setup());
  EXPECT_EQ(fields.name, "MySaver.scr ");
  // The field is 52 bytes wide: 30 characters and 22 blanks.
  EXPECT_EQ(fields.description, forty.substr(0, 30) + std::string(22, ' '));
  std::string patched = ReadWholeFile(Setup());
  // The sizes must agree before the loop, which reads both files by the same index.
  ASSERT_EQ(patched.size(), setupBytes.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < patched.size(); ++i)
    differing += patched[i] != setupBytes[i];
  // At most the 12 bytes of the name and the 52 of the description differ, 64 together. Fewer is
  // fine, as a new byte may equal the old one.
  EXPECT_LE(differing, 12u + 52u);

  // It installs the saver into the user's savers folder, where it runs with its own pictures.
  const std::string data = scratch.Path("data");
  const std::string output = io.Path("setup-out.txt");
  // XDG_DATA_HOME points into the scratch directory, so the installation stays out of the home
  // folder of whoever runs the tests.
  int code = ChildProcess(Setup(), {}, {"XDG_DATA_HOME=" + data}, {"", output, ""}).Wait();
  ASSERT_EQ(code, 0);
  // Found by its name without blanks, installed under its own.
  const std::string installed = data + "/vistrel/savers/My Saver.scr";
  EXPECT_EQ(ReadWholeFile(output),
            "Installed the screen saver \"" + forty.substr(0, 30) + "\" as " + installed + "\n");
  EXPECT_TRUE(ReadWholeFile(installed) == bytes);
  EXPECT_EQ(fs::status(installed).permissions(), static_cast<fs::perms>(0755));
  // With the file gone, red pixels can only come from the copy stored in the saver.
  fs::remove(picture);
  RunOutcome shown =
      RunProgram(scratch, installed, {"/s"},
                 At(2000, "screenshot " + scratch.Path("shown.png")) + At(2100, "end"));
  EXPECT_EQ(shown.exitCode, 3) << shown.errors;
  auto shot = ReadScreenshot(scratch.Path("shown.png"));
  ASSERT_TRUE(shot) << shot.error();
  // The corner lies outside the small centred picture and shows the entry's 0,0,128, which is
  // 0x000080.
  EXPECT_EQ(shot->At(0, 0), kNavy);
  EXPECT_EQ(CountOf(*shot, kRed), 40 * 30) << "the stored picture, though its file is gone";
}

TEST_F(SaveRunTest, WithoutStoringTheSaverIsTheImageAndTheListAndNoSetupProgramIsTouched) {
  const std::vector<std::string> entries = {picture + ",0,0,128,5,10,Flip"};
  Settings(entries, "StoreBitmaps=0\nMakeSetup=1\n");
  Run(SaveAs(1000, Saver("plain.scr"), "Plain") + At(4000, "end"));
  EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText),
            std::string(kSavedNote) + "\r\r" + kSetupNotMade);
  // MakeSetup=1 alone is not enough: without stored pictures the setup program stays as it was,
  // and the report says why.
  EXPECT_EQ(ReadWholeFile(Setup()), setupBytes);
  ToolRun tool = RunTool(io, {"make", "--from", Maker(), "--out", io.Path("made.scr"),
                              "--description", "Plain", entries[0]});
  ASSERT_EQ(tool.exitCode, 0) << tool.err;
  const std::string bytes = ReadWholeFile(Saver("plain.scr"));
  EXPECT_TRUE(bytes == ReadWholeFile(io.Path("made.scr")));
  // The list ends the file, and the entry whose picture is not stored carries Location=0.
  EXPECT_TRUE(bytes.ends_with("\r\n" + entries[0] + ",Location=0\r\n"));

  // With neither option the report is the note alone.
  Settings(entries, "StoreBitmaps=0\nMakeSetup=0\n");
  Run(SaveAs(1000, Saver("plain2.scr"), "Plain") + At(4000, "end"));
  EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText), kSavedNote);
}

TEST_F(SaveRunTest, TheSetupProgramIsFoundWhateverTheCaseOfItsNameAndAMissingOneIsSaid) {
  Settings({picture + ",0,0,128,5,10,Flip"}, "StoreBitmaps=1\nMakeSetup=1\n");
  fs::rename(Setup(), Folder() + "VistrSet.EXE");
  Run(SaveAs(1000, Saver("a.scr"), "Found") + At(4000, "end"));
  // The file is looked up without regard to case and patched under the name it has on disk.
  EXPECT_EQ(FieldsOf(Folder() + "VistrSet.EXE").name, "a.scr       ");
  fs::remove(Folder() + "VistrSet.EXE");

  // What stands there instead is said; the saver was written whole before.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string said;
  };
  // Each case puts something else in the setup program's place. The FIFO matters because opening
  // one to read waits for a writer, so a maker that did not look at the kind of file first could
  // hang.
  const std::vector<Case> cases = {
      {"nothing", [] {}, " was not found - Setup was not created"},
      {"a folder", [&] { fs::create_directory(Setup()); },
       " is not a regular file - Setup was not created"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(Setup().c_str(), 0666), 0); },
       " is not a regular file - Setup was not created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all also clears the folder or FIFO of the round before. The saver goes too, as an
    // existing one would bring up the overwrite question and shift every later key by one dialog.
    fs::remove_all(Setup());
    fs::remove_all(Saver("b.scr"));
    c.make();
    // SaveAs does not fit here: the message about the setup program comes before the report and
    // needs an Enter of its own at 3100, so the report is dumped only at 3500.
    Run(ChooseFile(1000, Saver("b.scr")) + TypeOver(2000, "Missing") + Key(2500, "enter") +
        DumpAt(3000, "told") + Key(3100, "enter") + DumpAt(3500, "saved") + At(4000, "end"));
    WindowDump told = Dump("told");
    const DumpedWindow* box = told.Active();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "");
    EXPECT_NE(AllTexts(*box).find("The file " + Setup() + c.said), std::string::npos)
        << AllTexts(*box);
    EXPECT_TRUE(fs::is_regular_file(Saver("b.scr"))) << "written whole before";
    EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText),
              std::string(kSavedNote) + "\r\r" + kSetupMade);
  }
}

// An installed maker: neither its folder nor its setup program can be written by the user who
// runs it. Run as root, the maker runs as an unprivileged user, whom the permissions bind.
TEST_F(SaveRunTest, ASetupProgramThatCannotBeChangedIsWrittenPatchedBesideTheSaver) {
  std::vector<std::string> asUser;
  if (::geteuid() == 0) {
    // Root passes over permission bits, so the read-only folder would stop nothing. This tries out
    // the change of user first, and the test is skipped where that fails.
    if (std::system("setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null") != 0)
      GTEST_SKIP() << "run as root, and no unprivileged user to run the maker as";
    asUser = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  Settings({picture + ",0,0,128,5,10,Centered"}, "StoreBitmaps=1\nMakeSetup=1\n");
  const std::string script =
      scratch.Write("save.txt", SaveAs(1000, Saver("holiday.scr"), "Holiday") + At(4000, "end"));
  // The rest is open to that user; the maker's folder is read-only, as an installed one is.
  for (const std::string& folder : {scratch.Root(), Saver("")})
    fs::permissions(folder, static_cast<fs::perms>(0777));
  fs::permissions(scratch.Path("CONTROL.INI"), static_cast<fs::perms>(0666));
  // Comes after all files are in place. Without write permission on the folder no file can be
  // created or replaced in it.
  fs::permissions(Folder(), static_cast<fs::perms>(0555));
  // For an ordinary user the prefix is empty and the maker is started directly; for root, setpriv
  // comes first and starts the maker.
  std::vector<std::string> command = asUser;
  command.insert(command.end(), {Maker(), "/c"});
  std::vector<std::string> env = PrivatePlaces(scratch);
  env.insert(env.end(), {"VISTREL_BACKEND=headless", "VISTREL_SCRIPT=" + script});
  int code = ChildProcess(command[0], {command.begin() + 1, command.end()}, env,
                          {"", "", io.Path("errors.txt")})
                 .Wait();
  // Put back before the first ASSERT, so that the scratch directory can be emptied even when the
  // test stops there.
  fs::permissions(Folder(), static_cast<fs::perms>(0755));
  ASSERT_EQ(code, 3) << ReadWholeFile(io.Path("errors.txt"));

  const std::string copy = Saver("vistrset.exe");
  EXPECT_EQ(TextOf("saved", kSavedTitle, kSavedText),
            std::string(kSavedNote) + "\r\r" +
                "The setup program VISTRSET.EXE beside the maker cannot be changed, so a setup "
                "program that installs this screen saver was written as " +
                copy + ".");
  EXPECT_TRUE(ReadWholeFile(Setup()) == setupBytes) << "the one beside the maker is as it was";
  EXPECT_EQ(fs::status(copy).permissions(), static_cast<fs::perms>(0755));
  SetupFields fields = FieldsOf(copy);
  EXPECT_EQ(fields.name, "holiday.scr ");
  // 7 characters and 45 blanks fill the 52 bytes.
  EXPECT_EQ(fields.description, "Holiday" + std::string(45, ' '));

  // The copy installs the saver beside it.
  const std::string data = scratch.Path("data");
  const std::string output = io.Path("setup-out.txt");
  ASSERT_EQ(ChildProcess(copy, {}, {"XDG_DATA_HOME=" + data}, {"", output, ""}).Wait(), 0);
  const std::string installed = data + "/vistrel/savers/holiday.scr";
  EXPECT_EQ(ReadWholeFile(output), "Installed the screen saver \"Holiday\" as " + installed + "\n");
  EXPECT_TRUE(ReadWholeFile(installed) == ReadWholeFile(Saver("holiday.scr")));
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(SaveRunTest, AListedFileThatVanishedIsSaidAndTheOlderSaverIsKept) {
  const std::string older = scratch.Write("savers/old.scr", "older saver");
  const std::string gone = scratch.Path("pics/gone.bmp");
  // The missing picture comes second, behind one that can be read, so the first entry alone does
  // not give the failure away.
  Settings({picture + ",0,0,128,5,10,Flip", gone + ",0,0,0,5,10,Flip"},
           "StoreBitmaps=1\nMakeSetup=1\n");
  // Enter at 1800 agrees to overwrite, so the older file is kept because the save failed and not
  // because the question was declined.
  Run(ChooseFile(1000, older) + Key(1800, "enter") + TypeOver(2000, "Vanished") +
      Key(2500, "enter") + DumpAt(3000, "told") + Key(3100, "enter") + DumpAt(3500, "after") +
      At(4000, "end"));
  WindowDump told = Dump("told");
  const DumpedWindow* box = told.Find(kUnable);
  ASSERT_TRUE(box);
  EXPECT_NE(AllTexts(*box).find("cannot read the stored file " + gone), std::string::npos)
      << AllTexts(*box);
  EXPECT_FALSE(Dump("after").Find(kSavedTitle)) << "no report of a saver that was not saved";
  EXPECT_EQ(ReadWholeFile(older), "older saver");
  // Only old.scr is left: a failed save leaves no partial file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path("savers")), {}), 1);
  EXPECT_EQ(ReadWholeFile(Setup()), setupBytes);
}

TEST_F(SaveRunTest, StoringPicturesTheSaverCannotShowIsWarnedOfOnceBeforeWriting) {
  constexpr int kOk = 1, kCancel = 2;
  constexpr char kWarnTitle[] = "Pictures the saver cannot show";
  // 501 * 400 = 200,400 pixels, just over the limit of 200,000.
  const std::string large = scratch.Write(
      "pics/large.bmp", BmpBytes(QuarteredPicture(501, 400, 8, {kRed, kRed, kRed, kRed, kNavy})));
  // The blank after \xE0 also ends the escape: an "a" directly behind it would be read as another
  // hex digit.
  const std::string photo = scratch.Write("pics/photo.jpg", "\xFF\xD8\xFF\xE0 a JPEG file");
  const std::vector<std::string> entries = {picture + ",0,0,128,5,10", large + ",0,0,0,5,10",
                                            photo + ",0,0,0,5,10"};
  struct Case {
    const char* name;
    const char* options;
    int answer;  // 0: no warning expected
    bool saved;
  } cases[] = {
      {"Cancel", "StoreBitmaps=1\n", kCancel, false},
      {"OK", "StoreBitmaps=1\n", kOk, true},
      {"not stored", "StoreBitmaps=0\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the overwrite question away, which would take the Enter meant for the description.
    fs::remove(Saver("warned.scr"));
    Settings(entries, c.options);
    // Sent between the dumps at 3000 and 3500, so that the first shows the warning and the second
    // what the answer led to.
    std::string answer = c.answer ? At(3100, "click-id " + std::to_string(c.answer)) : "";
    Run(ChooseFile(1000, Saver("warned.scr")) + TypeOver(2000, "Warned") + Key(2500, "enter") +
        DumpAt(3000, "warned") + answer + DumpAt(3500, "after") + Key(3600, "enter") +
        DumpAt(4000, "later") + At(4500, "end"));
    WindowDump warned = Dump("warned");
    const DumpedWindow* box = warned.Find(kWarnTitle);
    EXPECT_EQ(box != nullptr, c.answer != 0);
    if (box) {
      std::string texts = AllTexts(*box);
      EXPECT_NE(texts.find(large + ": Height multiplied by width exceeds the 200,000 pixels"),
                std::string::npos)
          << texts;
      EXPECT_NE(texts.find(photo + ": The saver shows only .BMP pictures."), std::string::npos)
          << texts;
      EXPECT_EQ(texts.find(picture + ":"), std::string::npos) << "a picture it shows is not named";
    }
    EXPECT_FALSE(Dump("after").Find(kWarnTitle)) << "warned once";
    EXPECT_EQ(fs::exists(Saver("warned.scr")), c.saved);
    // Without a warning the report is already up at 3000, in the dump named "warned"; after an
    // answered warning it is looked for in "after".
    EXPECT_EQ(Dump(c.answer ? "after" : "warned").Find(kSavedTitle) != nullptr, c.saved);
  }
}

// A small file system of its own, where the test may mount one: the saver does not fit.
TEST_F(SaveRunTest, AFullFileSystemIsSaidAndTheOlderSaverIsKept) {
  // Tries the same unshare options as the real run: a user mapped to root, who may mount, and a
  // mount namespace of its own.
  if (std::system("unshare -rm true 2>/dev/null") != 0)
    GTEST_SKIP() << "no private mount namespace here";
  const std::string small = scratch.Path("small");
  fs::create_directories(small);
  Settings({picture + ",0,0,128,5,10,Flip"}, "StoreBitmaps=1\nMakeSetup=0\n");
  // The script lies outside the small mount, so it takes none of its room and stays visible inside
  // the namespace.
  const std::string script =
      scratch.Write("save.txt", ChooseFile(1000, small + "/old.scr") + Key(1800, "enter") +
                                    TypeOver(2000, "Full") + Key(2500, "enter") +
                                    DumpAt(3000, "told") + At(4000, "end"));
  // The listing and the older file are read inside the namespace, before the mount goes.
  const std::string inside =
      "mount -t tmpfs -o size=256k tmpfs \"$1\" && printf 'older saver' > \"$1/old.scr\" && "
      "\"$2\" /c; code=$?; ls -A \"$1\" > \"$3/listing.txt\"; cat \"$1/old.scr\" > "
      "\"$3/kept.txt\"; "
      "exit $code";
  std::vector<std::string> env = PrivatePlaces(scratch);
  env.push_back("VISTREL_BACKEND=headless");
  env.push_back("VISTREL_SCRIPT=" + script);
  // The second "sh" becomes $0 of the inner shell, so the small folder is $1, the maker $2 and the
  // folder for results $3. The shell saves the maker's exit code before it lists the files and
  // passes it on at the end.
  ChildProcess run("/usr/bin/unshare", {"-rm", "sh", "-c", inside, "sh", small, Maker(), io.Root()},
                   env, {"", "", io.Path("errors.txt")});
  EXPECT_EQ(run.Wait(), 3) << ReadWholeFile(io.Path("errors.txt"));
  WindowDump told = Dump("told");
  const DumpedWindow* box = told.Find(kUnable);
  ASSERT_TRUE(box);
  EXPECT_NE(AllTexts(*box).find("cannot write " + small + "/old.scr: No space left on device"),
            std::string::npos)
      << AllTexts(*box);
  // The listing was made with ls -A, so a leftover temporary file would show even if its name
  // began with a dot.
  EXPECT_EQ(ReadWholeFile(io.Path("listing.txt")), "old.scr\n");
  EXPECT_EQ(ReadWholeFile(io.Path("kept.txt")), "older saver");
}

}  // namespace
