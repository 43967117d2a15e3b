// The change-password dialog, run modally in this process on a headless screen driven by a
// script: which fields it enables, what it refuses and with which words, and the CONTROL.INI it
// leaves behind.
#include "password/change_password_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/settings_store.h"
#include "password/password_code.h"
#include "platform/user/dialogs.h"
#include "resources/program_resources.h"
#include "state/app_state.h"
#include "tests/config/window_dump.h"
#include "tests/data/scratch_directory.h"
#include "tests/platform/user/headless_screen.h"

namespace vistrel {
namespace {

using testing::At;
using testing::DumpedWindow;
using testing::DumpLine;
using testing::ReadDump;
using testing::ReadWindowDump;
using testing::ScratchDirectory;
using testing::WindowDump;

constexpr char kCaption[] = "Change Password";
constexpr char kOldWrong[] =
    "The value for Old Password is not correct.\r\rCheck your screen-saver password, and then "
    "try again";
constexpr char kMismatch[] =
    "The values for New Password and Retype New Password do not match.\r\rTry again.";
constexpr char kTooLong[] =
    "The new password is longer than 40 characters, more than a screen-saver password can "
    "have.\r\rType a shorter password.";
constexpr char kNotStorable[] =
    "The new password cannot be kept: its stored form would not read back as written, and the "
    "password could never be typed right again.\r\rChoose another password.";
constexpr char kNotWritten[] =
    "The new password could not be written to CONTROL.INI. The old password stays in "
    "force.\r\rCheck that the settings directory can be written, and then try again.";

constexpr int kOldField = 104, kNewField = 105, kRetypeField = 106;
constexpr int kOldLabel = 100, kNewLabel = 101, kRetypeLabel = 102;

// A password whose code begins with a blank, which the profile functions would trim away.
constexpr char kBlankCodePassword[] = " efktajfzhbzfb ckgmjovjfskwjq";

// A field takes no more than the longest password from the keys; a longer text is put into the
// field directly, as another program could.
constexpr std::size_t kTypable = kMaxPasswordLength;

// Empties the field and types the text into it, blanks included.
std::string Type(int t, int id, const std::string& text) {
  std::string script = At(t, "click-id " + std::to_string(id)) + At(t + 1, "key end");
  for (int i = 0; i < 45; ++i)
    script += At(t + 2, "key backspace");
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string c(1, text[i]);
    script += At(t + 3 + static_cast<int>(i), c == " " ? "key space" : "type " + c);
  }
  return script;
}

// One press of OK: what is in the fields by then (nothing: as the last press left it), and the
// message that answers it (nullptr: the dialog closes with OK).
struct Attempt {
  std::optional<std::string> oldText, newText, retypeText;
  const char* message = nullptr;
};

// One opening of the dialog: whether the old password's field is enabled when it opens (the
// new ones then are not), the presses of OK, and Cancel after the last one when it did not close.
struct Session {
  bool oldEnabled;
  std::vector<Attempt> attempts;
};

struct ChangeCase {
  const char* name;
  std::string iniBefore;
  std::vector<Session> sessions;
  std::string iniAfter;
  bool passwordSetAfter;
};

class ChangePasswordDialogTest : public vistrel_test::HeadlessScreenTest {
 protected:
  void SetUp() override { setenv("VISTREL_WINDOWS_DIR", scratch.Root().c_str(), 1); }
  // What the case puts into a field at a time: typed when it can be, else put in by a probe.
  std::string Fill(int t, int id, const std::string& text) {
    if (text.size() <= kTypable) return Type(t, id, text);
    pastes.push_back({t, id, text});
    return "";
  }
  void TearDown() override {
    HeadlessScreenTest::TearDown();
    unsetenv("VISTREL_WINDOWS_DIR");
  }
  // The screen playing the script, and the password as start-up reads it, with protection off
  // for this saver: no password in force.
  void Start(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script));
    RegisterProgramResources();
    RegisterProbes();
    for (const Paste& p : pastes) {
      AtTime(static_cast<win::DWORD>(p.at),
             [p] { win::SetDlgItemText(win::GetActiveWindow(), p.id, p.text.c_str()); });
    }
    pastes.clear();
    ResetAppState();
    AppStateRecord& app = AppState();
    app.storedPasswordCode = ReadPasswordCode();
    app.passwordSet = !app.storedPasswordCode.empty();
  }
  std::string DumpAt(int t, const std::string& name) { return DumpLine(t, scratch, name); }
  WindowDump Dump(const std::string& name) { return ReadDump(scratch, name); }

  struct Paste {
    int at;
    int id;
    std::string text;
  };
  std::vector<Paste> pastes;
  ScratchDirectory scratch;
};

