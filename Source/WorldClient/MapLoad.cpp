// The map table and low-detail readers.
#include "WorldClient/MapLoad.h"

#include "Common/MapDefs.h"
#include "Os/OsCpu.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "YErr.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"

#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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
// The file's 'MAIN' and 'MAOF' tables as read, when the reader's window does not hold them, before
// their entries are taken.
uint8_t           s_mainBytes[kMainBytes];
uint8_t           s_maofBytes[kMaofBytes];
uint16_t          s_areaLowFilled[64 * 64];   // the indices of s_areaLow that hold a record
uint32_t          s_areaLowCount;
bool              s_areaLowHanded;            // MapLowDetailTable gave the table out for writing

// ---- reading -------------------------------------------------------------------------------------------
// Reads a file through a window with the position kept here, so that the many small chunk
// headers cost one system call per window (a read at its offset: no seek). The window
// holds a table's fixed header (MVER, MPHD and the 64 KB MAIN) and a whole low-detail file of
// the usual size in one fill; a fill that stops inside the file ends at a page boundary, so the
// stream below reads whole pages instead of topping up a partial one with a call of its own.
constexpr uint32_t kWindowBytes = 68 * 1024;
constexpr uint32_t kPageBytes   = 4096;

class CChunkReader {
public:
  CChunkReader(FILE2REC* file, uint32_t size) : m_file(file), m_size(size) {}

  uint32_t Pos() const { return m_pos; }
  // Whether the window holds every byte of the file, so that no read fills it again.
  bool     HoldsAll() const { return m_winPos == 0 && m_winLen == m_size; }
  uint32_t Size() const { return m_size; }
  void     Seek(uint32_t pos) { m_pos = pos; }
  // The next count bytes where they lie in the window, or read into buffer when they do not; null
  // when the file ends first.
  const uint8_t* View(void* buffer, uint32_t count) {
    if (m_pos >= m_winPos && (uint64_t)m_pos + count <= (uint64_t)m_winPos + m_winLen) {
      const uint8_t* at = m_window + (m_pos - m_winPos);
      m_pos += count;
      return at;
    }
    return Read(buffer, count) ? static_cast<const uint8_t*>(buffer) : nullptr;
  }
  // False when the file ends first.
  bool     Read(void* out, uint32_t count) {
    uint8_t* to = static_cast<uint8_t*>(out);
    if ((uint64_t)m_pos + count > m_size)
      return false;
    while (count) {
      if (m_pos >= m_winPos && m_pos < m_winPos + m_winLen) {
        uint32_t n = m_winPos + m_winLen - m_pos < count ? m_winPos + m_winLen - m_pos : count;
        std::memcpy(to, m_window + (m_pos - m_winPos), n);
        to += n, m_pos += n, count -= n;
        continue;
      }
      if (count >= sizeof(m_window))
        return ReadFile(m_pos, to, count) && (m_pos += count, true);
      uint32_t fill = m_size - m_pos < sizeof(m_window) ? m_size - m_pos : (uint32_t)sizeof(m_window);
      uint32_t end  = (m_pos + fill) & ~(kPageBytes - 1);
      if (m_pos + fill < m_size && end > m_pos)
        fill = end - m_pos;
      m_winPos = m_pos, m_winLen = 0;
      if (!ReadFile(m_pos, m_window, fill))
        return false;
      m_winLen = fill;
    }
    return true;
  }

private:
  bool ReadFile(uint32_t at, void* out, uint32_t count) {
    uint32_t got = 0;
    return YFileReadFileAt(m_file, at, out, count, &got) && got == count;
  }

  FILE2REC* m_file;
  uint32_t  m_size;
  uint32_t  m_pos     = 0;
  uint32_t  m_winPos  = 0;
  uint32_t  m_winLen  = 0;
  uint8_t   m_window[kWindowBytes];
};

bool ReadExact(CChunkReader& file, void* buffer, uint32_t count) { return file.Read(buffer, count); }

bool ReadHeader(CChunkReader& file, SIffChunk* chunk) { return ReadExact(file, chunk, sizeof(*chunk)); }

// Whether count bytes from the reader's position lie within the file.
bool Fits(CChunkReader& file, uint64_t count) { return (uint64_t)file.Pos() + count <= file.Size(); }

void Malformed(const char* field, int32_t area = -1) {
  MapReportMalformed(__FILE__, __LINE__, s_reportName, area, field);
}

