// The main window's connect, release and hot-plug handlers, end to end over a
// channel double, a pseudo-terminal pair and injected device events.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <mutex>
#include <thread>

#include "app/device_hotplug.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/serial_port_list.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/can_channel.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

// A bus that records what is sent and hands out what a test puts in.
struct BusDouble {
  // Taken around each use of the two queues, by the channel and by the test alike: received frames
  // reach the bus while the test is blocked waiting, so they come from another thread.
  std::mutex guard;
  std::vector<CanFrame> sent;
  std::deque<CanFrame> incoming;
  bool refuseSends = false;  // an adapter whose queue stays full
};

// Keeps only a reference to the bus, so a test can still read what was sent and add incoming
// frames after the window has taken the channel.
class ChannelDouble : public CanChannel {
 public:
  explicit ChannelDouble(BusDouble& bus) : bus_(bus) {}
  bool Open(const CanChannelConfig&) override { return true; }
  void Close() override {}
  bool Send(const CanFrame& frame, bool) override {
    std::lock_guard lock(bus_.guard);
    if (bus_.refuseSends) return false;
    bus_.sent.push_back(frame);
    return true;
  }
  // Does not wait for a frame: an empty queue answers false at once. Otherwise the oldest frame is
  // handed out, always marked as classic rather than FD.
  bool Receive(CanFrame& frame, bool& fd) override {
    std::lock_guard lock(bus_.guard);
    if (bus_.incoming.empty()) return false;
    frame = bus_.incoming.front();
    bus_.incoming.pop_front();
    fd = false;
    return true;
  }

 private:
  BusDouble& bus_;
};

// Only the name "double" yields a channel; another name gets a null pointer. Tests reach it by
// writing channel=double into Adapters.ini.
struct ProviderDouble : CanChannelProvider {
  BusDouble bus;
  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string&) override {
    return name == "double" ? std::make_unique<ChannelDouble>(bus) : nullptr;
  }
};

// Each test holds its window as a local, so the window is destroyed before the folder, bus,
// message sink and provider it was built with.
struct ConnectionWindowTest : testing::Test {
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  ProviderDouble channels;

  // Call it before Open(): the window reads the file while it is being built. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void WriteAdapters(const QByteArray& text) {
    QFile f(folder.filePath("Adapters.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  std::unique_ptr<CVornixPCToolsDlg> Open() {
    return std::make_unique<CVornixPCToolsDlg>(
        MainWindowContext{bus, messages, folder.path(), kTelemetryPort, &channels});
  }
  // Sets the text of the box without selecting a list entry, so the adapter is chosen by its name
  // as if typed.
  static void Choose(CVornixPCToolsDlg& w, const QString& kind) {
    w.Controls().As<QComboBox>(kAdapterKind)->setEditText(kind);
  }
  // The member holds the exact text; the box shows its lines.
  static QString Info(CVornixPCToolsDlg& w) { return w.Members().infoText; }
};

// With ECAT the log timer runs although nothing is connected, so a release has to stop it even
// while reporting that there was no interface to free. Both outcomes go to the info text and none
// to the message sink.
TEST_F(ConnectionWindowTest, EcatConnectsToNothingButStartsTheLogTimer) {
  auto w = Open();
  Choose(*w, "ECAT");
  w->OnConnect();
  EXPECT_EQ(Info(*w), "函数执行错误！！\r\n“ECAT”没有连接步骤：请在适配器框中选择一种适配器。\r\n");
  for (int id : kConnectionDependent) EXPECT_FALSE(w->Controls().IsEnabled(id)) << id;
  EXPECT_TRUE(w->Timers().IsRunning(kLogTimer));
  EXPECT_EQ(w->Timers().Period(kLogTimer), 100);
  w->OnRelease();
  EXPECT_EQ(Info(*w), "释放接口失败！\r\n");
  EXPECT_FALSE(w->Timers().IsRunning(kLogTimer));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ConnectionWindowTest, CanIIOverAChannelConnectsSendsReceivesAndReleases) {
  WriteAdapters("[CAN-II]\nchannel=double\n");
  auto w = Open();
  Choose(*w, "CAN-II");
  w->OnConnect();
  EXPECT_EQ(Info(*w), "连接成功！\r\n");
  for (int id : kConnectionDependent) EXPECT_TRUE(w->Controls().IsEnabled(id)) << id;
  EXPECT_FALSE(w->Controls().IsEnabled(kAdapterKind));
  EXPECT_EQ(w->Controls().Text(1008), "接口已连接！");
  EXPECT_EQ(w->windowTitle(), "VornixPCTools_2026.03.25_qov [double ]");

  // The frame is looked for straight after this call with no wait, so sending has to reach the
  // channel before SendFrame returns.
  bus.SendFrame(CanFrame::Make(0x0005, 0, {0xEF, 0x01}));
  {
    // The inner block gives the lock back before the wait below; held any longer, it would block
    // Receive and the queued frame could never arrive.
    std::lock_guard lock(channels.bus.guard);
    ASSERT_EQ(channels.bus.sent.size(), 1u);
    EXPECT_EQ(channels.bus.sent[0].Identifier(), 5u);
    channels.bus.incoming.push_back(CanFrame::Make(0x12345678, kExtendedFormat, {7}));
  }
  // The result of the wait is not looked at: if the time runs out, the ASSERT on TakeOldest fails
  // instead.
  bus.Receive().WaitForUnread(std::chrono::seconds(60));
  FrameRecord record;
  ASSERT_TRUE(bus.Receive().TakeOldest(record));
  // The record's extended flag is kept, and all four identifier bytes.
  EXPECT_EQ(record.format, kExtendedFormat);
  // The identifier is stored lowest byte first: 0x12345678 becomes 78 56 34 12.
  EXPECT_EQ(record.id, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));

