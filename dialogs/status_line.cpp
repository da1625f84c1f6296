#include "dialogs/status_line.h"

#include <QLabel>
#include <QResizeEvent>

namespace vornix {

StatusLine::StatusLine(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  label_->setFixedSize(0, 0);  // fixed from the start: its texts never reach the layout
}

void StatusLine::SetText(const QString& text) { label_->setText(text); }

QString StatusLine::Text() const { return label_->text(); }

// A one-line label's height, whatever its text.
QSize StatusLine::sizeHint() const { return {0, fontMetrics().height()}; }

QSize StatusLine::minimumSizeHint() const { return sizeHint(); }

void StatusLine::resizeEvent(QResizeEvent* event) { label_->setFixedSize(event->size()); }

}  // namespace vornix
