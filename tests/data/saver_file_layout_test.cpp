#include "data/saver_file_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/image_entry.h"
#include "tests/data/scratch_directory.h"

namespace vistrel {
namespace {

using testing::ReadWholeFile;
using testing::ScratchDirectory;

// The offsets of the reference build: description field, header records, image length.
constexpr LayoutOffsets kReference{
    .imageLength = 103680, .descriptionField = 3116, .headerRecords = 3296};
constexpr std::string_view kPicture = "built-in picture behind the image";

std::string Bytes(const DescriptionField& field) {
  return std::string(field.begin(), field.end());
}

std::int32_t RecordAt(const std::string& file, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

// A maker of the reference layout: an image of varied bytes holding a description longer than
// any that is written, zero header records, and a picture behind the image.
std::string HandMadeMaker() {
  std::string image(kReference.imageLength, '\0');
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>(i * 7 % 251 + 1);
  image.replace(kReference.descriptionField, kDescriptionFieldSize,
                Bytes(MakeDescriptionField("An older, much longer description")));
  image.replace(kReference.headerRecords, sizeof(HeaderRecords), sizeof(HeaderRecords), '\0');
  return image + std::string(kPicture);
}

class SaverFileTest : public ::testing::Test {
 protected:
  void SetUp() override { maker = scratch.Write("MAKER.SCR", HandMadeMaker()); }

  NewSaverFile Saver(std::vector<std::string> entries, StoreFiles store,
                     std::string description) const {
    NewSaverFile saver{.maker = maker, .layout = kReference, .target = scratch.Path("NEW.SCR")};
    for (const std::string& entry : entries)
      saver.imageList[++saver.entryCount] = entry;
    saver.storeFiles = store;
    saver.description = std::move(description);
    return saver;
  }

  // The new file must be the maker's image outside the description field and header records.
  void ExpectImageCopied(const std::string& saver, std::size_t descriptionBytes) const {
    const std::string image = HandMadeMaker().substr(0, kReference.imageLength);
    ASSERT_GE(saver.size(), image.size());
    std::string copy = saver.substr(0, image.size());
    std::string expected = image;
    std::size_t records = kReference.headerRecords;
    expected.replace(records, 16, copy, records, 16);
    expected.replace(kReference.descriptionField, descriptionBytes, copy,
                     kReference.descriptionField, descriptionBytes);
    EXPECT_TRUE(copy == expected);
  }

  ScratchDirectory scratch;
  std::string maker;
};

TEST_F(SaverFileTest, StoredFilesFollowTheImageAndTheListFollowsThem) {
  const std::string cat(5000, 'c');
  const std::string dog = "dog bytes";
  const std::string catPath = scratch.Write("cat.bmp", cat);
  const std::string dogPath = scratch.Write("dog.bmp", dog);
  const std::string one = catPath + ",0,0,0,5,0,Flip,Centered";
  const std::string two = dogPath + ",1,2,3,4,5";
  ASSERT_TRUE(WriteSaverFile(Saver({one, two, one}, StoreFiles::Yes, "Cats")));

  const std::string saver = scratch.Read("NEW.SCR");
  ExpectImageCopied(saver, 1 + 13 + 16);
  const std::int32_t a = kReference.imageLength, b = a + 5000, c = b + 9, listOffset = c + 5000;
  EXPECT_EQ(saver.substr(a, 5000), cat);
  EXPECT_EQ(saver.substr(b, 9), dog);
  EXPECT_EQ(saver.substr(c, 5000), cat);  // stored again for the second entry naming it
  EXPECT_EQ(saver.substr(listOffset), "\r\n" + one + ",Location=" + std::to_string(a) + "\r\n" +
                                          two + ",Location=" + std::to_string(b) + "\r\n" + one +
                                          ",Location=" + std::to_string(c) + "\r\n");
  for (auto [offset, value] : {std::pair{0, 0}, {4, 2}, {8, 0}, {12, listOffset}})
    EXPECT_EQ(RecordAt(saver, kReference.headerRecords + offset), value);

  auto records = ReadHeaderRecords(scratch.Path("NEW.SCR"), kReference);
  ASSERT_TRUE(records);
  EXPECT_TRUE(records->GeneratedSaver());
  EXPECT_EQ(records->listOffset, listOffset);
  auto list = ReadStoredList(scratch.Path("NEW.SCR"), records->listOffset);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entryCount, 3);
  EXPECT_EQ(EntryLocation(list->imageList[2]), b);
  EXPECT_EQ(StoredFileEnd(list->imageList, 2, listOffset), b);
  EXPECT_EQ(StoredFileEnd(list->imageList, 1, listOffset), listOffset);
  EXPECT_EQ(ReadDescription(scratch.Path("NEW.SCR"), kReference), "Cats");
}

TEST_F(SaverFileTest, WithoutStoringEveryLocationIsZero) {
  ASSERT_TRUE(WriteSaverFile(Saver({"a.bmp,0,0,0,5,0", "b.avi,0,0,0,5,0"}, StoreFiles::No, "")));
  const std::string saver = scratch.Read("NEW.SCR");
  ExpectImageCopied(saver, 1 + 9 + 16);
  EXPECT_EQ(saver.substr(kReference.imageLength),
            "\r\na.bmp,0,0,0,5,0,Location=0\r\nb.avi,0,0,0,5,0,Location=0\r\n");
  EXPECT_EQ(RecordAt(saver, kReference.headerRecords + 12), kReference.imageLength);
}

TEST_F(SaverFileTest, AnEmptyListIsJustTheLineBreak) {
  ASSERT_TRUE(WriteSaverFile(Saver({}, StoreFiles::Yes, "Empty")));
  const std::string path = scratch.Path("NEW.SCR");
  EXPECT_EQ(std::filesystem::file_size(path), kReference.imageLength + 2u);
  auto list = ReadStoredList(path, kReference.imageLength);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->entryCount, 0);
}

struct DescriptionCase {
  std::string written;
  std::string readBack;
};

TEST_F(SaverFileTest, DescriptionIsCutToThirtyAndReadsBack) {
  const std::string thirty = "Thirty characters, exactly ok.";
  ASSERT_EQ(thirty.size(), 30u);
  const std::vector<DescriptionCase> cases = {
      {"", ""},
      {"Cats", "Cats"},
      {thirty, thirty},  // read whole although no zero byte follows inside the 30
      {thirty + "!", thirty},
      {thirty + " and then ten", thirty},
  };
  for (const DescriptionCase& c : cases) {
    const std::string path = scratch.Write("D.SCR", HandMadeMaker());
    ASSERT_TRUE(WriteDescription(path, kReference, c.written));
    const std::string file = ReadWholeFile(path);
    std::string expected = std::string(1, static_cast<char>(9 + c.readBack.size())) + "SCRNSAVE " +
                           c.readBack + std::string(16, '\0');
    EXPECT_EQ(file.substr(kReference.descriptionField, expected.size()), expected) << c.written;
    EXPECT_EQ(ReadDescription(path, kReference), c.readBack) << c.written;
  }
}

TEST_F(SaverFileTest, ZerosBehindAShortDescriptionClearTheOldOne) {
  ASSERT_TRUE(WriteDescription(maker, kReference, "X"));
  const std::string file = ReadWholeFile(maker);
  const std::string old = Bytes(MakeDescriptionField("An older, much longer description"));
  EXPECT_EQ(file.substr(kReference.descriptionField, 27),
            std::string("\x0ASCRNSAVE X") + std::string(16, '\0'));
  // Bytes past the zeros keep what the image held.
  EXPECT_EQ(file.substr(kReference.descriptionField + 27, 29), old.substr(27));
}

TEST_F(SaverFileTest, WritingFailuresAreReported) {
  const std::string cat = scratch.Write("cat.bmp", "c");
  struct Case {
    const char* name;
    NewSaverFile saver;
    const char* error;
  };
  std::vector<Case> cases = {
      {"unreadable stored file",
       Saver({cat + ",0,0,0,1,1", scratch.Path("gone.bmp") + ",0,0,0,1,1"}, StoreFiles::Yes, ""),
       "gone.bmp"},
      {"line break in an entry", Saver({"a.bmp,0,0,0,1,1\r\nb.bmp"}, StoreFiles::No, ""),
       "line break"},
      {"entry too long to read back", Saver({std::string(245, 'x')}, StoreFiles::No, ""),
       "entry 1 with its location is 256 characters long, more than 255"},
      {"missing maker", Saver({}, StoreFiles::No, ""), "cannot read"},
      {"too many entries", Saver(std::vector<std::string>(50, "a,0"), StoreFiles::No, ""),
       "at most 50"},
  };
  cases[3].saver.maker = scratch.Path("no-maker.scr");
  cases[4].saver.entryCount = 51;
  for (const Case& c : cases) {
    auto written = WriteSaverFile(c.saver);
    ASSERT_FALSE(written) << c.name;
    EXPECT_NE(written.error().find(c.error), std::string::npos)
        << c.name << ": " << written.error();
  }
  EXPECT_FALSE(AppendStoredFiles(maker, ImageList{}, 51));
  EXPECT_FALSE(AppendList(maker, ImageList{}, -1, StoredFiles{}));
}

// An entry fits when its line as written, with its real location, reads back whole: 255
// characters.
TEST_F(SaverFileTest, AnEntryFitsWhenTheLineWrittenForItDoes) {
  const std::string cat = scratch.Write("cat.bmp", "c") + ",0,0,0,1,1,";
  const std::string notStored = ",Location=0";
  const std::string stored = ",Location=" + std::to_string(kReference.imageLength);
  struct Case {
    std::size_t length;
    StoreFiles store;
    bool fits;
  };
  const Case cases[] = {
      {255 - notStored.size(), StoreFiles::No, true},
      {256 - notStored.size(), StoreFiles::No, false},
      {255 - stored.size(), StoreFiles::Yes, true},
      {256 - stored.size(), StoreFiles::Yes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string entry = cat + std::string(c.length - cat.size(), 'x');
    auto written = WriteSaverFile(Saver({entry}, c.store, ""));
    ASSERT_EQ(written.has_value(), c.fits);
    if (!c.fits) continue;
    auto records = ReadHeaderRecords(scratch.Path("NEW.SCR"), kReference);
    ASSERT_TRUE(records);
    auto list = ReadStoredList(scratch.Path("NEW.SCR"), records->listOffset);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entryCount, 1);
    EXPECT_EQ(list->imageList[1].size(), 255u);
    EXPECT_EQ(list->imageList[1].substr(0, entry.size()), entry);
  }
}

TEST_F(SaverFileTest, AMakerShorterThanItsImageIsRefused) {
  const std::string shortMaker = scratch.Write("SHORT.SCR", HandMadeMaker().substr(0, 5000));
  auto copied = CopyProgramImage(shortMaker, kReference.imageLength, scratch.Path("NEW.SCR"));
  ASSERT_FALSE(copied);
  EXPECT_NE(copied.error().find("shorter"), std::string::npos);
}

struct ListCase {
  const char* name;
  std::string list;  // the bytes from listOffset to the end of the file
  std::vector<std::string> expected;
};

TEST(ReadStoredListTest, LinesEndAtCarriageReturns) {
  std::string sixty = "\r\n";
  for (int i = 1; i <= 60; ++i)
    sixty += "L" + std::to_string(i) + "\r\n";
  std::vector<std::string> fifty;
  for (int i = 1; i <= 50; ++i)
    fifty.push_back("L" + std::to_string(i));
  const std::vector<ListCase> cases = {
      {"two lines", "\r\nA\r\nB\r\n", {"A", "B"}},
      {"last line without carriage return", "\r\nA\r\nB", {"A"}},
      {"byte after a carriage return is lost", "\r\nA\rXB\r\n", {"A", "B"}},
      {"carriage return at the very end", "\r\nA\r", {"A"}},
      {"start bytes are not checked", "XYA\r\n", {"A"}},
      {"empty line", "\r\n\r\n", {""}},
      {"no lines", "\r\n", {}},
      {"nothing at all", "", {}},
      {"line cut to 255",
       "\r\n" + std::string(300, 'w') + "\r\nB\r\n",
       {std::string(255, 'w'), "B"}},
      {"binary bytes are kept", std::string("\r\n\0\xff\n\r\n", 7), {std::string("\0\xff\n", 3)}},
      {"more than 50 lines", sixty, fifty},
  };
  ScratchDirectory scratch;
  const std::string prefix(1000, 'i');
  for (const ListCase& c : cases) {
    const std::string path = scratch.Write("S.SCR", prefix + c.list);
    auto list = ReadStoredList(path, static_cast<std::int32_t>(prefix.size()));
    ASSERT_TRUE(list) << c.name;
    std::vector<std::string> entries;
    for (int i = 1; i <= list->entryCount; ++i)
      entries.push_back(list->imageList[i]);
    EXPECT_EQ(entries, c.expected) << c.name;
  }
}

TEST(ReadStoredListTest, AListOffsetOutsideTheFileGivesNoEntries) {
  ScratchDirectory scratch;
  const std::string path = scratch.Write("S.SCR", "\r\nA\r\nB\r\n");
  for (std::int32_t offset : {8, 9, 100000, INT32_MAX, -1, -2, INT32_MIN}) {
    auto list = ReadStoredList(path, offset);
    ASSERT_TRUE(list) << offset;
    EXPECT_EQ(list->entryCount, 0) << offset;
  }
  EXPECT_FALSE(ReadStoredList(scratch.Path("missing.scr"), 0));
}

TEST(ReadHeaderRecordsTest, OnlyTheWholeValueTwoMarksAGeneratedSaver) {
  ScratchDirectory scratch;
  struct Case {
    std::int32_t marker;
    bool generated;
  };
  for (Case c : {Case{0, false}, Case{2, true}, Case{0x00010002, false}, Case{-2, false}}) {
    std::string file(kReference.headerRecords + 16, '\0');
    std::int32_t records[4] = {7, c.marker, 9, 123456};
    std::memcpy(file.data() + kReference.headerRecords, records, sizeof records);
    auto read = ReadHeaderRecords(scratch.Write("R.SCR", file), kReference);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GeneratedSaver(), c.generated) << c.marker;
    EXPECT_EQ(read->listOffset, 123456);
  }
  const std::string tooShort =
      scratch.Write("T.SCR", std::string(kReference.headerRecords + 15, '\0'));
  EXPECT_FALSE(ReadHeaderRecords(tooShort, kReference));
  const std::string noDescription = scratch.Write("U.SCR", std::string(3155, '\0'));
  EXPECT_FALSE(ReadDescription(noDescription, kReference));
}

