#include "ops/field_ranges.h"

#include <cstdio>

#include "ops/op_texts.h"

namespace vornix {

std::string OutOfRangeText(const FieldRange& range) {
  char text[96];
  std::snprintf(text, sizeof text, op_texts::kValueOutOfRange, static_cast<long long>(range.lowest),
                static_cast<long long>(range.highest));
  return text;
}

std::string ServoAddressProblem(int servo, const FieldRange& range) {
  if (servo == 0) return op_texts::kPickAServo;
  return range.Holds(servo) ? std::string() : OutOfRangeText(range);
}

bool ServoAddressable(int servo, OpEvents& events, const FieldRange& range) {
  const std::string problem = ServoAddressProblem(servo, range);
  if (!problem.empty()) events.Message(problem);
  return problem.empty();
}

}  // namespace vornix
