#pragma once
// One line of text that a view rewrites on every refresh. A QLabel asks its
// window to lay itself out again whenever its text changes, since its size
// hint may have changed; this line keeps its label at its own size, fixed,
// so a new text only repaints it. It is one line high and as wide as its
// place; a text wider than that is cut at the right edge.

#include <QWidget>

class QLabel;

namespace vornix {

class StatusLine : public QWidget {
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_;
};

}  // namespace vornix