// A header chunk whose tag must match and whose fixed amount of data must be in the file: the
// data where the reader holds it (see CChunkReader::View), or null.
const uint8_t* ViewFixed(CChunkReader& file, uint32_t token, const char* tagText, const char* field, void* buffer,
                         uint32_t bytes) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk)) {
    Malformed(field);
    return nullptr;
  }
  YASSERTTEXT(chunk.token == token, tagText);
  if (chunk.token != token)
    return nullptr;
  const uint8_t* data = Fits(file, bytes) ? file.View(buffer, bytes) : nullptr;
  if (!data)
    Malformed(field);
  return data;
}

bool ReadFixed(CChunkReader& file, uint32_t token, const char* tagText, const char* field, void* data, uint32_t bytes) {
  const uint8_t* at = ViewFixed(file, token, tagText, field, data, bytes);
  if (at && at != data)
    std::memcpy(data, at, bytes);
  return at != nullptr;
}

// Reads a name block and finds its names. Names past the header's count are ignored with one
// warning; a last name without its zero byte ends at the block's end.
bool ReadNames(CChunkReader& file, uint32_t token, const char* tagText, const char* tag, uint32_t count,
               CNameBlock* block) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk)) {
    Malformed(tag);
    return false;
  }
  YASSERTTEXT(chunk.token == token, tagText);
  if (chunk.token != token)
    return false;
  if (chunk.size == 0)
    return true;
  if (!Fits(file, chunk.size)) {
    Malformed(tag);
    return false;
  }
  block->data = static_cast<char*>(YMemAlloc((size_t)chunk.size + 1, "MapNameBlock", YERR_KIND_TYPE, 0));
  block->data[chunk.size] = 0;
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

// Copies the area entries; a nonzero entry must lie within the file. Each entry is written as two
// stores: its offset and size with the flags (and the padding after them) zeroed, then the
// pointer.
static_assert(offsetof(SMAreaInfo, offset) == 0 && offsetof(SMAreaInfo, size) == 4 && offsetof(SMAreaInfo, flags) == 8 &&
                  offsetof(SMAreaInfo, asyncObject) == 16 && sizeof(SMAreaInfo) == 24,
              "an entry is its file words, the flags and the pointer");

bool s_wide = true;   // the AVX2 steps, where the processor has them

// The entries taken four at a step: the offset-and-size words of each pair, spread with zeros over
// three 32-byte stores. A step is checked before it is stored; the entry number of the first
// step holding an entry past the file is returned (4096 when there is none), and the plain loop
// takes that step and reports.
__attribute__((target("avx2"))) uint32_t TakeAreaEntriesAvx2(const uint8_t* main, SMAreaInfo* info, uint32_t fileSize) {
  const __m256i low   = _mm256_set1_epi64x(0xFFFFFFFFll);
  const __m256i limit = _mm256_set1_epi64x((long long)fileSize);
  const __m256i words = _mm256_set_epi64x(0, -1, 0, -1);   // the offset-and-size qwords of a load
  const __m256i keep0 = _mm256_set_epi64x(-1, 0, 0, -1);   // os0 . . os1
  const __m256i keep1 = _mm256_set_epi64x(0, -1, 0, 0);    // . . os2 .
  const __m256i keep2 = _mm256_set_epi64x(0, 0, -1, 0);    // . os3 . .
  for (uint32_t i = 0; i < 64 * 64; i += 4, main += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(main));        // os0 fx0 os1 fx1
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(main + 32));   // os2 fx2 os3 fx3
    // An entry is past the file when its offset is nonzero and offset + size exceeds the size.
    __m256i offA = _mm256_and_si256(a, low), offB = _mm256_and_si256(b, low);
    __m256i endA = _mm256_add_epi64(offA, _mm256_srli_epi64(a, 32));
    __m256i endB = _mm256_add_epi64(offB, _mm256_srli_epi64(b, 32));
    __m256i badA = _mm256_andnot_si256(_mm256_cmpeq_epi64(offA, _mm256_setzero_si256()), _mm256_cmpgt_epi64(endA, limit));
    __m256i badB = _mm256_andnot_si256(_mm256_cmpeq_epi64(offB, _mm256_setzero_si256()), _mm256_cmpgt_epi64(endB, limit));
    if (!_mm256_testz_si256(_mm256_or_si256(badA, badB), words))
      return i;
    __m256i* out = reinterpret_cast<__m256i*>(&info[i]);
    _mm256_storeu_si256(out, _mm256_and_si256(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 0, 0, 0)), keep0));
    _mm256_storeu_si256(out + 1, _mm256_and_si256(_mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 0, 0, 0)), keep1));
    _mm256_storeu_si256(out + 2, _mm256_and_si256(_mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 0, 2, 0)), keep2));
  }
  return 64 * 64;
}

