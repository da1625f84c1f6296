/*
 * Checks the main window with no adapter connected: how it opens and lays itself out, where its
 * settings live and what survives a restart, how edits become members, and how boxes, keys and
 * label states react. A test opens a window on a temporary folder through the fixture and works it
 * by control number through its ControlTable. Closing that window and opening another on the same
 * folder stands for a restart, so texts that come back came through the settings file. Messages
 * land in a recording sink that tests read afterwards. One case may run again in a child process,
 * because permission bits do not bind a privileged user.
 */
#include "app/main_window.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/about_dialog.h"
#include "app/main_window_controls.h"
#include "app/main_window_ids.h"
#include "dialogs/colour_label.h"
#include "dialogs/control_table.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

// The folder, bus and sink are new for each test. A window is a local of the test body, so it is
// destroyed before the fixture members it was opened with.
struct MainWindowTest : testing::Test {
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;

  std::unique_ptr<CVornixPCToolsDlg> Open(const QString& exeFolder) {
    return std::make_unique<CVornixPCToolsDlg>(MainWindowContext{bus, messages, exeFolder});
  }
  std::unique_ptr<CVornixPCToolsDlg> Open() { return Open(folder.path()); }
  QString SettingsFile() const { return folder.filePath("Setting2.ini"); }
  // Replaces the whole file, so it has to run before Open() for the window to see the bytes. The
  // ASSERT leaves only this function: after a failed open the test itself goes on.
  void WriteSettings(const QByteArray& bytes) {
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(MainWindowTest, OpensWithInitialStatesAndFindableControls) {
  auto w = Open();
  ControlTable& c = w->Controls();
  // The version is spelled out here, while the about box test builds the same title from
  // VORNIX_VERSION. A new version needs this literal changed as well.
  EXPECT_EQ(w->windowTitle(), "VornixPCTools_2026.03.25_qov");
  EXPECT_FALSE(w->windowIcon().isNull());
  // A control's object name is its number in decimal, and the accessible description repeats it.
  // Specs with kNoControlId have no number to be found by and are passed over.
  for (const ControlSpec& spec : MainWindowControls()) {
    if (spec.id == kNoControlId) continue;
    QWidget* found = w->findChild<QWidget*>(QString::number(spec.id));
    ASSERT_NE(found, nullptr) << spec.id;
    EXPECT_EQ(found->accessibleDescription(), QString::number(spec.id));
  }
  for (int id : kConnectionDependent) EXPECT_FALSE(c.IsEnabled(id)) << id;
  for (int id : kNeverEnabled) EXPECT_FALSE(c.IsEnabled(id)) << id;
  for (int id : {kBaud, kSerialPort, kPassThrough, kHexDisplay}) EXPECT_FALSE(c.IsEnabled(id)) << id;
  // The opening state is not the one that picking "CAN-II" from the list gives: picking it
  // disables this box, as the table in AdapterSelectionEnablesItsOptions shows.
  EXPECT_TRUE(c.IsEnabled(kCanFd));
  EXPECT_TRUE(c.IsEnabled(kAdapterKind));
  EXPECT_TRUE(c.IsEnabled(1002));
  const std::pair<int, const char*> texts[] = {
      {kAdapterKind, "CAN-II"},
      {1015, "1"},
      {1069, "1"},
      {1079, "10"},
      {1117, "5000"},
      {1120, "2000"},
      {1089, "1"},
      {1098, "2"},
      {1107, "3"},
      {1091, "0"},
      {1014, "0"},
      {1123, "0"},
      {kStatusLabel, "接口未连接"},
      {kScriptCounter, "总xxx行当前xxx行"},
      {1011, "0"},
      {1001, ""},
  };
  for (auto [id, text] : texts) EXPECT_EQ(c.Text(id), QString::fromUtf8(text)) << id;
  EXPECT_TRUE(c.Checked(kUseMainId));
  EXPECT_TRUE(c.Checked(1085));
  EXPECT_FALSE(c.Checked(kCanFd));
  const QStringList kinds = {"PCAN", "485", "CAN-II", "USB-CANFD", "ECAT", "GCAN-II-C", "蓝马"};
  auto* adapter = c.As<QComboBox>(kAdapterKind);
  // The order of the kinds is checked as well as their number. The ASSERT stops the test before
  // the loop could ask for items that are not there.
  ASSERT_EQ(adapter->count(), kinds.size());
  for (int i = 0; i < kinds.size(); ++i) EXPECT_EQ(adapter->itemText(i), kinds[i]);
  EXPECT_TRUE(messages.texts.isEmpty());
}

// At 1280 x 720 the log panel's right edge sat behind a horizontal scroll bar,
// and a long status text widened the left column further: the whole page fits
// the width, whatever the texts, and only scrolls down.
TEST_F(MainWindowTest, FitsA1280By720ScreenWithoutScrollingSideways) {
  auto w = Open();
  w->resize(1280, 720);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  auto* page = w->findChild<QScrollArea*>("page");
  ASSERT_NE(page, nullptr);
  // Pending layout work is done first, otherwise the sizes would still be those from before the
  // last text change. A scroll bar maximum of 0 means there is nothing to scroll to, and the
  // window width is checked too, because contents with a large minimum width could push the window
  // itself past 1280.
  const auto fitsSideways = [&](const char* when) {
    QCoreApplication::processEvents();
    EXPECT_LE(w->width(), 1280) << when;
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << when << ": page " << page->widget()->width() << " wide";
    for (int id : {1087, 1055, 1085, kRingDropLabel, 1076, 1081, 1008, 1003, 1017}) {
      const QWidget* control = w->Controls().Widget(id);
      // The control's rectangle in the coordinates of the visible area, however deeply it is
      // nested. QRect::right() is x + width - 1, so a control at x 100 that is 50 wide ends at
      // 149.
      const QRect shown(control->mapTo(page->viewport(), QPoint(0, 0)), control->size());
      EXPECT_LE(shown.right(), page->viewport()->width()) << when << ": control " << id << " cut at the right: " << shown.x() << "+" << shown.width() << " of " << page->viewport()->width();
    }
  };
  fitsSideways("initial texts");
  // Six characters repeated 30 times, a status text of 180 characters.
  const QString longText = QString("接口已连接！").repeated(30);
  w->Controls().SetText(1008, longText);
  w->Controls().SetText(1080, QString("总123456789行当前123456789行").repeated(4));
  w->Controls().SetText(1017, QString("V1.0.2 bench servo 1 ").repeated(10));
  w->Controls().SetText(1001, QString("/home/engineer/firmware/").repeated(10) + "fw.bin");
  w->Controls().SetText(kRingDropLabel, QString("丢帧：999999"));
  fitsSideways("long texts");
  // The picture, for a person to look at: VORNIX_SCREENSHOT_DIR=/tmp/x app_tests
  if (const QString dir = qEnvironmentVariable("VORNIX_SCREENSHOT_DIR"); !dir.isEmpty()) {
    // Happens only when the variable is set. The folder has to exist already, since saving a
    // pixmap does not create it, and a failed save fails the test.
    EXPECT_TRUE(w->grab().save(dir + "/main-window-1280x720-long-texts.png"));
  }
}

// The title, the about box and both --version answers name one version.
TEST_F(MainWindowTest, AboutBoxNamesTheVersionOfTheTitle) {
  auto w = Open();
  const QString version = QStringLiteral(VORNIX_VERSION);
  EXPECT_EQ(w->windowTitle(), "VornixPCTools_" + version + "_qov");
  // Declared after its parent window, so it is destroyed first. In the other order the parent
  // would delete a child that lives on the stack.
  CAboutDlg about(w.get());
  EXPECT_EQ(about.windowTitle(), "关于 VornixPCTools");
  QStringList texts;
  // Searches all labels for the text, so the test does not depend on which label carries the
  // version.
  for (const QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("VornixPCTools， " + version + " 版")) << texts.join('|').toStdString();
}

// One window fills and saves the texts, the bytes on disk are checked, and a second window has to
// show the same texts again.
TEST_F(MainWindowTest, SettingsRoundTripAllFiftySixTexts) {
  {
    auto w = Open();
    // A control's place in kPersistedControls is its key in the file: entry 0 is written as Edit0
    // and entry 55 as Edit55. Reordering the array would load existing files into the wrong
    // controls. The text carries the index too, so two swapped entries show up: entry 0 gets "00
    // ab", entry 55 gets "值,55".
    for (size_t i = 0; i < kPersistedControls.size(); ++i) {
      // Hex-filtered edits get hex text; entry 5 (an ID edit) stays empty on purpose.
      const QString text = i == 5                  ? QString()
                           : i < kHexFilteredCount ? QString("%1 ab").arg(i, 2, 16, QChar('0'))
                                                   : QString("值,%1").arg(i);
      w->Controls().SetText(kPersistedControls[i], text);
    }
    w->close();
  }
  {
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The layout of the file is fixed here: the section line comes first, lines end in CR LF, an
    // empty text still gets its key, and other characters are stored as UTF-8.
    EXPECT_TRUE(bytes.startsWith("[EditContent]\r\nEdit0=00 ab\r\n")) << bytes.left(60).constData();
    EXPECT_TRUE(bytes.contains("\r\nEdit5=\r\n"));
    EXPECT_TRUE(bytes.contains(QString("\r\nEdit55=值,55\r\n").toUtf8()));
  }
  auto w = Open();
  for (size_t i = 0; i < kPersistedControls.size(); ++i) {
    const int id = kPersistedControls[i];
    if (i == 5) {
      EXPECT_EQ(w->Controls().Text(id), "") << "an empty value leaves the initial text";
    } else {
      const QString expected =
          i < kHexFilteredCount ? QString("%1 ab").arg(i, 2, 16, QChar('0')) : QString("值,%1").arg(i);
      EXPECT_EQ(w->Controls().Text(id), expected) << "Edit" << i;
    }
  }
}

TEST_F(MainWindowTest, BadSettingsFilesOpenWithInitialTexts) {
  const QByteArray longText(400, '7');
  // The length 10 is given because the garbage holds a zero byte: 2 + 1 + 7 bytes. Without it the
  // array would end after two. Next come a value of 400 characters, of which 259 are kept, a key
  // broken off from its "=x", which sets nothing, and an adapter kind that is not in the list.
  WriteSettings(QByteArray("\xff\xfe\0garbage", 10) + "\r\n[EditContent]\r\nEdit25=" + longText +
                "\r\nEdit21\r\n=x\r\nEdit28=Foo\r\n");
  auto w = Open();
  EXPECT_EQ(w->Controls().Text(1075), QString(259, '7')) << "cut at the read limit";
  EXPECT_EQ(w->Controls().Text(1001), "");
  EXPECT_EQ(w->Controls().Text(kAdapterKind), "Foo") << "an unknown kind stays shown";
  EXPECT_EQ(w->Controls().Text(1015), "1");
  w->close();
  EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(MainWindowTest, UnwritableProgramFolderKeepsSettingsInTheUserFolder) {
  QTemporaryDir config;
  // Has to be set before the window opens, as the user's folder is looked up through it.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // A folder below a plain file can never be written, also not by root.
  QFile blocker(folder.filePath("plain-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString programFolder = folder.filePath("plain-file/bin");
  {
    auto w = Open(programFolder);
    EXPECT_EQ(w->SettingsPath(), config.path() + "/VornixPCTools/Setting2.ini");
    w->Controls().SetText(1001, "/tmp/firmware.bin");
    w->close();
  }
  // The second window gets the same unwritable folder, so the text can only come back from the
  // user's folder.
  auto w = Open(programFolder);
  EXPECT_EQ(w->Controls().Text(1001), "/tmp/firmware.bin");
  EXPECT_TRUE(messages.texts.isEmpty());
  // The environment belongs to the whole process, so the tests that follow must not inherit a
  // folder that is about to be removed.
  qunsetenv("XDG_CONFIG_HOME");
}

// Root runs the installed program too: nothing may land beside it in /usr/bin.
TEST_F(MainWindowTest, InstalledProgramKeepsEveryFileInTheUserFolder) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // The real folder, because the rule hangs on this path: root could write here, so a failed write
  // cannot be what sends the files to the user's folder. The check before opening makes sure that
  // a file found later was written by this window.
  const QString installed = "/usr/bin";
  const QStringList names = {"Setting2.ini", "Adapters.ini"};
  for (const QString& name : names)
    ASSERT_FALSE(QFile::exists(installed + "/" + name)) << "left by something else: " << name.toStdString();
  {
    auto w = Open(installed);
    EXPECT_EQ(w->SettingsPath(), config.path() + "/VornixPCTools/Setting2.ini");
    w->close();
  }
  for (const QString& name : names) {
    EXPECT_TRUE(QFile::exists(config.path() + "/VornixPCTools/" + name)) << name.toStdString();
    if (QFile::exists(installed + "/" + name)) {
      // Removed before the failure is recorded, or the next run would already stop at the check
      // for leftovers.
      QFile::remove(installed + "/" + name);
      ADD_FAILURE() << name.toStdString() << " written beside the installed program";
    }
  }
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
  qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(MainWindowTest, GbkSettingsFileComesBackByteForByte) {
  {
    auto w = Open();
    w->close();
  }
  // Starts from a file the program wrote itself, so all its keys are there, and then changes
  // single lines. The replacements search for keys with an empty value, which is what the
  // untouched edits 1001 and 1070 leave.
  QFile written(SettingsFile());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  QByteArray gbk = written.readAll();
  written.close();
  // As a Chinese Windows PC leaves it: GBK texts, a comment and a section of its own.
  gbk.replace("\r\nEdit21=\r\n", "\r\nEdit21=D:\\\xb9\xcc\xbc\xfe\\\xb5\xe7\xbb\xfa.bin\r\n");  // D:\固件\电机.bin
  gbk.replace("\r\nEdit23=\r\n", "\r\nEdit23=\xb0\xe6\xb1\xbe\n");                              // 版本, LF only
  gbk = "; \xd7\xa2\xca\xcd\r\n" + gbk + "[\xc6\xe4\xcb\xfb]\r\n\xc3\xfb\xd7\xd6=\xb5\xe7\xbb\xfa\r\n";
  WriteSettings(gbk);
  {
    auto w = Open();
    EXPECT_EQ(w->Controls().Text(1001), "D:\\固件\\电机.bin");
    EXPECT_EQ(w->Controls().Text(1070), "版本");
    w->close();
  }
  QFile reread(SettingsFile());
  ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
  // With no text changed in the window, closing must give back the same bytes: the GBK encoding,
  // the single LF after Edit23, the comment at the top and the section the program does not know.
  EXPECT_EQ(reread.readAll(), gbk);
}

// A program folder that its user cannot write, with the file that came with
// the program in it, and a configuration folder with no VornixPCTools folder yet.
struct ReadOnlyProgramFolder {
  // Only works out the paths; Create() makes the folders. The child process relies on this: it
  // builds the object over folders its parent has already made and closed.
  explicit ReadOnlyProgramFolder(const QString& root) : program(root + "/program"), config(root + "/config") {}
  // Writable again, so that the temporary folder can be removed.
  ~ReadOnlyProgramFolder() { chmod(QFile::encodeName(program).constData(), 0755); }
  QString program, config;
  QString Beside() const { return program + "/Setting2.ini"; }
  QString User() const { return config + "/VornixPCTools/Setting2.ini"; }
  // One known key and one comment line. The comment shows later that the user's copy grew out of
  // this file and was not written from nothing.
  static constexpr const char* kShipped = "[EditContent]\r\nEdit21=old.bin\r\n; kept\r\n";

  // The file is written first, because with mode 0555 nothing can be created in the folder any
  // more, though it can still be entered and read. The file is read-only as well, so neither
  // overwriting nor replacing it works for an ordinary user.
  void Create() const {
    QDir().mkpath(program);
    QDir().mkpath(config);
    QFile f(Beside());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kShipped);
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0555), 0);
  }
  // Asks the system instead of looking at the mode bits: root is granted write access to a 0555
  // folder, and the test has to know that.
  bool Writable() const { return access(QFile::encodeName(program).constData(), W_OK) == 0; }
};

// Open, change a text, close, open again: the text comes back from the user's folder.
void KeepsTextsInTheUserFolder(MainWindowTest& t, const ReadOnlyProgramFolder& fixture) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(fixture.config));
  {
    auto w = t.Open(fixture.program);
    EXPECT_EQ(w->Controls().Text(1001), "old.bin");
    w->Controls().SetText(1001, "new.bin");
    w->close();
  }
  EXPECT_TRUE(t.messages.texts.isEmpty()) << t.messages.texts.join('|').toStdString();
  QFile user(fixture.User());
  ASSERT_TRUE(user.open(QIODevice::ReadOnly)) << "no " << fixture.User().toStdString();
  const QByteArray saved = user.readAll();
  // The changed key stands where the shipped one stood, with the line after it intact:
  // "Edit21=old.bin" became "Edit21=new.bin" and "; kept" still follows.
  EXPECT_TRUE(saved.contains("\r\nEdit21=new.bin\r\n; kept\r\n")) << saved.left(80).constData();
  auto w = t.Open(fixture.program);
  EXPECT_EQ(w->Controls().Text(1001), "new.bin");
  EXPECT_EQ(w->SettingsPath(), fixture.User());
  w->close();
  // The shipped file must be untouched, byte for byte, after two windows have opened and closed on
  // its folder.
  QFile beside(fixture.Beside());
  ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
  EXPECT_EQ(beside.readAll(), ReadOnlyProgramFolder::kShipped);
  qunsetenv("XDG_CONFIG_HOME");
}

