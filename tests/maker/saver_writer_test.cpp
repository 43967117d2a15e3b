/*
 * Writes savers from a hand-made maker into a scratch folder, compares the bytes with the layout
 * in kReference, and reads them back through the data readers. SetUp puts the maker there, Saver()
 * fills in a request for NEW.SCR beside it, and WriteSaverFile() carries it out; the result is the
 * image, the stored files, a line break and the list, in that order. Two of the tests write
 * NEW.SCR several times over, so leftovers of a longer file would show. The failure test instead
 * compares the folder and the older files before and after each refused request.
 */
#include "maker/saver_writer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/image_entry.h"
#include "tests/data/hand_made_maker.h"
#include "tests/data/scratch_directory.h"

namespace vistrel {
namespace {

using testing::Bytes;
using testing::HandMadeMaker;
using testing::kOlderDescription;
using testing::kReference;
using testing::ReadWholeFile;
using testing::ScratchDirectory;

// Reads four bytes in the host's byte order. memcpy is used because the offset need not be aligned
// for an int32; the caller has to keep offset + 4 within the file.
std::int32_t RecordAt(const std::string& file, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

class SaverWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { maker = scratch.Write("MAKER.SCR", HandMadeMaker()); }

  NewSaverFile Saver(std::vector<std::string> entries, StoreFiles store,
                     std::string description) const {
    NewSaverFile saver{.maker = maker, .layout = kReference, .target = scratch.Path("NEW.SCR")};
    // The list counts from 1: entryCount goes up before it is used as the index, so slot 0 stays
    // empty and entryCount is also the index of the last entry.
    for (const std::string& entry : entries)
      saver.imageList[++saver.entryCount] = entry;
    saver.storeFiles = store;
    saver.description = std::move(description);
    return saver;
  }

  // The new file must be the maker's image outside the description field and header records.
  void ExpectImageCopied(const std::string& saver, std::size_t descriptionBytes) const {
    // HandMadeMaker() may be longer than its image, so what follows imageLength is cut off before
    // comparing.
    const std::string image = HandMadeMaker().substr(0, kReference.imageLength);
    ASSERT_GE(saver.size(), image.size());
    std::string copy = saver.substr(0, image.size());
    std::string expected = image;
    std::size_t records = kReference.headerRecords;
    // The two areas that may differ are taken over from the copy into the expected bytes, so they
    // compare equal here and the tests check them on their own. Each replacement has the length of
    // what it replaces, which keeps the later offsets right.
    expected.replace(records, 16, copy, records, 16);
    expected.replace(kReference.descriptionField, descriptionBytes, copy,
                     kReference.descriptionField, descriptionBytes);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary images.
    EXPECT_TRUE(copy == expected);
  }

  // A set, because a directory iterator gives its names in no fixed order. Names inside subfolders
  // are not included.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Root()))
      names.insert(entry.path().filename().string());
    return names;
  }

  ScratchDirectory scratch;
  std::string maker;
};

TEST_F(SaverWriterTest, StoredFilesFollowTheImageAndTheListFollowsThem) {
  // The two files differ in length and content, so a wrong offset or a swapped order cannot pass
  // unnoticed.
  const std::string cat(5000, 'c');
  const std::string dog = "dog bytes";
  const std::string catPath = scratch.Write("cat.bmp", cat);
  const std::string dogPath = scratch.Write("dog.bmp", dog);
  const std::string one = catPath + ",0,0,0,5,0,Flip,Centered";
  const std::string two = dogPath + ",1,2,3,4,5";
  ASSERT_TRUE(WriteSaverFile(Saver({one, two, one}, StoreFiles::Yes, "Cats")));

  const std::string path = scratch.Path("NEW.SCR");
  const std::string saver = ReadWholeFile(path);
  // The description field's changed part: one length byte, the 13 characters of "SCRNSAVE Cats"
  // and 16 zero bytes.
  ExpectImageCopied(saver, 1 + 13 + 16);
  // Each file begins where the one before it ends, with no padding: 5000 bytes of cat, 9 of dog,
  // 5000 of cat again, then the list. The list offset points at the line break in front of the
  // first entry.
  const std::int32_t a = kReference.imageLength, b = a + 5000, c = b + 9, listOffset = c + 5000;
  EXPECT_EQ(saver.substr(a, 5000), cat);
  EXPECT_EQ(saver.substr(b, 9), dog);
  EXPECT_EQ(saver.substr(c, 5000), cat);  // stored again for the second entry naming it
  // An entry's text is kept as given and the location is added at its end, whether the entry has
  // the two text fields of the first or stops after the numbers like the second.
  EXPECT_EQ(saver.substr(listOffset), "\r\n" + one + ",Location=" + std::to_string(a) + "\r\n" +
                                          two + ",Location=" + std::to_string(b) + "\r\n" + one +
                                          ",Location=" + std::to_string(c) + "\r\n");
  // Four int32 records in a row make up the 16 bytes that ExpectImageCopied() leaves out. The last
  // one tells a reader where the list starts.
  for (auto [offset, value] : {std::pair{0, 0}, {4, 2}, {8, 0}, {12, listOffset}})
    EXPECT_EQ(RecordAt(saver, kReference.headerRecords + offset), value);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            static_cast<std::filesystem::perms>(kSaverFileMode));

