/*
 * Runs the main window: it builds the controls from tables, connects handlers, moves values
 * between widgets and members_, and winds the link down at the end. Construction connects the
 * handlers first and then calls OnInitDialog, which fills the controls, restores saved settings
 * and finally makes the window the bus's notify target. From then on WM_RX_NOTIFY events go to
 * rxPacer_, whose dispatch callback runs OnRxNotify. Closing passes through one guarded sequence
 * that releases the connection and saves the settings; the destructor then ends the workers before
 * the connection.
 */
#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/about_dialog.h"
#include "app/main_window_controls.h"
#include "app/label_state.h"
#include "app/main_window_ids.h"
#include "app/page_width.h"
#include "app/response_state.h"
#include "app/sequence_ticker.h"
#include "app/servo_list_box.h"
#include "app/version.h"
#include "app/window_op_events.h"
#include "dialogs/colour_label.h"
#include "dialogs/control_table.h"
#include "dialogs/file_chooser.h"
#include "dialogs/hex_edit.h"
#include "dialogs/message_sink.h"
#include "dialogs/persisted_texts.h"
#include "dialogs/servo_dialog_host.h"
#include "dialogs/settings_folder.h"
#include "transport/can_channel.h"
#include "transport/connection.h"
#include "transport/frame_bus.h"
#include "transport/rx_notify.h"
#include "ops/script_replay.h"
#include "session/script_run_sequence.h"
#include "ops/upgrade_run.h"
#include "session/scan_sequence.h"
#include "session/upgrade_batch_sequence.h"
#include "upgrade/image_crc.h"

