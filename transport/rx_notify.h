#pragma once
// The "new frames may be waiting" notification, posted to the main window after
// every append to the log text. It carries nothing.

#include <QEvent>

namespace vornix {

inline const QEvent::Type WM_RX_NOTIFY = QEvent::Type(QEvent::User + 1);

}  // namespace vornix
