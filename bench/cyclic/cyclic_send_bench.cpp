// Cyclic sending of the main window ("启动循环", timer 3) on the simulated
// bench over "CAN-II", at 10 ms and at 1 ms: the mean period and the jitter of
// the frames as the bench received them (its history's bus times).
// Usage: cyclic_send_bench [seconds per interval, default 60]
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "sim/bench_channel.h"
#include "sim/bench_channel_provider.h"
#include "transport/frame_bus.h"

namespace {

using namespace vornix;

// Makes the bench channel the window connects to and keeps sight of it.
class WatchedBench : public CanChannelProvider {
 public:
  // The caller owns the channel; the raw pointer kept here is valid only as long as that owner
  // keeps it. The static_cast is unchecked and relies on this provider making only BenchChannel
  // objects. A null result stays null, which main tests.
  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& argument) override {
    std::unique_ptr<CanChannel> made = provider_.Create(name, argument);
    channel = static_cast<sim::BenchChannel*>(made.get());
    return made;
  }
  sim::BenchChannel* channel = nullptr;

 private:
  sim::BenchChannelProvider provider_;
};

class CountingSink : public MessageSink {
 public:
  // Prints to stderr, apart from the figures on stdout, and returns at once. One message is enough
  // to make main exit with 1.
  void ShowMessage(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    ++count;
  }
  int count = 0;
};

struct Figures {
  size_t frames = 0;
  double meanUs = 0, p99JitterUs = 0, maxJitterUs = 0;
};

// Jitter is the distance of each gap between neighbouring frames from the set interval, early or
// late alike: at 10 ms, gaps of 9880 us and 10120 us both give 120 us. Below three frames only the
// frame count is filled in.
Figures Measure(const std::vector<sim::SimulatedBus::ReceivedFrame>& history, int intervalMs) {
  Figures f;
  f.frames = history.size();
  if (history.size() < 3) return f;
  std::vector<double> jitter;
  for (size_t i = 1; i < history.size(); ++i)
    jitter.push_back(std::fabs(double(history[i].atUs - history[i - 1].atUs) - intervalMs * 1000.0));
  // N frames span N - 1 periods: 6001 frames over 60 s give 60000000 / 6000 = 10000 us.
  f.meanUs = double(history.back().atUs - history.front().atUs) / double(history.size() - 1);
  std::sort(jitter.begin(), jitter.end());
  // With 6000 gaps this picks index 5940 of the sorted values.
  f.p99JitterUs = jitter[std::min(jitter.size() - 1, size_t(double(jitter.size()) * 0.99))];
  f.maxJitterUs = jitter.back();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Text that is no number reads as 0 and is raised to 1 second.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  QTemporaryDir folder;
  QFile adapters(folder.filePath("Adapters.ini"));
  if (!adapters.open(QIODevice::WriteOnly)) return 1;
  adapters.write("[CAN-II]\nchannel=bench\n");
  // Closing writes out the buffered text, so the adapter entry is on disk before the window gets
  // the folder.
  adapters.close();

  // The bus, the sink and the provider are declared before the window, which is given them, so
  // they are destroyed after it.
  FrameBus bus;
  CountingSink messages;
  WatchedBench bench;
  CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path(), kTelemetryPort, &bench, nullptr});
  window.Controls().As<QComboBox>(main_ids::kAdapterKind)->setEditText(QStringLiteral("CAN-II"));
  window.OnConnect();
  if (bus.Connected.load() != 1 || bench.channel == nullptr) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }
  window.Controls().SetText(1026, QStringLiteral("01 02 03 04"));  // row 0; "使用主ID" sends to servo 0

  std::printf("cyclic sending, %d s per interval, bench over CAN-II, times from the bench's history\n", seconds);
  for (int intervalMs : {10, 1}) {
    // Drops the frames of the previous interval; otherwise the pause between the two runs would
    // count as one huge gap.
    bench.channel->Bus().ClearHistory();
    window.Controls().SetText(1052, QString::number(intervalMs));
    // The same call starts and stops the cycle, so the two around the event loop must stay paired.
    window.ToggleCycle();
    QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    // The cyclic timer needs a running event loop; the single shot above ends it after the
    // measuring time.
    application.exec();
    window.ToggleCycle();
    const Figures f = Measure(bench.channel->Bus().History(), intervalMs);
    // Signed deviation in percent: a mean of 10005 us at 10 ms gives +0.05.
    const double error = (f.meanUs / (intervalMs * 1000.0) - 1.0) * 100.0;
    std::printf(
        "%2d ms: %zu frames, mean period %.2f us (%+.3f %%, goal within 0.1 %%), "
        "p99 jitter %.0f us%s, max %.0f us\n",
        intervalMs, f.frames, f.meanUs, error, f.p99JitterUs, intervalMs == 10 ? " (goal <= 250 us)" : "",
        f.maxJitterUs);
  }
  window.OnRelease();
  return messages.count == 0 ? 0 : 1;
}
