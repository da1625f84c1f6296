#include "app/page_width.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "dialogs/control_table.h"

namespace vornix {
namespace {
constexpr int kLabelMinimumWidth = 64;
}  // namespace

void FitPageWidth(QWidget& page, ControlTable& controls, std::span<const int> changingLabels,
                  std::span<const int> wrapping) {
  for (QPushButton* button : page.findChildren<QPushButton*>()) {
    const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int caption = button->fontMetrics().horizontalAdvance(button->text()) + margin + 8;
    button->setMinimumWidth(std::min(button->sizeHint().width(), caption));
  }
  for (int id : changingLabels) {
    auto* label = qobject_cast<QLabel*>(controls.Widget(id));
    if (label == nullptr) continue;
    // Room for a short word at least; a longer text gets no more than the layout gives.
    label->setMinimumWidth(std::min(label->sizeHint().width(), kLabelMinimumWidth));
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setWordWrap(std::find(wrapping.begin(), wrapping.end(), id) != wrapping.end());
  }
}

}  // namespace vornix
