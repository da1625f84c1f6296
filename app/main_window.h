#pragma once
// The main window (dialog 102): owns every setting the user sees, the adapter
// choice, the log view and the buttons, and wires them to the operations of
// the subsystems.

#include <QAction>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/can_interfaces.h"
#include "app/label_state.h"
#include "app/main_members.h"
#include "app/production_info_settings.h"
#include "app/rx_notify_pacer.h"
#include "app/window_timers.h"
#include "dialogs/data_exchange.h"
#include "ops/factory.h"
#include "ops/manual_frame.h"
#include "ops/op_texts.h"
#include "ops/op_context.h"
#include "ops/servo_commands.h"
#include "dialogs/log_slices.h"
#include "rx/rotation_test.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/lock_test_sequence.h"
#include "session/mit_sine_run.h"
#include "session/one_key_test_sequence.h"
#include "session/register_read_sequence.h"
#include "session/servo_session.h"
#include "servo/commands.h"
#include "sim/bus_timing.h"
#include "telemetry/telemetry_publisher.h"
#include "transport/frame.h"
#include "transport/op_clock.h"

class QMenuBar;

namespace vornix {

class BusMonitorDialog;
class CanChannelProvider;
class Connection;
class LivePlotDialog;
class RotationPlotDialog;
class ControlTable;
class DeviceHotplugMonitor;
class FileChooser;
class FrameBus;
class MessageSink;
class ServoDialogHost;
class ScanSequence;
class SequenceTicker;
class ServoListBox;
class UpgradeBatchFrontEnd;
class UpgradeBatchSequence;
class UpgradeRun;
class UpgradeTransfer;
class WindowOpEvents;
class ScriptReplay;
class ScriptRunSequence;
struct ScriptRunState;
struct DeviceInfoAssembly;
struct DeviceInfoFlags;
struct ResponseState;

struct MainWindowContext {
  FrameBus& bus;
  MessageSink& messages;
  QString executableFolder;  // where Setting2.ini is looked for first
  uint16_t telemetryPort = kTelemetryPort;
  // Makes the CAN channels that Adapters.ini names; null: SocketCAN only.
  CanChannelProvider* channels = nullptr;
  // The file-open dialog; null: the system's own.
  FileChooser* files = nullptr;
  // The CAN interfaces "适配器设置…" lists; empty: the kernel's, with the bit rates `ip` reports.
  std::function<std::vector<CanInterface>()> canInterfaces = {};
};

class CVornixPCToolsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CVornixPCToolsDlg(MainWindowContext context, QWidget* parent = nullptr);
  ~CVornixPCToolsDlg() override;

  ControlTable& Controls() { return *controls_; }
  MainMembers& Members() { return members_; }
  // Reads the controls into the members (true) or shows the members (false);
  // reading returns false when it stopped at a bad value.
  bool UpdateData(bool saveAndValidate = true);
  // A handler's read of its fields: on a bad value the validation message has
  // been shown and the members are as they were, and the handler does nothing.
  bool ReadFields();
  // The same read with the validation message going to `validation`.
  bool ReadFields(MessageSink& validation);
  void ShowMessage(const QString& text);

  WindowTimers& Timers() { return timers_; }
  void SetLabelState(int controlId, uint8_t state);
  uint8_t GetLabelState(int controlId) const;
  const QString& SettingsPath() const { return settingsPath_; }
  void ShowAboutBox();

  // Handlers of the adapter box and the option check boxes.
  void OnAdapterSelected(int index);
  // The options that go with an adapter kind: port, baud and serial modes, CANFD.
  void EnableAdapterOptions(const QString& kind);
  void OnOptionToggled(int controlId);

  // Received frames: identity texts, telemetry, dispatcher state and flags.
  ResponseState& Responses() { return *responses_; }
  // Log timer work: moves the logged lines into the log view, a slice per
  // turn of the event loop.
  void FlushLogView();
  void OnClearLog();        // 1054 "清除数据"
  void OnPrintMode();       // 1055
  void OnDynamicDisplay();  // 1085 "动态显示"
  // Joins one identity segment with the caller's assembly and flags, listing
  // the servo in box 1011 when its identity is complete.
  void HandleDeviceInfoReply(const FrameRecord& frame, DeviceInfoAssembly& assembly, DeviceInfoFlags& flags);
  // An edited servo-ID box: takes the typed ID and shows its identity text.
  void OnServoIdEditChange();

