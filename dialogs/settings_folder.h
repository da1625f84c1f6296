#pragma once
// Where the settings files live, one rule for every file the tool keeps
// (Setting2.ini, Adapters.ini, the dialogs' files, TestReport.csv): beside the executable, or,
// where that folder cannot take them (an installed program), in the user's
// configuration folder. Qt Core only.

#include <QString>

namespace vornix {

class ProfileFile;

// The user's configuration folder for the program: $XDG_CONFIG_HOME/VornixPCTools,
// or ~/.config/VornixPCTools.
QString UserSettingsFolder();

// An installed program keeps every file it writes in the user's folder and
// nothing beside itself: its folder is under /usr or /opt (also when root
// runs it), or the user cannot write it.
bool IsInstalledProgramFolder(const QString& executableFolder);

// The copy of a settings file to read: of the one beside the program and the
// one in the user's folder, the one written last (beside the program when both
// are as old). When there is neither, where a new one can be written: beside
// the program, or, for an installed program, in the user's folder, which is
// then created.
QString SettingsFilePath(const QString& executableFolder, const QString& fileName);

// Where a file the tool writes in place (Adapters.ini from its dialog, the
// report it appends to) goes: for an installed program the user's folder
// (created first), else the copy SettingsFilePath reads.
QString SettingsWritePath(const QString& executableFolder, const QString& fileName);

// Writes `file` beside the program or, for an installed program or when that
// fails, into the user's folder (created first). Returns the path written, or
// an empty text when neither could take it. `besideRefused`, when given, is
// set when the name beside the program is something other than this user's
// regular file (a device, a link to another's file), which is left as it is.
QString SaveSettingsFile(const ProfileFile& file, const QString& executableFolder, const QString& fileName,
                         bool* besideRefused = nullptr);

}  // namespace vornix
