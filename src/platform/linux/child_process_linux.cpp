#include "platform/child_process.h"
#include "platform/child_events.h"
#include "platform/linux/start_child.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace quorble::platform {

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe> make_pipe() {
  // Close-on-exec from the start: another thread may spawn a program at the
  // same moment, and it must not inherit our ends.
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return fail(errno_text(errno));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Shared by the handle and the event stream. The process id stays ours
// until it is reaped, and reaping happens under the lock, so a signal sent
// under the lock can never reach a stranger that was given the same number.
struct Process {
  explicit Process(pid_t p) : pid(p) {}
  Process(Process const&) = delete;
  Process& operator=(Process const&) = delete;

  // The last owner: nobody is left to collect the exit, so end the child now.
  ~Process() {
    std::lock_guard lock(mutex);
    if (reaped) return;
    (void)kill_group();
    (void)reap_locked();
  }

  // Caller holds the lock.
  Result<Unit> kill_group() const {
    if (reaped) return Unit{};
    if (::kill(-pid, SIGKILL) == 0) return Unit{};
    int const err = errno;
    // The child may have moved to a group of its own making; unreaped, its
    // id is still safe to signal directly.
    if (err == ESRCH) {
      if (::kill(pid, SIGKILL) == 0 || errno == ESRCH) return Unit{};
      return fail(errno_text(errno));
    }
    return fail(errno_text(err));
  }

  // Caller holds the lock. Blocks until the process has ended.
  Terminated reap_locked() {
    int status = 0;
    pid_t got = 0;
    do {
      got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    reaped = true;
    Terminated end;
    if (got != pid) return end;  // collected elsewhere: the status is lost
    if (WIFEXITED(status)) end.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
  }

  pid_t const pid;
  std::mutex mutex;
  bool reaped = false;
};

// Through the system call: the C library's wrapper lacks C linkage in some
// releases.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool set_nonblocking(int fd) {
  int const flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// --- the event stream ---------------------------------------------------------

namespace {

struct LinuxChildEvents final : ChildEvents::Impl {
  struct Stream {
    UniqueFd fd;
    ChildStream which;
  };

  LinuxChildEvents(std::shared_ptr<Process> p, UniqueFd pid_fd, UniqueFd out, UniqueFd err)
      : process(std::move(p)),
        pidfd(std::move(pid_fd)),
        streams{Stream{std::move(out), ChildStream::Stdout}, Stream{std::move(err), ChildStream::Stderr}} {}

  std::shared_ptr<Process> process;
  UniqueFd pidfd;
  std::array<Stream, 2> streams;

  void close_stream(Stream& s) {
    events.output_ended(s.which);
    s.fd.reset();
  }

  void read_some(Stream& s) {
    std::array<char, ReadChunkBytes> buffer;
    ssize_t const n = ::read(s.fd.get(), buffer.data(), buffer.size());
    if (n > 0) {
      events.output(s.which, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n < 0) events.read_error(errno_text(errno));
    close_stream(s);
  }

  // The child has ended: take what it wrote before, which is all in the
  // pipes by now. Whatever it left running may keep the pipes open and keep
  // writing, so read only what is there at this moment.
  void finish() {
    for (auto& s : streams) {
      if (!s.fd) continue;
      int available = 0;
      if (::ioctl(s.fd.get(), FIONREAD, &available) != 0) available = 0;
      auto left = static_cast<std::size_t>(available);
      std::array<char, ReadChunkBytes> buffer;
      while (left > 0) {
        ssize_t const n = ::read(s.fd.get(), buffer.data(), std::min(left, buffer.size()));
        if (n <= 0) break;
        events.output(s.which, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        left -= static_cast<std::size_t>(n);
      }
      close_stream(s);
    }
    Terminated end;
    {
      std::lock_guard lock(process->mutex);
      end = process->reaped ? Terminated{} : process->reap_locked();
    }
    pidfd.reset();
    events.terminated(end);
  }

  // Without a working poll there is no telling output from exit: wait for
  // the exit alone (leaving the process unreaped so the lock is not held
  // while waiting), then finish.
  void wait_without_poll() {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    finish();
  }

  void pump() override {
    std::array<pollfd, 3> fds{};
    std::array<Stream*, 3> owners{};
    nfds_t count = 0;
    for (auto& s : streams) {
      if (!s.fd) continue;
      fds[count] = pollfd{s.fd.get(), POLLIN, 0};
      owners[count++] = &s;
    }
    fds[count] = pollfd{pidfd.get(), POLLIN, 0};
    owners[count++] = nullptr;

    if (::poll(fds.data(), count, -1) < 0) {
      if (errno == EINTR) return;
      events.read_error(errno_text(errno));
      wait_without_poll();
      return;
    }
    bool exited = false;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (owners[i] == nullptr) {
        exited = true;
      } else {
        read_some(*owners[i]);
      }
    }
    if (exited) finish();
  }
};

}  // namespace

// --- the handle ---------------------------------------------------------------

struct Child::Impl {
  std::shared_ptr<Process> process;
  std::mutex stdin_mutex;
  UniqueFd stdin_fd;

  ~Impl() {
    std::lock_guard lock(process->mutex);
    (void)process->kill_group();
  }
};

Child::Child(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Child::~Child() = default;
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

std::int64_t Child::pid() const { return impl_->process->pid; }

Result<Unit> Child::terminate() {
  std::lock_guard lock(impl_->process->mutex);
  return impl_->process->kill_group();
}

Result<Unit> Child::write_stdin(std::string_view bytes) {
  std::lock_guard lock(impl_->stdin_mutex);
  if (!impl_->stdin_fd) return fail("standard input is not open");

  // A reader that went away raises SIGPIPE, whose default ends the whole
  // host. Block it on this thread and take back the one our write raised.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  sigset_t already;
  sigpending(&already);
  bool const was_pending = sigismember(&already, SIGPIPE) == 1;

  Result<Unit> outcome = Unit{};
  while (!bytes.empty()) {
    ssize_t const n = ::write(impl_->stdin_fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int const err = errno;
      if (err == EPIPE && !was_pending) {
        timespec const no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
      }
      outcome = fail(errno_text(err));
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return outcome;
}

void Child::close_stdin() {
  std::lock_guard lock(impl_->stdin_mutex);
  impl_->stdin_fd.reset();
}

// --- starting -----------------------------------------------------------------

Result<Spawned> spawn(std::filesystem::path const& program, std::vector<std::string> const& args,
                      ChildOptions const& options) {
  auto out = make_pipe();
  if (!out) return out.error();
  auto err = make_pipe();
  if (!err) return err.error();
  std::optional<Pipe> in;
  if (options.pipe_stdin) {
    auto made = make_pipe();
    if (!made) return made.error();
    in = std::move(made).value();
  }

  auto started = start_child(ChildPlan{program, args, in ? in->read.get() : -1, out.value().write.get(),
                                       err.value().write.get()});
  if (!started) return started.error();
  pid_t const pid = started.value();
  auto process = std::make_shared<Process>(pid);
  // From here on `process` ends and reaps the child on any early return.

  out.value().write.reset();
  err.value().write.reset();
  if (in) in->read.reset();

  UniqueFd pidfd(open_pidfd(pid));
  if (!pidfd) return fail(errno_text(errno));
  if (!set_nonblocking(out.value().read.get()) || !set_nonblocking(err.value().read.get())) {
    return fail(errno_text(errno));
  }

  auto events =
      std::make_unique<LinuxChildEvents>(process, std::move(pidfd), std::move(out.value().read), std::move(err.value().read));

  auto child = std::make_unique<Child::Impl>();
  child->process = std::move(process);
  if (in) child->stdin_fd = std::move(in->write);

  return Spawned{Child(std::move(child)), ChildEvents(std::move(events))};
}

Result<std::filesystem::path> find_sidecar(std::filesystem::path const& dir, std::string_view name) {
  auto const path = dir / std::string(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(path.string() + ": " + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(path.string() + ": not a regular file");
  if (::access(path.c_str(), X_OK) != 0) return fail(path.string() + ": " + errno_text(errno));
  return path;
}

}  // namespace quorble::platform
