// Choosing what answers each adapter kind: the system's CAN interfaces and
// serial devices as the dialog lists them, and the window writing Adapters.ini.
#include "app/adapter_settings_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include "app/adapter_settings.h"
#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

// Creates the missing folders first, so a path such as can0/type works in an empty directory. A
// failed ASSERT leaves only this helper, not the test that called it, and needs the void return
// type.
void WriteFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Builds a small imitation of the kernel's network folder, one directory per interface with three
// files, so the result does not depend on the machine's own interfaces.
TEST(CanInterfaces, KernelInterfacesOfTypeCanWithStateFdAndBitrates) {
  QTemporaryDir net;
  const auto link = [&](const char* name, const char* type, const char* flags, const char* mtu) {
    WriteFile(net.filePath(QString(name) + "/type"), type);
    WriteFile(net.filePath(QString(name) + "/flags"), flags);
    WriteFile(net.filePath(QString(name) + "/mtu"), mtu);
  };
  // vcan1 is written before can0, yet the checks below expect can0 at index 0. The flags differ in
  // the lowest bit, set in 0x40081 and clear in 0x80, which gives "up" and "down"; the mtu of 72
  // against 16 gives "CAN FD" and "CAN".
  link("vcan1", "280\n", "0x80\n", "16\n");
  link("can0", "280\n", "0x40081\n", "72\n");
  link("eth0", "1\n", "0x1003\n", "1500\n");
  std::vector<CanInterface> found = SystemCanInterfaces(net.path());
  ASSERT_EQ(found.size(), 2u) << "eth0 is no CAN interface";
  // "lo" has no match in the list and no link details, and must be passed over. vcan1 is absent
  // from the text, so its description ends without bitrates.
  AddBitrates(found, R"([{"ifname":"lo"},{"ifname":"can0","linkinfo":{"info_kind":"can","info_data":{
      "bittiming":{"bitrate":1000000},"data_bittiming":{"bitrate":5000000}}}}])");
  EXPECT_EQ(found[0].Description(), "can0  up  CAN FD  1000000 / 5000000 bit/s");
  EXPECT_EQ(found[1].Description(), "vcan1  down  CAN");
  AddBitrates(found, "not json");  // a missing or odd `ip` changes nothing
  EXPECT_EQ(found[0].bitrate, 1000000u);
}

TEST(CanInterfaces, SerialDevicesCarryTheirStableNames) {
  QTemporaryDir byId;
  // The test does not create the device the link points to; the name at the end of the target is
  // what ties it to ttyUSB0. ttyS0 has no link and stays bare, and it comes first although it is
  // passed second.
  ASSERT_TRUE(QFile::link("../../ttyUSB0", byId.filePath("usb-FTDI_USB-RS485_Cable_FT5R1-if00-port0")));
  EXPECT_EQ(SerialDevicesWithIds({"ttyUSB0", "ttyS0"}, byId.path()),
            (QStringList{"ttyS0", "ttyUSB0  (usb-FTDI_USB-RS485_Cable_FT5R1-if00-port0)"}));
}

TEST(AdapterSettingsDialog, OffersTheInterfacesAndReturnsTheChoices) {
  AdapterRoutes routes;
  routes["PCAN"].channel = "socketcan:can7";  // configured, but not on this system
  routes["CAN-II"].library = "/opt/zlg/libcontrolcan.so";
  const std::vector<CanInterface> interfaces = {{"can0", true, true, 1000000, 5000000}, {"can1", false, false, 0, 0}};
  CAdapterSettingsDlg dialog(routes, interfaces, {"ttyUSB0"});
  EXPECT_EQ(dialog.windowTitle(), "适配器设置");
  QComboBox* pcan = dialog.Channel("PCAN");
  EXPECT_EQ(pcan->currentText(), "socketcan:can7") << "the configured text stays";
  QStringList offered;
  // The configured can7 is kept as the edit text but is not among the offered items, which are the
  // two given interfaces and the bench.
  for (int i = 0; i < pcan->count(); ++i) offered << pcan->itemText(i);
  EXPECT_EQ(offered, (QStringList{"socketcan:can0", "socketcan:can1", "bench"}));
  EXPECT_EQ(dialog.Library("PCAN"), nullptr) << "PCAN is imported by ordinal: no library path";
  ASSERT_NE(dialog.Library("CAN-II"), nullptr);
  EXPECT_EQ(dialog.Library("CAN-II")->text(), "/opt/zlg/libcontrolcan.so");
  pcan->setEditText("socketcan:can0");
  dialog.Channel("USB-CANFD")->setEditText("bench");
  dialog.Library("CAN-II")->clear();
  const AdapterRoutes chosen = dialog.Routes();
  EXPECT_EQ(chosen.at("PCAN").channel, "socketcan:can0");
  EXPECT_EQ(chosen.at("USB-CANFD").channel, "bench");
  EXPECT_EQ(chosen.at("CAN-II").library, "");
  // Two routes went in and three kinds were edited, but five come back: kinds nobody touched are
  // returned as well.
  EXPECT_EQ(chosen.size(), 5u);
}

TEST(AdapterSettingsDialog, WindowWritesAdaptersIniAndTheNextConnectUsesIt) {
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  ChannelProviders channels;
  // Passed to the window by address, so it must outlive it; being declared earlier, it is
  // destroyed later.
  MainWindowContext context{bus, messages, folder.path(), kTelemetryPort, &channels};
  // Replaces the system's list with a fixed one, so the first item checked in the dialog is known
  // in advance.
  context.canInterfaces = [] { return std::vector<CanInterface>{{"can0", true, true, 1000000, 5000000}}; };
  CVornixPCToolsDlg window(context);
  QAction* action = nullptr;
  for (QAction* a : window.findChildren<QAction*>())
    if (a->text() == "适配器设置…") action = a;
  ASSERT_NE(action, nullptr);
  // Queued before the action is triggered, because the modal dialog holds up trigger() until it
  // closes. The timer fires inside the dialog's own event loop, edits the field and accepts, which
  // lets the test go on.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CAdapterSettingsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Channel("CAN-II")->itemText(0), "socketcan:can0") << "the interfaces the window was given";
    dialog->Channel("CAN-II")->setEditText("bench");
    dialog->accept();
  });
  action->trigger();
  // The file is read back from disk, so this checks what was saved and not just what the dialog
  // held.
  EXPECT_EQ(ReadAdapterRoutes(folder.filePath("Adapters.ini")).at("CAN-II").channel, "bench");
  // The same window connects without being rebuilt, so the new route has to take effect on the
  // next connect.
  window.Controls().As<QComboBox>(main_ids::kAdapterKind)->setEditText("CAN-II");
  window.OnConnect();
  ASSERT_EQ(bus.Connected.load(), 1u);
  // isHidden() looks at the widget's own state, whereas isVisible() would also need the window to
  // be on screen.
  EXPECT_FALSE(window.Controls().Widget(main_ids::kBenchNotice)->isHidden()) << "the bench answers CAN-II now";
  EXPECT_FALSE(action->isEnabled()) << "not while connected";
  window.OnRelease();
  EXPECT_TRUE(action->isEnabled());
}

}  // namespace
}  // namespace vornix
