#pragma once
// A static label whose verdict colour is painted behind its text only.

#include <QColor>
#include <QLabel>
#include <optional>

namespace vornix {

class ColourLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  // No colour: the label keeps the default look.
  void SetTextBackground(std::optional<QColor> colour);
  std::optional<QColor> TextBackground() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> background_;
};

}  // namespace vornix
