#include "tests/saver/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vistrel::testing {

namespace {

int RunChild(const std::string& program, std::vector<std::string> args,
             const std::vector<std::string>& env, const std::string& errorsPath) {
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env)
      putenv(const_cast<char*>(e.c_str()));
    if (!std::freopen(errorsPath.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env) {
  std::vector<std::string> settings{
      "VISTREL_BACKEND=headless",
      "VISTREL_WINDOWS_DIR=" + scratch.Root(),
      "VISTREL_SCRIPT=" + scratch.Write("script.txt", script),
      // A private place for the instance lock, so runs in parallel do not see each other.
      "XDG_RUNTIME_DIR=" + scratch.Root(),
  };
  settings.insert(settings.end(), env.begin(), env.end());
  int code = RunChild(program, args, settings, scratch.Path("errors.txt"));
  return {code, scratch.Read("errors.txt")};
}

std::string MakeSaver(const ScratchDirectory& scratch, const std::string& name,
                      const std::vector<std::string>& entries, Store store) {
  std::string out = scratch.Path(name);
  std::vector<std::string> args{"make", "--out", out, "--force"};
  if (store == Store::Yes) args.push_back("--store");
  args.push_back("--");
  args.insert(args.end(), entries.begin(), entries.end());
  int code = RunChild(kTool, args, {}, scratch.Path("make-errors.txt"));
  return code == 0 ? out : std::string{};
}

std::map<std::string, long> DumpCounts(const std::string& dump) {
  std::map<std::string, long> counts;
  std::size_t objects = dump.find("\"objects\"");
  if (objects == std::string::npos) return counts;
  // Every "name": number from there on.
  for (std::size_t at = dump.find('"', objects); at != std::string::npos;
       at = dump.find('"', at + 1)) {
    std::size_t end = dump.find('"', at + 1);
    if (end == std::string::npos) break;
    std::size_t digits = end + 3;
    if (dump.compare(end + 1, 2, ": ") == 0 && digits < dump.size() &&
        std::isdigit(static_cast<unsigned char>(dump[digits]))) {
      counts[dump.substr(at + 1, end - at - 1)] = std::stol(dump.substr(digits));
    }
    at = end;
  }
  return counts;
}

}  // namespace vistrel::testing
