// The resource-script reader and the program's own dialog templates.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/resource_script.h"
#include "platform/user/resources.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;
using platform::DialogItemTemplate;
using platform::DialogTemplate;

// A control's class, type and the style flags that matter, as words.
std::string Describe(const DialogItemTemplate& item) {
  // Class names are compared in lower case because a script may write them in any case. The words
  // come out in a fixed order, type first, then the class's own flags, then the general ones, and
  // the expected strings in the tables below have to keep that order.
  std::string cls;
  for (char c : item.className)
    cls += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  DWORD s = item.style;
  if (cls == "button") {
    // A name's place in the table is the value of its button type, so BS_OWNERDRAW, which is 11,
    // picks the twelfth entry. A question mark holds the place of a type that has no name here.
    static constexpr const char* kTypes[] = {"push",  "defpush",   "checkbox",   "autocheckbox",
                                             "radio", "3state",    "auto3state", "groupbox",
                                             "?",     "autoradio", "?",          "ownerdraw",
                                             "?",     "?"};
    out = kTypes[s & BS_TYPEMASK];
  } else if (cls == "static") {
    static constexpr const char* kTypes[] = {"left", "center", "right", "icon"};
    // Only the first four static types have words; a higher one is described by the class name
    // alone.
    out = (s & SS_TYPEMASK) < 4 ? kTypes[s & SS_TYPEMASK] : "static";
  } else if (cls == "edit") {
    out = "edit";
    if (s & ES_PASSWORD) out += " password";
    if (s & ES_AUTOHSCROLL) out += " autohscroll";
  } else if (cls == "listbox") {
    out = "listbox";
    if (s & LBS_NOTIFY) out += " notify";
    if (s & LBS_SORT) out += " sort";
    if (s & LBS_HASSTRINGS) out += " hasstrings";
  } else {
    out = cls;
  }
  if (s & WS_BORDER) out += " border";
  if (s & WS_VSCROLL) out += " vscroll";
  if (s & WS_GROUP) out += " group";
  if (s & WS_TABSTOP) out += " tabstop";
  if (s & WS_DISABLED) out += " disabled";
  // Visible and child are what a dialog's control normally is, so these two are named only when
  // they are missing. A plain push button with NOT WS_VISIBLE reads "push hidden".
  if (!(s & WS_VISIBLE)) out += " hidden";
  if (!(s & WS_CHILD)) out += " not-a-child";
  return out;
}

// ---- The reader ---------------------------------------------------------------------------------

