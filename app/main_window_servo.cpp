// The main window's operations on the servos of the bus: the device scan,
// following the selected servo, the ID change, the factory settings and the
// motion and angle-printing commands. They run on the user-interface thread
// and block it with the waits the servos need, reading the ring themselves.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <chrono>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "dialogs/control_table.h"
#include "dialogs/data_exchange.h"
#include "dialogs/message_sink.h"
#include "rx/device_info_reply.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "transport/clock.h"
#include "transport/frame_bus.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kScanButton = 1005;
constexpr int kNewIdEdit = 1015;
constexpr int kSetIdButton = 1016;
constexpr int kReverseButton = 1021;
constexpr int kForwardButton = 1022;
constexpr int kStopButton = 1023;
constexpr int kSaveFactoryButton = 1053;
constexpr int kRestoreFactoryButton = 1056;
constexpr int kRestartButton = 1063;

constexpr int kLastScannedId = 255;
constexpr int64_t kSendTimeoutUs = 100'000;
const QString kAnglePrintOff = QStringLiteral("开始角度打印");
const QString kAnglePrintOn = QStringLiteral("停止角度打印");

void SleepMs(int ms) { QThread::msleep(ms); }

int64_t SteadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A new ID whose low byte addresses every servo (0) or none (255) must never
// go out, so only 1..254 are accepted.
bool IsAcceptableNewId(int id) { return id >= 1 && id <= 254; }

}  // namespace

void CVornixPCToolsDlg::ConnectServoHandlers() {
  auto click = [this](int id, auto handler) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kScanButton, [this] { ScanDevices(); });
  click(kSetIdButton, [this] { ChangeServoId(); });
  click(kRestoreFactoryButton, [this] { RunFactoryOperation(FactoryOperation::Restore); });
  click(kSaveFactoryButton, [this] { RunFactoryOperation(FactoryOperation::Save); });
  click(kRestartButton, [this] { RestartServo(); });
  click(kForwardButton, [this] { SendMotion(MotionDirection::Forward); });
  click(kStopButton, [this] { SendMotion(MotionDirection::Stopped); });
  click(kReverseButton, [this] { SendMotion(MotionDirection::Reverse); });
  click(kAnglePrintButton, [this] { ToggleAnglePrint(); });
  // "清除数据" (1020) of the basic group has no action.
  auto* servoBox = controls_->As<QComboBox>(kServoId);
  connect(servoBox, &QComboBox::activated, this, &CVornixPCToolsDlg::OnServoIdSelChange);
  connect(servoBox->lineEdit(), &QLineEdit::textEdited, this, [this] { OnServoIdEditChange(); });
}

void CVornixPCToolsDlg::ScanDevices() {
  DeviceInfoAssembly assembly;
  DeviceInfoFlags flags;  // not found, first segment
  members_.infoText.clear();
  controls_->SetText(kInfoBox, QString());
  controls_->As<QComboBox>(kServoId)->clear();
  SleepMs(400);
  bus_.Receive().SetRxSeen(0);
  bus_.Receive().DiscardUnread();
  for (int id = 1; id <= kLastScannedId; ++id) {
    const int64_t before = SteadyUs();
    bus_.SendFrame(DeviceInfoQuery(id));
    const int64_t took = SteadyUs() - before;
    if (took > kSendTimeoutUs) {
      messages_.ShowMessage(this,
                            QStringLiteral("发送超时:%1 (μs)，请确保CAN设备已正确连接及上电！！").arg(qlonglong(took)));
      break;
    }
    busy_wait_us(1000);
    FrameRecord frame;
    while (bus_.Receive().TakeOldest(frame))
      if (IsDeviceInfoReply(frame)) HandleDeviceInfoReply(frame, assembly, flags);
  }
  if (flags.notFound) members_.infoText = QStringLiteral("未找到设备！\r\n");
  UpdateData(false);
  bus_.SendFrame(ScanEnd());
}

void CVornixPCToolsDlg::OnServoIdSelChange(int index) {
  members_.selectedServoId = controls_->As<QComboBox>(kServoId)->itemText(index).trimmed().toInt();
  ShowSelectedServoIdentity();
}

void CVornixPCToolsDlg::ShowSelectedServoIdentity() {
  const std::string_view text = responses_->identityTexts.Text(members_.selectedServoId);
  members_.versionText = QString::fromLatin1(text.data(), qsizetype(text.size()));
  UpdateData(false);
  UpdateData(true);
  // CheckExpectedId and CheckExpectedVersion of the production tests go here.
}

