#pragma once
// Where the settings files live: beside the executable, or, where that folder
// cannot be written (an installed program), in the user's configuration folder.

#include <QString>

namespace vornix {

// The user's configuration folder for the program: $XDG_CONFIG_HOME/VornixPCTools,
// or ~/.config/VornixPCTools.
QString UserSettingsFolder();

// `executableFolder` when it can be written, otherwise UserSettingsFolder().
QString SettingsFolder(const QString& executableFolder);

// The full path of a settings file; creates the user folder when it is chosen.
QString SettingsFilePath(const QString& executableFolder, const QString& fileName);

}  // namespace vornix
