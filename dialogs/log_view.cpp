#include "dialogs/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>

namespace vornix {
namespace {
// Lines checked against a filter, or searched, in one turn of the event loop:
// a few milliseconds' work.
constexpr size_t kScanSlice = 10000;
constexpr size_t kSearchSlice = 50000;
}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  UpdateScrollBars();
  connect(&releaseTimer_, &QTimer::timeout, this, [this] {
    if (!lines_.ReleaseRetired()) releaseTimer_.stop();
  });
  connect(&scanTimer_, &QTimer::timeout, this, [this] {
    if (ScanSome(kScanSlice)) scanTimer_.stop();
    UpdateScrollBars();
    viewport()->update();
  });
  connect(&searchTimer_, &QTimer::timeout, this, &LogView::SearchSome);
  BuildFindBar();
}

void LogView::AppendText(std::string_view text) {
  lines_.Append(text);
  // Caught up, the new lines are checked at once: a slice of a flush is a few thousand lines.
  if (Filtered() && !scanTimer_.isActive() && !ScanSome(kScanSlice)) scanTimer_.start(0);
  UpdateScrollBars();
  viewport()->update();
}

void LogView::Clear() {
  lines_.Clear();
  releaseTimer_.start(0);
  hasSelection_ = false;
  shown_.clear();
  scanned_ = 0;
  searchLeft_ = 0;
  searchTimer_.stop();
  UpdateScrollBars();
  viewport()->update();
}

void LogView::SetFilter(const LogLineFilter& filter) {
  filter_ = filter;
  shown_.clear();
  scanned_ = 0;
  hasSelection_ = false;
  searchLeft_ = 0;
  searchTimer_.stop();
  scanTimer_.stop();
  if (Filtered() && !ScanSome(kScanSlice)) scanTimer_.start(0);
  UpdateScrollBars();
  ScrollToBottom();
  viewport()->update();
}

bool LogView::ScanSome(size_t budget) {
  const size_t finished = lines_.LineCount() - 1;  // the last line is still open
  for (; scanned_ < finished && budget > 0; ++scanned_, --budget)
    if (filter_.Matches(lines_.Line(scanned_))) shown_.push_back(uint32_t(scanned_));
  return scanned_ == finished;
}

size_t LogView::RowCount() const { return Filtered() ? shown_.size() : lines_.LineCount(); }

std::string_view LogView::RowText(size_t row) const {
  if (row >= RowCount()) return {};
  return lines_.Line(Filtered() ? size_t(shown_[row]) : row);
}

void LogView::FindNext(const std::string& text, bool fromSelected) {
  searchText_ = text;
  found_.reset();
  const size_t rows = RowCount();
  searchLeft_ = text.empty() || rows == 0 ? 0 : rows;
  searchRow_ = hasSelection_ ? (fromSelected ? cursor_ : cursor_ + 1) : 0;
  SearchSome();
}

void LogView::SearchSome() {
  const size_t rows = RowCount();
  for (size_t budget = kSearchSlice; searchLeft_ > 0 && budget > 0; --budget, --searchLeft_, ++searchRow_) {
    if (searchRow_ >= rows) searchRow_ = 0;
    if (LineContains(RowText(searchRow_), searchText_)) {
      found_ = searchRow_;
      searchLeft_ = 0;
      SelectRow(searchRow_);
      break;
    }
  }
  if (searchLeft_ > 0) {
    searchTimer_.start(0);
    return;
  }
  searchTimer_.stop();
  if (findState_) findState_->setText(found_ || searchText_.empty() ? QString() : QStringLiteral("未找到"));
}

void LogView::SelectRow(size_t row) {
  anchor_ = cursor_ = row;
  hasSelection_ = true;
  const size_t top = size_t(verticalScrollBar()->value());
  if (row < top || row >= top + size_t(VisibleRows()))
    verticalScrollBar()->setValue(int(std::min<size_t>(row - std::min<size_t>(row, VisibleRows() / 2), INT32_MAX)));
  viewport()->update();
}

