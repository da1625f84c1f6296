// A scan over RS-485: the main window on a pseudo-terminal served by the
// standalone bench program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

// The standalone bench program on a pty, and the window connected to it over "485".
struct PtyBenchWindow {
  PtyBenchWindow() {
    if (!program.Started()) return;
    pty = QString::fromStdString(program.ReadLine(60000));
    if (!pty.startsWith("/dev/")) return;
    window = std::make_unique<CVornixPCToolsDlg>(MainWindowContext{bus, messages, folder.path()});
    ControlTable& c = window->Controls();
    c.As<QComboBox>(kAdapterKind)->setEditText("485");
    c.SetText(kSerialPort, pty);
    c.SetText(kBaud, "921600");
    window->OnConnect();
  }
  bool Connected() const { return window && bus.Connected.load() == 1; }

  ChildProcess program{VORNIX_SERVO_BENCH, {"--pty"}};
  QString pty;
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  std::unique_ptr<CVornixPCToolsDlg> window;
};

TEST(Rs485Scan, FindsTheStandaloneBenchServosOverAPty) {
  PtyBenchWindow bench;
  ASSERT_TRUE(bench.Connected()) << "pty " << bench.pty.toStdString();
  bench.window->ScanDevices();
  QElapsedTimer waited;
  waited.start();
  while (bench.window->SequenceRunning() && waited.elapsed() < 60000) QTest::qWait(5);
  ASSERT_FALSE(bench.window->SequenceRunning());
  QStringList listed;
  auto* box = bench.window->Controls().As<QComboBox>(kServoId);
  for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
  EXPECT_EQ(listed, (QStringList{"1", "2", "3"}));
  bench.window->OnRelease();
  bench.window.reset();
  bench.program.Terminate();
  EXPECT_EQ(bench.program.Wait(60000), 0);
}

// The bench program dies while connected: the window releases the connection
// with its cause and nothing hangs.
TEST(Rs485Scan, AKilledBenchProgramIsReleasedWithItsCause) {
  PtyBenchWindow bench;
  ASSERT_TRUE(bench.Connected()) << "pty " << bench.pty.toStdString();
  bench.program.Kill();
  ASSERT_NE(bench.program.Wait(60000), -1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bench.bus.Connected.load() == 0; }, 60000));
  ControlTable& c = bench.window->Controls();
  EXPECT_TRUE(c.Text(1008).startsWith("连接已断开：")) << c.Text(1008).toStdString();
  EXPECT_EQ(bench.window->Members().infoText, c.Text(1008) + "\r\n");
}

}  // namespace
}  // namespace vornix
