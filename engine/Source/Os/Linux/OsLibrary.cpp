// OsLibrary: the table of the program's own run-time libraries.
#include "Os/OsLibrary.h"

#include "YStr.h"

// Keeps a fixed table of named lookup functions and hands out pointers to its entries as library
// handles. OsLibraryRegister fills, replaces or, with a null lookup, removes an entry;
// OsLoadLibrary and OsFreeLibrary count its users. An entry is reusable for another name only when
// it has neither lookup nor loads, so a removed library keeps its slot while handles are out.
struct OsLibrary {
  char             name[OS_LIBRARY_NAME_CHARS];
  OSLIBRARYLOOKUP  lookup;        // null once removed
  uint32_t         loads;
};

namespace {

OsLibrary s_libraries[OS_MAX_LIBRARIES];

OsLibrary* Find(const char* name) {
  for (OsLibrary& library : s_libraries)
    if ((library.lookup || library.loads) && !YStrCmpI(library.name, name, OS_LIBRARY_NAME_CHARS))
      return &library;
  return nullptr;
}

}  // namespace

int OsLibraryRegister(const char* name, OSLIBRARYLOOKUP lookup) {
  if (!name || YStrLen(name) >= OS_LIBRARY_NAME_CHARS)
    return 0;
  OsLibrary* library = Find(name);
  if (!library) {
    if (!lookup)
      return 1;
    for (OsLibrary& slot : s_libraries)
      if (!slot.lookup && !slot.loads) {
        library = &slot;
        break;
      }
    if (!library)
      return 0;
    YStrCopy(library->name, name, sizeof library->name);
  }
  library->lookup = lookup;
  return 1;
}

OsLibrary* OsLoadLibrary(const char* name) {
  if (!name)
    return nullptr;
  OsLibrary* library = Find(name);
  if (!library || !library->lookup)
    return nullptr;
  library->loads += 1;
  return library;
}

void* OsGetProcAddress(OsLibrary* library, const char* procName) {
  // A handle can outlive its lookup, so removal makes later queries return null.
  if (!library || !procName || !library->lookup)
    return nullptr;
  return library->lookup(procName);
}

void OsFreeLibrary(OsLibrary* library) {
  if (library && library->loads)
    library->loads -= 1;
}

uint32_t OsLibraryLoadCount() {
  uint32_t loads = 0;
  for (const OsLibrary& library : s_libraries)
    loads += library.loads;
  return loads;
}
