// ObjectAlloc: fixed-size records from named heaps, each record known by a 32-bit handle (heap
// id in bits 27-31, record number in bits 0-26). Heaps grow by whole blocks and never shrink;
// records are recycled inside their block, last freed first. One lock guards every heap, so any
// thread may allocate.
#pragma once

#include <cstdint>

// ---- limits ------------------------------------------------------------------------------------
constexpr uint32_t MAX_HEAPS                 = 32;
constexpr uint32_t OBJECTALLOC_HEAPSHIFT     = 27;
constexpr uint32_t OBJECTALLOC_RECORDMASK    = (1u << OBJECTALLOC_HEAPSHIFT) - 1;
constexpr uint32_t OBJECTALLOC_NAMECHARS     = 80;      // a heap name with its terminator
constexpr uint32_t OBJECTALLOC_DEFAULTBLOCK  = 1024;    // objects per block of a new record

// ---- interface ---------------------------------------------------------------------------------
// Registers the console command HeapUsage.
void        ObjectAllocInitialize ();
// Unregisters HeapUsage and frees every heap that is not a pool (ObjectAllocMarkPool).
void        ObjectAllocDestroy    ();

uint32_t    ObjectAllocCreateHeap (uint32_t objectSize, uint32_t objectsPerBlock, const char* name);
// 1 and the handle; 0 (handle 0) when the heap's record numbers would pass 27 bits.
int         ObjectAllocNew        (uint32_t heapId, uint32_t* memHandle);
void        ObjectAllocFree       (uint32_t memHandle);
void*       ObjectAllocPtr        (uint32_t memHandle);
uint32_t    ObjectAllocUsedCount  (uint32_t heapId);

// Heaps owned by another subsystem (the message pools): ObjectAllocDestroy leaves them alone,
// and their owner frees them with ObjectAllocDestroyPool.
void        ObjectAllocMarkPool   (uint32_t heapId);
void        ObjectAllocDestroyPool(uint32_t heapId);

// The HeapUsage listing, one console line each (colour class 7).
void        ObjectAllocPrintUsage ();
