// "生产信息…" under 设置: the operator and the station the report lines name,
// kept in Production.ini from one session to the next; and the serial number
// edit of 基本测试.
#include "app/production_info_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

// Members are built in declaration order and destroyed in reverse, so the window comes last: the
// bus, the message sink and the channels it is given exist before it and outlive it.
struct Window {
  explicit Window(const QString& folder) : window(MainWindowContext{bus, messages, folder, kTelemetryPort, &channels}) {}
  FrameBus bus;
  RecordingMessageSink messages;
  ChannelProviders channels;
  CVornixPCToolsDlg window;
};

TEST(ProductionInfo, DialogKeepsOperatorAndStationForTheNextSession) {
  QTemporaryDir folder;
  {
    // The inner scope destroys this window before the next one opens on the same folder, so the
    // values checked at the end can only have come through that folder.
    Window w(folder.path());
    QAction* action = nullptr;
    for (QAction* a : w.window.findChildren<QAction*>())
      if (a->text() == "生产信息…") action = a;
    ASSERT_NE(action, nullptr);
    // Queued before the trigger because the modal dialog keeps trigger() from returning; the zero
    // timer fires inside the dialog's own event loop, fills the edits and accepts, which lets the
    // trigger return.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<CProductionInfoDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Reached by their accessible IDs, as every control is.
      auto* op = dialog->findChild<QLineEdit*>(QString::number(CProductionInfoDlg::kOperatorEdit));
      auto* station = dialog->findChild<QLineEdit*>(QString::number(CProductionInfoDlg::kStationEdit));
      ASSERT_TRUE(op && station);
      EXPECT_EQ(op->accessibleDescription(), "2011");
      // The outer spaces are there to be trimmed: the window must hold the bare name, now and in
      // the next session.
      op->setText(" 王芳 ");
      // The inner space and the comma must survive being stored and read back unchanged.
      station->setText("工位 2, line A");
      dialog->accept();
    });
    action->trigger();
    EXPECT_EQ(w.window.Production().operatorName, "王芳");
    EXPECT_TRUE(w.messages.texts.isEmpty()) << w.messages.texts.join('|').toStdString();
  }
  Window next(folder.path());
  EXPECT_EQ(next.window.Production().operatorName, "王芳");
  EXPECT_EQ(next.window.Production().station, "工位 2, line A");
}

TEST(ProductionInfo, SerialNumberEditSitsInTheTestGroupWithItsId) {
  QTemporaryDir folder;
  Window w(folder.path());
  auto* serial = w.window.Controls().As<QLineEdit>(main_ids::kSerialNumberEdit);
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->objectName(), "2010");
  EXPECT_EQ(serial->accessibleDescription(), "2010");
  EXPECT_EQ(serial->parentWidget()->objectName(), "test");
  EXPECT_TRUE(serial->isEnabled());
}

}  // namespace
}  // namespace vornix
