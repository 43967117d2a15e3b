// vistrel-tool frames: runs the saver's frame builder on a picture and writes every frame of the
// enabled effects as a .BMP file, so that effects can be previewed and checked.
#include <array>
#include <charconv>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "data/image_entry.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "engine/picture_loading.h"
#include "engine/random.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/host_input.h"
#include "platform/user/user.h"
#include "state/app_state.h"
#include "tools/commands.h"
#include "tools/options.h"

namespace vistrel::tool {

namespace {

// By effect number, as --effects and the file names spell them.
constexpr std::array<std::string_view, kEffectCount + 1> kEffectNames = {
    "", "twirl", "flip", "invert", "fadeout", "wipe", "dropout"};
// Registration and creation of the window must use the same class name, so both take it from here.
constexpr char kWindowClass[] = "VistrelFramesWindow";
constexpr platform::ScreenFormat kScreen{640, 480, 32};
// The saver's notice for a picture it cannot find, without its leading blank.
constexpr std::string_view kCannotFind = "Can not find: ";

// What the command line asks for. The defaults stand for options not given; picture and out have
// none, and ParseOptions refuses a command line that leaves them out.
struct FramesOptions {
  std::string picture;
  std::string out;
  std::array<int, 3> background = {192, 192, 192};  // red, green, blue
  // Indexed by effect number from 1; slot 0 stands for no effect and stays false.
  std::array<bool, kEffectCount + 1> effects = {false, true, true, true, true, true, true};
  // Without a value the generator is reseeded, so effects that draw from it may differ from run to
  // run.
  std::optional<std::uint32_t> seed;
};

// Accepts text only when the number uses up all of it: "12x", " 12", "+12" and the empty text give
// nothing, and so does a value that T cannot hold. For an unsigned T a minus sign is refused too.
template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives one part more than there are commas and keeps empty ones: "a,,b" gives "a", "" and "b",
// and an empty text gives one empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t comma = text.find(',', start);
    // At the last part comma is npos, and the huge count is cut to what is left of the text.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::expected<std::array<int, 3>, std::string> ParseColor(std::string_view text) {
  std::vector<std::string_view> parts = Split(text);
  std::array<int, 3> color{};
  // The loop runs only for exactly three parts and returns from inside once the third is accepted.
  // A wrong count, a part that is no number and a value out of range all end at the error below.
  for (std::size_t i = 0; i < parts.size() && parts.size() == color.size(); ++i) {
    std::optional<int> v = Number<int>(parts[i]);
    if (!v || *v < 0 || *v > 255) break;
    color[i] = *v;
    if (i + 1 == color.size()) return color;
  }
  return std::unexpected("--background takes R,G,B, each 0 to 255: " + std::string(text));
}

std::expected<std::array<bool, kEffectCount + 1>, std::string> ParseEffects(std::string_view text) {
  std::array<bool, kEffectCount + 1> effects{};
  for (std::string_view name : Split(text)) {
    // The search starts at 1 because slot 0 holds an empty name, which would otherwise match an
    // empty part: "twirl,,flip" is refused. Naming an effect twice has no further result.
    int k = 1;
    while (k <= kEffectCount && kEffectNames[k] != name)
      ++k;
    if (k > kEffectCount)
      return std::unexpected("unknown effect \"" + std::string(name) +
                             "\" (twirl, flip, invert, fadeout, wipe, dropout)");
    effects[k] = true;
  }
  return effects;
}

constexpr OptionSpec kOptions[] = {{"--out", OptionValue::Required},
                                   {"--background", OptionValue::Required},
                                   {"--effects", OptionValue::Required},
                                   {"--seed", OptionValue::Required}};

std::expected<FramesOptions, std::string> ParseOptions(std::span<const std::string> args) {
  auto parsed = ParseArguments(args, kOptions);
  if (!parsed) return std::unexpected(parsed.error());
  FramesOptions options;
  for (const GivenOption& option : parsed->options) {
    if (option.name == "--out") {
      options.out = option.value;
    } else if (option.name == "--background") {
      auto color = ParseColor(option.value);
      if (!color) return std::unexpected(color.error());
      options.background = *color;
    } else if (option.name == "--effects") {
      auto effects = ParseEffects(option.value);
      if (!effects) return std::unexpected(effects.error());
      options.effects = *effects;
    } else {
      options.seed = Number<std::uint32_t>(option.value);
      if (!options.seed) return std::unexpected("--seed takes a number from 0 to 4294967295");
    }
  }
  const std::vector<std::string>& pictures = parsed->operands;
  if (pictures.size() != 1) return std::unexpected("frames takes one PICTURE");
  options.picture = pictures.front();
  if (options.out.empty()) return std::unexpected("frames needs --out DIR");
  return options;
}

// A headless screen and a hidden window whose device context the engine draws on.
class HeadlessWindow {
 public:
  HeadlessWindow() {
    platform::UseBackend(std::make_unique<platform::HeadlessBackend>(kScreen));
    win::WNDCLASS windowClass;
    windowClass.lpfnWndProc = win::DefWindowProc;
    windowClass.lpszClassName = kWindowClass;
    win::RegisterClass(&windowClass);
    hwnd_ = win::CreateWindowEx(0, kWindowClass, "", win::WS_POPUP, 0, 0, kScreen.width,
                                kScreen.height, win::HWND{}, 0, 0, nullptr);
  }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;
  ~HeadlessWindow() {
    if (hwnd_) win::DestroyWindow(hwnd_);
    platform::UseBackend(nullptr);
  }

