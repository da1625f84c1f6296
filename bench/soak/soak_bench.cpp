// Soak: the main window connected over RS-485 to vornix-servo-bench on a
// pseudo-terminal, servos 1, 2 and 3 streaming status frames, for a set time.
// Every 30 s: resident memory, threads, CPU share since the last sample and
// the log view's lines (kept, and dropped by the clear at its line limit).
// At the end, the threads that the run started and did not end, by name,
// also once the thread pool's idle workers have had time to end.
//
//   soak_bench [seconds]   default 600; VORNIX_SOAK_SECONDS also sets it (3600 for an hour)
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/log_view.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

constexpr int kSampleMs = 30000;
constexpr int kPoolExpiryMs = 30000;    // QThreadPool's default expiryTimeout
constexpr int kPlotJugglerOnly = 1087;  // "仅plotjuggler": the stream request goes to every servo

struct Quiet : MessageSink {
  void ShowMessage(QWidget*, const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
};

long StatusField(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(name)) return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLong();
  return -1;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Thread names of this process, counted.
std::map<QString, int> ThreadNames() {
  std::map<QString, int> names;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (comm.open(QIODevice::ReadOnly)) ++names[QString::fromUtf8(comm.readAll()).trimmed()];
  }
  return names;
}

void PrintThreads(const char* when, const std::map<QString, int>& names) {
  std::printf("threads %s:", when);
  for (const auto& [name, count] : names) std::printf(" %s×%d", qPrintable(name), count);
  std::printf("\n");
}

int Run(int seconds) {
  const std::map<QString, int> atStart = ThreadNames();
  PrintThreads("at start", atStart);
  QProcess benchProgram;
  benchProgram.start(QStringLiteral(VORNIX_SERVO_BENCH), {QStringLiteral("--pty")});
  if (!benchProgram.waitForStarted(3000)) return std::printf("vornix-servo-bench did not start\n"), 1;
  for (int i = 0; i < 50 && !benchProgram.canReadLine(); ++i) benchProgram.waitForReadyRead(100);
  const QString pty = QString::fromUtf8(benchProgram.readLine()).trimmed();
  if (!pty.startsWith(QStringLiteral("/dev/"))) return std::printf("no pty from the bench: %s\n", qPrintable(pty)), 1;

  QTemporaryDir folder;
  FrameBus bus;
  Quiet messages;
  int status = 0;
  {
    CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path()});
    window.show();
    ControlTable& c = window.Controls();
    c.As<QComboBox>(kAdapterKind)->setEditText(QStringLiteral("485"));
    c.SetText(kSerialPort, pty);
    c.SetText(kBaud, QStringLiteral("921600"));
    window.OnConnect();
    if (bus.Connected.load() != 1) return std::printf("not connected: %s\n", qPrintable(window.Members().infoText)), 1;
    PrintThreads("connected", ThreadNames());
    c.SetChecked(kPlotJugglerOnly, true);
    window.ToggleAnglePrint();  // status stream on, to every servo

    auto* view = c.As<LogView>(kLogView);
    size_t dropped = 0, lastCount = 0;
    QTimer watchClears;  // the view clears itself at its limit: count what it held
    QObject::connect(&watchClears, &QTimer::timeout, [&] {
      if (view->LineCount() < lastCount) dropped += lastCount;
      lastCount = view->LineCount();
    });
    watchClears.start(50);

    QElapsedTimer wall;
    wall.start();
    double lastCpu = CpuSeconds();
    qint64 lastMs = 0;
    auto sample = [&] {
      const qint64 now = wall.elapsed();
      const double cpu = CpuSeconds();
      std::printf("%7.1f s  rss %6.1f MB  threads %3ld  cpu %5.1f %%  lines kept %9zu  dropped %9zu\n", now / 1000.0,
                  StatusField("VmRSS:") / 1024.0, StatusField("Threads:"),
                  now > lastMs ? 100.0 * (cpu - lastCpu) / ((now - lastMs) / 1000.0) : 0.0, view->LineCount(), dropped);
      std::fflush(stdout);
      lastCpu = cpu;
      lastMs = now;
    };
    sample();
    QTimer samples;
    QObject::connect(&samples, &QTimer::timeout, sample);
    samples.start(kSampleMs);
    QTimer::singleShot(seconds * 1000, [&] {
      sample();
      QApplication::quit();
    });
    QApplication::exec();
    window.ToggleAnglePrint();
    window.OnRelease();
    PrintThreads("released", ThreadNames());
    // Qt's global thread pool keeps an idle worker for 30 s (its expiry time).
    QTimer::singleShot(kPoolExpiryMs + 5000, [] { QApplication::quit(); });
    QApplication::exec();
    PrintThreads("35 s after release", ThreadNames());
    window.close();
    if (view->LineCount() + dropped == 0) status = std::printf("no frame was logged\n"), 1;
  }
  benchProgram.terminate();
  benchProgram.waitForFinished(3000);
  const std::map<QString, int> atEnd = ThreadNames();
  PrintThreads("at end", atEnd);
  for (const auto& [name, count] : atEnd) {
    const auto before = atStart.find(name);
    const int more = count - (before == atStart.end() ? 0 : before->second);
    if (more > 0) std::printf("started and not ended: %s×%d\n", qPrintable(name), more);
  }
  return status;
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int seconds = qEnvironmentVariableIntValue("VORNIX_SOAK_SECONDS");
  if (argc > 1) seconds = QString::fromLocal8Bit(argv[1]).toInt();
  if (seconds <= 0) seconds = 600;
  std::printf("soak: %d s, three servos streaming over RS-485 at 921600 baud\n", seconds);
  return vornix::Run(seconds);
}
