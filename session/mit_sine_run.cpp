#include "session/mit_sine_run.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace vornix {

MitSineStart MitSineRun::Start(const MitSineSettings& settings, MitSineObserver observer, std::function<void()> ended) {
  if (running_.load()) return MitSineStart::AlreadyRunning;
  Finish();  // the last run has ended: its thread only remains to be collected
  if (CheckMitSine(settings)) return MitSineStart::Refused;
  if (!session_.BeginSequence(settings.servo)) return MitSineStart::Busy;
  holdsSlot_ = true;
  session_.OnCancel([this] { End(); });
  result_ = {};
  running_.store(true);
  try {
    // The context carries the sequence's cancel: it wakes the run's waits.
    thread_ = std::thread(
        [this, context = session_.Operation(), settings, observer = std::move(observer), ended = std::move(ended)] {
          // One step above normal where the system allows it; silently left otherwise.
          setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -1);
          result_ = RunMitSine(context, settings, options_, observer);
          running_.store(false);
          if (ended) ended();
        });
  } catch (const std::system_error&) {
    running_.store(false);
    End();
    return MitSineStart::ThreadFailed;
  }
  return MitSineStart::Started;
}

void MitSineRun::Finish() {
  if (holdsSlot_ && !running_.load()) End();
}

void MitSineRun::Stop() {
  // The session's cancel wakes the run and, through End, waits for it.
  if (holdsSlot_) session_.CancelSequence();
}

void MitSineRun::End() {
  if (thread_.joinable()) thread_.join();
  if (!std::exchange(holdsSlot_, false)) return;
  session_.EndSequence();
}

}  // namespace vornix
