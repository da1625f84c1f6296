// A scan over RS-485: the main window on a pseudo-terminal served by the
// standalone bench program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace vornix
