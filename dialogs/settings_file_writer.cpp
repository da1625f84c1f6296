#include "dialogs/settings_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vornix {
namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The entry a write replaces: its folder, its name there, and what it was
// when it was checked (nothing when there was no entry).
struct Destination {
  std::string folder;
  std::string name;
  bool exists = false;
  struct stat checked {};
};

void Split(const std::string& path, Destination& to) {
  const size_t slash = path.rfind('/');
  to.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  to.name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Own(const struct stat& st) { return st.st_uid == ::geteuid(); }

SettingsWrite Fail(std::string& error, const std::string& what) {
  error = what + ": " + std::strerror(errno);
  return SettingsWrite::Failed;
}

// Where `path` may be written, or why not.
SettingsWrite Resolve(const std::string& path, Destination& to, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail(error, path);
    Split(path, to);
    return SettingsWrite::Written;
  }
  if (S_ISREG(st.st_mode)) {
    Split(path, to);
    to.exists = true;
    to.checked = st;
    return SettingsWrite::Written;
  }
  // A link someone else planted, or one naming what is not this user's own
  // regular file, is not followed: the write would land in another's file.
  if (!S_ISLNK(st.st_mode) || !Own(st)) return SettingsWrite::NotOwnRegularFile;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return SettingsWrite::NotOwnRegularFile;
  if (::lstat(resolved, &st) != 0 || !S_ISREG(st.st_mode) || !Own(st)) return SettingsWrite::NotOwnRegularFile;
  Split(resolved, to);
  to.exists = true;
  to.checked = st;
  return SettingsWrite::Written;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

SettingsWrite WriteSettingsFile(const std::string& path, std::string_view bytes, mode_t mode, std::string& error) {
  Destination to;
  const SettingsWrite resolved = Resolve(path, to, error);
  if (resolved != SettingsWrite::Written) return resolved;
  Descriptor folder;
  folder.fd = ::open(to.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) return Fail(error, to.folder);
  // Checked again through the folder's descriptor, which the replacement goes
  // through too: a folder swapped for another since cannot redirect it.
  struct stat now {};
  if (::fstatat(folder.fd, to.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(now.st_mode) || !to.exists || now.st_dev != to.checked.st_dev || now.st_ino != to.checked.st_ino)
      return SettingsWrite::NotOwnRegularFile;
  } else if (errno != ENOENT) {
    return Fail(error, path);
  }
  // Never looser than the file it replaces; the umask applies on top.
  const mode_t bits = mode & (to.exists ? to.checked.st_mode & 0777 : 0777);
  std::string temporary;
  Descriptor file;
  for (int attempt = 0; file.fd < 0 && attempt < 100; ++attempt) {
    temporary = "." + to.name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".new";
    file.fd = ::openat(folder.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) return Fail(error, to.folder);
  if (!WriteAll(file.fd, bytes) || ::fsync(file.fd) != 0 ||
      ::renameat(folder.fd, temporary.c_str(), folder.fd, to.name.c_str()) != 0) {
    const SettingsWrite failed = Fail(error, path);
    ::unlinkat(folder.fd, temporary.c_str(), 0);
    return failed;
  }
  return SettingsWrite::Written;
}

}  // namespace vornix