  auto records = ReadHeaderRecords(path, kReference);
  ASSERT_TRUE(records);
  EXPECT_TRUE(records->GeneratedSaver());
  EXPECT_EQ(records->listOffset, listOffset);
  auto list = ReadStoredList(path, records->listOffset);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entryCount, 3);
  EXPECT_EQ(EntryLocation(list->imageList[2]), b);
  // The index names the entry that follows the file in question: with 2 the answer is where entry
  // 2's file starts, which is the end of entry 1's. Index 1 stands for the wrap after the last
  // entry, whose file ends where the list begins.
  EXPECT_EQ(StoredFileEnd(list->imageList, 2, listOffset), b);
  EXPECT_EQ(StoredFileEnd(list->imageList, 1, listOffset), listOffset);
  EXPECT_EQ(ReadDescription(path, kReference), "Cats");
}

TEST_F(SaverWriterTest, WithoutStoringEveryLocationIsZeroAndAnEmptyListIsJustTheLineBreak) {
  // Neither file exists, and the write still succeeds: without storing, the entries' paths need
  // not be readable.
  ASSERT_TRUE(WriteSaverFile(Saver({"a.bmp,0,0,0,5,0", "b.avi,0,0,0,5,0"}, StoreFiles::No, "")));
  std::string saver = scratch.Read("NEW.SCR");
  ExpectImageCopied(saver, 1 + 9 + 16);
  EXPECT_EQ(saver.substr(kReference.imageLength),
            "\r\na.bmp,0,0,0,5,0,Location=0\r\nb.avi,0,0,0,5,0,Location=0\r\n");
  // With nothing stored, the list follows the image directly, so its offset is the image length.
  EXPECT_EQ(RecordAt(saver, kReference.headerRecords + 12), kReference.imageLength);

  // Written over the longer saver from above; the exact size below shows that none of the old list
  // is left.
  ASSERT_TRUE(WriteSaverFile(Saver({}, StoreFiles::Yes, "Empty")));
  saver = scratch.Read("NEW.SCR");
  EXPECT_EQ(saver.size(), kReference.imageLength + 2u);
  auto list = ReadStoredList(scratch.Path("NEW.SCR"), kReference.imageLength);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->entryCount, 0);
}

