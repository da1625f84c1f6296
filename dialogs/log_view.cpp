#include "dialogs/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vornix {

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  UpdateScrollBars();
  connect(&releaseTimer_, &QTimer::timeout, this, [this] {
    if (!lines_.ReleaseRetired()) releaseTimer_.stop();
  });
}

void LogView::AppendText(std::string_view text) {
  lines_.Append(text);
  UpdateScrollBars();
  viewport()->update();
}

void LogView::Clear() {
  lines_.Clear();
  releaseTimer_.start(0);
  hasSelection_ = false;
  UpdateScrollBars();
  viewport()->update();
}

void LogView::ScrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

bool LogView::IsAtBottom() const { return verticalScrollBar()->value() == verticalScrollBar()->maximum(); }

int LogView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LogView::VisibleRows() const { return std::max(1, viewport()->height() / LineHeight()); }

void LogView::UpdateScrollBars() {
  const size_t rows = lines_.LineCount();
  const int maximum = int(std::min<size_t>(rows > size_t(VisibleRows()) ? rows - VisibleRows() : 0, INT32_MAX));
  verticalScrollBar()->setRange(0, maximum);
  verticalScrollBar()->setPageStep(VisibleRows());
  const int width =
      fontMetrics().horizontalAdvance(QLatin1Char('0')) * int(std::min<size_t>(lines_.LongestLine(), 100000));
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

size_t LogView::LineAt(int y) const {
  const size_t line = size_t(verticalScrollBar()->value()) + size_t(std::max(0, y) / LineHeight());
  return std::min(line, lines_.LineCount() - 1);
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int height = LineHeight();
  const int ascent = fontMetrics().ascent();
  const size_t first = size_t(verticalScrollBar()->value());
  const size_t last = std::min(lines_.LineCount(), first + size_t(VisibleRows()) + 1);
  const size_t selLow = std::min(anchor_, cursor_), selHigh = std::max(anchor_, cursor_);
  const int x = -horizontalScrollBar()->value() + 2;
  for (size_t i = first; i < last; ++i) {
    const int top = int(i - first) * height;
    if (hasSelection_ && i >= selLow && i <= selHigh) {
      painter.fillRect(0, top, viewport()->width(), height, palette().highlight());
      painter.setPen(palette().highlightedText().color());
    } else {
      painter.setPen(palette().text().color());
    }
    const std::string_view line = lines_.Line(i);
    painter.drawText(x, top + ascent, QString::fromUtf8(line.data(), qsizetype(line.size())));
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void LogView::mousePressEvent(QMouseEvent* event) {
  anchor_ = cursor_ = LineAt(int(event->position().y()));
  hasSelection_ = true;
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = LineAt(int(event->position().y()));
  viewport()->update();
}

QString LogView::SelectedText() const {
  if (!hasSelection_) return {};
  std::string text;
  const size_t low = std::min(anchor_, cursor_), high = std::max(anchor_, cursor_);
  for (size_t i = low; i <= high && i < lines_.LineCount(); ++i) text.append(lines_.Line(i)).append("\r\n");
  return QString::fromStdString(text);
}

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    anchor_ = 0;
    cursor_ = lines_.LineCount() - 1;
    hasSelection_ = true;
    viewport()->update();
  } else if (event->matches(QKeySequence::Copy)) {
    if (hasSelection_) QApplication::clipboard()->setText(SelectedText());
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

}  // namespace vornix