bool TakeAreaEntries(const uint8_t* main) {
  const __m128i words = _mm_set_epi32(0, 0, -1, -1);
  SMAreaInfo*   info  = CMap::areaInfo;
  uint32_t      i     = s_wide && OsCpuHasAvx2() ? TakeAreaEntriesAvx2(main, info, s_fileSize) : 0;
  for (main += 16 * i; i < 64 * 64; ++i, main += 16) {
    __m128i entry = _mm_loadu_si128(reinterpret_cast<const __m128i*>(main));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&info[i]), _mm_and_si128(entry, words));
    info[i].asyncObject = nullptr;
    uint64_t offsetSize = (uint64_t)_mm_cvtsi128_si64(entry);
    uint32_t offset = (uint32_t)offsetSize, size = (uint32_t)(offsetSize >> 32);
    if (offset && (uint64_t)offset + size > s_fileSize) {
      Malformed("MAIN offset and size", (int32_t)i);
      return false;
    }
  }
  return true;
}

bool ReadOptionalMapObj(CChunkReader& file) {
  SIffChunk chunk = {};
  if (!ReadHeader(file, &chunk) || chunk.token != kMODF)
    return true;
  if (!Fits(file, sizeof(SMMapObjDef)) || !ReadExact(file, &s_mapObj, sizeof(SMMapObjDef))) {
    Malformed("MODF");
    return false;
  }
  s_hasMapObj = true;
  return true;
}

bool ReadTableLocked(CChunkReader& file) {
  if (!ReadFixed(file, kMVER, "iffChunk.token=='MVER'", "MVER", &s_version, 4) ||
      !ReadFixed(file, kMPHD, "iffChunk.token=='MPHD'", "MPHD", &s_header, sizeof(s_header)))
    return false;
  const uint8_t* main = ViewFixed(file, kMAIN, "iffChunk.token=='MAIN'", "MAIN", s_mainBytes, kMainBytes);
  bool           ok   = main && TakeAreaEntries(main);
  return ok && ReadNames(file, kMDNM, "iffChunk.token=='MDNM'", "MDNM", s_header.nDoodadNames, &s_doodadNames) &&
         ReadNames(file, kMONM, "iffChunk.token=='MONM'", "MONM", s_header.nMapObjNames, &s_mapObjNames) &&
         ReadOptionalMapObj(file);
}

void MapFreeLowDetailRecord(uint32_t index) {
  CMapAreaLow*& low = s_areaLow[index];
  if (!low)
    return;
  low->~CMapAreaLow();   // leaves any list it is in
  YMemFree(low, "CMapAreaLow", YERR_KIND_TYPE, 0);
  low = nullptr;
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
// The 545 heights (as they lie in the file, at any alignment) as floats with their least and
// greatest: eight at a time, or sixteen with AVX2.
__attribute__((target("avx2"))) uint32_t ConvertHeightsAvx2(const uint8_t* in, float* out, int16_t* lo, int16_t* hi) {
  __m256i  vl = _mm256_set1_epi16(*lo), vh = _mm256_set1_epi16(*hi);
  uint32_t i  = 0;
  for (; i + 16 <= MAP_LOWDETAIL_HEIGHTS; i += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
    vl        = _mm256_min_epi16(vl, v);
    vh        = _mm256_max_epi16(vh, v);
    _mm256_storeu_ps(out + i, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v))));
    _mm256_storeu_ps(out + i + 8, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1))));
  }
  alignas(32) int16_t ls[16], hs[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(ls), vl);
  _mm256_store_si256(reinterpret_cast<__m256i*>(hs), vh);
  for (uint32_t k = 0; k < 16; ++k) {
    *lo = ls[k] < *lo ? ls[k] : *lo;
    *hi = hs[k] > *hi ? hs[k] : *hi;
  }
  return i;
}

