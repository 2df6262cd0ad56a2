// The core's platform layer: the allocator every buffer of the core comes
// from (its failure is thrown as the unsigned code 1) and the failure codes
// the core throws.
#pragma once

#include <cstddef>

// Failures of the core are thrown as plain unsigned numbers.
enum : unsigned {
  kQvErrAlloc = 1,       // allocation failure
  kQvErrParse = 2,       // QVF parse error
  kQvErrNoBuffer = 3,   // byte stream without a buffer
  kQvErrEnd = 4,         // read past the end of a byte stream
  kQvErrNumber = 5,      // malformed number in QVF text
};

class myvm {
 public:
  virtual ~myvm() = default;
  virtual void* alloc(size_t n) = 0;
  virtual void* realloc(void* p, size_t n) = 0;
  virtual void free(void* p) = 0;
};

// The one platform layer of the process. Measuring goes through the font
// measurer of the platform folder (platform/fontmetrics.h), so this holds no
// device context of its own.
class myvm_pc : public myvm {
 public:
  // 0 bytes gives null; a failed allocation throws kQvErrAlloc.
  void* alloc(size_t n) override;
  // A null pointer gives null (callers allocate instead); failure throws
  // kQvErrAlloc and leaves the old block alone.
  void* realloc(void* p, size_t n) override;
  // Ignores the sentinel values 0, 1, -1 and 0xEDEDEDED.
  void free(void* p) override;
};

myvm_pc& vm();

#if defined(QV_ALLOC_COUNTDOWN)
// Test builds only (the build switch QV_ALLOC_COUNTDOWN, under which the
// allocator also asks platform/alloc_countdown.h whether to fail): the
// blocks the allocator handed out that are not freed yet, all threads.
long vm_live_blocks();
#endif
