/*
 * Shows one ProductionSettings value as two editable texts and gives the edited pair back. The
 * constructor fills the edits, and Settings() reads them afresh at each call. Nothing is saved
 * here: the caller learns from the dialog's result whether OK or Cancel closed it.
 */
#include "app/production_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vornix {
namespace {

QLineEdit* Edit(const QString& text, int id, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  // The decimal id is both object name and accessible description, so the station edit is found as
  // "2012".
  edit->setObjectName(QString::number(id));
  edit->setAccessibleDescription(QString::number(id));
  edit->setMinimumWidth(220);
  return edit;
}

}  // namespace

CProductionInfoDlg::CProductionInfoDlg(const ProductionSettings& settings, QWidget* parent)
    : QDialog(parent),
      operator_(Edit(settings.operatorName, kOperatorEdit, this)),
      station_(Edit(settings.station, kStationEdit, this)) {
  setWindowTitle(QStringLiteral("生产信息"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("操作员："), operator_);
  form->addRow(QStringLiteral("工位："), station_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

ProductionSettings CProductionInfoDlg::Settings() const {
  // Order must match the struct's fields: both are QString, so a swap would still compile.
  // Trimming turns " A7 " into "A7".
  return {operator_->text().trimmed(), station_->text().trimmed()};
}

}  // namespace vornix
