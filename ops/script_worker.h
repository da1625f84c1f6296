#pragma once
// The script worker's two loops, one per kind of script: text scripts wait
// with millisecond sleeps, recorded traces (PCAN, candump) are paced with a
// spinning wait. Both schedule against the run's start, so waits do not add
// up their overshoot, and both give up every wait as soon as `running` clears.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ops/script_run_state.h"
#include "transport/frame_bus.h"

namespace vornix {

class ScriptFile;
class TelemetryPublisher;

// What Stop uses to wake a sleeping worker.
struct ScriptWake {
  std::mutex lock;
  std::condition_variable condition;
  void Notify() {
    { std::lock_guard guard(lock); }
    condition.notify_all();
  }
};

struct ScriptWorkerContext {
  FrameBus& bus;
  ScriptRunState& state;
  const TelemetryPublisher* telemetry;
  ScriptWake& wake;
  std::atomic<uint64_t>& framesSent;     // the adapter took them
  std::atomic<uint64_t>& framesNotSent;  // refused, or not carried by the link
  std::string& notCarriedReason;         // the last frame the link did not carry; worker only
};

// Text scripts: log lines and command lines, to the selected servo by default.
void RunTextScript(const ScriptWorkerContext& context, ScriptFile& file);
// Traces and candump logs: every line at its recorded offset from the run's start.
void RunRecordedScript(const ScriptWorkerContext& context, ScriptFile& file, ScriptFamily family);

}  // namespace vornix
