// Runs the built vistrel-tool against a small test maker.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/saver_file_layout.h"
#include "data/xscreensaver_list.h"
#include "platform/gdi/gdi.h"
#include "tests/data/scratch_directory.h"
#include "tests/saver/program_run.h"

namespace vistrel {
namespace {

using testing::ChildProcess;
using testing::kTool;
using testing::ReadWholeFile;
using testing::RunTool;
using testing::ScratchDirectory;
using testing::ToolRun;

const std::string kMaker = VISTREL_BINARY_DIR "/tests/tools/test_maker.scr";
// The bytes behind the image in the test maker. SetUp adds their count to the image length and
// compares the sum with the file's size, so this text and the maker's must change together.
constexpr std::string_view kPicture = "stand-in for the built-in picture";

// Reads the maker's layout once per test and offers ways to run the tool and to judge its output.
// The maker is shared by all tests and must stay unchanged; what a test writes goes into its two
// scratch directories.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto read = ReadLayoutOffsets(kMaker);
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use layout and
    // makerBytes without checking them again.
    ASSERT_TRUE(read) << read.error();
    layout = *read;
    makerBytes = ReadWholeFile(kMaker);
    ASSERT_EQ(makerBytes.size(), layout.imageLength + kPicture.size());
  }

  // The tool's streams pass through files outside the scratch directory, so that tests can list
  // what the tool left there.
  ToolRun Run(std::vector<std::string> args, std::string_view input = "") {
    return RunTool(io, std::move(args), input);
  }

  // A failure: exit code 1, nothing on standard output, one line on standard error holding
  // the given words.
  void ExpectFailure(const ToolRun& run, std::string_view words) const {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // Counting line feeds also proves that the message ends with one: a line without its line feed
    // would count as 0.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
  }

  // Runs the tool with the scratch directory as its home, where ~/.xscreensaver is.
  ToolRun RunAtHome(const std::vector<std::string>& args) {
    ChildProcess::Streams streams{io.Write("in", ""), io.Path("out"), io.Path("err")};
    // The tool must have ended before its output files are read, so Wait comes first and the reads
    // follow in the next statement.
    int code = ChildProcess(kTool, args, {"HOME=" + scratch.Root()}, streams).Wait();
    return ToolRun{code, io.Read("out"), io.Read("err")};
  }

  // A program in the scratch directory, enough of a saver for install.
  std::string Program(const std::string& name) {
    const std::string path = scratch.Write(name, "#!/bin/sh\n");
    // Install accepts only an executable file, so the mode matters here more than the contents.
    EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
    return path;
  }

  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  // Hidden files are listed too, so a temporary file with a leading dot would also show.
  std::vector<std::string> FilesInScratch() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The layout part of the JSON that inspect prints, with its indentation and closing comma.
  // Inspect must give the same offsets for the maker and for the savers made from it.
  std::string LayoutJson() const {
    return "  \"layout\": {\n    \"imageLength\": " + std::to_string(layout.imageLength) +
           ",\n    \"descriptionField\": " + std::to_string(layout.descriptionField) +
           ",\n    \"headerRecords\": " + std::to_string(layout.headerRecords) + "\n  },\n";
  }

  // The saver must be the maker's image outside the description field and header records.
  void ExpectImageOfMaker(const std::string& saver, std::size_t descriptionBytes) const {
    // Guards the replace and compare calls below, which need the saver to reach at least to the
    // end of the image.
    ASSERT_GE(saver.size(), static_cast<std::size_t>(layout.imageLength));
    std::string expected = makerBytes.substr(0, layout.imageLength);
    // Copies the parts that may differ from the saver into the expected image, so that they
    // compare as equal and every other byte still counts. The header records are four 32-bit
    // values, hence 16 bytes.
    expected.replace(layout.headerRecords, 16, saver, layout.headerRecords, 16);
    expected.replace(layout.descriptionField, descriptionBytes, saver, layout.descriptionField,
                     descriptionBytes);
    // Only the first imageLength bytes are compared. What follows the image, the stored files and
    // the list, is left to the caller.
    EXPECT_TRUE(saver.compare(0, expected.size(), expected) == 0);
  }

  // The maker's offsets serve for the savers as well, since a saver begins with the maker's image.
  LayoutOffsets layout;
  std::string makerBytes;
  ScratchDirectory scratch;
  ScratchDirectory io;
};

