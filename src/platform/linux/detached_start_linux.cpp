/*
 * Starts a program detached through a double fork. The child takes a new session and forks the
 * grandchild, then exits at once, so the parent can reap it right away. The grandchild resets
 * ignored signals and the signal mask, marks every inherited descriptor close-on-exec and executes
 * the program. A close-on-exec pipe carries a failed fork's or exec's errno back, and end of file
 * means exec succeeded. running_executable reads the /proc link and drops the deleted mark.
 */
#include "platform/detached_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/unique_fd.h"

namespace quorble::platform {

namespace {

namespace fs = std::filesystem;

constexpr char const* SelfExecutableLink = "/proc/self/exe";
constexpr std::string_view DeletedMark = " (deleted)";
constexpr int FirstInheritedFd = 3;  // after standard input, output and error
// Bounds the descriptor sweep when close_range is unavailable.
constexpr rlim_t MaxSweptFds = 1 << 16;
constexpr int ExecFailedStatus = 127;

// Only async-signal-safe calls from here on: the parent may have other
// threads, whose locks a forked child inherits held.
[[noreturn]] void report_and_exit(int pipe_fd, int err) {
  // The parent only counts a read of the full sizeof err bytes as a failure report.
  ssize_t const ignored = ::write(pipe_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(ExecFailedStatus);
}

void reset_signals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction current {};
    // Only ignored signals need resetting: exec drops installed handlers itself, but SIG_IGN
    // survives it.
    if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(sig, &dfl, nullptr);
    }
  }
  // A blocked mask also survives exec, so it is cleared.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void close_inherited_on_exec(int swept_limit) {
  // Marking instead of closing keeps report[1] open until exec succeeds, so report_and_exit can
  // still use it if execv fails.
  if (::close_range(FirstInheritedFd, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Fallback sweep, e.g. a soft limit of 1024 covers descriptors 3 to 1023.
  for (int fd = FirstInheritedFd; fd < swept_limit; ++fd) {
    int const flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

Result<Unit> start_detached(fs::path const& program, std::vector<std::string> const& argv) {
  std::string const program_text = program.string();
  std::vector<char*> args;
  // Without an argv, the program path serves as argv[0].
  if (argv.empty()) args.push_back(const_cast<char*>(program_text.c_str()));
  for (auto const& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  rlimit limit{};
  // Worked out before fork; with no finite limit the sweep stops at 65536.
  int swept_limit = static_cast<int>(MaxSweptFds);
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    swept_limit = static_cast<int>(std::min(limit.rlim_cur, MaxSweptFds));
  }

  // The grandchild writes exec's errno here; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail("cannot start " + program_text + ": " + errno_text(errno));

  pid_t const child = ::fork();
  if (child < 0) {
    int const err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return fail("cannot start " + program_text + ": " + errno_text(err));
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    pid_t const grandchild = ::fork();
    if (grandchild < 0) report_and_exit(report[1], errno);
    // The exiting child leaves the grandchild to be reparented, so it is nobody's child to wait
    // for.
    if (grandchild > 0) ::_exit(0);
    reset_signals();
    close_inherited_on_exec(swept_limit);
    ::execv(program_text.c_str(), args.data());
    report_and_exit(report[1], errno);
  }

  ::close(report[1]);
  int status = 0;
  // Reaps the short-lived child, which leaves no zombie and returns as soon as the grandchild
  // exists.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t got = 0;
  // Every write end has closed by now or closes on exec, so the read ends: 0 bytes after a
  // successful exec, an errno after a failure.
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    return fail("cannot start " + program_text + ": " + errno_text(exec_error));
  }
  return Unit{};
}

Result<fs::path> running_executable() {
  std::error_code ec;
  fs::path path = fs::read_symlink(SelfExecutableLink, ec);
  if (ec) return fail(std::string("cannot read ") + SelfExecutableLink + ": " + ec.message());
  std::string text = path.string();
  // The mark is removed only at the end, so a path that merely contains it elsewhere stays whole.
  if (text.ends_with(DeletedMark)) {
    text.resize(text.size() - DeletedMark.size());
    path = text;
  }
  return path;
}

}  // namespace quorble::platform
