/*
 * Turns model files into MDLDATA records and back, driven by one table that gives each section tag
 * and keyword its read and write procedures. A read loads the whole file into memory, picks the
 * binary or text form from the name, and for binary walks the tagged sections, handing each body
 * to its reader through a buffer of just those bytes. A write checks the model, builds the whole
 * image in memory through the table's writers, and only then goes to disk through a temporary
 * file. The default format, open flags and fallback status are shared by the process, while the
 * count of bytes after the current section is kept per thread. Raw images skip the record: they
 * are loaded, searched by tag, written back and freed as pointers just past the magic.
 */
#include "MDLFile/MDLFile.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLGenObject.h"
#include "MDLFile/MDLHelper.h"
#include "MDLFile/MDLModel.h"
#include "MDLFile/MDLPivot.h"
#include "MDLFile/MDLScanner.h"
#include "MDLFile/MDLTextReader.h"
#include "MDLFile/MDLTextWriter.h"

#include "Base/Status.h"
#include "Os/OsFile.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// ---- the section table -----------------------------------------------------------------------
// Binary order.
const MDLSECTIONDEF g_mdlSections[MDLFILE_SECTION_COUNT] = {
  {MDLTag("VERS"), MDLTOK_VERSION,          MDLFileReadVersion, MDLFileWriteVersion,
                                            MDLFileReadTextVersion, MDLFileWriteTextVersion},
  {MDLTag("MODL"), MDLTOK_MODEL,            MDLFileReadModel, MDLFileWriteModel,
                                            MDLFileReadTextModel, MDLFileWriteTextModel},
  {MDLTag("SEQS"), MDLTOK_SEQUENCES,        MDLFileReadSequences, MDLFileWriteSequences,
                                            MDLFileReadTextSequences, MDLFileWriteTextSequences},
  {MDLTag("GLBS"), MDLTOK_GLOBALSEQUENCES,  MDLFileReadGlobalSequences, MDLFileWriteGlobalSequences,
                                            MDLFileReadTextGlobalSequences, MDLFileWriteTextGlobalSequences},
  {MDLTag("MTLS"), MDLTOK_MATERIALS,        MDLFileReadMaterials, MDLFileWriteMaterials,
                                            MDLFileReadTextMaterials, MDLFileWriteTextMaterials},
  {MDLTag("TEXS"), MDLTOK_TEXTURES,         MDLFileReadTextures, MDLFileWriteTextures,
                                            MDLFileReadTextTextures, MDLFileWriteTextTextures},
  {MDLTag("TXAN"), MDLTOK_TEXTUREANIMS,     MDLFileReadTextureAnims, MDLFileWriteTextureAnims,
                                            MDLFileReadTextTextureAnims, MDLFileWriteTextTextureAnims},
  {MDLTag("GEOS"), MDLTOK_GEOSET,           MDLFileReadGeosets, MDLFileWriteGeosets,
                                            MDLFileReadTextGeoset, MDLFileWriteTextGeosets},
  {MDLTag("GEOA"), MDLTOK_GEOSETANIM,       MDLFileReadGeosetAnims, MDLFileWriteGeosetAnims,
                                            MDLFileReadTextGeosetAnim, MDLFileWriteTextGeosetAnims},
  {MDLTag("BONE"), MDLTOK_BONE,             MDLFileReadBones, MDLFileWriteBones,
                                            MDLFileReadBoneText, MDLFileWriteBonesText},
  {MDLTag("LITE"), MDLTOK_LIGHT,            MDLFileReadLights, MDLFileWriteLights,
                                            MDLFileReadLightText, MDLFileWriteLightsText},
  {MDLTag("HELP"), MDLTOK_HELPER,           MDLFileReadHelpers, MDLFileWriteHelpers,
                                            MDLFileReadHelperText, MDLFileWriteHelpersText},
  {MDLTag("ATCH"), MDLTOK_ATTACHMENT,       MDLFileReadAttachments, MDLFileWriteAttachments,
                                            MDLFileReadAttachmentText, MDLFileWriteAttachmentsText},
  {MDLTag("PIVT"), MDLTOK_PIVOTPOINTS,      MDLFileReadPivots, MDLFileWritePivots,
                                            MDLFileReadPivotsText, MDLFileWritePivotsText},
  {MDLTag("PREM"), MDLTOK_PARTICLEEMITTER,  MDLFileReadParticleEmitters, MDLFileWriteParticleEmitters,
                                            MDLFileReadParticleEmitterText, MDLFileWriteParticleEmittersText},
  {MDLTag("PRE2"), MDLTOK_PARTICLEEMITTER2, MDLFileReadParticleEmitters2, MDLFileWriteParticleEmitters2,
                                            MDLFileReadParticleEmitter2Text, MDLFileWriteParticleEmitters2Text},
  {MDLTag("RIBB"), MDLTOK_RIBBONEMITTER,    MDLFileReadRibbonEmitters, MDLFileWriteRibbonEmitters,
                                            MDLFileReadRibbonEmitterText, MDLFileWriteRibbonEmittersText},
  {MDLTag("CAMS"), MDLTOK_CAMERA,           MDLFileReadCameras, MDLFileWriteCameras,
                                            MDLFileReadCameraText, MDLFileWriteCamerasText},
  {MDLTag("EVTS"), MDLTOK_EVENTOBJECT,      MDLFileReadEvents, MDLFileWriteEvents,
                                            MDLFileReadEventText, MDLFileWriteEventsText},
  {MDLTag("HTST"), MDLTOK_HITTESTSHAPE,     MDLFileReadHitTestShapes, MDLFileWriteHitTestShapes,
                                            MDLFileReadHitTestShapeText, MDLFileWriteHitTestShapesText},
  {MDLTag("CLID"), MDLTOK_COLLISION,        MDLFileReadCollision, MDLFileWriteCollision,
                                            MDLFileReadCollisionText, MDLFileWriteCollisionText},
};

