#include "platform/dynlib.h"

#include <dlfcn.h>

namespace qv {

DynamicLibrary DynamicLibrary::open(const char* name, bool only_if_loaded) {
  DynamicLibrary lib;
  // Entry points bound at once: a library that lacks one fails here, not at
  // its first use.
  lib.handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL | (only_if_loaded ? RTLD_NOLOAD : 0));
  if (!lib.handle_) {
    const char* why = dlerror();
    lib.open_error_ = why ? why : "not found";
  }
  return lib;
}

void* DynamicLibrary::find(const char* symbol) {
  void* p = handle_ ? dlsym(handle_, symbol) : nullptr;
  if (!p && missing_.empty()) missing_ = symbol;
  return p;
}

void DynamicLibrary::close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace qv
