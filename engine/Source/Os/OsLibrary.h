// OsLibrary: libraries that the program loads by name at run time (as "d3d9.dll" is on the
// system the program was written for). Here a library is a module of the program itself,
// registered under its name with a function that finds its entry points; a name nobody
// registered does not load, as a library missing from the system would not. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OS_MAX_LIBRARIES     = 8;
constexpr uint32_t OS_LIBRARY_NAME_CHARS = 64;   // terminator included

// ---- types -----------------------------------------------------------------------------------
struct OsLibrary;

// The address of the named entry point, or null when the library has none of that name.
typedef void* (*OSLIBRARYLOOKUP)(const char* procName);

// ---- registration ----------------------------------------------------------------------------
// Registers (or, with a null lookup, removes) a library under a name compared without regard to
// case. 0 when the name is too long or the table is full. Holders of a removed library find no
// more entry points in it, and still free it.
int         OsLibraryRegister   (const char* name, OSLIBRARYLOOKUP lookup);

// ---- use ---------------------------------------------------------------------------------------
// Null when no library of that name is registered. Each load is one reference.
OsLibrary*  OsLoadLibrary       (const char* name);
void*       OsGetProcAddress    (OsLibrary* library, const char* procName);
void        OsFreeLibrary       (OsLibrary* library);
// Loads not yet freed, over every library (tests).
uint32_t    OsLibraryLoadCount  ();
