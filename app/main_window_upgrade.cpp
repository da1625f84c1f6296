// The main window's firmware upgrade: the image file, the start of one
// servo's transfer and the 10 ms monitor that reports it and walks a batch
// over every listed servo. The transfer itself runs on its own thread
// (upgrade/); this side only reads the shared state.

#include <QAbstractButton>
#include <QComboBox>
#include <QProgressBar>
#include <QThread>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "dialogs/control_table.h"
#include "dialogs/file_chooser.h"
#include "dialogs/log_view.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"
#include "upgrade/upgrade_image.h"
#include "upgrade/upgrade_result.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kOpenButton = 1012;
constexpr int kBatchEndId = 254;
constexpr int kBatchEndPauseMs = 1500;
constexpr uint8_t kResultSuccess = 1;
constexpr uint8_t kResultFailure = 2;

// Tells the user through the window's message boxes and status label, and
// keeps the last text so a batch can report why an entry was not upgraded.
class WindowImageReport : public ImageCheckReport {
 public:
  WindowImageReport(QWidget* owner, MessageSink& messages, ControlTable& controls)
      : owner_(owner), messages_(messages), controls_(controls) {}
  void ShowMessage(const QString& text) override {
    messages_.ShowMessage(owner_, text);
    last = text.trimmed();
  }
  void SetStatus(const QString& text) override {
    controls_.SetText(kStatusLabel, text);
    last = text;
  }
  void EnableUpgradeButton() override { controls_.Enable(kUpgradeButton, true); }

  QString last;

 private:
  QWidget* owner_;
  MessageSink& messages_;
  ControlTable& controls_;
};

}  // namespace

void CVornixPCToolsDlg::ConnectUpgradeHandlers() {
  connect(controls_->As<QAbstractButton>(kUpgradeButton), &QAbstractButton::clicked, this, [this] { StartUpgrade(); });
  connect(controls_->As<QAbstractButton>(kOpenButton), &QAbstractButton::clicked, this,
          &CVornixPCToolsDlg::ChooseImageFile);
}

void CVornixPCToolsDlg::ChooseImageFile() {
  const QStringList filters = {QStringLiteral("bin Files (*.bin)"), QStringLiteral("All Files (*)")};
  if (std::optional<QString> path = files_->ChooseFileToOpen(this, QStringLiteral("BIN"), filters))
    members_.firmwarePath = *path;
  UpdateData(false);
}

bool CVornixPCToolsDlg::StartUpgrade() {
  UpdateData(true);
  if (responses_->anglePrinting) {
    controls_->SetText(kAnglePrintButton, QStringLiteral("停止角度打印"));
    ToggleAnglePrint();
  }
  auto* servoBox = controls_->As<QComboBox>(kServoId);
  if (upgradeBatchFirst_ && members_.allServos) {
    servoBox->setCurrentIndex(0);
    members_.selectedServoId = servoBox->itemText(0).trimmed().toInt();
    upgradeBatchFirst_ = false;
  }
  SetLabelState(kStatusLabel, 0);
  controls_->As<LogView>(kLogView)->Clear();
  WindowImageReport report(this, messages_, *controls_);
  std::optional<UpgradeImage> image =
      PrepareUpgradeImage(members_.selectedServoId, members_.firmwarePath, report, crcPolynomial_);
  if (!image) {
    lastPreparationFailure_ = report.last;
    return false;
  }
  controls_->Enable(kUpgradeButton, false);
  const TransferProtocol protocol =
      members_.kwCanFd ? TransferProtocol::RegisterFrames : TransferProtocol::CommandFrames;
  if (!upgrade_->Start(protocol, members_.selectedServoId, std::move(*image))) {
    // Nothing runs that could ever end the upgrade: the button is usable again.
    lastPreparationFailure_ = QStringLiteral("线程创建失败！");
    messages_.ShowMessage(this, lastPreparationFailure_);
    controls_->Enable(kUpgradeButton, true);
    return false;
  }
  timers_.SetTimer(kUpgradeMonitorTimer, kUpgradeMonitorPeriodMs);
  return true;
}

void CVornixPCToolsDlg::MonitorUpgrade() {
  const UpgradeState& state = upgrade_->State();
  auto* progress = controls_->As<QProgressBar>(kProgress);
  progress->setValue(state.progress.load());
  if (!state.finished.load()) return;
  upgrade_->Join();
  controls_->Enable(kUpgradeButton, true);
  const bool success = state.success.load();
  if (success) progress->setValue(100);
  ReportUpgradeLine(UpgradeResultText(success, state.progress.load()), success);
  ContinueUpgradeBatch();
}

void CVornixPCToolsDlg::ReportUpgradeLine(const QString& result, bool success) {
  const QString text = QString::asprintf("ID:%02d ", members_.selectedServoId) + result;
  SetLabelState(kStatusLabel, success ? kResultSuccess : kResultFailure);
  controls_->SetText(kStatusLabel, text);
  members_.infoText += text + QStringLiteral("\r\n");
  upgradeBatchReport_ += text + QStringLiteral("\r\n");
  UpdateData(false);
}

void CVornixPCToolsDlg::ContinueUpgradeBatch() {
  auto* servoBox = controls_->As<QComboBox>(kServoId);
  while (members_.allServos && servoBox->currentIndex() < servoBox->count() - 1) {
    servoBox->setCurrentIndex(servoBox->currentIndex() + 1);
    members_.selectedServoId = servoBox->currentText().trimmed().toInt();
    if (members_.selectedServoId == kBatchEndId) break;
    if (StartUpgrade()) return;  // timer 1 keeps running for it
    // This entry was never upgraded: its own failure, not the previous outcome.
    ReportUpgradeLine(lastPreparationFailure_, false);
  }
  upgradeBatchFirst_ = true;
  members_.infoText += QStringLiteral("升级操作完成\r\n");
  upgradeBatchReport_ += QStringLiteral("升级操作完成\r\n");
  UpdateData(false);
  timers_.KillTimer(kUpgradeMonitorTimer);
  QThread::msleep(kBatchEndPauseMs);
  ScanDevices();
  // The scan empties the info box; the batch's results stay in front of its listing.
  members_.infoText = upgradeBatchReport_ + members_.infoText;
  upgradeBatchReport_.clear();
  UpdateData(false);
}

void CVornixPCToolsDlg::StopUpgradeTransfer() {
  if (!upgrade_->Running() && !timers_.IsRunning(kUpgradeMonitorTimer)) return;
  upgrade_->Stop();
  upgradeBatchFirst_ = true;
  upgradeBatchReport_.clear();
  controls_->Enable(kUpgradeButton, true);
}

}  // namespace vornix
