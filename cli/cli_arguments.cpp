/*
 * Turns the argument vector into an Invocation, or into the exit status the run ends with at once.
 * ParseArguments binds CLI11 options straight to the fields of the invocation it returns, so the
 * parse fills them and checks single values as it goes. Rules that span several options, or need
 * words joined first, run after the parse and throw the same CLI11 errors, so one catch block
 * answers both kinds. The bench option and the question of JSON output are settled on the raw
 * arguments before the parse.
 */
#include "cli/cli_arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "app/version.h"
#include "cli/cli_document.h"
#include "cli/cli_frames.h"
#include "cli/finite_number.h"
#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/frames.h"

namespace vornix::cli {
namespace {

// "--bench" alone and "--bench=FILE" name the simulated bench; CLI11 would
// take the word after a bare "--bench" as its file, so the two are read here.
std::vector<std::string> TakeBenchOption(const std::vector<std::string>& args, std::optional<std::string>& bench) {
  // Options are matched by their text at any position, and the last one given wins. For
  // --bench=a.ini scan, bench becomes a.ini and rest holds only scan; without the option bench
  // stays as it was.
  std::vector<std::string> rest;
  for (const std::string& arg : args) {
    if (arg == "--bench") {
      bench = std::string();
    } else if (arg.rfind("--bench=", 0) == 0) {
      bench = arg.substr(8);
    } else {
      rest.push_back(arg);
    }
  }
  std::reverse(rest.begin(), rest.end());  // CLI11 takes its arguments last first
  return rest;
}

// A field's range as a check: a number beyond it exits with the usage status,
// naming the field, before any frame.
CLI::Range InRange(const vornix::FieldRange& range) { return CLI::Range(range.lowest, range.highest); }

// --json decides the form of a usage error too, which may come before CLI11 reaches it.
bool AskedForJson(const std::vector<std::string>& args) {
  // Looks for the exact word wherever it stands, so a parse that stops at an earlier argument
  // still gets its error as a document.
  return std::find(args.begin(), args.end(), "--json") != args.end();
}

// The command the arguments reached last, whose usage line a usage error shows.
const CLI::App* ReachedCommand(const CLI::App& app) {
  // get_subcommands() lists the subcommands the parse has already entered. For reg read this goes
  // from the app to reg to read; with none entered the app itself is returned, so the result is
  // not null.
  const CLI::App* reached = &app;
  while (!reached->get_subcommands().empty()) reached = reached->get_subcommands().front();
  return reached;
}

std::string UsageLine(const CLI::App* command) {
  // Built from the leaf upwards, each parent put in front: read, then reg read, then vornix-cli
  // reg read.
  std::string path;
  for (const CLI::App* at = command; at != nullptr; at = at->get_parent())
    path = at->get_name() + (path.empty() ? "" : " " + path);
  std::string line = CLI::Formatter().make_usage(command, path);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// A usage error: what is wrong and the command's usage line on stderr, or the
// document with --json; exit status 2.
int UsageError(const CLI::App& app, const CLI::Error& error, bool json, std::ostream& out, std::ostream& err) {
  const CLI::App* command = ReachedCommand(app);
  const std::string usage = UsageLine(command);
  if (json) {
    // Empty while no command was reached. For an error inside reg write it is write, the innermost
    // name, whereas a run that parses is named reg.
    const std::string name = command == &app ? std::string() : command->get_name();
    out << CompletedDocument({{"command", name}, {"usage", usage}}, kExitUsage, error.what()).dump() << "\n";
  }
  // Written in both forms: --json adds the document on out and does not replace this text.
  err << "vornix-cli: " << error.what() << "\n" << usage << "\nRun with --help for more information.\n";
  return kExitUsage;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // CLI11 keeps references to the bound variables and writes them during the parse, so the
  // invocation and the vectors below must outlive it and not be moved before it ends.
  Invocation invocation;
  LinkOptions& link = invocation.link;
  Command& command = invocation.command;
  Output& output = invocation.output;
  std::vector<std::string> data;
  std::vector<std::string> upgradeArgs;

  CLI::App app{"vornix-cli: find, configure, upgrade and watch the servos of a bus without the window.\n"
               "Exit status: 0 success, 1 the operation failed, 2 usage, 3 adapter not opened, 4 file problem, "
               "130 interrupted."};
  app.name("vornix-cli");
  app.set_help_all_flag("--help-all", "Help for every command");
  app.set_version_flag("--version", std::string("vornix-cli ") + vornix::kVersion, "The program's version");
  // Exactly one command, so after a parse that succeeds the list of reached commands has a front
  // element.
  app.require_subcommand(1);
  // CLI11 copies this setting into a subcommand when it is added, so it has to be set before the
  // first add_subcommand.
  app.fallthrough();  // the connection and output options may also follow the command
  // A check returns an empty string for a good value and the error text for a bad one. The value
  // stays as typed here and becomes the box text at the end.
  app.add_option("--adapter", link.adapter, "Adapter kind: " + AdapterAliases() + ", or the window's text")
      ->check([](const std::string& name) {
        return AdapterKindFromName(name) ? std::string() : "unknown adapter kind: " + name;
      })
      ->capture_default_str();
  app.add_option("--channel", link.channel, "What answers a CAN kind: socketcan:IFACE or bench[:FILE]");
  app.footer("--bench, --bench=FILE: run on the in-process simulated bench (with a bench file)");
  app.add_option("--port", link.port, "Serial port of \"485\" (a name that is not a path opens under /dev/)");
  app.add_option("--baud", link.baud, "The baud value, as in the window (CAN FD data rate, serial rate)");
  app.add_flag("--fd", link.fd, "CAN FD (\"CANFD\")");
  app.add_flag("--json", output.json, "One JSON document on stdout (JSON lines for a stream)");

  app.add_subcommand("scan", "Query IDs 1..255 and list the servos that answer");
  CLI::App* setId = app.add_subcommand("set-id", "Give a servo a new bus ID (1..254), then scan");
  using namespace vornix::field_range;
  setId->add_option("OLD", command.servo, "The servo's ID now")->required()->check(InRange(kCommandServo));
  setId->add_option("NEW", command.newId, "The new ID")->required()->check(CLI::Range(1, 254));
  CLI::App* factory = app.add_subcommand("factory", "Save or restore a servo's factory settings");
  factory->add_option("ACTION", command.action, "save or restore")->required()->check(CLI::IsMember({"save", "restore"}));
  factory->add_option("ID", command.servo, "The servo")->required()->check(InRange(kCommandServo));
  CLI::App* restart = app.add_subcommand("restart", "Restart a servo");
  restart->add_option("ID", command.servo, "The servo")->required()->check(InRange(kCommandServo));
  CLI::App* spin = app.add_subcommand("spin", "Turn a servo forward or in reverse, or stop it");
  // 0 has to pass here because the direction is not known yet; 0 with forward or reverse is
  // refused after the parse.
  spin->add_option("ID", command.servo, "The servo (0, every servo, only to stop)")
      ->required()
      ->check(CLI::Range(0, 255));
  spin->add_option("DIRECTION", command.action, "forward, reverse or stop")
      ->required()
      ->check(CLI::IsMember({"forward", "reverse", "stop"}));
  CLI::App* stopAll = app.add_subcommand("stop-all", "Speed stop and stream off to every servo a scan lists (or to IDS)");
  stopAll->add_option("IDS", command.servos, "The servos, instead of a scan")->check(CLI::Range(0, 255));
  CLI::App* upgrade = app.add_subcommand("upgrade", "Upgrade a servo's firmware: upgrade ID FILE, or upgrade --all FILE");
  upgrade->add_flag("--all", command.all, "Every servo a scan lists, one after the other");
  upgrade->add_flag("--parallel", command.parallel, "With --all: every listed servo at the same time (\"同时升级\")");
  upgrade->add_flag("--register-frames", command.registerFrames, "CAN FD register frames (\"KW_CANFD\")");
  // Either one word or two get through; whether that number fits --all, and whether ID is a number
  // in range, is settled after the parse.
  upgrade->add_option("ARGS", upgradeArgs, "ID FILE, or FILE with --all")->required()->expected(1, 2);
  CLI::App* stream = app.add_subcommand("stream", "A servo's decoded status stream as JSON lines");
  stream->add_option("ID", command.servo, "The servo")->required()->check(InRange(kCommandServo));
  // A NaN is neither below the lowest nor above the highest bound, so the range alone cannot be
  // relied on to refuse it; the finite check comes first.
  stream->add_option("SECONDS", command.seconds, "How long")
      ->required()
      ->check(kFiniteNumber)
      ->check(CLI::Range(0.0, 86400.0));
  stream->add_flag("--plotjuggler", command.plotJuggler,
                   "Also publish each record to PlotJuggler (UDP 127.0.0.1:9870), as the window does");
  CLI::App* test = app.add_subcommand("test", "One-key production test: rotation, both locks; exit 0 only on a pass");
  test->add_option("ID", command.servo, "The servo")->required()->check(InRange(kCommandServo));
  test->add_option("--report", command.file, "Append the unit's line to this CSV file")
      ->check([](const std::string& path) { return path.empty() ? std::string("the report path is empty") : ""; });
  test->add_option("--serial", command.serial, "The unit's serial number, for its report line");
  test->add_option("--operator", command.operatorName, "Who tests, for the report line");
  test->add_option("--station", command.station, "Where it is tested (test bench, line), for the report line");
  test->add_option("--expect-id", command.expectedId, "The ID the unit must have")->check(CLI::Range(0, 255));
  test->add_option("--expect-version", command.expectedVersion, "The identity text the unit must report");
  CLI::App* send = app.add_subcommand("send", "Send one raw frame");
  // Its upper limit depends on --extended, which may follow it, so it is checked after the parse.
  send->add_option("ID", command.identifier, "Identifier (decimal, or hex with 0x)")->required();
  send->add_option("DATA", data, "Data bytes in hex as a manual row reads them: \"a6 f4 01\" or a6f401, at most 11")
      ->required();
  send->add_flag("--extended", command.extended, "29-bit identifier");
  RegisterMitCommands(app, command);
  // Register rows and action rows.
  std::vector<std::string> value;
  CLI::App* reg = app.add_subcommand("reg", "Read or write a register of a servo (servo 0..127)");
  reg->require_subcommand(1);
  CLI::App* regRead = reg->add_subcommand("read", "reg read ID REG SUB: show the register's bytes");
  CLI::App* regWrite = reg->add_subcommand("write", "reg write ID REG SUB VALUE: write hex bytes, at most 64");
  // Both commands share the same fields; that works because reg takes exactly one of them.
  for (CLI::App* sub : {regRead, regWrite}) {
    sub->add_option("ID", command.servo, "The servo")->required()->check(InRange(kRegisterServo));
    sub->add_option("REG", command.reg, "Register number")->required()->check(InRange(kRegister));
    sub->add_option("SUB", command.sub, "Sub-index")->required()->check(InRange(kSubIndex));
  }
  regWrite->add_option("VALUE", value, "Hex bytes: \"01 02\" or 0102")->required();
  CLI::App* action = app.add_subcommand("action", "Send six joint targets in a motion mode (register 20)");
  action->add_option("ID", command.servo, "The servo")->required()->check(InRange(kRegisterServo));
  action->add_option("MODE", command.modeText, "Motion mode: its first digit, 0..5 (6..9 send no entries)")
      ->required()
      ->check([](const std::string& mode) {
        // Without a digit the window's box would send mode 0: a mistyped mode is no mode.
        return mode.find_first_of("0123456789") != std::string::npos ? std::string()
                                                                       : "MODE needs the mode's digit: " + mode;
      });
  action->add_option("TARGETS", command.targets, "The six joint targets, 0..65535")
      ->required()
      ->expected(6)
      ->check(InRange(kActionValue));
  action->add_option("--speed", command.speed, "Global speed (mode 5)")
      ->capture_default_str()
      ->check(InRange(kActionValue));
  action->add_option("--force", command.force, "Global force or current (modes 3..5)")
      ->capture_default_str()
      ->check(InRange(kActionValue));

  CLI::App* replay = app.add_subcommand("replay", "Replay a command script: a text script, a PCAN trace (.trc) or a candump log");
  replay->add_option("FILE", command.file, "The script")->required();
  replay->add_flag("--loop", command.loop, "Start again at the end of the file, until interrupted");
  // As the window starts: send-only simulation, SimulationMode on and off around a trace.
  replay->add_flag("--simulation", command.simulation,
                   "Send-only simulation mode (\"仅下发仿真\"): SimulationMode frames around a trace (the default)");
  replay->add_flag("--full-simulation", command.fullSimulation,
                   "Full simulation mode (\"全仿真\"): no SimulationMode frames around a trace");
  replay->add_flag("--dry-run", command.dryRun, "Print what each line yields; send nothing, open no adapter");
  // Set before the option is added, since capture_default_str copies the value held at that moment
  // into the help. Commands with a required ID bound to this field overwrite it.
  command.servo = 1;
  replay->add_option("--servo", command.servo, "The selected servo: text lines without an identifier go to it")
      ->check(CLI::Range(1, 255))
      ->capture_default_str();
  replay->add_option("--interval", command.interval, "Milliseconds between lines without a delay (1..1000)")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();

  std::vector<std::string> args = TakeBenchOption(arguments, link.bench);
  const bool jsonAsked = AskedForJson(args);  // parsing consumes the arguments
  try {
    app.parse(args);
    command.name = app.get_subcommands().front()->get_name();
    if (upgrade->parsed()) {
      // upgrade 7 fw.bin needs two words and upgrade --all fw.bin one. This count comes first, as
      // the lines below take the first word as ID and the last as FILE.
      if (upgradeArgs.size() != (command.all ? 1u : 2u))
        throw CLI::ValidationError("upgrade", command.all ? "--all takes FILE only" : "needs ID and FILE");
      if (!command.all && !CLI::detail::lexical_cast(upgradeArgs[0], command.servo))
        throw CLI::ValidationError("ID", "not a number: " + upgradeArgs[0]);
      if (!command.all && !kCommandServo.Holds(command.servo))
        throw CLI::ValidationError("ID", "Value " + upgradeArgs[0] + " not in range 1 to 255");
      command.file = upgradeArgs.back();
      if (command.parallel && !command.all) throw CLI::ValidationError("--parallel", "needs --all");
      // Checked here, before a frame: the register frames are CAN FD frames.
      if (command.registerFrames && !link.fd)
        throw CLI::ValidationError("--register-frames", "needs a CAN FD link (--fd)");
    }
    if (send->parsed()) {
      std::string joined;
      // A space after each word keeps them apart, so the words a6 f4 01 give the same text as the
      // quoted form apart from the trailing space.
      for (const std::string& part : data) joined += part + " ";
      const std::optional<std::vector<uint8_t>> bytes = WholeHexBytes(joined, vornix::op_policy::kManualRowBytes);
      if (!bytes) throw CLI::ValidationError("DATA", "hex bytes, at most 11");
      // 11 bits for the standard format, 29 for the extended one: 0x800 is refused alone and
      // accepted with --extended.
      if (command.identifier > (command.extended ? 0x1FFFFFFFu : 0x7FFu))
        throw CLI::ValidationError("ID", "too large for its format");
      command.data = *bytes;
    }
    if (regWrite->parsed()) {
      std::string joined;
      for (const std::string& part : value) joined += part + " ";
      // Only tests the text; the decoded bytes are dropped, and the joined text is what the
      // command carries on.
      if (!WholeHexBytes(joined, vornix::op_policy::kRegisterValueBytes))
        throw CLI::ValidationError("VALUE", "hex bytes, at most 64");
      command.value = joined;
    }
    if (reg->parsed()) command.action = reg->get_subcommands().front()->get_name();
    if (spin->parsed() && command.servo == vornix::kAllServos && command.action != "stop")
      throw CLI::ValidationError("ID", vornix::op_texts::kPickAServo);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports help and version by throwing as well, with exit code 0; app.exit prints the
    // text and returns that code.
    if (e.get_exit_code() == 0) return {std::nullopt, app.exit(e, out, err)};  // --help, --version
    // The app still knows the commands entered, also when one of the checks above threw, so the
    // usage line fits the command.
    return {std::nullopt, UsageError(app, e, jsonAsked, out, err)};
  }
  // The option's check runs only on a value that was typed, so the default in LinkOptions must
  // also be a name AdapterKindFromName knows; otherwise there is nothing to dereference.
  link.adapter = *AdapterKindFromName(link.adapter);
  return {std::move(invocation), kExitOk};

}

}  // namespace vornix::cli
