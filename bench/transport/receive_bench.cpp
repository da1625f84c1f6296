// Frames per second through AdapterReceive, the ring, the log line and
// LogBuffer, on one core; then the same with a window draining the
// notifications and flushing the log text into a view every 100 ms.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "dialogs/log_view.h"
#include "transport/frame_bus.h"
#include "transport/lm_usb_link.h"
#include "transport/receive_thread.h"
#include "transport/rx_notify.h"

namespace vornix {
namespace {

// A library that always has a frame, or, with a rate, that offers that many frames per second.
struct Flooding : lmusb::LmUsb {
  double rate = 0;
  long delivered = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  int Init_can(int, int, int, int, int, uint32_t*, uint32_t*) override { return 0; }
  int Can_send(uint8_t*, uint8_t*, uint8_t, uint8_t) override { return 0; }
  int Can_receive(uint8_t* id, uint8_t* data, uint8_t* format, uint8_t* length) override {
    if (rate > 0 && delivered >= rate * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
      return 0;
    ++delivered;
    id[0] = 0x05;
    id[1] = 0x01;
    for (int i = 0; i < 8; ++i) data[i] = uint8_t(i * 17);
    *format = 0;
    *length = 8;
    return 1;
  }
  int Quit_can() override { return 0; }
};

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ReceivePath() {
  FrameBus bus;
  LinkOptions options;
  Flooding library;
  LmUsbLink link(library, bus.Connected, options);
  bus.Connected = 1;
  constexpr int kFrames = 2000000;
  CanFrame buffer;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    if ((link.AdapterReceive(buffer) & 0xFF) == 1) bus.StoreReceived(buffer);
    if (i % 1000 == 999) bus.Log().TakeAll();  // what the log timer does, so memory stays bounded
  }
  const double s = Seconds(start);
  std::printf("receive path: %d frames in %.3f s = %.0f frames/s (max RSS %ld kB)\n", kFrames, s, kFrames / s,
              MaxRssKb());
}

struct Window : QObject {
  FrameBus& bus;
  LogView view;
  long lines = 0, notifications = 0;
  explicit Window(FrameBus& b) : bus(b) {}
  bool event(QEvent* e) override {
    if (e->type() != WM_RX_NOTIFY) return QObject::event(e);
    bus.RxNotifyHandled();
    ++notifications;
    FrameRecord record;
    while (bus.Receive().TakeOldest(record)) {
    }
    return true;
  }
  void Flush() {
    const std::string text = bus.Log().TakeAll();
    if (text.empty()) return;
    for (char c : text) lines += c == '\n';
    // What the log timer does: clear above the limit, append, follow the end.
    if (view.LineCount() > 2'000'000) view.Clear();
    view.AppendText(text);
    view.ScrollToBottom();
  }
};

// The log view cannot take frames as fast as a spinning library gives them, and
// nothing slows the receive thread: the offered rate is paced instead.
void EndToEnd(double offered) {
  FrameBus bus;
  LinkOptions options;
  Flooding library;
  library.rate = offered;
  LmUsbLink link(library, bus.Connected, options);
  Window window(bus);
  bus.SetNotifyTarget(&window);
  QTimer logTimer;
  QObject::connect(&logTimer, &QTimer::timeout, [&] { window.Flush(); });
  logTimer.start(100);
  bus.Connected = 1;
  ReceiveThread thread;
  thread.Start(bus, link);
  const auto start = std::chrono::steady_clock::now();
  library.start = start;
  QTimer::singleShot(3000, [&] {
    bus.Connected = 0;
    thread.Join();
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  window.Flush();
  const double s = Seconds(start);
  std::printf(
      "end to end, %.0f frames/s offered: %ld frames into the log view in %.3f s = %.0f frames/s, %ld notifications "
      "(max RSS %ld kB)\n",
      offered, window.lines, s, window.lines / s, window.notifications, MaxRssKb());
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  vornix::ReceivePath();
  for (double offered : {10000.0, 50000.0, 100000.0, 300000.0}) vornix::EndToEnd(offered);
  return 0;
}
