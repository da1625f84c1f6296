// The main window's command scripts: the buttons of the "文件与日志" group
// around the replay operation of ops/, the counter label the log timer
// refreshes, and saving the log view as a script.

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <chrono>

#include "app/label_state.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/file_chooser.h"
#include "dialogs/log_view.h"
#include "ops/op_texts.h"
#include "ops/script_replay.h"
#include "session/script_run_sequence.h"
#include "ops/servo_commands.h"
#include "script/log_export.h"
#include "servo/commands.h"
#include "transport/clock.h"
#include "transport/frame_bus.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kScriptChooseButton = 1076;
constexpr int kScriptRunButton = 1077;
constexpr int kScriptPauseButton = 1078;
constexpr int kScriptLoopButton = 1081;
constexpr int kScriptFamilyButton = 1082;
constexpr int kSimulationButton = 1083;

const QString kRunIdle = QStringLiteral("执行");
const QString kRunActive = QStringLiteral("停止");
const QString kSingleId = QStringLiteral("单ID");
const QString kMultiId = QStringLiteral("多ID");

// The save dialog's choices, the default first.
struct LogSaveChoice {
  const char* filter;
  const char* suffix;
  LogExport format;
};
constexpr LogSaveChoice kLogSaveChoices[] = {
    {"发送的日志行 (*.txt)", "txt", LogExport::SentLines},
    {"全部日志行 (*.txt)", "txt", LogExport::AllLines},
    {"candump 日志，发送的帧 (*.log)", "log", LogExport::SentCandump},
    {"candump 日志，全部帧 (*.log)", "log", LogExport::AllCandump},
};

// The chosen type decides the suffix: a bare name, or one with the other
// type's suffix, gets the chosen one (python-can reads a candump log only as .log).
QString WithSuffix(const QString& path, const QString& suffix) {
  const QString current = QFileInfo(path).suffix();
  if (current == suffix) return path;
  for (const LogSaveChoice& choice : kLogSaveChoices)
    if (current == QLatin1String(choice.suffix)) return path.chopped(current.size()) + suffix;
  return path + QLatin1Char('.') + suffix;
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

void CVornixPCToolsDlg::ConnectScriptHandlers() {
  scriptState_ = std::make_unique<ScriptRunState>();
  scriptRun_ = std::make_unique<ScriptRunSequence>(*session_, *scriptState_, &responses_->telemetry);
  auto click = [this](int id, void (CVornixPCToolsDlg::*handler)()) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kScriptChooseButton, &CVornixPCToolsDlg::ChooseScriptFile);
  click(kScriptRunButton, &CVornixPCToolsDlg::OnScriptExecute);
  click(kScriptPauseButton, &CVornixPCToolsDlg::OnScriptPause);
  click(kScriptLoopButton, &CVornixPCToolsDlg::OnScriptLoop);
  click(kScriptFamilyButton, &CVornixPCToolsDlg::OnScriptFamily);
  click(kSimulationButton, &CVornixPCToolsDlg::OnSimulationMode);
  // While a run goes, each log timer tick shows its counter and hands the
  // worker the servo ID and interval as the window last read them.
  responses_->scriptProgress = [this]() -> std::optional<QString> {
    if (!scriptState_->running.load()) return std::nullopt;
    ShowScriptNotCarried();
    scriptState_->servoId = members_.selectedServoId;
    scriptState_->intervalMs = members_.scriptInterval;
    return FromUtf8(scriptState_->CounterText());
  };
  // One action in the log view's context menu and in the 操作 menu.
  saveLog_ = new QAction(QStringLiteral("保存日志"), this);
  saveLog_->setShortcut(QKeySequence::Save);
  saveLog_->setShortcutContext(Qt::WindowShortcut);
  connect(saveLog_, &QAction::triggered, this, &CVornixPCToolsDlg::SaveLog);
  addAction(saveLog_);
  auto* view = controls_->As<LogView>(kLogView);
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  view->addAction(saveLog_);
}

void CVornixPCToolsDlg::ChooseScriptFile() {
  const QStringList filters = {QStringLiteral("cmd Files (*.txt)"), QStringLiteral("cmd Files (*.trc)"),
                               QStringLiteral("All Files (*)")};
  if (std::optional<QString> path = files_->ChooseFileToOpen(this, QStringLiteral("txt"), filters))
    members_.scriptPath = *path;
  UpdateData(false);
}

void CVornixPCToolsDlg::OnScriptExecute() {
  if (controls_->Text(kScriptRunButton) == kRunIdle)
    StartScript();
  else
    StopScript();
}

