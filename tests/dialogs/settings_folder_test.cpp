#include "dialogs/settings_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dialogs/profile_file.h"

namespace vornix {
namespace {

struct SettingsFolderTest : testing::Test {
  QTemporaryDir program;
  QTemporaryDir config;
  void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
  QString Beside() const { return program.filePath("Setting2.ini"); }
  QString User() const { return config.path() + "/VornixPCTools/Setting2.ini"; }
  static void Write(const QString& path, const QDateTime& modified) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[EditContent]\r\n");
    ASSERT_TRUE(f.flush());  // the write must not land after the time is set
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
  }
};

TEST_F(SettingsFolderTest, TheCopyWrittenLastIsRead) {
  const auto chosen = [&] { return SettingsFilePath(program.path(), "Setting2.ini").toStdString(); };
  const std::string beside = Beside().toStdString(), user = User().toStdString();
  const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
  const QDateTime later = earlier.addSecs(30);
  EXPECT_EQ(chosen(), beside) << "none yet, the program folder can be written";
  Write(User(), earlier);
  EXPECT_EQ(chosen(), user) << "the only copy";
  Write(Beside(), later);
  EXPECT_EQ(chosen(), beside);
  Write(User(), later.addSecs(1));
  EXPECT_EQ(chosen(), user);
  Write(Beside(), later.addSecs(1));
  EXPECT_EQ(chosen(), beside) << "as old: the one beside the program";
}

TEST_F(SettingsFolderTest, SavingFallsBackToTheUserFolderAndCreatesIt) {
  ProfileFile file(Beside());
  file.SetString("EditContent", "Edit0", "x");
  EXPECT_EQ(SaveSettingsFile(file, program.path(), "Setting2.ini"), Beside());
  EXPECT_FALSE(QDir(config.path() + "/VornixPCTools").exists());
  // A program folder below a plain file cannot be written, also not by root.
  const QString blocked = program.filePath("Setting2.ini/bin");
  EXPECT_EQ(SaveSettingsFile(file, blocked, "Setting2.ini"), User());
  EXPECT_EQ(ProfileFile(User()).GetString("EditContent", "Edit0", 260), "x");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Beside()));  // a user folder below a plain file as well
  EXPECT_EQ(SaveSettingsFile(file, blocked, "Setting2.ini"), "");
}

}  // namespace
}  // namespace vornix
