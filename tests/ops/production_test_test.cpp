// The lock verdict and the per-unit report: its line and how it is appended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ops/lock_test.h"
#include "ops/one_key_verdict.h"
#include "ops/test_report.h"

namespace vornix {
namespace {

TEST(LockVerdict, WithinFifteenCountsOfTheTarget) {
  struct Case {
    std::optional<int> angle;
    LockTarget target;
    uint8_t verdict;
  } cases[] = {
      {2025, LockTarget::Plus178, 1},          {2039, LockTarget::Plus178, 1},  {2040, LockTarget::Plus178, 2},
      {2011, LockTarget::Plus178, 1},          {2010, LockTarget::Plus178, 2},  {-2039, LockTarget::Minus178, 1},
      {-2040, LockTarget::Minus178, 2},        {2025, LockTarget::Minus178, 2}, {std::nullopt, LockTarget::Plus178, 2},
      {std::nullopt, LockTarget::Minus178, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LockVerdict(c.angle, c.target), c.verdict) << c.angle.value_or(9999) << " " << int(c.target);
}

class TestReport : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    record.servo = 7;
    record.version = "V1.0.2 bench servo 7";
    record.direction = record.sensor = record.lockPlus = kPass;
    record.lockMinus = record.overall = kFail;
    record.rFwd = 3;
    record.rRev = 12;
    record.nFwd = 455;
    record.nRev = 452;
    record.anglePlus = 2024;
    record.versionShown = record.version;
    record.expectedId = kPass;
    record.expectedVersion = kFail;
    record.toolVersion = "2026.03.25";
    record.testedOn = {"PCAN", "SocketCAN can0", false};
    record.production = {"SN-0042", "Li Wei", "line 3"};
  }
  std::string Read() const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  QTemporaryDir dir;
  std::string path = dir.filePath("TestReport.csv").toStdString();
  OneKeyTestRecord record;
  const std::string tail = ",2026.03.25,PCAN,\"SocketCAN can0\",no,,pass,fail,SN-0042,\"Li Wei\",\"line 3\",一键测试不合格：锁位到-178度\r\n";
  const std::string line =
      "1970-01-01T00:00:00+00:00,7,\"V1.0.2 bench servo 7\",pass,pass,pass,fail,3,12,455,452,2024,,fail" + tail;
};

TEST_F(TestReport, LineHoldsEveryFigure) {
  EXPECT_EQ(TestReportLine(record, 0), line);
  record.version = std::string("a,\"b\"\r\nc\0d", 11);
  record.anglePlus.reset();
  record.angleMinus = -2031;
  record.versionShown = "OLD UNIT V0.9";  // the version edit still showed the last unit's
  record.testedOn = {"PCAN", "模拟", true};
  record.lockMinus = kPass;
  record.overall = kPass;
  record.production = {};
  EXPECT_EQ(TestReportLine(record, 0), "1970-01-01T00:00:00+00:00,7,\"a,\"\"b\"\"  c\",pass,pass,pass,pass,3,12,455,452,,"
                                       "-2031,pass,2026.03.25,PCAN,模拟,yes,\"OLD UNIT V0.9\",pass,fail,,,,一键测试合格\r\n");
  record.cancelled = true;  // whatever was judged before
  EXPECT_NE(TestReportLine(record, 0).find(",-2031,cancelled,"), std::string::npos);
  EXPECT_NE(TestReportLine(record, 0).find(",一键测试已取消\r\n"), std::string::npos);
}

TEST_F(TestReport, HeaderNamesEveryColumnOfTheLine) {
  auto columns = [](const std::string& text) {
    int n = 1;
    bool quoted = false;
    for (char c : text) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++n;
    }
    return n;
  };
  EXPECT_EQ(columns(TestReportHeader()), 25);
  EXPECT_EQ(columns(TestReportLine(record, 0)), 25);
}

