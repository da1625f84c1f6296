// The main window's side of the MIT test dialog (1109 "MIT") and the
// quadruped joint dialog (1118 "位置设置"): each opens modally and reaches this
// window only through the host below.

#include <QAbstractButton>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/dog_set_angle.h"
#include "dialogs/mit_test_dialog.h"
#include "dialogs/servo_dialog_host.h"

namespace vornix {

using namespace main_ids;

namespace {
constexpr int kMitButton = 1109;
constexpr int kDogAngleButton = 1118;
}  // namespace

// Holds only a reference and caches nothing, so each call reaches the window's state at that
// moment; the window must outlive the host, which it does by owning it.
class MainWindowDialogHost : public ServoDialogHost {
 public:
  explicit MainWindowDialogHost(CVornixPCToolsDlg& window) : w_(window) {}
  FrameBus& Bus() override { return w_.bus_; }
  const OpClock& Clock() override { return w_.clock_; }
  // Reads no control: this is the ID the window's member holds now.
  int SelectedServoId() override { return w_.members_.selectedServoId; }
  MessageSink& Messages() override { return w_.messages_; }
  QString ExecutableFolder() override { return w_.executableFolder_; }
  void StopAnglePrinting() override { w_.StopAnglePrint(); }
  MitSineRun& MitSine() override { return *w_.mitSine_; }

 private:
  CVornixPCToolsDlg& w_;
};

// Needs session_ to exist already, and creates the host and the sine run before connecting the
// buttons, because both click handlers dereference dialogHost_.
void CVornixPCToolsDlg::ConnectServoDialogHandlers() {
  dialogHost_ = std::make_unique<MainWindowDialogHost>(*this);
  // Owned by the window, so the run outlives each dialog that reaches it through MitSine().
  mitSine_ = std::make_unique<MitSineRun>(*session_);
  connect(controls_->As<QAbstractButton>(kMitButton), &QAbstractButton::clicked, this, [this] { OpenMitTest(); });
  connect(controls_->As<QAbstractButton>(kDogAngleButton), &QAbstractButton::clicked, this,
          [this] { OpenDogSetAngle(); });
}

ServoDialogHost& CVornixPCToolsDlg::DialogHost() { return *dialogHost_; }

void CVornixPCToolsDlg::OpenMitTest() {
  CDialogMitTest dialog(*dialogHost_, this);
  // exec() returns only once the dialog closes, so the stack object lives long enough, while its
  // nested event loop keeps delivering the window's events.
  dialog.exec();
}

void CVornixPCToolsDlg::OpenDogSetAngle() {
  DogSetAngle dialog(*dialogHost_, this);
  dialog.exec();
}

}  // namespace vornix