// The reading operations on the running executable, here a hand-made file named as AppState's
// programFile.
class OwnFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    SetProgramLayout(kReference);
  }
  void TearDown() override { SetProgramLayout(std::nullopt); }

  ScratchDirectory scratch;
};

TEST_F(OwnFileTest, TheMakerReadsItsDescriptionButNoList) {
  std::string maker = HandMadeMaker();
  maker.replace(kReference.descriptionField, kDescriptionFieldSize,
                Bytes(MakeDescriptionField("Vistrel")));
  AppState().programFile = scratch.Write("MAKER.SCR", maker);
  ReadHeaderRecords();
  ReadStoredList();
  ReadDescription();
  EXPECT_FALSE(AppState().generatedSaver);
  EXPECT_EQ(AppState().entryCount, 0);
  EXPECT_EQ(AppState().nextEntry, 0);
  EXPECT_EQ(AppState().saverDescription, "Vistrel");
}

TEST_F(OwnFileTest, AGeneratedSaverReadsItsList) {
  NewSaverFile saver{.maker = scratch.Write("MAKER.SCR", HandMadeMaker()),
                     .layout = kReference,
                     .target = scratch.Path("NEW.SCR"),
                     .entryCount = 2,
                     .description = "Two"};
  saver.imageList[1] = "a.bmp,0,0,0,1,1";
  saver.imageList[2] = "b.bmp,0,0,0,1,1,Wipe";
  ASSERT_TRUE(WriteSaverFile(saver));
  AppState().programFile = saver.target;
  ReadHeaderRecords();
  ReadStoredList();
  ReadDescription();
  EXPECT_TRUE(AppState().generatedSaver);
  EXPECT_EQ(AppState().listOffset, kReference.imageLength);
  EXPECT_EQ(AppState().entryCount, 2);
  EXPECT_EQ(AppState().nextEntry, 1);
  EXPECT_EQ(AppState().imageList[2], "b.bmp,0,0,0,1,1,Wipe,Location=0");
  EXPECT_EQ(AppState().saverDescription, "Two");
}