// Text files put the textures before the materials.
const uint8_t g_mdlTextOrder[MDLFILE_SECTION_COUNT] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10,
                                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

namespace {

// The most bytes handed to one OsWriteFile call. The staging buffer of WriteCrlf is twice this
// size, and its flush limit is derived from it.
constexpr size_t   COPY_CHUNK = 64 * 1024;

int32_t            s_defaultFormat = MDLFILE_FORMAT_BINARY;
uint32_t           s_openFlags;
CStatus            s_defaultStatus;
// Set before each section reader runs and read back through MDLFileReadBytesLeft, so that readers
// need no extra parameter. Being per thread, reads on different threads do not disturb each
// other's caps.
thread_local uint32_t s_readBytesLeft;
// Counts up for each temporary name; atomic, so two threads writing the same target get different
// names.
std::atomic<uint32_t> s_tempSerial;

// The caller's status, or the library's own one emptied of what nobody read.
CStatus* StatusOrDefault(CStatus* status) {
  if (status)
    return status;
  // Messages in the library's status last only until the next call that passes none, so a caller
  // must fetch them before that.
  s_defaultStatus.Clear();
  return &s_defaultStatus;
}

// Byte i of a tag, lowest first, which is the order of the characters in the file: for "VERS",
// index 0 gives 'V' and index 3 gives 'S'. A zero byte prints as a space, so the tag 0 that stands
// for "no section yet" shows as four spaces and does not end the message early.
char TagChar(uint32_t tag, int i) {
  char c = (char)(tag >> (8 * i));
  return c ? c : ' ';
}

// Reads the last error when called, so nothing that could change that error may run between the
// failure and this call.
void ReportLastError(CStatus* status, const char* path) {
  char text[256] = "";
  YErrGetErrorText(YErrGetLastError(), text, sizeof text);
  status->Append(3, "%s: %s\n", path, text);
}

void ReportOsError(CStatus* status, const char* path) {
  char* text = OsGetLastErrorText();
  status->Append(3, "%s: %s\n", path, text ? text : "");
  OsFreeLastErrorText(text);
}

// The whole file with a NUL after it (text files end there), or null with the last error set.
// The name the file was opened under goes back into path.
uint8_t* ReadWholeFile(char* path, uint32_t* size) {
  // The plain open is used when no flags are set; flags need the extended call.
  FILE2REC* file = nullptr;
  if (!(s_openFlags ? YFileOpenFileEx(nullptr, path, s_openFlags, &file) : YFileOpenFile(path, &file)))
    return nullptr;
  uint32_t high  = 0;
  uint32_t bytes = YFileGetFileSize(file, &high);
  // Sizes are 32 bits throughout the library, so a file with a high word is refused, and so is the
  // value 0xFFFFFFFF itself.
  if (high || bytes == 0xFFFFFFFFu) {
    YFileCloseFile(file);
    // Set after the close, so the close cannot replace the reason the caller will report.
    YErrSetLastError(YErrFromErrno(EFBIG));
    return nullptr;
  }
  // The destination is written with a limit of MDLFILE_MAX_PATH, so path must be a buffer of at
  // least that size and not a caller's string.
  YFileGetFileName(file, path, MDLFILE_MAX_PATH);
  // Every byte but the terminator is read over, so no zero fill is needed.
  uint8_t* buffer = (uint8_t*)YMemAlloc((size_t)bytes + 1, __FILE__, __LINE__, 0);
  buffer[bytes]   = 0;
  uint32_t got    = 0;
  int      ok     = YFileReadFile(file, buffer, bytes, &got, nullptr) && got == bytes;
  // Saved here because closing the file and freeing the buffer may change the last error. It is
  // put back below, and a short read that set no error is reported as an unexpected end of file.
  uint32_t error  = ok ? 0 : YErrGetLastError();
  YFileCloseFile(file);
  if (ok)
    *size = bytes;
  else {
    YMemFree(buffer, __FILE__, __LINE__, 0);
    YErrSetLastError(error ? error : YERR_HANDLE_EOF);
    buffer = nullptr;
  }
  return buffer;
}

// The other extension in place of the last component's; false when it would not fit.
bool SwapExtension(char* path, int32_t* format) {
  // The backward scan stops at a slash of either kind, so a dot in a directory name is not taken
  // for an extension: "v1.2/unit" becomes "v1.2/unit.mdx", not "v1.mdx". Without a dot in the last
  // component the new extension is appended.
  size_t      length = strlen(path);
  const char* cut    = path + length;
  for (const char* p = path + length; p > path && p[-1] != '\\' && p[-1] != '/'; --p)
    if (p[-1] == '.') {
      cut = p - 1;
      break;
    }
  size_t keep = (size_t)(cut - path);
  // The four characters and the terminator must fit in 260 bytes, so keep may be at most 255: 255
  // + 5 = 260.
  if (keep + 4 >= MDLFILE_MAX_PATH)
    return false;
  // Five bytes, so the terminator comes along with the extension.
  memcpy(path + keep, *format == MDLFILE_FORMAT_TEXT ? ".mdx" : ".mdl", 5);
  *format = *format == MDLFILE_FORMAT_TEXT ? MDLFILE_FORMAT_BINARY : MDLFILE_FORMAT_TEXT;
  return true;
}

// Works directly in the record's sourceFilename: the open and the extension swap both rewrite that
// buffer, which is how it ends up holding the name that was read.
int ReadInto(const char* path, MDLDATA* mdldata, CStatus* status) {
  // A cut path would name another file.
  if (strlen(path) >= MDLFILE_MAX_PATH) {
    status->Append(3, "%s: %s\n", path, "path too long");
    return 0;
  }
  char* name = mdldata->header.sourceFilename;
  YStrCopy(name, path, MDLFILE_MAX_PATH);
  // Taken before the open, since ReadWholeFile may replace the name. From here on format changes
  // only together with the extension, in SwapExtension.
  int32_t  format = MDLFileGetFormat(name);
  uint32_t size   = 0;
  uint8_t* buffer = ReadWholeFile(name, &size);
  // Any failure of the first read leads here, not just a missing file. If the second read fails as
  // well, the message carries the second name and its error.
  if (!buffer && SwapExtension(name, &format))
    buffer = ReadWholeFile(name, &size);
  if (!buffer) {
    ReportLastError(status, name);
    return 0;
  }
  // The text reader is given no size and relies on the NUL that ReadWholeFile puts after the last
  // byte.
  int ok = format == MDLFILE_FORMAT_BINARY ? MDLFileReadBinary(buffer, size, mdldata, status)
                                           : MDLFileReadText((const char*)buffer, mdldata, status);
  YMemFree(buffer, __FILE__, __LINE__, 0);
  return ok;
}

int DispatchSection(uint32_t tag, const void* data, uint32_t size, uint32_t bytesAfter, MDLDATA* mdldata,
                    CStatus* status) {
  const MDLSECTIONDEF* section = MDLFileSectionByTag(tag);
  if (!section || !section->readBinary) {
    // A warning and success: a file with sections this table does not know still loads, without
    // their content.
    status->Append(1, "Warning: Unknown section tag found. Skipping section.\n");
    return 1;
  }
  CMDLBuffer in(data, size);
  // Must be set before the reader runs, because the reader caps its reservations with it.
  s_readBytesLeft = bytesAfter;
  if (!section->readBinary(in, size, mdldata, status))
    return 0;
  // A reader that stops early has misread the layout, so leftover bytes fail the whole read and
  // are not dropped quietly.
  if (in.Bytes() || !in.IsValid()) {
    status->Append(3, "Error: Section '%c%c%c%c' was not read to its end.\n", TagChar(tag, 0), TagChar(tag, 1),
                   TagChar(tag, 2), TagChar(tag, 3));
    return 0;
  }
  return 1;
}

// A short write counts as a failure, as does an error from the call. Size 0 succeeds without
// touching the file.
int WriteAll(OSHANDLE file, const uint8_t* data, size_t size) {
  while (size) {
    uint32_t chunk   = size > COPY_CHUNK ? (uint32_t)COPY_CHUNK : (uint32_t)size;
    uint32_t written = 0;
    if (!OsWriteFile(file, data, chunk, &written) || written != chunk)
      return 0;
    data += chunk;
    size -= chunk;
  }
  return 1;
}

// Line feeds become carriage return and line feed on disk.
int WriteCrlf(OSHANDLE file, const uint8_t* data, size_t size) {
  uint8_t* staging = (uint8_t*)YMemAlloc(2 * COPY_CHUNK, __FILE__, __LINE__, 0);
  size_t   used    = 0;
  int      ok      = 1;
  for (size_t i = 0; i < size && ok; ++i) {
    // The data must hold bare line feeds: a carriage return already before one is copied too, and
    // would end up doubled.
    if (data[i] == '\n')
      staging[used++] = '\r';
    staging[used++] = data[i];
    // One pass adds at most two bytes. Flushing at 131070 of 131072 means a pass starts with at
    // most 131069 used and ends with at most 131071, so the buffer cannot overflow.
    if (used >= 2 * COPY_CHUNK - 2) {
      ok   = WriteAll(file, staging, used);
      used = 0;
    }
  }
  ok = ok && WriteAll(file, staging, used);
  YMemFree(staging, __FILE__, __LINE__, 0);
  return ok;
}

// A temporary file beside the target replaces it only once it is whole: a failed write leaves
// the old file as it was.
int WriteFileReplacing(const char* path, const uint8_t* data, size_t size, bool crlf, CStatus* status) {
  char temp[OS_MAX_PATH];
  // The process id and the serial keep writers apart: "a.mdx" may become "a.mdx.100.1.tmp". A
  // result that fills the buffer may have been cut, so it is refused before any file is made.
  if (YStrPrintf(temp, sizeof temp, "%s.%u.%u.tmp", path, (unsigned)getpid(), (unsigned)++s_tempSerial) >=
      sizeof temp - 1) {
    YErrSetLastError(YErrFromErrno(ENAMETOOLONG));
    ReportOsError(status, path);
    return 0;
  }
  // Creating only a new file means a leftover with the same name gives an error and is not
  // overwritten.
  OSHANDLE file = OsCreateFile(temp, OS_GENERIC_WRITE, 0, OS_CREATE_NEW, OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE) {
    ReportOsError(status, path);
    return 0;
  }
  int ok = crlf ? WriteCrlf(file, data, size) : WriteAll(file, data, size);
  // The data are flushed before the move, so the target name is not given to content the system
  // has yet to accept.
  ok     = ok && OsFlushFile(file);
  uint32_t error = ok ? 0 : YErrGetLastError();
  // The file is closed whether or not the write worked, but a close error is kept only when
  // nothing failed earlier, so the first cause is the one reported.
  if (!OsCloseFile(file) && ok) {
    ok    = 0;
    error = YErrGetLastError();
  }
  // Comes after the close, when the handle no longer holds the file and every earlier step has
  // succeeded.
  if (ok && !OsMoveFileEx(temp, path, OS_MOVEFILE_REPLACE_EXISTING)) {
    ok    = 0;
    error = YErrGetLastError();
  }
  if (ok)
    return 1;
  OsDeleteFile(temp);
  // Deleting the temporary file may change the last error, and ReportOsError reads it, so the
  // saved one is restored in between.
  YErrSetLastError(error);
  ReportOsError(status, path);
  return 0;
}

}  // namespace

