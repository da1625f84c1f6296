#include "dialogs/shown_view.h"

namespace vornix {

ShownView::ShownView(int tickMs, QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  setModal(false);
  ticks_.setInterval(tickMs);
  connect(&ticks_, &QTimer::timeout, this, [this] { Tick(); });
}

void ShownView::SetTicking(bool ticking) {
  ticking_ = ticking;
  UpdateTimer();
}

void ShownView::UpdateTimer() {
  if (ticking_ && isVisible())
    ticks_.start();
  else
    ticks_.stop();
}

void ShownView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UpdateTimer();
  emit VisibilityChanged(true);
}

void ShownView::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  UpdateTimer();
  emit VisibilityChanged(false);
}

}  // namespace vornix
