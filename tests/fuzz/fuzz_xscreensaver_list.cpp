// Settings files of any content: adding a saver inserts one piece of text and one entry at the
// end of the list, removing it takes out exactly the saver's entries, and once settled, adding
// and removing again give back the same bytes. Selecting the saver lists what adding lists, with
// mode "one" and "selected:" an entry of the saver.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/xscreensaver_list.h"

namespace {

using namespace vistrel;

constexpr std::string_view kSaver = "/home/me/savers/cats.scr";
const ListedSaver kCats{std::string(kSaver), "Cats"};

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> Listed(std::string_view text) {
  auto listed = ListedPrograms(text);
  Require(listed.has_value());
  return *listed;
}

// Whether longer is shorter with one piece of text put in somewhere.
bool IsOneInsertion(std::string_view shorter, std::string_view longer) {
  if (longer.size() < shorter.size()) return false;
  std::size_t prefix = 0;
  while (prefix < shorter.size() && shorter[prefix] == longer[prefix])
    ++prefix;
  return longer.ends_with(shorter.substr(prefix));
}

// Adds the saver to a text that does not list it and takes it out again.
std::string RoundTrip(std::string_view text) {
  auto added = AddSaverToSettings(text, kCats);
  Require(added && added->change == ListChange::Added);
  auto removed = RemoveSaverFromSettings(added->text, kSaver);
  Require(removed && removed->change == ListChange::Removed);
  return removed->text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto removed = RemoveSaverFromSettings(text, kSaver);
  auto added = AddSaverToSettings(text, kCats);
  Require(removed.has_value() == added.has_value());
  auto selected = AddSaverToSettings(text, kCats, Selection::Select);
  Require(selected.has_value() == added.has_value());
  Require(ListedPrograms(text).has_value() == added.has_value());
  if (!added) return 0;

  // Removing keeps the other commands in their order and is done after one pass.
  auto again = RemoveSaverFromSettings(removed->text, kSaver);
  Require(again && again->change == ListChange::NotListed && again->text == removed->text);
  const std::vector<std::string> before = Listed(text);
  const std::vector<std::string> rest = Listed(removed->text);
  Require(rest.size() <= before.size());
  Require(removed->change ==
          (rest.size() < before.size() ? ListChange::Removed : ListChange::NotListed));

  const std::vector<std::string> listed = Listed(selected->text);
  Require(selected->change == added->change && listed == Listed(added->text));
  auto mode = ResourceValue(selected->text, "mode");
  auto index = ResourceValue(selected->text, "selected");
  Require(mode && *mode == "one" && index && *index && !(*index)->empty());
  const std::size_t at = std::strtoul((*index)->c_str(), nullptr, 10);
  Require(at < listed.size() && listed[at].find(kSaver) != std::string::npos);

  if (added->change == ListChange::AlreadyListed) {
    Require(added->text == text && removed->change == ListChange::Removed);
    return 0;
  }
  Require(added->change == ListChange::Added && removed->text == text);
  std::vector<std::string> expected = before;
  expected.push_back(*XscreensaverEntry(kCats));
  Require(Listed(added->text) == expected);
  // The original text whole (a missing last newline aside), with the new line put in.
  std::string original(text);
  if (!IsOneInsertion(original, added->text)) {
    original.push_back('\n');
    Require(IsOneInsertion(original, added->text));
  }

  auto back = RemoveSaverFromSettings(added->text, kSaver);
  Require(back && back->change == ListChange::Removed && Listed(back->text) == before);
  // Once the newlines that adding may put in are there, adding and removing change nothing.
  std::string settled = RoundTrip(back->text);
  Require(RoundTrip(settled) == settled);
  return 0;
}