// The text of the message box that is up: its caption checked, the text of its static control.
std::string MessageShown(const WindowDump& dump) {
  const DumpedWindow* box = dump.Active();
  if (!box) return "<no active window>";
  int dialogs = 0;
  for (const DumpedWindow& w : dump.windows)
    dialogs += w.title == kCaption;
  if (box->title != kCaption || dialogs != 2) return "<no message box over the dialog>";
  for (const DumpedWindow& c : box->children) {
    if (c.className == "Static" && !c.text.empty()) return c.text;
  }
  return "<no text>";
}

TEST_F(ChangePasswordDialogTest, EveryWayThroughTheDialogEndsInTheRightProfile) {
  const std::string kSet = "[ScreenSaver]\nPassword=kiC\n";  // the code of "abc"
  const std::string kForty(40, 'q'), kFortyOne(41, 'q');
  const std::vector<ChangeCase> cases = {
      {"no password set: the new one is set at once",
       "",
       {{false, {{{}, "secret", "secret"}}}},
       "[Screensaver]\nPassword=9j/l>{\n",
       true},
      {"the old password typed in lower case is accepted",
       kSet,
       {{true, {{"abc", "new", "new"}}}},
       "[ScreenSaver]\nPassword=!EU\n",
       true},
      {"a wrong old password is refused and nothing is written",
       kSet,
       {{true, {{"abd", "new", "new", kOldWrong}}}},
       kSet,
       true},
      {"a mismatch, then correcting only the new fields saves without a second check",
       kSet,
       {{true, {{"abc", "new", "nwe", kMismatch}, {{}, "lock", "lock"}}}},
       "[ScreenSaver]\nPassword=fcN%\n",
       true},
      {"after a mismatch the old password is not checked again",
       kSet,
       {{true, {{"abc", "new", "nwe", kMismatch}, {"wrong", "new", "new"}}}},
       "[ScreenSaver]\nPassword=!EU\n",
       true},
      {"Cancel after a mismatch: reopened, the dialog asks for no old password",
       kSet,
       {{true, {{"abc", "new", "nwe", kMismatch}}}, {false, {{{}, "x", "x"}}}},
       "[ScreenSaver]\nPassword=s\n",
       true},
      {"empty new fields remove the password",
       kSet,
       {{true, {{"abc", "", ""}}}},
       "[ScreenSaver]\nPassword=\n",
       false},
      {"forty characters are taken",
       "",
       {{false, {{{}, kForty, kForty}}}},
       "[Screensaver]\nPassword=" + EncodePassword(kForty) + "\n",
       true},
      {"more than forty characters are refused",
       kSet,
       {{true, {{"abc", kFortyOne, kFortyOne, kTooLong}}}},
       kSet,
       true},
      {"a code that begins and ends with a quote is written whole",
       "",
       {{false, {{{}, "zywyeg", "zywyeg"}}}},
       "[Screensaver]\nPassword=\"R}b@\"\n",
       true},
      {"a code that begins with a blank is refused",
       kSet,
       {{true, {{"abc", kBlankCodePassword, kBlankCodePassword, kNotStorable}}}},
       kSet,
       true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.Write("CONTROL.INI", c.iniBefore);
    std::string script;
    int t = 100;
    std::vector<std::string> messageDumps;
    for (std::size_t s = 0; s < c.sessions.size(); ++s) {
      script += DumpAt(t, "open" + std::to_string(s));
      t += 100;
      const Session& session = c.sessions[s];
      for (const Attempt& a : session.attempts) {
        if (a.oldText) script += Fill(t, kOldField, *a.oldText), t += 100;
        if (a.newText) script += Fill(t, kNewField, *a.newText), t += 100;
        if (a.retypeText) script += Fill(t, kRetypeField, *a.retypeText), t += 100;
        script += At(t, "click-id 1");
        if (a.message) {
          messageDumps.push_back("message" + std::to_string(messageDumps.size()));
          script += DumpAt(t + 50, messageDumps.back()) + At(t + 100, "key enter");
        }
        t += 200;
      }
      if (session.attempts.back().message) script += At(t, "key escape"), t += 100;
    }
    ASSERT_NO_FATAL_FAILURE(Start(script));

    std::vector<const char*> expectedMessages;
    for (std::size_t s = 0; s < c.sessions.size(); ++s) {
      const Session& session = c.sessions[s];
      ChangePasswordDialog dialog;
      int result = dialog.Execute();
      EXPECT_EQ(result, session.attempts.back().message ? win::IDCANCEL : win::IDOK) << s;
      WindowDump open = Dump("open" + std::to_string(s));
      const DumpedWindow* d = open.Find(kCaption);
      ASSERT_TRUE(d) << s;
      for (int id : {kOldLabel, kOldField})
        EXPECT_EQ(d->Child(id)->enabled, session.oldEnabled) << s << " " << id;
      for (int id : {kNewLabel, kNewField, kRetypeLabel, kRetypeField})
        EXPECT_EQ(d->Child(id)->enabled, !session.oldEnabled) << s << " " << id;
      for (const Attempt& a : session.attempts) {
        if (a.message) expectedMessages.push_back(a.message);
      }
    }
    ASSERT_EQ(messageDumps.size(), expectedMessages.size());
    for (std::size_t i = 0; i < messageDumps.size(); ++i)
      EXPECT_EQ(MessageShown(Dump(messageDumps[i])), expectedMessages[i]) << i;
    EXPECT_EQ(scratch.Read("CONTROL.INI"), c.iniAfter);
    EXPECT_EQ(AppState().passwordSet, c.passwordSetAfter);
    vistrel_test::StopHeadlessScreen();
  }
}

TEST_F(ChangePasswordDialogTest, TheNewFieldsWaitForTheOldPasswordAndStayEnabled) {
  scratch.Write("CONTROL.INI", "[ScreenSaver]\nPassword=kiC\n");
  ASSERT_NO_FATAL_FAILURE(Start(DumpAt(100, "open") + At(200, "type a") + DumpAt(300, "typed") +
                                At(400, "key backspace") + DumpAt(500, "emptied") +
                                At(600, "key escape")));
  ChangePasswordDialog dialog;
  EXPECT_EQ(dialog.Execute(), win::IDCANCEL);
  for (auto [name, enabled] : {std::pair{"open", false}, {"typed", true}, {"emptied", true}}) {
    WindowDump dump = Dump(name);
    const DumpedWindow* d = dump.Find(kCaption);
    ASSERT_TRUE(d) << name;
    EXPECT_TRUE(d->Child(kOldField)->focus) << name;
    for (int id : {kNewLabel, kNewField, kRetypeLabel, kRetypeField})
      EXPECT_EQ(d->Child(id)->enabled, enabled) << name << " " << id;
  }
}

TEST_F(ChangePasswordDialogTest, AFailedWriteSaysSoAndKeepsTheOldPassword) {
  // A directory where CONTROL.INI should be: it reads as missing and cannot be written.
  std::filesystem::create_directory(scratch.Path("CONTROL.INI"));
  ASSERT_NO_FATAL_FAILURE(Start(Fill(100, kNewField, "new") + Fill(200, kRetypeField, "new") +
                                At(300, "click-id 1") + DumpAt(350, "refused") +
                                At(400, "key enter") + At(500, "key escape")));
  AppState().passwordCode = "kiC";
  AppState().storedPasswordCode = "kiC";
  ChangePasswordDialog dialog;
  EXPECT_EQ(dialog.Execute(), win::IDCANCEL);
  EXPECT_EQ(MessageShown(Dump("refused")), kNotWritten);
  EXPECT_EQ(AppState().passwordCode, "kiC");
  EXPECT_EQ(AppState().storedPasswordCode, "kiC");
}

}  // namespace
}  // namespace vistrel
