// The framework's file dialog on a scratch folder tree: what it lists, moving between folders,
// patterns, completing names, the names it refuses and why, the path it returns, its titles and
// pictures of it.
#include <unistd.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/file_dialog.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/commdlg/common_dialog_fixture.h"

namespace {

using namespace win;
using framework::FileDialog;
namespace fs = std::filesystem;

// What the dialog shows.
struct Seen {
  // title, name and path are read back from windows, whereas folder comes from the dialog object,
  // so a test can compare what is shown with what the dialog holds.
  std::string title, name, path;
  std::vector<std::string> files, folders;
  fs::path folder;
};

class FileDialogTest : public vistrel_test::CommonDialogTest {
 protected:
  // pics/ holds pictures in every case of their names, a text, a movie, a name without a dot,
  // hidden entries and two subfolders.
  void SetUp() override {
    // The base set-up starts a platform with an empty script. A test that needs scripted keys
    // calls Start again, which leaves the folder tree below as it is.
    CommonDialogTest::SetUp();
    // CAT.BMP and cat.bmp are two files only where the file system tells case apart; on one that
    // doesn't, the second would overwrite the first and the expected lists would be one short.
    for (const char* file : {"pics/CAT.BMP", "pics/cat.bmp", "pics/dog.Bmp", "pics/Zebra.bmp",
                             "pics/apple.BMP", "pics/notes.txt", "pics/movie.avi", "pics/README",
                             "pics/.hidden.bmp", "pics/sub/inner.bmp", "pics/.git/config"}) {
      // An ofstream makes no folders, so the parent has to exist first. This is also how pics,
      // pics/sub and pics/.git come about.
      fs::create_directories(fs::path(Root() / file).parent_path());
      std::ofstream(Root() / file) << "x";
    }
    // Beta and empty hold no files, so the loop above doesn't make them.
    fs::create_directories(Root() / "pics/Beta");
    fs::create_directories(Root() / "empty");
  }

  fs::path Root() const { return scratch_.Root(); }
  std::string Pics() const { return (Root() / "pics").string(); }

  // A buffer of the size a program reads names into, holding the start.
  struct Buffer {
    // std::string::copy writes no terminator. The array is zeroed before this body runs and at
    // most 143 of its 144 bytes are filled, so a NUL remains at the end; a longer start would be
    // cut without notice.
    explicit Buffer(const std::string& start) { start.copy(bytes.data(), bytes.size() - 1); }
    std::array<char, 144> bytes{};
    // Reads up to the first NUL, so it yields the new path after OK and the start text if the
    // dialog wrote nothing.
    std::string Text() const { return bytes.data(); }
  };

  // Goes by the dialog's own handle and not by the active window, so it reads the same dialog even
  // while a message box is in front. It must run while the dialog's window exists, which is why
  // tests call it from a probe.
  static Seen Look(const FileDialog& dialog) {
    Seen seen;
    seen.title = Text(dialog.hwnd());
    seen.name = Text(GetDlgItem(dialog.hwnd(), FileDialog::kFileNameId));
    seen.path = Text(GetDlgItem(dialog.hwnd(), FileDialog::kFolderPathId));
    for (int id : {FileDialog::kFilesId, FileDialog::kFoldersId}) {
      // Both lists are read by the same loop; the id just selects which vector receives the rows.
      auto& rows = id == FileDialog::kFilesId ? seen.files : seen.folders;
      HWND list = GetDlgItem(dialog.hwnd(), id);
      auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        // LB_GETTEXTLEN doesn't count the terminator that LB_GETTEXT writes. For "[..]" the row
        // has 4 characters and the fifth byte falls on the string's own terminator.
        std::string row(static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
        rows.push_back(row);
      }
    }
    seen.folder = dialog.folder();
    return seen;
  }

