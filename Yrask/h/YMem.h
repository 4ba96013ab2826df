// YMem: the program's allocator. Every block is tagged with its caller (source file and line,
// an object type name with line -2, or an operation name with line -1); blocks of one tag share
// a heap and are reported by that tag when they leak. Allocation never returns null.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- allocation flags ------------------------------------------------------------------------
constexpr uint32_t YMEM_ZEROFILL      = 0x08;        // zero the new (or grown) bytes
constexpr uint32_t YMEM_INPLACE       = 0x10;        // YMemReAlloc: fail rather than move
// YMemAlloc: the caller writes every byte before anything reads the block, so the new-block
// fill pattern would be written for nothing and is left out (zero-fill still zeroes).
constexpr uint32_t YMEM_OVERWRITTEN   = 0x20;
constexpr uint32_t YMEM_NOTLEAK       = 1u << 26;    // never reported at exit (block flag 0x40)
constexpr uint32_t YMEM_KEEPATEXIT    = 1u << 27;    // neither reported nor freed at exit (0x80)

// ---- YMemSetDebugFlags mask / value bits ----------------------------------------------------
constexpr uint32_t YMEM_DEBUG_MEMORY  = 0x01;        // guard words on small blocks
constexpr uint32_t YMEM_DEBUG_REPORT  = 0x02;        // memory errors go through the reporter
constexpr uint32_t YMEM_DEBUG_PROTECT = 0x04;        // every block large, inaccessible page behind it
constexpr uint32_t YMEM_DEBUG_FILL    = 0x08;        // 0xEE new / 0xDD freed fill patterns

// ---- error codes -----------------------------------------------------------------------------
constexpr uint32_t YMEM_ERR_NOMEMORY    = 8;
constexpr uint32_t YMEM_ERR_ALREADYFREE = 0x8510007A;
constexpr uint32_t YMEM_ERR_GUARD       = 0x8510007B;
constexpr uint32_t YMEM_ERR_NOTBLOCK    = 0x8510007C;
constexpr uint32_t YMEM_ERR_LEAK        = 0x8510007E;
constexpr uint32_t YMEM_ERR_NULL        = 0x85100081;

// ---- core allocator --------------------------------------------------------------------------
void*    YMemAlloc          (size_t bytes, const char* file, int line, uint32_t flags);
int      YMemFree           (void* ptr, const char* file, int line, uint32_t flags);
void*    YMemReAlloc        (void* ptr, size_t bytes, const char* file, int line, uint32_t flags);
intptr_t YMemGetSize        (const void* ptr, const char* file, int line);     // -1: bad pointer
size_t   YMemGetBytesInUse  (size_t* a, size_t* b, size_t* c);
void     YMemSetDebugFlags  (uint32_t value, uint32_t mask);
int      YMemIsValidPointer (const void* ptr, size_t bytes, int write);
void     YMemInitialize     ();
// Leak report and release of every heap; run by YLibExit.
void     YMemDestroy        ();
// Process-wide counts of allocation and free calls (library option 6).
void     YMemGetCallCounts  (uint64_t* allocs, uint64_t* frees);
void     YMemSetCallCounts  (uint64_t allocs, uint64_t frees);
// The allocator's own "Debug Error Output" switch (library option 3).
void     YMemSetDebugErrorOutput (int on);
int      YMemGetDebugErrorOutput ();
// Set by a fatal report with code 8; read by the crash writer.
int      YMemIsOutOfMemory  ();
void     YMemSetOutOfMemory ();

// ---- private heaps, statistics and walks -----------------------------------------------------
struct YMEMBLOCKDETAILS {
  uint32_t size;            // sizeof(YMEMBLOCKDETAILS), set by the caller
  void*    block;
  uint32_t inUse;
  uint32_t valid;
  size_t   dataSize;
  size_t   overhead;
  uint32_t reserved;
};

