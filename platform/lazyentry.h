// Entry points of a library the program opens at its first use instead of
// linking it. Each definition stands in for the library's function of the
// same name (declared by the library's own header, which checks that the
// two agree) and forwards to it; the first call of any of them opens the
// library. When the library cannot be opened, every entry point answers
// `failed`, which its callers already treat as the library's own failure.
#pragma once

#include "platform/dynlib.h"

// Defines `accessor`, a function of this file that opens the library at
// `path` on its first call and returns it from then on.
#define QV_LAZY_LIBRARY(accessor, path)                                 \
  namespace {                                                           \
  qv::DynamicLibrary& accessor() {                                      \
    static qv::DynamicLibrary library = qv::DynamicLibrary::open(path); \
    return library;                                                     \
  }                                                                     \
  }

// `library` is a function returning the qv::DynamicLibrary to take the entry
// point from; `params` and `args` are parenthesised lists; `failed` is what
// the entry point returns without the library (empty for void).
#define QV_LAZY_ENTRY(library, ret, name, params, args, failed) \
  extern "C" ret name params {                                  \
    static const auto entry = [] {                              \
      decltype(&::name) f = nullptr;                            \
      library().take(f, #name);                                 \
      return f;                                                 \
    }();                                                        \
    if (!entry) return failed;                                  \
    return entry args;                                          \
  }