  // Pressed again while connected: the second open is refused, the connection stays.
  w->OnConnect();
  EXPECT_EQ(Info(*w), "设备已连接，不能重复连接！\r\n");
  EXPECT_EQ(bus.Connected.load(), 1u);
  EXPECT_FALSE(w->Controls().IsEnabled(kAdapterKind));

  // Cycling was never started here, so the timer is set by hand to give the release a running one
  // to kill.
  w->Timers().SetTimer(kCycleTimer, 50);
  w->OnRelease();
  EXPECT_EQ(Info(*w), "成功释放接口！\r\n");
  EXPECT_EQ(bus.Connected.load(), 0u);
  EXPECT_EQ(w->Controls().Text(1008), "接口未连接！");
  for (int id : kConnectionDependent) EXPECT_FALSE(w->Controls().IsEnabled(id)) << id;
  EXPECT_TRUE(w->Controls().IsEnabled(kAdapterKind));
  for (int t : {1, 2, 3, 4}) EXPECT_FALSE(w->Timers().IsRunning(t)) << t;
  EXPECT_EQ(w->windowTitle(), "VornixPCTools_2026.03.25_qov");
}

// Frames the adapter does not take were lost without a word.
TEST_F(ConnectionWindowTest, FramesTheAdapterRefusesAreCountedAndSaidOnce) {
  WriteAdapters("[CAN-II]\nchannel=double\n");
  auto w = Open();
  Choose(*w, "CAN-II");
  w->OnConnect();
  // Set only after connecting, so the connection itself succeeds and the three frames below are
  // the ones counted.
  channels.bus.refuseSends = true;
  for (int i = 0; i < 3; ++i) bus.SendFrame(CanFrame::Make(0x0005, 0, {0xEB}));
  const QString refused = "发送失败：3 帧未能发出（适配器拒收或发送队列已满）";
  // The log timer's tick says it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->Controls().Text(1008) == refused; }, 60000))
      << w->Controls().Text(1008).toStdString();
  // Overwrites the notice, so that a second one would show up as a changed text.
  w->Controls().SetText(1008, "ID已修改！");
  bus.SendFrame(CanFrame::Make(0x0005, 0, {0xEB}));
  // Longer than the log timer's 100 ms period, so a tick has had the chance to report the fourth
  // refused frame.
  QTest::qWait(150);
  EXPECT_EQ(w->Controls().Text(1008), "ID已修改！") << "said once per connection";
  w->OnRelease();
}

TEST_F(ConnectionWindowTest, DefaultsGoToSocketCanWithoutStartUpMessages) {
  // Leaves out the telemetry port and the channel provider that Open() passes, so the window falls
  // back to its defaults.
  auto w = std::make_unique<CVornixPCToolsDlg>(MainWindowContext{bus, messages, folder.path()});
  EXPECT_TRUE(messages.texts.isEmpty());
  // The temporary folder started out empty, so the window itself has written this file.
  EXPECT_TRUE(QFile::exists(folder.filePath("Adapters.ini")));
  // This machine has no can0: the channel never starts, and that is no connection.
  Choose(*w, "CAN-II");
  w->OnConnect();
  EXPECT_EQ(Info(*w), "设备不可用！\r\n通道初始化失败（VCI_InitCAN）\r\n");
  EXPECT_EQ(bus.Connected.load(), 0u);
}

