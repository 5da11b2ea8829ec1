/*
 * Finds the machine's own address by opening a TCP connection to the probe server and reading the
 * local end of the socket; no data is sent. If no connection yields an address, host_ipaddr falls
 * back to resolving a name. The probe settings live in one static object that the setter, the
 * getter and the probe share. Separately, the ipaddr_to_string overloads turn addresses into text.
 */
#include "core/ipaddr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace core {
namespace {
IpaddrProbe& probe_setting() {
  static IpaddrProbe p;
  return p;
}

std::optional<IpAddr> from_sockaddr(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    Ipv4 a;
    // sin_addr is in network byte order, so a plain copy already puts the most significant byte
    // first.
    std::memcpy(a.data(), &in->sin_addr, 4);
    return a;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    Ipv6 a;
    // Joins two network-order bytes per group: 0x20 and 0x01 become 0x2001.
    for (int i = 0; i < 8; ++i)
      a[i] = uint16_t(in6->sin6_addr.s6_addr[2 * i] << 8 | in6->sin6_addr.s6_addr[2 * i + 1]);
    return a;
  }
  return std::nullopt;
}

// Connects with a deadline; the socket on success, -1 otherwise.
int connect_with_timeout(const addrinfo* ai, int timeout_ms) {
  // Non-blocking, so that connect returns at once and poll can bound the wait.
  const int fd =
      ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int r;
    while ((r = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    int err = 0;
    socklen_t len = sizeof err;
    // poll also reports a refused connection as ready, so SO_ERROR decides; a timeout leaves r at
    // 0 and falls through to the close.
    if (r == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
  }
  ::close(fd);
  return -1;
}

std::optional<IpAddr> probe_local_address() {
  const IpaddrProbe probe = probe_setting();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string port = std::to_string(probe.port);
  if (::getaddrinfo(probe.host.c_str(), port.c_str(), &hints, &list) != 0) return std::nullopt;
  std::optional<IpAddr> result;
  for (const addrinfo* ai = list; ai && !result; ai = ai->ai_next) {
    const int fd = connect_with_timeout(ai, probe.timeout_ms);
    if (fd < 0) continue;
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
      result = from_sockaddr(reinterpret_cast<const sockaddr*>(&local));
    ::close(fd);
  }
  ::freeaddrinfo(list);
  return result;
}

std::optional<IpAddr> lookup_first(const std::string& name) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
  auto result = from_sockaddr(list->ai_addr);
  ::freeaddrinfo(list);
  return result;
}
}  // namespace

void ipaddr_set_probe(IpaddrProbe probe) {
  probe_setting() = std::move(probe);
}
const IpaddrProbe& ipaddr_probe() {
  return probe_setting();
}

std::optional<IpAddr> host_ipaddr(std::optional<std::string> name) {
  if (auto local = probe_local_address()) return local;
  if (!name) {
    // The zero fill and the size less one keep the name terminated even if it is cut short.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
    name = host;
  }
  return lookup_first(*name);
}

std::optional<std::string> ipaddr_to_string(std::span<const uint8_t> bytes) {
  if (bytes.size() != 4) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return std::string(buf);
}

std::optional<std::string> ipaddr_to_string(std::span<const uint16_t> groups) {
  if (groups.size() != 8) return std::nullopt;
  // The longest run of at least two zero groups (the first of equal runs) becomes "::".
  int best_start = -1, best_len = 0;
  for (int i = 0; i < 8;) {
    if (groups[std::size_t(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[std::size_t(j)] == 0) ++j;
    // The strict comparison keeps the first of equal runs: 2001:db8:0:0:1:0:0:1 becomes
    // 2001:db8::1:0:0:1.
    if (j - i > best_len && j - i >= 2) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  std::string s;
  char buf[8];
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      s += "::";
      // One less than the run, because the loop's own ++i steps over the last zero group.
      i += best_len - 1;
      continue;
    }
    // After "::" no further colon is due, and a leading group gets none.
    if (!s.empty() && s.back() != ':') s += ':';
    std::snprintf(buf, sizeof buf, "%x", groups[std::size_t(i)]);
    s += buf;
  }
  return s;
}

std::optional<std::string> ipaddr_to_string(const std::optional<IpAddr>& a) {
  if (!a) return std::nullopt;
  if (const auto* v4 = std::get_if<Ipv4>(&*a))
    return ipaddr_to_string(std::span<const uint8_t>(*v4));
  return ipaddr_to_string(std::span<const uint16_t>(std::get<Ipv6>(*a)));
}

}  // namespace core