// Hands the parent's temporary folder to the child process, which otherwise gets nothing but test
// options.
constexpr const char* kFixtureVariable = "VORNIX_READ_ONLY_PROGRAM_FIXTURE";
constexpr uid_t kNobody = 65534;

// Only run by the test below, as a user without write access to the program folder.
TEST_F(MainWindowTest, DISABLED_KeepsTextsInTheUserFolderAsAnotherUser) {
  // The DISABLED_ prefix keeps this out of ordinary runs. If it is started by hand without the
  // variable, it stops here.
  ASSERT_TRUE(qEnvironmentVariableIsSet(kFixtureVariable));
  const ReadOnlyProgramFolder fixture(qEnvironmentVariable(kFixtureVariable));
  // With write access the window could save beside the program, and the case would no longer be
  // the one meant.
  ASSERT_FALSE(fixture.Writable()) << "running as uid " << getuid();
  KeepsTextsInTheUserFolder(*this, fixture);
}

TEST_F(MainWindowTest, ReadOnlyProgramFolderKeepsTextsInTheUserFolder) {
  const ReadOnlyProgramFolder fixture(folder.path());
  fixture.Create();
  if (!fixture.Writable()) {
    KeepsTextsInTheUserFolder(*this, fixture);
    return;
  }
  // Permission bits do not stop a privileged user (CI runs as root): run the
  // case again as user nobody, who owns the folders but may not write the program's.
  for (const QString& path : {folder.path(), fixture.program, fixture.config, fixture.Beside()})
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0) << path.toStdString();
  // Set before the child starts, as it finds the folders only through this variable. The temporary
  // folder had to change owner along with the others, because QTemporaryDir opens it to its owner
  // alone.
  qputenv(kFixtureVariable, QFile::encodeName(folder.path()));
  // The child runs this same executable with just the disabled test, which needs the extra option
  // to run at all. In the setup step the order matters: the extra groups and the group are given
  // up while the process is still privileged, since after setuid() it may no longer change them.
  ChildProcess child(QCoreApplication::applicationFilePath().toStdString(),
                     {"--gtest_also_run_disabled_tests",
                      "--gtest_filter=MainWindowTest.DISABLED_KeepsTextsInTheUserFolderAsAnotherUser"},
                     [] { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; });
  qunsetenv(kFixtureVariable);
  ASSERT_TRUE(child.Started());
  const QString output = QString::fromStdString(child.ReadAll(60000));
  const int status = child.Wait(60000);
  // This status and the next mean that the machine does not allow the case to be set up, so the
  // test is skipped and not failed.
  if (status == ChildProcess::kSetupFailed)
    GTEST_SKIP() << "privileged, and cannot become user nobody to lose write access";
  if (status == ChildProcess::kExecFailed)
    GTEST_SKIP() << "user nobody cannot run " << QCoreApplication::applicationFilePath().toStdString()
                 << ": a folder on its path is closed to it";
  EXPECT_EQ(status, 0) << output.toStdString();
  // A filter that matches no test also ends with status 0, so the count is checked too. Renaming
  // the disabled test without changing the filter would show up here.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