  win::HWND hwnd() const { return hwnd_; }

 private:
  win::HWND hwnd_;
};

// The picture's own header and colour table followed by the rows at bits, as a .BMP file.
std::expected<void, std::string> WriteFrame(const std::filesystem::path& path,
                                            const std::uint8_t* copy) {
  // The bytes at copy must already begin with the picture's header and colour table, since
  // dataSize bytes are written from there unchanged. Only the file header is made here. With a
  // headerSize of 1064 (a 40-byte header and 256 colours of 4 bytes) the pixel rows start at 14 +
  // 1064 = 1078.
  const LoadedPicture& picture = DisplayEngine().picture;
  win::BITMAPFILEHEADER fileHeader;
  fileHeader.bfType = 0x4D42;  // "BM"
  fileHeader.bfSize = static_cast<win::DWORD>(sizeof fileHeader + picture.dataSize);
  fileHeader.bfOffBits = static_cast<win::DWORD>(sizeof fileHeader + picture.headerSize);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
  file.write(reinterpret_cast<const char*>(copy), picture.dataSize);
  // Closing flushes what is still buffered, so the check after it also catches a write that fails
  // only at that point, such as on a full disk.
  file.close();
  if (!file) return std::unexpected("cannot write " + path.string());
  return {};
}

std::filesystem::path FramePath(const FramesOptions& options, int k, int frame) {
  // Effect 1 and frame 2 give "twirl-2.bmp" in the output folder.
  return std::filesystem::path(options.out) /
         (std::string(kEffectNames[k]) + "-" + std::to_string(frame) + ".bmp");
}

// Starts the turn of the picture as the saver does, up to its loading.
std::expected<void, std::string> LoadTurn(const FramesOptions& options, win::HWND window) {
  AppState().builtInPicture = false;
  AppState().generatedSaver = false;
  CurrentEntryRecord& entry = CurrentEntry();
  entry.path = options.picture;
  entry.backRed = static_cast<std::int16_t>(options.background[0]);
  entry.backGreen = static_cast<std::int16_t>(options.background[1]);
  entry.backBlue = static_cast<std::int16_t>(options.background[2]);
  bool* flags[] = {nullptr,        &entry.twirl, &entry.flip,   &entry.invert,
                   &entry.fadeOut, &entry.wipe,  &entry.dropOut};
  bool any = false;
  for (int k = 1; k <= kEffectCount; ++k) {
    *flags[k] = options.effects[k];
    any = any || options.effects[k];
  }

  DisplayEngineState& engine = DisplayEngine();
  engine.window = window;
  engine.noEffects = !any;
  engine.device.windowDC = win::GetWindowDC(window);
  win::GetClientRect(window, &engine.device.clientRect);
  if (options.seed) {
    FixRandomSeed(options.seed);
  } else {
    ReseedRandom();
  }
  const win::HBITMAP bitmap = engine.turnBitmaps.Adopt(LoadPicture());
  if (!bitmap || engine.pictureMissing) {
    engine.pictureMissing = true;
    return std::unexpected(std::string(kCannotFind) + options.picture + "!");
  }
  engine.frames.effectFrames[1][1] = bitmap;
  engine.frames.currentFrames[1] = bitmap;
  if (!PictureFits()) {
    engine.pictureTooLarge = true;
    return std::unexpected(std::string(TooLargeNotice().substr(1)));
  }
  MakeBackgroundBrush();
  return {};
}

// The folders of path that do not exist yet, deepest first.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path& path) {
  // For /tmp/a/b where only /tmp exists this gives /tmp/a/b and then /tmp/a. It has to run before
  // the folders are made, or it would find none missing. The order suits RemoveOutput, which must
  // empty a folder before it can remove it.
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path p = std::filesystem::absolute(path, error);
       !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
    missing.push_back(p);
    // A root is its own parent, so without this the walk would not end if even the root could not
    // be found.
    if (p == p.parent_path()) break;
  }
  return missing;
}