void CVornixPCToolsDlg::StartScript() {
  if (!ReadFields()) return;
  ScriptStartRequest request{members_.selectedServoId, members_.scriptPath.toStdString(), members_.scriptInterval,
                             [this] { OnClearLog(); }};
  // The worker's end, on this thread, for that run only: Stop at its natural
  // end; either way the counter shows the run's summary.
  auto onEnd = [this](uint64_t run, bool natural) {
    QMetaObject::invokeMethod(
        this,
        [this, run, natural] {
          if (run != Replay().CurrentRun()) return;
          if (natural && scriptState_->running.load()) StopScript();
          if (!scriptState_->running.load()) controls_->SetText(kScriptCounter, FromUtf8(scriptState_->CounterText()));
          scriptNotCarriedShown_.clear();  // the run's end says it last, after "停止执行文件！"
          ShowScriptNotCarried();
        },
        Qt::QueuedConnection);
  };
  scriptNotCarriedShown_.clear();
  const ScriptStart start = scriptRun_->Start(request, *events_, onEnd);
  if (start == ScriptStart::Started || start == ScriptStart::EmptyFile || start == ScriptStart::NoFrame ||
      start == ScriptStart::ThreadFailed)
    controls_->SetText(kScriptFamilyButton, IsRecordedFamily(scriptState_->family.load()) ? kMultiId : kSingleId);
  if (start == ScriptStart::EmptyFile || start == ScriptStart::NoFrame || start == ScriptStart::Started)
    controls_->SetText(kScriptCounter, FromUtf8(scriptState_->CounterText()));
  if (start == ScriptStart::Started) controls_->SetText(kScriptRunButton, kRunActive);
  if (start == ScriptStart::Started || start == ScriptStart::AlreadyRunning) UpdateData(false);
}

void CVornixPCToolsDlg::StopScript() {
  scriptRun_->Cancel();
  ShowScriptStopped();
  StopAnglePrint();
  UpdateData(false);
}

void CVornixPCToolsDlg::ShowScriptStopped() {
  controls_->SetText(kScriptRunButton, kRunIdle);
  controls_->SetText(kStatusLabel, QString::fromUtf8(op_texts::kScriptStopped));
  // The last count of the run, which the log timer may not have shown yet.
  controls_->SetText(kScriptCounter, FromUtf8(scriptState_->CounterText()));
}

void CVornixPCToolsDlg::ShowScriptNotCarried() {
  const std::string reason = scriptState_->NotCarriedReason();
  if (reason.empty() || reason == scriptNotCarriedShown_) return;
  scriptNotCarriedShown_ = reason;
  controls_->SetText(kStatusLabel, FromUtf8(reason));
}

ScriptReplay& CVornixPCToolsDlg::Replay() { return scriptRun_->Replay(); }

void CVornixPCToolsDlg::EndScriptWorker() {
  if (!scriptRun_) return;
  scriptRun_->Cancel();
  Replay().Join();
}

void CVornixPCToolsDlg::OnScriptPause() {
  const bool pause = !scriptState_->paused.load();
  scriptState_->paused = pause;
  controls_->SetText(kScriptPauseButton, pause ? QStringLiteral("继续") : QStringLiteral("暂停"));
}

void CVornixPCToolsDlg::OnScriptLoop() {
  const bool loop = !scriptState_->looping.load();
  scriptState_->looping = loop;
  controls_->SetText(kScriptLoopButton, loop ? QStringLiteral("单次") : QStringLiteral("循环"));
}

void CVornixPCToolsDlg::OnScriptFamily() {
  const bool toTrace = scriptState_->family.load() == ScriptFamily::Text;
  scriptState_->family = toTrace ? ScriptFamily::Trace : ScriptFamily::Text;
  controls_->SetText(kScriptFamilyButton, toTrace ? kMultiId : kSingleId);
}

void CVornixPCToolsDlg::OnSimulationMode() {
  const bool toFull = scriptState_->sendOnlySimulation.load();
  controls_->SetText(kSimulationButton, toFull ? QStringLiteral("全仿真") : QStringLiteral("仅下发仿真"));
  SendSimulationMode(Operation(), !toFull);
  scriptState_->sendOnlySimulation = !toFull;
}

void CVornixPCToolsDlg::SaveLog() {
  QStringList filters;
  for (const LogSaveChoice& choice : kLogSaveChoices) filters << QString::fromUtf8(choice.filter);
  QString chosen = filters.front();
  const std::optional<QString> path = files_->ChooseFileToSave(this, QStringLiteral("txt"), filters, chosen);
  if (!path) return;
  const qsizetype index = std::max<qsizetype>(0, filters.indexOf(chosen));
  const LogExport format = kLogSaveChoices[index].format;
  const QString saved = WithSuffix(*path, QString::fromLatin1(kLogSaveChoices[index].suffix));
  QFile file(saved);
  // Only a new or regular file: opening a FIFO to write would block the window for ever.
  const QFileInfo target(saved);
  if ((target.exists() && !target.isFile()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowMessage(QStringLiteral("日志无法保存：%1").arg(saved));
    return;
  }
  // The log's stamps count from the clock's start; candump's from the epoch.
  const int64_t nowEpochUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t clockStartEpochUs = nowEpochUs - elapsed_us();
  const LogLines& lines = controls_->As<LogView>(kLogView)->Lines();
  for (size_t i = 0; i < lines.LineCount(); ++i) {
    if (const std::optional<std::string> out = ExportLogLine(lines.Line(i), format, clockStartEpochUs))
      file.write(out->data(), qint64(out->size()));
  }
  if (!file.flush() || file.error() != QFileDevice::NoError) ShowMessage(QStringLiteral("日志无法保存：%1").arg(saved));
}

}  // namespace vornix
