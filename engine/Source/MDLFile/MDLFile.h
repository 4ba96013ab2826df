// MDLFile: the front door of the model-file library. Reads a model file (text ".mdl" or binary
// ".mdx", magic "MDLX") into an MDLDATA, writes an MDLDATA back in either form, and hands out
// raw binary images in which sections are found by tag.
//
// Diagnostics go to the caller's CStatus, or to the library's own one (emptied at the start of
// each call that falls back to it) when the caller passes none.
#pragma once

#include <cstddef>
#include <cstdint>

class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  MDLFILE_FORMAT_TEXT   = 0;
constexpr int32_t  MDLFILE_FORMAT_BINARY = 1;
constexpr size_t   MDLFILE_MAX_PATH      = 260;        // characters with the terminator
constexpr uint32_t MDLFILE_MAGIC_SIZE    = 4;
constexpr uint32_t MDLFILE_SECTION_HEADER = 8;          // tag and size

// A four-character tag as the 32-bit little-endian word it is in the file ("VERS", "TRI ").
constexpr uint32_t MDLTag(const char (&tag)[5]) {
  return (uint32_t)(uint8_t)tag[0] | (uint32_t)(uint8_t)tag[1] << 8 | (uint32_t)(uint8_t)tag[2] << 16 |
         (uint32_t)(uint8_t)tag[3] << 24;
}

// ---- life ------------------------------------------------------------------------------------
// Fills the one-character token texts; runs before the first text read or write.
void        MDLFileInitialize();
void        MDLFileDestroy();

// ---- formats ---------------------------------------------------------------------------------
// ".mdl" (text) and ".mdx" (binary) in any case; anything else is the default format.
int32_t     MDLFileGetFormat(const char* path);
void        MDLFileSetDefaultFormat(const char* extension);
// Open flags of the file layer for reads (YFILE_OPEN_ANYPATH lets a tool read any path). The
// game leaves them at 0: model names from data stay inside the data tree.
void        MDLFileSetOpenFlags(uint32_t flags);

// ---- whole files -----------------------------------------------------------------------------
// Fills a freshly constructed record; on a missing file retries under the other extension, and
// header.sourceFilename ends holding the name read. A failed read leaves what was read so far
// and puts the path at the head of the status. 1 on success.
int         MDLFileRead(const char* path, MDLDATA* mdldata, CStatus* status);
// Writes a temporary file beside the target and replaces the target with it, so a failed write
// leaves the old file. Node ids must be those a read leaves. 1 on success.
int         MDLFileWrite(const char* path, const MDLDATA* mdldata, CStatus* status);
// Reads a binary file from memory (magic included).
int         MDLFileReadBinary(const void* data, uint32_t size, MDLDATA* mdldata, CStatus* status);

// ---- binary images ---------------------------------------------------------------------------
// The byte after the magic, and in *size the bytes after it; null on failure.
void*       MDLFileLoadBinary(const char* path, uint32_t* size, CStatus* status);
void        MDLFileFreeBinary(void* image);
// The size field of the first section with the tag (its data follow it), or null. A section
// returned lies wholly inside the image.
const void* MDLFileFindSection(const void* fileData, uint32_t size, uint32_t tag);
// Writes an image of MDLFileLoadBinary back, magic included, atomically as MDLFileWrite.
int         MDLFileWriteBinaryImage(const char* path, const void* image, uint32_t size);
