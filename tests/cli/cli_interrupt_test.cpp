// Ctrl+C while a command works on the bus, in a real process: the command
// ends with status 130, and after the interrupt nothing more reaches the
// adapter but the stops and the scan's closing frame. The refusing library
// takes the frames (and writes them down); no fixed sleep decides when the
// interrupt comes: the test waits for the frames it must see first.
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <chrono>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

QStringList Lines(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                        : QStringList{};
}

// A frame that stops what was set going: the speed stop or the stream off, to any servo.
bool IsStop(const QString& line) {
  const QString data = line.section(' ', 1);
  return data == "a6 00" || data == "a6 00 00" || data == "ee 00 00";
}

struct Interrupted : testing::Test {
  // Starts the command line on the refusing adapter with `environment` added.
  void Start(const QStringList& args, const QStringList& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORNIX_TEST_TAKE_FRAMES", "1000");
    env.insert("VORNIX_TEST_FRAMES_FILE", frames);
    for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(adapter.cli, QStringList{"--adapter", "can2", "--json"} + args);
    ASSERT_TRUE(process.waitForStarted(30000));
  }
  // Waits, generously, until the adapter has taken `count` frames.
  bool WaitForFrames(qsizetype count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Lines(frames).size() < count && std::chrono::steady_clock::now() < deadline &&
           process.state() == QProcess::Running)
      QThread::msleep(5);
    return Lines(frames).size() >= count;
  }
  void PressCtrlC() { ::kill(pid_t(process.processId()), SIGINT); }
  // The end: status 130 and a document that claims nothing.
  nlohmann::json Ended() {
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), cli::kExitCancelled);
    nlohmann::json doc = nlohmann::json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
    EXPECT_TRUE(doc.is_object());
    if (doc.is_object()) EXPECT_EQ(doc["ok"], false);
    return doc;
  }

  const RefusingAdapterFolder adapter;
  const QString frames = adapter.dir.filePath("frames.txt");
  QProcess process;
};

// Each query takes 20 ms on this link, so the scan would run for seconds:
// Ctrl+C once twenty queries are out ends the queries there, the scan's
// closing frame goes out, and nothing else does.
TEST_F(Interrupted, CtrlCDuringAScanEndsItsQueriesAndClosesTheScan) {
  Start({"scan"}, {"VORNIX_TEST_FRAME_DELAY_MS=20"});
  ASSERT_TRUE(WaitForFrames(20));
  PressCtrlC();
  const nlohmann::json doc = Ended();
  EXPECT_FALSE(doc.contains("send_timeout_us")) << "ended by the interrupt, not by a slow send";
  QStringList taken = Lines(frames);
  taken.removeIf(IsStop);
  ASSERT_GE(taken.size(), 21);
  EXPECT_EQ(taken.takeLast(), "0 c1 01") << "the scan closes";
  EXPECT_LT(taken.size(), 255) << "the queries stopped at the interrupt";
  for (qsizetype i = 0; i < taken.size(); ++i)
    EXPECT_EQ(taken[i], QString::asprintf("%X f0", unsigned(i + 1))) << "queries in order, nothing else";
}

// The read's frame is held on its way until Ctrl+C has been taken (the
// program says so), so the interrupt lands inside the read, however loaded
// the machine: nothing follows the read.
TEST_F(Interrupted, CtrlCDuringARegisterReadSendsNothingMore) {
  const QString release = adapter.dir.filePath("release");
  Start({"reg", "read", "5", "1", "0"}, {"VORNIX_TEST_HOLD_AFTER=1", "VORNIX_TEST_RELEASE_FILE=" + release});
  ASSERT_TRUE(WaitForFrames(1));
  PressCtrlC();
  QByteArray err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!err.contains("interrupted") && std::chrono::steady_clock::now() < deadline &&
         process.state() == QProcess::Running) {
    process.waitForReadyRead(100);
    err += process.readAllStandardError();
  }
  EXPECT_TRUE(err.contains("vornix-cli: interrupted, stopping")) << err.toStdString();
  QFile(release).open(QIODevice::WriteOnly);
  const nlohmann::json doc = Ended();
  EXPECT_NE(doc.value("answered", true), true);
  QStringList taken = Lines(frames);
  taken.removeIf(IsStop);
  EXPECT_EQ(taken, QStringList{"10105 x"}) << "the read, and nothing after it";
}

}  // namespace
}  // namespace vornix
