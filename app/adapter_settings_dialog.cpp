/*
 * Builds a form from the routes it is given and reads the edited routes back. The constructor
 * lists the system's interfaces and serial devices, then adds an editable channel box for each
 * routed kind and a path field for those that take a vendor library, keeping both in maps by kind.
 * Routes() rebuilds a route map from these widgets. No file is touched here, so storing the result
 * is up to the caller.
 */
#include "app/adapter_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "transport/adapter_kind.h"

namespace vornix {
namespace {

// The kinds a channel or library answers ("485" opens its port, "ECAT" has no library).
constexpr std::string_view kRoutedKinds[] = {adapter_kind::kPcan, adapter_kind::kCanII, adapter_kind::kUsbCanFd,
                                             adapter_kind::kGcanIIC, adapter_kind::kLanMa};
// The kinds whose vendor library is looked up by name.
bool TakesLibrary(std::string_view kind) {
  return kind == adapter_kind::kCanII || kind == adapter_kind::kGcanIIC || kind == adapter_kind::kLanMa;
}

// Returns a list for display only; when lines is empty, the text in none becomes its single row,
// so the box is not left blank.
QListWidget* ListOf(const QStringList& lines, const QString& none, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->addItems(lines.isEmpty() ? QStringList{none} : lines);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setMaximumHeight(96);
  return list;
}

}  // namespace

CAdapterSettingsDlg::CAdapterSettingsDlg(const AdapterRoutes& routes, const std::vector<CanInterface>& interfaces,
                                         const QStringList& serialDevices, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("适配器设置"));
  setMinimumWidth(560);  // the stable serial names are long
  auto* layout = new QVBoxLayout(this);
  QStringList described, choices;
  for (const CanInterface& can : interfaces) {
    described << can.Description();
    // A channel text is provider, colon, argument, so interface can0 is offered as socketcan:can0.
    choices << QStringLiteral("socketcan:") + can.name;
  }
  choices << QStringLiteral("bench");
  auto* system = new QGroupBox(QStringLiteral("系统中的接口"), this);
  auto* systemLayout = new QFormLayout(system);
  systemLayout->addRow(QStringLiteral("CAN 接口："), ListOf(described, QStringLiteral("（没有 CAN 接口）"), system));
  systemLayout->addRow(QStringLiteral("串口："), ListOf(serialDevices, QStringLiteral("（没有串口）"), system));
  layout->addWidget(system);

  auto* kinds = new QGroupBox(QStringLiteral("适配器"), this);
  auto* form = new QFormLayout(kinds);
  for (std::string_view kindView : kRoutedKinds) {
    const std::string kind(kindView);
    const auto it = routes.find(kind);
    // A kind missing from routes is shown with AdapterRoute's defaults, so it still gets its row.
    const AdapterRoute route = it == routes.end() ? AdapterRoute{} : it->second;
    auto* channel = new QComboBox(kinds);
    channel->setEditable(true);
    channel->addItems(choices);
    // Set after addItems, because filling an empty combo box selects its first entry and would
    // replace the text. Being free text, it can also show a saved channel that is not among the
    // choices, such as an interface that is gone.
    channel->setEditText(QString::fromStdString(route.channel));
    channels_[kind] = channel;
    form->addRow(QString::fromStdString(kind) + QStringLiteral("："), channel);
    if (!TakesLibrary(kind)) continue;
    auto* library = new QLineEdit(QString::fromStdString(route.library), kinds);
    library->setPlaceholderText(QStringLiteral("厂商库路径（可选，优先于接口）"));
    libraries_[kind] = library;
    form->addRow(QString(), library);
  }
  layout->addWidget(kinds);
  layout->addWidget(new QLabel(QStringLiteral("更改在下次连接时生效。"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Returns null for a kind without a library field, which Routes() relies on as its test; Channel()
// throws for an unknown kind instead.
QLineEdit* CAdapterSettingsDlg::Library(const std::string& kind) const {
  const auto it = libraries_.find(kind);
  return it == libraries_.end() ? nullptr : it->second;
}

AdapterRoutes CAdapterSettingsDlg::Routes() const {
  AdapterRoutes routes;
  for (const auto& [kind, channel] : channels_) {
    AdapterRoute route;
    // Surrounding spaces are dropped, and a cleared box yields an empty channel, not the default.
    route.channel = channel->currentText().trimmed().toStdString();
    if (QLineEdit* library = Library(kind)) route.library = library->text().trimmed().toStdString();
    routes[kind] = route;
  }
  return routes;
}

}  // namespace vornix