// Pins the reading order 1001, 1015, 1069, 1079, 1123. In the first read the path is taken, 256 is
// refused, and the 7 in 1069 is not reached, so expectedId stays 1.
TEST_F(MainWindowTest, ReadingStopsAtTheFirstBadValue) {
  auto w = Open();
  ControlTable& c = w->Controls();
  c.SetText(1001, "a.bin");
  c.SetText(1015, "256");
  c.SetText(1069, "7");
  EXPECT_FALSE(w->UpdateData(true));
  EXPECT_EQ(w->Members().firmwarePath, "a.bin");
  EXPECT_EQ(w->Members().newServoId, 1);
  EXPECT_EQ(w->Members().expectedId, 1) << "members after the bad value keep their values";
  ASSERT_EQ(messages.texts.size(), 1);
  // Now 255 passes as the highest ID and the 7 is read, before the interval 0 stops the second
  // read.
  c.SetText(1015, "255");
  c.SetText(1079, "0");
  EXPECT_FALSE(w->UpdateData(true));
  EXPECT_EQ(w->Members().newServoId, 255);
  EXPECT_EQ(w->Members().expectedId, 7);
  c.SetText(1079, "1000");
  c.SetText(1123, "x");
  EXPECT_FALSE(w->UpdateData(true));
  EXPECT_EQ(messages.texts.last(), "请输入一个整数。");
  // Action values may be negative, unlike the fields before them that refuse out-of-range numbers.
  c.SetText(1123, "-5");
  EXPECT_TRUE(w->UpdateData(true));
  EXPECT_EQ(w->Members().actionRows[0][0], -5);
  EXPECT_EQ(w->Members().scriptInterval, 1000);
}

