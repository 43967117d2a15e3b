// vistrel-tool import: photos made into BMP pictures that the saver shows.
#include <filesystem>
#include <map>
#include <vector>

#include "photo/photo_import.h"
#include "tools/commands.h"
#include "tools/options.h"

namespace vistrel::tool {

namespace {

// What the command line asks for.
struct ImportRequest {
  // Operands in command-line order; Run converts them in this order and numbers its progress lines
  // by it.
  std::vector<std::string> pictures;
  std::string out;
  photo::Colors colors = photo::Colors::TrueColor;
  // Keep stands unless --force is given, so a plain run leaves a picture already in the folder
  // alone.
  photo::Existing existing = photo::Existing::Keep;
};

constexpr OptionSpec kOptions[] = {
    {"--out", OptionValue::Required},
    {"--colors", OptionValue::Required},
    {"--force"},
};

// Turns the arguments into a request or a text for UsageFailure. When an option is given twice the
// last one wins, since each pass of the loop overwrites the field.
std::expected<ImportRequest, std::string> Parse(std::span<const std::string> args) {
  auto parsed = ParseArguments(args, kOptions);
  if (!parsed) return std::unexpected(parsed.error());
  ImportRequest request;
  for (const GivenOption& option : parsed->options) {
    if (option.name == "--out") {
      // Catches "--out=" while the option is in hand; the later check on request.out is for a
      // command line without --out.
      if (option.value.empty()) return std::unexpected("--out needs a folder");
      request.out = option.value;
    } else if (option.name == "--colors") {
      if (option.value != "256") return std::unexpected("--colors takes 256 only");
      request.colors = photo::Colors::Palette256;
    } else {
      // This branch takes whatever kOptions lists beyond the two names above, today just --force.
      // A new option needs its own branch before it, or it would switch on replacing.
      request.existing = photo::Existing::Replace;
    }
  }
  request.pictures = std::move(parsed->operands);
  if (request.pictures.empty()) return std::unexpected("import needs at least one PICTURE");
  if (request.out.empty()) return std::unexpected("import needs --out DIR");
  return request;
}

// Converts one picture into target; the error says why not.
std::expected<void, std::string> ImportOne(const std::string& picture, const std::string& target,
                                           const ImportRequest& request) {
  auto bytes = photo::ReadWholeFile(picture);
  if (!bytes) return std::unexpected(bytes.error());
  auto bmp = photo::ConvertToBmp(*bytes, request.colors);
  if (!bmp) return std::unexpected(bmp.error());
  auto written = photo::WriteFile(target, *bmp, request.existing);
  // A failed write gets the hint about --force only when keeping was asked for and the target is
  // there. Other failures, such as a full disk, keep the text that WriteFile gave.
  if (!written && request.existing == photo::Existing::Keep && std::filesystem::exists(target)) {
    return std::unexpected(target + " exists already; --force replaces it");
  }
  return written;
}

int Run(std::span<const std::string> args) {
  auto request = Parse(args);
  if (!request) return UsageFailure(kImportCommand, request.error());
  std::error_code error;
  // The result is not tested because create_directories also returns false for a folder that
  // exists already; only the error code tells a failure.
  std::filesystem::create_directories(request->out, error);
  if (error) return Fail("cannot make the folder " + request->out + ": " + error.message());
  std::size_t count = request->pictures.size(), failed = 0;
  // The pictures each target was written from in this run: two pictures of one name never
  // write over each other, --force or not.
  std::map<std::string, std::string> writtenFrom;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& picture = request->pictures[i];
    // The ending is added as text because replace_extension would cut a name with several dots:
    // "a/cat.v2.png" with --out pics becomes "pics/cat.v2.bmp", not "pics/cat.bmp".
    std::string target =
        (std::filesystem::path(request->out) / std::filesystem::path(picture).stem()).string() +
        ".bmp";
    std::string progress =
        count > 1 ? "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " : "";
    std::expected<void, std::string> done;
    // Looked up before ImportOne touches the disk: after a/cat.png, b/cat.jpg is turned down here
    // even with --force.
    if (auto earlier = writtenFrom.find(target); earlier != writtenFrom.end()) {
      done = std::unexpected(target + " was written from " + earlier->second + " in this run");
    } else {
      done = ImportOne(picture, target, *request);
    }
    if (!done) {
      ++failed;
      // Fail's return value is dropped on purpose here: the line is printed and the loop goes on
      // to the next picture.
      Fail(progress + picture + ": " + done.error());
      continue;
    }
    // Reached only after a successful write, so a picture that failed does not block a later one
    // of the same name.
    writtenFrom.emplace(target, picture);
    // Fail serves as the printer of a prefixed line on standard error; failed is not raised, so
    // the exit code stays as it was. A single picture that succeeds prints nothing.
    if (count > 1) Fail(progress + picture + ": written as " + target);
  }
  if (failed && count > 1)
    Fail(std::to_string(failed) + " of " + std::to_string(count) + " pictures failed");
  return failed ? kFailure : kSuccess;
}

}  // namespace

const Command kImportCommand = {
    "import",
    "usage: vistrel-tool import PICTURE... --out DIR [--colors 256] [--force]\n"
    "\n"
    "Makes each PICTURE (PNG, JPEG, WebP or BMP) into DIR/NAME.bmp, a BMP picture the saver\n"
    "shows: turned upright by its EXIF orientation, scaled down to at most 200,000 pixels with\n"
    "its aspect kept, in 24 bits, or with --colors 256 in 8 bits with a palette of the picture's\n"
    "own colours, dithered, for a file a third of the size. DIR is made when missing.\n"
    "An existing BMP is never replaced without --force. With several pictures a line on\n"
    "standard error tells of each; a picture that cannot be read gets a line saying why and the\n"
    "others go on. The exit code is 1 when any picture failed.\n",
    Run,
};

}  // namespace vistrel::tool
