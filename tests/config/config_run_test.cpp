// Whole runs of vistrel.scr in Configure mode on the headless backend: the configuration dialog,
// the Image Options dialog with the file and colour dialogs, deleting, the tests of one entry and
// of the list, driven by scripts on the virtual clock and read back from state dumps, screenshots
// and CONTROL.INI.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image_entry.h"
#include "tests/config/config_fixture.h"
#include "tests/config/window_dump.h"
#include "tests/engine/test_picture.h"
#include "tests/photo/test_photos.h"
#include "tests/saver/program_run.h"
#include "tests/saver/screenshot.h"

namespace {

using namespace vistrel::testing;

// Copies byte for byte from the range, so zero bytes inside the file do not end the text.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

constexpr char kConfigTitle[] = "Vistrel Configuration";
constexpr char kOptionsTitle[] = "Image Options";
constexpr char kFileTitle[] = "Select a .BMP (image) or .AVI (movie) file...";
constexpr char kAddRow[] = "<Click here to add an image to the list>";
constexpr char kSection[] = "[Screen Saver.Vistrel]";

// Control ids of the two dialogs and of the platform's file dialog.
constexpr int kExit = 2, kTest = 104, kStore = 701, kSetup = 702, kList = 501;
// The numbers repeat between the dialogs: 2 is kExit and kCancel, 701 is kStore and kFlip, 702 is
// kSetup and kTwirl. Which control a click by id reaches therefore depends on the dialog that is
// up at that moment of the script.
constexpr int kOk = 1, kCancel = 2, kChangeColor = 102, kChangeImage = 103, kDelete = 401,
              kTestOne = 402;
constexpr int kSeconds = 201, kDelay = 202;
constexpr int kFlip = 701, kTwirl = 702, kInvert = 703, kFloating = 704, kCentered = 705,
              kLeftRight = 706, kFadeOut = 707, kWipe = 708, kDropOut = 709;
constexpr int kFileName = 1152, kFiles = 1120, kFolderPath = 1088;

// Names the control by its id, so that the scripts need no coordinates; list rows have no id of
// their own and go through Row instead.
std::string Click(int t, int id) {
  return At(t, "click-id " + std::to_string(id));
}
std::string Key(int t, const std::string& name) {
  return At(t, "key " + name);
}
// Empties an edit control and types the text into it, leading blanks included.
std::string ReplaceText(int t, int id, const std::string& text) {
  // Takes up the script from t to t + 60, so the next step of a test must come later than that.
  // The End key puts the caret behind the old text, and the twelve backspaces clear a field of up
  // to twelve characters, such as the five of "*.bmp".
  std::string script = Click(t, id) + Key(t + 10, "end");
  for (int i = 0; i < 12; ++i)
    script += Key(t + 20 + i, "backspace");
  // The blanks in front go in as single key presses and the rest in one type line. " 12" gives one
  // space at t + 40 and then "type 12" at t + 60.
  std::size_t blanks = text.find_first_not_of(' ');
  // A text that is empty or all blanks has no other character to find. Its whole length then
  // counts as blanks, no type line is written, and an empty text just leaves the field empty.
  if (blanks == std::string::npos) blanks = text.size();
  for (std::size_t i = 0; i < blanks; ++i)
    script += Key(t + 40 + static_cast<int>(i), "space");
  if (blanks < text.size()) script += At(t + 60, "type " + text.substr(blanks));
  return script;
}

// Each test gets its own fixture and so its own scratch directory. The usual order is Settings,
// then Run on a script with DumpAt and ShotAt lines, then Dump and Shot with the same names to
// read what the run left there. Runs that are repeated in a loop reuse the names, so their results
// must be read before the next run.
class ConfigRunTest : public ::testing::Test {
 protected:
  // CONTROL.INI with the entries as image1, image2, ... and the further lines of the section.
  void Settings(const std::vector<std::string>& entries, const std::string& more = "") {
    // The keys count from 1 without a gap, as the program numbers them itself: two entries become
    // image1 and image2. The further lines come behind them, still in the same section.
    std::string ini = std::string(kSection) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      ini += "image" + std::to_string(i + 1) + "=" + entries[i] + "\n";
    scratch.Write("CONTROL.INI", ini + more);
  }
  std::string Ini() const { return scratch.Read("CONTROL.INI"); }
  // The value of a key of the saver's section, or nothing when it is not there.
  std::optional<std::string> Setting(const std::string& key) const {
    std::string ini = Ini();
    // The line break in front and the "=" behind make the match a whole key: "image1" is not found
    // in "image10=". A key on the very first line would be missed, but there the files of these
    // tests have the section's name.
    std::size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return std::nullopt;
    // Steps over the line break and the "=". For "image1" found at 0 the value starts at 0 + 6 + 2
    // = 8.
    at += key.size() + 2;
    // Where the last line has no line break, find gives npos, and the huge count that results
    // makes substr stop at the end of the text.
    return ini.substr(at, ini.find('\n', at) - at);
  }

  // Runs vistrel.scr /c on the script; the run must end with the exit code.
  void Run(const std::string& script, int exitCode = 3) {
    // The default of 3 is the code of a run that the script stops with "end" while the dialog is
    // still up. Scripts that close the dialog with Exit pass 0 instead.
    RunOutcome o = RunProgram(scratch, kProgram, {"/c"}, script);
    ASSERT_EQ(o.exitCode, exitCode) << o.errors << "\n" << script;
  }
  // Gives the script line that writes a dump, while Dump reads the file once the run is over; the
  // two are joined by the name alone.
  std::string DumpAt(int t, const std::string& name) { return DumpLine(t, scratch, name); }
  WindowDump Dump(const std::string& name) { return ReadDump(scratch, name); }
  std::string ShotAt(int t, const std::string& name) {
    return At(t, "screenshot " + scratch.Path(name + ".png"));
  }
  Screenshot Shot(const std::string& name) {
    auto shot = ReadScreenshot(scratch.Path(name + ".png"));
    EXPECT_TRUE(shot) << shot.error();
    // An unreadable picture has already failed the test in the line before; the empty one lets the
    // function return without touching a value that is not there.
    return shot ? *shot : Screenshot{};
  }
  // A left click on a row of the configuration dialog's list.
  std::string Row(int t, int row) { return MeasureConfigList(640, 480).Click(t, row); }
  // A 40 x 30 picture in the scratch directory; its path. The backgrounds the tests choose are
  // in its palette, so that the saver shows them as they are.
  std::string Picture(const std::string& name) {
    // The name may contain folders, as "pics/new.bmp" does, and they have to exist before the file
    // is written.
    std::filesystem::create_directories(std::filesystem::path(scratch.Path(name)).parent_path());
    const std::vector<std::uint32_t> colors = {0xFF0000, 0x00FF00, 0x0000FF,
                                               0xFFFF00, 0x000080, 0x808000};
    return scratch.Write(name, BmpBytes(QuarteredPicture(40, 30, 8, colors)));
  }

