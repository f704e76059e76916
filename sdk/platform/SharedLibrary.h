#pragma once
// A system library opened when a service first needs it, not at start-up:
// the HTTP and desktop-notification libraries bring some fifty others with
// them, which a run that never fetches settings or shows a reminder would
// otherwise load, relocate and keep mapped before its first frame.

#include <dlfcn.h>

#include <string>

namespace sdk {

class SharedLibrary {
 public:
  /// Opens `soname` (say "libcurl.so.4"); `ok()` tells whether it is there.
  explicit SharedLibrary(const char* soname) : _handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!_handle) {
      const char* why = dlerror();
      _error = why ? why : std::string(soname) + " cannot be opened";
    }
  }
  // The library stays open for the rest of the run: what it set up (its
  // exit handlers, its threads) may call into it until the process ends.
  ~SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return _handle != nullptr; }
  /// Why it could not be opened, or a symbol found.
  const std::string& error() const { return _error; }

  /// Sets `fn` to the function `name` of the library or of one it depends
  /// on; false (and `error()` names it) when there is none.
  template <typename Fn>
  bool Find(const char* name, Fn*& fn) {
    fn = _handle ? reinterpret_cast<Fn*>(dlsym(_handle, name)) : nullptr;
    if (!fn && _handle) _error = std::string("no ") + name + " in the library";
    return fn != nullptr;
  }

 private:
  void* _handle;
  std::string _error;
};

}  // namespace sdk
