#pragma once
// The address by which this machine reaches the outside, and address text.  Any thread;
// host_ipaddr blocks for at most the probe timeout plus one name lookup.  No failure leaves
// these functions: a missing answer is std::nullopt.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace core {

using Ipv4 = std::array<uint8_t, 4>;   // most significant byte first
using Ipv6 = std::array<uint16_t, 8>;  // first group first
using IpAddr = std::variant<Ipv4, Ipv6>;

// The TCP server host_ipaddr connects to.  Tests point it at a listener on 127.0.0.1.
struct IpaddrProbe {
  std::string host = "example.com";
  uint16_t port = 80;
  int timeout_ms = 1500;
};
void ipaddr_set_probe(IpaddrProbe probe);
const IpaddrProbe& ipaddr_probe();

// The local address of a connection to the probe server; without a connection the first
// address of name (or, with no name, of this machine's host name); nullopt when that fails too.
std::optional<IpAddr> host_ipaddr(std::optional<std::string> name = std::nullopt);

// Dotted decimal for IPv4; for IPv6 the standard compressed text (lower case, no leading
// zeros, the longest run of two or more zero groups, the first of equals, as "::").
std::optional<std::string> ipaddr_to_string(const std::optional<IpAddr>& a);
// From raw groups: 4 bytes or 8 numbers, anything else nullopt.
std::optional<std::string> ipaddr_to_string(std::span<const uint8_t> bytes);
std::optional<std::string> ipaddr_to_string(std::span<const uint16_t> groups);

}  // namespace core
