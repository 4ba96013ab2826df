// FrameXML: loading an interface from a table of contents. A table of contents is text split
// into tokens (separators space, CR, LF and the double quote, which also quotes a token with
// separators inside; tokens starting with "#" are skipped); each names a nested table of
// contents (extension ".toc", any case) or an XML layout file. A layout file's top-level
// elements run scripts, register virtual frames or create frames. The parsed trees and the
// virtual frames live until the outermost table of contents has been loaded. Messages go to
// the caller's status (severity 1 notes and warnings, 2 errors); loading never stops at a bad
// entry. Main thread only.
#pragma once

#include <cstdint>

class CStatus;
class XMLTree;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t FRAMEXML_TOKEN_CHARS = 259;   // longer table-of-contents tokens are cut
constexpr uint32_t FRAMEXML_PATH_CHARS  = 259;
constexpr uint32_t FRAMEXML_MAX_NESTING = 32;    // nested tables of contents

// ---- types -----------------------------------------------------------------------------------
// Called after each table-of-contents token with its index (from 0) and the file's line count.
typedef void (*FRAMEXMLPROGRESSPROC)(uint32_t index, uint32_t total);

// ---- interface -------------------------------------------------------------------------------
// 0 when the file cannot be read (or is already being loaded), else 1. A null status is the
// module's own.
int      FrameXML_LoadTOC           (const char* path, CStatus* status);
int      FrameXML_LoadFile          (const char* path, CStatus* status);
XMLTree* FrameXML_ParseFile         (const char* path, CStatus* status);
void     FrameXML_SetDebugLevel     (int level);
int      FrameXML_GetDebugLevel     ();
void     FrameXML_SetProgressCallback(FRAMEXMLPROGRESSPROC callback);
// The module's own status, which takes the messages of loads without one.
CStatus* FrameXML_GetDefaultStatus  ();
