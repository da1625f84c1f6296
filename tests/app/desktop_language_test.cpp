// The desktop in Chinese: Qt's own buttons translated, and the file dialog
// opening where the user last was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "app/qt_translation.h"
#include "dialogs/file_chooser.h"

namespace vornix {
namespace {

// The usual server and container locale (C.UTF-8) gave English buttons in a
// Chinese window.
TEST(DesktopLanguage, QtTextsReadInChineseWhateverTheLocale) {
  const QLocale system = QLocale::system();
  QLocale::setDefault(QLocale::c());
  if (!InstallQtTranslation(*QCoreApplication::instance()))
    GTEST_SKIP() << "Qt's Chinese translation (Debian package qt6-translations-l10n) is not installed";
  QMessageBox box(QMessageBox::Information, "VornixPCTools", "text", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定") << "system locale " << system.name().toStdString();
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
  QFileDialog dialog(nullptr, "BIN");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::Accept, QFileDialog::Reject})
    EXPECT_FALSE(dialog.labelText(label).contains(QRegularExpression("[A-Za-z]{2}")))
        << dialog.labelText(label).toStdString();
  QLocale::setDefault(system);
}

TEST(DesktopLanguage, FileDialogOpensInTheLastFolderUsed) {
  QtFileChooser chooser;
  EXPECT_EQ(chooser.StartFolder(), QDir::homePath()) << "before anything was chosen";
  QTemporaryDir dir;
  const QString file = dir.filePath("fw.bin");
  QFile(file).open(QIODevice::WriteOnly);
  // Answers the modal dialog as a user would once it is up.
  QString openedIn;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    openedIn = dialog->directory().absolutePath();
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(chooser.ChooseFileToOpen(nullptr, "BIN", {"All Files (*)"}), file);
  EXPECT_EQ(openedIn, QDir::homePath());
  EXPECT_EQ(chooser.StartFolder(), dir.path());
}

}  // namespace
}  // namespace vornix
