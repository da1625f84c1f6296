#include "ops/duplicate_ids.h"

namespace vornix {
namespace {
constexpr uint8_t kFinalSegment = 0x80;
}  // namespace

void DuplicateIdWatch::See(const FrameRecord& reply) {
  if (reply.length < 2) return;
  Answers& a = answers_[reply.id[0]];
  const int index = reply.data[1] & 0x0F;
  if (a.complete || index <= a.lastIndex) a.twice = true;
  a.lastIndex = index;
  if (reply.data[1] & kFinalSegment) a.complete = true;
}

std::vector<int> DuplicateIdWatch::Duplicates() const {
  std::vector<int> ids;
  for (int id = 0; id < int(answers_.size()); ++id)
    if (answers_[id].twice) ids.push_back(id);
  return ids;
}

}  // namespace vornix
