#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests and benchmark
// (POSIX sockets, or Winsock in the Windows tests):
// one thread per connection, one request per connection, byte ranges, and
// faults a real server shows (ignored ranges, error statuses, bodies without
// a length, dropped connections, stalls before and after the head, redirects,
// ranges other than the one asked for).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorble::test {

inline constexpr std::size_t Never = static_cast<std::size_t>(-1);

struct Resource {
  std::string body{};
  // Served instead of `body` when set, straight from the file.
  std::filesystem::path body_file{};
  // Anything but 200 is answered with that status and a short text body.
  int status = 200;
  // False: a Range request is answered 200 with the whole body.
  bool ranges = true;
  // False: no Content-Length; the body ends when the connection closes.
  bool content_length = true;
  // Closes the connection once this many body bytes went out.
  std::size_t drop_after = Never;
  // Stops after this many body bytes until release() names the path.
  std::size_t hold_after = Never;
  // Sends the body in writes of this size (0: as large as possible), calling
  // `before_piece` with each write's index first.
  std::size_t piece_bytes = 0;
  std::function<void(std::size_t piece)> before_piece{};
  // Non-empty: answered "302 Found" pointing at this path.
  std::string redirect_to{};
  // Sends nothing at all, not even the head, until release() names the path.
  bool hold_head = false;
  // A Range request is answered 206 with the bytes from here, whatever it asked.
  std::size_t ranges_from = Never;
};

#ifdef _WIN32
using SocketId = std::uintptr_t;  // a SOCKET
#else
using SocketId = int;
#endif

struct SeenRequest {
  std::string path;
  std::string range;  // the Range header's value, empty when absent
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();  // listens on 127.0.0.1 at a free port
  ~LoopbackHttpServer();  // closes every connection and joins every thread
  LoopbackHttpServer(LoopbackHttpServer const&) = delete;
  LoopbackHttpServer& operator=(LoopbackHttpServer const&) = delete;

  void add(std::string path, Resource resource);
  [[nodiscard]] std::string url(std::string_view path) const;
  [[nodiscard]] std::uint16_t port() const { return port_; }
  // Lets bodies held at `hold_after` go on, now and for later requests.
  void release(std::string const& path);
  [[nodiscard]] std::vector<SeenRequest> requests() const;

 private:
  void accept_loop();
  void serve(SocketId fd);
  bool wait_for_release(std::string const& path);

  SocketId listen_fd_{};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  bool stopping_ = false;
  std::map<std::string, Resource, std::less<>> resources_;
  std::set<std::string, std::less<>> released_;
  std::set<SocketId> open_fds_;
  std::vector<SeenRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace quorble::test
