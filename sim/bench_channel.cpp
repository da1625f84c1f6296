/*
 * Opens the simulated bus at the configured rates, using 1000000 as the nominal bitrate when none
 * is given.
 */
#include "sim/bench_channel.h"

namespace vornix::sim {

bool BenchChannel::Open(const CanChannelConfig& config) {
  LinkConfig link;
  link.kind = config.fd ? LinkKind::kCanFd : LinkKind::kClassicCan;
  link.nominalBitrate = config.nominalBitrate ? config.nominalBitrate : 1000000;
  link.dataBitrate = config.fd ? config.dataBitrate : 0;
  bus_.Open(link);
  return true;
}

}  // namespace vornix::sim
