/*
 * Tests the choice between two places for a settings file: beside the program, or the user's
 * folder under XDG_CONFIG_HOME. Separate calls answer where to read, where to write and whether a
 * program folder counts as installed, and SaveSettingsFile returns the path it wrote. The tests
 * drive these with real files, varying their times, the permissions and the program folder's
 * location.
 */
#include "dialogs/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dialogs/profile_file.h"

namespace vornix {
namespace {

// Two temporary folders take the place of the program's and the user's. The variable is set before
// each test so that nobody's real settings are touched, and TearDown also clears the value one
// test puts in its place.
struct SettingsFolderTest : testing::Test {
  QTemporaryDir program;
  QTemporaryDir config;
  void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
  QString Beside() const { return program.filePath("Setting2.ini"); }
  QString User() const { return config.path() + "/VornixPCTools/Setting2.ini"; }
  // Makes the parent folder first, as QFile creates none, and sets the time explicitly so that the
  // order of two copies does not depend on how fast the test runs.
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
  // Both copies now carry the same time, 29 seconds before the moment the test took as now, which
  // makes the tie.
  Write(Beside(), later.addSecs(1));
  EXPECT_EQ(chosen(), beside) << "as old: the one beside the program";
}

TEST_F(SettingsFolderTest, SavingFallsBackToTheUserFolderAndCreatesIt) {
  ProfileFile file(Beside());
  file.SetString("EditContent", "Edit0", "x");
  // This save must come first: the file it makes is the plain file that blocks both folders
  // further down.
  EXPECT_EQ(SaveSettingsFile(file, program.path(), "Setting2.ini"), Beside());
  EXPECT_FALSE(QDir(config.path() + "/VornixPCTools").exists());
  // A program folder below a plain file cannot be written, also not by root.
  const QString blocked = program.filePath("Setting2.ini/bin");
  EXPECT_EQ(SaveSettingsFile(file, blocked, "Setting2.ini"), User());
  EXPECT_EQ(ProfileFile(User()).GetString("EditContent", "Edit0", 260), "x");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Beside()));  // a user folder below a plain file as well
  EXPECT_EQ(SaveSettingsFile(file, blocked, "Setting2.ini"), "");
}

TEST_F(SettingsFolderTest, InstalledProgramFolders) {
  QFile plain(program.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // This folder really exists and can be written, so the expected false shows that a path merely
  // ending in usr/bin is not enough.
  ASSERT_TRUE(QDir().mkpath(program.filePath("usr/bin")));
  const struct {
    QString folder;
    bool installed;
  } cases[] = {
      {"/usr/bin", true},  // writable by root, still installed
      {"/usr/local/bin", true},
      {"/opt/vornix/bin", true},
      {"/usr/../usr/bin", true},
      {program.filePath("usr/bin"), false},  // only the system's /usr counts
      {program.path(), false},
      {program.filePath("plain/bin"), true},  // below a plain file: nobody can write it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInstalledProgramFolder(c.folder), c.installed) << c.folder.toStdString();
  }
}

// Run as root, an installed program wrote /usr/bin/Setting2.ini, which no
// package owns and every user then read.
TEST_F(SettingsFolderTest, InstalledProgramWritesOnlyIntoTheUserFolder) {
  const QString installed = "/usr/bin";
  const QStringList names = {"Setting2.ini", "Adapters.ini", "Mitexe.ini", "SetAngle.ini", "TestReport.csv"};
  // Copies already in the machine's own /usr/bin are noted, because they may be the ones read and
  // are not this test's to remove.
  QStringList present;
  for (const QString& name : names)
    if (QFile::exists(installed + "/" + name)) present << name;
  ProfileFile file(Beside());
  file.SetString("EditContent", "Edit0", "x");
  const QString folder = config.path() + "/VornixPCTools/";
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    if (!present.contains(name)) {
      EXPECT_EQ(SettingsFilePath(installed, name), folder + name);
    }
    EXPECT_EQ(SettingsWritePath(installed, name), folder + name);
    EXPECT_EQ(SaveSettingsFile(file, installed, name), folder + name);
    EXPECT_TRUE(QFile::exists(folder + name));
    // Only a file that appeared during the test is deleted, so a failing run leaves nothing
    // behind.
    if (!present.contains(name) && QFile::exists(installed + "/" + name)) {
      QFile::remove(installed + "/" + name);
      ADD_FAILURE() << "written beside the installed program";
    }
  }
}

TEST_F(SettingsFolderTest, ReadOnlyProgramFolderReadsItsShippedCopyAndWritesTheUsers) {
  Write(Beside(), QDateTime::currentDateTime().addSecs(-60));
  ASSERT_TRUE(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const bool writable = QFileInfo(program.path()).isWritable() || geteuid() == 0;
  if (writable) {
    QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "running as root: permission bits do not stop it (the /usr rule is tested above)";
  }
  // There is no user copy yet, so reading and writing give different paths.
  EXPECT_EQ(SettingsFilePath(program.path(), "Setting2.ini"), Beside()) << "what came with the program";
  EXPECT_EQ(SettingsWritePath(program.path(), "Setting2.ini"), User());
  // The write permission has to come back, here and before the skip, or the temporary folder could
  // not delete the file in it.
  QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace vornix