void LogView::BuildFindBar() {
  findBar_ = new QWidget(this);
  findBar_->setAutoFillBackground(true);
  findText_ = new QLineEdit(findBar_);
  findText_->setObjectName(QStringLiteral("findText"));
  findIdentifier_ = new QLineEdit(findBar_);
  findIdentifier_->setObjectName(QStringLiteral("filterIdentifier"));
  findIdentifier_->setPlaceholderText(QStringLiteral("十六进制"));
  findIdentifier_->setMaximumWidth(90);
  findDirection_ = new QComboBox(findBar_);
  findDirection_->setObjectName(QStringLiteral("filterDirection"));
  findDirection_->addItems({QStringLiteral("全部"), QStringLiteral("发送"), QStringLiteral("接收")});
  findState_ = new QLabel(findBar_);
  auto* next = new QPushButton(QStringLiteral("下一个"), findBar_);
  next->setAutoDefault(false);
  auto* close = new QPushButton(QStringLiteral("关闭"), findBar_);
  close->setAutoDefault(false);
  // Two rows, so the bar fits a narrow log view: the search, then the filter.
  auto* rows = new QGridLayout(findBar_);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->addWidget(new QLabel(QStringLiteral("查找："), findBar_), 0, 0);
  rows->addWidget(findText_, 0, 1, 1, 3);
  rows->addWidget(next, 0, 4);
  rows->addWidget(findState_, 0, 5);
  rows->addWidget(new QLabel(QStringLiteral("标识符："), findBar_), 1, 0);
  rows->addWidget(findIdentifier_, 1, 1);
  rows->addWidget(new QLabel(QStringLiteral("方向："), findBar_), 1, 2);
  rows->addWidget(findDirection_, 1, 3);
  rows->addWidget(close, 1, 4);
  rows->setColumnStretch(1, 1);
  findBar_->hide();

  connect(findText_, &QLineEdit::textChanged, this,
          [this](const QString& text) { FindNext(text.toStdString(), true); });
  connect(next, &QPushButton::clicked, this, [this] { FindNext(findText_->text().toStdString()); });
  connect(findIdentifier_, &QLineEdit::textChanged, this, &LogView::ApplyBarFilter);
  connect(findDirection_, &QComboBox::currentIndexChanged, this, &LogView::ApplyBarFilter);
  connect(close, &QPushButton::clicked, this, &LogView::HideFindBar);
  // From anywhere in the window, as an editor's find is. Shortcuts, not
  // actions: the view's actions are its context menu.
  new QShortcut(QKeySequence::Find, this, this, &LogView::ShowFindBar, Qt::WindowShortcut);
  new QShortcut(
      QKeySequence::FindNext, this, this,
      [this] {
        if (findBar_->isVisible()) FindNext(findText_->text().toStdString());
      },
      Qt::WindowShortcut);
}

void LogView::ShowFindBar() {
  findBar_->show();
  setViewportMargins(0, findBar_->sizeHint().height(), 0, 0);
  PlaceFindBar();
  findText_->setFocus();
  findText_->selectAll();
}

void LogView::HideFindBar() {
  findBar_->hide();
  setViewportMargins(0, 0, 0, 0);
  findIdentifier_->clear();
  findDirection_->setCurrentIndex(0);  // the whole log again
  setFocus();
}

void LogView::PlaceFindBar() {
  if (!findBar_->isVisible()) return;
  // Above the lines, in the room the viewport's top margin leaves.
  const QRect view = viewport()->geometry();
  const int height = findBar_->sizeHint().height();
  findBar_->setGeometry(view.left(), view.top() - height, view.width(), height);
}

void LogView::ApplyBarFilter() {
  LogLineFilter filter;
  filter.identifier = ReadTypedNumber(findIdentifier_->text().toStdString(), 16);
  if (findDirection_->currentIndex() == 1) filter.direction = LogDirection::Sent;
  if (findDirection_->currentIndex() == 2) filter.direction = LogDirection::Received;
  SetFilter(filter);
}

void LogView::ScrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

bool LogView::IsAtBottom() const { return verticalScrollBar()->value() == verticalScrollBar()->maximum(); }

int LogView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LogView::VisibleRows() const { return std::max(1, viewport()->height() / LineHeight()); }

void LogView::UpdateScrollBars() {
  const size_t rows = RowCount();
  const int maximum = int(std::min<size_t>(rows > size_t(VisibleRows()) ? rows - VisibleRows() : 0, INT32_MAX));
  verticalScrollBar()->setRange(0, maximum);
  verticalScrollBar()->setPageStep(VisibleRows());
  const int width =
      fontMetrics().horizontalAdvance(QLatin1Char('0')) * int(std::min<size_t>(lines_.LongestLine(), 100000));
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

size_t LogView::RowAt(int y) const {
  const size_t row = size_t(verticalScrollBar()->value()) + size_t(std::max(0, y) / LineHeight());
  return std::min(row, std::max<size_t>(RowCount(), 1) - 1);
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int height = LineHeight();
  const int ascent = fontMetrics().ascent();
  const size_t first = size_t(verticalScrollBar()->value());
  const size_t last = std::min(RowCount(), first + size_t(VisibleRows()) + 1);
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
    const std::string_view line = RowText(i);
    painter.drawText(x, top + ascent, QString::fromUtf8(line.data(), qsizetype(line.size())));
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  PlaceFindBar();
}

void LogView::mousePressEvent(QMouseEvent* event) {
  anchor_ = cursor_ = RowAt(int(event->position().y()));
  hasSelection_ = true;
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  cursor_ = RowAt(int(event->position().y()));
  viewport()->update();
}

QString LogView::SelectedText() const {
  if (!hasSelection_) return {};
  std::string text;
  const size_t low = std::min(anchor_, cursor_), high = std::max(anchor_, cursor_);
  for (size_t i = low; i <= high && i < RowCount(); ++i) text.append(RowText(i)).append("\r\n");
  return QString::fromStdString(text);
}

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    anchor_ = 0;
    cursor_ = std::max<size_t>(RowCount(), 1) - 1;
    hasSelection_ = true;
    viewport()->update();
  } else if (event->matches(QKeySequence::Copy)) {
    if (hasSelection_) QApplication::clipboard()->setText(SelectedText());
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

}  // namespace vornix
