// Connect sequences, packing and receive mapping of every CAN kind, against
// library doubles.
#include <gtest/gtest.h>

#include "tests/transport/library_doubles.h"
#include "transport/connection.h"
#include "transport/control_can_link.h"
#include "transport/ecan_link.h"
#include "transport/lm_usb_link.h"
#include "transport/pcan_link.h"
#include "transport/usb_canfd_link.h"

namespace vornix {
namespace {

using Calls = std::vector<std::string>;

struct LinkTest : testing::Test {
  std::atomic<uint32_t> connected{1};
  LinkOptions options;
  ConnectRequest request;
  std::vector<std::string> boxes;
  LinkTest() {
    request.showMessage = [this](const std::string& t) { boxes.push_back(t); };
  }
  static CanFrame Bytes(uint32_t id, uint8_t format, int length) {
    CanFrame f = CanFrame::Make(id, format, {});
    f.length = uint8_t(length);
    for (int i = 0; i < length; ++i) f.data[i] = uint8_t(i + 1);
    return f;
  }
};

TEST_F(LinkTest, ResultCodesReadAsTheInfoBoxTexts) {
  EXPECT_STREQ(ConnectResultText(0), "连接成功！\r\n");
  EXPECT_STREQ(ConnectResultText(1), "设备已连接，不能重复连接！\r\n");
  EXPECT_STREQ(ConnectResultText(2), "未检测到接口！\r\n");
  EXPECT_STREQ(ConnectResultText(3), "设备不可用！\r\n");
  EXPECT_STREQ(ConnectResultText(4), "函数执行错误！！\r\n");
  EXPECT_STREQ(ConnectResultText(200), "函数执行错误！！\r\n");
}

TEST_F(LinkTest, OutcomeTextsNeverClaimAConnectionThatDidNotHappen) {
  const struct {
    uint8_t code;
    bool wasConnected;
    const char* cause;
    const char* text;
  } cases[] = {
      {0, false, "", "连接成功！\r\n"},
      {1, true, "COM3", "设备已连接，不能重复连接！\r\n"},  // true: the first connection stands
      {1, false, "COM3", "连接失败：COM3\r\n"},
      {1, false, "", "连接失败：设备或端口拒绝打开\r\n"},
      {3, false, "通道初始化失败", "设备不可用！\r\n通道初始化失败\r\n"},
      {4, false, "PCAN 通道初始化失败（错误码 3）", "函数执行错误！！\r\nPCAN 通道初始化失败（错误码 3）\r\n"},
      {4, false, "", "函数执行错误！！\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConnectOutcomeText(c.code, c.wasConnected, c.cause), c.text) << int(c.code) << " " << c.cause;
}

TEST_F(LinkTest, ControlCanSequenceAndItsRefusals) {
  struct Case {
    uint32_t open, init;
    uint8_t code;
    Calls calls;
  } cases[] = {
      {1,
       1,
       0,
       {"VCI_OpenDevice(4,0,0)", "VCI_InitCAN(4,0,0)", "VCI_ResetCAN(4,0,0)", "VCI_ClearBuffer(4,0,0)",
        "VCI_StartCAN(4,0,0)"}},
      {0, 1, 1, {"VCI_OpenDevice(4,0,0)"}},
      {0x100, 1, 1, {"VCI_OpenDevice(4,0,0)"}},  // low 8 bits 0
      {2, 1, 4, {"VCI_OpenDevice(4,0,0)"}},
      // Regression: a refused initialisation used to be reported as connected.
      {1, 0, 3, {"VCI_OpenDevice(4,0,0)", "VCI_InitCAN(4,0,0)", "VCI_CloseDevice(4,0)"}},
  };
  for (const Case& c : cases) {
    doubles::ControlCan library;
    library.openResult = c.open;
    library.initResult = c.init;
    ControlCanLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), c.code) << c.open << "/" << c.init;
    EXPECT_EQ(library.calls, c.calls);
  }
  doubles::ControlCan library;
  ControlCanLink link(library, connected, options);
  link.Connect(request);
  EXPECT_EQ(library.init.AccCode, 0u);
  EXPECT_EQ(library.init.AccMask, 0xFFE00000u);
  EXPECT_EQ(library.init.Filter, 2);
  EXPECT_EQ(library.init.Timing0, 0x00);
  EXPECT_EQ(library.init.Timing1, 0x14);
  EXPECT_EQ(library.init.Mode, 0);
  library.closeResult = 0;
  EXPECT_FALSE(link.Close(true));
  library.closeResult = 0x201;
  EXPECT_TRUE(link.Close(true));
}

TEST_F(LinkTest, ECanSequenceUsesFilterZeroAndItsOwnNames) {
  doubles::ECan library;
  ECanLink link(library, connected, options);
  EXPECT_EQ(link.Connect(request), 0);
  EXPECT_EQ(library.calls,
            (Calls{"OpenDevice(4,0,0)", "InitCAN(4,0,0)", "ResetCAN(4,0,0)", "ClearBuffer(4,0,0)", "StartCAN(4,0,0)"}));
  EXPECT_EQ(library.init.Filter, 0);
  doubles::ECan refusing;
  refusing.initResult = 0;
  ECanLink refused(refusing, connected, options);
  EXPECT_EQ(refused.Connect(request), 3);
  EXPECT_EQ(refusing.calls.back(), "CloseDevice(4,0)");
}

TEST_F(LinkTest, VciPackingAndTransmitResults) {
  doubles::ControlCan controlCan;
  ControlCanLink canII(controlCan, connected, options);
  doubles::ECan eCan;
  ECanLink gcan(eCan, connected, options);
  const CanFrame frame = CanFrame::Make(0x12345678, kExtendedFormat, {1, 2, 3});
  struct Case {
    int32_t result;
    bool canIISent, gcanSent;
  } cases[] = {{1, true, true}, {-1, false, false}, {0, true, true}, {2, true, false}};
  for (const Case& c : cases) {
    controlCan.transmitResult = eCan.transmitResult = c.result;
    EXPECT_EQ(canII.AdapterTransmit(frame), c.canIISent) << c.result;
    EXPECT_EQ(gcan.AdapterTransmit(frame), c.gcanSent) << c.result;
  }
  const controlcan::VCI_CAN_OBJ& r = controlCan.transmitted.back();
  EXPECT_EQ(r.ID, 0x12345678u);
  EXPECT_EQ(r.SendType, 1);
  EXPECT_EQ(r.RemoteFlag, 0);
  EXPECT_EQ(r.ExternFlag, 1);
  EXPECT_EQ(r.DataLen, 3);
  EXPECT_EQ(r.Data[2], 3);
  EXPECT_EQ(eCan.transmitted.back().TimeStamp, 0u);
  // A classic record holds 8 bytes: a longer frame is refused, never cut to 8.
  const size_t before = controlCan.transmitted.size();
  EXPECT_FALSE(canII.AdapterTransmit(Bytes(1, 0, 12)));
  EXPECT_EQ(controlCan.transmitted.size(), before);
  connected = 0;
  EXPECT_FALSE(canII.AdapterTransmit(frame));
  EXPECT_EQ(controlCan.transmitted.size(), before);
}

// Regression: the receive of "CAN-II" and "GCAN-II-C" ignored the record's
// extended flag, so a register frame's answer was stored as a standard frame
// and never matched its request.
TEST_F(LinkTest, VciReceiveTakesTheExtendedFlagAndCutsOverlongLengths) {
  doubles::ControlCan controlCan;
  ControlCanLink canII(controlCan, connected, options);
  doubles::ECan eCan;
  ECanLink gcan(eCan, connected, options);
  controlcan::VCI_CAN_OBJ extended{};
  extended.ID = 0x12345678;
  extended.ExternFlag = 1;
  extended.DataLen = 2;
  extended.Data[0] = 0xAA;
  extended.Data[1] = 0xBB;
  controlcan::VCI_CAN_OBJ standard{};
  standard.ID = 0x123;
  standard.DataLen = 1;
  for (KindLink* link : std::initializer_list<KindLink*>{&canII, &gcan}) {
    controlCan.toReceive = eCan.toReceive = {{1, extended}, {1, standard}, {-1, extended}, {0, extended}};
    CanFrame buffer;
    ASSERT_EQ(link->AdapterReceive(buffer), 1);
    EXPECT_EQ(buffer.id, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(buffer.format, kExtendedFormat);
    EXPECT_EQ(buffer.length, 2);
    ASSERT_EQ(link->AdapterReceive(buffer), 1);
    EXPECT_EQ(buffer.id, (std::array<uint8_t, 4>{0x23, 0x01, 0, 0}));
    EXPECT_EQ(buffer.format, kStandardFormat);
    EXPECT_EQ(link->AdapterReceive(buffer), 0);
    EXPECT_EQ(link->AdapterReceive(buffer), 0);
    extended.DataLen = 200;
    controlCan.toReceive = eCan.toReceive = {{1, extended}};
    ASSERT_EQ(link->AdapterReceive(buffer), 1);
    EXPECT_EQ(buffer.length, 8);
    extended.DataLen = 2;
  }
}

// What each kind carries whole: the classic records and messages hold 8 data bytes.
TEST_F(LinkTest, MaxDataLengthByKindAndOption) {
  doubles::ControlCan controlCan;
  doubles::ECan eCan;
  doubles::Pcan pcan;
  EXPECT_EQ(ControlCanLink(controlCan, connected, options).MaxDataLength(), 8);
  EXPECT_EQ(ECanLink(eCan, connected, options).MaxDataLength(), 8);
  PcanLink pcanLink(pcan, connected, options);
  options.canFd = false;
  EXPECT_EQ(pcanLink.MaxDataLength(), 8);
  options.canFd = true;
  EXPECT_EQ(pcanLink.MaxDataLength(), 64);
}

TEST_F(LinkTest, PcanInitialisationByOptionAndBaud) {
  struct Case {
    bool fd;
    int baud;
    const char* dataPart;  // of the bit-timing text
  } cases[] = {{true, 5000000, "data_brp=1,data_tseg1=13,data_tseg2=2"},
               {true, 4000000, "data_brp=1,data_tseg1=15,data_tseg2=4"},
               {true, 2000000, "data_brp=2,data_tseg1=15,data_tseg2=4"},
               {true, 3000000, "data_brp=4,data_tseg1=15,data_tseg2=4"}};
  for (const Case& c : cases) {
    doubles::Pcan library;
    options.canFd = c.fd;
    request.baud = c.baud;
    PcanLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 0);
    EXPECT_EQ(library.calls, (Calls{"InitializeFd(81)", "AfterInitialize(81)"}));
    EXPECT_EQ(library.fdTiming, std::string("f_clock=80000000,nom_brp=4,nom_tseg1=15,nom_tseg2=4,nom_sjw=1,") +
                                    c.dataPart + ",data_sjw=1");
  }
  doubles::Pcan library;
  options.canFd = false;
  PcanLink link(library, connected, options);
  EXPECT_EQ(link.Connect(request), 0);
  EXPECT_EQ(library.calls, (Calls{"InitializeClassic(81,20,0,0,0)", "AfterInitialize(81)"}));
  library.initResult = 0x400;
  EXPECT_EQ(link.Connect(request), 4);
  EXPECT_EQ(library.calls.back(), "InitializeClassic(81,20,0,0,0)");
  EXPECT_TRUE(link.Close(true));
  EXPECT_EQ(library.calls.back(), "Uninitialize(81)");
}

TEST_F(LinkTest, CanFdLengthCodesOnPcanAndUsbCanFd) {
  doubles::Pcan pcanLibrary;
  doubles::CanFd fdLibrary;
  PcanLink pcan(pcanLibrary, connected, options);
  UsbCanFdLink usb(fdLibrary, connected, options);
  usb.Connect(request);
  options.canFd = true;
  const std::pair<int, int> codes[] = {{0, 0}, {8, 8}, {12, 9}, {13, 10}, {16, 10}, {20, 11}, {33, 14}, {64, 15}};
  for (auto [length, code] : codes) {
    ASSERT_TRUE(pcan.AdapterTransmit(Bytes(0x05, kStandardFormat, length)));
    ASSERT_TRUE(usb.AdapterTransmit(Bytes(0x05, kStandardFormat, length)));
    EXPECT_EQ(pcanLibrary.writtenFd.back().lengthCode, code) << length;
    EXPECT_EQ(fdLibrary.sentFd.back().lengthCode, code) << length;
  }
  // 13 bytes: the data is followed by zeros up to 16.
  usb.AdapterTransmit(Bytes(0x05, kStandardFormat, 13));
  EXPECT_EQ(fdLibrary.sentFd.back().data[12], 13);
  EXPECT_EQ(fdLibrary.sentFd.back().data[13], 0);
  EXPECT_EQ(fdLibrary.sentFd.back().flags, 1);
  // An extended frame: bit 31 on USB-CANFD, message type 0x0E on PCAN.
  usb.AdapterTransmit(Bytes(0x1234567, kExtendedFormat, 2));
  pcan.AdapterTransmit(Bytes(0x1234567, kExtendedFormat, 2));
  EXPECT_EQ(fdLibrary.sentFd.back().id, 0x81234567u);
  EXPECT_EQ(pcanLibrary.writtenFd.back().id, 0x1234567u);
  EXPECT_EQ(pcanLibrary.writtenFd.back().type, 0x0E);
  pcan.AdapterTransmit(Bytes(0x05, kStandardFormat, 2));
  EXPECT_EQ(pcanLibrary.writtenFd.back().type, 0x0C);
}

// Regression: a classic "USB-CANFD" or "PCAN" link sent the first 8 bytes of
// a longer frame, and the log showed it whole.
TEST_F(LinkTest, ClassicRecordsRefuseMoreThanEightBytes) {
  doubles::Pcan pcanLibrary;
  doubles::CanFd fdLibrary;
  PcanLink pcan(pcanLibrary, connected, options);
  UsbCanFdLink usb(fdLibrary, connected, options);
  usb.Connect(request);
  EXPECT_FALSE(usb.AdapterTransmit(Bytes(0x05, kExtendedFormat, 12)));
  EXPECT_FALSE(pcan.AdapterTransmit(Bytes(0x05, kExtendedFormat, 9)));
  EXPECT_TRUE(fdLibrary.sent.empty());
  EXPECT_TRUE(pcanLibrary.written.empty());
  ASSERT_TRUE(usb.AdapterTransmit(Bytes(0x05, kExtendedFormat, 8)));
  EXPECT_EQ(fdLibrary.sent.back().length, 8);
  EXPECT_EQ(fdLibrary.sent.back().id, 0x80000005u);
  ASSERT_TRUE(pcan.AdapterTransmit(Bytes(0x05, kExtendedFormat, 8)));
  EXPECT_EQ(pcanLibrary.written.back().lengthCode, 8);
  EXPECT_EQ(pcanLibrary.written.back().type, 2);
  pcanLibrary.writeResult = 1;
  fdLibrary.transmitResult = 0;
  EXPECT_FALSE(pcan.AdapterTransmit(Bytes(0x05, 0, 2)));
  EXPECT_FALSE(usb.AdapterTransmit(Bytes(0x05, 0, 2)));
}

TEST_F(LinkTest, UsbCanFdSequence) {
  const Calls full = {"OpenDevice(41,0,0)",
                      "GetProperty",
                      "SetValue(0/canfd_abit_baud_rate,1000000)",
                      "SetValue(0/canfd_dbit_baud_rate,4000000)",
                      "InitCan(0,1,4294967295)",
                      "ClearFilter",
                      "SetFilterMode(0)",
                      "SetFilterStart(0)",
                      "SetFilterEnd(2047)",
                      "AckFilter",
                      "SetFilterMode(1)",
                      "SetFilterStart(0)",
                      "SetFilterEnd(536870911)",
                      "AckFilter",
                      "StartCan"};
  request.baud = 4000000;
  {
    doubles::CanFd library;
    UsbCanFdLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 0);
    EXPECT_EQ(library.calls, full);
    EXPECT_TRUE(link.Close(true));
    EXPECT_EQ(library.calls.size(), full.size() + 2);
    EXPECT_EQ(library.calls.back(), "CloseDevice");
  }
  {
    doubles::CanFd library;
    library.giveProperty = false;
    UsbCanFdLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 1);
    EXPECT_EQ(library.calls, (Calls{"OpenDevice(41,0,0)", "GetProperty", "CloseDevice"}));
  }
  {  // a refused data rate: released once, the channel still set up, code 4
    doubles::CanFd library;
    library.propertyResults = {1, 0};
    UsbCanFdLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 4);
    EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "ReleaseProperty"), 1);
    EXPECT_EQ(library.calls.back(), "CloseDevice");
  }
  {  // a start refused
    doubles::CanFd library;
    library.startResult = 0;
    UsbCanFdLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 4);
    EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "ReleaseProperty"), 1);
  }
  {  // a refused filter ends the set-up there
    doubles::CanFd library;
    library.filterResult = 0;
    UsbCanFdLink link(library, connected, options);
    EXPECT_EQ(link.Connect(request), 4);
    EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "StartCan"), 0);
  }
}

