#include "ops/test_report.h"

#include <fcntl.h>
#include <sys/file.h>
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

bool WriteAll(int fd, const std::string& bytes, ssize_t& written, std::string& error) {
  written = ::write(fd, bytes.data(), bytes.size());
  if (written == ssize_t(bytes.size())) return true;
  error = written < 0 ? std::strerror(errno) : "short write";
  if (written < 0) written = 0;
  return false;
}

// Only a regular file takes the report: a FIFO or a device is refused before
// it is opened for writing (opening one could block, or act on a device).
bool NamesAnythingButARegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The report file, opened to append; `created` when this call made it.
// O_NONBLOCK: should the name become a FIFO after the check, the open does
// not wait for it; the descriptor's own check below then refuses it.
int OpenReport(const std::string& path, bool& created) {
  created = false;
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int made = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (made >= 0 || errno != EEXIST) {
      created = made >= 0;
      return made;
    }
  }
}

bool LockWhole(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The first line of the file at `path`, without its line end; empty when
// the file is missing or empty.
std::string FirstLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold it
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

bool AppendTestReport(const std::string& requested, const OneKeyTestRecord& record, std::time_t at, std::string& error,
                      std::string* writtenTo) {
  if (requested.empty() || NamesAnythingButARegularFile(requested)) {
    error = requested + ": " + std::strerror(EINVAL) + " (not a regular file)";
    return false;
  }
  const std::string path = ReportFileFor(requested);
  if (writtenTo) *writtenTo = path;
  if (NamesAnythingButARegularFile(path)) {
    error = path + ": " + std::strerror(EINVAL) + " (not a regular file)";
    return false;
  }
  for (;;) {
    bool created = false;
    const int fd = OpenReport(path, created);
    if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
      ::close(fd);
      error = path + ": " + std::strerror(EINVAL) + " (not a regular file)";
      return false;
    }
    // Held from the header check to the end of the write: no other writer
    // (of this program, on any station) sees the file between the two, so no
    // header is written twice and a rollback can only take back this line.
    ok = ok && LockWhole(fd) && ::fstat(fd, &st) == 0;
    if (ok && st.st_nlink == 0) {
      // The writer that made the file gave up on it while this one waited: start again.
      ::close(fd);
      continue;
    }
    std::string bytes;
    if (ok && st.st_size == 0) bytes = TestReportHeader();
    if (ok && st.st_size > 0) {
      // An earlier writer that died mid-line (another program) must not swallow this line.
      char last = '\n';
      if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') bytes = "\r\n";
    }
    bytes += TestReportLine(record, at);
    struct statvfs fs {};
    if (ok && ::fstatvfs(fd, &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < bytes.size() + 4096) {
      errno = ENOSPC;
      ok = false;
    }
    if (!ok) error = path + ": " + std::strerror(errno);
    // One write of the whole line; a write cut short (the disk filled up
    // meanwhile) is taken back, and only when the file still ends with
    // exactly the bytes this call wrote.
    ssize_t written = 0;
    if (ok && !WriteAll(fd, bytes, written, error)) {
      error = path + ": " + error;
      struct stat now {};
      const bool onlyOwnBytes = ::fstat(fd, &now) == 0 && now.st_size == st.st_size + written;
      if (!onlyOwnBytes || ::ftruncate(fd, st.st_size) != 0) error += " (cut line left)";
      ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
      error = path + ": " + std::strerror(errno);
      ok = false;
    }
    // A new file that did not get its first line is not left behind empty.
    struct stat end {};
    if (!ok && created && ::fstat(fd, &end) == 0 && end.st_size == 0) ::unlink(path.c_str());
    ::close(fd);
    return ok;
  }
}

}  // namespace vornix
