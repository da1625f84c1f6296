#include "cli/cli_replay.h"

#include "ops/script_replay.h"
#include "transport/frame_bus.h"

namespace vornix::cli {
namespace {

const char* FamilyName(ScriptFamily family) {
  switch (family) {
    case ScriptFamily::Trace:
      return "trace";
    case ScriptFamily::Candump:
      return "candump";
    case ScriptFamily::Text:
      break;
  }
  return "text";
}

}  // namespace

int RunReplay(const Command& c, FrameBus& bus, const std::atomic<bool>& cancel, OpEvents& events,
              nlohmann::json& document, std::string& table) {
  ScriptRunState state;
  state.looping = c.loop;
  state.sendOnlySimulation = c.simulation;
  ScriptReplay replay(bus, state);
  // Nobody shows the log text here: it is let go as the run writes it.
  const ScriptStart start =
      RunScriptReplay(replay, {c.servo, c.file, c.interval, {}}, events, cancel, [&bus] { bus.Log().TakeAll(); });
  document["file"] = c.file;
  document["servo"] = c.servo;
  if (start != ScriptStart::Started) {
    if (start == ScriptStart::EmptyFile) {
      document["messages"] = {state.CounterText()};
      table += state.CounterText() + "\n";
    }
    return start == ScriptStart::OpenFailed || start == ScriptStart::EmptyFile ? kExitFile : kExitFailed;
  }
  document["family"] = FamilyName(state.family.load());
  document["lines"] = state.totalLines.load();
  document["frames_sent"] = replay.FramesSent();
  document["loop"] = c.loop;
  document["simulation"] = c.simulation;
  table += std::string("replayed ") + FamilyName(state.family.load()) +
           " script: " + std::to_string(state.totalLines.load()) + " lines, " + std::to_string(replay.FramesSent()) +
           " frames sent\n";
  return kExitOk;
}

}  // namespace vornix::cli
