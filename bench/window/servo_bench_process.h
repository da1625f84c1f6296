#pragma once
// vornix-servo-bench as a separate program on a pseudo-terminal, and the main
// window connected to it over "485": the simulated servos then run in their
// own process, and what this process spends is the tool's alone.

#include <sys/types.h>

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "bench/window/bench_window_setup.h"
#include "bench/window/thread_cpu.h"
#include "dialogs/control_table.h"
#include "transport/frame_bus.h"

namespace vornix {

class ServoBenchProcess {
 public:
  // `benchText` is a bench file (servos, rates); empty when it could not start.
  explicit ServoBenchProcess(const QString& benchText) {
    QFile file(folder_.filePath(QStringLiteral("bench.txt")));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(benchText.toUtf8());
    file.close();
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(QStringLiteral(VORNIX_SERVO_BENCH),
                   {QStringLiteral("--pty"), QStringLiteral("--config"), file.fileName()});
    if (!program_.waitForStarted(3000)) return;
    for (int i = 0; i < 50 && !program_.canReadLine(); ++i) program_.waitForReadyRead(100);
    const QString line = QString::fromUtf8(program_.readLine()).trimmed();
    if (line.startsWith(QStringLiteral("/dev/"))) pty_ = line;
  }
  ~ServoBenchProcess() {
    program_.terminate();
    if (!program_.waitForFinished(3000)) program_.kill();
  }

  const QString& Pty() const { return pty_; }
  pid_t Pid() const { return pid_t(program_.processId()); }

 private:
  QTemporaryDir folder_;
  QProcess program_;
  QString pty_;
};

// The real main window (offscreen) connected to its own servo bench process;
// exits the program when the bench did not start or the connect failed.
class ServoBenchWindow {
 public:
  ServoBenchWindow(const QString& benchText, uint16_t telemetryPort) : servos_(benchText) {
    if (servos_.Pty().isEmpty()) std::printf("vornix-servo-bench gave no pty\n"), std::exit(1);
    window_ = std::make_unique<CVornixPCToolsDlg>(MainWindowContext{bus_, messages_, folder_.path(), telemetryPort});
    window_->show();
    const std::set<pid_t> before = ThreadIds();
    ControlTable& c = window_->Controls();
    c.As<QComboBox>(main_ids::kAdapterKind)->setEditText(QStringLiteral("485"));
    c.SetText(main_ids::kSerialPort, servos_.Pty());
    c.SetText(main_ids::kBaud, QStringLiteral("921600"));
    window_->OnConnect();
    if (bus_.Connected.load() != 1) std::printf("not connected to %s\n", qPrintable(servos_.Pty())), std::exit(1);
    receive_ = NewThreads(before);
  }
  ~ServoBenchWindow() { window_->OnRelease(); }

  CVornixPCToolsDlg& Window() { return *window_; }
  pid_t BenchPid() const { return servos_.Pid(); }
  // The threads the connect started.
  const std::set<pid_t>& ReceiveThreads() const { return receive_; }

 private:
  ServoBenchProcess servos_;
  FrameBus bus_;
  QuietMessages messages_;
  QTemporaryDir folder_;
  std::unique_ptr<CVornixPCToolsDlg> window_;
  std::set<pid_t> receive_;
};

}  // namespace vornix
