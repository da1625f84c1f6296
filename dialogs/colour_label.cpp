/*
 * Fills the rectangle the text occupies, clipped to the contents area, and then lets QLabel draw
 * as usual.
 */
#include "dialogs/colour_label.h"

#include <QPainter>
#include <QStyle>

namespace vornix {

void ColourLabel::SetTextBackground(std::optional<QColor> colour) {
  if (colour == background_) return;
  background_ = colour;
  update();
}

void ColourLabel::paintEvent(QPaintEvent* event) {
  if (background_) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect textArea =
        style()->itemTextRect(fontMetrics(), area, int(alignment()), isEnabled(), text()).intersected(area);
    painter.fillRect(textArea, *background_);
  }
  // Must come after the fill, which would otherwise cover the text.
  QLabel::paintEvent(event);
}

}  // namespace vornix