void ConvertHeights(const uint8_t* in, float* out, int16_t* lo, int16_t* hi) {
  uint32_t i = 0;
  int16_t  l, h;
  std::memcpy(&l, in, 2);
  h = l;
  if (s_wide && OsCpuHasAvx2()) {
    i = ConvertHeightsAvx2(in, out, &l, &h);
  } else {
#if defined(__SSE2__)
    __m128i vl = _mm_set1_epi16(l), vh = vl;
    for (; i + 8 <= MAP_LOWDETAIL_HEIGHTS; i += 8) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
      vl        = _mm_min_epi16(vl, v);
      vh        = _mm_max_epi16(vh, v);
      _mm_storeu_ps(out + i, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)));
      _mm_storeu_ps(out + i + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)));
    }
    alignas(16) int16_t ls[8], hs[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(ls), vl);
    _mm_store_si128(reinterpret_cast<__m128i*>(hs), vh);
    for (uint32_t k = 0; k < 8; ++k) {
      l = ls[k] < l ? ls[k] : l;
      h = hs[k] > h ? hs[k] : h;
    }
#endif
  }
  for (; i < MAP_LOWDETAIL_HEIGHTS; ++i) {
    int16_t v;
    std::memcpy(&v, in + 2 * i, 2);
    l      = v < l ? v : l;
    h      = v > h ? v : h;
    out[i] = v;
  }
  *lo = l, *hi = h;
}
// Every byte of a record is written below (no padding), so the block goes without the fill pattern.
static_assert(sizeof(CMapAreaLow) == sizeof(CMapAreaLow::bbox) + sizeof(CMapAreaLow::sphereCenter) +
                                       sizeof(CMapAreaLow::sphereRadius) + sizeof(CMapAreaLow::origin) +
                                       sizeof(CMapAreaLow::skip) + sizeof(CMapAreaLow::reserved) +
                                       sizeof(CMapAreaLow::heights) + sizeof(CMapAreaLow::sceneLink),
              "CMapAreaLow has padding");

CMapAreaLow* NewAreaLow(uint32_t index, const uint8_t* heights) {
  void* block = YMemAlloc(sizeof(CMapAreaLow), "CMapAreaLow", YERR_KIND_TYPE, YMEM_OVERWRITTEN);
  YASSERTTEXT(block, "mapAreaLow");
  if (!block)
    return nullptr;
  CMapAreaLow* low = new (block) CMapAreaLow;   // every member is set below
  int16_t      ilo, ihi;
  ConvertHeights(heights, low->heights, &ilo, &ihi);
  float lo = ilo, hi = ihi;
  float x = MAP_CENTER - (float)(index / 64) * MAP_AREA_SIZE;
  float y = MAP_CENTER - (float)(index % 64) * MAP_AREA_SIZE;
  low->bbox         = NQuillan::CAaBox(NQuillan::C3Vector(x - MAP_AREA_SIZE, y - MAP_AREA_SIZE, lo),
                                       NQuillan::C3Vector(x, y, hi));
  low->sphereCenter = (low->bbox.min + low->bbox.max) * 0.5f;
  low->sphereRadius = (low->bbox.max - low->sphereCenter).Mag();
  low->origin       = NQuillan::C3Vector(x, y, 0.0f);
  low->skip         = 0;
  low->reserved     = 0;
  return low;
}

bool ReadLowDetailArea(CChunkReader& file, uint32_t index, uint32_t offset) {
  if ((uint64_t)offset + sizeof(SIffChunk) + kMareBytes > file.Size()) {
    Malformed("MARE", (int32_t)index);
    return false;
  }
  // The chunk's header and heights in one read, where the reader's window holds them.
  uint8_t   buffer[sizeof(SIffChunk) + kMareBytes];
  SIffChunk chunk;
  file.Seek(offset);
  const uint8_t* mare = file.View(buffer, sizeof(buffer));
  if (!mare) {
    Malformed("MARE", (int32_t)index);
    return false;
  }
  std::memcpy(&chunk, mare, sizeof(chunk));
  YASSERTTEXT(chunk.token == kMARE, "iffChunk.token == 'MARE'");
  if (chunk.token != kMARE)
    return false;
  const uint8_t* heights = mare + sizeof(chunk);
  if (!s_areaLow[index])
    s_areaLowFilled[s_areaLowCount++] = (uint16_t)index;
  else
    MapFreeLowDetailRecord(index);
  s_areaLow[index] = NewAreaLow(index, heights);
  return s_areaLow[index] != nullptr;
}

uint32_t MaofEntry(const uint8_t* maof, uint32_t i) {
  uint32_t offset;
  std::memcpy(&offset, maof + 4 * i, 4);
  return offset;
}

