// The program's global operator new and delete: every form goes to the allocator under the
// names "new" and "delete" with line -1. Blocks made before the library is initialised belong
// to the runtime and are never reported as leaks.
// In the address-sanitizer build the sanitizer's own operator new and delete serve the program's
// objects, with its quarantine of freed memory; the allocator's own blocks are poisoned there.
#if !QOR_SANITIZE

#include "YLib.h"
#include "YMem.h"
#include "YMemInt.h"

#include <cstdint>
#include <new>

// The allocator reports through the error module and never throws; telling the compiler so
// lets the noexcept forms below end in a plain jump to the allocator.
// (g++ only: clang refuses a nothrow attribute added in a redeclaration.)
#ifndef __clang__
[[gnu::nothrow]] void* YMemAlloc(size_t bytes, const char* file, int line, uint32_t flags);
[[gnu::nothrow]] int   YMemFree (void* ptr, const char* file, int line, uint32_t flags);
namespace YMemInt {
[[gnu::nothrow]] void* AllocNew (size_t bytes, uint32_t flags);
}
#endif

namespace {

constexpr const char* DELETE_NAME = "delete";
constexpr uintptr_t   ALIGNED_TAG = 0x416C69676E6564ull;   // marks an over-aligned block

inline void* New(size_t bytes) {
  return YMemInt::AllocNew(bytes, YLibIsInitialized() ? 0 : YMEM_NOTLEAK);
}

inline void Delete(void* ptr) {
  if (ptr)
    YMemFree(ptr, DELETE_NAME, -1, 0);
}

// Alignment above 16: over-allocate and align inside the block; the two words in front of the
// aligned pointer hold the block and a tag.
void* NewAligned(size_t bytes, std::align_val_t align) {
  size_t a = (size_t)align;
  if (a <= 16)
    return New(bytes);
  // A size the padding would wrap is asked for whole, so it fails as out of memory.
  size_t     padded  = bytes > SIZE_MAX - a - 16 ? SIZE_MAX : bytes + a + 16;
  uint8_t*   block   = (uint8_t*)New(padded);
  uintptr_t  aligned = ((uintptr_t)block + 16 + a - 1) & ~(uintptr_t)(a - 1);
  uintptr_t* words   = (uintptr_t*)aligned;
  words[-2]          = (uintptr_t)block;
  words[-1]          = ALIGNED_TAG;
  return (void*)aligned;
}

void DeleteAligned(void* ptr, std::align_val_t align) {
  if (!ptr)
    return;
  if ((size_t)align <= 16) {
    Delete(ptr);
    return;
  }
  uintptr_t* words = (uintptr_t*)ptr;
  if (words[-1] != ALIGNED_TAG) {
    Delete(ptr);     // lets the allocator report the foreign pointer
    return;
  }
  words[-1] = 0;
  Delete((void*)words[-2]);
}

}  // namespace

void* operator new  (size_t n)                                         { return New(n); }
void* operator new[](size_t n)                                         { return New(n); }
void* operator new  (size_t n, const std::nothrow_t&) noexcept         { return New(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept         { return New(n); }
void* operator new  (size_t n, std::align_val_t a)                     { return NewAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a)                     { return NewAligned(n, a); }
void* operator new  (size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return NewAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return NewAligned(n, a); }

void operator delete  (void* p) noexcept                               { Delete(p); }
void operator delete[](void* p) noexcept                               { Delete(p); }
void operator delete  (void* p, size_t) noexcept                       { Delete(p); }
void operator delete[](void* p, size_t) noexcept                       { Delete(p); }
void operator delete  (void* p, const std::nothrow_t&) noexcept        { Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept        { Delete(p); }
void operator delete  (void* p, std::align_val_t a) noexcept           { DeleteAligned(p, a); }
void operator delete[](void* p, std::align_val_t a) noexcept           { DeleteAligned(p, a); }
void operator delete  (void* p, size_t, std::align_val_t a) noexcept   { DeleteAligned(p, a); }
void operator delete[](void* p, size_t, std::align_val_t a) noexcept   { DeleteAligned(p, a); }
void operator delete  (void* p, std::align_val_t a, const std::nothrow_t&) noexcept { DeleteAligned(p, a); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { DeleteAligned(p, a); }

#endif  // !QOR_SANITIZE
