#include "data/image_entry.h"

#include <algorithm>
#include <array>
#include <limits>

#include "data/settings_store.h"

namespace vistrel {

namespace {

constexpr char kFieldSeparator = ',';
constexpr std::string_view kLocationPrefix = "Location=";

// The list entry at index, or the empty text for an index outside the list.
const ImageEntry& EntryAt(const ImageList& list, int index) {
  static const ImageEntry kNoEntry;
  // kMaxEntries itself is a valid index, because entries are numbered from 1.
  return index >= 0 && index <= kMaxEntries ? list[index] : kNoEntry;
}

// Everything after field 0. Keywords and the location are searched here only: a path such as
// "/home/me/Wipe/cat.bmp" names a file and must not switch an effect on.
std::string_view AfterPath(std::string_view entry) {
  std::size_t comma = entry.find(kFieldSeparator);
  return comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
}

std::optional<int> DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  // Hexadecimal letters are recognised for either base and sorted out here: 'a' is 10, which
  // passes for base 16 and fails for base 10.
  if (value < 0 || value >= base) return std::nullopt;
  return value;
}

}  // namespace

// Leading spaces are skipped, then the whole rest must be a number: "  12" gives 12, while "12 ",
// "-" and "$" give nothing, as does a value out of range.
std::optional<std::int32_t> EntryNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  int base = 10;
  // Decimal numbers keep to the signed range; "$" numbers may use all 32 bits ("$FFFFFFFF" is -1).
  std::int64_t limit = std::numeric_limits<std::int32_t>::max();
  if (text[i] == '$') {
    base = 16;
    limit = std::numeric_limits<std::uint32_t>::max();
    ++i;
  } else if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    // The limit applies to the digits before the sign, and the negative range reaches one further,
    // to -2147483648.
    limit += negative ? 1 : 0;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    auto digit = DigitValue(text[i], base);
    if (!digit) return std::nullopt;
    value = value * base + *digit;
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > limit) return std::nullopt;
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string EntryPath(std::string_view entry) {
  std::size_t comma = entry.find(kFieldSeparator);
  // Text without a comma has no path at all, not even when it looks like a file name.
  return comma == std::string_view::npos ? std::string() : std::string(entry.substr(0, comma));
}

// Field n starts behind the nth comma: in "/a.bmp,0,0,255,10,20" field 3 is 255 and field 4 is 10.
// A missing or malformed field reads as 0.
std::int16_t EntryField(std::string_view entry, int n) {
  if (n < 1) return 0;
  std::size_t start = 0;
  for (int commas = 0; commas < n; ++commas) {
    std::size_t comma = entry.find(kFieldSeparator, start);
    if (comma == std::string_view::npos) return 0;
    start = comma + 1;
  }
  // The last field has no comma behind it; find then returns npos, which min cuts down to the end
  // of the text.
  std::size_t end = std::min(entry.find(kFieldSeparator, start), entry.size());
  std::int32_t value = EntryNumber(entry.substr(start, end - start)).value_or(0);
  // Keeps the low 16 bits, so "65535" becomes -1; the options dialog turns a delay back to
  // unsigned when it shows it.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int32_t EntryLocation(std::string_view entry) {
  std::string_view fields = AfterPath(entry);
  std::size_t at = fields.find(kLocationPrefix);
  if (at == std::string_view::npos) return 0;
  // The number must run to the end of the entry, so the location has to be the last field; with
  // anything behind it the result is 0.
  return EntryNumber(fields.substr(at + kLocationPrefix.size())).value_or(0);
}

bool IsMoviePath(std::string_view path) {
  std::string upper(path);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find(".AVI") != std::string::npos;
}

bool IsMoviePath() {
  return IsMoviePath(CurrentEntry().path);
}