void CVornixPCToolsDlg::ChangeServoId() {
  if (auto id = ParseDialogInteger(controls_->Text(kServoId))) members_.selectedServoId = *id;
  if (auto id = ParseDialogInteger(controls_->Text(kNewIdEdit))) members_.newServoId = *id;
  const int servo = members_.selectedServoId;
  const int newId = members_.newServoId;
  bus_.Receive().SetRxSeen(0);
  if (!IsAcceptableNewId(newId)) {
    messages_.ShowMessage(this, QStringLiteral("数据不合理！！"));
    return;
  }
  bus_.SendFrame(SetIdRequest(servo, newId));
  SleepMs(100);
  // The servo's answer carries the code to send back; whatever came last is used.
  const LastRxFrame answer = bus_.Receive().CopyLast();
  bus_.SendFrame(SetIdConfirm(servo, newId, {answer.data[2], answer.data[3], answer.data[4], answer.data[5]}));
  SleepMs(100);
  members_.versionText.clear();
  if (bus_.Receive().RxSeen()) {
    const LastRxFrame moved = bus_.Receive().CopyLast();  // the servo now answers under its new ID
    bus_.Receive().SetRxSeen(0);
    CanFrame query = DeviceInfoQuery(moved.id[0]);
    query.id[1] = moved.id[1];
    bus_.SendFrame(query);
    SleepMs(100);
    const LastRxFrame info = bus_.Receive().CopyLast();
    if (bus_.Receive().RxSeen() && info.length > 0 && info.data[0] == opcode::kDeviceInfo) {
      members_.selectedServoId = info.id[0];
      members_.versionText =
          QString::asprintf("%02x.%02x.%02x.%02x", info.data[4], info.data[5], info.data[6], info.data[7]);
      bus_.Receive().SetRxSeen(0);
    }
  }
  if (!members_.versionText.isEmpty()) {
    controls_->SetText(kStatusLabel, QStringLiteral("ID已修改！"));
  } else {
    members_.versionText = QStringLiteral("ID修改失败！");
  }
  UpdateData(false);
  ScanDevices();
}

void CVornixPCToolsDlg::RunFactoryOperation(FactoryOperation operation) {
  const bool save = operation == FactoryOperation::Save;
  UpdateData(true);
  bool success = false;
  const int servo = members_.selectedServoId;
  bus_.SendFrame(FactoryPrepare(servo));
  SleepMs(300);
  bus_.SendFrame(FactoryCodeQuery(servo));
  SleepMs(300);
  FrameRecord frame;
  while (bus_.Receive().TakeOldest(frame)) {
    if (auto code = FactoryCodeReply(frame)) {
      factoryCode_ = *code;
      success = true;
    }
  }
  bus_.SendFrame(save ? FactorySave(servo, factoryCode_) : FactoryRestore(servo, factoryCode_));
  SleepMs(500);
  while (bus_.Receive().TakeOldest(frame)) {
    if (IsFactoryDoneReply(frame)) {
      members_.selectedServoId = frame.id[0];  // the servo may answer under its factory ID
      success = true;
    }
  }
  if (success) {
    controls_->SetText(kStatusLabel, save ? QStringLiteral("已保存出厂！") : QStringLiteral("已恢复出厂！"));
    SleepMs(2000);
    ScanDevices();
  } else {
    controls_->SetText(kStatusLabel, save ? QStringLiteral("保存出厂失败！") : QStringLiteral("恢复出厂失败！"));
  }
  UpdateData(false);
}

void CVornixPCToolsDlg::RestartServo() {
  UpdateData(true);
  bus_.SendFrame(Restart(members_.selectedServoId));
}

void CVornixPCToolsDlg::SendMotion(MotionDirection direction) {
  UpdateData(true);
  const int servo = members_.selectedServoId;
  motionDirection_ = direction;
  switch (direction) {
    case MotionDirection::Forward:
      bus_.SendFrame(SpeedForward(servo));
      break;
    case MotionDirection::Reverse:
      bus_.SendFrame(SpeedReverse(servo));
      break;
    case MotionDirection::Stopped:
      bus_.SendFrame(SpeedStopFirst(servo));
      bus_.SendFrame(SpeedStop(servo));
      break;
  }
}

void CVornixPCToolsDlg::ToggleAnglePrint() {
  UpdateData(true);
  const bool plotJugglerOnly = members_.plotJugglerOnly != 0;
  const int target = plotJugglerOnly ? kAllServos : members_.selectedServoId;
  if (controls_->Text(kAnglePrintButton) == kAnglePrintOff) {
    bus_.SendFrame(AnglePrintStart(target));
    controls_->SetText(kAnglePrintButton, kAnglePrintOn);
    responses_->anglePrinting = !plotJugglerOnly;
  } else {
    bus_.SendFrame(AnglePrintStop(target));
    controls_->SetText(kAnglePrintButton, kAnglePrintOff);
    responses_->anglePrinting = false;
  }
}

}  // namespace vornix
