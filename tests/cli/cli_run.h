#pragma once
// vornix-cli run as a subprocess: its exit status, stdout and stderr.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace vornix {

struct CliRun {
  int status = -1;
  QByteArray out, err;
  nlohmann::json Json() const { return nlohmann::json::parse(out.toStdString(), nullptr, false); }
};

// `program`: a copy of the command line elsewhere, which reads the settings beside it.
inline CliRun Cli(const QStringList& args, int timeoutMs = 60000, const QString& program = QStringLiteral(VORNIX_CLI)) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(timeoutMs)) << args.join(' ').toStdString();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
          process.readAllStandardError()};
}

}  // namespace vornix
