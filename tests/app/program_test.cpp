// Program start: the mode from the command line and what the start-up reads.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "tests/data/saver_settings_fixture.h"

namespace vistrel {
namespace {

// The mode is Configure when a C in either case follows a slash or hyphen, and the pair may stand
// anywhere: "x-cy" counts, a bare "c" does not.
TEST(ModeFromCommandLineTest, ConfigureOnlyForNoParameterOrOneWithC) {
  struct Case {
    std::optional<std::string_view> parameter;
    SaverMode mode;
  };
  // No parameter and an empty one are different inputs: nullopt configures, while "" starts the
  // saver. The byte 0xE7 lies outside ASCII and must not be folded into a C.
  const Case cases[] = {
      {std::nullopt, SaverMode::Configure},
      {"/c", SaverMode::Configure},
      {"-C", SaverMode::Configure},
      {"/c:1234", SaverMode::Configure},
      {"x-cy", SaverMode::Configure},
      {"/s", SaverMode::Saver},
      {"/S", SaverMode::Saver},
      {"/p 1234", SaverMode::Saver},
      {"", SaverMode::Saver},
      {"c", SaverMode::Saver},
      {"/\xe7", SaverMode::Saver},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModeFromCommandLine(c.parameter), c.mode) << (c.parameter ? *c.parameter : "none");
  }
}

// The first parameter decides: a known host option gives a request, a classic or unknown one gives
// nullopt. Errors are kept for malformed host command lines, which the next test covers.
TEST(GivenWindowFromCommandLineTest, HostOptionsFirstOrNoParameterAtAll) {
  using Request = platform::GivenWindowRequest;
  using Kind = Request::Kind;
  struct Case {
    std::vector<std::string_view> parameters;
    std::optional<Request> request;
  };
  // An id beats -root in either order, and the later of two ids wins. Hexadecimal is taken too:
  // 0x2a is 2 * 16 + 10 = 42. An option with a value swallows the next parameter whatever it looks
  // like, so in "-geometry -root" the -root is a geometry and the environment decides.
  const Case cases[] = {
      {{}, Request{Kind::FromEnvironment}},
      {{"-root"}, Request{Kind::Root}},
      {{"--root"}, Request{Kind::Root}},
      {{"-window-id", "0x2a"}, Request{Kind::Id, 42}},
      {{"--window-id", "42"}, Request{Kind::Id, 42}},
      {{"-root", "-window-id", "42"}, Request{Kind::Id, 42}},
      {{"-window-id", "42", "-root"}, Request{Kind::Id, 42}},
      {{"-window-id", "1", "--window-id", "2"}, Request{Kind::Id, 2}},
      // The options xscreensaver and its settings program pass to every hack are taken and
      // ignored, with their values, before and after the window's.
      {{"--root", "--fps"}, Request{Kind::Root}},
      {{"-root", "-fps", "-no-fps", "-delay", "10000", "-install", "-noinstall", "--no-install",
        "-visual", "TrueColor", "-mono", "-no-mono", "-geometry", "640x480+0+0", "--sync",
        "-display", ":0", "-window", "--no-window"},
       Request{Kind::Root}},
      {{"-fps", "--window-id", "0x2a", "--delay", "-root"}, Request{Kind::Id, 42}},
      {{"-delay", "5", "--root"}, Request{Kind::Root}},
      // Without -root or -window-id the environment decides, as with no parameter.
      {{"--fps"}, Request{Kind::FromEnvironment}},
      {{"-window"}, Request{Kind::FromEnvironment}},
      {{"-geometry", "-root"}, Request{Kind::FromEnvironment}},
      // Classic modes, whatever follows.
      {{"/s"}, std::nullopt},
      {{"/c", "-root"}, std::nullopt},
      {{"-c"}, std::nullopt},
      {{"-ROOT"}, std::nullopt},
      {{"-frames"}, std::nullopt},
      {{"-no-such"}, std::nullopt},
      {{"---fps"}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto request = GivenWindowFromCommandLine(c.parameters);
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(*request, c.request) << (c.parameters.empty() ? "none" : c.parameters[0]);
  }
}

TEST(GivenWindowFromCommandLineTest, BadHostOptionsAreErrorsThatSayWhy) {
  struct Case {
    std::vector<std::string_view> parameters;
    std::string message;
  };
  // After a host option the rest must be host options too: "/s" chooses a mode when it stands
  // first but is an error after -root. -delay takes a value and has no -no- form, unlike -fps.
  // Messages repeat the option as typed, with one hyphen or two.
  const Case cases[] = {
      {{"-window-id"}, "-window-id needs a window id"},
      {{"-root", "--window-id"}, "--window-id needs a window id"},
      {{"-window-id", "zz"}, "-window-id: not a window id: \"zz\""},
      {{"-window-id", "0"}, "not a window id: \"0\""},
      {{"-root", "/s"}, "unknown option \"/s\""},
      {{"-root", "-frames"}, "unknown option \"-frames\""},
      {{"-fps", "/c"}, "unknown option \"/c\""},
      {{"-root", "-no-delay"}, "unknown option \"-no-delay\""},
      {{"-root", "-delay"}, "-delay needs a value"},
      {{"--root", "--display"}, "--display needs a value"},
  };
  for (const Case& c : cases) {
    auto request = GivenWindowFromCommandLine(c.parameters);
    ASSERT_FALSE(request) << c.message;
    EXPECT_NE(request.error().find(c.message), std::string::npos) << request.error();
  }
}

// A saver file with the offsets of the classic layout: image, header records, description,
// and the list behind the image.
std::string SaverFile(bool generated, std::string_view description, std::string_view list) {
  constexpr LayoutOffsets kLayout{103680, 3116, 3296};
  std::string file(static_cast<std::size_t>(kLayout.imageLength), '\0');
  // Four 32-bit integers, copied in the machine's own byte order. The second is 2 for a generated
  // saver and 0 for the maker; the last is the image length, where the appended list part begins.
  std::int32_t records[4] = {0, generated ? 2 : 0, 0, kLayout.imageLength};
  std::memcpy(file.data() + kLayout.headerRecords, records, sizeof records);
  // The field is length-counted: one byte with the length, then the text without a terminator. The
  // 9 is the length of "SCRNSAVE ", so "Cats" gives 13. One byte holds at most 255, which limits a
  // description to 246 characters.
  file[kLayout.descriptionField] = static_cast<char>(9 + description.size());
  std::string text = "SCRNSAVE " + std::string(description);
  std::memcpy(file.data() + kLayout.descriptionField + 1, text.data(), text.size());
  return file + "\r\n" + std::string(list);
}

class ReadStartupDataTest : public testing::SaverSettingsTest {
 protected:
  void SetUp() override {
    SaverSettingsTest::SetUp();
    SetProgramLayout(LayoutOffsets{103680, 3116, 3296});
  }
  void TearDown() override {
    SetProgramLayout(std::nullopt);
    SaverSettingsTest::TearDown();
  }
  // ReadStartupData returns nothing to check: it works from programFile and mode and leaves its
  // findings in AppState, so both are set before the call.
  void Start(SaverMode mode, const std::string& file) {
    AppState().programFile = scratch.Write("saver.scr", file);
    AppState().mode = mode;
    ReadStartupData();
  }
};

// As a saver the maker ends with entryCount 0 although image1 is set; the next test loads such a
// list in mode Configure.
TEST_F(ReadStartupDataTest, TheMakerAsASaverIgnoresTheListInItsSettings) {
  WriteControlIni(
      "[Screen Saver.Vistrel]\nimage1=/a.bmp,0,0,0,5,0,Flip\nMakeSetup=1\n"
      "[ScreenSaver]\nPassword=kiC\n");
  Start(SaverMode::Saver, SaverFile(false, "Vistrel", ""));
  const AppStateRecord& app = AppState();
  EXPECT_FALSE(app.generatedSaver);
  EXPECT_EQ(app.settingsSection, "Screen Saver.Vistrel");
  EXPECT_EQ(app.entryCount, 0);
  EXPECT_TRUE(app.passwordSet);
  // The code is read even without PWProtected, but it reaches passwordCode, the one in force, only
  // when that flag is set.
  EXPECT_EQ(app.storedPasswordCode, "kiC");
  EXPECT_EQ(app.passwordCode, "") << "no PWProtected: no password in force";
  EXPECT_TRUE(app.makeSetup);
  EXPECT_TRUE(app.storeFiles) << "StoreBitmaps defaults to on";
}

TEST_F(ReadStartupDataTest, TheMakerConfiguringLoadsItsListAndPasswordProtection) {
  WriteControlIni(
      "[Screen Saver.Vistrel]\nimage1=/a.bmp,0,0,0,5,0,Flip\nimage2=/b.bmp\n"
      "PWProtected=1\nStoreBitmaps=0\n[ScreenSaver]\nPassword=kiC\n");
  Start(SaverMode::Configure, SaverFile(false, "Vistrel", ""));
  EXPECT_EQ(AppState().entryCount, 2);
  EXPECT_EQ(AppState().nextEntry, 1);
  EXPECT_EQ(AppState().passwordCode, "kiC");
  EXPECT_FALSE(AppState().storeFiles);
}

TEST_F(ReadStartupDataTest, AGeneratedSaverPrefersItsStoredList) {
  WriteControlIni("[Screen Saver.Cats]\nimage1=/from-settings.bmp\nMakeSetup=1\n");
  Start(SaverMode::Saver,
        SaverFile(true, "Cats",
                  "/a.bmp,0,0,0,5,0,Flip,Location=0\r\n/b.bmp,1,2,3,4,5,Location=0\r\n"));
  const AppStateRecord& app = AppState();
  EXPECT_TRUE(app.generatedSaver);
  EXPECT_EQ(app.saverDescription, "Cats");
  ASSERT_EQ(app.entryCount, 2);
  EXPECT_EQ(app.imageList[1], "/a.bmp,0,0,0,5,0,Flip,Location=0");
  EXPECT_FALSE(app.makeSetup) << "a generated saver leaves the maker's options off";
  EXPECT_FALSE(app.storeFiles);
}

TEST_F(ReadStartupDataTest, AGeneratedSaverWithoutACompleteLineFallsBackToItsSettings) {
  WriteControlIni("[Screen Saver.Cats]\nimage1=/from-settings.bmp\n");
  // The stored line has no line end and so does not count as an entry. The settings section
  // follows from the description in the file: "Cats" gives [Screen Saver.Cats].
  Start(SaverMode::Saver, SaverFile(true, "Cats", "/unfinished.bmp,0,0,0"));
  ASSERT_EQ(AppState().entryCount, 1);
  EXPECT_EQ(AppState().imageList[1], "/from-settings.bmp");
}

}  // namespace
}  // namespace vistrel
