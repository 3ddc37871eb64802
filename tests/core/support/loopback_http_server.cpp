#include "support/loopback_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <fstream>
#include <vector>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorble::test {

namespace {

#ifdef _WIN32
using ssize_t = std::ptrdiff_t;
// Winsock raises no SIGPIPE, so there is no flag to pass.
constexpr int MSG_NOSIGNAL = 0;
constexpr int SHUT_RDWR = SD_BOTH;
constexpr SocketId NoSocket = INVALID_SOCKET;
void close_socket(SocketId fd) { ::closesocket(fd); }
std::string socket_error_text() { return "Winsock error " + std::to_string(::WSAGetLastError()); }
SocketId open_listener() {
  // A function-local static runs WSAStartup once per process, and every later call reuses its
  // result.
  static int const started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) return NoSocket;
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}
SocketId accept_connection(SocketId listener) { return ::accept(listener, nullptr, nullptr); }
using socklen_t = int;
#else
constexpr SocketId NoSocket = -1;
void close_socket(SocketId fd) { ::close(fd); }
std::string socket_error_text() { return std::strerror(errno); }
// SOCK_CLOEXEC here and in accept4 keeps sockets out of child processes, as
// WSA_FLAG_NO_HANDLE_INHERIT does on Windows.
SocketId open_listener() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
SocketId accept_connection(SocketId listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
#endif

// Checked before each recv, so the buffer can still grow up to 4096 bytes past this.
constexpr std::size_t MaxRequestHeadBytes = 64 * 1024;
constexpr std::size_t FileSendBytes = 4 * 1024 * 1024;

// Loops over partial writes and retries EINTR; a zero or negative result ends with false.
bool send_all(SocketId fd, char const* data, std::size_t size) {
  while (size > 0) {
    ssize_t const n = ::send(fd, data, static_cast<int>(size), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool send_all(SocketId fd, std::string_view text) { return send_all(fd, text.data(), text.size()); }

#ifdef _WIN32
// Returned by value from open_body_file, since the stream can be moved.
struct BodyFile {
  std::ifstream in;
  std::uint64_t size = 0;
  [[nodiscard]] bool open() const { return in.is_open(); }
};
BodyFile open_body_file(std::filesystem::path const& path) {
  BodyFile file{std::ifstream(path, std::ios::binary), 0};
  if (file.in) file.size = std::filesystem::file_size(path);
  return file;
}
bool send_file_range(SocketId fd, BodyFile& file, std::uint64_t offset, std::uint64_t size) {
  std::vector<char> buffer(FileSendBytes);
  file.in.seekg(static_cast<std::streamoff>(offset));
  while (size > 0) {
    file.in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(size, buffer.size())));
    auto const got = static_cast<std::size_t>(file.in.gcount());
    if (got == 0 || !send_all(fd, buffer.data(), got)) return false;
    size -= got;
  }
  return true;
}
#else
// Owns the descriptor and closes it when destroyed; copying is deleted, so open_body_file fills
// one in place.
struct BodyFile {
  int fd = -1;
  std::uint64_t size = 0;
  BodyFile() = default;
  BodyFile(BodyFile const&) = delete;
  BodyFile& operator=(BodyFile const&) = delete;
  ~BodyFile() {
    if (fd >= 0) ::close(fd);
  }
  [[nodiscard]] bool open() const { return fd >= 0; }
};
void open_body_file(std::filesystem::path const& path, BodyFile& file) {
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The size comes from seeking to the end; sendfile below uses its own offset, so the file's
  // position doesn't matter.
  if (file.fd >= 0) file.size = static_cast<std::uint64_t>(::lseek(file.fd, 0, SEEK_END));
}
bool send_file_range(SocketId fd, BodyFile& file, std::uint64_t offset, std::uint64_t size) {
  int const file_fd = file.fd;
  auto at = static_cast<off_t>(offset);
  while (size > 0) {
    // sendfile advances `at` itself; each call sends at most FileSendBytes.
    ssize_t const n = ::sendfile(fd, file_fd, &at, std::min<std::uint64_t>(size, FileSendBytes));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size -= static_cast<std::uint64_t>(n);
  }
  return true;
}
#endif

// Statuses not listed get the generic phrase "Status".
std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

std::string lower(std::string text) {
  // The unsigned char parameter keeps tolower away from negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct RequestHead {
  std::string path;
  std::string range;
};

// Reads until the blank line that ends the head and keeps only the request target and the Range
// value. For "GET /a HTTP/1.1\r\nRange: bytes=5-\r\n\r\n" it yields path "/a" and range
// "bytes=5-". Bytes past the head are ignored.
bool read_head(SocketId fd, RequestHead& head) {
  std::string raw;
  char buffer[4096];
  while (raw.find("\r\n\r\n") == std::string::npos) {
    if (raw.size() > MaxRequestHeadBytes) return false;
    ssize_t const n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    raw.append(buffer, static_cast<std::size_t>(n));
  }
  auto const line_end = raw.find("\r\n");
  auto const first_space = raw.find(' ');
  auto const second_space = raw.find(' ', first_space + 1);
  // Both spaces must lie on the request line, so method, target and version are all there.
  if (first_space == std::string::npos || second_space == std::string::npos || second_space > line_end) return false;
  head.path = raw.substr(first_space + 1, second_space - first_space - 1);
  for (auto at = line_end + 2; at < raw.size();) {
    auto const end = raw.find("\r\n", at);
    // An empty line is the end of the headers.
    if (end == std::string::npos || end == at) break;
    auto const line = raw.substr(at, end - at);
    // Header names match in any case; with several Range headers the last one wins.
    if (auto const colon = line.find(':'); colon != std::string::npos && lower(line.substr(0, colon)) == "range") {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      head.range = value;
    }
    at = end + 2;
  }
  return true;
}

// Only the "bytes=N-" form the downloader sends.
bool parse_range_start(std::string const& range, std::uint64_t& start) {
  constexpr std::string_view Prefix = "bytes=";
  // "bytes=100-" gives 100; "bytes=0-99" and "bytes=-" are refused, and the request is then
  // answered as if it had no range.
  if (!range.starts_with(Prefix) || !range.ends_with('-')) return false;
  auto const digits = range.substr(Prefix.size(), range.size() - Prefix.size() - 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  start = std::stoull(digits);
  return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listen_fd_ = open_listener();
  if (listen_fd_ == NoSocket) throw std::runtime_error("socket: " + socket_error_text());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname reads the choice back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, SOMAXCONN) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    auto const text = "listen on 127.0.0.1: " + socket_error_text();
    // The destructor won't run after a throw from the constructor, so the listener is closed here.
    close_socket(listen_fd_);
    throw std::runtime_error(text);
  }
  port_ = ntohs(address.sin_port);
  // Started last, once port_ is set.
  acceptor_ = std::thread([this] { accept_loop(); });
}

// Shutting down each open connection under the lock wakes serve threads blocked in recv or send,
// and the notify wakes those in wait_for_release.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (SocketId fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  released_cv_.notify_all();
  // Wakes the blocked accept() (closing does on Windows).
  ::shutdown(listen_fd_, SHUT_RDWR);
#ifdef _WIN32
  close_socket(listen_fd_);
  // The acceptor is joined before the connections, so connections_ no longer grows while they are
  // joined.
  acceptor_.join();
#else
  acceptor_.join();
  close_socket(listen_fd_);
#endif
  for (auto& t : connections_) t.join();
}

