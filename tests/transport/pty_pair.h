#pragma once
// A pseudo-terminal pair for the "485" tests: the link, or a port, opens the
// secondary side; the test is the peer on the primary side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vornix {

struct PtyPair {
  using Bytes = std::vector<uint8_t>;
  int primary = -1;
  std::string secondary;
  PtyPair() {
    primary = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (primary >= 0 && grantpt(primary) == 0 && unlockpt(primary) == 0) secondary = ptsname(primary);
  }
  ~PtyPair() { Close(); }
  // The peer goes away: the secondary side hangs up.
  void Close() {
    if (primary >= 0) close(primary);
    primary = -1;
  }
  void Write(const Bytes& bytes) const { ASSERT_EQ(write(primary, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  Bytes Read(size_t want) const {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      pollfd p{primary, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[256];
      const ssize_t n = read(primary, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
};

}  // namespace vornix
