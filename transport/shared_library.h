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

  // False with `error` set when the library cannot be loaded.
  bool Open(const std::string& path, std::string& error);
  // Looks `name` up into `function`; false with `error` set when it is missing.
  template <typename F>
  bool Find(const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(Symbol(name, error));
    return function != nullptr;
  }

 private:
  void* Symbol(const char* name, std::string& error);
  void* handle_ = nullptr;
};

}  // namespace vornix
