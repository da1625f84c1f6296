#pragma once
// A non-modal view of live data that is fed and redrawn only while it is
// shown: it says when it is shown or hidden, so its feeder can stop, and
// ticks its redraw timer only while shown (and not held, as a paused view is).

#include <QDialog>
#include <QTimer>

namespace vornix {

class ShownView : public QDialog {
  Q_OBJECT
 public:
  ShownView(int tickMs, QWidget* parent);

 signals:
  void VisibilityChanged(bool visible);

 protected:
  virtual void Tick() = 0;
  void SetTicking(bool ticking);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void UpdateTimer();
  QTimer ticks_;
  bool ticking_ = true;
};

}  // namespace vornix
