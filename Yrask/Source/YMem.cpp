// Placeholder allocator over malloc; replaced by the region allocator.
#include "YMem.h"
#include "YErr.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

void* YMemAlloc(size_t bytes, const char*, int, uint32_t flags) {
  void* p = malloc(bytes ? bytes : 1);
  if (!p) { YMemSetOutOfMemory(); YErrReportError(8, "YMemAlloc()", -1, nullptr, 0, 1); abort(); }
  if (flags & YMEM_ZEROFILL) memset(p, 0, bytes);
  return p;
}
int YMemFree(void* p, const char*, int, uint32_t) {
  if (!p) return YErrSetLastError(YMEM_ERR_NULL);
  free(p);
  return 1;
}
void* YMemReAlloc(void* p, size_t bytes, const char* file, int line, uint32_t flags) {
  if (!p) return YMemAlloc(bytes, file, line, flags);
  if (flags & YMEM_INPLACE) return nullptr;
  void* q = realloc(p, bytes ? bytes : 1);
  if (!q) abort();
  return q;
}
intptr_t YMemGetSize(const void* p, const char*, int) { return p ? (intptr_t)malloc_usable_size((void*)p) : -1; }
size_t   YMemGetBytesInUse(size_t*, size_t*, size_t*) { return 0; }
void     YMemSetDebugFlags(uint32_t, uint32_t) {}
int      YMemIsValidPointer(const void* p, size_t, int) { return p != nullptr; }
void     YMemInitialize() {}
void     YMemDestroy() {}
namespace { int s_oom; }
int  YMemIsOutOfMemory() { return s_oom; }
void YMemSetOutOfMemory() { s_oom = 1; }
