/*
 * Recognises the parameters that ask for help or the version, and builds the texts printed in
 * answer. The two tests look at the first parameter alone and match it whole; the two builders
 * return strings and leave the printing to the caller. HelpText calls WindowsDirectory, so it
 * prints the settings directory in force for this run, with VISTREL_WINDOWS_DIR and its defaults
 * described below it.
 */
#include "app/help.h"

#include "app/program.h"

namespace vistrel {

bool AsksForHelp(std::optional<std::string_view> firstParameter) {
  // Comparing an empty optional with a string gives false, so a run without parameters needs no
  // check of its own. Case counts here: "-H" does not match.
  return firstParameter == "--help" || firstParameter == "-h";
}

bool AsksForVersion(std::optional<std::string_view> firstParameter) {
  return firstParameter == "--version";
}

std::string VersionText(std::string_view programName) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept. For
  // "/usr/bin/vistrel" the last slash is at 8 and the name starts at 9.
  std::string_view name = programName.substr(programName.rfind('/') + 1);
  // VISTREL_VERSION must be a string literal, since it is joined to its neighbours at compile
  // time.
  return std::string(name) + " (Vistrel) " VISTREL_VERSION "\n";
}

std::string HelpText(std::string_view programName) {
  // The usage line keeps the name as it was typed, directories included, unlike VersionText.
  std::string name(programName);
  return "usage: " + name +
         " [/c | /s | -root | -window-id ID | --version]\n"
         "\n"
         "A screen saver that shows a list of pictures (.BMP) and movies (.AVI).\n"
         "\n"
         "  (no parameter), /c, -c  the configuration (any first parameter with /C or -C in\n"
         "                          it, in either case)\n"
         "  /s                      the screen saver, full screen (any other first parameter)\n"
         "  -root, --root           the screen saver in the window xscreensaver gives in\n"
         "                          XSCREENSAVER_WINDOW, else in the root window\n"
         "  -window-id ID, --window-id ID\n"
         "                          the screen saver in the window ID (decimal, or hexadecimal\n"
         "                          after 0x), as xscreensaver's settings preview starts it\n"
         "  -fps, -delay N, -install, -visual V, -mono, -geometry G, -sync, -display D,\n"
         "  -window, -no-fps ...    taken and ignored, as xscreensaver passes them to every\n"
         "                          hack (also first, also with two dashes)\n"
         "  --version               the version\n"
         "  --help, -h              this text\n"
         "\n"
         "A saver ends on a key press, a mouse button or real mouse movement, behind the\n"
         "screen-saver password when protection is on, and on SIGTERM, SIGINT or SIGHUP.\n"
         "\n"
         "Started by xscreensaver (-root, -window-id, or no parameter with XSCREENSAVER_WINDOW\n"
         "set), a saver draws into xscreensaver's window at its size and leaves input and\n"
         "locking to xscreensaver: it ends on SIGTERM, SIGINT or SIGHUP, or when the window\n"
         "goes, and runs beside the copies on other monitors.\n"
         "\n"
         "Settings live in CONTROL.INI and WIN.INI in the settings directory, here\n"
         "  " +
         WindowsDirectory() +
         "\n"
         "\n"
         "Environment:\n"
         "  VISTREL_WINDOWS_DIR  the settings directory (default $XDG_CONFIG_HOME/vistrel,\n"
         "                       else ~/.config/vistrel)\n"
         "  VISTREL_BACKEND      x11 (real windows, the default) or headless (no display)\n"
         "  VISTREL_SCALE        the display scale, 1 (off) to 8; chosen from the screen\n"
         "                       when not set\n"
         "  VISTREL_SCREEN       headless only: WIDTHxHEIGHT or WIDTHxHEIGHTx8\n"
         "  VISTREL_SCRIPT       headless only: a script of timed actions that drives the run\n"
         "  XSCREENSAVER_WINDOW  the window xscreensaver gives the saver to draw into\n";
}

}  // namespace vistrel
