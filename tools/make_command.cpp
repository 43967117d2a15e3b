// vistrel-tool make: writes a generated saver from entry texts, laid out as the maker's "Save as
// New Screensaver" lays it out.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "maker/saver_writer.h"
#include "tools/commands.h"
#include "tools/options.h"

namespace vistrel::tool {

namespace {

constexpr char kDefaultMaker[] = "vistrel.scr";

struct MakeOptions {
  std::string out;
  // Optional so that an empty text counts as given: "--description=" makes a saver with an empty
  // description, while leaving the option out takes the maker's.
  std::optional<std::string> description;
  std::optional<std::string> maker;
  StoreFiles storeFiles = StoreFiles::No;
  bool force = false;
  std::vector<std::string> entries;
};

constexpr OptionSpec kOptions[] = {{"--out", OptionValue::Required},
                                   {"--description", OptionValue::Required},
                                   {"--from", OptionValue::Required},
                                   {"--store"},
                                   {"--force"}};

// Checks only what the command line itself can show; whether the files exist is left to Run. A
// repeated option overwrites the earlier value.
std::expected<MakeOptions, std::string> ParseOptions(std::span<const std::string> args) {
  auto parsed = ParseArguments(args, kOptions);
  if (!parsed) return std::unexpected(parsed.error());
  MakeOptions options;
  for (const GivenOption& option : parsed->options) {
    if (option.name == "--out") {
      options.out = option.value;
    } else if (option.name == "--description") {
      options.description = option.value;
    } else if (option.name == "--from") {
      options.maker = option.value;
    } else if (option.name == "--store") {
      options.storeFiles = StoreFiles::Yes;
    } else {
      // Stands for --force, the one name in kOptions that has no branch above. An option added to
      // the table needs a branch before this one.
      options.force = true;
    }
  }
  options.entries = std::move(parsed->operands);
  // Covers a missing --out as well as an empty one, since both leave the field empty.
  if (options.out.empty()) return std::unexpected("make needs --out FILE");
  // Run copies the entries into the saver's list without a check of its own, so this limit keeps
  // it within bounds. With the limit of 50, 50 texts pass and 51 are refused.
  if (options.entries.size() > static_cast<std::size_t>(kMaxEntries))
    return std::unexpected("a saver lists at most " + std::to_string(kMaxEntries) + " entries");
  return options;
}

// The maker beside this tool.
std::string DefaultMaker() {
  std::error_code error;
  // The link leads to the running program, so a tool at /opt/v/vistrel-tool looks for
  // /opt/v/vistrel.scr, however it was called.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / kDefaultMaker).string();
}

// Why out must not be written, if it must not; the writer itself refuses the maker and anything
// that is not a regular file, with or without --force.
std::optional<std::string> Refusal(const MakeOptions& options) {
  struct stat target;
  // A target that does not exist is the usual case and gives no reason to refuse. stat follows
  // links, so a link to an existing file counts as existing.
  if (::stat(options.out.c_str(), &target) != 0) return std::nullopt;
  // Comes before the test of force, so --force does not lift it.
  if (SameFile(options.out, "/proc/self/exe")) return "refusing to write over vistrel-tool itself";
  if (S_ISREG(target.st_mode) && !options.force)
    return options.out + " exists (--force replaces it)";
  return std::nullopt;
}

// Everything that can be refused or fail to be read is dealt with before WriteSaverFile, the only
// step that writes, so an earlier error leaves the target as it was.
int Run(std::span<const std::string> args) {
  auto options = ParseOptions(args);
  if (!options) return UsageFailure(kMakeCommand, options.error());
  std::string maker = options->maker.value_or(DefaultMaker());
  auto layout = ReadLayoutOffsets(maker);
  if (!layout) return Fail(layout.error());
  if (auto refusal = Refusal(*options)) return Fail(*refusal);

  // Designated members must stand in the order in which NewSaverFile declares them; those not
  // named keep their defaults and are filled in below.
  NewSaverFile saver{.maker = maker, .layout = *layout, .storeFiles = options->storeFiles};
  if (options->description) {
    saver.description = *options->description;
  } else {
    // Read from the maker only when no description was given, so a failure to read it does not
    // matter to a call that brings its own.
    auto description = ReadDescription(maker, *layout);
    if (!description) return Fail(description.error());
    saver.description = *description;
  }
  // The count is raised before it serves as the index, so entries are numbered from 1 and
  // entryCount is also the number of the last one: three texts fill slots 1 to 3.
  for (const std::string& entry : options->entries)
    saver.imageList[++saver.entryCount] = entry;

  saver.target = options->out;
  if (auto written = WriteSaverFile(saver); !written) return Fail(written.error());
  return kSuccess;
}

}  // namespace

const Command kMakeCommand = {
    "make",
    "usage: vistrel-tool make --out FILE [--description TEXT] [--store] [--from MAKER] [--force]"
    " [--] ENTRY...\n"
    "\n"
    "Writes the generated saver FILE from the entry texts ENTRY (at most 50), each\n"
    "\"path,red,green,blue,seconds,delay[,keywords]\" as the configuration stores them.\n"
    "\n"
    "  --description TEXT  the saver's description (its first 30 characters); by default the\n"
    "                      maker's own\n"
    "  --store             store each entry's file (its path) inside the saver\n"
    "  --from MAKER        the maker whose image is copied; by default the vistrel.scr beside\n"
    "                      vistrel-tool\n"
    "  --force             replace an existing FILE\n"
    "\n"
    "MAKER and vistrel-tool itself are never written over, nor is a FILE that is not a regular\n"
    "file. FILE appears only once it is complete; it is executable (mode 0755).\n",
    Run,
};

}  // namespace vistrel::tool
