// libFuzzer target of vornix-cli's argument reading: the input is the
// argument list, one argument per NUL-separated piece. Whatever it holds, the
// reading ends in a run to make or in exit status 0 (help, version) or 2 (a
// usage error, with the usage line on stderr and, with --json, the run's one
// document on stdout). A run carries only what its frames can hold: servos in
// their field's range, finite numbers, at most 11 data bytes, register frames
// only on CAN FD. Reading opens no adapter, so a usage error sends nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/frames.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace vornix;
using namespace vornix::field_range;

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (size_t i = 0; i < size && args.size() < 40; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += char(data[i]);
    }
  }
  if (!arg.empty() && args.size() < 40) args.push_back(arg);
  return args;
}

bool Finite(float value) { return std::isfinite(value); }

// What a run of each command may carry.
void CheckRun(const cli::Invocation& run) {
  const cli::Command& c = run.command;
  FUZZ_CHECK(cli::AdapterKindFromName(run.link.adapter) == run.link.adapter);
  const std::string& name = c.name;
  if (name == "set-id") FUZZ_CHECK(kCommandServo.Holds(c.servo) && c.newId >= 1 && c.newId <= 254);
  if (name == "factory" || name == "restart" || name == "stream" || name == "test")
    FUZZ_CHECK(kCommandServo.Holds(c.servo));
  if (name == "spin") FUZZ_CHECK(kCommandServo.Holds(c.servo) || (c.servo == kAllServos && c.action == "stop"));
  if (name == "upgrade") {
    FUZZ_CHECK(c.all || kCommandServo.Holds(c.servo));
    FUZZ_CHECK(!c.registerFrames || run.link.fd);
    FUZZ_CHECK(!c.file.empty());
  }
  if (name == "stream") FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= 86400);
  if (name == "send") {
    FUZZ_CHECK(!c.data.empty() && c.data.size() <= size_t(op_policy::kManualRowBytes));
    FUZZ_CHECK(c.identifier <= (c.extended ? 0x1FFFFFFFu : 0x7FFu));
  }
  if (name == "reg") FUZZ_CHECK(kRegisterServo.Holds(c.servo) && kRegister.Holds(c.reg) && kSubIndex.Holds(c.sub));
  if (name == "action") {
    FUZZ_CHECK(kRegisterServo.Holds(c.servo) && c.targets.size() == 6);
    for (int target : c.targets) FUZZ_CHECK(kActionValue.Holds(target));
    FUZZ_CHECK(kActionValue.Holds(c.speed) && kActionValue.Holds(c.force));
    FUZZ_CHECK(c.modeText.find_first_of("0123456789") != std::string::npos);
  }
  if (name == "mit") {
    FUZZ_CHECK(kMitServo.Holds(c.servo) && Finite(c.mit.position));
    for (const auto& target : c.mit.targets) FUZZ_CHECK(!target || Finite(*target));
  }
  if (name == "joint") {
    FUZZ_CHECK(kLegFirstServo.Holds(c.servo) && c.mit.angles.size() == 3);
    for (float angle : c.mit.angles) FUZZ_CHECK(Finite(angle));
  }
  if (name == "stop-all")
    for (int servo : c.servos) FUZZ_CHECK(servo >= 0 && servo <= 255);
  if (name == "replay") FUZZ_CHECK(c.servo >= 1 && c.servo <= 255 && c.interval >= 1 && c.interval <= 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(data, size);
  std::ostringstream out, err;
  const cli::ParsedArguments parsed = cli::ParseArguments(args, out, err);
  if (parsed.invocation) {
    FUZZ_CHECK(parsed.exitStatus == cli::kExitOk);
    FUZZ_CHECK(out.str().empty() && err.str().empty());
    CheckRun(*parsed.invocation);
    return 0;
  }
  FUZZ_CHECK(parsed.exitStatus == cli::kExitOk || parsed.exitStatus == cli::kExitUsage);
  if (parsed.exitStatus == cli::kExitOk) {
    FUZZ_CHECK(!out.str().empty());  // the help or the version
    return 0;
  }
  FUZZ_CHECK(err.str().find("Usage: vornix-cli") != std::string::npos);
  if (std::find(args.begin(), args.end(), "--json") != args.end()) {
    const std::string text = out.str();
    FUZZ_CHECK(!text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(document.is_object() && document["exit_status"] == cli::kExitUsage && document["ok"] == false);
  } else {
    FUZZ_CHECK(out.str().empty());
  }
  return 0;
}