TEST_F(OwnFileTest, AnUnreadableOwnFileIsFatal) {
  AppState().programFile = scratch.Path("missing.scr");
  EXPECT_EXIT(ReadHeaderRecords(), ::testing::ExitedWithCode(100), "run-time error 100");
  EXPECT_EXIT(ReadDescription(), ::testing::ExitedWithCode(100), "missing.scr");
  AppState().programFile = scratch.Write("SHORT.SCR", std::string(3000, '\0'));
  EXPECT_EXIT(ReadHeaderRecords(), ::testing::ExitedWithCode(100), "header records");
  AppState().generatedSaver = true;
  AppState().programFile = scratch.Path("missing.scr");
  EXPECT_EXIT(ReadStoredList(), ::testing::ExitedWithCode(100), "missing.scr");
}

TEST_F(OwnFileTest, ALayoutIsReadFromTheOwnFileOnFirstUse) {
  SetProgramLayout(std::nullopt);
  AppState().programFile = scratch.Write("NOT-ELF.SCR", "just text");
  EXPECT_EXIT(ProgramLayout(), ::testing::ExitedWithCode(100), "not a Vistrel executable");
  AppState().programFile = "/proc/self/exe";
  EXPECT_EQ(ProgramLayout().imageLength, ReadLayoutOffsets("/proc/self/exe")->imageLength);
}

