/*
 * Opens the adapter named on the command line and holds it until Close or the destructor. The name
 * is resolved to a kind once, in the constructor, and that kind then selects the route, the
 * connect sequence and the release. Open reads the routes from the settings file, lets the options
 * override the one for this kind, and connects. open_ is set only after full success, and Close
 * does nothing without it.
 */
#include "cli/cli_link.h"

#include <QString>
#include <array>
#include <utility>

#include "app/adapter_settings.h"
#include "dialogs/settings_folder.h"
#include "rx/bus_monitor.h"
#include "transport/adapter_kind.h"
#include "transport/link_diagnosis.h"

namespace vornix::cli {
namespace {

const std::array<std::pair<const char*, std::string_view>, 8> kAliases = {{
    {"pcan", adapter_kind::kPcan},
    {"rs485", adapter_kind::kRs485},
    {"485", adapter_kind::kRs485},
    {"can2", adapter_kind::kCanII},
    {"usbcanfd", adapter_kind::kUsbCanFd},
    {"ecat", adapter_kind::kEcat},
    {"gcan", adapter_kind::kGcanIIC},
    {"lanma", adapter_kind::kLanMa},
}};

}  // namespace

std::optional<std::string> AdapterKindFromName(const std::string& name) {
  // The exact box text is tried first; only the aliases are compared without regard to case, so
  // "PCan" is found through "pcan".
  for (std::string_view kind : adapter_kind::kAll)
    if (name == kind) return std::string(kind);
  QString lower = QString::fromStdString(name).toLower();
  for (const auto& [alias, kind] : kAliases)
    if (lower == QLatin1String(alias)) return std::string(kind);
  return std::nullopt;
}

std::string AdapterAliases() {
  std::string text;
  for (const auto& [alias, kind] : kAliases) {
    // "485" and "rs485" name the same kind, so the help text lists one of them.
    if (std::string_view(alias) == "485") continue;
    text += (text.empty() ? "" : "|") + std::string(alias);
  }
  return text;
}

// An unknown name leaves the kind empty instead of failing here.
Link::Link(const LinkOptions& options) : options_(options), kind_(AdapterKindFromName(options.adapter).value_or("")) {}

Link::~Link() { Close(); }

bool Link::Open(std::string& error) {
  const QString settings =
      SettingsFilePath(QString::fromStdString(options_.settingsFolder), QStringLiteral("Adapters.ini"));
  AdapterRoutes routes = ReadAdapterRoutes(settings);
  std::string channel = options_.channel;
  // The bench option beats a channel given beside it: an empty value gives "bench", and "a.txt"
  // gives "bench:a.txt".
  if (options_.bench) channel = options_.bench->empty() ? "bench" : "bench:" + *options_.bench;
  // Without a channel option the route from the settings file stands; the routes of other kinds
  // are not touched.
  if (!channel.empty()) routes[kind_] = AdapterRoute{channel, {}};
  // connection_ is declared after bus_ and channels_, so it is destroyed before them.
  connection_ = std::make_unique<Connection>(bus_, OpenAdapterLibraries(routes, channels_));
  connection_->Options().canFd = options_.fd;
  ConnectRequest request;
  request.baud = options_.baud;
  request.serialPort = options_.port;
  // What the sequence would show in a box comes back as the outcome's cause.
  const Connection::Outcome outcome = connection_->Connect(kind_, request);
  if (outcome.code != kConnectOk) {
    error = ConnectOutcomeText(outcome.code, outcome.wasConnected, outcome.cause);
    const std::string cause = SocketCanConnectCause(connection_->Libraries(), kind_, options_.fd);
    if (!cause.empty()) error += "\n" + cause;
    return false;
  }
  // Here the adapter did connect, and open_ is still false, so Close would skip it; it has to be
  // released on the spot.
  if (outcome.threadFailed) {
    error = "线程创建失败";
    connection_->Release(kind_);
    return false;
  }
  open_ = true;
  return true;
}

void Link::Close() {
  // Makes a second call harmless, as when the destructor follows an explicit Close.
  if (!open_) return;
  connection_->Release(kind_);
  open_ = false;
}

// Reckoned from the options alone, so it does not depend on Open having run.
sim::LinkConfig Link::Rates() const { return MonitorLinkOf(kind_, options_.fd, options_.baud); }

bool Link::Simulated() const { return connection_ && connection_->Libraries().Simulated(kind_); }

TestedOn Link::Describe() const {
  // Before Open there are no libraries to ask, so the answer comes from the options and is marked
  // as not simulated.
  if (!connection_) return {kind_, options_.port, false};
  return DescribeTestedOn(connection_->Libraries(), kind_, options_.port);
}

}  // namespace vornix::cli