TEST_F(ConnectionWindowTest, NamedLibrariesThatDoNotLoadAreReportedAndNeverCalled) {
  WriteAdapters("[CAN-II]\nlibrary=/nonexistent/libcontrolcan.so\n[蓝马]\nlibrary=/nonexistent/liblmusb.so\n");
  auto w = Open();
  // Both libraries are tried while the window is being built, before an adapter is chosen. The
  // messages are compared in order, and that is not the order of the sections in the file.
  EXPECT_EQ(messages.texts, (QStringList{"加载LM_USB.dll失败\r\n", "加载ControlCAN.dl失败\r\n"}));
  Choose(*w, "CAN-II");
  w->OnConnect();
  EXPECT_TRUE(Info(*w).startsWith("函数执行错误！！\r\n适配器库不可用：")) << Info(*w).toStdString();
  // An ASSERT because the next line reads the third entry, which must exist. The failed connect
  // adds exactly one message to the two from start-up.
  ASSERT_EQ(messages.texts.size(), 3);
  EXPECT_TRUE(messages.texts[2].startsWith("适配器库不可用：")) << messages.texts[2].toStdString();
  EXPECT_EQ(bus.Connected.load(), 0u);
}

// Opens a pseudo-terminal whose secondary side serves as the serial port. If a step fails, the
// secondary path stays empty, which the tests check before going on.
struct PtyPair {
  int primary = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  QString secondary;
  PtyPair() {
    if (primary >= 0 && grantpt(primary) == 0 && unlockpt(primary) == 0) secondary = ptsname(primary);
  }
  // A negative descriptor is skipped: either the open failed or a test has already closed this
  // side itself.
  ~PtyPair() {
    if (primary >= 0) close(primary);
  }
};

// "485" with no port or a missing one said "设备已连接，不能重复连接！" although nothing was connected.
TEST_F(ConnectionWindowTest, AFailedConnectSaysItFailedAndWhy) {
  auto w = Open();
  Choose(*w, "485");
  w->Controls().SetText(kBaud, "115200");
  const struct {
    QString port;
    QString info;
  } cases[] = {
      {"", "连接失败：未选择串口：请在 COM 框中选择系统列出的串口。\r\n"},
      {"/nonexistent/ttyUSB9",
       "连接失败：/nonexistent/ttyUSB9\r\nNo such file or directory\r\n没有这个设备：请检查转换器是否插好，并在 COM "
       "框中选择系统列出的串口。\r\n"},
  };
  // Both cases use the same window, so the second also shows that a failed attempt leaves nothing
  // behind that would make the next one count as already connected.
  for (const auto& c : cases) {
    w->Controls().SetText(kSerialPort, c.port);
    w->OnConnect();
    EXPECT_EQ(Info(*w), c.info);
    EXPECT_EQ(bus.Connected.load(), 0u);
  }
}

TEST_F(ConnectionWindowTest, RemovingTheConverterReleasesA485Connection) {
  PtyPair pty;
  ASSERT_FALSE(pty.secondary.isEmpty());
  auto w = Open();
  Choose(*w, "485");
  w->Controls().SetText(kSerialPort, pty.secondary);
  w->Controls().SetText(kBaud, "115200");
  w->OnConnect();
  ASSERT_EQ(Info(*w), "连接成功！\r\n");

  // The open port is a pseudo-terminal with no USB device behind it, so the release below follows
  // from the vendor and product numbers in this text, not from the port.
  const QString converter = DevicePathText({0x0403, 0x6014}, "/sys/devices/usb1/1-1");
  const QString other = DevicePathText({0x046D, 0xC52B}, "/sys/devices/usb1/1-2");
  // Neither the arrival of the same converter nor the removal of a device with other numbers may
  // end the connection; it takes a removal and a matching identity together.
  w->OnDeviceChange(kDeviceArrival, converter);
  w->OnDeviceChange(kDeviceRemoveComplete, other);
  EXPECT_EQ(bus.Connected.load(), 1u);
  EXPECT_TRUE(w->Controls().IsEnabled(1006));
  w->OnDeviceChange(kDeviceRemoveComplete, converter);
  EXPECT_EQ(bus.Connected.load(), 0u);
  EXPECT_EQ(Info(*w), "成功释放接口！\r\n");
  for (int id : kConnectionDependent) EXPECT_FALSE(w->Controls().IsEnabled(id)) << id;
}

