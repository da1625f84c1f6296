// The main window's "指令" group: nine manual rows sent one at a time, and the
// cyclic sender that sends the filled rows in turn on the ticks of timer 3.

#include <QAbstractButton>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "ops/hex_text.h"
#include "ops/manual_frame.h"

namespace vornix {

using namespace main_ids;

namespace {

struct ManualRowControls {
  int identifierEdit;
  int dataEdit;
  int button;
};

constexpr ManualRowControls kManualRows[] = {
    {1027, 1026, 1024}, {1029, 1028, 1025}, {1032, 1031, 1030}, {1035, 1034, 1033}, {1038, 1037, 1036},
    {1041, 1040, 1039}, {1044, 1043, 1042}, {1047, 1046, 1045}, {1050, 1049, 1048},
};
constexpr int kManualRowCount = int(std::size(kManualRows));
constexpr int kCycleButton = 1051;

const QString kCycleIdle = QStringLiteral("启动循环");
const QString kCycleRunning = QStringLiteral("停止循环");

// Keeps the first validation message of a read instead of showing it, so a
// timer tick never opens a box of its own.
class HeldMessage : public MessageSink {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    if (text_.isEmpty()) text_ = text;
  }
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

}  // namespace

void CVornixPCToolsDlg::ConnectFrameHandlers() {
  auto click = [this](int id, auto handler) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  for (int row = 0; row < kManualRowCount; ++row) click(kManualRows[row].button, [this, row] { SendManualRow(row); });
  click(kCycleButton, [this] { ToggleCycle(); });
  constexpr int kReadButtons[] = {1094, 1103, 1114}, kWriteButtons[] = {1095, 1104, 1115};
  constexpr int kActionButtons[] = {1122, 1130, 1141};
  for (int row = 0; row < 3; ++row) {
    click(kReadButtons[row], [this, row] { ReadRegister(row); });
    click(kWriteButtons[row], [this, row] { WriteRegister(row); });
    click(kActionButtons[row], [this, row] { ExecuteAction(row); });
  }
}

bool CVornixPCToolsDlg::SendManualRow(int row) {
  if (row < 0 || row >= kManualRowCount || !ReadFields()) return false;
  return SendManualRowFromFields(row) == ManualRowSend::kSent;
}

ManualRowSend CVornixPCToolsDlg::SendManualRowFromFields(int row) {
  const ManualRowControls& controls = kManualRows[row];
  const std::string identifier = members_.useMainId ? MainIdText(members_.selectedServoId)
                                                    : controls_->Text(controls.identifierEdit).toStdString();
  return vornix::SendManualRow(Operation(), identifier, controls_->Text(controls.dataEdit).toStdString(), *events_);
}

void CVornixPCToolsDlg::ToggleCycle() {
  if (!ReadFields()) return;
  if (controls_->Text(kCycleButton) != kCycleIdle) {
    StopCycle();
    return;
  }
  // An interval of 0 or less starts no timer, and the caption still says "停止循环".
  const int intervalMs = ParseLeadingInteger(members_.cycleData.toStdString());
  if (intervalMs > 0) timers_.SetTimer(kCycleTimer, intervalMs);
  cycleRow_ = 0;
  controls_->SetText(kCycleButton, kCycleRunning);
}

void CVornixPCToolsDlg::StopCycle() {
  timers_.KillTimer(kCycleTimer);
  controls_->SetText(kCycleButton, kCycleIdle);
}

void CVornixPCToolsDlg::CycleTick() {
  HeldMessage validation;
  if (!ReadFields(validation)) {
    // Cycling stops before the one message is shown, so no further tick can add another.
    StopCycle();
    ShowMessage(validation.Text());
    return;
  }
  // One frame per tick: the next row that sends, at most one pass over the
  // rows; when none is filled the tick sends nothing and cycling goes on.
  cycleRow_ %= kManualRowCount;
  for (int tried = 0; tried < kManualRowCount; ++tried) {
    const int row = cycleRow_ % kManualRowCount;
    ++cycleRow_;
    const ManualRowSend sent = SendManualRowFromFields(row);
    if (sent == ManualRowSend::kSent) return;
    if (sent == ManualRowSend::kRefused) {
      // A refused row is a failed tick, not an empty row: sending the next one
      // in its place would change the sequence, and an adapter that refuses
      // one frame (bus off, queue full) refuses the ticks that follow too.
      StopCycle();
      sendFailuresShown_ = true;  // this status tells the refusal; the log tick's count would hide it
      controls_->SetText(kStatusLabel, QString::asprintf(op_texts::kCycleStoppedByRefusal, row + 1));
      return;
    }
  }
}

}  // namespace vornix
