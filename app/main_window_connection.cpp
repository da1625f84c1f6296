// The main window's connect and release handlers and the transport steps of
// its opening: the adapter libraries, the serial port list and hot-plug.
#include <QAbstractButton>
#include <QComboBox>

#include "app/adapter_settings.h"
#include "app/adapter_settings_dialog.h"
#include "app/can_interfaces.h"
#include "app/device_hotplug.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/sequence_ticker.h"
#include "app/serial_port_list.h"
#include "app/version.h"
#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "dialogs/settings_folder.h"
#include "ops/safety_stop.h"
#include "transport/adapter_kind.h"
#include "transport/connection.h"
#include "transport/link_diagnosis.h"
#include "transport/socketcan_channel.h"

namespace vornix {

using namespace main_ids;

namespace {
constexpr int kConnectButton = 1002;
constexpr int kReleaseButton = 1006;
const QString kTitle = QString::fromUtf8(kWindowTitle);
}  // namespace

void CVornixPCToolsDlg::ConnectTransportHandlers() {
  connect(controls_->As<QAbstractButton>(kConnectButton), &QAbstractButton::clicked, this,
          &CVornixPCToolsDlg::OnConnect);
  connect(controls_->As<QAbstractButton>(kReleaseButton), &QAbstractButton::clicked, this,
          &CVornixPCToolsDlg::OnRelease);
}

QString CVornixPCToolsDlg::AdapterSettingsPath() const {
  return SettingsFilePath(executableFolder_, QStringLiteral("Adapters.ini"));
}

void CVornixPCToolsDlg::OpenAdapterSettings() {
  if (bus_.Connected.load() == 1) return;
  std::vector<CanInterface> interfaces;
  if (canInterfaces_) {
    interfaces = canInterfaces_();
  } else {
    interfaces = SystemCanInterfaces();
    AddBitrates(interfaces, IpLinkDetails());
  }
  CAdapterSettingsDlg dialog(ReadAdapterRoutes(AdapterSettingsPath()), interfaces,
                             SerialDevicesWithIds(SystemSerialPorts()), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString written = SettingsWritePath(executableFolder_, QStringLiteral("Adapters.ini"));
  if (!WriteAdapterRoutes(written, dialog.Routes())) {
    messages_.ShowMessage(this, QStringLiteral("设置文件无法保存：%1").arg(written));
    return;
  }
  LoadAdapterLibraries();
}

void CVornixPCToolsDlg::LoadAdapterLibraries() {
  if (channels_ == nullptr) {
    ownChannels_ = std::make_unique<SocketCanProvider>();
    channels_ = ownChannels_.get();
  }
  const QString settings = AdapterSettingsPath();
  WriteDefaultAdapterSettings(settings);
  AdapterLibraries libraries = OpenAdapterLibraries(ReadAdapterRoutes(settings), *channels_);
  // Only a library the settings name can fail to load; the two loaded at opening say so.
  if (libraries.missing.contains(adapter_kind::kLanMa))
    messages_.ShowMessage(this, QStringLiteral("加载LM_USB.dll失败\r\n"));
  if (libraries.missing.contains(adapter_kind::kCanII))
    messages_.ShowMessage(this, QStringLiteral("加载ControlCAN.dl失败\r\n"));
  connection_ = std::make_unique<Connection>(bus_, std::move(libraries));
  SyncLinkOptions();
}

void CVornixPCToolsDlg::SyncLinkOptions() {
  if (!connection_) return;
  LinkOptions& options = connection_->Options();
  options.canFd = members_.canFd != 0;
  options.passThrough = members_.passThrough != 0;
  options.hexDisplay = members_.hexDisplay != 0;
}

void CVornixPCToolsDlg::OnConnect() {
  if (!ReadFields()) return;
  const std::string kind = members_.adapterKind.toStdString();
  ConnectRequest request;
  request.baud = members_.baud;
  request.serialPort = members_.serialPort.toStdString();
  request.showMessage = [this](const std::string& text) { messages_.ShowMessage(this, QString::fromStdString(text)); };
  const Connection::Outcome outcome = connection_->Connect(kind, request);
  if (outcome.code == kConnectOk) {
    for (int id : kConnectionDependent) controls_->Enable(id, true);
    controls_->Enable(kAdapterKind, false);
    if (outcome.threadFailed) messages_.ShowMessage(this, QStringLiteral("线程创建失败"));
    controls_->SetText(kStatusLabel, QStringLiteral("接口已连接！"));
    if (adapterSettings_) adapterSettings_->setEnabled(false);
    sendFailuresAtConnect_ = bus_.SendFailures();
    sendFailuresShown_ = false;
    ShowBackendInTitle(true);
  }
  members_.infoText = QString::fromStdString(ConnectOutcomeText(outcome.code, outcome.wasConnected, outcome.cause));
  if (outcome.code != kConnectOk) {
    // The specified result stays in the info box; the box says which interface and why.
    const std::string cause = SocketCanConnectCause(connection_->Libraries(), kind, members_.canFd != 0);
    if (!cause.empty()) messages_.ShowMessage(this, QString::fromStdString(cause));
  }
  timers_.SetTimer(kLogTimer, kLogTimerPeriodMs);
  UpdateData(false);
}

void CVornixPCToolsDlg::OnRelease() {
  if (bus_.Connected.load() == 1) {
    session_->SafetyStop();
    ForgetServoActivity();
  }
  ReleaseAdapter();
}

void CVornixPCToolsDlg::ReleaseLostLink() { ReleaseAdapter(); }

void CVornixPCToolsDlg::ReleaseAdapter() {
  ForgetServoActivity();  // stopped before, or the link is gone: nothing more goes out
  StopUpgradeTransfer();
  ResetProductionTest();
  if (connection_->Release(members_.adapterKind.toStdString())) {
    for (int id : kConnectionDependent) controls_->Enable(id, false);
    for (int id : kNeverEnabled) controls_->Enable(id, false);
    controls_->Enable(kAdapterKind, true);
    controls_->SetText(kStatusLabel, QStringLiteral("接口未连接！"));
    if (adapterSettings_) adapterSettings_->setEnabled(true);
    members_.infoText = QString::fromUtf8(kReleasedText);
    ShowBackendInTitle(false);
  } else {
    members_.infoText = QString::fromUtf8(kReleaseFailedText);
  }
  for (int number : {kUpgradeMonitorTimer, kLockSequenceTimer, kCycleTimer, kLogTimer}) timers_.KillTimer(number);
  UpdateData(false);
}

void CVornixPCToolsDlg::ShowSendFailuresOnce() {
  const uint64_t failed = bus_.SendFailures() - sendFailuresAtConnect_;
  if (sendFailuresShown_ || failed == 0 || bus_.Connected.load() != 1) return;
  sendFailuresShown_ = true;
  controls_->SetText(kStatusLabel, QStringLiteral("发送失败：%1 帧未能发出（适配器拒收或发送队列已满）").arg(failed));
}

void CVornixPCToolsDlg::OnLinkLost() {
  // The running sequence ends as a failure before the release would cancel it.
  if (session_->EndOnLinkFault()) ticker_->Poke();
  const QString cause = QString::fromStdString(bus_.TakeLinkLoss());
  if (bus_.Connected.load() == 0) return;  // released meanwhile
  ReleaseLostLink();                       // nothing is sent over a link that is gone
  const QString text = QStringLiteral("连接已断开：") + cause;
  controls_->SetText(kStatusLabel, text);
  members_.infoText = text + QStringLiteral("\r\n");
  UpdateData(false);
}

void CVornixPCToolsDlg::ShowBackendInTitle(bool connected) {
  // The specified texts stay as they are; the title says what answers the
  // connection, so a verdict from the simulated bench is never taken for real.
  controls_->Widget(kBenchNotice)
      ->setVisible(connected && connection_->Libraries().Simulated(members_.adapterKind.toStdString()));
  const auto& backends = connection_->Libraries().backends;
  const auto it = backends.find(members_.adapterKind.toStdString());
  if (!connected || it == backends.end()) return setWindowTitle(kTitle);
  setWindowTitle(kTitle + QStringLiteral(" [") + QString::fromStdString(it->second) + QLatin1Char(']'));
}

void CVornixPCToolsDlg::FillSerialPortList() {
  auto* box = controls_->As<QComboBox>(kSerialPort);
  const QString typed = box->currentText();
  box->clear();
  box->addItems(SystemSerialPorts());
  box->model()->sort(0);
  box->setEditText(typed);  // the restored name stays what the box shows
}

void CVornixPCToolsDlg::RegisterDeviceNotifications() {
  hotplug_ = new DeviceHotplugMonitor(this);
  connect(hotplug_, &DeviceHotplugMonitor::DeviceChanged, this, &CVornixPCToolsDlg::OnDeviceChange);
  hotplug_->Start();  // without udev no event ever comes; the window works without hot-plug
}

void CVornixPCToolsDlg::OnDeviceChange(unsigned eventType, const QString& devicePath) {
  FillSerialPortList();  // a converter came or went
  UpdateData(true);
  if (eventType != kDeviceRemoveComplete) return;
  const bool converter =
      devicePath.contains(QStringLiteral("VID_0403")) && devicePath.contains(QStringLiteral("PID_6014"));
  if (converter && bus_.Connected.load() == 1 && members_.adapterKind == QStringLiteral("485")) ReleaseLostLink();
}

}  // namespace vornix
