/*
 * Builds a small dialog from two constant tables, one group and three controls, which ControlTable
 * turns into widgets. The constructor then fetches widgets back by id to give the icon its picture
 * and the button its accept action.
 */
#include "app/about_dialog.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/version.h"
#include "dialogs/control_table.h"

namespace vornix {
namespace {

constexpr int kIconId = 128;  // the dialog's icon; a static nobody else reaches
constexpr int kOkId = 1;

constexpr GroupSpec kAboutGroups[] = {{"about", "", 0, 0, 1, 1}};
constexpr ControlSpec kAboutControls[] = {
    {kIconId, ControlKind::Label, "", "about", 0, 0},
    {kNoControlId, ControlKind::Label, kAboutText, "about", 0, 1},
    {kOkId, ControlKind::Button, "确定", "about", 1, 2},
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), controls_(std::make_unique<ControlTable>(this, kAboutGroups, kAboutControls)) {
  setWindowTitle(QStringLiteral("关于 VornixPCTools"));
  controls_->As<QLabel>(kIconId)->setPixmap(QIcon(QStringLiteral(":/icons/128.png")).pixmap(32, 32));
  auto* ok = controls_->As<QPushButton>(kOkId);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here, where ControlTable is a complete type, because the header only forward-declares it
// and unique_ptr must be able to delete it.
CAboutDlg::~CAboutDlg() = default;

}  // namespace vornix
