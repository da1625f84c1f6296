// The main window's firmware upgrade: the image file, the start of a batch
// (one servo, or every servo of box 1011 when "全部" is checked) and the 10 ms
// monitor of timer 1 that drives it. The batch and the transfer live in ops/;
// this side reads the controls for each start and walks the live servo box.

#include <QAbstractButton>
#include <QComboBox>

#include "app/label_state.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/file_chooser.h"
#include "dialogs/log_view.h"
#include "ops/op_texts.h"
#include "ops/upgrade_run.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kOpenButton = 1012;
constexpr uint8_t kResultSuccess = 1;
constexpr uint8_t kResultFailure = 2;

int EntryValue(const QComboBox* box, int index) { return box->itemText(index).trimmed().toInt(); }

}  // namespace

// The batch's servos come from box 1011 as it is at each step, and every
// start reads the window's fields again, as the button does.
class UpgradeBatchFromServoBox : public UpgradeBatchHost {
 public:
  explicit UpgradeBatchFromServoBox(CVornixPCToolsDlg& window) : w_(window) {}

  std::optional<UpgradePlan> PlanStart() override {
    if (!w_.ReadFields()) return std::nullopt;
    MainMembers& m = w_.members_;
    if (w_.session_->StreamDecoded()) w_.StopAnglePrint();
    auto* box = w_.controls_->As<QComboBox>(kServoId);
    if (w_.upgradeBatchFirst_ && m.allServos) {
      box->setCurrentIndex(0);
      m.selectedServoId = EntryValue(box, 0);
      w_.upgradeBatchFirst_ = false;
    }
    w_.SetLabelState(kStatusLabel, 0);
    w_.controls_->As<LogView>(kLogView)->Clear();
    UpgradePlan plan;
    plan.servo = m.selectedServoId;
    plan.request.firmwarePath = m.firmwarePath.toStdString();
    plan.request.protocol = m.kwCanFd ? TransferProtocol::RegisterFrames : TransferProtocol::CommandFrames;
    plan.request.crcPolynomial = w_.crcPolynomial_;
    return plan;
  }

  std::optional<int> Advance() override {
    auto* box = w_.controls_->As<QComboBox>(kServoId);
    if (!w_.members_.allServos || box->currentIndex() >= box->count() - 1) return std::nullopt;
    box->setCurrentIndex(box->currentIndex() + 1);
    w_.members_.selectedServoId = EntryValue(box, box->currentIndex());
    return w_.members_.selectedServoId;
  }

 private:
  CVornixPCToolsDlg& w_;
};

void CVornixPCToolsDlg::ConnectUpgradeHandlers() {
  upgradeHost_ = std::make_unique<UpgradeBatchFromServoBox>(*this);
  upgradeBatch_ = std::make_unique<UpgradeBatch>(*upgrade_, *upgradeHost_, *events_);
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
  const BatchState state = upgradeBatch_->Begin();
  // 1007 stays disabled while a transfer runs; a refused start leaves it usable.
  controls_->Enable(kUpgradeButton, state != BatchState::Running);
  if (state != BatchState::Running) return false;
  session_->Ring().Take(RingUser::Upgrade);
  timers_.SetTimer(kUpgradeMonitorTimer, kUpgradeMonitorPeriodMs);
  return true;
}

void CVornixPCToolsDlg::MonitorUpgrade() {
  const BatchState state = upgradeBatch_->Tick();
  controls_->Enable(kUpgradeButton, state != BatchState::Running);
  if (state != BatchState::Running) session_->Ring().Give(RingUser::Upgrade);
  if (state == BatchState::Done) EndUpgradeBatch();
  if (state == BatchState::Cancelled || state == BatchState::NotStarted) timers_.KillTimer(kUpgradeMonitorTimer);
}

void CVornixPCToolsDlg::ReportUpgradeLine(const QString& line, bool success) {
  SetLabelState(kStatusLabel, success ? kResultSuccess : kResultFailure);
  controls_->SetText(kStatusLabel, line);
  members_.infoText += line + QStringLiteral("\r\n");
  upgradeBatchReport_ += line + QStringLiteral("\r\n");
  UpdateData(false);
}

void CVornixPCToolsDlg::EndUpgradeBatch() {
  const QString done = QString::fromUtf8(op_texts::kBatchDone);
  upgradeBatchFirst_ = true;
  members_.infoText += done;
  upgradeBatchReport_ += done;
  UpdateData(false);
  timers_.KillTimer(kUpgradeMonitorTimer);
  clock_.SleepMs(op_policy::kBatchEndPauseMs);
  ScanDevices();
  // The scan empties the info box; the batch's results stay in front of its listing.
  members_.infoText = upgradeBatchReport_ + members_.infoText;
  upgradeBatchReport_.clear();
  UpdateData(false);
}

void CVornixPCToolsDlg::StopUpgradeTransfer() {
  if (!upgrade_->Running() && !timers_.IsRunning(kUpgradeMonitorTimer)) return;
  upgradeBatch_->Cancel();
  upgradeBatchFirst_ = true;
  upgradeBatchReport_.clear();
  controls_->Enable(kUpgradeButton, true);
  session_->Ring().Give(RingUser::Upgrade);
}

}  // namespace vornix
