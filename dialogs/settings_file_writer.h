#pragma once
// Replaces a settings file whole, so that a file the user does not own cannot
// be made to take the program's bytes. The bytes go to a new file beside the
// old one, which then takes its name: only a regular file is ever replaced,
// never a device, a FIFO or a folder. A symbolic link is followed only when
// both the link and the regular file it names belong to the user running the
// program; the file it names is then the one replaced. Plain POSIX, no Qt.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vornix {

enum class SettingsWrite {
  Written,
  NotOwnRegularFile,  // the path names something that may not be replaced; nothing was written
  Failed,             // the folder could not take the file; `error` says why
};

// Permission bits of a settings file that says what code the program loads.
inline constexpr mode_t kPrivateSettingsMode = 0600;
// Permission bits of every other settings file and of the report.
inline constexpr mode_t kSharedSettingsMode = 0644;

// Writes `bytes` as the file `path`. The file gets at most `mode`'s
// permission bits, fewer where the file it replaces or the umask had fewer.
SettingsWrite WriteSettingsFile(const std::string& path, std::string_view bytes, mode_t mode, std::string& error);

}  // namespace vornix
