// Device scan duration on the simulated bench (bus-time model on) against its
// floor: the 400 ms pause plus, for each of the 255 IDs, the 1 ms wait and one send.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "servo/commands.h"
#include "transport/frame_bus.h"

namespace {

using Clock = std::chrono::steady_clock;

class SilentMessages : public vornix::MessageSink {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
};

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  QFile adapters(folder.filePath("Adapters.ini"));
  if (!adapters.open(QIODevice::WriteOnly)) return 1;
  adapters.write("[CAN-II]\nchannel=bench\n");
  adapters.close();

  vornix::FrameBus bus;
  SilentMessages messages;
  vornix::ChannelProviders channels;
  vornix::CVornixPCToolsDlg window({bus, messages, folder.path(), vornix::kTelemetryPort, &channels});
  window.Controls().As<QComboBox>(vornix::main_ids::kAdapterKind)->setEditText("CAN-II");
  window.OnConnect();
  if (bus.Connected.load() != 1) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }

  constexpr int kSends = 2000;
  const auto sendStart = Clock::now();
  for (int i = 0; i < kSends; ++i) bus.SendFrame(vornix::DeviceInfoQuery(200));  // nobody answers 200
  const double sendMs = MillisecondsSince(sendStart) / kSends;
  bus.Log().Clear();

  constexpr int kRuns = 3;
  double best = 1e9, total = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    window.ScanDevices();
    const double ms = MillisecondsSince(start);
    best = std::min(best, ms);
    total += ms;
    bus.Log().Clear();
  }
  const double floor = 400.0 + 255.0 * (1.0 + sendMs);
  std::printf("servos found: %d\n", window.Controls().As<QComboBox>(vornix::main_ids::kServoId)->count());
  std::printf("one send: %.4f ms\n", sendMs);
  std::printf("scan floor: %.1f ms (400 + 255 x (1 + send))\n", floor);
  std::printf("scan: best %.1f ms, mean %.1f ms over %d runs\n", best, total / kRuns, kRuns);
  std::printf("ratio to floor: best %.3f, mean %.3f (goal <= 1.05)\n", best / floor, total / kRuns / floor);
  window.OnRelease();
  return 0;
}
