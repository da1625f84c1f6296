// The main window's firmware upgrade: the image file, the start of a batch
// (one servo, or every listed servo when "全部" is checked) and the 10 ms
// monitor of timer 1 that drives it. The batch is a sequence of the session,
// its servos fixed at its start; this side reads the controls for each start
// and shows the batch. Its closing pause is ticked like any sequence.

#include <QAbstractButton>
#include <QComboBox>

#include "app/label_state.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/sequence_ticker.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/file_chooser.h"
#include "dialogs/log_view.h"
#include "ops/op_texts.h"
#include "session/upgrade_batch_sequence.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kOpenButton = 1012;
constexpr uint8_t kResultSuccess = 1;
constexpr uint8_t kResultFailure = 2;

}  // namespace

// Before each servo's start the window's fields are read again, as the button
// does, and box 1011 shows the servo that is upgraded now.
class UpgradeRequestFromFields : public UpgradeBatchFrontEnd {
 public:
  explicit UpgradeRequestFromFields(CVornixPCToolsDlg& window) : w_(window) {}

  std::optional<UpgradeRequest> BeforeStart(int servo) override {
    if (!w_.ReadFields()) return std::nullopt;
    MainMembers& m = w_.members_;
    if (w_.session_->StreamDecoded()) w_.StopAnglePrint();
    if (m.allServos) {
      auto* box = w_.controls_->As<QComboBox>(kServoId);
      const int entry = box->findText(QString::number(servo));
      if (entry >= 0) box->setCurrentIndex(entry);
    }
    m.selectedServoId = servo;
    w_.SetLabelState(kStatusLabel, 0);
    w_.controls_->As<LogView>(kLogView)->Clear();
    UpgradeRequest request;
    request.firmwarePath = m.firmwarePath.toStdString();
    request.protocol = m.kwCanFd ? TransferProtocol::RegisterFrames : TransferProtocol::CommandFrames;
    request.crcPolynomial = w_.crcPolynomial_;
    return request;
  }

 private:
  CVornixPCToolsDlg& w_;
};

void CVornixPCToolsDlg::ConnectUpgradeHandlers() {
  upgradeFields_ = std::make_unique<UpgradeRequestFromFields>(*this);
  upgradeBatch_ = std::make_unique<UpgradeBatchSequence>(*session_, *upgrade_, *upgradeFields_, *events_);
  connect(controls_->As<QAbstractButton>(kUpgradeButton), &QAbstractButton::clicked, this, [this] { StartUpgrade(); });
  connect(controls_->As<QAbstractButton>(kOpenButton), &QAbstractButton::clicked, this,
          &CVornixPCToolsDlg::ChooseImageFile);
}

UpgradeTransfer& CVornixPCToolsDlg::Upgrade() { return upgrade_->Transfer(); }

void CVornixPCToolsDlg::ChooseImageFile() {
  const QStringList filters = {QStringLiteral("bin Files (*.bin)"), QStringLiteral("All Files (*)")};
  if (std::optional<QString> path = files_->ChooseFileToOpen(this, QStringLiteral("BIN"), filters))
    members_.firmwarePath = *path;
  UpdateData(false);
}

bool CVornixPCToolsDlg::StartUpgrade() {
  // The batch's servos are fixed here: the selected one, or every listed servo with "全部".
  if (!ReadFields()) return false;
  const std::vector<int> servos = UpgradeBatchServos(session_->Roster(), members_.allServos, members_.selectedServoId);
  // "同时升级" with "全部": every servo at once, the sends paced to this link's rate.
  const AllAtOnce atOnce{bus_, MonitorLink(), clock_};
  const bool together = members_.allServos && members_.allAtOnce;
  upgradeInfoBase_ = members_.infoText;
  if (!upgradeBatch_->Start(servos, op_policy::kBatchEndPauseMs, clock_.NowUs(), together ? &atOnce : nullptr))
    return false;
  // 1007 among them, until the batch has ended; a refused start leaves them usable.
  DisableBusControls();
  timers_.SetTimer(kUpgradeMonitorTimer, kUpgradeMonitorPeriodMs);
  return true;
}

void CVornixPCToolsDlg::MonitorUpgrade() {
  upgradeBatch_->Tick(clock_.NowUs());
  if (upgradeBatch_->UpgradesAllAtOnce()) ShowServoProgress();
  if (upgradeBatch_->Transferring()) return;
  timers_.KillTimer(kUpgradeMonitorTimer);
  if (upgradeBatch_->State() == BatchState::Done) {
    const QString done = QString::fromUtf8(op_texts::kBatchDone);
    members_.infoText += done;
    upgradeBatchReport_ += done;
    UpdateData(false);
  }
  // The batch's closing pause runs on the event loop; then the batch ends.
  ticker_->Run(*upgradeBatch_, [this] { EndUpgradeBatch(); });
}

// Below the batch's lines, a line for each servo whose transfer still runs.
void CVornixPCToolsDlg::ShowServoProgress() {
  QString text = upgradeInfoBase_ + upgradeBatchReport_;
  for (const ServoPercent& running : upgradeBatch_->RunningServos())
    text += QString::asprintf("ID:%02d %3d%%\r\n", running.servo, running.percent);
  if (text == members_.infoText) return;
  members_.infoText = text;
  controls_->SetText(kInfoBox, text);
}

void CVornixPCToolsDlg::ReportUpgradeLine(const QString& line, bool success) {
  SetLabelState(kStatusLabel, success ? kResultSuccess : kResultFailure);
  controls_->SetText(kStatusLabel, line);
  members_.infoText += line + QStringLiteral("\r\n");
  upgradeBatchReport_ += line + QStringLiteral("\r\n");
  UpdateData(false);
}

void CVornixPCToolsDlg::EndUpgradeBatch() {
  EnableBusControls();
  if (upgradeBatch_->State() != BatchState::Done) {
    upgradeBatchReport_.clear();
    return;
  }
  ScanDevices([this] {
    // The scan empties the info box; the batch's results stay in front of its listing.
    members_.infoText = upgradeBatchReport_ + members_.infoText;
    upgradeBatchReport_.clear();
    UpdateData(false);
  });
}

void CVornixPCToolsDlg::StopUpgradeTransfer() {
  if (!upgradeBatch_->Running() && !timers_.IsRunning(kUpgradeMonitorTimer)) return;
  upgradeBatch_->Cancel();
  timers_.KillTimer(kUpgradeMonitorTimer);
  if (ticker_->Active()) {
    ticker_->Poke();  // the cancelled pause ends the batch
  } else {
    EndUpgradeBatch();
  }
}

}  // namespace vornix
