#include "ops/action_frame.h"

#include "ops/carried_send.h"
#include "ops/field_ranges.h"
#include "ops/register_access.h"
#include "servo/commands.h"

namespace vornix {

int MotionModeDigit(std::string_view modeText) {
  for (char c : modeText)
    if (c >= '0' && c <= '9') return c - '0';
  return 0;
}

std::vector<uint8_t> ActionJointEntries(const ActionTargetsRequest& request) {
  std::vector<uint8_t> entries;
  if (request.mode < 0 || request.mode > 5) return entries;
  auto put16 = [&entries](int value) {
    entries.push_back(uint8_t(value));
    entries.push_back(uint8_t(value >> 8));
  };
  for (int joint = 1; joint <= 6; ++joint) {
    entries.push_back(uint8_t(request.mode * 32 + joint));
    put16(request.targets[joint - 1]);
    if (request.mode == 5) put16(request.globalSpeed);
    if (request.mode >= 3) put16(request.globalForce);
  }
  return entries;
}

// The values the mode sends, each within 16 bits; a message names the range of the first that is not.
bool ActionValuesInRange(const ActionTargetsRequest& request, OpEvents& events) {
  if (request.mode < 0 || request.mode > 5) return true;
  std::vector<int> sent(request.targets.begin(), request.targets.end());
  if (request.mode == 5) sent.push_back(request.globalSpeed);
  if (request.mode >= 3) sent.push_back(request.globalForce);
  for (int value : sent) {
    if (field_range::kActionValue.Holds(value)) continue;
    events.Message(OutOfRangeText(field_range::kActionValue));
    return false;
  }
  return true;
}

bool ExecuteAction(const OpContext& context, int servo, const ActionTargetsRequest& request, OpEvents& events) {
  if (!RegisterServoAddressable(servo, events) || !ActionValuesInRange(request, events)) return false;
  return SendCarried(context, ActionTargets(servo, ActionJointEntries(request)), events);
}

}  // namespace vornix
