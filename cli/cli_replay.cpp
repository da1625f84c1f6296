/*
 * Replays a script file through the session and reports how it went. The options go into a shared
 * state object, RunScript drives the sequence to its end, and the counts are then read back from
 * that state and from the sequence's replay. A run that did not start leaves early with a shorter
 * document.
 */
#include "cli/cli_replay.h"

#include "session/script_run_sequence.h"
#include "transport/frame_bus.h"

namespace vornix::cli {

int RunReplay(const Command& c, ServoSession& session, const CancelToken& cancel, OpEvents& events,
              nlohmann::json& document, std::string& table) {
  ScriptRunState state;
  state.looping = c.loop;
  state.sendOnlySimulation = !c.fullSimulation;
  ScriptRunSequence run(session, state);
  const ScriptReplay& replay = run.Replay();
  FrameBus& bus = session.Bus();
  // Nobody shows the log text here: it is let go as the run writes it.
  const ScriptStart start =
      RunScript(run, {c.servo, c.file, c.interval, {}}, events, cancel, [&bus] { bus.Log().TakeAll(); });
  document["file"] = c.file;
  document["servo"] = c.servo;
  if (start != ScriptStart::Started) {
    // For these two causes the state's counter text serves as the message; other failed starts add
    // no message here.
    if (start == ScriptStart::EmptyFile || start == ScriptStart::NoFrame) {
      document["messages"] = {state.CounterText()};
      table += state.CounterText() + "\n";
    }
    // A script that cannot be opened or holds nothing to send is a file error; other failed starts
    // count as a failed command.
    const bool fileProblem =
        start == ScriptStart::OpenFailed || start == ScriptStart::EmptyFile || start == ScriptStart::NoFrame;
    return fileProblem ? kExitFile : kExitFailed;
  }
  document["family"] = ScriptFamilyName(state.family.load());
  document["lines"] = state.totalLines.load();
  document["frames_sent"] = replay.FramesSent();
  document["unreadable_lines"] = state.unreadableLines.load();
  document["counter"] = state.CounterText();
  document["loop"] = c.loop;
  document["simulation"] = !c.fullSimulation;
  table += std::string("replayed ") + ScriptFamilyName(state.family.load()) +
           " script: " + std::to_string(state.totalLines.load()) + " lines, " + std::to_string(replay.FramesSent()) +
           " frames sent, " + std::to_string(state.unreadableLines.load()) + " lines unreadable\n";
  return kExitOk;
}

}  // namespace vornix::cli
