// vistrel-tool inspect FILE: what a Vistrel executable carries about itself, as JSON.
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/image_entry.h"
#include "data/saver_file_layout.h"
#include "tools/commands.h"
#include "tools/json_writer.h"

namespace vistrel::tool {

namespace {

// What Inspect gathers for Describe to print. The list and the stored sizes are filled only when
// the header records tell of a generated saver.
struct Inspected {
  std::string path;
  std::int64_t fileSize = 0;
  LayoutOffsets layout;
  HeaderRecords records;
  std::string description;
  StoredList list;
  // Indexed by entry number, which starts at 1, hence the extra slot; slot 0 stays unused. An
  // empty value means that the entry has no stored copy.
  std::array<std::optional<std::int64_t>, kMaxEntries + 1> storedSizes{};
};

std::string Damaged(const std::string& path, const std::string& why) {
  return "damaged saver: " + path + ": " + why;
}

// The size of entry i's stored copy, nothing when it is not stored. A generated saver's copies
// lie one after the other between the image and the list.
std::expected<std::optional<std::int64_t>, std::string> StoredSize(const Inspected& saver, int i) {
  std::int32_t location = EntryLocation(saver.list.imageList[i]);
  // Location 0 marks an entry without a stored copy. That is a normal result, not an error, and it
  // must be sorted out before the range check, which would reject 0 for lying inside the image.
  if (location == 0) return std::nullopt;
  // The copy's end is worked out from the entry after it. The number wraps to 1 after the last
  // entry: with three entries, 1, 2 and 3 pass on 2, 3 and 1.
  int next = i == saver.list.entryCount ? 1 : i + 1;
  std::int32_t end = StoredFileEnd(saver.list.imageList, next, saver.records.listOffset);
  // The copy must start at or after the end of the image and end at or before the list. With an
  // image of 1000 bytes and the list at 5000, a copy from 1000 to 1800 gives 800, while one
  // starting at 900 is damage. Equal start and end pass as a size of 0.
  if (location < saver.layout.imageLength || end < location || end > saver.records.listOffset)
    return std::unexpected("entry " + std::to_string(i) + ": stored copy at " +
                           std::to_string(location) + " to " + std::to_string(end) +
                           " lies outside the stored files");
  return std::int64_t{end} - location;
}

// Reads the file in steps that build on each other: the layout offsets lead to the header records
// and the description, and the list needs layout, records and file size together. The first step
// that fails ends the inspection with its error.
std::expected<Inspected, std::string> Inspect(const std::string& path) {
  Inspected saver;
  saver.path = path;
  auto layout = ReadLayoutOffsets(path);
  if (!layout) return std::unexpected(layout.error());
  saver.layout = *layout;
  std::error_code error;
  saver.fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
  // Must be tested before fileSize is used, since file_size returns the largest unsigned value on
  // failure, which the cast turns into -1.
  if (error) return std::unexpected(path + ": " + error.message());
  auto records = ReadHeaderRecords(path, saver.layout);
  if (!records) return std::unexpected(records.error());
  saver.records = *records;
  auto description = ReadDescription(path, saver.layout);
  if (!description) return std::unexpected(description.error());
  saver.description = *description;
  // Without a list there is nothing more to read, so the steps below may count on a generated
  // saver.
  if (!saver.records.GeneratedSaver()) return saver;
  auto list = ReadGeneratedList(path, saver.layout, saver.records, saver.fileSize);
  // From here on the file is known as a generated saver, so a failure is reported as damage to it;
  // earlier errors are passed on in their own words.
  if (!list) return std::unexpected(Damaged(path, list.error()));
  saver.list = std::move(*list);
  for (int i = 1; i <= saver.list.entryCount; ++i) {
    auto size = StoredSize(saver, i);
    if (!size) return std::unexpected(Damaged(path, size.error()));
    saver.storedSizes[i] = *size;
  }
  return saver;
}

// Writes one entry as an object, with the raw text first and then the fields decoded from it. The
// calls set the order of the members in the output.
void WriteEntry(JsonWriter& json, const ImageEntry& text, std::optional<std::int64_t> storedSize) {
  CurrentEntryRecord entry;
  DecodeEntry(text, entry);
  json.BeginObject();
  json.Key("text").String(text);
  json.Key("path").String(entry.path);
  json.Key("backRed").Number(entry.backRed);
  json.Key("backGreen").Number(entry.backGreen);
  json.Key("backBlue").Number(entry.backBlue);
  json.Key("secondsOnScreen").Number(entry.secondsOnScreen);
  json.Key("delayMs").Number(entry.delayMs);
  // Only the first element spells out std::pair, because the list's type is deduced from it; the
  // bare braces after it are converted to that type. Each name becomes a JSON key, so renaming one
  // changes the output.
  for (auto [name, set] : {std::pair{"flip", entry.flip},
                           {"twirl", entry.twirl},
                           {"invert", entry.invert},
                           {"fadeOut", entry.fadeOut},
                           {"wipe", entry.wipe},
                           {"dropOut", entry.dropOut},
                           {"floating", entry.floating},
                           {"centered", entry.centered},
                           {"leftRight", entry.leftRight}})
    json.Key(name).Bool(set);
  json.Key("isMovie").Bool(entry.isMovie);
  json.Key("location").Number(entry.location);
  // The key is written in both cases. Null means not stored, which keeps it apart from a stored
  // copy of 0 bytes.
  if (storedSize)
    json.Key("storedSize").Number(*storedSize);
  else
    json.Key("storedSize").Null();
  json.EndObject();
}

// Builds the whole document in memory from what Inspect checked. Nothing is printed before that
// has succeeded, so a damaged file never leaves half a document on standard output.
std::string Describe(const Inspected& saver) {
  bool generated = saver.records.GeneratedSaver();
  JsonWriter json;
  json.BeginObject();
  json.Key("file").String(saver.path);
  json.Key("fileSize").Number(saver.fileSize);
  json.Key("generatedSaver").Bool(generated);
  json.Key("description").String(saver.description);
  json.Key("layout").BeginObject();
  json.Key("imageLength").Number(saver.layout.imageLength);
  json.Key("descriptionField").Number(saver.layout.descriptionField);
  json.Key("headerRecords").Number(saver.layout.headerRecords);
  json.EndObject();
  if (generated)
    json.Key("listOffset").Number(saver.records.listOffset);
  else
    json.Key("listOffset").Null();  // only a generated saver has a list
  json.Key("entries").BeginArray();
  // Entries count from 1 in both arrays, so the same index pairs a text with its stored size.
  for (int i = 1; i <= saver.list.entryCount; ++i)
    WriteEntry(json, saver.list.imageList[i], saver.storedSizes[i]);
  json.EndArray();
  json.EndObject();
  return json.Text();
}

int Run(std::span<const std::string> args) {
  if (args.size() != 1) return UsageFailure(kInspectCommand, "inspect takes one FILE");
  auto saver = Inspect(args[0]);
  if (!saver) return Fail(saver.error());
  std::string text = Describe(*saver);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kSuccess;
}

}  // namespace

const Command kInspectCommand = {
    "inspect",
    "usage: vistrel-tool inspect FILE\n"
    "\n"
    "Prints as JSON what the Vistrel executable FILE carries about itself: whether it is a\n"
    "generated saver, its description, the offsets of its layout (image length, description\n"
    "field, header records), the offset of its list and, for each entry of the list, its text,\n"
    "its decoded fields and the size of its stored copy (null when not stored).\n"
    "A file that is not a Vistrel executable, or a damaged one, is an error (exit code 1).\n",
    Run,
};

}  // namespace vistrel::tool
