// The map table and low-detail readers.
#include "WorldClient/MapLoad.h"

#include "Common/MapDefs.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/WorldInt.h"
#include "YErr.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t TOKEN(char a, char b, char c, char d) {
  return (uint32_t)a << 24 | (uint32_t)b << 16 | (uint32_t)c << 8 | (uint32_t)d;
}
constexpr uint32_t kMVER = TOKEN('M', 'V', 'E', 'R');
constexpr uint32_t kMPHD = TOKEN('M', 'P', 'H', 'D');
constexpr uint32_t kMAIN = TOKEN('M', 'A', 'I', 'N');
constexpr uint32_t kMDNM = TOKEN('M', 'D', 'N', 'M');
constexpr uint32_t kMONM = TOKEN('M', 'O', 'N', 'M');
constexpr uint32_t kMODF = TOKEN('M', 'O', 'D', 'F');
constexpr uint32_t kMAOF = TOKEN('M', 'A', 'O', 'F');
constexpr uint32_t kMARE = TOKEN('M', 'A', 'R', 'E');

constexpr uint32_t kMainBytes     = 64 * 64 * 16;
constexpr uint32_t kMaofBytes     = 64 * 64 * 4;
constexpr uint32_t kMareBytes     = MAP_LOWDETAIL_HEIGHTS * 2;
constexpr uint32_t kLowDetailVersion = 0x12;

struct SIffChunk {
  uint32_t token;
  uint32_t size;
};

// A name block kept whole with one extra zero byte, and the start of every name found in it.
struct CNameBlock {
  char*                  data = nullptr;
  uint32_t               size = 0;
  TYFixedArray<uint32_t> offsets;            // no more entries than the block has bytes
  uint32_t               found = 0;          // entries filled

  void Free() {
    if (data)
      YMemFree(data, "MapNameBlock", YERR_KIND_TYPE, 0);
    data  = nullptr;
    size  = 0;
    found = 0;
    offsets.Clear();
  }
};

YCritSect         s_fileLock;
SMMapHeader       s_header;
uint32_t          s_version;
uint32_t          s_fileSize;
char              s_tableName[260];
char              s_lowName[260];
const char*       s_reportName = "";
CNameBlock        s_doodadNames;
CNameBlock        s_mapObjNames;
bool              s_hasMapObj;
SMMapObjDef       s_mapObj;
CMapAreaLow*      s_areaLow[64 * 64];

// ---- reading -------------------------------------------------------------------------------------------
uint32_t FilePos(FILE2REC* file) { return YFileSetFilePointer(file, 0, nullptr, YFILE_CURRENT); }

bool ReadExact(FILE2REC* file, void* buffer, uint32_t count) {
  uint32_t got = 0;
  return YFileReadFile(file, buffer, count, &got, nullptr) && got == count;
}

bool ReadHeader(FILE2REC* file, SIffChunk* chunk) { return ReadExact(file, chunk, sizeof(*chunk)); }

// Whether count bytes from the file's position lie within the file.
bool Fits(FILE2REC* file, uint64_t count, uint32_t fileSize) { return (uint64_t)FilePos(file) + count <= fileSize; }

void Malformed(const char* field, int32_t area = -1) {
  MapReportMalformed(__FILE__, __LINE__, s_reportName, area, field);
}

// A header chunk whose tag must match and whose fixed amount of data must be in the file.
bool ReadFixed(FILE2REC* file, uint32_t token, const char* tagText, const char* field, void* data, uint32_t bytes) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk)) {
    Malformed(field);
    return false;
  }
  WORLD_ASSERT(chunk.token == token, tagText);
  if (chunk.token != token)
    return false;
  if (!Fits(file, bytes, s_fileSize) || !ReadExact(file, data, bytes)) {
    Malformed(field);
    return false;
  }
  return true;
}

// Reads a name block and finds its names. Names past the header's count are ignored with one
// warning; a last name without its zero byte ends at the block's end.
bool ReadNames(FILE2REC* file, uint32_t token, const char* tagText, const char* tag, uint32_t count,
               CNameBlock* block) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk)) {
    Malformed(tag);
    return false;
  }
  WORLD_ASSERT(chunk.token == token, tagText);
  if (chunk.token != token)
    return false;
  if (chunk.size == 0)
    return true;
  if (!Fits(file, chunk.size, s_fileSize)) {
    Malformed(tag);
    return false;
  }
  block->data = static_cast<char*>(YMemAlloc((size_t)chunk.size + 1, "MapNameBlock", YERR_KIND_TYPE, YMEM_ZEROFILL));
  block->size = chunk.size;
  block->offsets.SetCount(count < chunk.size ? count : chunk.size);
  if (!ReadExact(file, block->data, chunk.size)) {
    Malformed(tag);
    return false;
  }
  uint32_t surplus = 0;
  for (uint32_t pos = 0; pos < block->size;) {
    if (block->found < block->offsets.Count())
      block->offsets[block->found++] = pos;
    else
      ++surplus;
    const void* end = std::memchr(block->data + pos, 0, block->size - pos);
    pos = end ? (uint32_t)(static_cast<const char*>(end) - block->data) + 1 : block->size;
  }
  if (surplus)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "%s: %u names in '%s' beyond the header's %u are ignored",
                     s_reportName, surplus, tag, count);
  return true;
}

