#pragma once
// The script worker's two loops, one per kind of script: text scripts wait
// with millisecond sleeps, recorded traces (PCAN, candump) are paced with a
// spinning wait. Both schedule against the run's start, so waits do not add
// up their overshoot, and both give up every wait as soon as the run's
// cancel is set; after it no frame goes out.

#include <atomic>
#include <cstdint>

#include "ops/script_run_state.h"
#include "transport/cancel_token.h"
#include "transport/frame_bus.h"

namespace vornix {

class ScriptFile;
class TelemetryPublisher;

struct ScriptWorkerContext {
  FrameBus& bus;
  ScriptRunState& state;
  const TelemetryPublisher* telemetry;
  const CancelToken& cancel;             // the run's: it wakes every wait
  std::atomic<uint64_t>& framesSent;     // the adapter took them
  std::atomic<uint64_t>& framesNotSent;  // refused, or not carried by the link
};

// Text scripts: log lines and command lines, to the selected servo by default.
void RunTextScript(const ScriptWorkerContext& context, ScriptFile& file);
// Traces and candump logs: every line at its recorded offset from the run's start.
void RunRecordedScript(const ScriptWorkerContext& context, ScriptFile& file, ScriptFamily family);

}  // namespace vornix
