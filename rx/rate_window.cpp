/*
 * Keeps sums in a ring of 16 slots, each tagged with its epoch, so a stale slot is recognised and
 * reset when it is reused.
 */
#include "rx/rate_window.h"

namespace vornix {

void RateWindow::Add(int64_t timeUs, int64_t amount) {
  if (timeUs < 0) return;
  const int64_t epoch = timeUs / kBucketUs;
  const size_t slot = size_t(epoch % kSlots);
  if (epochs_[slot] != epoch) {
    if (epochs_[slot] > epoch) return;  // older than anything kept
    epochs_[slot] = epoch;
    sums_[slot] = 0;
  }
  sums_[slot] += amount;
}

int64_t RateWindow::LastSecond(int64_t nowUs) const {
  // At 1,250,000 us this is 12, so epochs 2 to 11 are summed.
  const int64_t current = nowUs / kBucketUs;
  int64_t sum = 0;
  for (size_t i = 0; i < sums_.size(); ++i)
    if (epochs_[i] >= current - kBuckets && epochs_[i] < current) sum += sums_[i];
  return sum;
}

}  // namespace vornix