void LoopbackHttpServer::add(std::string path, Resource resource) {
  std::lock_guard lock(mutex_);
  // A path added again replaces the old Resource; serve copies it per request, so only later
  // requests see the change.
  resources_.insert_or_assign(std::move(path), std::move(resource));
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::release(std::string const& path) {
  {
    std::lock_guard lock(mutex_);
    // A released path stays released, so later holds on it don't wait.
    released_.insert(path);
  }
  released_cv_.notify_all();
}

std::vector<SeenRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::accept_loop() {
  for (;;) {
    SocketId const fd = accept_connection(listen_fd_);
    // stopping_ is checked under the lock after accept returns, and threads are added under it
    // too, so the destructor sees the complete list.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (fd != NoSocket) close_socket(fd);
      return;
    }
    // A failed accept is simply retried.
    if (fd == NoSocket) continue;
    open_fds_.insert(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

bool LoopbackHttpServer::wait_for_release(std::string const& path) {
  std::unique_lock lock(mutex_);
  released_cv_.wait(lock, [&] { return stopping_ || released_.contains(path); });
  // False means the server is stopping and the caller should drop the answer.
  return !stopping_;
}

void LoopbackHttpServer::serve(SocketId fd) {
  RequestHead head;
  // A copy, so status can be changed for this answer only.
  Resource resource;
  bool found = false;
  if (read_head(fd, head)) {
    std::lock_guard lock(mutex_);
    requests_.push_back({head.path, head.range});
    if (auto it = resources_.find(head.path); it != resources_.end()) {
      resource = it->second;
      found = true;
    }
  }
  [&] {
    // An unreadable head leaves the path empty and the connection is just closed.
    if (head.path.empty()) return;
    if (!found) resource.status = 404;
    // Order of faults: the head hold first, then the redirect, then the body.
    if (resource.hold_head && !wait_for_release(head.path)) return;
    if (!resource.redirect_to.empty()) {
      send_all(fd, "HTTP/1.1 302 Found\r\nLocation: " + resource.redirect_to +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    std::uint64_t size = resource.body.size();
#ifdef _WIN32
    BodyFile file;
    if (!resource.body_file.empty()) file = open_body_file(resource.body_file);
#else
    BodyFile file;
    if (!resource.body_file.empty()) open_body_file(resource.body_file, file);
#endif
    if (!resource.body_file.empty()) {
      if (!file.open()) resource.status = 404;
      else size = file.size;
    }

    std::uint64_t start = 0;
    int status = resource.status;
    // With a 10-byte body, "bytes=4-" gives 206 and "Content-Range: bytes 4-9/10", and "bytes=10-"
    // gives 416. ranges_from replaces the start only after the status was chosen from the one
    // asked for.
    if (status == 200 && resource.ranges && parse_range_start(head.range, start)) {
      status = start < size ? 206 : 416;
      if (resource.ranges_from != Never) start = resource.ranges_from;
    }
    if (status != 200 && status != 206) {
      auto const text = "error " + std::to_string(status) + "\n";
      // As a real server says how long the whole file is.
      std::string const range = status == 416 ? "\r\nContent-Range: bytes */" + std::to_string(size) : "";
      send_all(fd, "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                       "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + range +
                       "\r\nConnection: close\r\n\r\n" + text);
      return;
    }
    if (status == 200) start = 0;
    std::string head_out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    head_out += "Content-Type: application/octet-stream\r\n";
    if (status == 206) {
      head_out += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" +
                  std::to_string(size) + "\r\n";
    }
    // Without a length, the client can only see the body end when the connection closes.
    if (resource.content_length) head_out += "Content-Length: " + std::to_string(size - start) + "\r\n";
    head_out += "Connection: close\r\n\r\n";
    if (!send_all(fd, head_out)) return;

    // File bodies go out in one stream; piece, drop and hold settings apply only to `body`.
    if (file.open()) {
      send_file_range(fd, file, start, size - start);
      return;
    }
    // drop_after and hold_after count from this slice's start, not the whole body's.
    std::string_view body = std::string_view(resource.body).substr(static_cast<std::size_t>(start));
    std::size_t sent = 0;
    std::size_t const piece = resource.piece_bytes == 0 ? body.size() : resource.piece_bytes;
    // Body of 10, piece 4, hold_after 6: writes bytes 0–4, then 4–6 and waits for release, then
    // 6–10. With drop_after 5 the second write stops at 5 and the connection closes.
    for (std::size_t index = 0; sent < body.size(); ++index) {
      std::size_t limit = std::min(body.size(), sent + piece);
      if (resource.drop_after != Never) limit = std::min(limit, resource.drop_after);
      bool const hold_here = resource.hold_after != Never && sent < resource.hold_after;
      if (hold_here) limit = std::min(limit, resource.hold_after);
      if (resource.before_piece) resource.before_piece(index);
      if (!send_all(fd, body.data() + sent, limit - sent)) return;
      sent = limit;
      if (sent == resource.drop_after) return;
      if (hold_here && sent == resource.hold_after && !wait_for_release(head.path)) return;
    }
  }();
  // The lock stays held through the close, so the destructor never shuts down a descriptor that
  // was closed or reused.
  std::lock_guard lock(mutex_);
  open_fds_.erase(fd);
  ::shutdown(fd, SHUT_RDWR);
  close_socket(fd);
}

}  // namespace quorble::test
