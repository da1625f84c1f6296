#include "transport/shared_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornix {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

bool SharedLibrary::Open(const std::string& path, std::string& error) {
  if (path.find('/') == std::string::npos) return Loaded(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL), error);
  // The file is opened first and loaded through its descriptor, so the file
  // checked is the file loaded, whatever happens to its name meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold the open
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool safe = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWOTH) == 0;
  if (!safe) error = path + ": not a regular file that only its owner and group may write";
  const std::string loaded = "/proc/self/fd/" + std::to_string(fd);
  safe = safe && Loaded(dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL), error);
  ::close(fd);
  return safe;
}

bool SharedLibrary::Loaded(void* handle, std::string& error) {
  handle_ = handle;
  if (handle_ == nullptr) error = dlerror();
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name, std::string& error) {
  dlerror();
  void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
  if (symbol == nullptr) error = std::string("missing function ") + name;
  return symbol;
}

}  // namespace vornix
