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
  const std::string line =
      "1970-01-01T00:00:00+00:00,7,\"V1.0.2 bench servo 7\",pass,pass,pass,fail,3,12,455,452,2024,,fail\r\n";
};

TEST_F(TestReport, LineHoldsEveryFigure) {
  EXPECT_EQ(TestReportLine(record, 0), line);
  record.version = std::string("a,\"b\"\r\nc\0d", 11);
  record.anglePlus.reset();
  record.angleMinus = -2031;
  EXPECT_EQ(TestReportLine(record, 0),
            "1970-01-01T00:00:00+00:00,7,\"a,\"\"b\"\"  c\",pass,pass,pass,fail,3,12,455,452,,-2031,fail\r\n");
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