  // The text of the message box in front, which OK then closes.
  static std::string AnswerMessageBox() {
    // Takes whatever window is active, so a box must be up when this is called; otherwise the
    // EndDialog below would end the dialog under test instead.
    HWND box = GetActiveWindow();
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char cls[16];
      GetClassName(child, cls, sizeof cls);
      // With several static children the last one in sibling order wins, and with none the result
      // is empty.
      if (std::string(cls) == "Static") text = Text(child);
    }
    // The text has been collected before this point, since the box's children don't outlive the
    // box.
    EndDialog(box, IDOK);
    return text;
  }

  // A click at the centre of a row of a list of the active dialog, twice for a double click.
  static void ClickRow(int listId, int row, int times = 1) {
    // Looks the list up in the active window, so it belongs in a probe that runs while the dialog
    // is in front.
    HWND list = GetDlgItem(GetActiveWindow(), listId);
    RECT r;
    GetWindowRect(list, &r);
    auto height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // The row counts from the top of the visible part, as scrolling isn't taken into account. With
    // a height of 16, row 2 is clicked at 2 + 32 + 8 = 42 below the list's top edge.
    ClickAt({r.left + 10, r.top + 2 + height * row + height / 2}, times);
  }

  // Script lines that type into the name field and press Enter, one step of ten milliseconds
  // each from the time given.
  static std::string TypeAndEnter(int at, const std::string& text) {
    // The three lines share one time and rely on their order: alt+n moves to the name field, the
    // text is typed there, and Enter submits it. Tests look at the result ten milliseconds later.
    std::string t = std::to_string(at);
    return "at " + t + " key alt+n\nat " + t + " type " + text + "\nat " + t + " key enter\n";
  }

 private:
  // Belongs to the fixture, so the same tree serves every Start within a test.
  vistrel::testing::ScratchDirectory scratch_;
};