TEST_F(LinkTest, UsbCanFdReceiveMasksFlagsAndTakesTheFormatFromBit31) {
  doubles::CanFd library;
  UsbCanFdLink link(library, connected, options);
  link.Connect(request);
  options.canFd = true;
  canfd::FdReceiveRecord record{};
  record.id = 0xFFFFFFFF;
  record.length = 12;
  record.data[11] = 0x77;
  library.toReceiveFd = {record};
  CanFrame buffer;
  ASSERT_EQ(link.AdapterReceive(buffer), 1);
  EXPECT_EQ(buffer.id, (std::array<uint8_t, 4>{0xFF, 0xFF, 0xFF, 0x1F}));
  EXPECT_EQ(buffer.format, kExtendedFormat);
  EXPECT_EQ(buffer.length, 12);
  EXPECT_EQ(buffer.data[11], 0x77);
  record.length = 100;  // more than the record holds
  library.toReceiveFd = {record};
  ASSERT_EQ(link.AdapterReceive(buffer), 1);
  EXPECT_EQ(buffer.length, 64);
  options.canFd = false;
  canfd::ClassicReceiveRecord classic{};
  classic.id = 0x123;
  classic.length = 20;
  library.toReceive = {classic};
  ASSERT_EQ(link.AdapterReceive(buffer), 1);
  EXPECT_EQ(buffer.format, kStandardFormat);
  EXPECT_EQ(buffer.length, 8);
  EXPECT_EQ(link.AdapterReceive(buffer), 0);
}

