// YDir: enumeration of one directory's entries. Paths use "\" as the separator (mapped to "/"
// on disk); the entries "." and ".." are returned like any other.
#pragma once

// ---- types -----------------------------------------------------------------------------------
struct YDIRREC;

// ---- enumeration -----------------------------------------------------------------------------
// Null unless the path names a directory. Trailing separators are ignored (never the first).
YDIRREC*    YDirOpen (const char* path);
// The next entry's name (held in the record until the next call), or null at the end.
const char* YDirNext (YDIRREC* dir);
// A null record is ignored.
void        YDirClose(YDIRREC* dir);
