#pragma once
// vornix-cli run as a subprocess: its exit status, stdout and stderr.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace vornix {

struct CliRun {
  int status = -1;
  QByteArray out, err;
  nlohmann::json Json() const { return nlohmann::json::parse(out.toStdString(), nullptr, false); }
};

// `environment`: NAME=value entries added to the test's own environment;
// `program`: a copy of the command line elsewhere, which reads the settings beside it.
inline CliRun Cli(const QStringList& args, int timeoutMs = 60000, const QStringList& environment = {},
                  const QString& program = QStringLiteral(VORNIX_CLI)) {
  QProcess process;
  if (!environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
  }
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(timeoutMs)) << args.join(' ').toStdString();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
          process.readAllStandardError()};
}

// A copy of the command line in a folder whose Adapters.ini loads the
// refusing ControlCAN library for "CAN-II" (run it with --adapter can2).
struct RefusingAdapterFolder {
  RefusingAdapterFolder() {
    EXPECT_TRUE(QFile::copy(QStringLiteral(VORNIX_CLI), cli));
    QFile adapters(dir.filePath("Adapters.ini"));
    EXPECT_TRUE(adapters.open(QIODevice::WriteOnly));
    adapters.write(QByteArray("[CAN-II]\nlibrary=") + REFUSING_VENDOR_LIBRARY + "\n");
  }
  QTemporaryDir dir;
  const QString cli = dir.filePath("vornix-cli");
};

// Starts the standalone bench on a pseudo-terminal pair; the pty path the
// command line opens as its RS-485 port, empty when the bench did not say it.
inline QString StartPtyBench(QProcess& bench) {
  bench.start(QStringLiteral(VORNIX_SERVO_BENCH), {"--pty"});
  if (!bench.waitForStarted(30000)) return {};
  QByteArray pty;
  for (int i = 0; i < 600 && !pty.contains('\n'); ++i) {
    bench.waitForReadyRead(100);
    pty += bench.readAllStandardOutput();
  }
  return QString::fromUtf8(pty.left(pty.indexOf('\n')).trimmed());
}

}  // namespace vornix