TEST_F(MainWindowTest, AdapterSelectionEnablesItsOptions) {
  auto w = Open();
  ControlTable& c = w->Controls();
  auto* adapter = c.As<QComboBox>(kAdapterKind);
  struct Case {
    const char* kind;
    bool serial, canFd;
  } cases[] = {{"485", true, false},     {"PCAN", false, true},  {"USB-CANFD", false, true},
               {"CAN-II", false, false}, {"ECAT", false, false}, {"GCAN-II-C", false, false},
               {"蓝马", false, false}};
  for (const Case& k : cases) {
    const int index = adapter->findText(QString::fromUtf8(k.kind));
    ASSERT_GE(index, 0);
    adapter->setCurrentIndex(index);
    // Changing the index from code does not emit activated(), which Qt keeps for choices by the
    // user, so the test emits it to run the handler.
    emit adapter->activated(index);
    for (int id : {kSerialPort, kBaud, kPassThrough, kHexDisplay}) EXPECT_EQ(c.IsEnabled(id), k.serial) << k.kind;
    EXPECT_EQ(c.IsEnabled(kCanFd), k.canFd) << k.kind;
    EXPECT_EQ(w->Members().adapterKind, "CAN-II") << "the member waits for the next connect";
  }
}

// A restored or typed text in an editable combo box is not a selection: Qt's
// combo box "activates" a matching item when it loses focus, which ran the
// adapter handler on the first click elsewhere.
TEST_F(MainWindowTest, FocusLeavingTheAdapterBoxSelectsNothing) {
  WriteSettings("[EditContent]\r\nEdit28=485\r\n");
  auto w = Open();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  auto* adapter = w->Controls().As<QComboBox>(kAdapterKind);
  QSignalSpy activated(adapter, &QComboBox::activated);
  adapter->setFocus();
  adapter->lineEdit()->selectAll();
  // The typed text replaces the selected "485" and equals a list item exactly, which is the case
  // in which Qt would activate the item.
  QTest::keyClicks(adapter->lineEdit(), "PCAN");
  w->Controls().Widget(1015)->setFocus();
  EXPECT_EQ(activated.count(), 0);
  // The restored "485" had enabled the serial port. Had the typed "PCAN" run the handler only in
  // part, the options of both kinds would be open at once.
  EXPECT_FALSE(w->Controls().IsEnabled(kCanFd) && w->Controls().IsEnabled(kSerialPort));
  EXPECT_EQ(adapter->currentText(), "PCAN");
}

