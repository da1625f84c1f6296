#pragma once
// vornix-servo-bench as a separate program on a pseudo-terminal, and the main
// window connected to it over "485": the simulated servos then run in their
// own process, and what this process spends is the tool's alone.

#include <sys/types.h>

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "app/main_window.h"
#include "app/main_window_ids.h"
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
    program_.start(QStringLiteral(VORNIX_SERVO_BENCH), {QStringLiteral("--pty"), QStringLiteral("--config"), file.fileName()});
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

  // Connects `window` to the bench over "485"; false when it did not connect.
  bool Connect(CVornixPCToolsDlg& window, FrameBus& bus) const {
    ControlTable& c = window.Controls();
    c.As<QComboBox>(main_ids::kAdapterKind)->setEditText(QStringLiteral("485"));
    c.SetText(main_ids::kSerialPort, pty_);
    c.SetText(main_ids::kBaud, QStringLiteral("921600"));
    window.OnConnect();
    return bus.Connected.load() == 1;
  }

 private:
  QTemporaryDir folder_;
  QProcess program_;
  QString pty_;
};

}  // namespace vornix
