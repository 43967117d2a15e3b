// vistrset.exe, the setup program beside the maker: installs the saver that its two fields name
// (the maker writes them when it saves a saver with "Make Install Program" on). The saver is taken
// from this program's own folder and copied under its own name, executable, into the user's
// savers folder: $XDG_DATA_HOME/vistrel/savers, by default ~/.local/share/vistrel/savers. Only a
// regular file that is a saver the maker made is installed.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/executable_image.h"
#include "data/saver_file_layout.h"
#include "data/setup_fields.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/file_copy.h"

namespace vistrel {
namespace {

template <std::size_t Width>
constexpr std::array<char, Width> Blanks() {
  std::array<char, Width> field{};
  field.fill(kSetupPadding);
  return field;
}

// Blank until the maker patches them.
[[gnu::section(VISTRSET_NAME_SECTION), gnu::used,
  gnu::retain]] constexpr std::array<char, kSetupNameWidth>
    kNameField = Blanks<kSetupNameWidth>();
[[gnu::section(VISTRSET_DESCRIPTION_SECTION), gnu::used,
  gnu::retain]] constexpr std::array<char, kSetupDescriptionWidth>
    kDescriptionField = Blanks<kSetupDescriptionWidth>();

constexpr unsigned kSaverMode = 0755;

int Fail(const std::string& message) {
  std::fprintf(stderr, "vistrset: %s\n", message.c_str());
  return EXIT_FAILURE;
}

struct Fields {
  std::string name;
  std::string description;
};

// The two fields as this program's own file holds them, without their padding. The values in
// memory could have been folded into the code by the compiler; the file is what the maker wrote.
std::expected<Fields, std::string> ReadFields(const std::string& self) {
  auto image = ReadExecutableImage(self);
  if (!image) return std::unexpected(image.error());
  auto file = platform::ReadableFile::Open(self);
  if (!file) return std::unexpected(self + ": " + file.error());
  auto read = [&](const char* section,
                  std::size_t width) -> std::expected<std::string, std::string> {
    const ExecutableSection* field = image->Find(section);
    std::string value(width, '\0');
    if (!field || static_cast<std::size_t>(field->size) != width ||
        ::pread(file->Descriptor(), value.data(), width, field->offset) !=
            static_cast<ssize_t>(width))
      return std::unexpected(self + ": no field " + section);
    value.erase(value.find_last_not_of(kSetupPadding) + 1);
    return value;
  };
  auto name = read(kSetupNameSection, kSetupNameWidth);
  if (!name) return std::unexpected(name.error());
  auto description = read(kSetupDescriptionSection, kSetupDescriptionWidth);
  if (!description) return std::unexpected(description.error());
  return Fields{std::move(*name), std::move(*description)};
}

// $XDG_DATA_HOME/vistrel/savers, or ~/.local/share/vistrel/savers when it is unset or relative.
std::filesystem::path SaversFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::filesystem::path(data) / "vistrel" / "savers";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".local" / "share" / "vistrel" / "savers";
}

// The saver in folder that the name field names: the file of that name, or else one whose name
// is it once its blanks are taken out (the maker writes the name without blanks).
std::filesystem::path SaverIn(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path exact = folder / name;
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string candidate = entry.path().filename().string();
    std::erase(candidate, ' ');
    if (candidate == name) return entry.path();
  }
  return exact;
}

// Whether the file at path, of size bytes, is a saver the maker made: its header records mark it
// as one, and its list lies inside it and can be read.
bool IsMadeSaver(const std::string& path, std::uint64_t size) {
  auto layout = ReadLayoutOffsets(path);
  if (!layout) return false;
  auto records = ReadHeaderRecords(path, *layout);
  if (!records || !records->GeneratedSaver()) return false;
  return ReadGeneratedList(path, *layout, *records, static_cast<std::int64_t>(size)).has_value();
}

// The saver at path, open for reading: a regular file itself, not a link, that is a saver the
// maker made, whose list the saver file layout finds. The error says why not.
std::expected<platform::ReadableFile, std::string> OpenSaver(const std::string& path) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0)
    return std::unexpected("cannot read the saver " + path + ": " + std::strerror(errno));
  if (!S_ISREG(named.st_mode))
    return std::unexpected("the saver " + path + " is not a regular file");
  auto file = platform::ReadableFile::Open(path);
  if (!file) return std::unexpected("cannot read the saver " + path + ": " + file.error());
  struct stat opened;
  if (::fstat(file->Descriptor(), &opened) != 0 || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino)
    return std::unexpected("the saver " + path + " changed while it was opened");
  // Read through the open file, whatever its name names meanwhile.
  std::string open = "/proc/self/fd/" + std::to_string(file->Descriptor());
  if (!IsMadeSaver(open, file->Size()))
    return std::unexpected("the file " + path + " is not a saver made by the Vistrel maker");
  return file;
}

int Install() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Fail("cannot find this program's own file: " + error.message());
  auto fields = ReadFields(self.string());
  if (!fields) return Fail(fields.error());
  if (fields->name.empty())
    return Fail(
        "no saver to install yet: save one in the maker with \"Store Images in Saver\" and "
        "\"Make Install Program\" on");
  if (fields->name.find('/') != std::string::npos || fields->name == "." || fields->name == "..")
    return Fail("the saver's name \"" + fields->name + "\" is not a file name");

  std::filesystem::path found = SaverIn(self.parent_path(), fields->name);
  std::string source = found.string();
  auto saver = OpenSaver(source);
  if (!saver) return Fail(saver.error());
  std::filesystem::path folder = SaversFolder();
  std::filesystem::create_directories(folder, error);
  if (error) return Fail("cannot make the folder " + folder.string() + ": " + error.message());
  std::string target = (folder / found.filename()).string();
  auto cannotWrite = [&](int errorNumber) {
    return Fail("cannot write " + target + ": " + std::strerror(errorNumber));
  };
  auto copy = platform::AtomicFile::Create(target, kSaverMode);
  if (!copy) return cannotWrite(copy.error());
  auto copied = platform::CopyFileBytes(saver->Descriptor(), copy->Descriptor(), saver->Size());
  if (!copied) {
    if (copied.error().side == platform::CopySide::Writing)
      return cannotWrite(copied.error().error);
    return Fail("cannot read the saver " + source + ": " + std::strerror(copied.error().error));
  }
  if (*copied != saver->Size()) return Fail("the saver " + source + " changed while it was copied");
  if (auto committed = copy->Commit(); !committed) return cannotWrite(committed.error());
  std::printf("Installed the screen saver \"%s\" as %s\n", fields->description.c_str(),
              target.c_str());
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace vistrel

int main() {
  return vistrel::Install();
}