// First use: a restored "485" shows its port controls as choosing it does,
// and choosing "485" with the baud value 0 fills in a serial rate (a typed 0
// still meets the refusal at connect).
TEST_F(MainWindowTest, SerialKindComesWithUsableOptions) {
  WriteSettings("[EditContent]\r\nEdit28=485\r\n");
  auto w = Open();
  EXPECT_EQ(w->Controls().Text(kAdapterKind), "485");
  for (int id : {kSerialPort, kBaud, kPassThrough, kHexDisplay}) EXPECT_TRUE(w->Controls().IsEnabled(id)) << id;
  auto* adapter = w->Controls().As<QComboBox>(kAdapterKind);
  // Restoring the kind enables the port controls but leaves the rate alone. Only choosing "485"
  // turns the 0 into 115200.
  ASSERT_EQ(w->Controls().Text(kBaud), "0");
  emit adapter->activated(adapter->findText("485"));
  EXPECT_EQ(w->Controls().Text(kBaud), "115200");
  w->Controls().SetText(kBaud, "9600");
  emit adapter->activated(adapter->findText("485"));
  EXPECT_EQ(w->Controls().Text(kBaud), "9600") << "a rate the user typed stays";
}

// Clicks a check box on its indicator, where a user clicks it.
void ClickBox(ControlTable& c, int id) {
  QWidget* box = c.Widget(id);
  // Without a position QTest clicks the centre of the widget, which in a wide check box can lie
  // beyond the label, where a click does not toggle it.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

TEST_F(MainWindowTest, OptionBoxesToggleTheirFlags) {
  auto w = Open();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  ControlTable& c = w->Controls();
  MainMembers& m = w->Members();
  const std::pair<int, int*> boxes[] = {{kHexDisplay, &m.hexDisplay}, {kPassThrough, &m.passThrough},
                                        {kAll, &m.allServos},         {kUseMainId, &m.useMainId},
                                        {kCanFd, &m.canFd},           {kKwCanFd, &m.kwCanFd},
                                        {1087, &m.plotJugglerOnly}};
  for (auto [id, flag] : boxes) {
    // Some of these boxes start disabled and would ignore the click.
    c.Enable(id, true);
    // Flags hold 0 or 1 and may start at either: useMainId starts checked and goes to 0, canFd
    // starts clear and goes to 1.
    const int before = *flag;
    ClickBox(c, id);
    EXPECT_EQ(*flag, 1 - before) << id;
    EXPECT_EQ(c.Checked(id), *flag == 1) << id;
  }
  // CANFD and KW_CANFD switch the baud edit, whatever the adapter kind.
  auto* adapter = c.As<QComboBox>(kAdapterKind);
  emit adapter->activated(adapter->findText("485"));
  EXPECT_TRUE(c.IsEnabled(kBaud));
  // The loop above left the flag at 1, so the next click clears it.
  ASSERT_EQ(m.kwCanFd, 1);
  ClickBox(c, kKwCanFd);
  EXPECT_EQ(m.kwCanFd, 0);
  EXPECT_FALSE(c.IsEnabled(kBaud)) << "unchecking KW_CANFD disables the baud edit also with 485";
  // Back to a kind that enables the CANFD box, since "485" disables it and the clicks below would
  // do nothing. The flag is still 1 from the loop, so the first click clears it and the second
  // sets it again.
  emit adapter->activated(adapter->findText("PCAN"));
  ASSERT_EQ(m.canFd, 1);
  ClickBox(c, kCanFd);
  EXPECT_FALSE(c.IsEnabled(kBaud));
  ClickBox(c, kCanFd);
  EXPECT_TRUE(c.IsEnabled(kBaud));
}

TEST_F(MainWindowTest, EnterAndEscapeAreSwallowed) {
  auto w = Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  auto* button = w->Controls().As<QPushButton>(1054);
  QSignalSpy clicked(button, &QPushButton::clicked);
  button->setFocus();
  // Each key goes to a focused button, to an edit and to the window itself, so that none of them
  // lets it through to click the button or close the window.
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(button, Qt::Key(key));
    QTest::keyClick(w->Controls().As<QLineEdit>(1015), Qt::Key(key));
    QTest::keyClick(w.get(), Qt::Key(key));
  }
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(clicked.count(), 0);
  // Proves that the button does react to keys, so the count of 0 above comes from the swallowed
  // keys and not from a dead button.
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 1) << "other keys go the usual way";
}

