// Image entries: the comma-separated text of one picture or movie of the list, its decoding into
// CurrentEntry and its composing back into text.
//
// An entry reads "path,red,green,blue,seconds,delay" followed by the keywords of its set flags
// ("Flip", ",Twirl", ",Invert", ",Floating", ",Centered", ",Left-Right", ",FadeOut", ",Wipe",
// ",DropOut") and, in the list stored in a generated saver, ",Location=" and the file offset of
// the entry's stored copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.h"
#include "state/current_entry.h"

namespace vistrel {

// The number conversion of entry fields: leading blanks, then an optional sign and decimal
// digits, or "$" and hexadecimal digits, as a 32-bit integer. Nothing for anything else.
std::optional<std::int32_t> EntryNumber(std::string_view text);

// Field 0: the text before the first comma; empty when there is no comma.
std::string EntryPath(std::string_view entry);
// Numeric field n (1 to 5) in its low 16 bits; 0 when missing or not a number.
std::int16_t EntryField(std::string_view entry, int n);
// The value after "Location=", all 32 bits; 0 when there is none or it is not a number.
std::int32_t EntryLocation(std::string_view entry);
// Whether the path names a movie: it contains ".AVI" in any case.
bool IsMoviePath(std::string_view path);
bool IsMoviePath();  // of CurrentEntry().path

// Decodes entry into record. A movie keeps the record's delay and keyword flags.
void DecodeEntry(std::string_view entry, CurrentEntryRecord& record);
// Decodes imageList[nextEntry] into CurrentEntry and advances nextEntry, back to 1 after the
// last entry.
void SelectNextEntry();

// The entry text of record, without a location.
ImageEntry ComposeEntry(const CurrentEntryRecord& record);
ImageEntry ComposeEntry();  // of CurrentEntry()

// Puts text into imageList at nextEntry (appending when nextEntry is past the end, replacing
// entry 50 when the list is full) and under key "image" + nextEntry of the saver's settings.
// Nothing is stored during a single-image test.
void StoreEntry(const ImageEntry& text);

// Where the stored copy of the entry decoded last ends, given the nextEntry that decoding left:
// at the next entry's location, or at listOffset after the last entry.
std::int32_t StoredFileEnd(const ImageList& list, int nextEntry, std::int32_t listOffset);
std::int32_t StoredFileEnd();  // of AppState()

}  // namespace vistrel
