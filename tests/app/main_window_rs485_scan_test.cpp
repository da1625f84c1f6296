// A scan over RS-485: the main window on a pseudo-terminal served by the
// standalone bench program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

TEST(Rs485Scan, FindsTheStandaloneBenchServosOverAPty) {
  ChildProcess benchProgram(VORNIX_SERVO_BENCH, {"--pty"});
  ASSERT_TRUE(benchProgram.Started());
  const QString pty = QString::fromStdString(benchProgram.ReadLine(5000));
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
  benchProgram.Terminate();
  EXPECT_EQ(benchProgram.Wait(3000), 0);
}

// The bench program dies while connected: the window releases the connection
// with its cause and nothing hangs.
TEST(Rs485Scan, AKilledBenchProgramIsReleasedWithItsCause) {
  ChildProcess benchProgram(VORNIX_SERVO_BENCH, {"--pty"});
  ASSERT_TRUE(benchProgram.Started());
  const QString pty = QString::fromStdString(benchProgram.ReadLine(5000));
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
  benchProgram.Kill();
  ASSERT_NE(benchProgram.Wait(3000), -1);
  for (int i = 0; i < 200 && bus.Connected.load() != 0; ++i) QTest::qWait(10);
  EXPECT_EQ(bus.Connected.load(), 0u);
  EXPECT_TRUE(c.Text(1008).startsWith("连接已断开：")) << c.Text(1008).toStdString();
  EXPECT_EQ(window.Members().infoText, c.Text(1008) + "\r\n");
}

}  // namespace
}  // namespace vornix
