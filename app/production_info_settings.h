#pragma once
// Production.ini, beside Setting2.ini: the operator and the station that the
// report lines name, kept from one session to the next. Qt Core only.

#include <QString>

namespace vornix {

struct ProductionSettings {
  QString operatorName;
  QString station;
};

ProductionSettings ReadProductionSettings(const QString& executableFolder);
// False when neither the program's folder nor the user's could take the file.
bool WriteProductionSettings(const QString& executableFolder, const ProductionSettings& settings);

}  // namespace vornix