// A file that an earlier version of the tool started has other columns: its
// lines are left alone, and the new ones go to a file of their own beside it.
TEST_F(TestReport, FileWithAnOlderHeaderIsNotMixed) {
  const std::string older =
      "time,servo,version,direction,sensor,lock_plus_178,lock_minus_178,r_fwd,r_rev,n_fwd,n_rev,"
      "angle_plus_178,angle_minus_178,overall\r\n1970-01-01T00:00:00+00:00,3,x,pass,pass,pass,pass,1,1,455,455,"
      "2025,-2025,pass\r\n";
  std::ofstream(path, std::ios::binary) << older;
  std::string error, writtenTo;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error, &writtenTo)) << error;
  const std::string beside = dir.filePath("TestReport-2.csv").toStdString();
  EXPECT_EQ(writtenTo, beside);
  EXPECT_EQ(Read(), older);
  ASSERT_TRUE(AppendTestReport(path, record, 0, error, &writtenTo)) << error;
  EXPECT_EQ(writtenTo, beside);  // the new file takes the next lines too
  std::ifstream in(beside, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), TestReportHeader() + line + line);
  // One with the current header takes its lines itself.
  const std::string current = dir.filePath("Current.csv").toStdString();
  ASSERT_TRUE(AppendTestReport(current, record, 0, error, &writtenTo)) << error;
  EXPECT_EQ(writtenTo, current);
}

TEST(OneKeyVerdict, InWords) {
  auto record = [](uint8_t direction, uint8_t sensor, uint8_t plus, uint8_t minus) {
    OneKeyTestRecord r;
    r.direction = direction;
    r.sensor = sensor;
    r.lockPlus = plus;
    r.lockMinus = minus;
    r.overall = OverallVerdict(direction, sensor, plus, minus);
    return r;
  };
  OneKeyTestRecord still = record(kFail, kPass, kPass, kFail);
  still.stillTurning = true;
  OneKeyTestRecord silent = record(kNotJudged, kNotJudged, kNotJudged, kNotJudged);
  silent.noAnswer = true;
  OneKeyTestRecord cancelled = record(kFail, kNotJudged, kNotJudged, kNotJudged);
  cancelled.cancelled = true;
  struct Case {
    OneKeyTestRecord r;
    const char* text;
    const char* word;
    std::vector<std::string_view> keys;
  } cases[] = {
      {record(kPass, kPass, kPass, kPass), "一键测试合格", "合格", {}},
      {record(kPass, kFail, kPass, kPass), "一键测试不合格：传咸器测试", "不合格", {"sensor"}},
      {record(kFail, kFail, kFail, kFail), "一键测试不合格：方向测试、传咸器测试、锁位到178度、锁位到-178度", "不合格",
       {"direction", "sensor", "lock_plus_178", "lock_minus_178"}},
      {still, "一键测试不合格：方向测试（停止后仍在转动）、锁位到-178度", "不合格", {"direction", "lock_minus_178"}},
      {silent, "一键测试不合格：设备无响应！", "不合格", {"identity"}},
      {cancelled, "一键测试已取消", "已取消", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneKeyVerdictText(c.r), c.text);
    EXPECT_EQ(OneKeyVerdictWord(c.r), c.word) << c.text;
    std::vector<std::string_view> keys;
    for (const FailedCheck& check : FailedChecks(c.r)) keys.push_back(check.key);
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

TEST(ExpectedChecks, AgainstWhatTheUnitReported) {
  EXPECT_EQ(ExpectedIdVerdict(1, 1), kPass);
  EXPECT_EQ(ExpectedIdVerdict(1, 2), kFail);
  EXPECT_EQ(ExpectedVersionVerdict("NEW UNIT V2.0 ", "new unit v2.0"), kPass);
  EXPECT_EQ(ExpectedVersionVerdict("\tNEW UNIT V2.0", "NEW UNIT V2.0"), kPass);
  EXPECT_EQ(ExpectedVersionVerdict("NEW UNIT V2.0", "OLD UNIT V0.9"), kFail);
  EXPECT_EQ(ExpectedVersionVerdict("", "NEW UNIT V2.0"), kFail);
}

TEST_F(TestReport, NewFileGetsTheHeaderOnce) {
  std::string error;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  EXPECT_EQ(Read(), TestReportHeader() + line + line);
}

TEST_F(TestReport, HalfLineLeftByAnotherWriterIsClosedFirst) {
  std::ofstream(path) << TestReportHeader() << "1970-01-01T00:00:00+00:00,3,";
  std::string error;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  EXPECT_EQ(Read(), TestReportHeader() + "1970-01-01T00:00:00+00:00,3,\r\n" + line);
}

// A disk that fills up in the middle of the line: the write is cut short
// (here by a file size limit, in a child process) and taken back whole.
TEST_F(TestReport, WriteCutShortLeavesTheFileAsItWas) {
  std::string error;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  const std::string before = Read();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(before.size() + line.size() / 2), rlim_t(before.size() + line.size() / 2)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string childError;
    _exit(AppendTestReport(path, record, 0, childError) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // refused...
  EXPECT_EQ(Read(), before);          // ...with no half line left
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  EXPECT_EQ(Read(), before + line);
}

// Whether process `pid` waits for a lock: /proc/locks lists a blocked
// request as "-> FLOCK ... <pid> ...".
bool WaitsForALock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  const std::string mark = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) return true;
  return false;
}

// Another station appends its line after this writer opened the file and
// before it writes, and this writer's own line is then cut short: the
// rollback takes back only this writer's bytes. The order is forced: the
// test holds the report's lock, and the child waits for it.
TEST_F(TestReport, ARollbackNeverCutsAnotherWritersLine) {
  std::string error;
  ASSERT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  const std::string other = "1970-01-01T00:00:00+00:00,9,other station\r\n";
  const int held = ::open(path.c_str(), O_RDWR | O_APPEND);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const size_t sizeAtOpen = Read().size();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for the other station's line and half of its own.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t room = rlim_t(sizeAtOpen + other.size() + line.size() / 2);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string childError;
    _exit(AppendTestReport(path, record, 0, childError) ? 0 : 1);
  }
  for (int i = 0; i < 60000 && !WaitsForALock(child); ++i) usleep(1000);
  EXPECT_TRUE(WaitsForALock(child)) << "the child waits for the lock the test holds";
  ASSERT_EQ(::write(held, other.data(), other.size()), ssize_t(other.size()));
  ::flock(held, LOCK_UN);
  ::close(held);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "its own line was cut short";
  EXPECT_EQ(Read(), TestReportHeader() + line + other) << "the other station's line is kept whole";
}

