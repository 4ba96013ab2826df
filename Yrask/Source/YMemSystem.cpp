// The allocator over malloc (YRASK_MEM_SYSTEM, the sanitizer build): the same interface, with
// a small header for the exact request size and the heap; guard words, double frees and leaks
// are left to the sanitizer, and the heap walks see nothing.
#if YRASK_MEM_SYSTEM

#include "YMemInt.h"

#include "YErr.h"
#include "YStr.h"

#include <cstdlib>
#include <cstring>

using namespace YMemInt;

namespace {

// Each block is laid out as a 16-byte header followed by the caller's bytes, and the pointer
// handed out is the address just after the header. The call-site and heap entry points share the
// same four helpers: Alloc writes the header, while Free, ReAlloc and Size go through Check, which
// steps back to the header and tests its magic before using any other field. The heap is only a
// key in the header, so there is no heap object or block list. The byte and call totals are
// separate atomics that take no lock.
constexpr uint32_t SYSTEM_MAGIC = 0x6F6D5953;

// 16 bytes, so the caller's pointer keeps malloc's 16-byte alignment.
struct SystemHeader {
  uint64_t size;
  uint32_t heap;        // 0 for call-site blocks
  uint32_t magic;
};

std::atomic<int64_t>  s_bytes;
std::atomic<uint64_t> s_allocs;
std::atomic<uint64_t> s_frees;
// Starts at PRIVATE_KEY, so the first private heap gets that key itself.
std::atomic<uint32_t> s_privateNext{PRIVATE_KEY};

SystemHeader* HeaderOf(const void* p) { return (SystemHeader*)((const uint8_t*)p - sizeof(SystemHeader)); }

void* Alloc(size_t n, uint32_t heap, uint32_t flags, const char* file, int line, const char* entry) {
  // Keeps the sum with the header from wrapping: a request near SIZE_MAX would otherwise become a
  // tiny malloc. The code below relies on FatalOutOfMemory not returning.
  if (n > (size_t)PTRDIFF_MAX - sizeof(SystemHeader))
    FatalOutOfMemory(entry, file, line);
  SystemHeader* h = (SystemHeader*)malloc(sizeof(SystemHeader) + n);
  if (!h)
    FatalOutOfMemory(entry, file, line);
  *h = {n, heap, SYSTEM_MAGIC};
  // Zero fill wins over the debug fill. YMEM_OVERWRITTEN skips only the debug fill, for a caller
  // about to write the whole block anyway.
  if (flags & YMEM_ZEROFILL)
    memset(h + 1, 0, n);
  else if (s_fill.load(std::memory_order_relaxed) && !(flags & YMEM_OVERWRITTEN))
    memset(h + 1, FILL_NEW, n);
  // Counts the requested bytes without the header. Relaxed order is enough because no other data
  // is published through the counters.
  s_bytes.fetch_add((int64_t)n, std::memory_order_relaxed);
  s_allocs.fetch_add(1, std::memory_order_relaxed);
  return h + 1;
}

// Returns the header, or null after reporting the error, so callers only need to choose their own
// failure value.
SystemHeader* Check(const void* p, const char* entry, const char* file, int line) {
  if (!p) {
    ReportMemError(YMEM_ERR_NULL, entry, file, line);
    return nullptr;
  }
  SystemHeader* h = HeaderOf(p);
  // The alignment test comes first and short-circuits, so the header of a misaligned pointer is
  // never read.
  if (((uintptr_t)p & 15) || h->magic != SYSTEM_MAGIC) {
    ReportMemError(YMEM_ERR_NOTBLOCK, entry, file, line);
    return nullptr;
  }
  return h;
}

// A null heap accepts a block of whatever heap, as YMemFree does; otherwise the key must match the
// header, and on a mismatch the block stays allocated.
int Free(void* p, const uint32_t* heap, const char* entry, const char* file, int line) {
  SystemHeader* h = Check(p, entry, file, line);
  if (!h)
    return 0;
  if (heap && h->heap != *heap)
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  s_bytes.fetch_sub((int64_t)h->size, std::memory_order_relaxed);
  s_frees.fetch_add(1, std::memory_order_relaxed);
  // The magic has to be cleared while the header still belongs to the allocator, that is before
  // free().
  h->magic = 0;
  free(h);
  return 1;
}

void* ReAlloc(void* p, size_t n, const uint32_t* heap, uint32_t flags, const char* entry, const char* file,
              int line) {
  uint32_t key = heap ? *heap : 0;
  // A null pointer is a plain allocation, even with YMEM_INPLACE, since that flag is tested
  // further down.
  if (!p)
    return Alloc(n, key, flags, file, line, entry);
  SystemHeader* h = Check(p, entry, file, line);
  if (!h)
    return Alloc(n, key, flags, file, line, entry);
  if (heap && h->heap != *heap) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return nullptr;
  }
  // A resize here is a new block, a copy and a free, so an in-place request is refused and the old
  // block stays valid.
  if (flags & YMEM_INPLACE)
    return nullptr;
  size_t cur = h->size;
  // The new block keeps the old one's heap. Flags are passed as 0 because only the grown tail
  // needs zeroing: growing 10 bytes to 24 with YMEM_ZEROFILL copies 10 and clears the 14 after
  // them.
  void*  q   = Alloc(n, h->heap, 0, file, line, entry);
  memcpy(q, p, n < cur ? n : cur);
  if (n > cur && (flags & YMEM_ZEROFILL))
    memset((uint8_t*)q + cur, 0, n - cur);
  // The heap was already checked above, hence null. One resize therefore adds one to both the
  // allocation and the free count.
  Free(p, nullptr, entry, file, line);
  return q;
}

