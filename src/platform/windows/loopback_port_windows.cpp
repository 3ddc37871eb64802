/*
 * Finds a TCP port on the IPv4 loopback address that is free when asked. A socket is bound to port
 * 0 so that the system picks a port, the number is read back, and the socket is closed on return.
 * The port is therefore released again, and another program could take it before the caller binds
 * it. Winsock is started once per process, and a failed start is reported on every call.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <string>

#include "platform/loopback_port.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

constexpr WORD WinsockVersion = MAKEWORD(2, 2);

class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }
  Socket(Socket const&) = delete;
  Socket& operator=(Socket const&) = delete;
  [[nodiscard]] SOCKET get() const { return s_; }

 private:
  SOCKET s_;
};

// Winsock stays started for the life of the process.
int start_winsock() {
  // The lambda runs once, with thread-safe initialisation, on the first call. Its result is kept,
  // so a failed WSAStartup is never retried.
  static int const result = [] {
    WSADATA data{};
    return ::WSAStartup(WinsockVersion, &data);
  }();
  return result;
}

}  // namespace

Result<std::uint16_t> pick_loopback_port() {
  if (int const err = start_winsock(); err != 0) return fail("failed to find a free port: " + win_error_text(err));
  // Not inherited: a server started meanwhile must not keep the port bound.
  Socket const sock(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
  if (sock.get() == INVALID_SOCKET) return fail("failed to find a free port: " + win_error_text(::WSAGetLastError()));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system to choose an unused port at bind time.
  addr.sin_port = 0;
  if (::bind(sock.get(), reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0) {
    return fail("failed to find a free port: " + win_error_text(::WSAGetLastError()));
  }
  int len = sizeof addr;
  if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return fail("failed to read local addr: " + win_error_text(::WSAGetLastError()));
  }
  // getsockname fills in the port in network byte order, and ntohs turns it into host order.
  return ntohs(addr.sin_port);
}

}  // namespace quorble::platform
