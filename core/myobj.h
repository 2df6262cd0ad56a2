// Roots of the core's run-time-typed classes. A type test goes by the class
// name text: each class answers for its own name and passes anything else to
// its base.
#pragma once

#include "core/blockpool.h"

#include <cstddef>
#include <cstring>

namespace qv::detail {
void* myobj_vm_alloc(std::size_t n);
void myobj_vm_free(void* p);
// The thread's kept blocks of the core's objects: steps of 16 bytes up to
// 256, 2048 blocks of each. All zero at first, so reaching it needs no
// start-up check wherever it is used.
using MyobjPool = BlockPool<16, 2048, myobj_vm_alloc, myobj_vm_free>;
extern thread_local constinit MyobjPool t_myobj_pool;
}  // namespace qv::detail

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
  // A block kept for the size is taken and given back where the object is
  // made and deleted (a tree is made and freed node by node); anything
  // else goes through the calls below.
  static void* operator new(size_t n) {
    if constexpr (qv::kReuseFreedMemory)
      if (void* p = qv::detail::t_myobj_pool.try_take(n)) return p;
    return allocate(n);
  }
  static void operator delete(void* p, size_t n) noexcept {
    if constexpr (qv::kReuseFreedMemory)
      if (p && qv::detail::t_myobj_pool.try_give(p, n)) return;
    release(p, n);
  }

 private:
  static void* allocate(size_t n);
  static void release(void* p, size_t n) noexcept;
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
