// Tls: thread-local slots of the process's own table. Indices are 0..62; every thread sees a
// freshly allocated slot as null.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OS_TLS_SLOTS   = 64 - 1;
constexpr uint32_t OS_TLS_INVALID = 0xFFFFFFFF;   // OsTlsAlloc with every slot taken

// ---- slots -----------------------------------------------------------------------------------
uint32_t  OsTlsAlloc    ();
int       OsTlsFree     (uint32_t index);
void*     OsTlsGetValue (uint32_t index);
int       OsTlsSetValue (uint32_t index, void* value);