TEST_F(MainWindowTest, LabelStatesPaintBehindTheText) {
  auto w = Open();
  auto colour = [&](int id) { return w->Controls().As<ColourLabel>(id)->TextBackground(); };
  EXPECT_EQ(colour(1064), QColor(128, 128, 128));
  EXPECT_EQ(colour(kStatusLabel), std::nullopt);
  // States 2 and 7 both paint red, so a value above 2 still counts as a fault colour on 1071,
  // while 3 on the status label paints nothing. The status label runs through 1, 2 and 3 in this
  // order, so the last case also shows that an earlier colour is taken away again.
  const std::tuple<int, uint8_t, std::optional<QColor>> cases[] = {
      {1065, 1, QColor(0, 255, 0)},     {1066, 2, QColor(255, 0, 0)},         {1071, 7, QColor(255, 0, 0)},
      {1072, 0, QColor(128, 128, 128)}, {kStatusLabel, 1, QColor(0, 255, 0)}, {kStatusLabel, 2, QColor(255, 0, 0)},
      {kStatusLabel, 3, std::nullopt}};
  for (auto [id, state, expected] : cases) {
    w->SetLabelState(id, state);
    // The state is kept as it was set, also where several states share a colour: 7 comes back as
    // 7.
    EXPECT_EQ(w->GetLabelState(id), state);
    EXPECT_EQ(colour(id), expected) << id << " state " << int(state);
  }
}

}  // namespace
}  // namespace vornix