// Failure is -1 because 0 is a valid size for a block.
intptr_t Size(const void* p, const uint32_t* heap, const char* entry, const char* file, int line) {
  SystemHeader* h = Check(p, entry, file, line);
  if (!h)
    return -1;
  if (heap && h->heap != *heap) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return -1;
  }
  return (intptr_t)h->size;
}

}  // namespace

void* YMemInt::AllocNew(size_t bytes, uint32_t flags) { return YMemAlloc(bytes, "new", -1, flags); }

void* YMemAlloc(size_t bytes, const char* file, int line, uint32_t flags) {
  EnsureStarted();
  return Alloc(bytes, 0, flags, file, line, "YMemAlloc()");
}

int YMemFree(void* ptr, const char* file, int line, uint32_t) {
  EnsureStarted();
  return Free(ptr, nullptr, "YMemFree()", file, line);
}

void* YMemReAlloc(void* ptr, size_t bytes, const char* file, int line, uint32_t flags) {
  EnsureStarted();
  return ReAlloc(ptr, bytes, nullptr, flags, "YMemReAlloc()", file, line);
}

intptr_t YMemGetSize(const void* ptr, const char* file, int line) {
  EnsureStarted();
  return Size(ptr, nullptr, "YMemGetSize()", file, line);
}

size_t YMemGetBytesInUse(size_t* a, size_t* b, size_t* c) {
  int64_t v     = s_bytes.load(std::memory_order_relaxed);
  // A negative total reads as 0 instead of turning into a huge size_t.
  size_t  bytes = v > 0 ? (size_t)v : 0;
  if (a) *a = bytes;
  if (b) *b = bytes;
  if (c) *c = bytes;
  return bytes;
}

void YMemGetCallCounts(uint64_t* allocs, uint64_t* frees) {
  if (allocs) *allocs = s_allocs.load(std::memory_order_relaxed);
  if (frees)  *frees  = s_frees.load(std::memory_order_relaxed);
}

// Changes the call counts only; the bytes in use go on matching the live blocks.
void YMemSetCallCounts(uint64_t allocs, uint64_t frees) {
  s_allocs = allocs;
  s_frees  = frees;
}