void DecodeEntry(std::string_view entry, CurrentEntryRecord& record) {
  record.isMovie = false;
  record.backRed = EntryField(entry, 1);
  record.backGreen = EntryField(entry, 2);
  record.backBlue = EntryField(entry, 3);
  record.secondsOnScreen = EntryField(entry, 4);
  record.path = EntryPath(entry);
  // For a movie, the delay and the effect and movement flags keep whatever the record held before.
  if (IsMoviePath(record.path)) {
    record.isMovie = true;
  } else {
    record.delayMs = EntryField(entry, 5);
    std::string_view fields = AfterPath(entry);
    // Keywords count wherever they stand behind the path, and none of the nine is contained in
    // another, so their order does not matter.
    auto has = [fields](std::string_view keyword) {
      return fields.find(keyword) != std::string_view::npos;
    };
    record.flip = has("Flip");
    record.twirl = has("Twirl");
    record.invert = has("Invert");
    record.fadeOut = has("FadeOut");
    record.wipe = has("Wipe");
    record.dropOut = has("DropOut");
    record.floating = has("Floating");
    record.centered = has("Centered");
    record.leftRight = has("Left-Right");
  }
  record.location = EntryLocation(entry);
}

void SelectNextEntry() {
  AppStateRecord& app = AppState();
  DecodeEntry(EntryAt(app.imageList, app.nextEntry), CurrentEntry());
  ++app.nextEntry;
  // With three entries the index runs 1, 2, 3 and back to 1; an empty list leaves it at 1.
  if (app.nextEntry > app.entryCount || app.nextEntry < 1) app.nextEntry = 1;
}

// The numbers go out in the order in which DecodeEntry reads fields 1 to 5. The location is not
// written.
ImageEntry ComposeEntry(const CurrentEntryRecord& record) {
  const std::array<std::pair<bool, std::string_view>, 9> keywords{{
      {record.flip, "Flip"},
      {record.twirl, ",Twirl"},
      {record.invert, ",Invert"},
      {record.floating, ",Floating"},
      {record.centered, ",Centered"},
      {record.leftRight, ",Left-Right"},
      {record.fadeOut, ",FadeOut"},
      {record.wipe, ",Wipe"},
      {record.dropOut, ",DropOut"},
  }};
  std::string keywordPart;
  for (const auto& [set, keyword] : keywords) {
    if (set) keywordPart += keyword;
  }
  ImageEntry text = record.path;
  for (std::int16_t number : {record.backRed, record.backGreen, record.backBlue,
                              record.secondsOnScreen, record.delayMs}) {
    text += kFieldSeparator;
    text += std::to_string(number);
  }
  // Every keyword but Flip brings its own comma, so Twirl alone gives "10,,Twirl" after a delay of
  // 10. Decoding is unaffected, as keywords are searched for and the numbers come earlier.
  if (!keywordPart.empty()) text += kFieldSeparator + keywordPart;
  return text;
}

ImageEntry ComposeEntry() {
  return ComposeEntry(CurrentEntry());
}

void StoreEntry(const ImageEntry& text) {
  AppStateRecord& app = AppState();
  if (app.singleImageTest || app.nextEntry < 1) return;
  if (app.nextEntry > app.entryCount) {
    // Appended right after the last entry, so that the list and the keys never get a gap; a
    // full list has its 50th entry replaced.
    app.nextEntry = static_cast<std::int16_t>(std::min(app.entryCount + 1, kMaxEntries));
    app.entryCount = app.nextEntry;
  }
  app.imageList[app.nextEntry] = text;
  WriteSettingText(ImageKey(app.nextEntry), text);
}

// Meant for use after SelectNextEntry, when nextEntry is already one past the decoded entry: a
// stored file ends where the next one begins, and the last ends at listOffset. With locations 1000
// and 5000 and listOffset 9000, entry 1 ends at 5000 and entry 2, after the wrap to 1, at 9000.
std::int32_t StoredFileEnd(const ImageList& list, int nextEntry, std::int32_t listOffset) {
  if (nextEntry == 1) return listOffset;
  return EntryLocation(EntryAt(list, nextEntry));
}

std::int32_t StoredFileEnd() {
  const AppStateRecord& app = AppState();
  return StoredFileEnd(app.imageList, app.nextEntry, app.listOffset);
}

}  // namespace vistrel