  // Servo operations: scan (1005), selection in 1011, ID change (1016),
  // factory settings (1056, 1053), restart (1063), motion (1022, 1023, 1021)
  // and angle printing (1019).
  // Returns at once; `then` runs when the scan has ended.
  void ScanDevices(std::function<void()> then = {});
  void OnServoIdSelChange(int index);
  void ChangeServoId();  // returns at once: a sequence of the session, then the scan
  // Returns at once: the exchange runs as a sequence of the session.
  void RunFactoryOperation(FactoryOperation operation);
  void RestartServo();
  void SendMotion(MotionDirection direction);
  void ToggleAnglePrint();
  MotionDirection Motion() const { return session_->Motion().direction; }
  // Switches the stream off as the upgrade start, a script's end and the
  // servo dialogs do: to the selected servo or every servo, whatever its state.
  void StopAnglePrint();
  // Caption 1019 says whether the session's stream runs.
  void ShowStreamState();
  // Connect (1002) and release (1006, and on close): a turning or streaming
  // servo is stopped first. A link already gone (unplugged) is released
  // without sending anything.
  void OnConnect();
  void OnRelease();
  void ReleaseLostLink();
  // "全部停止": speed stop and stream off to every listed servo.
  void StopAllServos();
  // "适配器设置…": what answers each adapter kind, written to Adapters.ini;
  // only while no adapter is connected.
  void OpenAdapterSettings();
  // A device arrival or removal, with its device path text.
  void OnDeviceChange(unsigned eventType, const QString& devicePath);
  // The receive thread found the link gone: released as an unplug is, with the cause shown.
  void OnLinkLost();
  Connection& Transport() { return *connection_; }
  ServoSession& Session() { return *session_; }

  // Firmware upgrade: image file (1012), start (1007) and the monitor of timer 1.
  void ChooseImageFile();
  // False when nothing was started (the user has been told why).
  bool StartUpgrade();
  void MonitorUpgrade();
  UpgradeTransfer& Upgrade();
  // One line of an upgrade's report: status label, its colour, the info box.
  void ReportUpgradeLine(const QString& line, bool success);

