// Path: string operations on program-form paths ("\" separators, drive roots "C:" and "C:\",
// UNC roots "\\server\share\"; "/" is a separator too and a leading "/" a root of length 1),
// the program's own locations and a small table of registered modules.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OS_MAX_MODULES = 8;

// ---- pure path operations --------------------------------------------------------------------
uint32_t     OsPathGetRootLength       (const char* path);
int          OsPathIsRelative          (const char* path);
void         OsPathStripFileName       (char* path);
void         OsPathGetParent           (char* path);
int          OsPathGetFileName         (const char* path, char* buffer, size_t size);
int          OsPathGetDirectoryName    (const char* string, char* buffer, size_t size);
int          OsPathHasInvalidChars     (const char* path);
int          OsNameHasInvalidChars     (const char* name);
int          OsIsValidFileName         (const char* name);

// ---- the program's locations -----------------------------------------------------------------
const char*  OsGetCommandLine          ();
int          OsGetExecutablePath       (char* buffer, size_t size);
int          OsGetModulePath           (char* buffer, size_t size);
int          OsGetExecutableDirectory  (char* buffer, size_t size);   // ends with a separator
int          OsGetWindowsFontDirectory (char* buffer, size_t size);   // ends with a separator
int          OsGetFontPath             (const char* fontName, char* buffer, size_t size);

// ---- module table ----------------------------------------------------------------------------
// A module handle is any address inside the module (its path is found through the loader).
int          OsAddModule               (uint32_t moduleId, const void* moduleHandle);
uint32_t     OsRemoveModule            (uint32_t moduleId);   // slot index, OS_MAX_MODULES if absent
int          OsGetModulePathById       (uint32_t moduleId, char* buffer, size_t size);
