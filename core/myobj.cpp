#include "core/myobj.h"

#include "core/myvm.h"

void* myobj::operator new(size_t n) { return vm().alloc(n ? n : 1); }
void myobj::operator delete(void* p) noexcept { vm().free(p); }