// Copies the area entries; a nonzero entry must lie within the file.
bool TakeAreaEntries(const uint8_t* main) {
  for (uint32_t i = 0; i < 64 * 64; ++i) {
    SMAreaInfo& info = CMap::areaInfo[i];
    std::memcpy(&info.offset, main + i * 16, 4);
    std::memcpy(&info.size, main + i * 16 + 4, 4);
    info.flags       = 0;
    info.asyncObject = nullptr;
    if (info.offset && (uint64_t)info.offset + info.size > s_fileSize) {
      Malformed("MAIN offset and size", (int32_t)i);
      return false;
    }
  }
  return true;
}

bool ReadOptionalMapObj(FILE2REC* file) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk) || chunk.token != kMODF)
    return true;
  if (!Fits(file, sizeof(SMMapObjDef), s_fileSize) || !ReadExact(file, &s_mapObj, sizeof(SMMapObjDef))) {
    Malformed("MODF");
    return false;
  }
  s_hasMapObj = true;
  return true;
}

bool ReadTableLocked(FILE2REC* file) {
  YFileSetFilePointer(file, 0, nullptr, YFILE_BEGIN);
  if (!ReadFixed(file, kMVER, "iffChunk.token=='MVER'", "MVER", &s_version, 4) ||
      !ReadFixed(file, kMPHD, "iffChunk.token=='MPHD'", "MPHD", &s_header, sizeof(s_header)))
    return false;
  uint8_t* main = static_cast<uint8_t*>(YMemAlloc(kMainBytes, "MapMAIN", YERR_KIND_TYPE, 0));
  bool     ok   = ReadFixed(file, kMAIN, "iffChunk.token=='MAIN'", "MAIN", main, kMainBytes) && TakeAreaEntries(main);
  YMemFree(main, "MapMAIN", YERR_KIND_TYPE, 0);
  return ok && ReadNames(file, kMDNM, "iffChunk.token=='MDNM'", "MDNM", s_header.nDoodadNames, &s_doodadNames) &&
         ReadNames(file, kMONM, "iffChunk.token=='MONM'", "MONM", s_header.nMapObjNames, &s_mapObjNames) &&
         ReadOptionalMapObj(file);
}

const char* Name(const CNameBlock& block, uint32_t index, const char* field) {
  if (index >= block.found) {
    s_reportName = s_tableName;
    Malformed(field);
    return nullptr;
  }
  return block.data + block.offsets[index];
}

// ---- low detail ------------------------------------------------------------------------------------------
CMapAreaLow* NewAreaLow(uint32_t index, const int16_t* heights) {
  void* block = YMemAlloc(sizeof(CMapAreaLow), "CMapAreaLow", YERR_KIND_TYPE, YMEM_ZEROFILL);
  WORLD_ASSERT(block, "mapAreaLow");
  if (!block)
    return nullptr;
  CMapAreaLow* low = new (block) CMapAreaLow();
  float        lo = heights[0], hi = heights[0];
  for (uint32_t i = 0; i < MAP_LOWDETAIL_HEIGHTS; ++i) {
    float h         = heights[i];
    low->heights[i] = h;
    lo              = h < lo ? h : lo;
    hi              = h > hi ? h : hi;
  }
  float x = MAP_CENTER - (float)(index / 64) * MAP_AREA_SIZE;
  float y = MAP_CENTER - (float)(index % 64) * MAP_AREA_SIZE;
  low->bbox         = NQuillan::CAaBox(NQuillan::C3Vector(x - MAP_AREA_SIZE, y - MAP_AREA_SIZE, lo),
                                       NQuillan::C3Vector(x, y, hi));
  low->sphereCenter = (low->bbox.min + low->bbox.max) * 0.5f;
  low->sphereRadius = (low->bbox.max - low->sphereCenter).Mag();
  low->origin       = NQuillan::C3Vector(x, y, 0.0f);
  return low;
}

bool ReadLowDetailArea(FILE2REC* file, uint32_t index, uint32_t offset, uint32_t fileSize) {
  if ((uint64_t)offset + sizeof(SIffChunk) + kMareBytes > fileSize) {
    Malformed("MARE", (int32_t)index);
    return false;
  }
  YFileSetFilePointer(file, (int32_t)offset, nullptr, YFILE_BEGIN);
  SIffChunk chunk = {};
  int16_t   heights[MAP_LOWDETAIL_HEIGHTS];
  if (!ReadHeader(file, &chunk)) {
    Malformed("MARE", (int32_t)index);
    return false;
  }
  WORLD_ASSERT(chunk.token == kMARE, "iffChunk.token == 'MARE'");
  if (chunk.token != kMARE)
    return false;
  if (!ReadExact(file, heights, kMareBytes)) {
    Malformed("MARE", (int32_t)index);
    return false;
  }
  s_areaLow[index] = NewAreaLow(index, heights);
  return s_areaLow[index] != nullptr;
}

