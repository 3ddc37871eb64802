#include "platform/linux/start_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "platform/unique_fd.h"

extern char** environ;

namespace quorble::platform {

namespace {

// Between fork and exec only async-signal-safe calls are made: the host has
// other threads, whose locks the child inherits held.
[[noreturn]] void exec_in_child(ChildPlan const& plan, char* const* argv, pid_t parent, int report_fd,
                                int max_fd) {
  auto give_up = [report_fd] {
    int const err = errno;
    (void)!::write(report_fd, &err, sizeof err);
    ::_exit(127);
  };
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) give_up();
  // The host may have died before the request took hold.
  if (::getppid() != parent) ::_exit(127);
  if (::setpgid(0, 0) != 0) give_up();

  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) (void)::sigaction(sig, &default_action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  int stdin_fd = plan.stdin_fd;
  if (stdin_fd < 0 && (stdin_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) give_up();
  int const sources[] = {stdin_fd, plan.stdout_fd, plan.stderr_fd};
  for (int target = 0; target < 3; ++target) {
    int const fd = sources[target];
    // dup2 onto itself keeps close-on-exec set, which would close the stream.
    if (fd == target ? ::fcntl(fd, F_SETFD, 0) != 0 : ::dup2(fd, target) < 0) give_up();
  }
  // Descriptors other modules opened without close-on-exec (a listening
  // socket, say) must not live on in a child that outlasts them.
  bool const closed =
      (report_fd <= 3 || ::syscall(SYS_close_range, 3U, static_cast<unsigned>(report_fd - 1), 0U) == 0) &&
      ::syscall(SYS_close_range, static_cast<unsigned>(report_fd + 1), ~0U, 0U) == 0;
  if (!closed) {
    for (int fd = 3; fd < max_fd; ++fd) {
      if (fd != report_fd) (void)::close(fd);
    }
  }
  ::execve(argv[0], argv, environ);
  give_up();
  ::_exit(127);  // not reached
}

Result<pid_t> fork_and_exec(ChildPlan const& plan) {
  // Everything the child needs is prepared here: it may not allocate.
  std::string const path = plan.program.string();
  std::vector<char*> argv;
  argv.reserve(plan.args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (auto const& a : plan.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int const max_fd = static_cast<int>(::sysconf(_SC_OPEN_MAX));

  // The child writes exec's error here; close-on-exec makes a successful
  // exec read as end of file.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return fail(errno_text(errno));
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);

  pid_t const parent = ::getpid();
  pid_t const pid = ::fork();
  if (pid < 0) return fail(errno_text(errno));
  if (pid == 0) exec_in_child(plan, argv.data(), parent, report_write.get(), max_fd);

  report_write.reset();
  int err = 0;
  ssize_t got = 0;
  do {
    got = ::read(report_read.get(), &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return pid;
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return fail(errno_text(err));
}

// The thread every child is started from. Never destroyed: it must live as
// long as the process, and the process may end without running destructors.
class Starter {
 public:
  static Starter& instance() {
    static Starter* const starter = new Starter;
    return *starter;
  }

  Result<pid_t> run(ChildPlan const& plan) {
    std::packaged_task<Result<pid_t>()> task([&plan] { return fork_and_exec(plan); });
    auto answer = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return answer.get();
  }

 private:
  Starter() { std::thread([this] { loop(); }).detach(); }

  [[noreturn]] void loop() {
    for (;;) {
      std::packaged_task<Result<pid_t>()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<Result<pid_t>()>> queue_;
};

}  // namespace

Result<pid_t> start_child(ChildPlan const& plan) { return Starter::instance().run(plan); }

}  // namespace quorble::platform
