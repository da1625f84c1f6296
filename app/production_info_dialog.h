#pragma once
// "生产信息…": who tests (operator) and where (station), for the report lines.

#include <QDialog>

#include "app/production_info_settings.h"

class QLineEdit;

namespace vornix {

class CProductionInfoDlg : public QDialog {
  Q_OBJECT
 public:
  // Accessible IDs of its edits, in the main window's own numbering.
  static constexpr int kOperatorEdit = 2011;
  static constexpr int kStationEdit = 2012;

  explicit CProductionInfoDlg(const ProductionSettings& settings, QWidget* parent = nullptr);
  ProductionSettings Settings() const;

 private:
  QLineEdit* operator_;
  QLineEdit* station_;
};

}  // namespace vornix
