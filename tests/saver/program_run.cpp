/*
 * Starts a program with fork and execv, its standard streams on files where asked, and collects
 * its exit code. The run helpers build on that: they start a ChildProcess in a scratch directory
 * and wait for it before they use what it wrote. While code_ is empty the child has not been
 * reaped, so pid_ still names it; Reap stores the code once it has ended. DumpCounts stands apart
 * and picks numbers out of a state dump's text.
 */
#include "tests/saver/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace vistrel::testing {

namespace {

// In the child: puts the file in place of the stream; false when it cannot be opened.
bool Redirect(int stream, const std::string& path, int flags) {
  if (path.empty()) return true;
  int fd = open(path.c_str(), flags, 0600);
  if (fd < 0 || dup2(fd, stream) < 0) return false;
  close(fd);
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const Streams& streams) {
  pid_ = fork();
  if (pid_ < 0) {
    // A set code_ marks the child as over and keeps the destructor and Signal from calling kill
    // with pid -1, which would reach every process this one may signal.
    code_ = -1;
    return;
  }
  if (pid_ > 0) {
    // The pidfd turns readable when the child ends, so Exit can poll it with a timeout, which
    // waitpid does not offer.
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return;
  }
  for (const std::string& e : env) {
    // The first '=' splits the entry: A=b=c sets A to b=c.
    std::size_t eq = e.find('=');
    if (eq == std::string::npos) {
      unsetenv(e.c_str());
    } else {
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
  }
  constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  // The child leaves through _exit so that it neither flushes stdio buffers copied from the parent
  // nor runs the parent's exit handlers. 126 stands for a failed redirection, 127 for a failed
  // execv.
  if (!Redirect(0, streams.input, O_RDONLY) || !Redirect(1, streams.output, kWrite) ||
      !Redirect(2, streams.errors, kWrite))
    _exit(126);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

ChildProcess::~ChildProcess() {
  if (!code_) {
    kill(pid_, SIGKILL);
    // Blocks until the killed child is gone, so no zombie stays behind.
    Reap(0);
  }
}

void ChildProcess::Signal(int signal) {
  if (!code_) kill(pid_, signal);
}

std::optional<int> ChildProcess::Exit(std::chrono::milliseconds within) {
  if (code_) return code_;
  pollfd ended{exitFd_, POLLIN, 0};
  // A timeout gives 0 and an error -1; both leave code_ empty.
  if (poll(&ended, 1, static_cast<int>(within.count())) <= 0) return std::nullopt;
  return Reap(WNOHANG);
}

int ChildProcess::Wait() {
  return code_ ? *code_ : Reap(0).value_or(-1);
}

std::optional<int> ChildProcess::Reap(int options) {
  int status = 0;
  if (waitpid(pid_, &status, options) != pid_) return std::nullopt;
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (exitFd_ >= 0) close(exitFd_);
  exitFd_ = -1;
  return code_;
}

std::vector<std::string> PrivatePlaces(const ScratchDirectory& scratch) {
  return {
      "VISTREL_WINDOWS_DIR=" + scratch.Root(),
      // A private place for the instance lock, so runs in parallel do not see each other.
      "XDG_RUNTIME_DIR=" + scratch.Root(),
  };
}

namespace {

ChildProcess StartProgram(const ScratchDirectory& scratch, const std::string& program,
                          const std::vector<std::string>& args, const std::string& script,
                          const std::vector<std::string>& env) {
  std::vector<std::string> settings = PrivatePlaces(scratch);
  settings.push_back("VISTREL_BACKEND=headless");
  settings.push_back("VISTREL_SCRIPT=" + scratch.Write("script.txt", script));
  // The constructor applies settings in order, so the caller's, coming last, override those above.
  settings.insert(settings.end(), env.begin(), env.end());
  return ChildProcess(program, args, settings, {"", "", scratch.Path("errors.txt")});
}

}  // namespace

RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env) {
  int code = StartProgram(scratch, program, args, script, env).Wait();
  return {code, scratch.Read("errors.txt")};
}

RunOutcome RunProgram(const ScratchDirectory& scratch, const std::string& program,
                      const std::vector<std::string>& args, const std::string& script,
                      const std::vector<std::string>& env, std::chrono::milliseconds within) {
  // The temporary ChildProcess ends with this statement, so a run past its time is killed and
  // reaped before errors.txt is read.
  int code = StartProgram(scratch, program, args, script, env).Exit(within).value_or(-1);
  return {code, scratch.Read("errors.txt")};
}

ToolRun RunTool(const ScratchDirectory& io, std::vector<std::string> args, std::string_view input) {
  ChildProcess::Streams streams{io.Write("in", input), io.Path("out"), io.Path("err")};
  int code = ChildProcess(kTool, args, {}, streams).Wait();
  return {code, io.Read("out"), io.Read("err")};
}

std::string MakeSaver(const ScratchDirectory& scratch, const std::string& name,
                      const std::vector<std::string>& entries, Store store,
                      const std::string& description) {
  std::string out = scratch.Path(name);
  std::vector<std::string> args{"make", "--out", out, "--force"};
  if (store == Store::Yes) args.push_back("--store");
  if (!description.empty()) args.insert(args.end(), {"--description", description});
  args.push_back("--");
  args.insert(args.end(), entries.begin(), entries.end());
  int code = ChildProcess(kTool, args, {}, {"", "", scratch.Path("make-errors.txt")}).Wait();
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
    // In "window": 12 the name's closing quote is at end, a colon and a space follow, and the
    // number starts at end + 3. Quoted text followed by anything else is passed over.
    std::size_t digits = end + 3;
    if (dump.compare(end + 1, 2, ": ") == 0 && digits < dump.size() &&
        std::isdigit(static_cast<unsigned char>(dump[digits]))) {
      counts[dump.substr(at + 1, end - at - 1)] = std::stol(dump.substr(digits));
    }
    // Goes on behind the closing quote, which would otherwise be taken for the opening one of the
    // next name.
    at = end;
  }
  return counts;
}

}  // namespace vistrel::testing
