/*
 * Declares the "mit" and "joint" subcommands and runs them. RegisterMitCommands binds the options
 * to fields of the shared Command, parsing fills them, and RunMitCommand later turns them into
 * frames. Input is checked before the first frame is sent, so a usage error leaves the servos
 * untouched. After sending, the same values are written to the JSON document and the text table.
 */
#include "cli/cli_mit.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "cli/cli_command.h"
#include "cli/finite_number.h"
#include "ops/field_ranges.h"
#include "ops/joint_angles.h"
#include "ops/mit_command.h"
#include "ops/servo_commands.h"
#include "ops/op_texts.h"

namespace vornix::cli {
namespace {

using nlohmann::json;

// The order is that of the channel indexes: a.targets, MitChannels and the help texts are all
// indexed alike, so a change here must be made in each of them.
constexpr const char* kChannelNames[kMitChannels] = {"p", "v", "t", "kp", "kd"};

// "p:-6.28:6.28" into the channel's range; false when it does not read so.
bool ApplyRange(const std::string& text, MitChannels& channels) {
  // When there is no first colon the second search starts at npos and finds nothing; npos + 1
  // would wrap to 0 and search from the start. In "p:-6.28:6.28" the colons are at 1 and 7, which
  // leaves "-6.28" and "6.28" as the limits.
  const size_t first = text.find(':'), second = text.find(':', first == std::string::npos ? first : first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  const std::string name = text.substr(0, first);
  for (int i = 0; i < kMitChannels; ++i) {
    if (name != kChannelNames[i]) continue;
    float low = 0, high = 0;
    // Both limits must read as finite numbers before either is stored, so a bad text leaves the
    // channel as it was. Whether low lies below high is not checked here; NormalizeMitChannels
    // deals with that.
    if (!CLI::detail::lexical_cast(text.substr(first + 1, second - first - 1), low) ||
        !CLI::detail::lexical_cast(text.substr(second + 1), high) || !std::isfinite(low) || !std::isfinite(high))
      return false;
    channels[i].minimum = low;
    channels[i].maximum = high;
    return true;
  }
  return false;
}

// Returns the status so that a caller can report and leave in one statement.
int Usage(const std::string& why) {
  std::cerr << "vornix-cli: " << why << "\n";
  return kExitUsage;
}

// Builds the setpoint in layers: default channels, then the ranges given, then the targets given.
// When a channel is named by two ranges, the later one holds.
int Move(const Command& c, const OpContext& context, json& document, std::string& table) {
  const MitArguments& a = c.mit;
  MitChannels channels = DefaultMitChannels();
  for (const std::string& range : a.ranges)
    if (!ApplyRange(range, channels))
      return Usage("--range takes CHANNEL:MIN:MAX, CHANNEL one of p v t kp kd: " + range);
  for (int i = 0; i < kMitChannels; ++i) {
    // A target that was not given is distinct from one given as 0; the channel then keeps its
    // default target.
    if (!a.targets[i]) continue;
    // The dialog's edits read no infinity or NaN as a number; a clamp would send one as a limit.
    if (!std::isfinite(*a.targets[i])) return Usage(std::string("--") + kChannelNames[i] + ": not a finite number");
    channels[i].target = *a.targets[i];
  }
  // As the dialog's "运动" does: inverted ranges raised, targets clamped into them.
  NormalizeMitChannels(channels);
  // Must follow the normalising, since the frame is built from the clamped targets. The 2π limit
  // is on unless --no-2pi was given.
  const std::optional<MitBytes> bytes = EncodeMitCommand(channels, !a.noTwoPiLimit);
  if (!bytes) return Usage("a setpoint that is not a number");
  SendMitBytes(context, c.servo, *bytes);
  json targets = json::object();
  // Reports the targets after clamping, not as typed: with the range p:-6.28:6.28, a target of 10
  // for p shows as about 6.28.
  for (int i = 0; i < kMitChannels; ++i) targets[kChannelNames[i]] = channels[i].target;
  document["targets"] = targets;
  document["frame"] = MitCommandText(*bytes);
  table += "mit move sent to servo " + std::to_string(c.servo) + ": " + MitCommandText(*bytes) + "\n";
  return kExitOk;
}

int Mit(const Command& c, const OpContext& context, json& document, std::string& table) {
  const MitArguments& a = c.mit;
  document["servo"] = c.servo;
  document["action"] = a.action;
  if (a.action == "move") return Move(c, context, document, table);
  // Enter is the starting choice and the other actions replace it. This relies on the parser
  // admitting no action beyond the four, as any other text would be sent as enter.
  MitBytes bytes = MitEnterMotorBytes();
  if (a.action == "exit") bytes = MitExitMotorBytes();
  if (a.action == "zero") {
    // The position goes into the frame as a 16-bit code; a value that has none ends the command
    // before anything is sent.
    const std::optional<uint16_t> code = MitPositionCode(a.position);
    if (!code) return Usage(op_texts::kValueCannotBeEncoded);
    bytes = MitForcedPositionBytes(*code);
    document["position"] = a.position;
  }
  SendMitBytes(context, c.servo, bytes);
  document["frame"] = MitCommandText(bytes);
  table += "mit " + a.action + " sent to servo " + std::to_string(c.servo) + ": " + MitCommandText(bytes) + "\n";
  return kExitOk;
}

int Joint(const Command& c, const OpContext& context, json& document, std::string& table) {
  const MitArguments& a = c.mit;
  const std::array<float, kLegJoints> angles = {a.angles[0], a.angles[1], a.angles[2]};
  const AngleUnit unit = a.radians ? AngleUnit::Radians : AngleUnit::Degrees;
  // The index found counts from 0 while the joints are named from A1, so index 2 is reported as
  // A3.
  if (const std::optional<int> bad = FirstBadJointAngle(angles, unit))
    return Usage(std::string(op_texts::kValueCannotBeEncoded) + " A" + std::to_string(*bad + 1));
  SetLegAngles(context, angles, unit, c.servo);
  json joints = json::array();
  for (int k = 0; k < kLegJoints; ++k) {
    // Joint k belongs to servo ID + k: with ID 5 the angles go to 5, 6 and 7. The code is
    // dereferenced without a test because the angles passed FirstBadJointAngle above.
    joints.push_back({{"servo", c.servo + k}, {"angle", angles[k]}, {"code", *JointAngleCode(angles[k], unit)}});
    table += "joint " + std::to_string(c.servo + k) + ": " + std::to_string(angles[k]) + "\n";
  }
  document["first_servo"] = c.servo;
  document["unit"] = a.radians ? "rad" : "deg";
  document["joints"] = joints;
  return kExitOk;
}

}  // namespace

// The options keep references to the fields of command, so it must outlive the parsing. Both
// subcommands write the same servo field, which works because a run executes just one command.
void RegisterMitCommands(CLI::App& app, Command& command) {
  MitArguments& a = command.mit;
  CLI::App* mit =
      app.add_subcommand("mit", "MIT protocol frames: enter or leave motor mode, set a zero, send a setpoint");
  mit->add_option("ACTION", a.action, "enter, exit, zero or move")
      ->required()
      ->check(CLI::IsMember({"enter", "exit", "zero", "move"}));
  mit->add_option("ID", command.servo, "The servo")
      ->required()
      ->check(CLI::Range(field_range::kMitServo.lowest, field_range::kMitServo.highest));
  mit->add_option("POSITION", a.position, "zero: the position (rad) the servo takes as its own; default 0")
      ->check(kFiniteNumber);
  const char* help[kMitChannels] = {"move: position target (rad)", "move: velocity target (rad/s)",
                                    "move: torque target (Nm)", "move: stiffness target (N.m/rad)",
                                    "move: damping target (N.m.s/rad)"};
  for (int i = 0; i < kMitChannels; ++i)
    mit->add_option(std::string("--") + kChannelNames[i], a.targets[i], help[i])->check(kFiniteNumber);
  // The parser takes these as plain text; their form is checked by ApplyRange when the move runs.
  mit->add_option("--range", a.ranges,
                  "move: CHANNEL:MIN:MAX instead of the defaults p:-12.56637:12.56637, v:-30:30, t:-30:30, "
                  "kp:0:500, kd:0:100");
  mit->add_flag("--no-2pi", a.noTwoPiLimit, "move: no ±2π limit on the position target");

  CLI::App* joint = app.add_subcommand(
      "joint", "A leg's three joint angles: MIT exit to every servo, then A1 to ID, A2 to ID+1, A3 to ID+2");
  // The upper bound leaves room for the two servos that follow: 251 as the first makes 253 the
  // last.
  joint->add_option("ID", command.servo, "The first joint's servo (the quadruped dialog uses 1); 1..251")
      ->required()
      ->check(CLI::Range(field_range::kLegFirstServo.lowest, field_range::kLegFirstServo.highest));
  joint->add_option("ANGLES", a.angles, "A1 A2 A3, degrees unless --radians")
      ->required()
      ->expected(3)
      ->check(kFiniteNumber);
  joint->add_flag("--radians", a.radians, "The angles are in radians");
}

// Every name other than "mit" runs as "joint", so the caller must pass only these two.
int RunMitCommand(const Command& command, const OpContext& context, json& document, std::string& table) {
  return command.name == "mit" ? Mit(command, context, document, table) : Joint(command, context, document, table);
}

}  // namespace vornix::cli