struct YMEMHEAPDETAILS {
  uint32_t size;            // sizeof(YMEMHEAPDETAILS), set by the caller
  uint32_t heap;
  char     name[260];
  int      line;
  uint32_t reserved;
  size_t   committed;       // committed plus large bytes
  size_t   reservedBytes;   // reserved plus large bytes
  uint32_t maxBytes;        // always 0x7FFFFFFF
  uint32_t blocks;
  size_t   bytes;
};

struct YMEMHEAPDETAILS2 {
  uint32_t size;            // sizeof(YMEMHEAPDETAILS2), set by the caller
  uint32_t heap;
  char     name[260];
  int      line;
  uint32_t regions;
  size_t   committed;
  size_t   reservedBytes;
  uint32_t maxBytes;
  uint32_t allocs;
  uint32_t frees;
  uint32_t reallocs;
  uint32_t blocks;
  size_t   bytes;
  uint32_t markedBlocks;
  size_t   markedBytes;
  size_t   markedCommitted;
  uint32_t markedAllocs;
  uint32_t markedFrees;
  uint32_t markedReallocs;
};

// Record handed to YMemDumpStateEx's output function in mode 0.
struct YMEMDUMPHEAP {
  uint32_t regions;
  uint32_t allocs;
  uint32_t frees;
  uint32_t reallocs;
  uint32_t blocks;
  size_t   bytes;
  size_t   committed;
  size_t   reservedBytes;
  uint32_t markedBlocks;
  size_t   markedBytes;
  size_t   markedCommitted;
  uint32_t markedAllocs;
  uint32_t markedFrees;
  uint32_t markedReallocs;
  int      line;
  char     name[256];
};

typedef void (*YMEMDUMPPROC)  (void* userData, const char* line);
typedef void (*YMEMDUMPEXPROC)(void* userData, const YMEMDUMPHEAP* heap);

struct YMEMDUMPREQUEST {
  uint32_t       mode;      // only mode 0 is served
  YMEMDUMPEXPROC output;
  void*          userData;
};

uint32_t YMemHeapCreate      (uint32_t options, size_t initialSize, uint32_t ignored, const char* name, int line);
int      YMemHeapDestroy     (uint32_t heap);
void*    YMemHeapAlloc       (uint32_t heap, uint32_t flags, size_t bytes);
int      YMemHeapFree        (uint32_t heap, uint32_t flags, void* ptr);
void*    YMemHeapReAlloc     (uint32_t heap, uint32_t flags, void* ptr, size_t bytes);
intptr_t YMemHeapSize        (uint32_t heap, uint32_t flags, const void* ptr);
uint32_t YMemGetHeapByCaller (const char* file, int line);
uint32_t YMemGetHeapByPtr    (const void* ptr);
void     YMemDumpState       (YMEMDUMPPROC output, void* userData);
int      YMemDumpStateEx     (const YMEMDUMPREQUEST* request);
void     YMemMarkAllHeapsEx  (uintptr_t ignored);
int      YMemFindNextHeap    (uint32_t previous, uint32_t* next, YMEMHEAPDETAILS* details);
int      YMemFindNextHeap2   (uint32_t previous, uint32_t* next, YMEMHEAPDETAILS2* details);
int      YMemFindNextBlock   (uint32_t heap, void* previous, void** next, YMEMBLOCKDETAILS* details);

// ---- caller-tagged shorthands ----------------------------------------------------------------
#define YMEMALLOC(bytes)            YMemAlloc((bytes), __FILE__, __LINE__, 0)
#define YMEMALLOCZ(bytes)           YMemAlloc((bytes), __FILE__, __LINE__, YMEM_ZEROFILL)
#define YMEMREALLOC(ptr, bytes)     YMemReAlloc((ptr), (bytes), __FILE__, __LINE__, 0)
#define YMEMFREE(ptr)               YMemFree((ptr), __FILE__, __LINE__, 0)
