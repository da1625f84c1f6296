// The main window's side of received frames: the WM_RX_NOTIFY handler, the
// timer dispatcher with the log timer's flush, the buttons beside the log view,
// and the servo-ID box handling the identity decoder runs.

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/sequence_ticker.h"
#include "dialogs/control_table.h"
#include "dialogs/log_view.h"
#include "session/servo_session.h"
#include "transport/frame_bus.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kClearLogButton = 1054;
constexpr int kPrintModeButton = 1055;
constexpr int kDynamicDisplayBox = 1085;
constexpr size_t kLogViewLineLimit = 2'000'000;

constexpr const char* kPrintModeCaptions[] = {"打印全部", "仅打印角度", "打印速度", "取消打印"};

}  // namespace

ResponseState::ResponseState(FrameBus& bus, uint16_t telemetryPort, ServoRoster& roster)
    : identityTexts(roster.Texts()), telemetry(telemetryPort), dispatcher(bus.Receive(), telemetry, roster.Texts(), roster) {}

void CVornixPCToolsDlg::ConnectResponseHandlers() {
  auto click = [this](int id, void (CVornixPCToolsDlg::*handler)()) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kClearLogButton, &CVornixPCToolsDlg::OnClearLog);
  click(kPrintModeButton, &CVornixPCToolsDlg::OnPrintMode);
  click(kDynamicDisplayBox, &CVornixPCToolsDlg::OnDynamicDisplay);
}

void CVornixPCToolsDlg::OnRxNotify() {
  RxDispatchInputs inputs;
  inputs.anglePrinting = session_->StreamDecoded();
  // A running sequence reads the stream of its own servo, whatever the box shows now.
  inputs.selectedServoId = session_->SequenceRunning() ? session_->SequenceServo() : members_.selectedServoId;
  inputs.ringFree = bus_.Connected.load() == 1 && session_->Ring().DispatcherOwns();
  inputs.sequenceReadsRing = session_->Ring().SequenceWaitsThere();
  inputs.plotJugglerOnly = members_.plotJugglerOnly != 0;
  responses_->dispatcher.OnRxNotify(inputs);
  ticker_->Poke();  // a status frame may have ended the turning half of a test
}

void CVornixPCToolsDlg::OnTimer(int number) {
  switch (number) {
    case kUpgradeMonitorTimer:
      MonitorUpgrade();
      break;
    case kCycleTimer:
      CycleTick();
      break;
    case kLogTimer:
      FlushLogView();
      ShowSendFailuresOnce();
      break;
    default:
      break;
  }
}

void CVornixPCToolsDlg::FlushLogView() {
  // Taken under LogLock in one step; an empty take costs as little as a length test.
  std::string text = bus_.Log().TakeAll();
  FeedBusMonitor(text);
  logSlices_.Add(std::move(text));
  AppendLogSlice();
  ShowRingDrops();
  if (responses_->scriptProgress) {
    if (std::optional<QString> progress = responses_->scriptProgress()) controls_->SetText(kScriptCounter, *progress);
  }
}

// One slice into the view; the rest follows once the event loop has had its turn.
void CVornixPCToolsDlg::AppendLogSlice() {
  auto* view = controls_->As<LogView>(kLogView);
  if (view->LineCount() > kLogViewLineLimit) view->Clear();
  const std::string_view slice = logSlices_.Next();
  if (slice.empty()) return;
  view->AppendText(slice);
  if (members_.dynamicDisplay) view->ScrollToBottom();
  if (logSlices_.Empty() || logSliceQueued_) return;
  logSliceQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    logSliceQueued_ = false;
    AppendLogSlice();
  });
}

void CVornixPCToolsDlg::ShowRingDrops() {
  const uint64_t dropped = bus_.Receive().DroppedCount();
  if (dropped == shownRingDrops_) return;
  shownRingDrops_ = dropped;
  controls_->SetText(kRingDropLabel, QStringLiteral("丢帧：%1").arg(qulonglong(dropped)));
}

void CVornixPCToolsDlg::OnClearLog() {
  auto* view = controls_->As<LogView>(kLogView);
  bus_.Log().WithLock([this, view](std::string& text) {
    text.clear();
    logSlices_.Clear();
    view->Clear();
  });
}

void CVornixPCToolsDlg::OnPrintMode() {
  int& mode = responses_->printMode;
  mode = (mode + 1) % 4;
  controls_->SetText(kPrintModeButton, QString::fromUtf8(kPrintModeCaptions[mode]));
}

void CVornixPCToolsDlg::OnDynamicDisplay() {
  members_.dynamicDisplay = members_.dynamicDisplay ? 0 : 1;
  controls_->SetChecked(kDynamicDisplayBox, members_.dynamicDisplay != 0);
  if (members_.dynamicDisplay) controls_->As<LogView>(kLogView)->ScrollToBottom();
}

void CVornixPCToolsDlg::HandleDeviceInfoReply(const FrameRecord& frame, DeviceInfoAssembly& assembly,
                                              DeviceInfoFlags& flags) {
  vornix::HandleDeviceInfoReply(frame, assembly, flags, session_->Roster().Texts(), session_->Roster());
}

void CVornixPCToolsDlg::OnServoIdEditChange() {
  if (!ReadFields()) return;
  ShowSelectedServoIdentity();
}

}  // namespace vornix
