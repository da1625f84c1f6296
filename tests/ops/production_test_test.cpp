// The lock verdict and the per-unit report: its line and how it is appended.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

TEST_F(TestReport, UnwritableFolderIsReported) {
  std::string error;
  EXPECT_FALSE(AppendTestReport(dir.filePath("missing/TestReport.csv").toStdString(), record, 0, error));
  EXPECT_NE(error.find("missing/TestReport.csv"), std::string::npos) << error;
}

}  // namespace
}  // namespace vornix