TEST_F(SaverWriterTest, TheDescriptionIsCutToThirtyAndClearsTheOlderOne) {
  const std::string thirty = "Thirty characters, exactly ok.";
  ASSERT_EQ(thirty.size(), 30u);
  struct Case {
    std::string written;
    std::string readBack;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"X", "X"},
      {thirty, thirty},  // read whole although no zero byte follows inside the 30
      {thirty + "!", thirty},
      {thirty + " and then ten", thirty},
  };
  // What the description field is expected to hold before a write; the tail check below takes its
  // bytes from here.
  const std::string old = Bytes(MakeDescriptionField(kOlderDescription));
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSaverFile(Saver({}, StoreFiles::No, c.written)));
    const std::string file = scratch.Read("NEW.SCR");
    // The length byte counts the nine characters of "SCRNSAVE " and the description, but not
    // itself or the zeros. "X" gives 10 and 27 bytes in all; thirty characters give 39 and 56
    // bytes, which must still fit in kDescriptionFieldSize for the tail check to work.
    std::string expected = std::string(1, static_cast<char>(9 + c.readBack.size())) + "SCRNSAVE " +
                           c.readBack + std::string(16, '\0');
    EXPECT_EQ(file.substr(kReference.descriptionField, expected.size()), expected) << c.written;
    // Bytes past the zeros keep what the image held.
    EXPECT_EQ(file.substr(kReference.descriptionField + expected.size(),
                          kDescriptionFieldSize - expected.size()),
              old.substr(expected.size()))
        << c.written;
    EXPECT_EQ(ReadDescription(scratch.Path("NEW.SCR"), kReference), c.readBack) << c.written;
  }
}

TEST_F(SaverWriterTest, AFailedWriteLeavesNoFileAndTheOlderOneAsItWas) {
  const std::string cat = scratch.Write("cat.bmp", "c");
  const std::string gone = scratch.Path("gone.bmp");
  const std::string fifo = scratch.Path("fifo.bmp");
  // A blocking open of a FIFO for reading waits for a writer, and there is none here, so a writer
  // that opened it without looking at its type first would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = scratch.Path("folder.bmp");
  std::filesystem::create_directory(folder);
  const std::string shortMaker = scratch.Write("SHORT.SCR", HandMadeMaker().substr(0, 5000));
  struct Case {
    const char* name;
    NewSaverFile saver;
    std::string error;
  };
  // The first entry is readable, so the failure comes at the second stored file.
  auto stored = [&](const std::string& second) {
    return Saver({cat + ",0,0,0,1,1", second + ",0,0,0,1,1"}, StoreFiles::Yes, "");
  };
  std::vector<Case> cases = {
      {"a stored file that vanished", stored(gone), "cannot read the stored file " + gone},
      {"a FIFO as a stored file", stored(fifo), "not a regular file"},
      {"a folder as a stored file", stored(folder), "not a regular file"},
      {"missing maker", Saver({}, StoreFiles::No, ""), "cannot read the maker"},
      {"maker shorter than its image", Saver({}, StoreFiles::No, ""), "shorter than its"},
      {"the maker as target", Saver({}, StoreFiles::No, ""), "over the maker"},
      {"a FIFO as target", Saver({}, StoreFiles::No, ""), "not a regular file"},
      {"a folder as target", Saver({}, StoreFiles::No, ""), "not a regular file"},
      {"a target in a missing folder", Saver({}, StoreFiles::No, ""), "cannot write"},
      {"an entry with a line break", Saver({"a.bmp\nb,0"}, StoreFiles::No, ""), "line break"},
  };
  // These lines reach the cases by position, so a case added or moved above them needs the indices
  // changed too.
  cases[3].saver.maker = scratch.Path("no-maker.scr");
  cases[4].saver.maker = shortMaker;
  cases[5].saver.target = maker;
  cases[6].saver.target = fifo;
  cases[7].saver.target = folder;
  cases[8].saver.target = scratch.Path("missing/NEW.SCR");
  // The older saver sits at the default target and has to exist before the names are taken, or it
  // would itself count as a change.
  const std::string older = scratch.Write("NEW.SCR", "older saver");
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    auto written = WriteSaverFile(c.saver);
    ASSERT_FALSE(written) << c.name;
    EXPECT_NE(written.error().find(c.error), std::string::npos)
        << c.name << ": " << written.error();
    // The same names as before mean that no partial or temporary file stays in the folder and that
    // the missing folder was not created.
    EXPECT_EQ(Names(), before) << c.name;
    EXPECT_EQ(ReadWholeFile(older), "older saver") << c.name;
  }
  EXPECT_EQ(ReadWholeFile(maker), HandMadeMaker());
  // A target replaced by renaming a new file over it would no longer be a FIFO.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
}  // namespace vistrel
