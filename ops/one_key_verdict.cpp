/*
 * Turns a record into failed checks, status text and verdict word, and compares expected values
 * with the unit's own. FailedChecks is the source of the names that FailedCheckNames joins and
 * OneKeyVerdictText appends. Both verdict functions look at cancellation before the overall
 * result, so a cancelled test reads as neither passed nor failed.
 */
#include "ops/one_key_verdict.h"

#include <cctype>

namespace vornix {
namespace {

std::string_view Trimmed(std::string_view text) {
  // std::isspace is undefined for most negative values, which bytes above 0x7F can be in a plain
  // char.
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::vector<FailedCheck> FailedChecks(const OneKeyTestRecord& r) {
  std::vector<FailedCheck> failed;
  if (r.cancelled) return failed;
  if (r.noAnswer) failed.push_back({"identity", op_texts::kNoAnswer});
  // Only kFail is listed, so a check that never ran and is still kNotJudged adds no name.
  if (r.direction == kFail) {
    std::string name = op_texts::kCheckDirection;
    if (r.stillTurning) name += std::string("（") + op_texts::kStillTurningAfterStop + "）";
    failed.push_back({"direction", name});
  }
  if (r.sensor == kFail) failed.push_back({"sensor", op_texts::kCheckSensor});
  if (r.lockPlus == kFail) failed.push_back({"lock_plus_178", op_texts::kCheckLockPlus});
  if (r.lockMinus == kFail) failed.push_back({"lock_minus_178", op_texts::kCheckLockMinus});
  if (r.linkFailed) failed.push_back({"link", op_texts::kCheckLink});
  return failed;
}

std::string FailedCheckNames(const OneKeyTestRecord& r) {
  std::string names;
  for (const FailedCheck& check : FailedChecks(r))
    names += (names.empty() ? "" : op_texts::kCheckSeparator) + check.name;
  return names;
}

std::string OneKeyVerdictText(const OneKeyTestRecord& r) {
  if (r.cancelled) return op_texts::kOneKeyCancelled;
  if (r.overall == kPass) return op_texts::kOneKeyPassed;
  // Without a failed check on record the list is empty and the prefix stands alone.
  return op_texts::kOneKeyFailed + FailedCheckNames(r);
}

std::string_view OneKeyVerdictWord(const OneKeyTestRecord& r) {
  if (r.cancelled) return op_texts::kVerdictCancelled;
  return r.overall == kPass ? op_texts::kVerdictPass : op_texts::kVerdictFail;
}

uint8_t ExpectedIdVerdict(int expectedId, int servo) { return expectedId == servo ? kPass : kFail; }

uint8_t ExpectedVersionVerdict(std::string_view expected, std::string_view reported) {
  // " V1.2 " matches "v1.2", but "1.2" does not match "1.20" because the lengths differ.
  return SameIgnoringAsciiCase(Trimmed(expected), Trimmed(reported)) ? kPass : kFail;
}

}  // namespace vornix
