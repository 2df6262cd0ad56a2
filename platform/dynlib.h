// Libraries loaded when first needed: the speech engine, libcurl for the
// update check, the program's own XML parser module. Each keeps its library
// and that library's dependencies out of the program's start.
#pragma once

#include <string>

namespace qv {

class DynamicLibrary {
 public:
  // Opens `name` (a file name the loader looks up, or a path) with its
  // symbols kept to itself. With `only_if_loaded`, takes the library only
  // when the process has mapped it already.
  static DynamicLibrary open(const char* name, bool only_if_loaded = false);

  DynamicLibrary() = default;

  bool loaded() const { return handle_ != nullptr; }
  // The loader's reason when the library did not open.
  const std::string& open_error() const { return open_error_; }
  // The first entry point `take` did not find, empty when none is missing.
  const std::string& missing() const { return missing_; }
  // Loaded, with every entry point taken so far.
  bool complete() const { return handle_ && missing_.empty(); }

  // Fills `slot` with the entry point `symbol`, or records it as missing.
  template <class Fn>
  void take(Fn& slot, const char* symbol) {
    slot = reinterpret_cast<Fn>(find(symbol));
  }

  // Gives the library back (one that lacks entry points). A library whose
  // entry points are in use stays loaded for the rest of the process: it may
  // run threads or keep state of its own.
  void close();

 private:
  void* find(const char* symbol);

  void* handle_ = nullptr;
  std::string open_error_;
  std::string missing_;
};

}  // namespace qv
