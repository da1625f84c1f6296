#pragma once
// The "new frames may be waiting" notification, posted to the main window after
// appends to the log text (the receive thread's once per batch). It carries
// nothing. And the notice of a lost link.

#include <QEvent>

namespace vornix {

inline const QEvent::Type WM_RX_NOTIFY = QEvent::Type(QEvent::User + 1);
// The receive thread's link hung up or failed; FrameBus::TakeLinkLoss says why.
inline const QEvent::Type WM_LINK_LOST = QEvent::Type(QEvent::User + 2);

}  // namespace vornix