TEST_F(ToolTest, InspectDescribesTheMaker) {
  ToolRun run = Run({"inspect", kMaker});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The whole output is compared, so the order of the members, the spacing and the null for a file
  // without a list are all part of the check.
  EXPECT_EQ(run.out, "{\n  \"file\": \"" + kMaker +
                         "\",\n  \"fileSize\": " + std::to_string(makerBytes.size()) +
                         ",\n  \"generatedSaver\": false,\n  \"description\": \"Vistrel\",\n" +
                         LayoutJson() + "  \"listOffset\": null,\n  \"entries\": []\n}\n");
}

TEST_F(ToolTest, MakeWithoutStoringListsTheEntriesBehindTheImage) {
  const std::string saver = scratch.Path("plain.scr");
  ToolRun made = Run({"make", "--out", saver, "--from", kMaker, "a.bmp,0,0,0,5,0,Flip,Wipe"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string bytes = ReadWholeFile(saver);
  // The length byte, the 16 characters of "SCRNSAVE Vistrel" and 16 bytes more may differ from the
  // maker.
  ExpectImageOfMaker(bytes, 1 + 16 + 16);  // the maker's own description, "Vistrel"
  // The list starts directly at the end of the image, so the picture text that follows the image
  // in the maker is not carried over. Location=0 says that no copy is stored; inspect shows it
  // below as a storedSize of null.
  EXPECT_EQ(bytes.substr(layout.imageLength), "\r\na.bmp,0,0,0,5,0,Flip,Wipe,Location=0\r\n");
  EXPECT_EQ(std::filesystem::status(saver).permissions(),
            static_cast<std::filesystem::perms>(0755));

  ToolRun inspected = Run({"inspect", saver});
  EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
  EXPECT_EQ(inspected.out,
            "{\n  \"file\": \"" + saver + "\",\n  \"fileSize\": " + std::to_string(bytes.size()) +
                ",\n  \"generatedSaver\": true,\n  \"description\": \"Vistrel\",\n" + LayoutJson() +
                "  \"listOffset\": " + std::to_string(layout.imageLength) +
                ",\n  \"entries\": [\n    {\n"
                "      \"text\": \"a.bmp,0,0,0,5,0,Flip,Wipe,Location=0\",\n"
                "      \"path\": \"a.bmp\",\n"
                "      \"backRed\": 0,\n      \"backGreen\": 0,\n      \"backBlue\": 0,\n"
                "      \"secondsOnScreen\": 5,\n      \"delayMs\": 0,\n"
                "      \"flip\": true,\n      \"twirl\": false,\n      \"invert\": false,\n"
                "      \"fadeOut\": false,\n      \"wipe\": true,\n      \"dropOut\": false,\n"
                "      \"floating\": false,\n      \"centered\": false,\n"
                "      \"leftRight\": false,\n      \"isMovie\": false,\n"
                "      \"location\": 0,\n      \"storedSize\": null\n    }\n  ]\n}\n");
}

// The values of every member named key in a JSON document, decoded from JSON's string form
// (the escapes \" \\ \/ \b \f \n \r \t and \u00XX, the only ones the tool may write).
std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
  // Gathers the values in the order of the document. It finds members by their text and does not
  // parse the JSON, so nesting plays no part.
  std::vector<std::string> values;
  // The opening quote of the value belongs to the pattern, so members whose value is a number,
  // null or a list are passed over.
  const std::string opening = "\"" + key + "\": \"";
  for (std::size_t at = json.find(opening); at != std::string::npos; at = json.find(opening, at)) {
    std::string value;
    // The loop stops on the closing quote, and the next search goes on from there, so a value's
    // own text is not searched for the key.
    for (at += opening.size(); at < json.size() && json[at] != '"'; ++at) {
      if (json[at] != '\\') {
        value += json[at];
        continue;
      }
      char escaped = json[++at];
      // The two texts run in step: a character's place in plain is the place of its meaning in
      // meant. For \n the letter n is at index 5, and meant[5] is the line feed.
      std::string_view plain = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (escaped == 'u') {
        EXPECT_EQ(json.substr(at + 1, 2), "00") << "only control characters are escaped";
        value += static_cast<char>(std::stoi(json.substr(at + 3, 2), nullptr, 16));
        at += 4;
      } else {
        value += meant[plain.find(escaped)];
      }
    }
    values.push_back(value);
  }
  return values;
}

// Names as Linux has them: bytes, mostly UTF-8. The saver's list keeps the bytes; inspect writes
// valid UTF-8 as it is and a byte that is not UTF-8 as its Windows-1252 character.
TEST_F(ToolTest, NamesThatAreNotAsciiKeepTheirBytesAndInspectWritesThemAsUtf8) {
  // The bytes given to make, and the path expected from inspect once JsonStrings has undone the
  // escapes.
  struct Name {
    std::string bytes;
    std::string inJson;
  };
  const Name names[] = {
      {"plain.bmp", "plain.bmp"},
      {"caf\xC3\xA9.bmp", "caf\xC3\xA9.bmp"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "\xE6\x97\xA5\xE6\x9C\xAC.bmp"},
      {"\xE9t\xE9.bmp", "\xC3\xA9t\xC3\xA9.bmp"},
      {"say \"hi\"\t\\.bmp", "say \"hi\"\t\\.bmp"},
  };
  std::vector<std::string> args = {"make", "--out", scratch.Path("names.scr"), "--from", kMaker};
  // The expected list grows along with the arguments: one line break in front, then each entry in
  // its given order, closed by its own line break.
  std::string list = "\r\n";
  for (const Name& name : names) {
    args.push_back(name.bytes + ",0,0,0,5,0");
    list += name.bytes + ",0,0,0,5,0,Location=0\r\n";
  }
  ToolRun made = Run(args);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(ReadWholeFile(scratch.Path("names.scr")).substr(layout.imageLength), list);

  ToolRun inspected = Run({"inspect", scratch.Path("names.scr")});
  ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
  // The conversion leaves valid UTF-8 as it is, so an unchanged result shows that the whole output
  // was valid already.
  EXPECT_EQ(win::TextToUtf8(inspected.out), inspected.out) << "all of it valid UTF-8";
  std::vector<std::string> expected;
  for (const Name& name : names)
    expected.push_back(name.inJson);
  EXPECT_EQ(JsonStrings(inspected.out, "path"), expected);
  EXPECT_NE(inspected.out.find("say \\\"hi\\\"\\u0009\\\\.bmp"), std::string::npos);
}

TEST_F(ToolTest, MakeWithStoringCopiesEachFileAtItsLocation) {
  std::string picture(3000, '\0');
  // 31 is odd, so the bytes pass through all 256 values before they repeat. Zero bytes, line
  // breaks and quotes must therefore all survive the copying.
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<char>(i * 31);
  // This name holds a byte that is not UTF-8, a space and quotes, so it has to come through both
  // the list and the JSON output.
  const std::string odd = scratch.Write("caf\xE9 \"quoted\".avi", "movie bytes");
  const std::string cat = scratch.Write("cat.bmp", picture);
  const std::string saver = scratch.Path("stored.scr");
  // The same picture is given twice with different settings, to show that each entry gets a copy
  // of its own.
  ToolRun made = Run({"make", "--store", "--from", kMaker, "--out", saver, "--description",
                      "Cats and a movie, described at length", cat + ",0,0,0,5,0,Flip",
                      odd + ",1,2,3,4,5", cat + ",9,9,9,9,9"});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  const std::string bytes = ReadWholeFile(saver);
  // The description now takes 39 characters after its length byte, followed by the same 16 bytes
  // more as in the test above.
  ExpectImageOfMaker(bytes, 1 + 39 + 16);
  // The length byte is 0x27, which is 39: nine characters of "SCRNSAVE " and the first 30 of the
  // description. The word "length" at its end no longer fits and is cut off.
  EXPECT_EQ(bytes.substr(layout.descriptionField, 40),
            "\x27SCRNSAVE Cats and a movie, described at");
  // Offsets count from the start of the file, and the copies follow one another without gaps: 3000
  // bytes of picture, 11 of movie, 3000 of picture. The list thus begins 6011 bytes after the
  // image.
  const std::int64_t a = layout.imageLength, b = a + 3000, c = b + 11, list = c + 3000;
  EXPECT_EQ(bytes.substr(a, 3000), picture);
  EXPECT_EQ(bytes.substr(b, 11), "movie bytes");
  EXPECT_EQ(bytes.substr(c, 3000), picture);
  EXPECT_EQ(bytes.substr(list), "\r\n" + cat + ",0,0,0,5,0,Flip,Location=" + std::to_string(a) +
                                    "\r\n" + odd + ",1,2,3,4,5,Location=" + std::to_string(b) +
                                    "\r\n" + cat + ",9,9,9,9,9,Location=" + std::to_string(c) +
                                    "\r\n");
  std::int32_t records[4];
  // Copied out with memcpy because the records need not lie at an address aligned for 32-bit
  // integers.
  std::memcpy(records, bytes.data() + layout.headerRecords, sizeof records);
  // The last record is the offset of the list, the one that inspect follows to find the entries.
  EXPECT_EQ(std::vector<std::int32_t>(records, records + 4),
            (std::vector<std::int32_t>{0, 2, 0, static_cast<std::int32_t>(list)}));

  ToolRun inspected = Run({"inspect", saver});
  EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
  EXPECT_NE(inspected.out.find("\"description\": \"Cats and a movie, described at\""),
            std::string::npos);
  // The name is not valid UTF-8: its byte 0xE9 shows as the Windows-1252 character.
  EXPECT_NE(inspected.out.find("caf\xC3\xA9 \\\"quoted\\\".avi"), std::string::npos);
  EXPECT_NE(inspected.out.find("\"isMovie\": true"), std::string::npos);
  for (std::string size : {"3000", "11", "3000"}) {
    std::size_t at = inspected.out.find("\"storedSize\": " + size);
    ASSERT_NE(at, std::string::npos) << size;
    // Removing the first character of a match keeps it from being found again. Otherwise the
    // second search for 3000 would be satisfied by the first entry.
    inspected.out.erase(at, 1);
  }
  // The two sources and the saver are all that remains, so make left no temporary file beside its
  // target.
  EXPECT_EQ(FilesInScratch(),
            (std::vector<std::string>{"caf\xE9 \"quoted\".avi", "cat.bmp", "stored.scr"}));
}

TEST_F(ToolTest, MakeRefusesWithoutLeavingAFile) {
  const std::string existing = scratch.Write("existing.scr", "keep me");
  const std::string link = scratch.Path("link-to-maker.scr");
  // The link has a different path but leads to the maker, so comparing names alone would not
  // reveal that the target is the maker.
  std::filesystem::create_symlink(kMaker, link);
  const std::string gone = scratch.Path("gone.bmp");
  const std::string fifo = scratch.Path("fifo.scr");
  // Opening a FIFO for writing normally waits until someone reads from it, so the tool has to look
  // at the kind of file before it opens it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string words;
  };
  // Most cases pass --force, to show that it replaces only ordinary files. The case with a file
  // that cannot be read puts a good one before it, so that it fails after the first entry.
  std::vector<Case> cases = {
      {"over the maker", {"--out", kMaker, "--force"}, "over the maker"},
      {"over the maker through a link", {"--out", link, "--force"}, "over the maker"},
      {"over the tool", {"--out", kTool, "--force"}, "vistrel-tool itself"},
      {"over an existing file", {"--out", existing}, "--force"},
      {"over a FIFO", {"--out", fifo}, "not a regular file"},
      {"over a FIFO with --force", {"--out", fifo, "--force"}, "not a regular file"},
      {"over a device", {"--out", "/dev/null", "--force"}, "not a regular file"},
      {"into a folder", {"--out", scratch.Root(), "--force"}, "not a regular file"},
      {"unreadable stored file",
       {"--out", scratch.Path("new.scr"), "--store", scratch.Path("ok.bmp") + ",0,0,0,1,1",
        gone + ",0,0,0,1,1"},
       "gone.bmp"},
      {"entry with a line break", {"--out", scratch.Path("new.scr"), "a.bmp\nb,0"}, "line break"},
      {"not a maker", {"--out", scratch.Path("new.scr"), "--from", existing}, "not a Vistrel"},
  };
  // Nothing that is no regular file is read or waited on, as the maker or as a stored file.
  ScratchDirectory specials;
  const std::string pipe = specials.Path("pipe.bmp");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Reading these would go wrong in three ways: a pipe without a writer blocks, a folder cannot be
  // read as a file, and /dev/zero never ends.
  for (const std::string& special : {pipe, specials.Root(), std::string("/dev/zero")}) {
    cases.push_back({"a stored file that is no regular file",
                     {"--out", scratch.Path("new.scr"), "--store", special + ",0,0,0,1,1"},
                     "cannot read the stored file " + special});
    cases.push_back({"a maker that is no regular file",
                     {"--out", scratch.Path("new.scr"), "--from", special},
                     "not a Vistrel executable: " + special});
  }
  // Must exist before the loop runs: the case with gone.bmp lists ok.bmp first and has to fail on
  // the second file, not on this one.
  scratch.Write("ok.bmp", "fine");
  const std::string toolBytes = ReadWholeFile(kTool);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"make", "--from", kMaker};
    // The arguments of the case come after the common --from, so a case that names another maker
    // relies on the last --from being the one that counts.
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.name);
    ExpectFailure(Run(args), c.words);
  }
  // The maker and the tool were targets themselves, and all other tests use them too, so both are
  // compared byte for byte.
  EXPECT_EQ(ReadWholeFile(kMaker), makerBytes);
  EXPECT_EQ(ReadWholeFile(kTool), toolBytes);
  EXPECT_EQ(ReadWholeFile(existing), "keep me");
  // new.scr was the target of many cases and is missing here: a refused run leaves neither a
  // target nor a part of one.
  EXPECT_EQ(FilesInScratch(),
            (std::vector<std::string>{"existing.scr", "fifo.scr", "link-to-maker.scr", "ok.bmp"}));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  ToolRun forced = Run({"make", "--from", kMaker, "--out", existing, "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  // The command gives no entries, so only the list's leading line break, 2 bytes, follows the
  // image.
  EXPECT_EQ(ReadWholeFile(existing).size(), layout.imageLength + 2u);
}

// A small file system of its own, where the test may mount one: the saver does not fit.
TEST_F(ToolTest, MakeOnAFullFileSystemNamesTheTargetAndKeepsTheOlderFile) {
  // A trial run shows whether this user may create user and mount namespaces. Where that is not
  // allowed, the test is skipped and does not fail.
  if (std::system("unshare -rm true 2>/dev/null") != 0)
    GTEST_SKIP() << "no private mount namespace here";
  const std::string small = scratch.Path("small");
  std::filesystem::create_directories(small);
  // 300 KiB of picture cannot fit into the 256 KiB file system, however small the maker's image
  // is.
  const std::string picture = scratch.Write("big.bmp", std::string(300 * 1024, 'p'));
  // What is left is listed inside the namespace, before the mount goes.
  const std::string inside =
      "mount -t tmpfs -o size=256k tmpfs \"$1\" && printf 'older saver' > \"$1/old.scr\" && "
      "\"$2\" make --force --store --from \"$3\" --out \"$1/old.scr\" \"$4,0,0,0,5,0\"; code=$?; "
      "ls -A \"$1\"; cat \"$1/old.scr\"; exit $code";
  testing::ChildProcess run("/usr/bin/unshare",
                            {"-rm", "sh", "-c", inside, "sh", small, kTool, kMaker, picture}, {},
                            {"", io.Path("out.txt"), io.Path("err.txt")});
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(ReadWholeFile(io.Path("err.txt")),
            "vistrel-tool: cannot write " + small + "/old.scr: No space left on device\n");
  // ls -A also shows hidden names, so this one line proves that no temporary file stayed behind;
  // the text after it is the old saver, unharmed.
  EXPECT_EQ(ReadWholeFile(io.Path("out.txt")), "old.scr\nolder saver");
}

TEST_F(ToolTest, InspectRefusesForeignAndDamagedFiles) {
  const std::string saver = scratch.Path("saver.scr");
  scratch.Write("cat.bmp", "cat");
  ASSERT_EQ(Run({"make", "--from", kMaker, "--out", saver, "--store",
                 scratch.Path("cat.bmp") + ",0,0,0,1,1"})
                .exitCode,
            0);
  const std::string good = ReadWholeFile(saver);
  // Returns a copy of the good saver with one of its four header records replaced; record 3 is the
  // offset of the list.
  auto withRecord = [&](std::size_t record, std::int32_t value) {
    std::string copy = good;
    std::memcpy(copy.data() + layout.headerRecords + 4 * record, &value, sizeof value);
    return copy;
  };
  std::string farLocation = good;
  // Searched from the end, where the list is. "Location=" has 9 characters, so digits is the place
  // of the number's first digit, and the number runs up to the carriage return.
  std::size_t digits = farLocation.rfind("Location=") + 9;
  farLocation.replace(digits, farLocation.find('\r', digits) - digits, "9999999");
  struct Case {
    const char* name;
    std::string file;
    const char* words;
  };
  // The good saver stores 3 bytes, so its list starts 3 bytes after the image. Cut 1 byte after
  // the image, the file ends before the offset its header names.
  const std::vector<Case> cases = {
      {"text file", "hello\n", "not a Vistrel executable"},
      {"cut inside the image", good.substr(0, layout.imageLength - 100), "not a Vistrel"},
      {"list offset beyond the end", withRecord(3, static_cast<std::int32_t>(good.size()) + 10),
       "damaged saver"},
      {"list offset inside the image", withRecord(3, 100), "damaged saver"},
      {"cut inside the stored files", good.substr(0, layout.imageLength + 1), "damaged saver"},
      {"location beyond the list", farLocation, "stored copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailure(Run({"inspect", scratch.Write("bad.scr", c.file)}), c.words);
  }
  ExpectFailure(Run({"inspect", scratch.Path("missing.scr")}), "missing.scr");
}

TEST_F(ToolTest, EncodePasswordReadsStandardInput) {
  struct Case {
    std::string input;
    std::string out;
  };
  // "abc" and "ABC" have the same code, so the case of the letters does not count. Empty input and
  // a lone line break both mean an empty password, whose code is an empty line.
  const std::vector<Case> cases = {
      {"abc\n", "kiC\n"}, {"ABC", "kiC\n"},  {"", "\n"},
      {"\n", "\n"},       {"a\n\n", "kK\n"},  // only one line break is dropped: the code of "a\n"
  };
  for (const Case& c : cases) {
    ToolRun run = Run({"encode-password"}, c.input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.input;
  }
  // The limit is tested from both sides: 41 characters are refused, 40 are accepted.
  ExpectFailure(Run({"encode-password"}, std::string(41, 'p')), "at most 40");
  EXPECT_EQ(Run({"encode-password"}, std::string(40, 'p')).exitCode, 0);
}

TEST_F(ToolTest, InstallAndUninstallEditTheXscreensaverFileOfHome) {
  const std::string original = "timeout:\t0:10:00\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\n";
  const std::string settings = scratch.Write(".xscreensaver", original);
  auto run = [&](const std::vector<std::string>& args) { return RunAtHome(args); };
  const std::string saver = testing::MakeSaver(scratch, "cats.scr", {"a.bmp,0,0,0,5,0"});
  ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  // The label is the description that inspect reports for a maker's own saver, as none was given
  // to MakeSaver.
  const std::string command = *XscreensaverEntry({saver, "Vistrel"});
  EXPECT_EQ(command, "\"Vistrel\"  " + saver + " --root");

  ToolRun installed = run({"install", saver});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(installed.out, settings + ": added " + command + "\n");
  // The new entry goes behind the last one listed, and every other byte, such as the timeout line,
  // stays as it was.
  EXPECT_EQ(
      scratch.Read(".xscreensaver"),
      "timeout:\t0:10:00\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t\t" + command + "\t\\n\\\n\n");
  // Installing twice must not add a second entry; the run still reports on standard output what it
  // found.
  EXPECT_EQ(run({"install", saver}).out, settings + ": already lists " + saver + "\n");

  ToolRun uninstalled = run({"uninstall", saver});
  EXPECT_EQ(uninstalled.exitCode, 0) << uninstalled.err;
  EXPECT_EQ(uninstalled.out, settings + ": took out " + saver + "\n");
  // Uninstall undoes install to the byte, including the tabs and the empty line that ends the
  // list.
  EXPECT_EQ(scratch.Read(".xscreensaver"), original);
  EXPECT_EQ(run({"uninstall", saver}).out, settings + ": does not list " + saver + "\n");

  // Only a program can be a saver.
  const std::string notProgram = scratch.Write("notes.txt", "not a saver");
  ExpectFailure(run({"install", notProgram}), "is not an executable file");
  EXPECT_EQ(scratch.Read(".xscreensaver"), original);
}

TEST_F(ToolTest, InstallLabelsTheSaverAndSelectsItOnRequest) {
  // The saver's description, given as --option=value, is its label.
  const std::string saver = scratch.Path("holiday.scr");
  ToolRun made = Run({"make", "--out=" + saver, "--from=" + kMaker,
                      "--description=Holiday Pictures", "a.bmp,0,0,0,5,0"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string settings = scratch.Write(
      ".xscreensaver", "mode:\t\trandom\nselected:\t0\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\n");
  // The expected line is written out here and not built with XscreensaverEntry, so the format of
  // label, two spaces and path is checked independently.
  const std::string entry = "\"Holiday Pictures\"  " + saver + " --root";
  ToolRun installed = RunAtHome({"install", "--select", saver});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(installed.out, settings + ": added " + entry + "; xscreensaver shows it (mode one)\n");
  // Entries count from 0: maze is 0 and the new saver is 1. Selecting changes the values of mode
  // and selected in place and keeps the tabs before them.
  EXPECT_EQ(scratch.Read(".xscreensaver"),
            "mode:\t\tone\nselected:\t1\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\t\t" + entry +
                "\t\\n\\\n\n");

  // An entry the settings program wrote, with its own label and options, is the saver's.
  const std::string theirs = "mode:\t\trandom\nprograms:\t\\\n-\t\t\t\"Holidays\"  " + saver +
                             " --root --fps\t\\n\\\n\t\tmaze --root\t\\n\\\n\n";
  scratch.Write(".xscreensaver", theirs);
  // The entry is recognised by the saver's path, although its label and its options differ from
  // those that install would write.
  EXPECT_EQ(RunAtHome({"install", saver}).out, settings + ": already lists " + saver + "\n");
  EXPECT_EQ(scratch.Read(".xscreensaver"), theirs);
  EXPECT_EQ(RunAtHome({"install", "--select", saver}).out,
            settings + ": already lists " + saver + "; xscreensaver shows it (mode one)\n");
  // The saver is now the first entry, so selected is 0. The file had no such line, so one is added
  // at its end, while the entry itself keeps its dash, label and options.
  EXPECT_EQ(scratch.Read(".xscreensaver"),
            "mode:\t\tone\nprograms:\t\\\n-\t\t\t\"Holidays\"  " + saver +
                " --root --fps\t\\n\\\n\t\tmaze --root\t\\n\\\n\nselected:\t\t0\n");
  EXPECT_EQ(RunAtHome({"uninstall", saver}).out, settings + ": took out " + saver + "\n");
  // Uninstall removes the entry alone; the mode and selected lines that --select wrote stay as
  // they are.
  EXPECT_EQ(scratch.Read(".xscreensaver"),
            "mode:\t\tone\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\nselected:\t\t0\n");
}

TEST_F(ToolTest, ConcurrentInstallsAndUninstallsLoseNothing) {
  constexpr int kRuns = 20;
  std::vector<std::string> savers;
  std::vector<std::string> commands;
  for (int i = 0; i < kRuns; ++i) {
    savers.push_back(Program("saver" + std::to_string(i) + ".scr"));
    // The empty label matches these programs, which are plain scripts without a description to
    // take one from.
    commands.push_back(*XscreensaverEntry({savers.back(), ""}));
  }
  // Every run at once, each for another saver; each must succeed.
  auto runAll = [&](const std::string& command) {
    const std::string input = io.Write("in", "");
    // All children are started in the first loop and waited for in the second. Waiting inside the
    // first would run them one after another, and no two would ever meet at the file.
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < kRuns; ++i) {
      const std::string name = std::to_string(i);
      // Each run writes to its own output files, so the message of a failed run can be shown by
      // its number; all share the one empty input.
      ChildProcess::Streams streams{input, io.Path("out" + name), io.Path("err" + name)};
      children.push_back(std::make_unique<ChildProcess>(
          kTool, std::vector<std::string>{command, savers[i]},
          std::vector<std::string>{"HOME=" + scratch.Root()}, streams));
    }
    for (int i = 0; i < kRuns; ++i)
      EXPECT_EQ(children[i]->Wait(), 0)
          << command << " " << i << ": " << io.Read("err" + std::to_string(i));
  };
  const std::string path = scratch.Path(".xscreensaver");
  // Inside this test the name layout means this text and hides the fixture's member. The mode line
  // after the list must also survive all the edits.
  const std::string layout =
      "timeout:\t0:10:00\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t\tqix -root\t\\n\\\n\n"
      "mode:\trandom\n";
  // The round without a file comes first, while none exists yet; its last check makes sure that
  // none is left before the second round writes one.
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional(layout)}) {
    SCOPED_TRACE(before ? "a file was there" : "no file was there");
    if (before) scratch.Write(".xscreensaver", *before);

    runAll("install");
    auto listed = ListedPrograms(scratch.Read(".xscreensaver"));
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> expected = commands;
    if (before) expected.insert(expected.end(), {"maze -root", "qix -root"});
    // The runs reach the file in an order that changes from time to time, so both lists are
    // sorted: what counts is that each entry is there exactly once.
    std::sort(listed->begin(), listed->end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*listed, expected);

    runAll("uninstall");
    // When install created the file, the last uninstall removes it again; a file that was there
    // before stays and gets its old text back.
    EXPECT_EQ(std::filesystem::exists(path), before.has_value());
    EXPECT_EQ(scratch.Read(".xscreensaver"), before.value_or(""));
  }
}

TEST_F(ToolTest, AReadOnlyXscreensaverFileIsLeftAsItWas) {
  const std::string saver = Program("cats.scr");
  const std::string others = "programs:\t\\\n\t\tmaze -root\t\\n\\\n\n";
  const std::string listing =
      "programs:\t\\\n\t\t" + *XscreensaverEntry({saver, ""}) + "\t\\n\\\n\n";
  const std::string path = scratch.Path(".xscreensaver");
  // Each command gets a file that it would have to change: install one without the saver,
  // uninstall one that lists it.
  for (const auto& [command, text] :
       {std::pair<std::string, std::string>{"install", others}, {"uninstall", listing}}) {
    scratch.Write(".xscreensaver", text);
    // The mode alone would not stop a rename over the file, which needs only a writable directory,
    // so the refusal has to come from looking at the mode.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ExpectFailure(RunAtHome({command, saver}), path + ": it is read-only");
    EXPECT_EQ(scratch.Read(".xscreensaver"), text);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the bits for the kind of file and keeps the permissions, which must still be
    // read-only after the refused run.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // Makes the file writable again, so that the next round can write its own text to it.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  }
}

TEST_F(ToolTest, HelpAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* words;
  };
  // A command line that cannot be taken gives 2 and a request for help gives 0, even when required
  // arguments are missing. --select belongs to install alone, so uninstall must call it unknown.
  const std::vector<Case> cases = {
      {{"--help"}, 0, "usage: vistrel-tool COMMAND"},
      {{"inspect", "--help"}, 0, "usage: vistrel-tool inspect FILE"},
      {{"make", "--help"}, 0, "usage: vistrel-tool make --out FILE"},
      {{"encode-password", "--help"}, 0, "a single trailing newline is not counted"},
      {{}, 2, "usage: vistrel-tool COMMAND"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"inspect"}, 2, "usage: vistrel-tool inspect"},
      {{"make", "a.bmp,0"}, 2, "--out"},
      {{"make", "--out"}, 2, "needs a value"},
      {{"make", "--out", "x.scr", "--stoer"}, 2, "unknown option --stoer"},
      {{"install", "--help"}, 0, "~/.xscreensaver"},
      {{"install"}, 2, "usage: vistrel-tool install [--select] SAVER"},
      {{"install", "--select=yes", "a.scr"}, 2, "--select takes no value"},
      {{"uninstall", "--select", "a.scr"}, 2, "unknown option --select"},
      {{"make", "--out=x.scr", "--store=yes"}, 2, "--store takes no value"},
      {{"frames", "a.bmp", "--out=dir", "--seed=x"}, 2, "--seed takes a number"},
      {{"--version"}, 0, "vistrel-tool (Vistrel) " VISTREL_VERSION "\n"},
      {{"uninstall", "a.scr", "b.scr"}, 2, "usage: vistrel-tool uninstall SAVER"},
  };
  for (const Case& c : cases) {
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.words;
    // The two streams are joined because the cases mix successes and failures; this test checks
    // the words and the exit code, not which stream carried them.
    EXPECT_NE((run.out + run.err).find(c.words), std::string::npos) << run.out << run.err;
  }
}

}  // namespace
}  // namespace vistrel