// ---- section lookup --------------------------------------------------------------------------

const MDLSECTIONDEF* MDLFileSectionByTag(uint32_t tag) {
  for (const MDLSECTIONDEF& section : g_mdlSections)
    if (section.tag == tag)
      return &section;
  return nullptr;
}

const MDLSECTIONDEF* MDLFileSectionByKeyword(int32_t keyword) {
  // The table has room for one keyword per section, so the second name is mapped to the first
  // before the search.
  if (keyword == MDLTOK_COLLISIONSHAPE)
    keyword = MDLTOK_HITTESTSHAPE;
  for (const MDLSECTIONDEF& section : g_mdlSections)
    if (section.keyword == keyword)
      return &section;
  return nullptr;
}

// Hands out the status as it is, without clearing it, so messages of the last call that used it
// can still be read.
CStatus* MDLFileDefaultStatus() {
  return &s_defaultStatus;
}

// Meaningful only inside a binary section reader, on the thread that runs it; afterwards it keeps
// the value of the last section dispatched.
uint32_t MDLFileReadBytesLeft() {
  return s_readBytesLeft;
}

void MDLReportOverrun(CStatus* status, const char* name) {
  MDLReport(status, MDL_NOLINE, MDLMSG_OVERRAN, name);
}

void MDLReportStatus(CStatus* status, int32_t severity, const char* message) {
  // The message goes through "%s" so that a percent sign in it is not taken as a format.
  status->Append(severity, "%s", message);
}

