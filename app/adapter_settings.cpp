/*
 * Maps between an ini file with one section per adapter kind and an AdapterRoutes map. Reading
 * goes through ProfileFile kind by kind and falls back to the default channel. Writing first makes
 * sure a documented file exists, then sets channel and library for each route and saves with the
 * private settings mode.
 */
#include "app/adapter_settings.h"

#include <QFileInfo>

#include "dialogs/profile_file.h"
#include "transport/adapter_kind.h"

namespace vornix {
namespace {
constexpr int kValueBuffer = 1024;

const char kDefaultFile[] =
    "; What answers the library calls of each adapter kind.\n"
    "; channel: socketcan:<interface> (bring it up first, for example\n"
    ";   ip link set can0 up type can bitrate 1000000 dbitrate 5000000 fd on)\n"
    ";   or bench (the simulated servo bench).\n"
    "; library: path of the vendor's own Linux library; only for CAN-II\n"
    ";   (ControlCAN), GCAN-II-C (ECanVci) and 蓝马 (LM_USB). It wins over channel.\n"
    "[PCAN]\nchannel=socketcan:can0\n"
    "[CAN-II]\nchannel=socketcan:can0\nlibrary=\n"
    "[USB-CANFD]\nchannel=socketcan:can0\n"
    "[GCAN-II-C]\nchannel=socketcan:can0\nlibrary=\n"
    "[蓝马]\nchannel=socketcan:can0\nlibrary=\n";
}  // namespace

AdapterRoutes ReadAdapterRoutes(const QString& path) { return ReadAdapterRoutes(ProfileFile(path)); }

AdapterRoutes ReadAdapterRoutes(const ProfileFile& file) {
  AdapterRoutes routes;
  for (std::string_view kind : adapter_kind::kAll) {
    // These two kinds get no entry, so a caller that looks them up in the result finds nothing.
    if (kind == adapter_kind::kRs485 || kind == adapter_kind::kEcat) continue;
    const QString section = QString::fromUtf8(kind.data(), qsizetype(kind.size()));
    AdapterRoute route;
    const QString channel = file.GetString(section, QStringLiteral("channel"), kValueBuffer);
    // An empty value does not overwrite the channel, so AdapterRoute's own default stays; the
    // library is taken as read, empty included.
    if (!channel.isEmpty()) route.channel = channel.toStdString();
    route.library = file.GetString(section, QStringLiteral("library"), kValueBuffer).toStdString();
    routes.emplace(std::string(kind), route);
  }
  return routes;
}

bool WriteAdapterRoutes(const QString& path, const AdapterRoutes& routes) {
  WriteDefaultAdapterSettings(path);  // a new file starts with its documentation
  ProfileFile file(path);
  for (const auto& [kind, route] : routes) {
    const QString section = QString::fromStdString(kind);
    // An empty channel written here comes back as the default on the next read, since
    // ReadAdapterRoutes ignores empty channels.
    file.SetString(section, QStringLiteral("channel"), QString::fromStdString(route.channel));
    file.SetString(section, QStringLiteral("library"), QString::fromStdString(route.library));
  }
  return file.Save(kPrivateSettingsMode);
}

void WriteDefaultAdapterSettings(const QString& path) {
  // An existing file is left alone whatever it contains, so user edits survive and repeated calls
  // change nothing.
  if (QFileInfo::exists(path)) return;
  const ProfileFile file(path, kDefaultFile);
  file.Save(kPrivateSettingsMode);
}

}  // namespace vornix