bool ReadLowDetailFile(FILE2REC* file) {
  uint32_t  fileSize = YFileGetFileSize(file, nullptr);
  SIffChunk chunk    = {};
  uint32_t  version  = 0;
  if (!ReadHeader(file, &chunk)) {
    Malformed("MVER");
    return false;
  }
  WORLD_ASSERT(chunk.token == kMVER, "iffChunk.token == 'MVER'");
  if (chunk.token != kMVER)
    return false;
  if (!ReadExact(file, &version, 4)) {
    Malformed("MVER");
    return false;
  }
  WORLD_ASSERT(version == kLowDetailVersion, "version == 0x0012");
  if (version != kLowDetailVersion)
    return false;
  if (!ReadHeader(file, &chunk)) {
    Malformed("MAOF");
    return false;
  }
  WORLD_ASSERT(chunk.token == kMAOF, "iffChunk.token=='MAOF'");
  if (chunk.token != kMAOF)
    return false;
  uint32_t* offsets = static_cast<uint32_t*>(YMemAlloc(kMaofBytes, "MapMAOF", YERR_KIND_TYPE, 0));
  bool      ok      = Fits(file, kMaofBytes, fileSize) && ReadExact(file, offsets, kMaofBytes);
  if (!ok)
    Malformed("MAOF");
  for (uint32_t i = 0; ok && i < 64 * 64; ++i)
    if (offsets[i])
      ok = ReadLowDetailArea(file, i, offsets[i], fileSize);
  YMemFree(offsets, "MapMAOF", YERR_KIND_TYPE, 0);
  return ok;
}

}  // namespace

// ---- the map table ---------------------------------------------------------------------------------
bool MapReadTable(FILE2REC* file) {
  TYLockGuard<YCritSect> guard(s_fileLock);
  MapFreeTable();
  s_tableName[0] = 0;
  YFileGetFileName(file, s_tableName, sizeof(s_tableName));
  s_reportName = s_tableName;
  s_fileSize = YFileGetFileSize(file, nullptr);
  return ReadTableLocked(file);
}

void MapFreeTable() {
  s_doodadNames.Free();
  s_mapObjNames.Free();
  s_hasMapObj = false;
  s_version   = 0;
  std::memset(&s_header, 0, sizeof(s_header));
}

const SMMapHeader& MapGetHeader() { return s_header; }
uint32_t MapGetVersion() { return s_version; }

bool MapGetGlobalMapObjDef(SMMapObjDef* placement) {
  if (s_hasMapObj && placement)
    *placement = s_mapObj;
  return s_hasMapObj;
}

const char* MapGetDoodadName(uint32_t index) { return Name(s_doodadNames, index, "MDNM name index"); }
const char* MapGetMapObjName(uint32_t index) { return Name(s_mapObjNames, index, "MONM name index"); }
uint32_t    MapGetDoodadNameCount() { return s_doodadNames.offsets.Count(); }
uint32_t    MapGetMapObjNameCount() { return s_mapObjNames.offsets.Count(); }
uint32_t    MapGetTableFileSize() { return s_fileSize; }
const char* MapGetTableFileName() { return s_tableName; }
YCritSect&  MapFileLock() { return s_fileLock; }

// ---- the low-detail heights ------------------------------------------------------------------------
bool MapReadLowDetail(const char* mapDir, const char* mapName) {
  MapFreeLowDetail();
  char path[260];
  if (YStrPrintf(path, sizeof(path), "%s\\%s.qdl", mapDir, mapName) >= sizeof(path) - 1)
    return true;
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(path, &file) || !file)
    return true;
  YStrPrintf(s_lowName, sizeof(s_lowName), "%s", path);
  s_reportName = s_lowName;
  bool ok = ReadLowDetailFile(file);
  YFileCloseFile(file);
  return ok;
}

void MapFreeLowDetail() {
  for (CMapAreaLow*& low : s_areaLow) {
    if (!low)
      continue;
    low->~CMapAreaLow();   // leaves any list it is in
    YMemFree(low, "CMapAreaLow", YERR_KIND_TYPE, 0);
    low = nullptr;
  }
}

CMapAreaLow* MapLowDetailArea(uint32_t row, uint32_t column) {
  return row < 64 && column < 64 ? s_areaLow[row * 64 + column] : nullptr;
}

CMapAreaLow** MapLowDetailTable() { return s_areaLow; }

// ---- reports -----------------------------------------------------------------------------------------
void MapReportMalformed(const char* source, int line, const char* fileName, int32_t area, const char* field) {
  if (area >= 0)
    YErrReportErrorFmt(YERR_ASSERTION, source, line, 0, 1, "Malformed map file %s: area %d: %s", fileName, (int)area,
                       field);
  else
    YErrReportErrorFmt(YERR_ASSERTION, source, line, 0, 1, "Malformed map file %s: %s", fileName, field);
}