// Keeps a damaged count from reserving huge storage: a count of 1000 with 120 bytes left and
// elements of at least 12 bytes gives 10. The result is only a reservation, so the reader must
// still check each element against the input.
uint32_t MDLReserveCap(int64_t count, uint64_t bytesLeft, uint32_t minElementBytes) {
  if (count <= 0 || !minElementBytes)
    return 0;
  uint64_t cap = bytesLeft / minElementBytes;
  return (uint32_t)((uint64_t)count < cap ? (uint64_t)count : cap);
}

// ---- life and formats ------------------------------------------------------------------------

void MDLFileInitialize() {
  MDLFileInitTokenTexts();
}

void MDLFileDestroy() {
  // Drops pending messages only; the default format and the open flags keep their values.
  s_defaultStatus.Clear();
}

int32_t MDLFileGetFormat(const char* path) {
  YPARAMCHECK(path, "path");
  const char* dot = YStrRChr(path, '.');
  // The text from the last dot must be exactly four characters: "Unit.MDX" passes, while
  // "unit.mdx2" and "dir.mdl/unit" fall back to the default.
  if (!dot || strlen(dot) != 4 || YStrCmpI(dot, ".md", 3))
    return s_defaultFormat;
  switch (dot[3]) {
    case 'l': case 'L': return MDLFILE_FORMAT_TEXT;
    case 'x': case 'X': return MDLFILE_FORMAT_BINARY;
  }
  return s_defaultFormat;
}