// Removes the frames written so far and the folders made for them, so that a failed run leaves
// nothing behind (a folder is removed only when nothing else came into it).
void RemoveOutput(const std::vector<std::filesystem::path>& frames,
                  const std::vector<std::filesystem::path>& folders) {
  // Frames go first because remove takes a folder only when it is empty. Errors are ignored: a
  // folder that holds something else simply stays, and so do the folders above it.
  std::error_code error;
  for (const std::filesystem::path& frame : frames)
    std::filesystem::remove(frame, error);
  for (const std::filesystem::path& folder : folders)
    std::filesystem::remove(folder, error);
}

int Run(std::span<const std::string> args) {
  auto options = ParseOptions(args);
  if (!options) return UsageFailure(kFramesCommand, options.error());

  HeadlessWindow window;
  auto loaded = LoadTurn(*options, window.hwnd());
  if (!loaded) {
    EndEntry();
    return Fail(loaded.error());
  }
  // The folder is made only for a picture that can be shown.
  const std::vector<std::filesystem::path> folders = MissingFolders(options->out);
  std::error_code error;
  std::filesystem::create_directories(options->out, error);
  if (error) {
    EndEntry();
    RemoveOutput({}, folders);
    return Fail("cannot make " + options->out + ": " + error.message());
  }

  // Frames 2 to 9 as the builder finishes them; frames 10 to 16 repeat 8 down to 2.
  std::array<std::array<bool, kCycleFrames + 1>, kEffectCount + 1> written{};
  std::vector<std::filesystem::path> frames;
  std::optional<std::string> failure;
  auto write = [&](int k, int frame, const std::uint8_t* bytes) {
    if (failure) return;
    frames.push_back(FramePath(*options, k, frame));
    if (auto done = WriteFrame(frames.back(), bytes); !done) failure = done.error();
    written[k][frame] = true;
  };
  const FrameObserver observer = [&](int k, int f, const std::uint8_t* copy) {
    write(k, f, copy);
    if (f < 9) write(k, 2 * 9 - f, copy);
  };
  BeginEffect(kTwirl);
  while (DisplayEngine().build.effectBeingBuilt != 0)
    BuildStep(observer);

  // Frame 1, and every frame the builder left as the picture itself.
  const auto* picture = reinterpret_cast<const std::uint8_t*>(DisplayEngine().picture.header);
  for (int k = 1; k <= kEffectCount; ++k) {
    for (int frame = 1; frame <= kCycleFrames && options->effects[k]; ++frame) {
      if (!written[k][frame]) write(k, frame, picture);
    }
  }
  EndEntry();
  if (failure) {
    RemoveOutput(frames, folders);
    return Fail(*failure);
  }
  return kSuccess;
}

}  // namespace

const Command kFramesCommand = {
    "frames",
    "usage: vistrel-tool frames PICTURE --out DIR [--background R,G,B]\n"
    "                           [--effects twirl,flip,invert,fadeout,wipe,dropout] [--seed N]\n"
    "\n"
    "Builds the effect frames of the picture PICTURE (a .BMP file) as the saver does and writes\n"
    "DIR/EFFECT-FRAME.bmp for each chosen effect (all six by default) and frames 1 to 16: the\n"
    "picture's own header and colour table with the frame's pixel rows. Frame 1 is the picture,\n"
    "frames 2 to 9 go out to the effect's extreme, frames 10 to 16 repeat 8 down to 2.\n"
    "--background is the entry's background colour (192,192,192 by default); --seed fixes the\n"
    "random generator, which FadeOut draws from. DIR is made once the picture is accepted; a\n"
    "run that fails removes the frames it wrote and the folders it made.\n",
    Run,
};

}  // namespace vistrel::tool
