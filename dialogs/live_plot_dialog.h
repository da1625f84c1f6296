#pragma once
// "实时曲线": a non-modal window with four charts (position, speed, current,
// force), one curve per streaming servo, over the last seconds of the chosen
// window, drawn from the decoded status the receive dispatcher hands it while
// it is shown. Pause freezes what is shown (new samples are not kept); the
// visible data goes out as CSV, the picture as PNG.

#include <array>
#include <map>
#include <vector>

#include "dialogs/shown_view.h"
#include "rx/min_max_curve.h"
#include "rx/status_samples.h"

class QChart;
class QChartView;
class QCheckBox;
class QLineSeries;
class QSpinBox;
class QValueAxis;

namespace vornix {

class FileChooser;

class LivePlotDialog : public ShownView, public StatusSink {
  Q_OBJECT
 public:
  explicit LivePlotDialog(FileChooser& files, QWidget* parent = nullptr);
  ~LivePlotDialog() override;

  // Kept unless paused.
  void OnStatus(int servoId, const StatusHeader& header) override;
  // Draws the four charts of the window ending now.
  void Redraw();

  const StatusSamples& Samples() const { return samples_; }
  void SetWindowSeconds(int seconds);
  void SetPaused(bool paused);
  // Points drawn on the curve of `servoId` and `quantity` (0 without one).
  int CurvePoints(int servoId, PlotQuantity quantity) const;
  // The visible samples, one line per servo and time; false when the file could not be written.
  bool ExportCsv(const QString& path) const;
  bool ExportPng(const QString& path);

 private:
  void Tick() override;
  void RedrawChart(int quantity);
  static void Autoscale(QValueAxis& axis, float low, float high);
  struct Curve {
    QLineSeries* line;
    MinMaxCurve points;
  };
  struct Chart {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
    QValueAxis* time = nullptr;
    QValueAxis* value = nullptr;
    std::map<int, Curve> curves;  // by servo
  };
  Curve& CurveOf(Chart& chart, int quantity, int servoId);
  void ChooseCsv();
  void ChoosePng();
  // The window shown: [from, to] in log milliseconds.
  double ShownFromMs() const { return shownToMs_ - samples_.WindowSeconds() * 1000.0; }

  FileChooser& files_;
  StatusSamples samples_;
  std::array<Chart, kPlotQuantities> charts_;
  QWidget* plots_;
  QSpinBox* window_;
  QCheckBox* pause_;
  QCheckBox* autoscale_;
  double shownToMs_ = 0;
  int nextChart_ = 0;
  std::vector<PlotPoint> points_;  // room reused by every curve
};

}  // namespace vornix
