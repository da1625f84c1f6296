#include "dialogs/rotation_plot_dialog.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vornix {
namespace {

const char* const kTitles[2] = {"正转", "反转"};

QLineSeries* Line(QChart& chart, const QString& name, const QPen& pen) {
  auto* series = new QLineSeries(&chart);
  series->setName(name);
  series->setPen(pen);
  return series;
}

QScatterSeries* Dots(QChart& chart, const QString& name, double size, const QColor& colour) {
  auto* series = new QScatterSeries(&chart);
  series->setName(name);
  series->setMarkerSize(size);
  series->setColor(colour);
  series->setBorderColor(colour);
  return series;
}

void Fill(QChart& chart, const RotationTrace& trace, const QString& title) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(title);
  auto* samples = Line(chart, QStringLiteral("采样"), QPen(QColor(31, 119, 180), 1));
  auto* judged = Dots(chart, QStringLiteral("判定窗口"), 2.5, QColor(255, 127, 14));
  auto* line = Line(chart, QStringLiteral("拟合直线"), QPen(QColor(214, 39, 40), 2, Qt::DashLine));
  auto* deviation = Line(chart, QStringLiteral("偏差"), QPen(QColor(44, 160, 44), 1));
  auto* largest = Dots(chart, QStringLiteral("最大偏差"), 9, QColor(148, 103, 189));
  QList<QPointF> all, window, fitted, deviations;
  QPointF worst;
  for (size_t i = 0; i < trace.samples.size(); ++i) all.append(QPointF(double(i), trace.samples[i]));
  if (const RotationAnalysis* a = trace.analysis; a && a->start < a->end) {
    for (int j = a->start; j < a->end; ++j) {
      window.append(QPointF(j, trace.samples[size_t(j)]));
      deviations.append(QPointF(j, RotationDeviationAt(*a, trace.samples, j)));
      if (std::abs(deviations.back().y()) > std::abs(worst.y()) || deviations.size() == 1) worst = deviations.back();
    }
    fitted = {QPointF(a->start, RotationLineAt(*a, a->start)), QPointF(a->end - 1, RotationLineAt(*a, a->end - 1))};
  }
  samples->replace(all);
  judged->replace(window);
  line->replace(fitted);
  deviation->replace(deviations);
  if (!deviations.isEmpty()) largest->append(worst);
  auto* x = new QValueAxis(&chart);
  x->setTitleText(QStringLiteral("采样序号"));
  x->setLabelFormat(QStringLiteral("%d"));
  x->setRange(0, std::max<double>(1, double(trace.samples.size()) - 1));
  auto* y = new QValueAxis(&chart);
  y->setTitleText(QStringLiteral("位置 (计数)"));
  y->setRange(0, 4095);
  // The deviations on an axis of their own, on the right, centred on 0.
  auto* off = new QValueAxis(&chart);
  off->setTitleText(QStringLiteral("偏差 (计数)"));
  const double reach = std::max(4.0, std::abs(worst.y()) * 1.2);
  off->setRange(-reach, reach);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  chart.addAxis(off, Qt::AlignRight);
  for (QXYSeries* series :
       {static_cast<QXYSeries*>(samples), static_cast<QXYSeries*>(judged), static_cast<QXYSeries*>(line),
        static_cast<QXYSeries*>(deviation), static_cast<QXYSeries*>(largest)}) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(series == deviation || series == largest ? off : y);
  }
}

}  // namespace

RotationPlotDialog::RotationPlotDialog(QWidget* parent)
    : QDialog(parent), plots_(new QWidget(this)), caption_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("旋转测试图"));
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  setModal(false);
  plots_->setAccessibleDescription(QStringLiteral("rotation-plot"));
  auto* row = new QHBoxLayout(plots_);
  row->setContentsMargins(0, 0, 0, 0);
  for (size_t d = 0; d < charts_.size(); ++d) {
    charts_[d] = new QChart;
    charts_[d]->legend()->setAlignment(Qt::AlignBottom);
    charts_[d]->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(charts_[d], plots_);
    view->setMinimumSize(380, 300);
    row->addWidget(view);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(plots_, 1);
  resize(820, 380);
}

void RotationPlotDialog::Show(const RotationTrace& forward, const RotationTrace& reverse, const QString& caption) {
  caption_->setText(caption);
  const RotationTrace* traces[2] = {&forward, &reverse};
  for (size_t d = 0; d < charts_.size(); ++d) {
    const RotationTrace& t = *traces[d];
    QString title = QStringLiteral("%1：%2 个采样").arg(QString::fromUtf8(kTitles[d])).arg(t.samples.size());
    if (t.analysis && t.analysis->measured)
      title += QStringLiteral("，判定 %1…%2，最大偏差 %3/1000")
                   .arg(t.analysis->start)
                   .arg(t.analysis->end - 1)
                   .arg(t.result);
    else
      title += QStringLiteral("，未分析");
    Fill(*charts_[d], t, title);
  }
}

bool RotationPlotDialog::SavePng(const QString& path) { return grab().save(path, "PNG"); }

int RotationPlotDialog::Points(int direction, int series) const {
  const QList<QAbstractSeries*> all = charts_[size_t(direction)]->series();
  if (series < 0 || series >= all.size()) return 0;
  return int(static_cast<QXYSeries*>(all[series])->count());
}

QPointF RotationPlotDialog::LargestDeviation(int direction) const {
  const QList<QAbstractSeries*> all = charts_[size_t(direction)]->series();
  if (all.size() < 5) return {};
  const auto* largest = static_cast<QXYSeries*>(all[4]);
  return largest->count() ? largest->at(0) : QPointF();
}

}  // namespace vornix