// The peer goes away (any converter, or a pty's other side): the window
// releases the connection as an unplug does and says why.
TEST_F(ConnectionWindowTest, APeerThatGoesAwayIsReleasedWithItsCause) {
  PtyPair pty;
  ASSERT_FALSE(pty.secondary.isEmpty());
  auto w = Open();
  Choose(*w, "485");
  w->Controls().SetText(kSerialPort, pty.secondary);
  w->Controls().SetText(kBaud, "115200");
  w->OnConnect();
  ASSERT_EQ(Info(*w), "连接成功！\r\n");
  // Closing the primary side hangs up the secondary one, which the window has open; polling it
  // then reports POLLHUP.
  close(pty.primary);
  // Keeps the destructor from closing the same number again, which could by then belong to another
  // open file.
  pty.primary = -1;
  // The loss is noticed some time after the close, so the event loop has to turn until the window
  // has handled it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bus.Connected.load() == 0; }, 60000));
  EXPECT_EQ(w->Controls().Text(1008), "连接已断开：设备已拔出或对方已关闭连接 (POLLHUP)");
  EXPECT_EQ(Info(*w), "连接已断开：设备已拔出或对方已关闭连接 (POLLHUP)\r\n");
  for (int id : kConnectionDependent) EXPECT_FALSE(w->Controls().IsEnabled(id)) << id;
  EXPECT_TRUE(w->Controls().IsEnabled(kAdapterKind));
  EXPECT_FALSE(w->Timers().IsRunning(kLogTimer));
}

// The same removal event that ends a 485 connection must leave a CAN-II connection alone.
TEST_F(ConnectionWindowTest, RemovingTheConverterChangesNothingForOtherKinds) {
  WriteAdapters("[CAN-II]\nchannel=double\n");
  auto w = Open();
  Choose(*w, "CAN-II");
  w->OnConnect();
  w->OnDeviceChange(kDeviceRemoveComplete, DevicePathText({0x0403, 0x6014}, "/sys/devices/usb1/1-1"));
  EXPECT_EQ(bus.Connected.load(), 1u);
  EXPECT_TRUE(w->Controls().IsEnabled(1006));
}

TEST(DeviceIdentity, RemovalsFromTheKernelAreKnownByTheirAddEvent) {
  // Both numbers are written as four upper-case hex digits, padded with zeros: 0x00EF gives 00EF.
  EXPECT_EQ(DevicePathText({0x0403, 0x6014}, "/x"), "\\\\?\\USB#VID_0403&PID_6014#/x");
  EXPECT_EQ(DevicePathText({0xABCD, 0x00EF}, "/y"), "\\\\?\\USB#VID_ABCD&PID_00EF#/y");
  DeviceIdentityMemory memory;
  // The kernel's short form has no padding and a third field: 403/6014/600 is read as 0403 and
  // 6014, and the 600 is dropped.
  EXPECT_EQ(memory.OnEvent(true, "/usb/1-1", "403/6014/600", ""), "\\\\?\\USB#VID_0403&PID_6014#/usb/1-1");
  // With the first text empty the identity comes from the HID form, bus:vendor:product, where
  // 00000403 is cut to 0403.
  EXPECT_EQ(memory.OnEvent(true, "/hid/0003:0403:6014.0001", "", "0003:00000403:00006014"),
            "\\\\?\\USB#VID_0403&PID_6014#/hid/0003:0403:6014.0001");
  // The kernel's remove event may carry no identity: the add event's is used.
  EXPECT_EQ(memory.OnEvent(false, "/usb/1-1", "", ""), "\\\\?\\USB#VID_0403&PID_6014#/usb/1-1");
  EXPECT_EQ(memory.OnEvent(false, "/usb/1-1", "", ""), "");  // forgotten once removed
  EXPECT_EQ(memory.OnEvent(false, "/usb/9-9", "", ""), "");
  // Text that is not hexadecimal gives no identity, so the result is empty even for an add event.
  EXPECT_EQ(memory.OnEvent(true, "/usb/1-3", "zz/6014", ""), "");
}

TEST(SerialPortList, DevicesWithADeviceLinkSorted) {
  QTemporaryDir sys;
  QDir root(sys.path());
  // Created out of order, so the sorted result cannot come from the order of creation.
  for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0", "tty1", "ttyUSB0"}) root.mkpath(name);
  // tty1 gets no device entry and must therefore be missing from the list, as a terminal without
  // hardware behind it.
  for (const char* name : {"ttyUSB1", "ttyS0", "ttyACM0", "ttyUSB0"}) root.mkpath(QString(name) + "/device");
  EXPECT_EQ(SystemSerialPorts(sys.path()), (QStringList{"ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB1"}));
}

}  // namespace
}  // namespace vornix
