// YDir: enumeration of one directory's entries. Paths use "\" as the separator (mapped to "/"
// on disk); the entries "." and ".." are returned like any other.
#pragma once

#include <cstddef>

// ---- types -----------------------------------------------------------------------------------
struct YDIRREC;

// ---- enumeration -----------------------------------------------------------------------------
// Null unless the path names a directory. Trailing separators are ignored (never the first).
YDIRREC*    YDirOpen (const char* path);
// The next entry's name (held in the record until the next call), or null at the end.
const char* YDirNext (YDIRREC* dir);
// A null record is ignored.
void        YDirClose(YDIRREC* dir);

// ---- directories of one process --------------------------------------------------------------
// Makes "/tmp/<prefix>.<pid>.XXXXXX" and copies its path to out; 0 when it cannot. The ones of
// the same prefix that ended processes left behind (a fatal report or a death test's child
// exits without its exit handlers) are removed first.
int         YDirMakeProcessTemp(const char* prefix, char* out, size_t size);
// Removes a directory and everything below it, without following links; 0 when any entry stays.
int         YDirRemoveTree     (const char* path);