  ScratchDirectory scratch;
};

// The list box of the configuration dialog in a dump.
const DumpedWindow* ListOf(const WindowDump& dump) {
  // Gives null when the dialog or its list is not in the dump, so the tests assert the result
  // before they look at rows or selection.
  const DumpedWindow* config = dump.Find(kConfigTitle);
  return config ? config->Child(kList) : nullptr;
}

std::string TextOf(const WindowDump& dump, const std::string& title, int id) {
  const DumpedWindow* w = dump.Find(title);
  const DumpedWindow* control = w ? w->Child(id) : nullptr;
  // A missing window or control comes back as a text that names the id. The comparison in the test
  // then fails with a readable message, and no null pointer is followed.
  return control ? control->text : "<no control " + std::to_string(id) + ">";
}

// Whether a file dialog shows the folder; a long path is shown shortened at its start.
::testing::AssertionResult ShowsFolder(const DumpedWindow& fileDialog,
                                       const std::filesystem::path& folder) {
  const DumpedWindow* shown = fileDialog.Child(kFolderPath);
  if (!shown) return ::testing::AssertionFailure() << "no folder shown";
  // The folder whole, or, where it does not fit, its end behind "/...".
  const std::string whole = folder.string();
  const std::string& text = shown->text;
  constexpr std::string_view kCut = "/...";
  // For the folder "/tmp/run/pics" the text "/.../run/pics" passes: what follows the four
  // characters of the mark is an end of the whole path. The mark with nothing behind it does not
  // count.
  bool cut = text.starts_with(kCut) && text.size() > kCut.size() &&
             whole.ends_with(text.substr(kCut.size()));
  // The last folder's name must be there in full. Without this "/...ics" would pass for
  // "/tmp/run/pics", and for many other folders too.
  if ((text == whole || cut) && text.ends_with("/" + folder.filename().string()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shows " << text << ", not " << folder;
}

// Every text of a window and its controls, list rows too, one after the other.
std::string AllTexts(const DumpedWindow& w) {
  // Goes down through the children, because the words of a message box stand in a control inside
  // it and not in the box's own title.
  std::string texts = w.title + "\n" + w.text + "\n";
  for (const std::string& row : w.rows)
    texts += row + "\n";
  for (const DumpedWindow& c : w.children)
    texts += AllTexts(c);
  return texts;
}

// ---- The configuration dialog -------------------------------------------------------------------

TEST_F(ConfigRunTest, AnEmptyListOffersTheAddRowAndTestAsksForAPictureFirst) {
  // Settings is not called, so the run starts without entries from this test. Enter has to close
  // the message box before Exit is clicked, and the exit code 0 shows that the dialog was closed
  // in the ordinary way.
  Run(DumpAt(500, "start") + Click(1000, kTest) + DumpAt(1500, "asked") + Key(2000, "enter") +
          DumpAt(2500, "after") + Click(3000, kExit),
      0);
  WindowDump start = Dump("start");
  ASSERT_TRUE(ListOf(start));
  EXPECT_EQ(ListOf(start)->rows, std::vector<std::string>{kAddRow});
  // In a list box -1 means that no row is selected; the add row is 0.
  EXPECT_EQ(ListOf(start)->selection, -1);

  WindowDump asked = Dump("asked");
  const DumpedWindow* box = asked.Find("Unable to test new saver");
  ASSERT_TRUE(box) << "a message box";
  EXPECT_TRUE(box->active);
  EXPECT_NE(AllTexts(*box).find("Please select a new image first."), std::string::npos);
  EXPECT_TRUE(box->Child(kOk));
  EXPECT_EQ(box->children.size(), 2u) << "the text and only an OK button";

  WindowDump after = Dump("after");
  EXPECT_FALSE(after.Find("Unable to test new saver"));
  EXPECT_TRUE(after.Find(kConfigTitle)) << "the dialog stays";
  // Exit writes both options even though nothing changed.
  EXPECT_EQ(Setting("MakeSetup"), "0");
  // The test wrote neither key beforehand, so both values are the ones the program starts with.
  EXPECT_EQ(Setting("StoreBitmaps"), "1");
}

// Names as Linux has them, in bytes: the list shows valid UTF-8 as such and a byte that is not
// UTF-8 as its Windows-1252 character, so two spellings of the same characters look the same;
// CONTROL.INI keeps the bytes when an entry is stored again.
TEST_F(ConfigRunTest, NamesThatAreNotAsciiShowAsUtf8AndKeepTheirBytes) {
  const std::vector<std::string> names = {
      "/pics/plain.bmp",
      "/pics/caf\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.bmp",
      "/pics/caf\xC3\xA9.bmp",  // UTF-8
      "/pics/caf\xE9.bmp",      // the same in Windows-1252
      "/pics/\xE9t\xE9.bmp",    // not UTF-8
      "/pics/\xC3\xA9t\xC3\xA9.bmp",
  };
  std::vector<std::string> entries;
  for (const std::string& name : names)
    entries.push_back(name + ",0,0,0,5,0,Flip");
  Settings(entries);
  // The picture is taken before the first click, while no row is drawn as selected. Row 0 is the
  // add row, so row 5 is names[4], which gets 9 seconds, and row 2 is names[1], which is stored
  // again without an edit.
  Run(ShotAt(500, "names") + DumpAt(600, "start") + Row(1000, 5) +
      ReplaceText(1500, kSeconds, "9") + Click(2500, kOk) + Row(3000, 2) + Click(3500, kOk) +
      At(4000, "end"));
  ASSERT_TRUE(ListOf(Dump("start")));
  std::vector<std::string> rows = {kAddRow};
  rows.insert(rows.end(), names.begin(), names.end());
  // The dump gives the rows as their raw bytes; how they look on the screen is left to the
  // comparison of pixels below.
  EXPECT_EQ(ListOf(Dump("start"))->rows, rows);

  // Rows k and l of the list look the same.
  Screenshot shot = Shot("names");
  ListRows list = MeasureConfigList(640, 480);
  // Compares two rows point by point over the full row height. The list's border, one pixel at the
  // left, the right and the top, is left out.
  auto sameRows = [&](int k, int l) {
    int differences = 0;
    for (int y = 0; y < list.itemHeight; ++y) {
      for (int x = list.list.left + 1; x < list.list.right - 1; ++x) {
        differences += shot.At(x, list.list.top + 1 + k * list.itemHeight + y) !=
                       shot.At(x, list.list.top + 1 + l * list.itemHeight + y);
      }
    }
    return differences == 0;
  };
  // Because of the add row, rows 3 and 4 are names[2] and names[3], the same word once in UTF-8
  // and once in Windows-1252. Rows 5 and 6 are the next such pair.
  EXPECT_TRUE(sameRows(3, 4)) << "caf\xC3\xA9";
  EXPECT_TRUE(sameRows(5, 6)) << "\xC3\xA9t\xC3\xA9";
  // Two names that differ must give different pixels; otherwise the comparisons above would also
  // pass on an area where nothing is drawn.
  EXPECT_FALSE(sameRows(1, 3));

  // Entry 5 differs from its start in the seconds alone. The loop then checks all six, so a name
  // whose bytes were converted on the way to the file would show up.
  entries[4] = names[4] + ",0,0,0,9,0,Flip";
  for (std::size_t n = 0; n < entries.size(); ++n)
    EXPECT_EQ(Setting("image" + std::to_string(n + 1)), entries[n]) << n;
}

TEST_F(ConfigRunTest, TheTwoOptionsFlipOnEveryClickAndAreWrittenWhenTheDialogCloses) {
  Settings({}, "MakeSetup=0\nStoreBitmaps=1\n");
  // Two clicks on kStore bring it from 1 to 0 and back to 1, and one on kSetup takes it from 0 to
  // 1. The second picture is taken before Exit, while the boxes are still on the screen.
  Run(ShotAt(500, "before") + Click(1000, kStore) + Click(2000, kStore) + Click(3000, kSetup) +
          ShotAt(3500, "after") + DumpAt(3600, "open") + Click(4000, kExit),
      0);
  EXPECT_EQ(Setting("StoreBitmaps"), "1") << "clicked twice";
  EXPECT_EQ(Setting("MakeSetup"), "1");
  // The tick of a drawn box: its pixel (3, 7) is black when ticked, grey when not.
  WindowDump open = Dump("open");
  const DumpedWindow* config = open.Find(kConfigTitle);
  ASSERT_TRUE(config);
  Screenshot before = Shot("before"), after = Shot("after");
  // Each row holds a control, its tick before the clicks and its tick after them. One dump serves
  // for both pictures, as the boxes change their tick and not their place.
  for (auto [id, was, is] : {std::tuple{kStore, true, true}, std::tuple{kSetup, false, true}}) {
    const DumpedWindow* box = config->Child(id);
    ASSERT_TRUE(box);
    int x = box->rect[0] + 3, y = box->rect[1] + 7;
    EXPECT_EQ(before.At(x, y), was ? 0x000000u : 0xC0C0C0u) << id;
    EXPECT_EQ(after.At(x, y), is ? 0x000000u : 0xC0C0C0u) << id;
  }
}

// At scale 2 the host shows the dialog of the half-size screen, each pixel doubled, and a click
// at a point of the host's screen lands on the control shown there.
TEST_F(ConfigRunTest, AtScaleTwoTheDialogIsTheHalfSizeScreensDoubledAndClicksLandOnItsControls) {
  // The first run gives the picture at scale 1 that the scaled one is held against. Its Exit
  // writes the options back unchanged, so the second run starts from MakeSetup=0 as well.
  Settings({}, "MakeSetup=0\nStoreBitmaps=1\n");
  Run(ShotAt(500, "plain") + DumpAt(600, "plain") + Click(1000, kExit), 0);
  const DumpedWindow* config = Dump("plain").Find(kConfigTitle);
  ASSERT_TRUE(config);
  const DumpedWindow* box = config->Child(kSetup);
  ASSERT_TRUE(box);
  const int x = box->rect[0] + box->rect[2], y = box->rect[1] + box->rect[3];  // twice the centre
  const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  // The button goes down and up at a point of the host's screen, since a click by id would not
  // show that points are mapped. A control centred at (100, 200) on the small screen is clicked at
  // (200, 400).
  RunOutcome o = RunProgram(scratch, kProgram, {"/c"},
                            ShotAt(500, "scaled") + At(1000, "down left" + at) +
                                At(1010, "up left" + at) + Click(2000, kExit),
                            {"VISTREL_SCREEN=1280x960", "VISTREL_SCALE=2"});
  ASSERT_EQ(o.exitCode, 0) << o.errors;
  Screenshot scaled = Shot("scaled");
  ASSERT_EQ(scaled.width, 1280);
  ASSERT_EQ(scaled.height, 960);
  // Every pixel is compared, so the scaling must repeat pixels exactly and may not smooth them.
  EXPECT_TRUE(scaled.pixels == Magnified(Shot("plain"), 2).pixels);
  EXPECT_EQ(Setting("MakeSetup"), "1") << "the click at (" << x << ", " << y << ") ticked it";
}

// A settings write that fails is told once per run, naming the file and the reason, and the
// run ends with 1 instead of 0. Exit writes the two options: the second failure is not told.
TEST_F(ConfigRunTest, AFailedSettingsWriteIsToldOnceNamingTheFileAndTheReason) {
  // One way to make the write fail: prepare sets up the obstacle in an empty folder, windows is
  // the settings folder to use, with "" for that folder itself, and reason is the system's text
  // that the message must end with.
  struct Case {
    const char* name;
    void (*prepare)(const ScratchDirectory&);
    const char* windows;  // the settings folder, under the scratch directory
    const char* reason;
  } cases[] = {
      {"read-only CONTROL.INI",
       [](const ScratchDirectory& s) {
         // The file is written first and made read-only afterwards; the other way round the test
         // could not fill it.
         s.Write("CONTROL.INI", "[Screen Saver.Vistrel]\n");
         ::chmod(s.Path("CONTROL.INI").c_str(), 0444);
       },
       "", "Permission denied"},
      {"CONTROL.INI is a folder",
       [](const ScratchDirectory& s) { std::filesystem::create_directory(s.Path("CONTROL.INI")); },
       "", "Is a directory"},
      {"the settings folder below a file", [](const ScratchDirectory& s) { s.Write("file", ""); },
       "file/windows", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The obstacle lies in a folder of its own, apart from the one that takes the dumps, so that
    // the failure hits the settings and not the test's own files.
    ScratchDirectory settings;
    c.prepare(settings);
    std::string windows = *c.windows ? settings.Path(c.windows) : settings.Root();
    // Exit at 1000 leads to the failing write, the box is dumped at 1500, and Enter at 2000 closes
    // it so that the run can end.
    RunOutcome o = RunProgram(scratch, kProgram, {"/c"},
                              Click(1000, kExit) + DumpAt(1500, "told") + Key(2000, "enter"),
                              {"VISTREL_WINDOWS_DIR=" + windows});
    EXPECT_EQ(o.exitCode, 1) << o.errors;
    std::string told =
        "The settings could not be saved in " + windows + "/CONTROL.INI: " + c.reason;
    WindowDump dump = Dump("told");
    const DumpedWindow* box = dump.Find("Settings Not Saved");
    ASSERT_TRUE(box) << o.errors;
    EXPECT_NE(AllTexts(*box).find(told), std::string::npos) << AllTexts(*box);
    // Position 0 means that the message is the first thing written to the error output, with
    // nothing before it.
    EXPECT_EQ(o.errors.find("vistrel: " + told), 0u) << o.errors;
    // The search starts behind the first character and so passes over the message just checked; a
    // second one would be found here.
    EXPECT_EQ(o.errors.find("vistrel:", 1), std::string::npos) << "told once: " << o.errors;
    ::chmod(settings.Path("CONTROL.INI").c_str(), 0600);
  }
}

// The settings folder holds the settings and nothing else of ours, however many runs wrote them.
TEST_F(ConfigRunTest, RunsLeaveNothingButTheSettingsInTheirFolder) {
  ScratchDirectory settings;
  // Three runs, each clicking an option so that there is a change to store: a temporary file left
  // behind by a write would be found in the folder afterwards.
  for (int run = 0; run < 3; ++run) {
    RunOutcome o = RunProgram(scratch, kProgram, {"/c"}, Click(1000, kStore) + Click(2000, kExit),
                              {"VISTREL_WINDOWS_DIR=" + settings.Root()});
    ASSERT_EQ(o.exitCode, 0) << o.errors;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(settings.Root()))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"CONTROL.INI"});
}

// After a failed write the dialogs go on with the edits in memory, and nothing more is asked.
TEST_F(ConfigRunTest, TheDialogsGoOnAfterAFailedSettingsWrite) {
  // The stored entry has 1 second and the edit makes it 7, so the number in the reopened dialog
  // tells the file's value from the one in memory.
  Settings({"/pics/1.bmp,0,0,0,1,0,Flip"});
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0444);
  std::string before = Ini();
  RunOutcome o =
      RunProgram(scratch, kProgram, {"/c"},
                 Row(1000, 1) + ReplaceText(1500, kSeconds, "7") + Click(2000, kOk) +
                     DumpAt(2500, "told") + Key(3000, "enter") + DumpAt(3500, "after") +
                     Row(4000, 1) + DumpAt(4500, "again") + Click(5000, kOk) + Click(6000, kExit));
  ::chmod(scratch.Path("CONTROL.INI").c_str(), 0600);
  EXPECT_EQ(o.exitCode, 1) << o.errors;
  // The failed write must leave the old content whole, neither cut short nor partly replaced.
  EXPECT_EQ(Ini(), before);
  EXPECT_TRUE(Dump("told").Find("Settings Not Saved"));
  WindowDump after = Dump("after");
  EXPECT_FALSE(after.Find("Settings Not Saved"));
  ASSERT_TRUE(after.Find(kConfigTitle));
  EXPECT_TRUE(after.Find(kConfigTitle)->active);
  EXPECT_EQ(TextOf(Dump("again"), kOptionsTitle, kSeconds), "7") << "the edit is kept in memory";
  // One line break means one message for the run: the later OK and Exit, which come after the
  // first failure, add no further line.
  EXPECT_EQ(std::ranges::count(o.errors, '\n'), 1) << o.errors;
}

// ---- Editing entries ---------------------------------------------------------------------------

TEST_F(ConfigRunTest, EveryOptionOfAnEntryCanBeEdited) {
  // The entry under test lies between two others, which must come out unchanged. It starts with
  // Flip, Twirl and Floating set.
  Settings({"/pics/a.bmp,0,0,0,5,0,Flip", "/pics/b.bmp,1,2,3,5,7,Flip,Twirl,Floating",
            "/pics/c.bmp,0,0,0,5,0,Flip"});
  std::string script = Row(1000, 2) + DumpAt(1500, "opened");
  int t = 2000;
  // Flip and Twirl are set and go off; Invert, FadeOut, Wipe and DropOut come on. kLeftRight takes
  // the place of Floating, as the movements exclude each other. The seven clicks bring t from 2000
  // to 9000.
  for (int id : {kFlip, kInvert, kFadeOut, kWipe, kDropOut, kTwirl, kLeftRight}) {
    script += Click(t, id);
    t += 1000;
  }
  script += ReplaceText(t, kSeconds, "25") + ReplaceText(t + 1000, kDelay, "40000");
  // The colour dialog starts on no swatch, as 1, 2, 3 is none of them: Right selects the
  // second basic colour.
  script += Click(t + 2000, kChangeColor) + Key(t + 2100, "right") + Key(t + 2200, "enter");
  script += Click(t + 3000, kOk) + DumpAt(t + 3500, "stored");
  script += Row(t + 4000, 2) + DumpAt(t + 4500, "reopened") + At(t + 5000, "end");
  Run(script);

  WindowDump opened = Dump("opened");
  EXPECT_EQ(TextOf(opened, kOptionsTitle, kSeconds), "5");
  EXPECT_EQ(TextOf(opened, kOptionsTitle, kDelay), "7");
  // The delay is kept in 16 bits with a sign, so 40000 is stored as 40000 - 65536 = -25536. The
  // empty field after it stands where Flip would be; Twirl leaves no such gap. The keywords come
  // in a fixed order and not in that of the clicks.
  EXPECT_EQ(Setting("image2"),
            "/pics/b.bmp,255,255,128,25,-25536,,Invert,Left-Right,FadeOut,Wipe,DropOut");
  EXPECT_EQ(Setting("image1"), "/pics/a.bmp,0,0,0,5,0,Flip");
  EXPECT_EQ(Setting("image3"), "/pics/c.bmp,0,0,0,5,0,Flip");
  WindowDump stored = Dump("stored");
  EXPECT_FALSE(stored.Find(kOptionsTitle));
  ASSERT_TRUE(ListOf(stored));
  EXPECT_EQ(ListOf(stored)->rows.size(), 4u);
  // A stored entry makes the list fill itself anew, and with that the selection is lost.
  EXPECT_EQ(ListOf(stored)->selection, -1) << "the list was filled again";
  WindowDump reopened = Dump("reopened");
  EXPECT_EQ(TextOf(reopened, kOptionsTitle, kSeconds), "25");
  // The same 16 bits read without a sign: -25536 + 65536 = 40000, the number that was typed.
  EXPECT_EQ(TextOf(reopened, kOptionsTitle, kDelay), "40000") << "shown unsigned";
}

TEST_F(ConfigRunTest, OkReadsTheNumbersByTheirRules) {
  // An entry as it stands in the file, what is typed into the two fields, and the numbers expected
  // after OK.
  struct Case {
    const char* entry;
    const char* seconds;
    const char* delay;
    int storedSeconds;
    int storedDelay;
  };
  // A blank in front is accepted, "$" starts a hexadecimal number, so "$10" is 16, and an empty
  // field or other text keeps the old value. 70000 is cut to 70000 - 65536 = 4464. A zero for the
  // seconds counts as no value for a picture, but is stored for a movie.
  const Case cases[] = {
      {"/pics/a.bmp,0,0,0,5,7,Flip", " 12", "0", 12, 0},
      {"/pics/a.bmp,0,0,0,5,7,Flip", "12s", "x", 5, 7},         // not numbers: kept
      {"/pics/a.bmp,0,0,0,5,7,Flip", "0", "40000", 5, -25536},  // a picture needs seconds
      {"/pics/a.bmp,0,0,0,5,7,Flip", "-5", "$10", -5, 16},
      {"/pics/a.bmp,0,0,0,5,7,Flip", "70000", "", 4464, 7},  // the low 16 bits
      {"/films/a.avi,0,0,0,5,7", "0", "-3", 0, -3},          // a movie may have 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " / \"" + c.seconds + "\" / \"" + c.delay + "\"");
    Settings({c.entry});
    Run(Row(1000, 1) + ReplaceText(2000, kSeconds, c.seconds) + ReplaceText(3000, kDelay, c.delay) +
        Click(4000, kOk) + At(5000, "end"));
    std::string stored = Setting("image1").value_or("");
    // The name is field 0 and the colour fields 1 to 3, which makes the seconds field 4 and the
    // delay field 5. A missing key gives an empty text and fails the comparison.
    EXPECT_EQ(vistrel::EntryField(stored, 4), c.storedSeconds) << stored;
    EXPECT_EQ(vistrel::EntryField(stored, 5), c.storedDelay) << stored;
  }
}

// Floating, Centered and Left-Right are the movements. A click on one that is not set makes it the
// single one; a click on one that is set clears it, unless no other would remain.
TEST_F(ConfigRunTest, TheMovementOptionsKeepExactlyOneSetWhenClicked) {
  struct Case {
    const char* keywords;
    std::vector<int> clicks;
    const char* storedKeywords;
  };
  // Flip is in each case and must survive, as it is not a movement. The fifth case starts with two
  // movements, so taking away Floating is allowed and leaves Centered. The last starts with none,
  // and the click sets one.
  const Case cases[] = {
      {"Flip,Floating", {kCentered}, "Flip,Centered"},
      {"Flip,Floating", {kCentered, kCentered}, "Flip,Centered"},  // the only one stays set
      {"Flip,Floating", {kFloating}, "Flip,Floating"},
      {"Flip,Floating,Centered", {kFloating}, "Flip,Centered"},  // several: just that one goes
      {"Flip,Floating,Centered", {kLeftRight}, "Flip,Left-Right"},
      {"Flip", {kCentered}, "Flip,Centered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    Settings({std::string("/pics/m.bmp,0,0,0,5,0,") + c.keywords});
    std::string script = Row(1000, 1);
    int t = 2000;
    for (int id : c.clicks) {
      script += Click(t, id);
      t += 1000;
    }
    // OK follows a second after the last click: at 3000 for one click and at 4000 for two.
    Run(script + Click(t, kOk) + At(t + 1000, "end"));
    EXPECT_EQ(Setting("image1"), std::string("/pics/m.bmp,0,0,0,5,0,") + c.storedKeywords);
  }
}

TEST_F(ConfigRunTest, CancelStoresNothingAndTheSameRowThenOpensNothing) {
  Settings({"/pics/a.bmp,0,0,0,5,0,Flip", "/pics/b.bmp,0,0,0,6,0,Flip"});
  std::string before = Ini();
  // The click on Flip makes an edit that Cancel has to drop. Row 1 is then clicked while it is
  // still selected, and after it row 2, which is a real change.
  Run(Row(1000, 1) + Click(2000, kFlip) + Click(3000, kCancel) + DumpAt(3500, "cancelled") +
      Row(4000, 1) + DumpAt(4500, "same") + Row(5000, 2) + DumpAt(5500, "other") + At(6000, "end"));
  EXPECT_EQ(Ini(), before);
  WindowDump cancelled = Dump("cancelled");
  EXPECT_FALSE(cancelled.Find(kOptionsTitle));
  ASSERT_TRUE(ListOf(cancelled));
  // Here the selection stays on row 1, whereas after OK it is -1. That is why the next click on
  // the same row opens nothing.
  EXPECT_EQ(ListOf(cancelled)->selection, 1) << "not filled again";
  EXPECT_FALSE(Dump("same").Find(kOptionsTitle)) << "no selection change";
  // The 6 seconds belong to the second entry, so the list still reacts after the click that did
  // nothing.
  EXPECT_EQ(TextOf(Dump("other"), kOptionsTitle, kSeconds), "6");
}

TEST_F(ConfigRunTest, EachRowReachedWithTheArrowKeysOpensItsOptions) {
  Settings(
      {"/pics/a.bmp,0,0,0,5,0,Flip", "/pics/b.bmp,0,0,0,6,0,Flip", "/pics/c.bmp,0,0,0,7,0,Flip"});
  // Each options dialog is cancelled before the next arrow key, so that the key reaches the list.
  // The click at the start selects row 1, from which Down moves to 2 and then to 3.
  Run(Row(1000, 1) + Click(2000, kCancel) + Key(3000, "down") + DumpAt(3500, "second") +
      Click(4000, kCancel) + Key(5000, "down") + DumpAt(5500, "third") + At(6000, "end"));
  // The entries differ in their seconds, 5, 6 and 7, and the number shown tells which one was
  // opened.
  EXPECT_EQ(TextOf(Dump("second"), kOptionsTitle, kSeconds), "6");
  EXPECT_EQ(TextOf(Dump("third"), kOptionsTitle, kSeconds), "7");
}

TEST_F(ConfigRunTest, DeletingEntryTwoOfFourAsksAndRenumbersTheRest) {
  const std::vector<std::string> entries = {
      "/pics/1.bmp,0,0,0,1,0,Flip", "/pics/2.bmp,0,0,0,2,0,Flip", "/pics/3.bmp,0,0,0,3,0,Flip",
      "/pics/4.bmp,0,0,0,4,0,Flip"};
  // "&No" changes nothing and leaves the options open.
  Settings(entries);
  std::string before = Ini();
  // In the question 2 is the id of "&No", and in the options dialog it is Cancel. The dump "kept"
  // shows that the click reached the question and did not close the options as well.
  Run(Row(1000, 2) + Click(2000, kDelete) + DumpAt(2500, "asked") + Click(3000, 2) +
      DumpAt(3500, "kept") + At(4000, "end"));
  EXPECT_EQ(Ini(), before);
  WindowDump asked = Dump("asked");
  const DumpedWindow* confirm = asked.Find("Confirm Deletion");
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(confirm->active);
  EXPECT_NE(AllTexts(*confirm).find("Are you sure you want to delete this image"),
            std::string::npos);
  ASSERT_TRUE(asked.Find(kOptionsTitle));
  EXPECT_FALSE(asked.Find(kOptionsTitle)->enabled) << "the question holds the options dialog";
  EXPECT_TRUE(Dump("kept").Find(kOptionsTitle));

  // "&Yes" deletes it, rewrites the keys of those that remain and removes the last key.
  Settings(entries);
  // The first run changed nothing, and the entries are written once more so that this one starts
  // from the same four. The id 1 is "&Yes" here.
  Run(Row(1000, 2) + Click(2000, kDelete) + Click(3000, 1) + DumpAt(3500, "deleted") +
      At(4000, "end"));
  EXPECT_EQ(Setting("image1"), entries[0]);
  // The third entry moves from image3 to image2 and the fourth to image3. The old image4 must go,
  // or the last entry would be there twice.
  EXPECT_EQ(Setting("image2"), entries[2]);
  EXPECT_EQ(Setting("image3"), entries[3]);
  EXPECT_EQ(Setting("image4"), std::nullopt);
  WindowDump deleted = Dump("deleted");
  EXPECT_FALSE(deleted.Find(kOptionsTitle));
  ASSERT_TRUE(ListOf(deleted));
  EXPECT_EQ(ListOf(deleted)->rows,
            (std::vector<std::string>{kAddRow, "/pics/1.bmp", "/pics/3.bmp", "/pics/4.bmp"}));
}

TEST_F(ConfigRunTest, AFullListOfFiftyCannotGrow) {
  std::vector<std::string> entries;
  // Fifty entries are the most the list takes.
  for (int i = 1; i <= 50; ++i)
    entries.push_back("/pics/p" + std::to_string(i) + ".bmp,0,0,0,5,0,Flip");
  Settings(entries);
  std::string before = Ini();
  // The button goes up at 1050, so at 2000 the 300 ms after which the file dialog would come are
  // long over. Delete and OK are then tried on an entry that has no place in the list.
  Run(Row(1000, 0) + DumpAt(2000, "waited") + Click(2500, kDelete) + DumpAt(3000, "deleting") +
      ReplaceText(3500, kSeconds, "20") + Click(4500, kOk) + DumpAt(5000, "stored") +
      At(6000, "end"));
  EXPECT_EQ(Ini(), before) << "nothing stored, nothing removed";
  WindowDump waited = Dump("waited");
  EXPECT_TRUE(waited.Find(kOptionsTitle));
  EXPECT_FALSE(waited.Find(kFileTitle)) << "no file dialog for a full list";
  // The entries in the file have 5 seconds, so 10 shows that the dialog opened on a new entry and
  // not on one of the list.
  EXPECT_EQ(TextOf(waited, kOptionsTitle, kSeconds), "10") << "the new-entry defaults";
  EXPECT_FALSE(Dump("deleting").Find("Confirm Deletion"));
  WindowDump stored = Dump("stored");
  ASSERT_TRUE(ListOf(stored));
  // The add row and the fifty entries: OK did not add a row.
  EXPECT_EQ(ListOf(stored)->rows.size(), 51u);
}

// ---- Tests in the saver ------------------------------------------------------------------------

TEST_F(ConfigRunTest, TestingTheWholeListShowsTheSaverFromEntryOneAndComesBack) {
  // Both are real pictures with different backgrounds, so the colour in the corner tells which
  // entry the saver shows. The colours are in the pictures' palettes.
  Settings({Picture("one.bmp") + ",0,0,128,5,10,Flip", Picture("two.bmp") + ",128,0,0,5,10,Flip"});
  // Row 2 is picked and cancelled first, which leaves it selected; the test of the list must begin
  // with entry 1 all the same. The dumps at 4000 and 6000 each come a second after the key that
  // ends a test, so they compare like with like.
  Run(Row(1000, 2) + Click(1500, kCancel) + Click(2000, kTest) + DumpAt(2500, "saver") +
          ShotAt(2500, "saver") + Key(3000, "space") + DumpAt(3100, "back") +
          DumpAt(4000, "later") + Click(4500, kTest) + Key(5000, "space") + DumpAt(6000, "again") +
          Click(7000, kExit),
      0);
  WindowDump saver = Dump("saver");
  // While the saver runs, its window is the only one: the dialog is gone and not just covered.
  ASSERT_EQ(saver.windows.size(), 1u);
  EXPECT_EQ(saver.windows[0].className, "WindowScreenSaverClass");
  EXPECT_EQ(Shot("saver").At(0, 0), 0x000080u) << "entry 1's background";
  WindowDump back = Dump("back");
  EXPECT_TRUE(back.Find(kConfigTitle));
  WindowDump later = Dump("later");
  // The dump is taken 1000 ms after the key, well past the 300 ms at which a test of one entry
  // brings its options back.
  EXPECT_FALSE(later.Find(kOptionsTitle)) << "only an image test reopens the options";
  WindowDump again = Dump("again");
  // The count after the second test is held against the one after the first, so what is made once
  // on first use does not matter. A higher number would mean that a test or a dialog does not free
  // what it makes.
  EXPECT_EQ(again.objects, later.objects) << "a second test and dialog leave nothing behind";
  EXPECT_EQ(again.handleMisuses, 0);
  EXPECT_EQ(Setting("StoreBitmaps"), "1") << "written on every close";
}

TEST_F(ConfigRunTest, TestingOneEntryShowsItsEditsAndReopensItsOptions) {
  // The button that ends the reopened options, and whether the edits must then be in the file.
  struct Case {
    int closeWith;
    bool stored;
  };
  for (Case c : {Case{kCancel, false}, Case{kOk, true}}) {
    SCOPED_TRACE(c.stored ? "OK" : "Cancel");
    // The entries are built and written anew for each case, so that neither depends on what the
    // other stored. The first four name pictures that the test does not create; the fifth is real
    // and is the one tested.
    std::vector<std::string> entries;
    for (int i = 1; i <= 4; ++i)
      entries.push_back("/pics/" + std::to_string(i) + ".bmp,0,0,0,5,0,Flip");
    std::string fifth = Picture("five.bmp") + ",0,0,0,5,10,Flip,Floating";
    entries.push_back(fifth);
    Settings(entries);
    // Black is a basic colour: Right moves on to 128, 128, 0.
    Run(Row(1000, 5) + Click(2000, kChangeColor) + Key(2100, "right") + Key(2200, "enter") +
        Click(3000, kFadeOut) + ReplaceText(4000, kSeconds, "33") + Click(5000, kTestOne) +
        ShotAt(5500, "saver") + DumpAt(5500, "saver") + Key(6000, "space") + DumpAt(6299, "back") +
        DumpAt(6301, "reopened") + Click(7000, c.closeWith) + DumpAt(7500, "closed") +
        At(8000, "end"));
    WindowDump saver = Dump("saver");
    ASSERT_EQ(saver.windows.size(), 1u);
    EXPECT_EQ(saver.windows[0].className, "WindowScreenSaverClass");
    // The colour dialog gave 128, 128, 0, which is 0x808000. The file still has black at this
    // point, so the saver must have got the values from the dialog.
    EXPECT_EQ(Shot("saver").At(0, 0), 0x808000u) << "the edited colour, not yet stored";
    WindowDump back = Dump("back");
    EXPECT_TRUE(back.Find(kConfigTitle));
    // The key at 6000 ends the saver and the options are due at 6300. The dumps at 6299 and 6301
    // lie on either side of that moment.
    EXPECT_FALSE(back.Find(kOptionsTitle)) << "300 ms after the dialog is back";
    WindowDump reopened = Dump("reopened");
    ASSERT_TRUE(reopened.Find(kOptionsTitle));
    EXPECT_EQ(TextOf(reopened, kOptionsTitle, kSeconds), "33") << "the tested values";
    ASSERT_TRUE(ListOf(reopened));
    // The entry's row is selected again, so the options and the list agree on which entry is open.
    EXPECT_EQ(ListOf(reopened)->selection, 5);
    // The part before the first comma is the path, and the edited values are put behind it. After
    // Cancel the line must be the old one, although the saver has already shown the edits.
    EXPECT_EQ(Setting("image5"),
              c.stored ? fifth.substr(0, fifth.find(',')) + ",128,128,0,33,10,Flip,Floating,FadeOut"
                       : fifth);
    EXPECT_FALSE(Dump("closed").Find(kOptionsTitle));
  }
}

TEST_F(ConfigRunTest, ARowPickedBeforeTheReopeningOpensTheTestedEntryOnce) {
  Settings({"/pics/1.bmp,0,0,0,5,0,Flip", Picture("two.bmp") + ",0,0,0,5,10,Flip"});
  // The saver ends at 4000 and the options would reopen by themselves at 4300. The click on row 1
  // goes down at 4100 and up at 4150, before that, and the dump at 4500 comes after both.
  Run(Row(1000, 2) + ReplaceText(2000, kSeconds, "33") + Click(3000, kTestOne) +
      Key(4000, "space") + Row(4100, 1) + DumpAt(4500, "picked") + Click(5000, kCancel) +
      DumpAt(5500, "cancelled") + At(6000, "end"));
  WindowDump picked = Dump("picked");
  int shown = 0;
  // Adds up the windows with that title; Find would not show that there are two.
  for (const DumpedWindow& w : picked.windows)
    shown += w.title == kOptionsTitle;
  EXPECT_EQ(shown, 1) << "the reopening timer gives way to the click";
  // Entry 1, whose row was clicked, has 5 seconds, so 33 can come only from the entry that was
  // tested.
  EXPECT_EQ(TextOf(picked, kOptionsTitle, kSeconds), "33") << "still the tested entry";
  // At 5500 the options are closed and stay closed: the timer does not bring them up later.
  EXPECT_FALSE(Dump("cancelled").Find(kOptionsTitle));
}

TEST_F(ConfigRunTest, TheAddRowOfAFullListKeepsItsTestedValues) {
  std::vector<std::string> entries;
  // With fifty entries the add row opens the options without asking for a picture, so the script
  // has to choose one through kChangeImage.
  for (int i = 1; i <= 50; ++i)
    entries.push_back("/pics/p" + std::to_string(i) + ".bmp,0,0,0,5,0,Flip");
  Settings(entries);
  std::string picture = Picture("chosen.bmp");
  Run(Row(1000, 0) + Click(2000, kChangeImage) + ReplaceText(2500, kFileName, picture) +
      Key(2900, "enter") + ReplaceText(3000, kSeconds, "20") + Click(4000, kCentered) +
      Click(5000, kTestOne) + Key(6000, "space") + DumpAt(6301, "reopened") +
      ShotAt(6302, "reopened") + At(7000, "end"));
  WindowDump reopened = Dump("reopened");
  const DumpedWindow* options = reopened.Find(kOptionsTitle);
  ASSERT_TRUE(options);
  // The tested values of the add row belong to no entry in the file, so they must be held in
  // memory through the test.
  EXPECT_EQ(TextOf(reopened, kOptionsTitle, kSeconds), "20") << "not the new-entry default";
  Screenshot shot = Shot("reopened");
  // A new entry starts with Floating; the click on Centered replaced it, and both ticks must still
  // show this after the test. They are read at the pixel (3, 7) of each box, black when ticked.
  for (auto [id, ticked] : {std::pair{kCentered, true}, std::pair{kFloating, false}}) {
    const DumpedWindow* box = options->Child(id);
    ASSERT_TRUE(box);
    EXPECT_EQ(shot.At(box->rect[0] + 3, box->rect[1] + 7), ticked ? 0x000000u : 0xC0C0C0u) << id;
  }
}

// ---- Adding entries ----------------------------------------------------------------------------

class AddingTest : public ConfigRunTest {
 protected:
  // With three entries in place the one that is added has to become image4. The picture has a
  // folder of its own, whose path the program later stores as "FileOpen".
  void SetUp() override {
    Settings(kThree);
    picture = Picture("pics/new.bmp");
  }
  // Opens the add row; the file dialog follows after 300 ms. Types the picture's path into it
  // at t and confirms; the colour dialog, starting on black, gets Right and Enter.
  std::string ChoosePicture(int t, const std::string& path) {
    // Runs from t to t + 1100: the path is typed at t + 60, Enter takes it at t + 500, and the
    // colour dialog must be up by t + 1000. From black, Right leads to 128, 128, 0.
    std::string script = ReplaceText(t, kFileName, path) + Key(t + 500, "enter");
    return script + Key(t + 1000, "right") + Key(t + 1100, "enter");
  }

  const std::vector<std::string> kThree = {
      "/pics/1.bmp,0,0,0,5,0,Flip", "/pics/2.bmp,0,0,0,5,0,Flip", "/pics/3.bmp,0,0,0,5,0,Flip"};
  std::string picture;
};

TEST_F(AddingTest, APictureIsAddedThroughTheFileAndColourDialogs) {
  // The list opens the options when the button goes up, 50 ms after it went down.
  Run(Row(1000, 0) + DumpAt(1349, "early") + DumpAt(1351, "files") + ChoosePicture(2000, picture) +
      DumpAt(2700, "colours") + DumpAt(3500, "chosen") + Click(4000, kOk) + DumpAt(4500, "added") +
      At(5000, "end"));
  // The button goes up at 1050, so the file dialog is due at 1350; the dumps are one millisecond
  // before and one after it.
  EXPECT_FALSE(Dump("early").Find(kFileTitle));
  WindowDump files = Dump("files");
  const DumpedWindow* fileDialog = files.Find(kFileTitle);
  ASSERT_TRUE(fileDialog) << "the file dialog with its title, 300 ms after the options";
  EXPECT_TRUE(fileDialog->active);
  // With no "FileOpen" yet it starts in the program's own folder, on the pictures.
  EXPECT_TRUE(ShowsFolder(*fileDialog, std::filesystem::path(kProgram).parent_path()));
  // The name field starts with the pattern and not with a file, and ReplaceText has to clear it
  // before the path is typed.
  EXPECT_EQ(TextOf(files, kFileTitle, kFileName), "*.bmp");
  EXPECT_TRUE(Dump("colours").Find("Color"));
  EXPECT_TRUE(Dump("chosen").Find(kOptionsTitle));

  std::string ini = Ini();
  // Without further edits the entry gets the chosen colour and the defaults of 10 and 10. The
  // field after them is empty, as Flip is not set, and Floating is the movement.
  std::string line = "image4=" + picture + ",128,128,0,10,10,,Floating\n";
  // Keeps the subtraction below from going under zero when the file is shorter than the line.
  ASSERT_GE(ini.size(), line.size());
  EXPECT_EQ(ini.substr(ini.size() - line.size()), line) << ini;
  EXPECT_EQ(Setting("FileOpen"), scratch.Path("pics/"));
  WindowDump added = Dump("added");
  ASSERT_TRUE(ListOf(added));
  EXPECT_EQ(ListOf(added)->rows.back(), picture);
  EXPECT_EQ(ListOf(added)->rows.size(), 5u);
}

TEST_F(AddingTest, AJpegChosenIsOfferedAsAFittingCopyThatTheSaverShows) {
  // The offer has buttons for Yes and No with the ids 6 and 7, unlike the question before a
  // deletion, which uses 1 and 2.
  constexpr int kYes = 6, kNo = 7;
  // All four quarters are the same red, so the pixels of the photo can be counted in the saver's
  // picture wherever it is drawn.
  std::string jpeg = scratch.Write(
      "pics/holiday.jpg",
      AsText(JpegFile(1200, 900, Quarters(0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 1200, 900))));
  // The copy goes into the user's data folder, and XDG_DATA_HOME moves that into the scratch
  // directory.
  std::string data = scratch.Path("data");
  std::string copy = data + "/vistrel/pictures/holiday.bmp";
  // No comes first on purpose: the copy that Yes makes stays on the disk, and the check that No
  // leaves none would then fail.
  for (int answer : {kNo, kYes}) {
    SCOPED_TRACE(answer == kYes ? "Yes" : "No");
    Settings(kThree);
    // The file dialog, the offer, the colour dialog, then a test of the entry alone and OK.
    RunOutcome o =
        RunProgram(scratch, kProgram, {"/c"},
                   Row(1000, 0) + ReplaceText(2000, kFileName, jpeg) + Key(2500, "enter") +
                       DumpAt(2800, "offer") + Click(3000, answer) + Key(3500, "right") +
                       Key(3600, "enter") + Click(4000, kTestOne) + ShotAt(4500, "saver") +
                       Key(5000, "space") + Click(6000, kOk) + At(7000, "end"),
                   {"XDG_DATA_HOME=" + data});
    ASSERT_EQ(o.exitCode, 3) << o.errors;
    WindowDump offer = Dump("offer");
    const DumpedWindow* box = offer.Find("Make a Fitting Copy");
    ASSERT_TRUE(box);
    EXPECT_NE(AllTexts(*box).find("holiday.jpg is a JPEG picture. The saver shows only .BMP "
                                  "pictures.\r\rMake a copy that fits?"),
              std::string::npos)
        << AllTexts(*box);
    // After Yes the entry names the copy, after No the JPEG itself; the rest of the line is the
    // same.
    std::string line = "image4=" + (answer == kYes ? copy : jpeg) + ",128,128,0,10,10,,Floating\n";
    std::string ini = Ini();
    ASSERT_GE(ini.size(), line.size());
    EXPECT_EQ(ini.substr(ini.size() - line.size()), line) << ini;
    EXPECT_EQ(std::filesystem::exists(copy), answer == kYes);
    EXPECT_EQ(Setting("FileOpen"), scratch.Path("pics/")) << "the folder of the photo itself";
    // The saver shows the red picture, or, for the JPEG itself, only its notice.
    Screenshot shot = Shot("saver");
    int red = 0;
    // JPEG does not keep colours exactly, so a near red counts too: red above 0xE0, with next to
    // no green and blue. The background 0x808000 has a red of just 0x80 and is not counted.
    for (std::uint32_t pixel : shot.pixels)
      red += (pixel >> 16) > 0xE0 && (pixel & 0xFFFF) < 0x2020;
    if (answer == kYes) {
      // The photo has 1200 x 900 = 1,080,000 pixels and must be made smaller. At the same shape
      // about 516 x 387 = 199,692 fit, so the lower bound catches a copy that is much smaller than
      // it needs to be.
      EXPECT_GT(red, 150000) << "the copy of at most 200,000 pixels";
      EXPECT_LE(red, 200000);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

TEST_F(AddingTest, TheFileDialogStartsInTheFolderLastUsedWhenItFits) {
  std::string pics = scratch.Path("pics/");
  Settings(kThree, "FileOpen=" + pics + "\n");
  Run(Row(1000, 0) + DumpAt(1500, "files") + At(2000, "end"));
  WindowDump files = Dump("files");
  const DumpedWindow* fileDialog = files.Find(kFileTitle);
  ASSERT_TRUE(fileDialog);
  EXPECT_TRUE(ShowsFolder(*fileDialog, scratch.Path("pics")));
  ASSERT_TRUE(fileDialog->Child(kFiles));
  // The folder's one picture is listed, which shows that the dialog reads the folder and does not
  // merely name it.
  EXPECT_EQ(fileDialog->Child(kFiles)->rows, std::vector<std::string>{"new.bmp"});

  // A folder that leaves no room for "*.bmp" in the 143 characters gives way to the program's.
  std::string tooLong = pics + std::string(140 - pics.size(), 'd') + "/";
  // With its slash the path has 141 characters, and the five of "*.bmp" make 146, more than 143.
  // The folder is really created, so it is turned down for its length and not because it is
  // missing.
  std::filesystem::create_directories(tooLong);
  Settings(kThree, "FileOpen=" + tooLong + "\n");
  Run(Row(1000, 0) + DumpAt(1500, "long") + At(2000, "end"));
  WindowDump longFolder = Dump("long");
  fileDialog = longFolder.Find(kFileTitle);
  ASSERT_TRUE(fileDialog);
  EXPECT_TRUE(ShowsFolder(*fileDialog, std::filesystem::path(kProgram).parent_path()));
}

TEST_F(AddingTest, CancellingTheFileDialogClosesTheOptionsAndAddsNothing) {
  std::string before = Ini();
  // Escape goes to the file dialog, which has opened over the options by then. The options must
  // close with it, since a new entry without a picture has nothing to edit.
  Run(Row(1000, 0) + Key(2000, "escape") + DumpAt(2500, "cancelled") + At(3000, "end"));
  EXPECT_EQ(Ini(), before);
  WindowDump cancelled = Dump("cancelled");
  EXPECT_FALSE(cancelled.Find(kOptionsTitle));
  EXPECT_FALSE(cancelled.Find(kFileTitle));
  ASSERT_TRUE(ListOf(cancelled));
  // The add row and the three entries from before.
  EXPECT_EQ(ListOf(cancelled)->rows.size(), 4u);
}

TEST_F(AddingTest, ANameAnEntryCannotHoldIsRefusedNeverCut) {
  // A comma separates the fields of an entry, so a path that contains one could not be read back.
  std::string comma = Picture("pics/a,b.bmp");
  std::string root = scratch.Path("pics/");
  // The path comes to 144 characters and the four of ".bmp", 148 in all, whatever the length of
  // the scratch directory's own path.
  std::string tooLong = Picture("pics/" + std::string(144 - root.size(), 'l') + ".bmp");
  for (const std::string& path : {comma, tooLong}) {
    SCOPED_TRACE(path);
    Settings(kThree);
    std::string before = Ini();
    // Enter at 3000 offers the name, Enter at 4000 closes the message, and Escape at 5000 leaves
    // the file dialog, which must still be there to take it.
    Run(Row(1000, 0) + ReplaceText(2000, kFileName, path) + Key(3000, "enter") +
        DumpAt(3500, "refused") + Key(4000, "enter") + DumpAt(4500, "again") + Key(5000, "escape") +
        DumpAt(5500, "cancelled") + At(6000, "end"));
    WindowDump refused = Dump("refused");
    const DumpedWindow* box = refused.Active();
    ASSERT_TRUE(box);
    // The name field belongs to the file dialog, so a window without it is the message in front.
    EXPECT_FALSE(box->Child(kFileName)) << "a message box over the file dialog";
    // Each path must be refused for its own reason, so the word sought depends on the path.
    EXPECT_NE(AllTexts(*box).find(path == comma ? "comma" : "long"), std::string::npos)
        << AllTexts(*box);
    EXPECT_TRUE(Dump("again").Find(kFileTitle)->active) << "back to choosing";
    EXPECT_FALSE(Dump("cancelled").Find(kOptionsTitle));
    EXPECT_EQ(Ini(), before);
  }
}

TEST_F(AddingTest, ANewEntryTestedBeforeOkComesBackUnstored) {
  struct Case {
    int closeWith;
    bool added;
  };
  for (Case c : {Case{kCancel, false}, Case{kOk, true}}) {
    SCOPED_TRACE(c.added ? "OK" : "Cancel");
    Settings(kThree);
    // The picture and colour are chosen by 3100 and the entry is tested at 4000, before any OK.
    // The key at 5000 ends the saver, and the options are back 300 ms later.
    Run(Row(1000, 0) + ChoosePicture(2000, picture) + Click(4000, kTestOne) +
        ShotAt(4500, "saver") + Key(5000, "space") + DumpAt(5301, "reopened") +
        Click(6000, c.closeWith) + DumpAt(6500, "closed") + At(7000, "end"));
    // The corner shows 128, 128, 0, the colour just chosen, although the file has no such entry
    // yet.
    EXPECT_EQ(Shot("saver").At(0, 0), 0x808000u);
    WindowDump reopened = Dump("reopened");
    ASSERT_TRUE(reopened.Find(kOptionsTitle));
    EXPECT_FALSE(reopened.Find(kFileTitle)) << "the file is chosen already";
    ASSERT_TRUE(ListOf(reopened));
    EXPECT_EQ(ListOf(reopened)->selection, -1) << "no row stands for the new entry";
    EXPECT_EQ(ListOf(reopened)->rows.size(), 4u);
    // The file is read after the whole run: OK in the reopened dialog still adds the entry as
    // image4, and Cancel leaves no trace of it.
    EXPECT_EQ(Setting("image4"),
              c.added ? std::optional<std::string>(picture + ",128,128,0,10,10,,Floating")
                      : std::nullopt);
    WindowDump closed = Dump("closed");
    ASSERT_TRUE(ListOf(closed));
    // The list follows the file: a fifth row after OK, and the add row with the three old entries
    // after Cancel.
    EXPECT_EQ(ListOf(closed)->rows.size(), c.added ? 5u : 4u);
  }
}

}  // namespace
