#include "dialogs/live_plot_dialog.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "dialogs/file_chooser.h"
#include "transport/clock.h"

namespace vornix {
namespace {

constexpr int kChartTickMs = 50;  // four charts in turn: each five times a second
constexpr int kMaxWindowSeconds = 60;
// One smallest-largest pair of points per two pixel columns: a one-pixel line
// looks the same, and Qt Charts lays out and strokes half the points.
constexpr int kColumnsPerSlice = 2;

const char* const kTitles[kPlotQuantities] = {"位置", "速度", "电流", "力"};
const char* const kUnits[kPlotQuantities] = {"位置 (°)", "速度 (原始计数)", "电流 (原始计数)", "力 (原始计数)"};

QColor ServoColour(int index) {
  static const QColor kColours[] = {QColor(31, 119, 180),  QColor(214, 39, 40),   QColor(44, 160, 44),
                                    QColor(255, 127, 14),  QColor(148, 103, 189), QColor(140, 86, 75),
                                    QColor(227, 119, 194), QColor(23, 190, 207)};
  return kColours[index % int(std::size(kColours))];
}

}  // namespace

LivePlotDialog::LivePlotDialog(FileChooser& files, QWidget* parent)
    : ShownView(kChartTickMs, parent),
      files_(files),
      plots_(new QWidget(this)),
      window_(new QSpinBox(this)),
      pause_(new QCheckBox(QStringLiteral("暂停"), this)),
      autoscale_(new QCheckBox(QStringLiteral("自动缩放"), this)) {
  setWindowTitle(QStringLiteral("实时曲线"));

  window_->setRange(1, kMaxWindowSeconds);
  window_->setValue(samples_.WindowSeconds());
  window_->setSuffix(QStringLiteral(" s"));
  autoscale_->setChecked(true);
  auto* csv = new QPushButton(QStringLiteral("导出 CSV…"), this);
  auto* png = new QPushButton(QStringLiteral("导出 PNG…"), this);
  auto* tools = new QHBoxLayout;
  tools->addWidget(new QLabel(QStringLiteral("时间窗："), this));
  tools->addWidget(window_);
  tools->addWidget(autoscale_);
  tools->addWidget(pause_);
  tools->addStretch();
  tools->addWidget(csv);
  tools->addWidget(png);

  plots_->setAccessibleDescription(QStringLiteral("live-plot"));
  auto* grid = new QGridLayout(plots_);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int q = 0; q < kPlotQuantities; ++q) {
    Chart& c = charts_[size_t(q)];
    c.chart = new QChart;
    c.chart->setTitle(QString::fromUtf8(kTitles[q]));
    c.chart->legend()->setAlignment(Qt::AlignRight);
    c.chart->setMargins(QMargins(4, 4, 4, 4));
    c.chart->setDropShadowEnabled(false);
    c.time = new QValueAxis(c.chart);
    c.time->setTitleText(QStringLiteral("时间 (s)"));
    c.time->setRange(-samples_.WindowSeconds(), 0);
    c.value = new QValueAxis(c.chart);
    c.value->setTitleText(QString::fromUtf8(kUnits[q]));
    c.chart->addAxis(c.time, Qt::AlignBottom);
    c.chart->addAxis(c.value, Qt::AlignLeft);
    c.view = new QChartView(c.chart, plots_);
    c.view->setRenderHint(QPainter::Antialiasing, false);
    c.view->setMinimumSize(360, 220);
    grid->addWidget(c.view, q / 2, q % 2);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(plots_, 1);
  resize(980, 640);

  connect(window_, &QSpinBox::valueChanged, this, &LivePlotDialog::SetWindowSeconds);
  connect(pause_, &QCheckBox::toggled, this, &LivePlotDialog::SetPaused);
  connect(csv, &QPushButton::clicked, this, &LivePlotDialog::ChooseCsv);
  connect(png, &QPushButton::clicked, this, &LivePlotDialog::ChoosePng);
}

LivePlotDialog::~LivePlotDialog() = default;

void LivePlotDialog::OnStatus(int servoId, const StatusHeader& header) {
  if (!pause_->isChecked()) samples_.OnStatus(servoId, header);
}

void LivePlotDialog::SetWindowSeconds(int seconds) {
  if (window_->value() != seconds) window_->setValue(seconds);  // comes back here once more
  if (samples_.WindowSeconds() == seconds) return;
  samples_.SetWindowSeconds(seconds);
  for (Chart& c : charts_) {
    c.time->setRange(-seconds, 0);
    for (auto& [servo, curve] : c.curves) curve.points.Clear();  // the rings are new
  }
  Redraw();
}

void LivePlotDialog::SetPaused(bool paused) {
  if (pause_->isChecked() != paused) pause_->setChecked(paused);
  SetTicking(!paused);
}

LivePlotDialog::Curve& LivePlotDialog::CurveOf(Chart& chart, int quantity, int servoId) {
  if (auto it = chart.curves.find(servoId); it != chart.curves.end()) return it->second;
  auto* line = new QLineSeries(chart.chart);
  line->setName(QStringLiteral("舵机 %1").arg(servoId));
  line->setPen(QPen(ServoColour(int(chart.curves.size())), 1));  // one pixel: the fast stroke
  chart.chart->addSeries(line);
  line->attachAxis(chart.time);
  line->attachAxis(chart.value);
  return chart.curves.emplace(servoId, Curve{line, MinMaxCurve(PlotQuantity(quantity))}).first->second;
}

void LivePlotDialog::Redraw() {
  for (int q = 0; q < kPlotQuantities; ++q) RedrawChart(q);
}

// A chart a tick: each is redrawn five times a second, and no turn of the
// event loop carries more than one chart's drawing and painting.
void LivePlotDialog::Tick() {
  RedrawChart(nextChart_);
  nextChart_ = (nextChart_ + 1) % kPlotQuantities;
}

void LivePlotDialog::RedrawChart(int quantity) {
  shownToMs_ = double(elapsed_us()) / 1000.0;
  const double from = ShownFromMs();
  Chart& c = charts_[size_t(quantity)];
  const int columns = std::max(100, int(c.chart->plotArea().width()));
  const double sliceMs = samples_.WindowSeconds() * 1000.0 * kColumnsPerSlice / columns;
  float low = INFINITY, high = -INFINITY;
  for (int servo : samples_.Servos()) {
    Curve& curve = CurveOf(c, quantity, servo);
    if (curve.points.SliceMs() != sliceMs) curve.points.SetSliceMs(sliceMs);  // the plot's width changed
    curve.points.Update(*samples_.Ring(servo), from);
    curve.points.Points(from, shownToMs_, points_);
    QList<QPointF> line;
    line.reserve(qsizetype(points_.size()));
    for (const PlotPoint& p : points_) {
      line.append(QPointF((p.timeMs - shownToMs_) / 1000.0, p.value));
      low = std::min(low, p.value);
      high = std::max(high, p.value);
    }
    curve.line->replace(line);
  }
  if (autoscale_->isChecked() && low <= high) Autoscale(*c.value, low, high);
}

// A new range only when the curves leave the axis or fill less than half of
// it: every change of range lays the chart out again.
void LivePlotDialog::Autoscale(QValueAxis& axis, float low, float high) {
  const double span = axis.max() - axis.min();
  if (low >= axis.min() && high <= axis.max() && (high - low) >= span / 2) return;
  const float margin = high > low ? (high - low) * 0.05f : std::max(1.0f, std::fabs(high) * 0.05f);
  axis.setRange(low - margin, high + margin);
  axis.applyNiceNumbers();
}

int LivePlotDialog::CurvePoints(int servoId, PlotQuantity quantity) const {
  const auto& curves = charts_[size_t(quantity)].curves;
  const auto it = curves.find(servoId);
  return it == curves.end() ? 0 : int(it->second.line->count());
}

bool LivePlotDialog::ExportCsv(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  QTextStream out(&file);
  out << "time_ms,servo,position_deg,speed,current,force\n";
  const double from = ShownFromMs();
  for (int servo : samples_.Servos()) {
    const SampleRing& ring = *samples_.Ring(servo);
    for (size_t i = ring.FirstAtOrAfter(from); i < ring.Size() && ring.At(i).timeMs <= shownToMs_; ++i) {
      const StatusSample& s = ring.At(i);
      out << QString::number(s.timeMs, 'f', 3) << ',' << servo << ',' << QString::number(s.position, 'f', 2) << ','
          << s.speed << ',' << s.current << ',' << s.force << '\n';
    }
  }
  out.flush();
  return file.error() == QFileDevice::NoError;
}

bool LivePlotDialog::ExportPng(const QString& path) { return plots_->grab().save(path, "PNG"); }

void LivePlotDialog::ChooseCsv() {
  QString filter;
  if (auto path = files_.ChooseFileToSave(this, QStringLiteral("csv"), {QStringLiteral("CSV (*.csv)")}, filter))
    ExportCsv(*path);
}

void LivePlotDialog::ChoosePng() {
  QString filter;
  if (auto path = files_.ChooseFileToSave(this, QStringLiteral("png"), {QStringLiteral("PNG (*.png)")}, filter))
    ExportPng(*path);
}

}  // namespace vornix
