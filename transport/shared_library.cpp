#include "transport/shared_library.h"

#include <dlfcn.h>

namespace vornix {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

bool SharedLibrary::Open(const std::string& path, std::string& error) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