// Expects the dot as well, as in ".mdl". A text that is not recognised leaves the default
// unchanged, because MDLFileGetFormat then returns the current one.
void MDLFileSetDefaultFormat(const char* extension) {
  YPARAMCHECK(extension, "extension");
  s_defaultFormat = MDLFileGetFormat(extension);
}

void MDLFileSetOpenFlags(uint32_t flags) {
  s_openFlags = flags;
}

// ---- reading ---------------------------------------------------------------------------------

int MDLFileRead(const char* path, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(path && YStrLen(path), "path && YStrLen(path)");
  YPARAMCHECK(mdldata, "mdldata");
  status = StatusOrDefault(status);
  if (ReadInto(path, mdldata, status))
    return 1;
  // The path takes the highest severity already reported, so naming the file does not make the
  // failure look better or worse.
  status->Add(status->GetMaxSeverity(), "%s\n", path);
  return 0;
}

int MDLFileReadBinary(const void* data, uint32_t size, MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(data || !size, "data || !size");
  YPARAMCHECK(mdldata, "mdldata");
  status = StatusOrDefault(status);
  CMDLBuffer in(data, size);
  uint32_t         magic = 0;
  if (!MDLGet(in, magic) || magic != MDLTag("MDLX")) {
    status->Append(3, "File is not a binary model file.\n");
    return 0;
  }
  // Follows the buffer's read position by hand and must move with each take from it. At 64 bits,
  // adding a header or a length cannot wrap.
  uint64_t pos = MDLFILE_MAGIC_SIZE;
  uint32_t prevTag = 0, prevOffset = 0;
  while (pos < size && size - pos >= MDLFILE_SECTION_HEADER) {
    uint32_t tag = 0, length = 0;
    in.Get(tag);
    in.Get(length);
    pos += MDLFILE_SECTION_HEADER;
    // An empty section is passed over without a table lookup, so even an unknown tag gives no
    // warning here.
    if (length) {
      // Compared with what remains after the header: in a file of 100 bytes the first header moves
      // pos from 4 to 12, so a length of 88 is accepted and 89 is refused.
      if (length > size - pos) {
        status->Append(3, "Section length was greater than bytes remaining in file.\n");
        status->Append(3, "Section failed after section '%c%c%c%c' starting at offset %u\n", TagChar(prevTag, 0),
                       TagChar(prevTag, 1), TagChar(prevTag, 2), TagChar(prevTag, 3), prevOffset);
        return 0;
      }
      // Also moves the buffer past the body, so the next header is read from the right place
      // whatever the reader does with its own buffer.
      const void* section = in.GetDataInSitu(length);
      if (!DispatchSection(tag, section, length, (uint32_t)(size - pos - length), mdldata, status))
        return 0;
      pos += length;
    }
    prevTag    = tag;
    // The end of this section is the start of the next, which is the offset the length error
    // reports.
    prevOffset = (uint32_t)pos;
  }
  // Headers that do not fit the rest: 1 to 7 bytes after the last section.
  if (pos != size) {
    status->Append(3, "MDLFile overran total file size.\n");
    return 0;
  }
  // Runs once after the walk, since nodes come from several sections and the ids can be checked
  // only when they have all been read.
  return MDLFileCheckObjectIds(mdldata, status);
}