namespace vornix {

using namespace main_ids;

namespace {

// The dialog's controls sit on a page that scrolls when the screen is smaller
// than the window needs (a 1280 x 720 laptop scrolls it down only); the menu
// bar stays on top.
QWidget* ScrollingPage(QDialog* dialog) {
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(dialog);
  scroll->setObjectName(QStringLiteral("page"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the page grow with the window instead of staying at its own preferred size.
  scroll->setWidgetResizable(true);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  layout->addWidget(scroll);
  return page;
}

constexpr int kFirstSerialBaud = 115200;
const QKeySequence kStopAllShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
}  // namespace

// Several members are built from others: session_ takes clock_ and the list box, responses_ takes
// the session's roster, and ticker_ takes clock_. C++ initialises members in the order the class
// declares them, not the order written here, so moving a declaration can hand out an object that
// does not exist yet.
CVornixPCToolsDlg::CVornixPCToolsDlg(MainWindowContext context, QWidget* parent)
    : QDialog(parent),
      bus_(context.bus),
      messages_(context.messages),
      executableFolder_(std::move(context.executableFolder)),
      controls_(std::make_unique<ControlTable>(ScrollingPage(this), MainWindowGroups(), MainWindowControls())),
      timers_([this](int number) { OnTimer(number); }),
      servoListBox_(std::make_unique<ServoListBox>(*this)),
      session_(std::make_unique<ServoSession>(bus_, clock_, *servoListBox_)),
      responses_(std::make_unique<ResponseState>(bus_, context.telemetryPort, session_->Roster())),
      rxPacer_({.release = [this] { bus_.RxNotifyHandled(); },
                .dispatch = [this] { OnRxNotify(); },
                .unread = [this] { return bus_.Receive().UnreadCount(); },
                .frameByFrame = [this] { return session_->SequenceRunning(); }}),
      channels_(context.channels),
      files_(context.files),
      canInterfaces_(std::move(context.canInterfaces)),
      events_(std::make_unique<WindowOpEvents>(*this)),
      upgrade_(std::make_unique<UpgradeRun>(context.bus)),
      crcPolynomial_(kImageCrcPolynomial),
      ticker_(std::make_unique<SequenceTicker>(clock_)) {
  // A chooser from the context is used but not owned; without one the window creates its own, and
  // files_ points at whichever is in use.
  if (files_ == nullptr) {
    ownFiles_ = std::make_unique<QtFileChooser>();
    files_ = ownFiles_.get();
  }
  // Installed on the application, so eventFilter sees the keys sent to the child controls and not
  // just those sent to the window.
  qApp->installEventFilter(this);
  ConnectHandlers();
  ConnectResponseHandlers();
  ConnectServoHandlers();
  ConnectUpgradeHandlers();
  ConnectServoDialogHandlers();
  ConnectFrameHandlers();
  ConnectScriptHandlers();
  ConnectProductionTestHandlers();
  OnInitDialog();
  // Only now: the opening fills the edits one by one, and a check would read half-filled fields.
  ConnectExpectedValueChecks();
}

CVornixPCToolsDlg::~CVornixPCToolsDlg() {
  CloseViews();
  EndScriptWorker();
  // The filter and the notify target go before the members below, so neither the application nor
  // the bus calls into a window that is half taken apart.
  qApp->removeEventFilter(this);
  bus_.SetNotifyTarget(nullptr);
  scan_.reset();  // its worker ends before the adapter goes
  upgradeBatch_.reset();
  upgrade_.reset();  // the transfer thread ends before the adapter goes
  connection_.reset();
}

// Builds the list anew on each call, so both directions of the exchange use the same pairs of
// control and member. The two numbers after an integer member are the lowest and highest value it
// accepts.
std::vector<Binding> CVornixPCToolsDlg::Bindings() {
  MainMembers& m = members_;
  std::vector<Binding> b = {
      Binding::Text(1001, m.firmwarePath),
      Binding::Text(kInfoBox, m.infoText),
      Binding::Integer(kServoId, m.selectedServoId),
      Binding::Integer(1015, m.newServoId, 1, 255),
      Binding::Text(1017, m.versionText),
      Binding::Text(1052, m.cycleData),
      Binding::Integer(1069, m.expectedId, 0, 255),
      Binding::Text(1070, m.expectedVersion),
      Binding::Flag(kAll, m.allServos),
      Binding::Flag(kAllAtOnce, m.allAtOnce),
      Binding::Integer(1079, m.scriptInterval, 1, 1000),
      Binding::Text(1075, m.scriptPath),
      Binding::Flag(kUseMainId, m.useMainId),
      Binding::Flag(1087, m.plotJugglerOnly),
      Binding::Flag(1085, m.dynamicDisplay),
      Binding::Text(kAdapterKind, m.adapterKind),
      Binding::Integer(kBaud, m.baud),
      Binding::Flag(kPassThrough, m.passThrough),
      Binding::Text(kSerialPort, m.serialPort),
      Binding::Flag(kHexDisplay, m.hexDisplay),
      Binding::Flag(kCanFd, m.canFd),
      Binding::Flag(kKwCanFd, m.kwCanFd),
  };
  // The three arrays run in step: index 1 is the second row, with controls 1098, 1100 and 1102.
  constexpr int kReg[] = {1089, 1098, 1107}, kSub[] = {1091, 1100, 1110}, kVal[] = {1093, 1102, 1112};
  for (int i = 0; i < 3; ++i) b.push_back(Binding::Integer(kReg[i], m.registerNumber[i]));
  for (int i = 0; i < 3; ++i) b.push_back(Binding::Integer(kSub[i], m.registerSub[i]));
  for (int i = 0; i < 3; ++i) b.push_back(Binding::Text(kVal[i], m.registerValue[i]));
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 6; ++i) b.push_back(Binding::Integer(kActionRows[row][i], m.actionRows[row][i]));
  b.push_back(Binding::Integer(1117, m.globalSpeed));
  b.push_back(Binding::Integer(1120, m.globalForce));
  b.push_back(Binding::Text(1151, m.motionMode));
  return b;
}

// True reads the controls into members_, false writes members_ out. Unlike ReadFields, a failed
// read is not rolled back here, and the link options are synchronised after it all the same.
bool CVornixPCToolsDlg::UpdateData(bool saveAndValidate) {
  const bool ok =
      ExchangeData(*controls_, Bindings(),
                   saveAndValidate ? ExchangeDirection::FromControls : ExchangeDirection::ToControls, messages_, this);
  if (saveAndValidate) SyncLinkOptions();
  return ok;
}

// Sends validation messages to the window's own sink; the overload below lets a caller pass
// another one.
bool CVornixPCToolsDlg::ReadFields() { return ReadFields(messages_); }

bool CVornixPCToolsDlg::ReadFields(MessageSink& validation) {
  // An exchange may have stored some fields before it meets a bad one; putting this copy back
  // makes the read all or nothing, so the link options below are synchronised from a consistent
  // set.
  const MainMembers before = members_;
  const bool ok = ExchangeData(*controls_, Bindings(), ExchangeDirection::FromControls, validation, this);
  if (!ok) members_ = before;
  SyncLinkOptions();
  return ok;
}

void CVornixPCToolsDlg::ShowMessage(const QString& text) { messages_.ShowMessage(this, text); }

// The order matters: the defaults go out first, the page is measured, the hex editors are attached
// before the saved texts return, and the notify target is set last, so the bus does not notify a
// window that is still opening.
void CVornixPCToolsDlg::OnInitDialog() {
  UpdateData(false);
  controls_->SetText(kScriptCounter, members_.scriptCounterText);
  AddWindowMenus();
  controls_->Widget(kBenchNotice)->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
  controls_->Widget(kBenchNotice)->hide();
  setWindowIcon(QIcon(QStringLiteral(":/icons/127.png")));
  // The status label, the script counter and the dropped-frame count change
  // with what happens; the result labels show verdicts.
  constexpr int kChangingLabels[] = {kStatusLabel, kScriptCounter, kBenchNotice, 1064, 1065, 1066, 1067, 1068};
  constexpr int kWrappingLabels[] = {kStatusLabel, kScriptCounter};
  // The page is found by the object name ScrollingPage gives it; if the two names differ,
  // findChild returns null and this dereference fails.
  FitPageWidth(*findChild<QScrollArea*>(QStringLiteral("page"))->widget(), *controls_, kChangingLabels,
               kWrappingLabels);
  // The count of dropped frames keeps one width up to a million.
  QWidget* drops = controls_->Widget(kRingDropLabel);
  drops->setFixedWidth(drops->fontMetrics().horizontalAdvance(QStringLiteral("丢帧：999999")) + 4);
  // The whole page where the screen has room for it, else as much as fits.
  const QSize page = findChild<QScrollArea*>(QStringLiteral("page"))->widget()->sizeHint();
  // Without a screen the page's own size is the limit, so nothing is cut. A page of 1600 x 900 on
  // an area of 1280 x 720 opens at 1280 x 720.
  const QSize room = screen() ? screen()->availableGeometry().size() : page;
  resize(page.boundedTo(room));
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  controls_->As<QProgressBar>(kProgress)->setRange(0, 100);
  if (auto* servo = controls_->As<QComboBox>(kServoId); servo->count() > 0) servo->setCurrentIndex(0);
  for (int id : kConnectionDependent) controls_->Enable(id, false);
  for (int id : kNeverEnabled) controls_->Enable(id, false);
  settingsPath_ = SettingsFilePath(executableFolder_, QStringLiteral("Setting2.ini"));
  production_ = ReadProductionSettings(executableFolder_);
  // Only the first kHexFilteredCount ids of kPersistedControls get a hex editor, so the order of
  // that table matters.
  for (int i = 0; i < kHexFilteredCount; ++i) new CHexEdit(controls_->As<QLineEdit>(kPersistedControls[i]));
  RestoreSettings();
  // A restored kind shows its options as choosing it does.
  if (const QString kind = controls_->Text(kAdapterKind); kind == QStringLiteral("485")) EnableAdapterOptions(kind);
  LoadAdapterLibraries();
  FillSerialPortList();
  RegisterDeviceNotifications();
  responses_->telemetry.Open();
  bus_.SetNotifyTarget(this);
}

void CVornixPCToolsDlg::AddWindowMenus() {
  // There is no system menu to extend here: the about command lives in the
  // window's own menu, beside "全部停止", whose shortcut works from any control.
  auto* bar = new QMenuBar(this);
  QMenu* operations = bar->addMenu(QStringLiteral("操作(&O)"));
  QAction* stopAll = operations->addAction(QStringLiteral("全部停止(&S)"), this, &CVornixPCToolsDlg::StopAllServos);
  stopAll->setShortcut(kStopAllShortcut);
  stopAll->setShortcutContext(Qt::WindowShortcut);  // from any control of the window
  // A shortcut is active through the widgets its action belongs to; adding the action to the
  // window gives it the whole window and not only the menu.
  addAction(stopAll);
  // The action must exist before the menus are built; while saveLog_ is null the entry is left
  // out.
  if (saveLog_) operations->addAction(saveLog_);
  AddViewMenu(bar);
  QMenu* settings = bar->addMenu(QStringLiteral("设置(&S)"));
  adapterSettings_ = settings->addAction(QStringLiteral("适配器设置…"), this, &CVornixPCToolsDlg::OpenAdapterSettings);
  settings->addAction(QStringLiteral("生产信息…"), this, &CVornixPCToolsDlg::OpenProductionInfo);
  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  help->addAction(QStringLiteral("关于 VornixPCTools(&A)..."), this, &CVornixPCToolsDlg::ShowAboutBox);
  // This is the layout ScrollingPage installed on the dialog, so the menu bar lies outside the
  // scroll area.
  layout()->setMenuBar(bar);
}

void CVornixPCToolsDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

// Restoring and saving share kPersistedControls, so what one writes the other looks for; both work
// on the controls' texts and not on members_.
void CVornixPCToolsDlg::RestoreSettings() { RestoreControlTexts(*controls_, settingsPath_, kPersistedControls); }

void CVornixPCToolsDlg::SaveSettings() {
  SaveControlTexts(*controls_, settingsPath_, executableFolder_, kPersistedControls, messages_, this);
}

// The script worker ends before the link is released, and the texts are saved while the controls
// still exist. The release is skipped unless Connected is exactly 1.
void CVornixPCToolsDlg::OnClose() {
  EndScriptWorker();
  if (bus_.Connected.load() == 1) OnRelease();
  SaveSettings();
  bus_.SetNotifyTarget(nullptr);
}

// Closing the window can reach this twice, because QDialog's closeEvent calls reject, which ends
// in done. Setting closed_ before OnClose also makes a nested call return at once.
void CVornixPCToolsDlg::RunClosingSequenceOnce() {
  if (closed_) return;
  closed_ = true;
  OnClose();
}

void CVornixPCToolsDlg::closeEvent(QCloseEvent* event) {
  RunClosingSequenceOnce();
  QDialog::closeEvent(event);
}

// Accept and reject end here too, so leaving the dialog without a close event still releases the
// link and saves the settings.
void CVornixPCToolsDlg::done(int result) {
  RunClosingSequenceOnce();
  QDialog::done(result);
}

// Stores the state in the slot whose id matches in kStateLabels and recolours that label. An id
// outside the table is ignored, and GetLabelState answers 0 for it.
void CVornixPCToolsDlg::SetLabelState(int controlId, uint8_t state) {
  for (size_t i = 0; i < kStateLabels.size(); ++i) {
    if (kStateLabels[i] != controlId) continue;
    labelState_[i] = state;
    if (auto* label = controls_->As<ColourLabel>(controlId)) label->SetTextBackground(LabelColour(controlId, state));
  }
}

uint8_t CVornixPCToolsDlg::GetLabelState(int controlId) const {
  for (size_t i = 0; i < kStateLabels.size(); ++i)
    if (kStateLabels[i] == controlId) return labelState_[i];
  return 0;
}

void CVornixPCToolsDlg::ConnectHandlers() {
  auto* adapter = controls_->As<QComboBox>(kAdapterKind);
  // The activated signal comes from a user's choice and not from code that sets the text, which is
  // why OnInitDialog enables the options of a restored kind itself.
  connect(adapter, &QComboBox::activated, this, &CVornixPCToolsDlg::OnAdapterSelected);
  for (int id : {kHexDisplay, kPassThrough, kAll, kAllAtOnce, kUseMainId, kCanFd, kKwCanFd, 1087}) {
    // The clicked signal is not emitted by setChecked, so when OnOptionToggled sets the box it
    // does not trigger itself again.
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, [this, id] { OnOptionToggled(id); });
  }
  // State 0 makes the verdict labels grey and leaves the status label in its default colours.
  for (int id : kStateLabels) SetLabelState(id, 0);
  ConnectTransportHandlers();
}

void CVornixPCToolsDlg::OnAdapterSelected(int index) {
  const QString kind = controls_->As<QComboBox>(kAdapterKind)->itemText(index);
  EnableAdapterOptions(kind);
  // A serial link needs a rate; 0 would only be refused at connect.
  if (kind == QStringLiteral("485") && ParseDialogInteger(controls_->Text(kBaud)) == 0)
    controls_->SetText(kBaud, QString::number(kFirstSerialBaud));
}

// The serial fields belong to 485 alone, the CAN FD box to PCAN and USB-CANFD, so choosing CAN-II
// turns all five controls off. Only the enabling changes: a ticked CAN FD box stays ticked.
void CVornixPCToolsDlg::EnableAdapterOptions(const QString& kind) {
  const bool serial = kind == QStringLiteral("485");
  for (int id : {kSerialPort, kBaud, kPassThrough, kHexDisplay}) controls_->Enable(id, serial);
  controls_->Enable(kCanFd, kind == QStringLiteral("PCAN") || kind == QStringLiteral("USB-CANFD"));
}

void CVornixPCToolsDlg::OnOptionToggled(int controlId) {
  MainMembers& m = members_;
  // An id without a branch here falls through to plotJugglerOnly, as 1087 does, so a new option
  // added in ConnectHandlers needs its own branch.
  int* flag = controlId == kHexDisplay    ? &m.hexDisplay
              : controlId == kPassThrough ? &m.passThrough
              : controlId == kAll         ? &m.allServos
              : controlId == kAllAtOnce   ? &m.allAtOnce
              : controlId == kUseMainId   ? &m.useMainId
              : controlId == kCanFd       ? &m.canFd
              : controlId == kKwCanFd     ? &m.kwCanFd
                                          : &m.plotJugglerOnly;
  *flag = *flag ? 0 : 1;
  // The member decides and the box follows: with canFd at 0, a click makes it 1 and the box is set
  // to ticked, even if the two disagreed before.
  controls_->SetChecked(controlId, *flag != 0);
  if (controlId == kCanFd || controlId == kKwCanFd) controls_->Enable(kBaud, *flag != 0);
  SyncLinkOptions();
}

bool CVornixPCToolsDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter and Escape never reach a control of this window: neither closes it nor presses a button.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Objects that are not widgets give null and pass through. So do controls of other windows,
    // since isAncestorOf is true only within one window; Enter and Escape therefore still work in
    // the dialogs opened from here.
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && widget &&
        (widget == this || isAncestorOf(widget)))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool CVornixPCToolsDlg::event(QEvent* event) {
  if (event->type() == WM_RX_NOTIFY) {
    // No frame is read here; the pacer works through the callbacks given in the constructor, which
    // release the bus's notification, run OnRxNotify and report how many frames are unread.
    rxPacer_.OnNotify();
    return true;
  }
  // Arriving as a posted event, the loss of the link is handled on the window's thread, whichever
  // thread noticed it.
  if (event->type() == WM_LINK_LOST) {
    OnLinkLost();
    return true;
  }
  return QDialog::event(event);
}

}  // namespace vornix
