// The main window's register rows ("读", "写" of three rows) and action rows
// ("执行" of three rows with the motion mode of combo box 1151). Each reads
// its fields, then runs the operation: a write or an action at once, a read
// as a sequence of the session that the window's ticker drives.

#include <cstdio>

#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/sequence_ticker.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "ops/action_frame.h"
#include "ops/op_texts.h"
#include "ops/register_access.h"

namespace vornix {
namespace {

constexpr int kValueEdits[] = {1093, 1102, 1112};
constexpr int kRegisterRowCount = int(std::size(kValueEdits));

}  // namespace

int64_t CVornixPCToolsDlg::SendRegisterFrame(int row, bool write) {
  if (row < 0 || row >= kRegisterRowCount || !ReadFields()) return -1;
  const RegisterAddress address{members_.selectedServoId, members_.registerNumber[row], members_.registerSub[row]};
  return vornix::SendRegisterFrame(Operation(), address, write, members_.registerValue[row].toStdString(), *events_);
}

void CVornixPCToolsDlg::WriteRegister(int row) { SendRegisterFrame(row, true); }

void CVornixPCToolsDlg::ReadRegister(int row) {
  if (row < 0 || row >= kRegisterRowCount || !ReadFields()) return;
  const RegisterAddress address{members_.selectedServoId, members_.registerNumber[row], members_.registerSub[row]};
  if (!registerRead_->Start(address, clock_.NowUs())) return;
  // The value edit is emptied once the read is sent, before the wait.
  registerReadRow_ = row;
  members_.registerValue[row].clear();
  controls_->SetText(kValueEdits[row], QString());
  DisableBusControls();
  ticker_->Run(*registerRead_, [this] { EndRegisterRead(); }, session_.get());
}

void CVornixPCToolsDlg::EndRegisterRead() {
  EnableBusControls();
  const int row = registerReadRow_;
  const RegisterAddress& address = registerRead_->Address();
  const RegisterReadResult& result = registerRead_->Result();
  if (registerRead_->Cancelled()) {
    controls_->SetText(kStatusLabel, QString::fromUtf8(op_texts::kOperationCancelled));
    return;
  }
  if (result.linkFailed) {
    controls_->SetText(kStatusLabel, QString::fromUtf8(op_texts::kCheckLink));
  } else if (!result.answered) {
    char text[128];
    std::snprintf(text, sizeof text, op_texts::kRegisterNoAnswer, address.servo, address.reg, address.sub);
    events_->Status(text);
  }
  members_.registerValue[row] = QString::fromStdString(RegisterValueText(result.bytes));
  UpdateData(false);
}

void CVornixPCToolsDlg::ExecuteAction(int row) {
  if (row < 0 || row >= int(kActionRows.size()) || !ReadFields()) return;
  ActionTargetsRequest request;
  request.mode = MotionModeDigit(members_.motionMode.toStdString());
  request.targets = members_.actionRows[row];
  request.globalSpeed = members_.globalSpeed;
  request.globalForce = members_.globalForce;
  vornix::ExecuteAction(Operation(), members_.selectedServoId, request, *events_);
}

}  // namespace vornix