// This test program links the image regions, so its own file is a Vistrel executable.
class ElfLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    self = ReadWholeFile("/proc/self/exe");
    ASSERT_GT(self.size(), 4096u);
  }

  std::string self;
  ScratchDirectory scratch;
};

TEST_F(ElfLayoutTest, ReadsTheRegionsOfABuiltExecutable) {
  auto layout = ReadLayoutOffsets("/proc/self/exe");
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(static_cast<std::size_t>(layout->imageLength), self.size());
  EXPECT_EQ(layout->headerRecords % 4, 0);
  EXPECT_EQ(self.substr(layout->headerRecords, 16), std::string(16, '\0'));
  EXPECT_EQ(self.substr(layout->descriptionField, kDescriptionFieldSize),
            std::string("\x10SCRNSAVE Vistrel") + std::string(39, '\0'));
  EXPECT_EQ(ReadDescription("/proc/self/exe", *layout), "Vistrel");

  // Bytes appended behind the image, like the built-in picture, are not part of it.
  auto withPicture = ReadLayoutOffsets(scratch.Write("MAKER.SCR", self + std::string(kPicture)));
  ASSERT_TRUE(withPicture);
  EXPECT_EQ(withPicture->imageLength, layout->imageLength);
  EXPECT_EQ(withPicture->descriptionField, layout->descriptionField);
  EXPECT_EQ(withPicture->headerRecords, layout->headerRecords);
}

