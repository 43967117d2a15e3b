// The texts of the movie device's errors, as the user reads them in a message box.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/mci/mci.h"

namespace win {

namespace {

// The text is a view of a string literal, which lasts as long as the program, so nothing here is
// owned or freed.
struct ErrorText {
  MCIERROR code;
  std::string_view text;
};

// Searched from the front, so if a code stood here twice the first entry would win. Code 0 has its
// own entry and so counts as known.
constexpr ErrorText kTexts[] = {
    {0, "The command was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "No movie device is open under this device number."},
    {MCIERR_UNRECOGNIZED_KEYWORD,
     "The movie device does not take one of the options given with this command."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The movie device does not know this command."},
    {MCIERR_INVALID_DEVICE_NAME, "There is no such device. Movies play on the avivideo device."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory to play the movie."},
    {MCIERR_CANNOT_LOAD_DRIVER,
     "The movie device cannot be loaded: the system's movie libraries (FFmpeg) are missing."},
    {MCIERR_MISSING_PARAMETER, "The command lacks an option it needs."},
    {MCIERR_FILE_NOT_FOUND, "The movie file cannot be found. Check its folder and name."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The command must name the device type."},
    {MCIERR_INVALID_FILE, "The file is not a movie that the avivideo device can play."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter block and was given none."},
    {MCIERR_FILENAME_REQUIRED, "The command must name the movie file to open."},
    {MCIERR_MOVIE_DAMAGED, "The movie file is damaged and cannot be played."},
    {MCIERR_MOVIE_NO_VIDEO, "The movie file holds no pictures to show."},
    {MCIERR_MOVIE_UNSUPPORTED_CODEC, "The movie is compressed in a way this system cannot decode."},
    {MCIERR_MOVIE_WINDOW, "The movie has no window to play in."},
};

constexpr std::string_view kUnknown = "Unknown multimedia error.";

}  // namespace

// The result says only whether the code is in the table: it stays TRUE when the text is cut short
// or when there is no buffer to write to.
BOOL mciGetErrorString(MCIERROR error, char* buffer, UINT size) {
  const ErrorText* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                        [&](const ErrorText& t) { return t.code == error; });
  bool known = found != std::end(kTexts);
  std::string_view text = known ? found->text : kUnknown;
  // A size of 0 must not get past this test, since the unsigned size - 1 would wrap to a huge
  // count.
  if (buffer && size > 0) {
    // One byte is kept for the terminator: with size 10 the 28 characters for code 0 are cut to 9,
    // "The comma".
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return known ? TRUE : FALSE;
}

}  // namespace win
