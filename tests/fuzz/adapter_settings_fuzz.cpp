// libFuzzer target for Adapters.ini. The input is the file's bytes.
// Properties: every CAN kind has a route with a channel; the routes read,
// written back into the file and read again after a save, are the same (a
// carriage return inside a value comes back as a blank, as every line break does).

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/adapter_settings.h"
#include "dialogs/profile_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string Flat(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  using namespace vornix;
  ProfileFile file("Adapters.ini", QByteArray(reinterpret_cast<const char*>(input), qsizetype(size)));
  const AdapterRoutes routes = ReadAdapterRoutes(file);
  FUZZ_CHECK(routes.size() == 5);
  for (const auto& [kind, route] : routes) {
    FUZZ_CHECK(!route.channel.empty());
    const QString section = QString::fromStdString(kind);
    file.SetString(section, QStringLiteral("channel"), QString::fromStdString(route.channel));
    file.SetString(section, QStringLiteral("library"), QString::fromStdString(route.library));
  }
  const AdapterRoutes reread = ReadAdapterRoutes(ProfileFile("Adapters.ini", file.Bytes()));
  FUZZ_CHECK(reread.size() == routes.size());
  for (const auto& [kind, route] : routes) {
    const auto it = reread.find(kind);
    FUZZ_CHECK(it != reread.end());
    FUZZ_CHECK(it->second.channel == Flat(route.channel));
    FUZZ_CHECK(it->second.library == Flat(route.library));
  }
  return 0;
}
