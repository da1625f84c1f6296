// A scan over RS-485: the main window on a pseudo-terminal served by the
// standalone bench program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

TEST(Rs485Scan, FindsTheStandaloneBenchServosOverAPty) {
  QProcess benchProgram;
  benchProgram.start(QStringLiteral(VORNIX_SERVO_BENCH), {QStringLiteral("--pty")});
  ASSERT_TRUE(benchProgram.waitForStarted(3000));
  QString pty;
  for (int i = 0; i < 50 && !benchProgram.canReadLine(); ++i) benchProgram.waitForReadyRead(100);
  pty = QString::fromUtf8(benchProgram.readLine()).trimmed();
  ASSERT_TRUE(pty.startsWith("/dev/")) << pty.toStdString();

  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  {
    CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path()});
    ControlTable& c = window.Controls();
    c.As<QComboBox>(kAdapterKind)->setEditText("485");
    c.SetText(kSerialPort, pty);
    c.SetText(kBaud, "921600");
    window.OnConnect();
    ASSERT_EQ(bus.Connected.load(), 1u) << window.Members().infoText.toStdString();
    window.ScanDevices();
    QStringList listed;
    auto* box = c.As<QComboBox>(kServoId);
    for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
    EXPECT_EQ(listed, (QStringList{"1", "2", "3"}));
    window.OnRelease();
  }
  benchProgram.terminate();
  EXPECT_TRUE(benchProgram.waitForFinished(3000));
  EXPECT_EQ(benchProgram.exitCode(), 0);
}

// The bench program dies while connected: the window releases the connection
// with its cause and nothing hangs.
TEST(Rs485Scan, AKilledBenchProgramIsReleasedWithItsCause) {
  QProcess benchProgram;
  benchProgram.start(QStringLiteral(VORNIX_SERVO_BENCH), {QStringLiteral("--pty")});
  ASSERT_TRUE(benchProgram.waitForStarted(3000));
  for (int i = 0; i < 50 && !benchProgram.canReadLine(); ++i) benchProgram.waitForReadyRead(100);
  const QString pty = QString::fromUtf8(benchProgram.readLine()).trimmed();
  ASSERT_TRUE(pty.startsWith("/dev/")) << pty.toStdString();

  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path()});
  ControlTable& c = window.Controls();
  c.As<QComboBox>(kAdapterKind)->setEditText("485");
  c.SetText(kSerialPort, pty);
  c.SetText(kBaud, "921600");
  window.OnConnect();
  ASSERT_EQ(bus.Connected.load(), 1u) << window.Members().infoText.toStdString();
  benchProgram.kill();
  ASSERT_TRUE(benchProgram.waitForFinished(3000));
  for (int i = 0; i < 200 && bus.Connected.load() != 0; ++i) QTest::qWait(10);
  EXPECT_EQ(bus.Connected.load(), 0u);
  EXPECT_TRUE(c.Text(1008).startsWith("连接已断开：")) << c.Text(1008).toStdString();
  EXPECT_EQ(window.Members().infoText, c.Text(1008) + "\r\n");
}

}  // namespace
}  // namespace vornix