TEST(ResourceScriptTest, ReadsEveryStatementWithItsDefaults) {
  // Besides one of each control, the script mixes in the spellings the reader has to accept: a
  // hexadecimal number, a doubled quote inside a string, both kinds of comment, NOT before a flag,
  // flags in parentheses, a negative position, a class name without quotes, and braces in place of
  // BEGIN and END.
  constexpr char kScript[] = R"(#include <windows.h>
/* A dialog with one of everything. */
Sample DIALOG DISCARDABLE 10, 0x14, 100, 50
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Say ""hi"""
FONT 8, "MS Sans Serif"
CLASS "SampleClass"
BEGIN
  LTEXT "&Name:", -1, 1, 2, 3, 4
  CTEXT "c", 10, 1, 2, 3, 4, NOT WS_GROUP
  RTEXT "r", 11, 1, 2, 3, 4, WS_BORDER
  PUSHBUTTON "Push", 12, 1, 2, 3, 4, WS_DISABLED | NOT WS_TABSTOP
  DEFPUSHBUTTON "Def", IDOK, 1, 2, 3, 4
  CHECKBOX "Check", 13, 1, 2, 3, 4
  AUTOCHECKBOX "Auto", 14, 1, 2, 3, 4
  GROUPBOX "Group", 15, 1, 2, 3, 4
  EDITTEXT 16, 1, 2, 3, 4, ES_PASSWORD | (ES_AUTOHSCROLL)
  LISTBOX 17, 1, 2, 3, 4, LBS_HASSTRINGS | WS_VSCROLL
  ICON "EXCLAIM", 18, 5, 6
  CONTROL "Own", 19, "Button", BS_OWNERDRAW | 0x0, -5, 6, 7, 8, WS_EX_TOPMOST // a comment
  CONTROL "", 20, button, NOT WS_VISIBLE, 1, 2, 3, 4
END
7 DIALOG 0, 0, 10, 10
CAPTION "Numbered"
{
}
)";
  auto dialogs = platform::ParseResourceScript(kScript, "sample.rc");
  ASSERT_TRUE(dialogs) << dialogs.error();
  ASSERT_EQ(dialogs->size(), 2u);
  const DialogTemplate& d = (*dialogs)[0];
  EXPECT_EQ(d.name, "Sample");
  // DS_SETFONT is not in the STYLE line; the FONT statement adds it.
  EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
  // The y of 20 was written as 0x14.
  EXPECT_EQ((std::array{d.x, d.y, d.cx, d.cy}), (std::array{10, 20, 100, 50}));
  EXPECT_EQ(d.caption, "Say \"hi\"");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.faceName, "MS Sans Serif");
  EXPECT_EQ(d.className, "SampleClass");
  // The source kept with a template runs from its name to its END, so the #include and the comment
  // ahead of it are left out.
  EXPECT_TRUE(d.source.starts_with("Sample DIALOG"));
  EXPECT_TRUE(d.source.ends_with("END"));

  struct Expected {
    int id;
    const char* kind;
    const char* text;
  };
  // The kinds show which flags a statement brings by itself. LTEXT gives "left group", while CTEXT
  // with NOT WS_GROUP loses the group; EDITTEXT brings a border and a tab stop, LISTBOX a border
  // and LBS_NOTIFY but no tab stop. CONTROL adds no tab stop either, only making its control a
  // visible child.
  const Expected expected[] = {
      {-1, "left group", "&Name:"},
      {10, "center", "c"},
      {11, "right border group", "r"},
      {12, "push disabled", "Push"},
      {IDOK, "defpush tabstop", "Def"},
      {13, "checkbox tabstop", "Check"},
      {14, "autocheckbox tabstop", "Auto"},
      {15, "groupbox", "Group"},
      {16, "edit password autohscroll border tabstop", ""},
      {17, "listbox notify hasstrings border vscroll", ""},
      {18, "icon", "EXCLAIM"},
      {19, "ownerdraw", "Own"},
      {20, "push hidden", ""},
  };
  // The sizes must agree before the loop, which indexes both lists with the same number.
  ASSERT_EQ(d.items.size(), std::size(expected));
  for (std::size_t i = 0; i < d.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.items[i].id, expected[i].id);
    EXPECT_EQ(Describe(d.items[i]), expected[i].kind);
    EXPECT_EQ(d.items[i].text, expected[i].text);
  }
  EXPECT_EQ((std::array{d.items[0].x, d.items[0].y, d.items[0].cx, d.items[0].cy}),
            (std::array{1, 2, 3, 4}));
  // Items 11 and 12 are the two CONTROL statements. Their style comes before the position, unlike
  // the other statements, and an extended style may follow the size.
  EXPECT_EQ(d.items[11].x, -5);
  EXPECT_EQ(d.items[11].exStyle, WS_EX_TOPMOST);
  // The script wrote this class as a bare lower-case word; the template holds the standard
  // spelling.
  EXPECT_EQ(d.items[12].className, "Button");

  const DialogTemplate& numbered = (*dialogs)[1];
  // A dialog named by a number gets that number after a "#" as its name.
  EXPECT_EQ(numbered.name, "#7");
  EXPECT_EQ(numbered.style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION)
      << "without STYLE: a bordered popup with a system menu, captioned by CAPTION";
  // A size of 0 stands for a dialog without a FONT statement, and DS_SETFONT is then absent from
  // the style too.
  EXPECT_EQ(numbered.pointSize, 0);
  EXPECT_TRUE(numbered.items.empty());
}

TEST(ResourceScriptTest, RefusesBrokenScriptsNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The line named is that of the token at which reading failed, not always that of the mistake:
  // the missing comma and the open parenthesis are noticed at the BEGIN on the next line. A dialog
  // without END and an unclosed comment are reported at the line where they start. The names "D"
  // and "d" clash because case does not count.
  const Case cases[] = {
      {"D DIALOG 0, 0, 10\nBEGIN\nEND\n", "t.rc line 2: expected \",\", not \"BEGIN\""},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n", "t.rc line 1: the dialog D has no END"},
      {"D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n",
       "t.rc line 2: unknown name WS_NOSUCH"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTON \"x\", 1, 0, 0, 1, 1\nEND\n",
       "t.rc line 3: expected a control or END, not \"BUTTON\""},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"open, 1, 0, 0, 1, 1\nEND\n",
       "t.rc line 3: a string without its closing quote"},
      {"D DIALOG 0, 0, 10, -10\nBEGIN\nEND\n", "t.rc line 1: the height cannot be negative"},
      {"D DIALOG 0, 0, 10, 40000\nBEGIN\nEND\n", "t.rc line 1: the height 40000 is out of range"},
      {"D DIALOG 0, 0, 1x, 10\nBEGIN\nEND\n", "t.rc line 1: \"1x\" is not a number"},
      {"D DIALOG 0, 0, 1, 1\nBEGIN\nEND\nd DIALOG 0, 0, 1, 1\nBEGIN\nEND\n",
       "t.rc line 4: a second dialog named d"},
      {"B BITMAP \"logo.bmp\"\n", "t.rc line 1: only DIALOG resources are read from this script"},
      {"D DIALOG 0, 0, 1, 1\nMENU M\nBEGIN\nEND\n", "t.rc line 2: dialogs have no menus here"},
      {"D DIALOG 0, 0, 1, 1\nFONT 0, \"Arial\"\nBEGIN\nEND\n",
       "t.rc line 2: a font needs a point size above 0"},
      {"D DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"\", 1, 5, 0, 0, 0, 1, 1\nEND\n",
       "t.rc line 3: expected a window class, not \"5\""},
      {"/* never closed\nD DIALOG 0, 0, 1, 1\n", "t.rc line 1: a comment without its end"},
      {"#define X 1\n", "t.rc line 1: only #include lines may start with \"#\""},
      {"D DIALOG 0, 0, 1, 1\nSTYLE (WS_POPUP\nBEGIN\nEND\n", "t.rc line 3: expected \")\""},
      {"D DIALOG 0, 0, 1, 1 @\n", "t.rc line 1: the character '@' has no meaning here"},
      {"D DIALOG 0, 0, 1, 1\nCAPTION title\nBEGIN\nEND\n",
       "t.rc line 2: expected a quoted caption, not \"title\""},
  };
  for (const Case& c : cases) {
    auto dialogs = platform::ParseResourceScript(c.script, "t.rc");
    ASSERT_FALSE(dialogs) << c.script;
    // Only the start is compared, so an expected text may leave out how the message goes on, such
    // as what was found in place of the closing parenthesis.
    EXPECT_TRUE(dialogs.error().starts_with(c.error)) << dialogs.error();
  }
}

TEST(ResourceScriptTest, TooManyControlsAreRefused) {
  std::string script = "D DIALOG 0, 0, 1, 1\nBEGIN\n";
  for (int i = 0; i < 256; ++i)
    script += "  LTEXT \"\", -1, 0, 0, 1, 1\n";
  script += "END\n";
  auto dialogs = platform::ParseResourceScript(script, "t.rc");
  ASSERT_FALSE(dialogs);
  EXPECT_EQ(dialogs.error(), "t.rc line 258: a dialog holds at most 255 controls");
}

TEST(ResourceScriptTest, RegisteredTemplatesAreFoundByNameInAnyCase) {
  static constexpr char kScript[] =
      "First DIALOG 0, 0, 1, 1\nBEGIN\nEND\n"
      "5 DIALOG 1, 2, 3, 4\nBEGIN\nEND\n";
  ASSERT_TRUE(platform::RegisterResourceScript(kScript, "t.rc"));
  auto first = platform::LoadDialogTemplate("FIRST");
  ASSERT_TRUE(first) << first.error();
  // The lookup ignores case, but the template keeps the name as the script spells it.
  EXPECT_EQ(first->name, "First");
  // A number packed into the name pointer finds the dialog whose name in the script is the plain
  // number 5.
  auto numbered = platform::LoadDialogTemplate(MAKEINTRESOURCE(5));
  ASSERT_TRUE(numbered) << numbered.error();
  EXPECT_EQ(numbered->cy, 4);
  auto missing = platform::LoadDialogTemplate("Second");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no dialog template Second");
}

// ---- The program's templates --------------------------------------------------------------------

struct ItemRow {
  int id;
  const char* kind;
  const char* text;
  // Left empty, the position and size are not compared, so the template may lay the control out
  // freely.
  std::optional<std::array<int, 4>> place = std::nullopt;  // when the program gives it
};

struct DialogRow {
  const char* name;  // as the program asks for it
  DWORD style;
  const char* caption;
  int pointSize;
  const char* face;
  const char* className;
  // Empty for dialogs whose position and size are not compared; their controls then give no places
  // either.
  std::optional<std::array<int, 4>> place;
  std::vector<ItemRow> items;
};

// The two styles differ only in the system menu. DS_SETFONT is in neither, so a row adds it
// exactly where it also gives a point size and a face.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kModalWithoutMenu = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
// These are words as Describe builds them, in its order, not style values. A change to the wording
// or order there has to be made here as well.
constexpr const char* kPanel = "ownerdraw disabled";
constexpr const char* kDrawn = "ownerdraw tabstop";
constexpr const char* kPasswordEdit = "edit password autohscroll border tabstop";

// The rows are built on the first call and shared by both tests of the templates. Items stand in
// the order of the template's controls, because they are compared by position; an id would not do
// as a key, since -1 labels repeat and ConfigDialog has two panels numbered 804.
const std::vector<DialogRow>& ProgramDialogs() {
  static const std::vector<DialogRow> rows = {
      {"ConfigDialog",
       WS_POPUP | WS_BORDER | DS_MODALFRAME | DS_SETFONT,
       "Vistrel Configuration",
       10,
       "s",
       "VistrelDialog",
       std::array{14, 22, 278, 147},
       {
           {802, kPanel, "", std::array{0, 0, 279, 147}},
           {804, kPanel, "", std::array{164, 26, 110, 29}},
           {803, kPanel, "", std::array{5, 26, 154, 118}},
           {805, kPanel, "", std::array{164, 102, 110, 42}},
           {804, kPanel, "", std::array{164, 55, 110, 47}},
           {2, "defpush tabstop", "E&xit Program", std::array{173, 125, 93, 14}},
           {801, kDrawn, "", std::array{3, 3, 155, 19}},
           {104, "push tabstop", "&Test", std::array{172, 34, 93, 16}},
           {105, "push tabstop", "&Save as New Screensaver", std::array{172, 81, 93, 16}},
           {501, "listbox notify hasstrings border vscroll", "", std::array{10, 35, 144, 104}},
           {701, kDrawn, "", std::array{173, 61, 91, 9}},
           {702, kDrawn, "", std::array{173, 71, 96, 9}},
       }},
      {"ImageSettings",
       kModal | DS_SETFONT,
       "Image Options",
       10,
       "Arial",
       "",
       std::array{56, 19, 144, 178},
       {
           {802, kPanel, "", std::array{0, 0, 145, 179}},
           {806, kPanel, "", std::array{4, 124, 136, 24}},
           {808, kPanel, "", std::array{74, 104, 66, 21}},
           {807, kPanel, "", std::array{4, 104, 67, 21}},
           {806, kPanel, "", std::array{4, 148, 136, 27}},
           {803, kPanel, "", std::array{4, 4, 136, 22}},
           {804, kPanel, "", std::array{4, 30, 136, 29}},
           {805, kPanel, "", std::array{4, 62, 136, 41}},
           {103, "push tabstop", "Change &Image", std::array{12, 41, 56, 14}},
           {102, "push tabstop", "Change &Color", std::array{76, 41, 56, 14}},
           {701, kDrawn, "", std::array{13, 73, 27, 9}},
           {702, kDrawn, "", std::array{13, 83, 27, 9}},
           {703, kDrawn, "", std::array{13, 93, 27, 9}},
           {201, "edit autohscroll border tabstop", "", std::array{21, 111, 31, 12}},
           {202, "edit autohscroll border tabstop", "", std::array{88, 111, 31, 12}},
           {402, "push tabstop", "&Test", std::array{12, 130, 120, 15}},
           {1, "defpush tabstop", "&Ok", std::array{12, 154, 35, 17}},
           {401, "push tabstop", "&Delete", std::array{54, 154, 35, 17}},
           {2, "push tabstop", "Cancel", std::array{97, 154, 35, 17}},
           {704, kDrawn, "", std::array{91, 73, 44, 9}},
           {705, kDrawn, "", std::array{91, 83, 44, 9}},
           {706, kDrawn, "", std::array{91, 93, 44, 9}},
           {707, kDrawn, "", std::array{44, 73, 40, 9}},
           {708, kDrawn, "", std::array{44, 83, 40, 9}},
           {709, kDrawn, "", std::array{44, 93, 40, 9}},
       }},
      {"ConfirmDelete",
       kModalWithoutMenu,
       "Confirm Deletion",
       0,
       "",
       "",
       std::array{95, 72, 143, 92},
       {
           {-1, "center border group", "", std::array{2, 2, 139, 88}},
           {-1, "center group", "Are you sure you want to delete this image from the image list?",
            std::array{34, 21, 77, 29}},
           {1, "defpush tabstop", "&Yes", std::array{29, 58, 31, 19}},
           {2, "push tabstop", "&No", std::array{81, 58, 31, 19}},
       }},
      {"CorpDialog",
       kModalWithoutMenu | DS_SETFONT,
       "Screen Saver Setup",
       10,
       "Arial",
       "",
       std::array{67, 77, 175, 77},
       {
           {1, "defpush tabstop", "&OK", std::array{62, 57, 48, 17}},
           {602, "push tabstop disabled", "&Set Password...", std::array{101, 34, 58, 14}},
           {601, "autocheckbox tabstop", "&Password Protected", std::array{19, 35, 74, 12}},
           {-1, "groupbox", "&Password Options", std::array{14, 23, 150, 30}},
           {105, "center group", "", std::array{16, 9, 145, 8}},
           {2, "defpush tabstop hidden", "Hidden", std::array{9, 58, 48, 17}},
       }},
      {"Password",
       kModal | DS_SETFONT,
       "<name of screensaver>",
       8,
       "MS Sans Serif",
       "",
       std::nullopt,
       {
           {-1, "left group",
            "The screen saver you are using is password protected.  You must type in the screen "
            "saver password to turn off the screen saver."},
           {-1, "left group", "Password:"},
           {101, kPasswordEdit, ""},
           {1, "defpush tabstop", "OK"},
           {2, "push tabstop", "Cancel"},
           {108, "icon", "EXCLAIM"},
       }},
      {"NewPassword",
       kModal,
       "Change Password",
       0,
       "",
       "",
       std::nullopt,
       {
           {100, "left group", "&Old Password:"},
           {104, kPasswordEdit, ""},
           {101, "left group", "&New Password:"},
           {105, kPasswordEdit, ""},
           {102, "left group", "&Retype New Password:"},
           {106, kPasswordEdit, ""},
           {1, "defpush tabstop", "OK"},
           {2, "push tabstop", "Cancel"},
       }},
      {"FileExists",
       kModal,
       "File Already  Exists",
       0,
       "",
       "",
       std::nullopt,
       {
           {-1, "center border group", ""},
           {-1, "center group", "The file name you have chosen already exists on your hard drive."},
           {-1, "center group",
            "Press OK to overwrite the existing file, or Cancel to choose another name..."},
           {1, "defpush tabstop", "&OK"},
           {2, "push tabstop", "&Cancel"},
       }},
      {"NameSaver",
       kModal,
       "Enter Saver Description",
       0,
       "",
       "",
       std::nullopt,
       {
           {-1, "center border group", ""},
           {-1, "center group",
            "Please enter a description for this saver.  Windows will use it when listing "
            "available screen savers:"},
           {101, "edit autohscroll border tabstop", ""},
           {1, "defpush tabstop", "&Ok"},
           {2, "push tabstop", "&Cancel"},
       }},
      {"SaverSaved",
       kModal,
       "Screen Saver File Created!",
       0,
       "",
       "",
       std::nullopt,
       {
           {-1, "center border group", ""},
           {101, "center group", ""},
           {2, "defpush tabstop", "&OK"},
       }},
  };
  return rows;
}

TEST(ProgramDialogsTest, EveryTemplateHoldsWhatTheProgramExpects) {
  // The templates are found only once the program's resources are registered, so each test here
  // does that itself and does not rely on another having run first.
  vistrel::RegisterProgramResources();
  for (const DialogRow& row : ProgramDialogs()) {
    SCOPED_TRACE(row.name);
    auto dialog = platform::LoadDialogTemplate(row.name);
    ASSERT_TRUE(dialog) << dialog.error();
    EXPECT_EQ(dialog->style, row.style);
    // No row has a field for the extended style, as none of these dialogs may have one.
    EXPECT_EQ(dialog->exStyle, 0u);
    EXPECT_EQ(dialog->caption, row.caption);
    EXPECT_EQ(dialog->pointSize, row.pointSize);
    EXPECT_EQ(dialog->faceName, row.face);
    EXPECT_EQ(dialog->className, row.className);
    if (row.place) {
      EXPECT_EQ((std::array{dialog->x, dialog->y, dialog->cx, dialog->cy}), *row.place);
    }
    // Stops the test on a difference, as the loop below would otherwise read past the end of the
    // shorter list.
    ASSERT_EQ(dialog->items.size(), row.items.size());
    for (std::size_t i = 0; i < row.items.size(); ++i) {
      const DialogItemTemplate& item = dialog->items[i];
      const ItemRow& want = row.items[i];
      // Adds the item's index to the dialog's name in a failure message, which tells apart
      // controls that share an id.
      SCOPED_TRACE(i);
      EXPECT_EQ(item.id, want.id);
      EXPECT_EQ(Describe(item), want.kind);
      EXPECT_EQ(item.text, want.text);
      if (want.place) {
        EXPECT_EQ((std::array{item.x, item.y, item.cx, item.cy}), *want.place);
      }
    }
  }
}

// Takes just the names from the table and measures the loaded templates against themselves. That
// also covers the dialogs for which the table gives no places, so a free layout still has to fit.
TEST(ProgramDialogsTest, EveryControlLiesInsideItsDialog) {
  vistrel::RegisterProgramResources();
  for (const DialogRow& row : ProgramDialogs()) {
    auto dialog = platform::LoadDialogTemplate(row.name);
    ASSERT_TRUE(dialog) << dialog.error();
    for (const DialogItemTemplate& item : dialog->items) {
      // The configuration dialogs' background panels are one unit larger than their dialogs.
      if (item.id == 802) continue;
      // The two traces of the test above are joined into one here, with the control's id in place
      // of its index.
      SCOPED_TRACE(std::string(row.name) + " control " + std::to_string(item.id));
      EXPECT_GE(item.x, 0);
      EXPECT_GE(item.y, 0);
      // Touching the edge is allowed. In ConfirmDelete the frame starts at 2 and is 139 wide, so
      // it ends at 141 within a width of 143.
      EXPECT_LE(item.x + item.cx, dialog->cx);
      EXPECT_LE(item.y + item.cy, dialog->cy);
    }
  }
}

TEST(ProgramResourcesTest, LogoBitmapIsA335By40PictureOnTheDialogGrey) {
  vistrel_test::StartHeadlessScreen();
  vistrel::RegisterProgramResources();
  HBITMAP logo = LoadBitmap(0, "LogoBitmap");
  ASSERT_TRUE(logo);
  BITMAP info;
  ASSERT_TRUE(GetObject(logo, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 335);
  EXPECT_EQ(info.bmHeight, 40);
  HDC memory = CreateCompatibleDC(HDC{});
  // Pixels are read through a device context, so the bitmap is selected into one in memory, and
  // the object it displaces is kept for putting back.
  HGDIOBJ old = SelectObject(memory, logo);
  // Column 334 is the last of 335, so this also shows that the rows reach their full width in the
  // right place.
  EXPECT_EQ(GetPixel(memory, 334, 0), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(memory, 4, 4), RGB(255, 255, 255)) << "the picture's raised frame";
  EXPECT_EQ(GetPixel(memory, 54, 6), RGB(0, 0, 128)) << "the V's face";
  EXPECT_EQ(GetPixel(memory, 53, 5), RGB(255, 255, 255)) << "its chiselled edge";
  // The order matters: a bitmap should not be deleted while a device context has it selected, so
  // the old one goes back first, then the context goes, then the logo.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(logo);

  static constexpr char kBroken[] = "BM\x10\0\0\0\0\0\0\0\xff\0\0\0";
  // The size is passed explicitly because the data holds zero bytes, at the first of which a view
  // made from the bare pointer would end.
  platform::RegisterResource(platform::ResourceType::Bitmap, "Broken",
                             std::string_view(kBroken, sizeof kBroken));
  // Data that cannot be read as a bitmap and a name that was never registered end alike, in a null
  // handle.
  EXPECT_FALSE(LoadBitmap(0, "Broken"));
  EXPECT_FALSE(LoadBitmap(0, "NoSuchBitmap"));
  vistrel_test::StopHeadlessScreen();
}

}  // namespace