TEST_F(LinkTest, PcanReceiveMapsLengthCodesAndType) {
  doubles::Pcan library;
  PcanLink link(library, connected, options);
  options.canFd = true;
  pcan::FdMessage message{};
  message.id = 0x1ABCDEF;
  message.type = 0x0E;
  message.lengthCode = 9;
  library.toReadFd = {message};
  CanFrame buffer;
  ASSERT_EQ(link.AdapterReceive(buffer), 1);
  EXPECT_EQ(buffer.length, 12);
  EXPECT_EQ(buffer.format, kExtendedFormat);
  EXPECT_EQ(buffer.Identifier(), 0x1ABCDEFu);
  EXPECT_EQ(link.AdapterReceive(buffer), 0);
  options.canFd = false;
  pcan::ClassicMessage classic{};
  classic.id = 0x7FF;
  classic.lengthCode = 15;  // a classic message holds 8 bytes only
  library.toRead = {classic};
  ASSERT_EQ(link.AdapterReceive(buffer), 1);
  EXPECT_EQ(buffer.length, 8);
  EXPECT_EQ(buffer.format, kStandardFormat);
}

TEST_F(LinkTest, LmUsbPassesItsResultsThrough) {
  doubles::LmUsb library;
  LmUsbLink link(library, connected, options);
  for (int result : {0, 1, 2, 3, 7}) {
    library.initResult = result;
    EXPECT_EQ(link.Connect(request), result);
  }
  EXPECT_EQ(library.calls.front(), "Init_can(0,3,1000,2,0,0,0)");
  EXPECT_TRUE(link.AdapterTransmit(CanFrame::Make(0x0123, 0, {1, 2})));
  EXPECT_EQ(library.sent.back().data, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(library.sent.back().id[1], 0x01);
  library.sendResult = 5;
  EXPECT_FALSE(link.AdapterTransmit(CanFrame::Make(0x0123, 0, {1, 2})));
  EXPECT_TRUE(link.Close(true));
  library.quitResult = 1;
  EXPECT_FALSE(link.Close(true));
}

}  // namespace
}  // namespace vornix
