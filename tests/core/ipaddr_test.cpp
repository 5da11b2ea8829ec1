/*
 * Checks the text form of IPv4 and IPv6 addresses and the lookup of the host's own address. The
 * lookup tests use loopback, with a small listener as the probe's peer, so they need no outside
 * network. The probe setting is shared by the whole process, so a fixture saves and restores it
 * around each of those tests.
 */
#include "core/ipaddr.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using core::Ipv4;
using core::Ipv6;

TEST(IpaddrToString, WritesStandardText) {
  struct Case {
    Ipv6 groups;
    const char* text;
  };
  // Groups are written in lower-case hex without leading zeros, so 0x0A0B becomes "a0b".
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
      {{0xfe80, 0, 0, 0, 0x1234, 0x5678, 0x9abc, 0xdef0}, "fe80::1234:5678:9abc:def0"},
      {{0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}, "2001:db8::1"},
      {{0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}, "2001:db8::1:0:0:1"},  // one "::", the first of equals
      {{0x2001, 0xdb8, 0, 1, 0, 0, 0, 0}, "2001:db8:0:1::"},
      {{0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}, "2001:db8:0:1:1:1:1:1"},  // a lone zero stays
      {{1, 0, 0, 2, 0, 0, 0, 3}, "1:0:0:2::3"},                     // the longer run wins
      {{0xFFFF, 0xABCD, 0, 0, 0, 0, 0, 0x0A0B}, "ffff:abcd::a0b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(core::ipaddr_to_string(core::IpAddr(c.groups)), c.text);
  }
  EXPECT_EQ(core::ipaddr_to_string(core::IpAddr(Ipv4{192, 168, 1, 20})), "192.168.1.20");
  EXPECT_EQ(core::ipaddr_to_string(std::optional<core::IpAddr>()), std::nullopt);
  // Five bytes or seven groups fit neither address form; the answer is nothing, not a shortened
  // text.
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  const uint16_t seven[7] = {};
  EXPECT_EQ(core::ipaddr_to_string(std::span<const uint8_t>(five)), std::nullopt);
  EXPECT_EQ(core::ipaddr_to_string(std::span<const uint16_t>(seven)), std::nullopt);
}

// A TCP listener on 127.0.0.1 with an ephemeral port; closing it leaves a port that refuses.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed struct leaves the port at 0, which asks the kernel to choose a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    // The chosen port is known after bind, so it is read back here, in network byte order.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  // Resetting fd_ makes a second call harmless. A test may close early, and the destructor would
  // otherwise close a descriptor number that may since belong to something else.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

class HostIpaddr : public ::testing::Test {
 protected:
  // Runs before the test body installs its own probe, so TearDown can put the earlier one back
  // even when an assertion fails.
  void SetUp() override { saved_ = core::ipaddr_probe(); }
  void TearDown() override { core::ipaddr_set_probe(saved_); }
  core::IpaddrProbe saved_;
};

TEST_F(HostIpaddr, AnswersTheLocalEndOfTheProbeConnection) {
  Listener listener;
  // A connection to loopback also starts from loopback, so the expected local address is the same
  // on every machine.
  core::ipaddr_set_probe({"127.0.0.1", listener.port(), 500});
  const auto a = core::host_ipaddr();
  ASSERT_TRUE(a);
  EXPECT_EQ(core::ipaddr_to_string(a), "127.0.0.1");
}

TEST_F(HostIpaddr, FallsBackToTheNamedHostWhenTheProbeRefuses) {
  Listener listener;
  const uint16_t port = listener.port();
  // With the listener closed the port refuses connections, so the answer has to come from the host
  // name passed in.
  listener.close();
  core::ipaddr_set_probe({"127.0.0.1", port, 500});
  EXPECT_EQ(core::ipaddr_to_string(core::host_ipaddr("127.0.0.1")), "127.0.0.1");
}

}  // namespace