TEST_F(ElfLayoutTest, DamagedOrForeignFilesAreRefused) {
  auto patched = [this](std::size_t offset, std::string_view bytes) {
    std::string copy = self;
    copy.replace(offset, bytes.size(), bytes);
    return copy;
  };
  std::string renamed = self;
  for (std::size_t at = 0; (at = renamed.find(".vistrel_records", at)) != std::string::npos;)
    renamed[at + 15] = 'z';
  const std::string hugeOffset(8, '\x7f');
  struct Case {
    const char* name;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"text", "#!/bin/sh\necho hello\n"},
      {"truncated header", self.substr(0, 40)},
      {"truncated file", self.substr(0, self.size() / 2)},
      {"one byte short", self.substr(0, self.size() - 1)},
      {"broken magic", patched(1, "X")},
      {"32-bit class", patched(4, "\x01")},
      {"big-endian", patched(5, "\x02")},
      {"section table beyond the end", patched(0x28, hugeOffset)},
      {"program headers beyond the end", patched(0x20, hugeOffset)},
      {"no sections", patched(0x3C, std::string(2, '\0'))},
      {"odd section entry size", patched(0x3A, "\x10\x00")},
      {"name table index out of range", patched(0x3E, "\xff\xff")},
      {"sections renamed", renamed},
  };
  for (const Case& c : cases) {
    auto layout = ReadLayoutOffsets(scratch.Write("BAD.SCR", c.file));
    ASSERT_FALSE(layout) << c.name;
    EXPECT_EQ(layout.error().rfind("not a Vistrel executable: ", 0), 0u) << layout.error();
  }
  EXPECT_FALSE(ReadLayoutOffsets(scratch.Path("missing")));
  EXPECT_FALSE(ReadLayoutOffsets(scratch.Root()));
}

}  // namespace
}  // namespace vistrel