// Ten processes append to a new report at once: one header, every line whole.
TEST_F(TestReport, ConcurrentWritersWriteOneHeaderAndWholeLines) {
  constexpr int kWriters = 10;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all start together once the pipe closes
      std::string childError;
      _exit(AppendTestReport(path, record, 0, childError) ? 0 : 1);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string expected = TestReportHeader();
  for (int i = 0; i < kWriters; ++i) expected += line;
  EXPECT_EQ(Read(), expected);
}

TEST_F(TestReport, OnlyARegularFileTakesTheReport) {
  const std::string fifo = dir.filePath("report.fifo").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(AppendTestReport(fifo, record, 0, error)) << "refused at once, not held in the open";
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(AppendTestReport("/dev/null", record, 0, error));
  EXPECT_FALSE(AppendTestReport(dir.path().toStdString(), record, 0, error)) << "a folder";
  EXPECT_FALSE(AppendTestReport("", record, 0, error));
}

// A new report whose first line cannot be written (the disk is full) is not
// left behind empty; a new one gets at most 0644 whatever the umask.
TEST_F(TestReport, AFailedFirstWriteLeavesNoFileAndANewOneIsNotWritableByOthers) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string childError;
    _exit(AppendTestReport(path, record, 0, childError) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  const mode_t saved = ::umask(0);
  std::string error;
  EXPECT_TRUE(AppendTestReport(path, record, 0, error)) << error;
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
}

TEST_F(TestReport, UnwritableFolderIsReported) {
  std::string error;
  EXPECT_FALSE(AppendTestReport(dir.filePath("missing/TestReport.csv").toStdString(), record, 0, error));
  EXPECT_NE(error.find("missing/TestReport.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace vornix
