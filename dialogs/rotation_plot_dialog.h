#pragma once
// "旋转测试图": after each one-key test, the positions each direction
// collected, the samples the analysis judged, the line it measured them
// against and each judged sample's deviation from it (with the largest, the
// one the verdict rests on), one chart per direction; the picture also goes
// to a PNG file.

#include <QDialog>
#include <QPointF>
#include <array>
#include <span>

#include "rx/rotation_analysis.h"

class QChart;
class QLabel;

namespace vornix {

struct RotationTrace {
  std::span<const int16_t> samples;
  const RotationAnalysis* analysis = nullptr;  // null when none ran
  int result = 0;                              // thousandths, as judged
};

class RotationPlotDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RotationPlotDialog(QWidget* parent = nullptr);

  void Show(const RotationTrace& forward, const RotationTrace& reverse, const QString& caption);
  bool SavePng(const QString& path);
  // Points of the samples, judged samples, line, deviation and largest
  // deviation series of a direction (0 forward, 1 reverse).
  int Points(int direction, int series) const;
  // The largest deviation's sample number and size in counts (0, 0 without one).
  QPointF LargestDeviation(int direction) const;

 private:
  std::array<QChart*, 2> charts_{};
  QWidget* plots_;
  QLabel* caption_;
};

}  // namespace vornix