// The first area at or after index i with a low-detail record in the 'MAOF' table (at any
// alignment), or 64 * 64. A file has records for the few areas of its map: the empty entries are
// passed sixteen at a time.
uint32_t NextLowDetailArea(const uint8_t* maof, uint32_t i) {
  for (; i % 16 && i < 64 * 64; ++i)
    if (MaofEntry(maof, i))
      return i;
#if defined(__SSE2__)
  for (; i < 64 * 64; i += 16) {
    const __m128i* at  = reinterpret_cast<const __m128i*>(maof + 4 * i);
    __m128i        any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                      _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xFFFF)
      break;
  }
#endif
  for (; i < 64 * 64; ++i)
    if (MaofEntry(maof, i))
      return i;
  return 64 * 64;
}

bool ReadLowDetailFile(CChunkReader& file) {
  SIffChunk chunk    = {};
  uint32_t  version  = 0;
  if (!ReadHeader(file, &chunk)) {
    Malformed("MVER");
    return false;
  }
  YASSERTTEXT(chunk.token == kMVER, "iffChunk.token == 'MVER'");
  if (chunk.token != kMVER)
    return false;
  if (!ReadExact(file, &version, 4)) {
    Malformed("MVER");
    return false;
  }
  YASSERTTEXT(version == kLowDetailVersion, "version == 0x0012");
  if (version != kLowDetailVersion)
    return false;
  if (!ReadHeader(file, &chunk)) {
    Malformed("MAOF");
    return false;
  }
  YASSERTTEXT(chunk.token == kMAOF, "iffChunk.token=='MAOF'");
  if (chunk.token != kMAOF)
    return false;
  // The table where the reader's window holds it, while the window holds the whole file (the
  // records' reads below would fill it again otherwise).
  const uint8_t* maof = Fits(file, kMaofBytes) ? file.View(s_maofBytes, kMaofBytes) : nullptr;
  if (!maof) {
    Malformed("MAOF");
    return false;
  }
  if (maof != s_maofBytes && !file.HoldsAll())
    maof = static_cast<const uint8_t*>(std::memcpy(s_maofBytes, maof, kMaofBytes));
  bool ok = true;
  for (uint32_t i = NextLowDetailArea(maof, 0); ok && i < 64 * 64; i = NextLowDetailArea(maof, i + 1))
    ok = ReadLowDetailArea(file, i, MaofEntry(maof, i));
  return ok;
}

}  // namespace

// ---- the map table ---------------------------------------------------------------------------------
void MapSetWideSteps(bool on) { s_wide = on; }
bool MapWideSteps() { return s_wide && OsCpuHasAvx2(); }

bool MapReadTable(FILE2REC* file) {
  TYLockGuard<YCritSect> guard(s_fileLock);
  MapFreeTable();
  s_tableName[0] = 0;
  YFileGetFileName(file, s_tableName, sizeof(s_tableName));
  s_reportName = s_tableName;
  s_fileSize = YFileGetFileSize(file, nullptr);
  CChunkReader reader(file, s_fileSize);
  return ReadTableLocked(reader);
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
  CChunkReader reader(file, YFileGetFileSize(file, nullptr));
  bool         ok = ReadLowDetailFile(reader);
  YFileCloseFile(file);
  return ok;
}

void MapFreeLowDetail() {
  for (uint32_t i = 0; i < s_areaLowCount; ++i)
    MapFreeLowDetailRecord(s_areaLowFilled[i]);
  s_areaLowCount = 0;
  // Entries a caller placed itself through MapLowDetailTable (tests) go the same way.
  if (s_areaLowHanded)
    for (CMapAreaLow*& low : s_areaLow)
      low = nullptr;
}

CMapAreaLow* MapLowDetailArea(uint32_t row, uint32_t column) {
  return row < 64 && column < 64 ? s_areaLow[row * 64 + column] : nullptr;
}

CMapAreaLow** MapLowDetailTable() {
  s_areaLowHanded = true;
  return s_areaLow;
}

// ---- reports -----------------------------------------------------------------------------------------
void MapReportMalformed(const char* source, int line, const char* fileName, int32_t area, const char* field) {
  if (area >= 0)
    YErrReportErrorFmt(YERR_ASSERTION, source, line, 0, 1, "Malformed map file %s: area %d: %s", fileName, (int)area,
                       field);
  else
    YErrReportErrorFmt(YERR_ASSERTION, source, line, 0, 1, "Malformed map file %s: %s", fileName, field);
}
