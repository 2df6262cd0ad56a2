// Roots of the core's run-time-typed classes. A type test goes by the class
// name text: each class answers for its own name and passes anything else to
// its base.
#pragma once

#include <cstddef>
#include <cstring>

class myobj {
 public:
  virtual ~myobj() = default;
  // True when `name` is this class's name or the name of one of its bases.
  virtual bool is_kind_of(const char* name) const { return name && std::strcmp(name, "myobj") == 0; }
  virtual bool equals(const myobj* other) const { return other == this; }

  // Objects of the core are allocated through the platform layer, so that a
  // failure is the core's allocation failure code. Freed blocks may be
  // kept by the thread for its next objects of about the same size (the
  // size comes with the deletion through the virtual destructor).
  static void* operator new(size_t n);
  static void operator delete(void* p, size_t n) noexcept;
};

class myhash : public myobj {
 public:
  bool is_kind_of(const char* name) const override {
    return (name && std::strcmp(name, "myhash") == 0) || myobj::is_kind_of(name);
  }
  virtual int hash_code() const = 0;
};

// Helper for is_kind_of bodies: `name` equals `own`, else the base answers.
// Callers nearly always pass the class's own `class_name`, which is found
// by its address before any bytes are compared.
#define QV_KIND_OF(own, base)                                                                      \
  static constexpr const char* class_name = own;                                                   \
  bool is_kind_of(const char* name) const override {                                               \
    return name == class_name || (name && std::strcmp(name, own) == 0) || base::is_kind_of(name); \
  }
