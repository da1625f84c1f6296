/*
 * Runs the register and action commands on an open link and fills two forms of the result side by
 * side, the JSON document and the text table. The fields of the request go into the document
 * before anything is sent, so a failed run still names its servo. When an operation refuses, its
 * reason is not returned but left as a status in the events object, and Refused picks it up from
 * there.
 */
#include "cli/cli_frames.h"

#include "ops/action_frame.h"
#include "ops/hex_text.h"
#include "ops/op_texts.h"
#include "ops/register_access.h"
#include "session/register_read_sequence.h"

namespace vornix::cli {
namespace {

// What the operation said when it refused, for the result.
int Refused(CliEvents& events, nlohmann::json& document, std::string& table) {
  // The last status is the one that goes with the refusal; without any status the result carries
  // just the exit code.
  if (!events.statuses.empty()) {
    document["status"] = events.statuses.back();
    table += events.statuses.back() + "\n";
  }
  return kExitFailed;
}

}  // namespace

std::optional<std::vector<uint8_t>> WholeHexBytes(const std::string& text, size_t maxBytes) {
  const std::string_view trimmed = TrimScriptSpace(text);
  HexBytes parsed = ParseHexBytes(trimmed, maxBytes);
  // Parsing may stop early, so the consumed length is compared with the whole trimmed text: a text
  // that is valid only at its start is turned down instead of being cut short.
  if (parsed.bytes.empty() || parsed.consumed != trimmed.size()) return std::nullopt;
  return std::move(parsed.bytes);
}

int RunRegisterCommand(const Command& c, ServoSession& session, const CancelToken* cancel, CliEvents& events,
                       nlohmann::json& document, std::string& table) {
  const RegisterAddress address{c.servo, c.reg, c.sub};
  document["servo"] = c.servo;
  document["register"] = c.reg;
  document["sub"] = c.sub;
  if (c.action == "write") {
    const int64_t identifier = SendRegisterFrame(session.Operation(), address, true, c.value, events);
    // A negative identifier means that no frame went out; otherwise it is the identifier the frame
    // was sent with.
    if (identifier < 0) return Refused(events, document, table);
    document["identifier"] = identifier;
    document["value"] = RegisterValueText(RegisterValueBytes(c.value));
    table += "written\n";
    return kExitOk;
  }
  const RegisterReadResult result = ReadRegister(session, address, events, cancel);
  if (result.identifier < 0) return Refused(events, document, table);
  document["identifier"] = result.identifier;
  document["answered"] = result.answered;
  document["value"] = RegisterValueText(result.bytes);
  if (result.linkFailed) document["link_failed"] = true;
  // An answer counts first, then a failed link, and silence is what remains. The last two both end
  // in kExitFailed and differ only in the text and in "link_failed".
  table += result.answered     ? RegisterValueText(result.bytes) + "\n"
           : result.linkFailed ? std::string(op_texts::kCheckLink) + "\n"
                               : "no answer\n";
  return result.answered ? kExitOk : kExitFailed;
}

int RunActionCommand(const Command& c, const OpContext& context, CliEvents& events, nlohmann::json& document,
                     std::string& table) {
  ActionTargetsRequest request;
  request.mode = MotionModeDigit(c.modeText);
  // Copies no more than the request can hold: surplus targets are dropped, and with fewer the
  // remaining ones keep the values the request starts with.
  std::copy_n(c.targets.begin(), std::min(c.targets.size(), request.targets.size()), request.targets.begin());
  request.globalSpeed = c.speed;
  request.globalForce = c.force;
  document["servo"] = c.servo;
  document["mode"] = request.mode;
  if (!ExecuteAction(context, c.servo, request, events)) return Refused(events, document, table);
  const std::vector<uint8_t> entries = ActionJointEntries(request);
  document["data"] = RegisterValueText(entries);
  table += "action sent to servo " + std::to_string(c.servo) + ": " + std::to_string(entries.size()) + " bytes\n";
  return kExitOk;
}

}  // namespace vornix::cli