// ---- writing ---------------------------------------------------------------------------------

int MDLFileWriteBinaryTo(const MDLDATA* mdldata, CMsgBuffer& out, CStatus* status) {
  // Ids are read back as the order the nodes come in: any other id would make parents, pivots
  // and matrices name other nodes. A model taking its animation from a file keeps few nodes and
  // numbers them itself.
  if (!MDLFileCheckTextures(mdldata, status))
    return 0;
  // The mesh is checked only when it has vertices; a model without one passes.
  const char* mesh = mdldata->collision.vertices.Count() ? MDLFileCheckCollision(mdldata->collision) : nullptr;
  if (mesh) {
    status->Append(3, "Error: The collision mesh cannot be written: %s", mesh);
    return 0;
  }
  const MDLGENOBJECT* node = nullptr;
  uint32_t            rank = 0;
  if (!mdldata->model.animationFile[0] && !MDLFileObjectIdsInWriteOrder(mdldata, &node, &rank)) {
    status->Append(3, "Error: Node \"%s\" has object id %u but would be written as node %u.\n", node->name,
                   node->objectId, rank);
    return 0;
  }
  // The checks above come before the first byte, so a model they refuse leaves the buffer
  // untouched.
  out.Put(MDLTag("MDLX"));
  for (const MDLSECTIONDEF& section : g_mdlSections)
    if (section.writeBinary && !section.writeBinary(mdldata, out))
      return 0;
  return 1;
}

int MDLFileWriteTextTo(const MDLDATA* mdldata, CMDLTextBuffer& out, CStatus* status) {
  if (!MDLFileCheckTextures(mdldata, status) || !MDLFileWriteTextHeader(mdldata, out))
    return 0;
  // The order array holds indexes into the table, so inserting or moving a table row means
  // renumbering it too.
  for (uint8_t index : g_mdlTextOrder) {
    const MDLSECTIONDEF& section = g_mdlSections[index];
    if (section.writeText && !section.writeText(mdldata, out))
      return 0;
  }
  // Values without a text form are noted by the buffer while the writers run, so this can be asked
  // only after the last one.
  if (out.Refused()) {
    status->Append(3, "Error: %s cannot be written in text form\n", out.RefusedText());
    return 0;
  }
  return 1;
}

