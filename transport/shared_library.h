#pragma once
// A vendor's shared library opened with dlopen; functions are looked up by name.

#include <string>

namespace vornix {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // False with `error` set when the library cannot be loaded. A path with a
  // folder in it is loaded only from a regular file that others may not
  // write (checked on the file that is loaded, not on its name); a bare name
  // is looked up in the system's library folders.
  bool Open(const std::string& path, std::string& error);
  // Looks `name` up into `function`; false with `error` set when it is missing.
  template <typename F>
  bool Find(const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(Symbol(name, error));
    return function != nullptr;
  }

 private:
  bool Loaded(void* handle, std::string& error);
  void* Symbol(const char* name, std::string& error);
  void* handle_ = nullptr;
};

}  // namespace vornix
