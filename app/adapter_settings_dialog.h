#pragma once
// "适配器设置": which CAN interface, vendor library or the simulated bench
// answers each adapter kind, beside the CAN interfaces and serial devices the
// system has. The result is what Adapters.ini keeps.

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "app/can_interfaces.h"
#include "transport/adapter_libraries.h"

class QComboBox;
class QLineEdit;

namespace vornix {

class CAdapterSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  CAdapterSettingsDlg(const AdapterRoutes& routes, const std::vector<CanInterface>& interfaces,
                      const QStringList& serialDevices, QWidget* parent = nullptr);

  // The kinds' routes as the dialog shows them now.
  AdapterRoutes Routes() const;
  QComboBox* Channel(const std::string& kind) const { return channels_.at(kind); }
  QLineEdit* Library(const std::string& kind) const;

 private:
  std::map<std::string, QComboBox*> channels_;
  std::map<std::string, QLineEdit*> libraries_;
};

}  // namespace vornix