  // MIT test and quadruped joint dialogs, opened modally from 1109 "MIT" and
  // 1118 "位置设置"; both stop the status stream as they open.
  void OpenMitTest();
  void OpenDogSetAngle();
  // What the two dialogs use of this window.
  ServoDialogHost& DialogHost();
  // Manual and cyclic frames: the nine rows' "发送" (row 0..8), "启动循环"
  // (1051) and the tick of timer 3; register rows' "读" and "写" (row 0..2);
  // action rows' "执行" (row 0..2).
  bool SendManualRow(int row);
  void ToggleCycle();
  void CycleTick();
  // The identifier sent, or -1 when nothing was.
  int64_t SendRegisterFrame(int row, bool write);
  // A read returns at once: the session's sequence waits for the answer and
  // the row's value edit shows it when the read ends.
  void ReadRegister(int row);
  void WriteRegister(int row);
  void ExecuteAction(int row);
  void EndRegisterRead();
  // Command scripts: file (1076), execute/stop (1077), pause (1078), loop
  // (1081), family indicator (1082), simulation mode (1083); and saving the
  // log view ("保存日志", Ctrl+S) as a script the replay reads back.
  void ChooseScriptFile();
  void OnScriptExecute();
  void StartScript();
  void StopScript();
  void OnScriptPause();
  void OnScriptLoop();
  void OnScriptFamily();
  void OnSimulationMode();
  void SaveLog();
  ScriptRunState& Script() { return *scriptState_; }
  ScriptReplay& Replay();
  // Production tests: the one-key test (1061) and the lock tests (1058,
  // 1059), which return at once and run as sequences of the session; the
  // expected ID and version checks, and the per-unit report beside the settings.
  void StartOneKeyTest();
  void LockTest(LockTarget target);
  void CheckExpectedId();
  void CheckExpectedVersion();
  const RotationTest& Rotation() const { return oneKey_->Rotation(); }
  bool SequenceRunning() const { return session_->SequenceRunning(); }
  QString TestReportPath() const;
  // How long the turning half of a one-key test may take before it fails.
  void SetOneKeyTestTimeoutMs(int ms) { oneKeyTimeoutMs_ = ms; }
  // "生产信息…": operator and station for the report lines, kept in Production.ini.
  void OpenProductionInfo();
  const ProductionSettings& Production() const { return production_; }
  // "视图(&V)": the bus monitor and the live plots, non-modal, made on first
  // opening (null until then).
  void OpenBusMonitor();
  void OpenLivePlot();
  BusMonitorDialog* BusMonitor() const { return busMonitor_; }
  LivePlotDialog* LivePlot() const { return livePlot_; }
  // Whether received frames wait for the dispatcher's next paced turn.
  bool RxDispatchDue() const { return rxPacer_.Due(); }
  // The last one-key test's rotation picture ("旋转测试图…"), made on first use.
  void OpenRotationPlot();
  RotationPlotDialog& RotationPlot();
  // Draws the finished test's rotation half and saves it beside the report;
  // the file written, or empty when it could not be.
  QString ShowRotationPicture(const OneKeyTestRecord& record);
  const QString& LastRotationPicture() const { return lastRotationPicture_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  std::vector<Binding> Bindings();
  void OnInitDialog();
  void OnClose();
  void RunClosingSequenceOnce();
  void RestoreSettings();
  void SaveSettings();
  void ConnectHandlers();
  void AddWindowMenus();
  void AddViewMenu(QMenuBar* bar);
  // The link the bus monitor reckons the load for, from the adapter fields.
  sim::LinkConfig MonitorLink() const;
  // The log timer's text, counted while the bus monitor is shown.
  void FeedBusMonitor(std::string_view logText);
  void CloseViews();
  void ConnectResponseHandlers();
  void ConnectServoHandlers();
  // Shows the identity text of the selected servo and reads the fields back.
  void ShowSelectedServoIdentity();
  void OnRxNotify();
  void AppendLogSlice();
  void ShowRingDrops();
  // One tick of a numbered window timer.
  void OnTimer(int number);
  // Transport set-up of the opening sequence: adapter libraries, serial ports, hot-plug.
  void ConnectTransportHandlers();
  void LoadAdapterLibraries();
  QString AdapterSettingsPath() const;
  void FillSerialPortList();
  void RegisterDeviceNotifications();
  void SyncLinkOptions();
  void ShowBackendInTitle(bool connected);
  void ConnectUpgradeHandlers();
  // Ends a running transfer without success (release, close).
  void StopUpgradeTransfer();
  void EndUpgradeBatch();
  void ShowServoProgress();
  void ReleaseAdapter();
  // Frames the adapter did not take since the connect, said once in the status label.
  void ShowSendFailuresOnce();
  void ForgetServoActivity();
  void ConnectScriptHandlers();
  // Stops a run and waits for its worker (close, destruction).
  void EndScriptWorker();
  // The idle run button, "停止执行文件！" and the run's last count.
  void ShowScriptStopped();
  // Why the link did not carry a frame of the run, once in the status label.
  void ShowScriptNotCarried();
  OpContext Operation() { return session_->Operation(); }
  // Manual, cyclic, register and action frames.
  void ConnectFrameHandlers();
  // A manual row's frame from the fields as they were last read.
  ManualRowSend SendManualRowFromFields(int row);
  void StopCycle();
  friend class UpgradeRequestFromFields;
  // MIT test and quadruped joint dialogs.
  void ConnectServoDialogHandlers();
  friend class MainWindowDialogHost;
  std::unique_ptr<ServoDialogHost> dialogHost_;
  // Production tests.
  void ConnectProductionTestHandlers();
  void ConnectExpectedValueChecks();
  void ShowVerdict(int labelId, uint8_t verdict);
  // Completes the record with where, by whom and against what the unit was
  // tested, appends its line and empties the serial number for the next unit.
  void WriteTestReport(OneKeyTestRecord& record);
  void EndOneKeyTest();
  void EndFactoryOperation();
  void EndIdChange();
  void EndScan();
  void EndLockTest();
  // While a sequence runs nothing else starts on the bus.
  void DisableBusControls();
  void EnableBusControls();
  // Release: the running sequence is cancelled (nothing is sent once the
  // servos' activity is forgotten; a one-key test still leaves its line,
  // cancelled) and its controls usable again.
  void ResetProductionTest();
  friend class OneKeyTestOnLabels;

  FrameBus& bus_;
  MessageSink& messages_;
  QString executableFolder_;
  QString settingsPath_;
  MainMembers members_;
  LabelState labelState_{};
  std::unique_ptr<ControlTable> controls_;
  WindowTimers timers_;
  OpClock clock_;
  std::unique_ptr<ServoListBox> servoListBox_;  // what box 1011 and the info box show of the session's list
  std::unique_ptr<ServoSession> session_;
  std::unique_ptr<ResponseState> responses_;
  RxNotifyPacer rxPacer_;  // when WM_RX_NOTIFY runs the dispatcher
  LogSlices logSlices_;
  bool logSliceQueued_ = false;
  uint64_t shownRingDrops_ = 0;
  FactoryCode factoryCode_{};  // from the last FactoryCodeReply; zeros until one is seen
  CanChannelProvider* channels_;
  std::unique_ptr<CanChannelProvider> ownChannels_;
  std::unique_ptr<Connection> connection_;
  DeviceHotplugMonitor* hotplug_ = nullptr;
  bool closed_ = false;
  QAction* adapterSettings_ = nullptr;
  QAction* saveLog_ = nullptr;  // "保存日志", Ctrl+S
  uint64_t sendFailuresAtConnect_ = 0;
  bool sendFailuresShown_ = false;
  FileChooser* files_;
  std::function<std::vector<CanInterface>()> canInterfaces_;
  std::unique_ptr<FileChooser> ownFiles_;
  std::unique_ptr<WindowOpEvents> events_;
  std::unique_ptr<UpgradeRun> upgrade_;
  std::unique_ptr<UpgradeBatchFrontEnd> upgradeFields_;
  std::unique_ptr<UpgradeBatchSequence> upgradeBatch_;
  uint32_t crcPolynomial_;
  QString upgradeBatchReport_;  // the lines of the batch that runs
  QString upgradeInfoBase_;     // the info box before the batch began
  int cycleRow_ = 0;  // the manual row the next cyclic tick tries first
  // Command scripts; the replay goes first on destruction, its worker with it.
  std::unique_ptr<ScriptRunState> scriptState_;
  std::unique_ptr<ScriptRunSequence> scriptRun_;  // the session's script run
  std::string scriptNotCarriedShown_;             // the reason the status label shows
  // Production tests.
  std::unique_ptr<OneKeyTestView> oneKeyView_;
  std::unique_ptr<OneKeyTestSequence> oneKey_;
  std::unique_ptr<LockTestSequence> lockTest_;
  std::unique_ptr<FactoryExchangeSequence> factory_;
  std::unique_ptr<IdChangeSequence> idChange_;
  std::unique_ptr<ScanSequence> scan_;
  std::function<void()> scanEnded_;  // what follows the running scan (the batch's report)
  std::unique_ptr<RegisterReadSequence> registerRead_;
  int registerReadRow_ = 0;                 // the row whose read runs
  std::unique_ptr<MitSineRun> mitSine_;     // started and stopped by the MIT test dialog
  std::unique_ptr<SequenceTicker> ticker_;  // ticks the sequence that runs
  std::vector<int> disabledForSequence_;    // the bus controls it disabled, enabled again at its end
  int oneKeyTimeoutMs_ = op_policy::kRotationTimeoutMs;
  ProductionSettings production_;  // operator and station
  BusMonitorDialog* busMonitor_ = nullptr;
  LivePlotDialog* livePlot_ = nullptr;
  bool monitorFed_ = false;  // the bus monitor is shown
  RotationPlotDialog* rotationPlot_ = nullptr;
  QString lastRotationPicture_;
};

}  // namespace vornix
