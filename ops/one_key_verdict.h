#pragma once
// The one-key test's outcome in words, for an operator who cannot tell the
// label colours apart and for a log file: which checks failed, the window's
// status text and the command line's word. And the expected-value checks as
// the report judges them, against what the unit itself reported.

#include <string>
#include <string_view>
#include <vector>

#include "ops/one_key_test.h"

namespace vornix {

// A check that did not pass: its key (the report's and the JSON's column
// name) and its name as the window shows it.
struct FailedCheck {
  std::string_view key;
  std::string name;
};

// The checks that failed, in the order the test runs them: the identity
// query (a unit that did not answer), direction (with why, when the shaft
// turned on after a stop), sensor, lock +178, lock -178. Empty for a pass and
// for a cancelled test.
std::vector<FailedCheck> FailedChecks(const OneKeyTestRecord& record);

// Their names joined with "、".
std::string FailedCheckNames(const OneKeyTestRecord& record);

// "一键测试合格", "一键测试不合格：<checks>" (joined with "、") or "一键测试已取消".
std::string OneKeyVerdictText(const OneKeyTestRecord& record);

// "合格", "不合格" or "已取消".
std::string_view OneKeyVerdictWord(const OneKeyTestRecord& record);

// pass when the unit tested is the expected one.
uint8_t ExpectedIdVerdict(int expectedId, int servo);
// pass when the expected version text and the unit's own one are equal,
// blanks at both ends and the case of ASCII letters aside.
uint8_t ExpectedVersionVerdict(std::string_view expected, std::string_view reported);

}  // namespace vornix
