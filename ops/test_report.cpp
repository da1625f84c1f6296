#include "ops/test_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ops/one_key_verdict.h"

namespace vornix {
namespace {

const char* VerdictWord(uint8_t verdict) { return verdict == kPass ? "pass" : verdict == kFail ? "fail" : "none"; }

const char* YesNo(bool yes) { return yes ? "yes" : "no"; }

std::string Angle(const std::optional<int>& angle) { return angle ? std::to_string(*angle) : std::string(); }

// A CSV field: quoted when it holds a separator or a quote; control
// characters become blanks so a record stays on its one line.
std::string Field(std::string_view text) {
  std::string out = "\"";
  bool quote = false;
  for (char c : text) {
    if (c == '\0') break;  // identity texts end at their first NUL
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (c == ',' || c == '"' || c == ' ') quote = true;
    out += c;
    if (c == '"') out += '"';
  }
  if (!quote) return out.substr(1);
  return out + "\"";
}

std::string IsoTime(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string iso = text;  // +hhmm becomes +hh:mm, the offset form ISO 8601 pairs with this date form
  if (iso.size() >= 5) iso.insert(iso.size() - 2, ":");
  return iso;
}

bool WriteAll(int fd, const std::string& bytes, std::string& error) {
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  if (written == ssize_t(bytes.size())) return true;
  error = written < 0 ? std::strerror(errno) : "short write";
  return false;
}

// The first line of the file at `path`, without its line end; empty when
// the file is missing or empty.
std::string FirstLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char head[1024];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n <= 0) return {};
  std::string line(head, size_t(n));
  return line.substr(0, line.find_first_of("\r\n"));
}

// The file the line goes to: `path`, unless it holds another header.
std::string ReportFileFor(const std::string& path) {
  const std::string header = TestReportHeader().substr(0, TestReportHeader().size() - 2);
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : "";
  std::string candidate = path;
  for (int n = 2;; ++n) {
    const std::string first = FirstLine(candidate);
    if (first.empty() || first == header) return candidate;
    candidate = stem + "-" + std::to_string(n) + extension;
  }
}

}  // namespace

std::string TestReportHeader() {
  return "time,servo,version,direction,sensor,lock_plus_178,lock_minus_178,r_fwd,r_rev,n_fwd,n_rev,"
         "angle_plus_178,angle_minus_178,overall,tool_version,adapter,channel,simulated,version_shown,"
         "expected_id,expected_version,serial,operator,station,verdict\r\n";
}

std::string TestReportLine(const OneKeyTestRecord& r, std::time_t at) {
  std::string line = IsoTime(at) + "," + std::to_string(r.servo) + "," + Field(r.version);
  for (uint8_t verdict : {r.direction, r.sensor, r.lockPlus, r.lockMinus})
    line += std::string(",") + VerdictWord(verdict);
  for (int figure : {r.rFwd, r.rRev, r.nFwd, r.nRev}) line += "," + std::to_string(figure);
  line += "," + Angle(r.anglePlus) + "," + Angle(r.angleMinus) + ",";
  line += r.cancelled ? "cancelled" : VerdictWord(r.overall);
  line += "," + Field(r.toolVersion) + "," + Field(r.testedOn.adapter) + "," + Field(r.testedOn.channel) + "," +
          YesNo(r.testedOn.simulated);
  line += "," + Field(r.versionShown == r.version ? std::string() : r.versionShown);
  line += std::string(",") + VerdictWord(r.expectedId) + "," + VerdictWord(r.expectedVersion);
  line += "," + Field(r.production.serial) + "," + Field(r.production.operatorName) + "," +
          Field(r.production.station) + "," + Field(OneKeyVerdictText(r)) + "\r\n";
  return line;
}

bool AppendTestReport(const std::string& requested, const OneKeyTestRecord& record, std::time_t at,
                      std::string& error, std::string* writtenTo) {
  const std::string path = ReportFileFor(requested);
  if (writtenTo) *writtenTo = path;
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && st.st_size == 0) bytes = TestReportHeader();
  if (ok && st.st_size > 0) {
    // An earlier writer that died mid-line (another program) must not swallow this line.
    char last = '\n';
    if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') bytes = "\r\n";
  }
  bytes += TestReportLine(record, at);
  struct statvfs fs {};
  if (ok && ::fstatvfs(fd, &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < bytes.size() + 4096) {
    error = path + ": " + std::strerror(ENOSPC);
    ok = false;
  }
  // One write of the whole line; a write cut short (the disk filled up
  // meanwhile) is taken back, so the file ends on a whole line again.
  if (ok && !WriteAll(fd, bytes, error)) {
    error = path + ": " + error;
    if (::ftruncate(fd, st.st_size) != 0) error += " (cut line left)";
    ok = false;
  }
  if (ok && ::fsync(fd) != 0) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  ::close(fd);
  return ok;
}

}  // namespace vornix