int MDLFileWrite(const char* path, const MDLDATA* mdldata, CStatus* status) {
  YPARAMCHECK(path, "path");
  YPARAMCHECK(path[0], "path[0]");
  YPARAMCHECK(mdldata, "mdldata");
  status = StatusOrDefault(status);
  // The form follows the path's extension alone; the format the model was read from plays no part.
  if (MDLFileGetFormat(path) == MDLFILE_FORMAT_BINARY) {
    CMDLBuffer out;
    return MDLFileWriteBinaryTo(mdldata, out, status) &&
           WriteFileReplacing(path, out.Data(), out.WritePos(), false, status);
  }
  CMDLTextBuffer out;
  if (!MDLFileWriteTextTo(mdldata, out, status))
    return 0;
  // The text is built with bare line feeds, so the flag asks for them to be expanded on the way to
  // disk.
  return WriteFileReplacing(path, (const uint8_t*)out.Data(), out.Size(), true, status);
}

// ---- binary images ---------------------------------------------------------------------------

void* MDLFileLoadBinary(const char* path, uint32_t* size, CStatus* status) {
  YPARAMCHECK(path, "path");
  YPARAMCHECK(size, "size");
  status = StatusOrDefault(status);
  if (strlen(path) >= MDLFILE_MAX_PATH) {
    status->Append(3, "%s: %s\n", path, "path too long");
    return nullptr;
  }
  char name[MDLFILE_MAX_PATH];
  // A copy, because ReadWholeFile rewrites the name it is given; messages below still show the
  // caller's path.
  YStrCopy(name, path, sizeof name);
  uint32_t bytes  = 0;
  uint8_t* buffer = ReadWholeFile(name, &bytes);
  if (!buffer) {
    ReportLastError(status, path);
    return nullptr;
  }
  // The size is tested first, so a file shorter than the magic is not compared.
  if (bytes < MDLFILE_MAGIC_SIZE || memcmp(buffer, "MDLX", MDLFILE_MAGIC_SIZE)) {
    YMemFree(buffer, __FILE__, __LINE__, 0);
    status->Append(3, "%s\nFile is not a binary model file.\n", path);
    return nullptr;
  }
  *size = bytes - MDLFILE_MAGIC_SIZE;
  // Points 4 bytes into the allocation, so it must be released with MDLFileFreeBinary and not with
  // YMemFree. A file of 100 bytes gives a size of 96.
  return buffer + MDLFILE_MAGIC_SIZE;
}

// Steps back over the magic to the address that was allocated, so it takes only pointers from
// MDLFileLoadBinary, or null.
void MDLFileFreeBinary(void* image) {
  if (image)
    YMemFree((uint8_t*)image - MDLFILE_MAGIC_SIZE, __FILE__, __LINE__, 0);
}

const void* MDLFileFindSection(const void* fileData, uint32_t size, uint32_t tag) {
  YPARAMCHECK(fileData, "fileData");
  const uint8_t* image = (const uint8_t*)fileData;
  // 64-bit positions: a size near 2^32 cannot wrap the walk back onto itself.
  for (uint64_t pos = 0; pos < size;) {
    if (size - pos < MDLFILE_SECTION_HEADER)
      return nullptr;
    uint32_t found = 0, length = 0;
    // Copied byte by byte because a section of odd length leaves the next header unaligned.
    memcpy(&found, image + pos, 4);
    memcpy(&length, image + pos + 4, 4);
    // Tested before the tag, so a match is returned only if its data fit. The subtraction cannot
    // go below zero, as the header was found to fit just above.
    if (length > size - pos - MDLFILE_SECTION_HEADER)
      return nullptr;
    if (found == tag)
      return image + pos + 4;
    // A section at 0 with 20 bytes of data puts the next header at 28.
    pos += MDLFILE_SECTION_HEADER + (uint64_t)length;
  }
  return nullptr;
}

int MDLFileWriteBinaryImage(const char* path, const void* image, uint32_t size) {
  YPARAMCHECK(path, "path");
  YPARAMCHECK(image, "image");
  // The magic is read from the 4 bytes before image, so the pointer must come from
  // MDLFileLoadBinary. The extension of path is not looked at, and failures go to the library's
  // own status.
  return WriteFileReplacing(path, (const uint8_t*)image - MDLFILE_MAGIC_SIZE, (size_t)size + MDLFILE_MAGIC_SIZE,
                            false, StatusOrDefault(nullptr));
}