void YMemDestroy() { s_started = 0; }

uint32_t YMemHeapCreate(uint32_t options, size_t, uint32_t, const char*, int) {
  EnsureStarted();
  // No creation options are supported, and the size arguments are ignored because malloc has no
  // per-heap reserve.
  if (options) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return 0;
  }
  uint32_t key = s_privateNext.fetch_add(1, std::memory_order_relaxed);
  // The OR keeps the PRIVATE_KEY bits set even after the counter wraps past 32 bits.
  return key | PRIVATE_KEY;
}

// There is nothing to tear down for a heap: blocks carrying its key stay allocated until each is
// freed.
int      YMemHeapDestroy(uint32_t heap)                            { return heap != 0; }
void*    YMemHeapAlloc(uint32_t heap, uint32_t flags, size_t bytes) { return Alloc(bytes, heap, flags, nullptr, -1, "YMemHeapAlloc()"); }
int      YMemHeapFree(uint32_t heap, uint32_t, void* ptr)           { return Free(ptr, &heap, "YMemHeapFree()", nullptr, -1); }
void*    YMemHeapReAlloc(uint32_t heap, uint32_t flags, void* ptr, size_t bytes) { return ReAlloc(ptr, bytes, &heap, flags, "YMemHeapReAlloc()", nullptr, -1); }
intptr_t YMemHeapSize(uint32_t heap, uint32_t, const void* ptr)    { return Size(ptr, &heap, "YMemHeapSize()", nullptr, -1); }

uint32_t YMemGetHeapByCaller(const char* file, int line) {
  if (!file)
    return ((uint32_t)line & 0x7FFFFFFF) ? ((uint32_t)line & 0x7FFFFFFF) : 1;
  uint32_t key = YStrHash(file, YSTRHASH_CASESENSITIVE, (uint32_t)line) & 0x7FFFFFFF;
  return key ? key : 1;
}

uint32_t YMemGetHeapByPtr(const void* ptr) {
  SystemHeader* h = Check(ptr, "YMemGetHeapByPtr()", nullptr, 0);
  // 0 stands both for a call-site block and for a pointer that Check rejected and reported.
  return h ? h->heap : 0;
}

// The callback is checked but not called, as no block list exists to print.
void YMemDumpState(YMEMDUMPPROC output, void*) { YPARAMCHECK(output, "outputproc"); }

int YMemDumpStateEx(const YMEMDUMPREQUEST* request) {
  YPARAMCHECK(request, "request");
  return request->mode != 1;
}

void YMemMarkAllHeapsEx(uintptr_t) {}

// The walk ends at its first call: next is 0 and so is the result. The size field is still
// checked, so a caller with a wrong structure size is caught in this build too.
int YMemFindNextHeap(uint32_t, uint32_t* next, YMEMHEAPDETAILS* details) {
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMHEAPDETAILS), "details->size == sizeof(YMEMHEAPDETAILS)");
  YPARAMCHECK(next, "nextheap");
  *next = 0;
  return 0;
}

int YMemFindNextHeap2(uint32_t, uint32_t* next, YMEMHEAPDETAILS2* details) {
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMHEAPDETAILS2), "details->size == sizeof(YMEMHEAPDETAILS2)");
  YPARAMCHECK(next, "nextheap");
  *next = 0;
  return 0;
}

// Unlike the heap walks, this one needs a nonzero heap key to start from.
int YMemFindNextBlock(uint32_t heap, void*, void** next, YMEMBLOCKDETAILS* details) {
  YPARAMCHECK(heap, "heap");
  YPARAMCHECK(next, "nextblock");
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMBLOCKDETAILS), "details->size == sizeof(YMEMBLOCKDETAILS)");
  *next = nullptr;
  return 0;
}

#endif  // YRASK_MEM_SYSTEM
