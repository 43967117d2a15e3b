// vistrel-tool encode-password: the password code of a password read from standard input.
#include <cstdio>

#include "password/password_code.h"
#include "tools/commands.h"

namespace vistrel::tool {

namespace {

int Run(std::span<const std::string> args) {
  if (!args.empty())
    return UsageFailure(kEncodePasswordCommand, "encode-password reads standard input only");
  std::string password;
  char block[4096];
  std::size_t n;
  // fread returns 0 at the end of input as well as on an error, so only the ferror check after the
  // loop tells a complete password from a broken read.
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0)
    password.append(block, n);
  if (std::ferror(stdin)) return Fail("cannot read standard input");
  // Drops one newline at most: "abc\n\n" keeps its first one. This comes before the length check,
  // so 255 characters followed by a newline still pass.
  if (password.ends_with('\n')) password.pop_back();
  if (password.size() > kMaxPasswordLength)
    return Fail("a password has at most " + std::to_string(kMaxPasswordLength) + " characters");
  std::string line = EncodePassword(password) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return kSuccess;
}

}  // namespace

const Command kEncodePasswordCommand = {
    "encode-password",
    "usage: vistrel-tool encode-password < PASSWORD\n"
    "\n"
    "Reads the password from standard input, whole: a single trailing newline is not counted\n"
    "(\"abc\" and \"abc\\n\" give the same code), every other byte is part of the password.\n"
    "Prints its password code, the form in which CONTROL.INI keeps it, and a newline.\n"
    "A password has at most 40 characters, as many as CONTROL.INI gives back of its code; the\n"
    "code has as many characters as the password and may hold bytes above 127.\n",
    Run,
};

}  // namespace vistrel::tool
