/*
 * Passes each event of a servo operation straight to the main window, turning UTF-8 text into
 * QString on the way and keeping no state of its own.
 */
#include "app/window_op_events.h"

#include <QProgressBar>

#include "app/main_window.h"
#include "app/label_state.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"

namespace vornix {
namespace {
// Takes the size from the view, which need not be null-terminated.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
}  // namespace

void WindowOpEvents::Message(std::string_view text) { window_.ShowMessage(FromUtf8(text)); }

void WindowOpEvents::Status(std::string_view text) {
  window_.Controls().SetText(kStatusLabel, FromUtf8(text));
}

void WindowOpEvents::Progress(int percent) {
  window_.Controls().As<QProgressBar>(main_ids::kProgress)->setValue(percent);
}

void WindowOpEvents::ResultLine(std::string_view line, bool success) { window_.ReportUpgradeLine(FromUtf8(line), success); }

}  // namespace vornix
