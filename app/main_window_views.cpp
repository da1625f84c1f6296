// The main window's two views of the bus, opened from "视图(&V)": the bus
// monitor counts the log text the log timer moves anyway, and the live plots
// get the status headers the receive dispatcher decodes anyway. Each is fed
// only while it is shown. And the picture of each one-key test's rotation
// half, kept beside the report.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include "app/main_window.h"
#include "app/response_state.h"
#include "dialogs/bus_monitor_dialog.h"
#include "dialogs/live_plot_dialog.h"
#include "dialogs/rotation_plot_dialog.h"
#include "transport/frame_bus.h"

namespace vornix {

void CVornixPCToolsDlg::AddViewMenu(QMenuBar* bar) {
  QMenu* views = bar->addMenu(QStringLiteral("视图(&V)"));
  views->addAction(QStringLiteral("总线监视…"), this, &CVornixPCToolsDlg::OpenBusMonitor);
  views->addAction(QStringLiteral("实时曲线…"), this, &CVornixPCToolsDlg::OpenLivePlot);
  views->addAction(QStringLiteral("旋转测试图…"), this, &CVornixPCToolsDlg::OpenRotationPlot);
}

RotationPlotDialog& CVornixPCToolsDlg::RotationPlot() {
  if (!rotationPlot_) rotationPlot_ = new RotationPlotDialog(this);
  return *rotationPlot_;
}

void CVornixPCToolsDlg::OpenRotationPlot() {
  RotationPlot().show();
  rotationPlot_->raise();
  rotationPlot_->activateWindow();
}

QString CVornixPCToolsDlg::ShowRotationPicture(const OneKeyTestRecord& record) {
  const RotationTest& test = Rotation();
  const QString serial = QString::fromStdString(record.production.serial);
  const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  RotationPlot().Show({test.ForwardBuffer(), test.ForwardAnalysis(), test.ForwardResult()},
                      {test.ReverseBuffer(), test.ReverseAnalysis(), test.ReverseResult()},
                      QStringLiteral("舵机 %1  %2  %3")
                          .arg(record.servo)
                          .arg(serial.isEmpty() ? QStringLiteral("(无序列号)") : serial)
                          .arg(when));
  // Named by the serial number (what a file name may not hold made '_'), else by the time.
  QString name = serial;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  const QString folder = QFileInfo(TestReportPath()).absolutePath();
  const QString path = QDir(folder).filePath(QStringLiteral("rotation-%1.png").arg(name.isEmpty() ? when : name));
  return RotationPlot().SavePng(path) ? path : QString();
}

void CVornixPCToolsDlg::OpenBusMonitor() {
  if (!busMonitor_) {
    BusMonitorCounters counters{[this] { return bus_.Receive().DroppedCount(); },
                                [this] { return bus_.SendFailures(); }};
    busMonitor_ = new BusMonitorDialog(std::move(counters), this);
    connect(busMonitor_, &BusMonitorDialog::VisibilityChanged, this, [this](bool shown) {
      monitorFed_ = shown;
      if (shown) busMonitor_->SetLink(MonitorLink());
    });
  }
  busMonitor_->show();
  busMonitor_->raise();
  busMonitor_->activateWindow();
}

void CVornixPCToolsDlg::OpenLivePlot() {
  if (!livePlot_) {
    livePlot_ = new LivePlotDialog(*files_, this);
    connect(livePlot_, &LivePlotDialog::VisibilityChanged, this,
            [this](bool shown) { responses_->dispatcher.SetStatusSink(shown ? livePlot_ : nullptr); });
  }
  livePlot_->show();
  livePlot_->raise();
  livePlot_->activateWindow();
}

sim::LinkConfig CVornixPCToolsDlg::MonitorLink() const {
  return MonitorLinkOf(members_.adapterKind.toStdString(), members_.canFd != 0, members_.baud);
}

void CVornixPCToolsDlg::FeedBusMonitor(std::string_view logText) {
  if (!monitorFed_ || logText.empty()) return;
  busMonitor_->SetLink(MonitorLink());
  busMonitor_->AddLogText(logText);
}

void CVornixPCToolsDlg::CloseViews() {
  responses_->dispatcher.SetStatusSink(nullptr);
  monitorFed_ = false;
  delete livePlot_;
  delete busMonitor_;
  delete rotationPlot_;
  livePlot_ = nullptr;
  busMonitor_ = nullptr;
  rotationPlot_ = nullptr;
}

}  // namespace vornix
