/*
 * Finds a free TCP port on the loopback address by binding to port 0, which lets the kernel choose
 * one, and then reading the choice back with getsockname. The socket closes on return, so nothing
 * holds the port once the caller gets it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "platform/loopback_port.h"
#include "platform/unique_fd.h"

namespace quorble::platform {

Result<std::uint16_t> pick_loopback_port() {
  UniqueFd const sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!sock) return fail("failed to find a free port: " + errno_text(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(sock.get(), reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0) {
    return fail("failed to find a free port: " + errno_text(errno));
  }
  socklen_t len = sizeof addr;
  if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return fail("failed to read local addr: " + errno_text(errno));
  }
  // getsockname gives the port in network byte order.
  return ntohs(addr.sin_port);
}

}  // namespace quorble::platform