// The expected order ignores case: byte order would put CAT.BMP and Zebra.bmp before apple.BMP.
// Names that differ in case alone come with the capitals first, as CAT.BMP before cat.bmp.
TEST_F(FileDialogTest, ListsTheMatchingFilesAndTheFoldersSortedWithoutHiddenOnes) {
  struct Case {
    std::string pattern;
    std::vector<std::string> files;
  };
  // The patterns ignore case, "?" stands for one character, and a semicolon joins patterns whose
  // matches are sorted as one list. "*.*" also has to find README, which has no dot.
  const Case cases[] = {
      {"*.bmp", {"apple.BMP", "CAT.BMP", "cat.bmp", "dog.Bmp", "Zebra.bmp"}},
      {"*.TXT", {"notes.txt"}},
      {"c?t.bmp", {"CAT.BMP", "cat.bmp"}},
      {"*.avi;*.BMP", {"apple.BMP", "CAT.BMP", "cat.bmp", "dog.Bmp", "movie.avi", "Zebra.bmp"}},
      {"*.*",
       {"apple.BMP", "CAT.BMP", "cat.bmp", "dog.Bmp", "movie.avi", "notes.txt", "README",
        "Zebra.bmp"}},
      {"*.gif", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Each case gets a new platform with its clock at the start, so the look at 10 comes before
    // the Escape at 20.
    Start("at 20 key escape\n");
    // The last part of the start path is the pattern and what precedes it is the folder.
    Buffer buffer(Pics() + "/" + c.pattern);
    FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
    // Stays empty if the probe doesn't run, and the ASSERT_TRUE below then stops the test before
    // the value is used.
    std::optional<Seen> seen;
    AtTime(10, [&] { seen = Look(dialog); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->files, c.files);
    // The folder rows are the same for every pattern, even "*.gif", because patterns filter files
    // alone. The parent row comes first and .git is left out.
    EXPECT_EQ(seen->folders, (std::vector<std::string>{"[..]", "[Beta]", "[sub]"}));
    EXPECT_EQ(seen->name, c.pattern);
    EXPECT_EQ(seen->title, "File Open");
    EXPECT_EQ(seen->folder, fs::path(Pics()));
    // Just the two ends of the path field are compared, so the test doesn't settle how the middle
    // of a long path is displayed.
    EXPECT_TRUE(seen->path.starts_with("/") && seen->path.ends_with("/pics")) << seen->path;
    EXPECT_EQ(buffer.Text(), Pics() + "/" + c.pattern) << "Cancel leaves the buffer";
  }
}

TEST_F(FileDialogTest, TypedPatternsAndFoldersAreShown) {
  // The steps build on one another: the pattern changes in pics, then "sub" is entered,
  // "../../empty/" leads from pics/sub up to the root and into empty, and the last entry sets
  // folder and pattern together.
  std::string script = TypeAndEnter(10, "*.txt") + TypeAndEnter(30, "sub") +
                       TypeAndEnter(50, "../../empty/") + TypeAndEnter(70, Pics() + "/*.avi") +
                       "at 90 key escape\n";
  Start(script);
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::vector<Seen> seen;
  // The looks fall halfway between the entries at 10, 30, 50 and 70, so each sees the effect of
  // exactly one more entry.
  for (DWORD at : {20, 40, 60, 80})
    AtTime(at, [&] { seen.push_back(Look(dialog)); });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  // Stops here if a probe didn't run, because the checks below index the vector.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].files, std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(seen[0].name, "*.txt");
  EXPECT_EQ(seen[1].folder, Root() / "pics/sub");
  EXPECT_EQ(seen[1].files, std::vector<std::string>{}) << "the pattern is kept: *.txt";
  EXPECT_EQ(seen[1].folders, std::vector<std::string>{"[..]"});
  EXPECT_EQ(seen[1].name, "*.txt");
  EXPECT_EQ(seen[2].folder, Root() / "empty");
  EXPECT_EQ(seen[3].folder, fs::path(Pics()));
  EXPECT_EQ(seen[3].files, std::vector<std::string>{"movie.avi"});
}

TEST_F(FileDialogTest, DoubleClicksEnterFoldersAndTheParent) {
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::vector<fs::path> folders;
  // The rows are [..], [Beta] and [sub], so row 2 is sub.
  AtTime(10, [] { ClickRow(FileDialog::kFoldersId, 2, 2); });  // [sub]
  // Each probe first records where the previous double click led and then queues the next one,
  // which the modal loop handles after the probe returns.
  AtTime(20, [&] {
    folders.push_back(dialog.folder());
    ClickRow(FileDialog::kFoldersId, 0, 2);  // [..]
  });
  AtTime(30, [&] {
    folders.push_back(dialog.folder());
    // The dialog is back in pics here, so row 0 leads one level higher, to the root of the scratch
    // tree.
    ClickRow(FileDialog::kFoldersId, 0, 2);
  });
  AtTime(40, [&] {
    folders.push_back(dialog.folder());
    platform::HostKey(VK_ESCAPE, platform::Press::Down);
  });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(folders, (std::vector<fs::path>{Root() / "pics/sub", Root() / "pics", Root()}));
}

TEST_F(FileDialogTest, EnterInTheFolderListEntersTheSelectedFolder) {
  // The first Down selects [..] and the second [Beta]. Enter would otherwise press the default
  // button, so the test shows that it acts on the selected folder while the list has the focus.
  Start("at 10 key alt+d\nat 15 key down\nat 20 key down\nat 30 key enter\nat 50 key escape\n");
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  fs::path folder;
  AtTime(40, [&] { folder = dialog.folder(); });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(folder, Root() / "pics/Beta");
}

TEST_F(FileDialogTest, AClickNamesAFileAndADoubleClickChoosesIt) {
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::string named;
  // The matches are apple.BMP, CAT.BMP, cat.bmp, dog.Bmp and Zebra.bmp, so row 1 is CAT.BMP and
  // row 3 below is dog.Bmp.
  AtTime(10, [] { ClickRow(FileDialog::kFilesId, 1); });
  AtTime(20, [&] {
    // The dialog is still open here, so the single click has filled in the name without choosing
    // the file.
    named = Look(dialog).name;
    ClickRow(FileDialog::kFilesId, 3, 2);
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(named, "CAT.BMP");
  EXPECT_EQ(buffer.Text(), Pics() + "/dog.Bmp");
  EXPECT_EQ(dialog.chosenPath(), buffer.Text());
}

TEST_F(FileDialogTest, NamesTypedWithoutExtensionTakeTheDefaultOne) {
  struct Case {
    FileDialog::Kind kind;
    std::string start, typed, chosen;
  };
  using enum FileDialog::Kind;
  const std::string pics = Pics(), root = Root().string();
  // When opening, the name is matched to a file on disk: "Zebra" with the default .BMP finds
  // Zebra.bmp, "CAT" and "cat" each find the file in their own case, and README is taken as it
  // stands because it exists. When saving, the extension comes from the start name or pattern, so
  // "Pear" becomes Pear.BMP, while a typed extension such as .SCR is kept. Relative parts are
  // resolved, so "../<root>/up" ends as up.scr in the root.
  const Case cases[] = {
      {Open, pics + "/*.BMP", "Zebra", pics + "/Zebra.bmp"},
      {Open, pics + "/*.BMP", "CAT", pics + "/CAT.BMP"},
      {Open, pics + "/*.BMP", "cat", pics + "/cat.bmp"},
      {Open, pics + "/*.BMP", "dog", pics + "/dog.Bmp"},
      {Open, pics + "/*.BMP", "README", pics + "/README"},
      {Open, pics + "/*.bmp", "sub/inner", pics + "/sub/inner.bmp"},
      {Open, pics + "/*.bmp", "movie.avi", pics + "/movie.avi"},
      {Open, pics + "/*.bmp", pics + "/notes.txt", pics + "/notes.txt"},
      {SaveAs, root + "/vstest.scr", "MySaver", root + "/MySaver.scr"},
      {SaveAs, root + "/vstest.scr", "pics/New", pics + "/New.scr"},
      {SaveAs, root + "/vstest.scr", "Other.SCR", root + "/Other.SCR"},
      {SaveAs, root + "/vstest.scr", "../" + Root().filename().string() + "/up", root + "/up.scr"},
      {SaveAs, pics + "/*.BMP", "apple", pics + "/apple.BMP"},
      {SaveAs, pics + "/*.BMP", "Pear", pics + "/Pear.BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The script holds no Escape, so Enter alone has to end the dialog.
    Start(TypeAndEnter(10, c.typed));
    Buffer buffer(c.start);
    FileDialog dialog(nullptr, c.kind, buffer.bytes.data(), buffer.bytes.size());
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(buffer.Text(), c.chosen);
  }
}

TEST_F(FileDialogTest, SaveAsStartsFromTheDefaultName) {
  // Nothing is typed, so Enter accepts the name that the dialog offers.
  Start("at 20 key enter\n");
  Buffer buffer(Root().string() + "/vstest.scr");
  FileDialog dialog(nullptr, FileDialog::Kind::SaveAs, buffer.bytes.data(), buffer.bytes.size());
  std::optional<Seen> seen;
  AtTime(10, [&] { seen = Look(dialog); });
  EXPECT_EQ(dialog.Execute(), IDOK);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, "File Save As");
  EXPECT_EQ(seen->name, "vstest.scr");
  EXPECT_EQ(seen->folder, Root());
  // The look is at the scratch root, where a save dialog lists folders just as an open dialog
  // does.
  EXPECT_EQ(seen->folders, (std::vector<std::string>{"[..]", "[empty]", "[pics]"}));
  EXPECT_EQ(buffer.Text(), Root().string() + "/vstest.scr") << "a new file";
}

TEST_F(FileDialogTest, RefusedNamesAreExplainedAndTheDialogStays) {
  struct Case {
    FileDialog::Kind kind;
    std::string typed, says;
  };
  using enum FileDialog::Kind;
  const std::string pics = Pics();
  // "ghost" is reported as ghost.bmp, so the default extension is added before the message is
  // made. If the folder itself is missing, the message names the folder and not the file, for
  // opening, saving and patterns alike.
  const Case cases[] = {
      {Open, "ghost",
       pics + "/ghost.bmp\nCannot find this file.\nPlease verify the correct path and file name "
              "was given."},
      {Open, "nowhere/cat.bmp",
       pics + "/nowhere\nThis folder does not exist.\nPlease verify the correct path was given."},
      {SaveAs, "nowhere/new",
       pics + "/nowhere\nThis folder does not exist.\nPlease verify the correct path was given."},
      {Open, "nowhere/*.bmp",
       pics + "/nowhere\nThis folder does not exist.\nPlease verify the correct path was given."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The name is entered at 10, the box is answered at 20, the dialog is looked at again at 30,
    // and the Escape at 40 cancels it.
    Start(TypeAndEnter(10, c.typed) + "at 40 key escape\n");
    Buffer buffer(pics + "/*.bmp");
    FileDialog dialog(nullptr, c.kind, buffer.bytes.data(), buffer.bytes.size());
    std::string said, title;
    AtTime(20, [&] {
      // The title has to be read before the box is answered, while the box is still the active
      // window.
      title = Text(GetActiveWindow());
      said = AnswerMessageBox();
    });
    std::optional<Seen> after;
    AtTime(30, [&] { after = Look(dialog); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(said, c.says);
    EXPECT_EQ(title, c.kind == Open ? "File Open" : "File Save As");
    ASSERT_TRUE(after) << "the dialog stays open";
    // A refusal changes neither the folder nor the caller's buffer.
    EXPECT_EQ(after->folder, fs::path(pics));
    EXPECT_EQ(buffer.Text(), pics + "/*.bmp");
  }
}

TEST_F(FileDialogTest, APathLongerThanTheBufferIsRefusedAndNeverCut) {
  const std::string chosen = Pics() + "/dog.Bmp";
  struct Case {
    std::size_t capacity;
    int result;
  };
  // The capacity includes the terminator: a path of 50 characters is refused at 50 and fits at 51.
  // Zero is the edge case in which not even an empty string fits.
  const Case cases[] = {{chosen.size(), IDCANCEL}, {chosen.size() + 1, IDOK}, {0, IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    Start(TypeAndEnter(10, chosen) + "at 40 key escape\n");
    Buffer buffer(Pics() + "/*.bmp");
    // The dialog is told a capacity that differs from the array's real 144 bytes, so the test can
    // check the whole array for stray writes.
    FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), c.capacity);
    std::string said;
    AtTime(20, [&] {
      // Without this check AnswerMessageBox would end the dialog itself if no box were in front.
      if (GetActiveWindow() != dialog.hwnd()) said = AnswerMessageBox();
    });
    EXPECT_EQ(dialog.Execute(), c.result);
    if (c.result == IDOK) {
      EXPECT_EQ(buffer.Text(), chosen);
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(buffer.Text(), Pics() + "/*.bmp") << "nothing is written";
      // The message gives the number of characters without the terminator. Zero is handled apart
      // because 0 - 1 would wrap round to the largest size_t.
      std::string most = std::to_string(c.capacity ? c.capacity - 1 : 0);
      EXPECT_EQ(said, chosen + "\nThis path is too long: it has " + std::to_string(chosen.size()) +
                          " characters, and at most " + most +
                          " can be used here.\nPlease choose a shorter file name or folder.");
    }
  }
}

TEST_F(FileDialogTest, AFolderThatCannotBeReadIsReportedAndTheDialogStaysWhereItWas) {
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::string said;
  std::optional<Seen> after;
  AtTime(10, [&] {
    // The folder goes after the dialog has listed it, so row 2 still shows [sub] when it is
    // clicked.
    fs::remove_all(Root() / "pics/sub");
    ClickRow(FileDialog::kFoldersId, 2, 2);  // [sub], which is gone
  });
  AtTime(20, [&] { said = AnswerMessageBox(); });
  AtTime(30, [&] {
    after = Look(dialog);
    platform::HostKey(VK_ESCAPE, platform::Press::Down);
  });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_EQ(said, Pics() + "/sub\nThis folder cannot be read: No such file or directory.");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->folder, fs::path(Pics()));
  // The five *.bmp files are still listed, so the failed move hasn't emptied the file list.
  EXPECT_EQ(after->files.size(), 5u);
  EXPECT_EQ(after->folders, (std::vector<std::string>{"[..]", "[Beta]"})) << "listed again";
}

TEST_F(FileDialogTest, AStartFolderThatCannotBeReadIsReportedOnceShownWithTheWayOut) {
  if (::geteuid() == 0) GTEST_SKIP() << "every folder can be read with the rights of root";
  fs::path locked = Root() / "pics/sub";
  // The folder still exists but can't be listed. That is a different case from a missing start
  // folder, which is replaced by the nearest one above.
  fs::permissions(locked, fs::perms::none);
  Buffer buffer(locked.string() + "/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::string said;
  std::optional<Seen> shown;
  fs::path back;
  // The report is already in front at 10 without any input, so it comes from opening the dialog.
  AtTime(10, [&] { said = AnswerMessageBox(); });
  AtTime(20, [&] {
    shown = Look(dialog);
    // Row 0 is [..], which is offered even though the folder's own contents are unknown.
    ClickRow(FileDialog::kFoldersId, 0, 2);
  });
  AtTime(30, [&] {
    back = dialog.folder();
    platform::HostKey(VK_ESCAPE, platform::Press::Down);
  });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  // The rights are given back before the ASSERT_TRUE below, which may leave the test early, so the
  // folder doesn't stay locked.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(said, locked.string() + "\nThis folder cannot be read: Permission denied.");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->folder, locked);
  EXPECT_EQ(shown->files, std::vector<std::string>{});
  EXPECT_EQ(shown->folders, std::vector<std::string>{"[..]"});
  EXPECT_EQ(back, fs::path(Pics()));
}

TEST_F(FileDialogTest, AStartFolderThatIsGoneGivesWayToTheNearestOneAbove) {
  Start("at 20 key escape\n");
  // Neither gone nor deeper exists, so the dialog has to climb two levels to reach pics, and it
  // keeps the pattern. The script has a single Escape, so no message box may be waiting for an
  // answer.
  Buffer buffer(Pics() + "/gone/deeper/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::optional<Seen> seen;
  AtTime(10, [&] { seen = Look(dialog); });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->folder, fs::path(Pics()));
  EXPECT_EQ(seen->name, "*.bmp");
  EXPECT_EQ(seen->files.size(), 5u);
}

TEST_F(FileDialogTest, TheRootFolderHasNoParentRow) {
  Start("at 20 key escape\n");
  Buffer buffer("/*.nothing");
  FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::optional<Seen> seen;
  AtTime(10, [&] { seen = Look(dialog); });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->folder, fs::path("/"));
  EXPECT_EQ(seen->path, "/");
  // The folders of the real root differ between machines, so the test asks just that there are
  // some and that the first isn't the parent row.
  EXPECT_FALSE(seen->folders.empty());
  EXPECT_NE(seen->folders.front(), "[..]");
}

TEST_F(FileDialogTest, ARelativeStartIsTakenFromTheWorkingDirectory) {
  // Restores the working directory in its destructor, so later tests in the process aren't
  // affected however this one ends. The old path is saved in the initializer, before the change.
  struct WorkingDirectory {
    explicit WorkingDirectory(const fs::path& to) : old(fs::current_path()) {
      fs::current_path(to);
    }
    ~WorkingDirectory() { fs::current_path(old); }
    fs::path old;
  } inRoot(Root());
  // No file is spelled Cat.bmp, though CAT.BMP and cat.bmp exist; saving keeps the typed spelling
  // instead of taking over one of theirs.
  Start(TypeAndEnter(10, "Cat"));
  Buffer buffer("pics/*.bmp");
  FileDialog dialog(nullptr, FileDialog::Kind::SaveAs, buffer.bytes.data(), buffer.bytes.size());
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(buffer.Text(), Pics() + "/Cat.bmp") << "a full path, in the case typed";
}

TEST_F(FileDialogTest, ADerivedSetUpMayRetitleAndRefuseMore) {
  struct Titled : FileDialog {
    using FileDialog::FileDialog;
    void SetupWindow() override {
      // The base set-up runs first, so the title set afterwards is the one that stays.
      FileDialog::SetupWindow();
      SetWindowText(hwnd(), "Choose a picture");
    }
    bool CanClose() override {
      // The base check comes first, and chosenPath is consulted only once it has accepted the
      // name.
      if (!FileDialog::CanClose()) return false;
      refused += chosenPath().contains("CAT");
      return !chosenPath().contains("CAT");
    }
    int refused = 0;
  };
  // CAT passes the base check and is refused by the derived one without a box, ghost is refused by
  // the base with a box, and cat is accepted because contains tells case apart.
  Start(TypeAndEnter(10, "CAT") + TypeAndEnter(30, "ghost") + TypeAndEnter(50, "cat"));
  Buffer buffer(Pics() + "/*.bmp");
  Titled dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  std::string title, boxTitle;
  AtTime(20, [&] { title = Text(GetActiveWindow()); });
  AtTime(40, [&] {
    boxTitle = Text(GetActiveWindow());
    AnswerMessageBox();
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(title, "Choose a picture");
  EXPECT_EQ(boxTitle, "Choose a picture");
  // ghost isn't counted, as the base check returns before the counter is reached.
  EXPECT_EQ(dialog.refused, 1);
  EXPECT_EQ(buffer.Text(), Pics() + "/cat.bmp");
}

TEST_F(FileDialogTest, TheOwnerIsDisabledMeanwhile) {
  framework::Window owner(nullptr, "Owner");
  ASSERT_TRUE(owner.Create());
  owner.Show(SW_SHOW);
  Buffer buffer(Pics() + "/*.bmp");
  FileDialog dialog(&owner, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
  // Starts as true so that the test fails if the probe doesn't run.
  bool ownerEnabled = true;
  AtTime(10, [&] {
    ownerEnabled = IsWindowEnabled(owner.hwnd());
    platform::HostKey(VK_ESCAPE, platform::Press::Down);
  });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

TEST_F(FileDialogTest, NothingIsLeftBehind) {
  // The first run makes what lives for the whole run (stock objects, cursors, the fonts' cache);
  // each run enters a folder, is told of a missing file and chooses one.
  Start(TypeAndEnter(10, "sub") + TypeAndEnter(20, "ghost") + "at 30 key enter\n" +
        TypeAndEnter(40, "inner") + TypeAndEnter(110, "sub") + TypeAndEnter(120, "ghost") +
        "at 130 key enter\n" + TypeAndEnter(140, "inner"));
  // The dialog object is gone when the lambda returns, so counts taken between runs don't include
  // it.
  auto run = [&] {
    Buffer buffer(Pics() + "/*.bmp");
    FileDialog dialog(nullptr, FileDialog::Kind::Open, buffer.bytes.data(), buffer.bytes.size());
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(buffer.Text(), Pics() + "/sub/inner.bmp");
  };
  // One script serves both runs: this one uses the steps from 10 to 40 and the second those from
  // 110 to 140. Calling Start in between would begin a new platform and make the counts useless
  // for comparison.
  run();
  std::vector<std::size_t> before = LiveCounts();
  run();
  EXPECT_EQ(LiveCounts(), before);
}

TEST_F(FileDialogTest, PicturesOfTheOpenAndSaveAsDialogs) {
  struct Case {
    FileDialog::Kind kind;
    std::string start, file;
  };
  const Case cases[] = {
      {FileDialog::Kind::Open, Pics() + "/*.bmp", "file_open.png"},
      {FileDialog::Kind::SaveAs, Root().string() + "/vstest.scr", "file_save_as.png"},
  };
  for (const Case& c : cases) {
    Start("at 20 key escape\n");
    Buffer buffer(c.start);
    FileDialog dialog(nullptr, c.kind, buffer.bytes.data(), buffer.bytes.size());
    // The picture is taken while the dialog is open. It is written but not compared with a
    // reference, so the test fails only if saving it or the dialog's run fails.
    AtTime(10, [&] { Picture(c.file); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
  }
}

}  // namespace
