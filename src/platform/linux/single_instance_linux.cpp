#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/unique_fd.h"

namespace quorble::platform {

namespace {

constexpr char const* LockName = "instance.lock";
constexpr char const* SocketName = "instance.sock";
constexpr std::string_view Request = "show\n";
constexpr std::string_view Answer = "ok\n";
constexpr std::string_view HandingOver = "wait\n";
// The first start listens a moment after it claims the directory; one that
// hands it over ends within a few seconds (it lets the page's storage settle).
constexpr auto ListenWait = std::chrono::seconds(10);
constexpr auto RetryPause = std::chrono::milliseconds(20);

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Socket addresses hold at most 107 bytes of path; a deeper data directory is
// reached through the process's handle of it.
sockaddr_un socket_address(std::filesystem::path const& dir, int dir_fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (dir / SocketName).string();
  if (path.size() >= sizeof address.sun_path) {
    path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + SocketName;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t const n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Both ends of the conversation bound their waits on the other: a peer that
// connected (or was connected to) and then hangs must not hang this side too.
void limit_waits(int fd, std::chrono::milliseconds limit) {
  auto const micros = std::chrono::duration_cast<std::chrono::microseconds>(limit).count();
  timeval const wait{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

struct Line {
  std::string text;
  bool timed_out = false;
};

Line read_line(int fd) {
  Line line;
  std::array<char, 16> buffer{};
  while (line.text.find('\n') == std::string::npos && line.text.size() < 64) {
    ssize_t const n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) line.timed_out = true;
    if (n <= 0) break;
    line.text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return line;
}

// The process that listens on a connected socket's other end.
int listener_pid(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? static_cast<int>(peer.pid) : 0;
}

}  // namespace

struct InstanceClaim::State {
  std::filesystem::path dir;
  UniqueFd dir_fd;
  UniqueFd lock;  // held (flock) while this process is the first
  bool first = false;
  UniqueFd listener;
  std::thread answering;
  std::atomic<bool> handing_over{false};
  int holder_pid = 0;

  // The program ends without this (the claim lasts as long as the process);
  // a claim dropped earlier stops answering before its socket is closed, or
  // the thread would go on accepting on whatever socket gets that number next.
  ~State() {
    if (!answering.joinable()) return;
    ::shutdown(listener.get(), SHUT_RDWR);  // wakes the blocked accept
    answering.join();
  }
};

InstanceClaim::InstanceClaim(std::unique_ptr<State> state) : state_(std::move(state)) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() = default;

Result<InstanceClaim> InstanceClaim::claim(std::filesystem::path const& dir) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (made) return fail("cannot create " + dir.string() + ": " + made.message());
  auto state = std::make_unique<State>();
  state->dir = dir;
  state->dir_fd = UniqueFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!state->dir_fd) return fail("cannot open " + dir.string() + ": " + system_text(errno));
  state->lock = UniqueFd(::openat(state->dir_fd.get(), LockName, O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!state->lock) return fail("cannot open " + (dir / LockName).string() + ": " + system_text(errno));
  // The lock goes with the process, however it ends: a crash leaves no stale claim.
  if (::flock(state->lock.get(), LOCK_EX | LOCK_NB) == 0) {
    state->first = true;
  } else if (errno != EWOULDBLOCK) {
    return fail("cannot lock " + (dir / LockName).string() + ": " + system_text(errno));
  }
  return InstanceClaim(std::move(state));
}

bool InstanceClaim::first() const { return state_->first; }

Result<Unit> InstanceClaim::listen(std::function<void()> on_later_start) {
  if (!state_->first) return fail("another process holds " + state_->dir.string());
  sockaddr_un const address = socket_address(state_->dir, state_->dir_fd.get());
  // A socket file left by a process that ended is this claim's to replace.
  ::unlinkat(state_->dir_fd.get(), SocketName, 0);
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return fail("instance socket: " + system_text(errno));
  if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 4) != 0) {
    return fail("instance socket " + (state_->dir / SocketName).string() + ": " + system_text(errno));
  }
  int const fd = listener.get();
  state_->listener = std::move(listener);
  state_->answering = std::thread([fd, state = state_.get(), on_later_start = std::move(on_later_start)] {
    for (;;) {
      int const raw = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (raw < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      UniqueFd const peer(raw);
      limit_waits(peer.get(), AnswerWait);
      if (read_line(peer.get()).text != Request) continue;
      if (state->handing_over) {
        write_all(peer.get(), HandingOver);
        continue;
      }
      on_later_start();
      write_all(peer.get(), Answer);
    }
  });
  return Unit{};
}

void InstanceClaim::hand_over(bool on) { state_->handing_over = on; }

int InstanceClaim::holder_pid() const { return state_->holder_pid; }

Result<bool> InstanceClaim::ask_first(std::chrono::milliseconds answer_wait) {
  if (state_->first) return fail("this process holds " + state_->dir.string());
  sockaddr_un const address = socket_address(state_->dir, state_->dir_fd.get());
  auto const deadline = std::chrono::steady_clock::now() + ListenWait;
  for (;;) {
    // The first may have ended meanwhile, or be ending to hand over.
    if (::flock(state_->lock.get(), LOCK_EX | LOCK_NB) == 0) {
      state_->first = true;
      return false;
    }
    UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!peer) return fail("instance socket: " + system_text(errno));
    int error = 0;
    if (::connect(peer.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0) {
      state_->holder_pid = listener_pid(peer.get());
      limit_waits(peer.get(), answer_wait);
      // "wait", or no answer at all from a program that ended while this one asked: the lock
      // decides on the next round. Silence until the limit is a hung program.
      if (write_all(peer.get(), Request)) {
        auto const answer = read_line(peer.get());
        if (answer.text == Answer) return true;
        if (answer.timed_out) {
          return fail("the running program did not answer within " + std::to_string(answer_wait.count()) + " ms");
        }
      }
    } else {
      error = errno;
      if (error != ENOENT && error != ECONNREFUSED) return fail("cannot reach the running program: " + system_text(error));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return fail(error != 0 ? "cannot reach the running program: " + system_text(error)
                             : std::string("the running program neither answered nor ended"));
    }
    std::this_thread::sleep_for(RetryPause);
  }
}

}  // namespace quorble::platform
