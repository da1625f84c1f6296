/*
 * Carries the identity decoder's findings into the main window: servo numbers become box entries,
 * and info lines gather in a member text. FirstServoListed then selects the first entry, so it
 * needs at least one AddServo before it.
 */
#include "app/servo_list_box.h"

#include <QComboBox>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"

namespace vornix {
namespace {

QComboBox* ServoBox(CVornixPCToolsDlg& window) { return window.Controls().As<QComboBox>(main_ids::kServoId); }

}  // namespace

bool ServoListBox::IsListed(int servoId) const {
  QComboBox* box = ServoBox(window_);
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).trimmed().toInt() == servoId) return true;
  return false;
}

void ServoListBox::AppendInfoLine(std::string_view line) {
  // The length is passed along because a string_view need not end in a null.
  window_.Members().infoText += QString::fromLatin1(line.data(), qsizetype(line.size()));
}

void ServoListBox::AddServo(int servoId) { ServoBox(window_)->addItem(QString::number(servoId)); }

void ServoListBox::FirstServoListed() {
  window_.UpdateData(false);
  ServoBox(window_)->setCurrentIndex(0);
  window_.OnServoIdEditChange();
}

}  // namespace vornix
