// What the settings writer replaces and what it leaves alone: a settings
// name that is a device, a FIFO, or a link to a file that is not the user's
// own keeps what it names; new files get no more than their permission bits,
// whatever the umask.
#include "dialogs/settings_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "dialogs/control_table.h"
#include "dialogs/persisted_texts.h"
#include "dialogs/profile_file.h"
#include "dialogs/settings_folder.h"
#include "tests/support/recording_message_sink.h"

namespace vornix {
namespace {

constexpr uid_t kNobody = 65534;

struct SettingsWriterTest : testing::Test {
  QTemporaryDir dir;
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  static std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
  }
  static struct stat Lstat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }
  SettingsWrite Write(const std::string& path, mode_t mode = kSharedSettingsMode) {
    std::string error;
    return WriteSettingsFile(path, "[EditContent]\r\nEdit0=x\r\n", mode, error);
  }
  // A regular file that belongs to someone else: made for nobody when this
  // process may give files away, else a file of root's when this is not root.
  std::string OthersFile() {
    if (::geteuid() != 0) return "/etc/hostname";
    const std::string path = Path("others.txt");
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("theirs\n");
    f.close();
    return ::chown(path.c_str(), kNobody, kNobody) == 0 ? path : std::string();
  }
};

TEST_F(SettingsWriterTest, ANameThatIsNotOwnRegularFileKeepsWhatItNames) {
  // A device, through a link and as the name itself (when this machine lets
  // one be made here), and a FIFO.
  const std::string toDevice = Path("device-link.ini");
  ASSERT_EQ(::symlink("/dev/null", toDevice.c_str()), 0);
  EXPECT_EQ(Write(toDevice), SettingsWrite::NotOwnRegularFile);
  EXPECT_TRUE(S_ISLNK(Lstat(toDevice).st_mode));
  EXPECT_TRUE(S_ISCHR(Lstat("/dev/null").st_mode)) << "the device stays a device";
  const std::string node = Path("node.ini");
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    EXPECT_EQ(Write(node), SettingsWrite::NotOwnRegularFile);
    EXPECT_TRUE(S_ISCHR(Lstat(node).st_mode));
  }
  const std::string fifo = Path("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Write(fifo), SettingsWrite::NotOwnRegularFile);
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
  // A folder, and a link that names nothing (it would create a file wherever it points).
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
  EXPECT_EQ(Write(Path("folder.ini")), SettingsWrite::NotOwnRegularFile);
  const std::string dangling = Path("dangling.ini");
  ASSERT_EQ(::symlink(Path("nowhere/file.ini").c_str(), dangling.c_str()), 0);
  EXPECT_EQ(Write(dangling), SettingsWrite::NotOwnRegularFile);
}

TEST_F(SettingsWriterTest, ALinkToAnotherUsersFileLeavesItAsItWas) {
  const std::string others = OthersFile();
  if (others.empty()) GTEST_SKIP() << "root here, yet cannot give a file to user nobody";
  const std::string before = Read(others);
  const struct stat owner = Lstat(others);
  const std::string link = Path("Setting2.ini");
  ASSERT_EQ(::symlink(others.c_str(), link.c_str()), 0);
  EXPECT_EQ(Write(link), SettingsWrite::NotOwnRegularFile);
  EXPECT_EQ(Read(others), before);
  EXPECT_EQ(Lstat(others).st_uid, owner.st_uid) << "still the other user's";
  EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
}

// A link someone else left in the folder is not followed, even to a file of
// this user's: as root, that file could be any of the system's.
TEST_F(SettingsWriterTest, ALinkAnotherUserMadeIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user can give a link to another user";
  const std::string own = Path("own.txt");
  ASSERT_EQ(Write(own), SettingsWrite::Written);
  const std::string link = Path("Setting2.ini");
  ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
  std::string error;
  EXPECT_EQ(WriteSettingsFile(link, "changed", kSharedSettingsMode, error), SettingsWrite::NotOwnRegularFile);
  EXPECT_EQ(Read(own), "[EditContent]\r\nEdit0=x\r\n");
}

TEST_F(SettingsWriterTest, ALinkToOwnFileReplacesThatFileAndStaysALink) {
  const std::string folder = Path("kept");
  ASSERT_TRUE(QDir(dir.path()).mkdir("kept"));
  const std::string target = folder + "/Setting2.ini";
  ASSERT_EQ(Write(target), SettingsWrite::Written);
  const std::string link = Path("Setting2.ini");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  std::string error;
  ASSERT_EQ(WriteSettingsFile(link, "new bytes", kSharedSettingsMode, error), SettingsWrite::Written) << error;
  EXPECT_EQ(Read(target), "new bytes");
  EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
  EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{"Setting2.ini"})
      << "no temporary file left";
}

TEST_F(SettingsWriterTest, PermissionBitsHoldWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  const struct {
    const char* name;
    mode_t mode;
    mode_t existing;  // 0: a new file
    mode_t expected;
  } cases[] = {
      {"Setting2.ini", kSharedSettingsMode, 0, 0644},
      {"Adapters.ini", kPrivateSettingsMode, 0, 0600},
      {"old-Setting2.ini", kSharedSettingsMode, 0666, 0644},
      {"old-Adapters.ini", kPrivateSettingsMode, 0666, 0600},
      {"private-Setting2.ini", kSharedSettingsMode, 0600, 0600},
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.name);
    if (c.existing != 0) {
      ASSERT_EQ(Write(path, 0777), SettingsWrite::Written);
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    EXPECT_EQ(Write(path, c.mode), SettingsWrite::Written) << c.name;
    EXPECT_EQ(Lstat(path).st_mode & 07777, c.expected) << c.name;
  }
  ::umask(022);
  EXPECT_EQ(Write(Path("masked.ini"), 0666), SettingsWrite::Written);
  EXPECT_EQ(Lstat(Path("masked.ini")).st_mode & 07777, mode_t(0644)) << "the umask applies on top";
  ::umask(saved);
}

// The window's texts: a settings name beside the program that may not be
// replaced sends them to the user's folder, and the window says so once.
TEST_F(SettingsWriterTest, ARefusedNameBesideTheProgramSavesInTheUserFolderAndSaysSoOnce) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  const std::string beside = Path("Setting2.ini");
  ASSERT_EQ(::symlink("/dev/null", beside.c_str()), 0);
  QWidget window;
  const GroupSpec groups[] = {{"main", "", 0, 0, 1, 1}};
  const ControlSpec specs[] = {{1001, ControlKind::Edit, "", "main", 0, 0}};
  ControlTable controls(&window, groups, specs);
  controls.SetText(1001, "kept text");
  const int table[] = {1001};
  RecordingMessageSink messages;
  for (int save = 0; save < 2; ++save) {
    QString path = QString::fromStdString(beside);
    ASSERT_TRUE(SaveControlTexts(controls, path, dir.path(), table, messages, nullptr));
    EXPECT_EQ(path, config.path() + "/VornixPCTools/Setting2.ini");
    EXPECT_EQ(ProfileFile(path).GetString("EditContent", "Edit0", 260), "kept text");
  }
  ASSERT_EQ(messages.texts.size(), 1) << "said once";
  EXPECT_TRUE(messages.texts[0].contains(QString::fromStdString(beside))) << messages.texts[0].toStdString();
  EXPECT_TRUE(S_ISLNK(Lstat(beside).st_mode));
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vornix
