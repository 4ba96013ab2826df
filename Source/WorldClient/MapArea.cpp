// Areas: the read of an area record, synchronous or through the reader with four pooled buffers,
// its parse into the chunk table, textures and placements, and the purge of its contents.
#include "WorldClient/MapArea.h"

#include "WorldClient/DetailDoodad.h"

#include "Base/Handle.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapChunk.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapReadPool.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "YErr.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Turns an area record of the map table into a filled CMapArea and takes it apart again. Load
// reads the record either at once, into the pool's synchronous buffer, or through a queued read
// whose Complete callback passes the bytes on; both ways end in Parse. Parse checks the sub-chunks
// and chunk entries, opens the textures, copies the placements and finally enters the area in
// CMap::areaTable. It refuses all data while CMap::bActive is false. Purge cancels a pending read,
// frees the area's chunks and closes its textures. The read buffers are shared by all areas.
constexpr uint32_t TOKEN(char a, char b, char c, char d) {
  return (uint32_t)a << 24 | (uint32_t)b << 16 | (uint32_t)c << 8 | (uint32_t)d;
}
// The first letter lands in the high byte, giving 0x4D484452. Read32 on a little-endian machine
// therefore matches a tag stored in the file as the bytes R, D, H, M.
constexpr uint32_t kMHDR = TOKEN('M', 'H', 'D', 'R');
constexpr uint32_t kMCIN = TOKEN('M', 'C', 'I', 'N');
constexpr uint32_t kMTEX = TOKEN('M', 'T', 'E', 'X');
constexpr uint32_t kMDDF = TOKEN('M', 'D', 'D', 'F');
constexpr uint32_t kMODF = TOKEN('M', 'O', 'D', 'F');

constexpr uint32_t kBufferSize    = 0x28000;
constexpr uint32_t kBuffers       = 4;
constexpr uint32_t kChunkMaxSize  = 15000;
constexpr uint32_t kMcinBytes     = 256 * 16;
constexpr uint32_t kMhdrBytes     = 24;
constexpr uint32_t kNameMax       = 260;
const char* const  kSpecExt       = "_s";

void BadBuffer(void*) { YASSERTTEXT(false, "buffer"); }

TMapReadPool<kBuffers, kBufferSize> s_pool("MapAreaBuffer", BadBuffer);

// Only reports; the caller still has to give up by itself.
void Malformed(const CMapArea* area, const char* field) {
  MapReportMalformed(__FILE__, __LINE__, MapGetTableFileName(), (int32_t)area->index, field);
}

// Copies the bytes because a sub-chunk may start at an unaligned address.
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A sub-chunk at the 'MHDR' data start plus offset: its header and data within the record.
bool Locate(const CMapArea* area, const uint8_t* data, uint32_t size, uint32_t offset, uint32_t token,
            const char* tagText, const char* field, const uint8_t** chunkData, uint32_t* chunkSize) {
  // Offsets count from the end of the 8-byte 'MHDR' header: offset 24 puts the sub-chunk header at
  // 32 and its data at 40. The sum is 64-bit so that an offset such as 0xFFFFFFF8 cannot wrap
  // round to 0 and pass the range test.
  uint64_t at = 8ull + offset;
  if (at + 8 > size) {
    Malformed(area, field);
    return false;
  }
  YASSERTTEXT(Read32(data + at) == token, tagText);
  if (Read32(data + at) != token)
    return false;
  *chunkSize = Read32(data + at + 4);
  if (at + 8 + *chunkSize > size) {
    Malformed(area, field);
    return false;
  }
  *chunkData = data + at + 8;
  return true;
}

static_assert(offsetof(SMChunkInfo, offset) == 0 && offsetof(SMChunkInfo, size) == 4 &&
                  offsetof(SMChunkInfo, flags) == 8 && offsetof(SMChunkInfo, asyncObject) == 16 &&
                  sizeof(SMChunkInfo) == 24,
              "an entry is its file words, the flags and the pointer");

// The 'MCIN' entries checked four at a step: the entry number of the first step holding an entry
// the plain check refuses (a nonzero offset with a size of kChunkMaxSize or more, or an end past
// the file), or 256 when there is none; the plain loop takes that step and reports.
__attribute__((target("avx2"))) uint32_t CheckChunkEntriesAvx2(const uint8_t* mcin, uint32_t fileSize) {
  // Each 64-bit lane holds an offset in its low half and a size in its high half. Once split, both
  // are below 2^32, so their sum fits and the signed compares are exact.
  const __m256i low     = _mm256_set1_epi64x(0xFFFFFFFFll);
  const __m256i limit   = _mm256_set1_epi64x((long long)fileSize);
  // The compare is strictly greater, so the limit is one less: size 15000 is refused and 14999
  // passes, as in the plain loop.
  const __m256i maxSize = _mm256_set1_epi64x((long long)kChunkMaxSize - 1);
  const __m256i words   = _mm256_set_epi64x(0, -1, 0, -1);   // the offset-and-size qwords of a load
  for (uint32_t i = 0; i < 256; i += 4, mcin += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mcin));        // os0 fx0 os1 fx1
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mcin + 32));   // os2 fx2 os3 fx3
    __m256i offA = _mm256_and_si256(a, low), sizeA = _mm256_srli_epi64(a, 32);
    __m256i offB = _mm256_and_si256(b, low), sizeB = _mm256_srli_epi64(b, 32);
    __m256i outA = _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_add_epi64(offA, sizeA), limit),
                                   _mm256_cmpgt_epi64(sizeA, maxSize));
    __m256i outB = _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_add_epi64(offB, sizeB), limit),
                                   _mm256_cmpgt_epi64(sizeB, maxSize));
    // A zero offset marks an entry without a chunk, so its size is not judged.
    __m256i badA = _mm256_andnot_si256(_mm256_cmpeq_epi64(offA, _mm256_setzero_si256()), outA);
    __m256i badB = _mm256_andnot_si256(_mm256_cmpeq_epi64(offB, _mm256_setzero_si256()), outB);
    // The odd lanes hold the last eight bytes of each entry, which went through the same
    // arithmetic; the mask drops their meaningless results.
    if (!_mm256_testz_si256(_mm256_or_si256(badA, badB), words))
      return i;
  }
  return 256;
}

// The entries copied four at a step: the offset-and-size words of each pair spread with zeros
// (the flags, the padding and the pointer) over three 32-byte stores.
__attribute__((target("avx2"))) void CopyChunkEntriesAvx2(const uint8_t* mcin, SMChunkInfo* info) {
  // Four 24-byte entries fill 96 bytes, or twelve qwords, and their offset-and-size words belong
  // at qwords 0, 3, 6 and 9. The masks list the highest lane first.
  const __m256i keep0 = _mm256_set_epi64x(-1, 0, 0, -1);   // os0 . . os1
  const __m256i keep1 = _mm256_set_epi64x(0, -1, 0, 0);    // . . os2 .
  const __m256i keep2 = _mm256_set_epi64x(0, 0, -1, 0);    // . os3 . .
  for (uint32_t i = 0; i < 256; i += 4, mcin += 64) {
    __m256i  a   = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mcin));
    __m256i  b   = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mcin + 32));
    __m256i* out = reinterpret_cast<__m256i*>(&info[i]);
    // The permute moves lane 2 of the load (entry 1) to lane 3 and keeps entry 0 in lane 0; the
    // mask zeroes the copies left between them.
    _mm256_storeu_si256(out, _mm256_and_si256(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 0, 0, 0)), keep0));
    _mm256_storeu_si256(out + 1, _mm256_and_si256(_mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 0, 0, 0)), keep1));
    _mm256_storeu_si256(out + 2, _mm256_and_si256(_mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 0, 2, 0)), keep2));
  }
}

bool CheckChunkEntries(const CMapArea* area, const uint8_t* mcin) {
  uint32_t fileSize = MapGetTableFileSize();
  // The wide check only says where to resume. If entry 6 is bad it returns 4, and the loop passes
  // 4 and 5 and reports 6; a result of 256 skips the loop.
  uint32_t first    = MapWideSteps() ? CheckChunkEntriesAvx2(mcin, fileSize) : 0;
  for (uint32_t i = first; i < 256; ++i) {
    uint32_t offset = Read32(mcin + i * 16), size = Read32(mcin + i * 16 + 4);
    if (!offset)
      continue;
    // The end is measured against the whole table file, not the area record, because chunk offsets
    // are file positions.
    if (size >= kChunkMaxSize || (uint64_t)offset + size > fileSize) {
      Malformed(area, "MCIN entry");
      return false;
    }
  }
  return true;
}

// The specular texture's name: "_s" before the extension (the part from the last '.').
bool SpecularName(const char* name, size_t length, char* out) {
  const char* dot = nullptr;
  for (size_t i = 0; i < length; ++i)
    dot = name[i] == '.' ? name + i : dot;
  YASSERTTEXT(dot, "dot");
  // Two characters are added, so the longest name accepted is 257: 259 characters and the closing
  // zero fill the 260-byte buffer.
  YASSERTTEXT(length + std::strlen(kSpecExt) < kNameMax, "YStrLen(&fileNames[i]) + YStrLen(specExt) < 260");
  if (!dot || length + std::strlen(kSpecExt) >= kNameMax)
    return false;
  // With "a.b.blp" the stem is "a.b" and the result "a.b_s.blp".
  size_t stem = (size_t)(dot - name);
  std::memcpy(out, name, stem);
  std::memcpy(out + stem, kSpecExt, std::strlen(kSpecExt));
  std::memcpy(out + stem + std::strlen(kSpecExt), dot, length - stem);
  out[length + std::strlen(kSpecExt)] = 0;
  return true;
}

void CloseAll(HTEXTURE* handles, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    HandleClose(handles[i]);
}

// Loads the 'MTEX' names in order into texIdTable; names past the 96th are ignored with one warning.
bool LoadTextures(CMapArea* area, const char* names, uint32_t size) {
  YASSERTTEXT(names, "texNames");
  if (!names)
    return false;
  // Handles gather here and reach the area only when every name has passed, so a refusal closes
  // them and leaves texIdTable untouched.
  HTEXTURE handles[MAP_AREA_MAX_TEXTURES];
  uint32_t count = 0, surplus = 0;
  for (uint32_t pos = 0; pos < size;) {
    const char* name   = names + pos;
    // A last name without a closing zero runs to the end of the data. For the four bytes "a", 0,
    // "b", "c" the lengths are 1 and 2, and pos goes 0, 2, 5, which ends the loop.
    const void* zero   = std::memchr(name, 0, size - pos);
    size_t      length = zero ? (size_t)(static_cast<const char*>(zero) - name) : size - pos;
    pos += (uint32_t)length + 1;
    if (count == MAP_AREA_MAX_TEXTURES) {
      ++surplus;
      continue;
    }
    char file[kNameMax];
    bool ok = CMap::EnableSpecularTerrain() ? SpecularName(name, length, file) : length < kNameMax;
    if (!ok) {
      if (!CMap::EnableSpecularTerrain())
        Malformed(area, "MTEX name");
      CloseAll(handles, count);
      return false;
    }
    if (!CMap::EnableSpecularTerrain()) {
      std::memcpy(file, name, length);
      file[length] = 0;
    }
    // Needs no check, since LoadTexture ends the program on failure. The handle is held until
    // Purge or CloseAll closes it.
    handles[count++] = CMap::LoadTexture(file);
  }
  if (surplus)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "%s: area %u: %u textures beyond 96 are ignored",
                     MapGetTableFileName(), area->index, surplus);
  area->texIdTable.Set(count, handles);
  area->nTextures = count;
  return true;
}

void Complete(void* userArg) {
  CMapArea* area = static_cast<CMapArea*>(userArg);
  YASSERTTEXT(area, "area");
  if (!area || !area->asyncObject)
    return;
  // The last callback gives the address of the area's pending-read slot in CMap::areaInfo, or null
  // when the index lies outside the 64 by 64 grid.
  s_pool.Finish(
      area->asyncObject, [area](const uint8_t* data, uint32_t size) { area->Parse(data, size); },
      [area] { Malformed(area, "read"); },
      [area] { return area->index < 64 * 64 ? &CMap::areaInfo[area->index].asyncObject : nullptr; });
}

void PollWaiting() { s_pool.Poll(); }

}  // namespace

// ---- module ------------------------------------------------------------------------------------------
void CMapArea::Initialize() { AsyncFileReadRegisterPollCallback(PollWaiting); }

void CMapArea::Shutdown() { s_pool.Release(); }

// ---- reading -----------------------------------------------------------------------------------------
void CMapArea::Load(SMAreaInfo* areaInfo) {
  YASSERTTEXT(areaInfo, "areaInfo");
  if (!areaInfo)
    return;
  YASSERTTEXT(areaInfo->size < kBufferSize, "areaInfo->size < 0x28000");
  if (areaInfo->size >= kBufferSize)
    return;
  if (areaInfo->size < 8) {
    Malformed(this, "MAIN size");
    return;
  }
  if (g_mapLoadSynchronous) {
    // Held until Parse returns, so the lock covers the use of the synchronous buffer as well as
    // the read.
    TYLockGuard<YCritSect> guard(MapFileLock());
    uint8_t* buffer = s_pool.SyncBuffer();
    uint32_t got = 0;
    // A short read counts as a failure, even if the call itself succeeds.
    bool     ok  = YFileReadFileAt(CMap::qdtFile, areaInfo->offset, buffer, areaInfo->size, &got) && got == areaInfo->size;
    if (!ok) {
      Malformed(this, "read");
      return;
    }
    Parse(buffer, areaInfo->size);
    return;
  }
  CAsyncObject* object = AsyncFileReadCreateObject();
  YASSERTTEXT(object, "asyncObject");
  if (!object)
    return;
  object->file                 = CMap::qdtFile;
  object->offset               = (int32_t)areaInfo->offset;
  object->size                 = areaInfo->size;
  object->userArg              = this;
  object->userPostloadCallback = Complete;
  object->lock                 = &MapFileLock();
  // Recorded in the area and in its table entry before the read starts: Complete ignores an area
  // without an asyncObject, and Purge clears both.
  asyncObject                  = object;
  areaInfo->asyncObject        = object;
  s_pool.Start(object);
}

bool CMapArea::Parse(const uint8_t* data, uint32_t size) {
  YASSERTTEXT(data, "data");
  YASSERTTEXT(CMap::bActive, "CMap::bActive");
  if (!data || !CMap::bActive)
    return false;
  if (size < 8 + kMhdrBytes) {
    Malformed(this, "MHDR");
    return false;
  }
  YASSERTTEXT(Read32(data) == kMHDR, "mIffChunk->token=='MHDR'");
  if (Read32(data) != kMHDR)
    return false;
  const uint8_t* mhdr = data + 8;
  const uint8_t *mcin, *mtex, *mddf, *modf;
  uint32_t       mcinSize, mtexSize, mddfSize, modfSize;
  // The header words at 0x00, 0x04, 0x0C and 0x14 locate the four sub-chunks used; those at 0x08
  // and 0x10 are not read.
  if (!Locate(this, data, size, Read32(mhdr + 0x00), kMCIN, "mIffChunk->token == 'MCIN'", "MCIN", &mcin, &mcinSize) ||
      !Locate(this, data, size, Read32(mhdr + 0x04), kMTEX, "mIffChunk->token == 'MTEX'", "MTEX", &mtex, &mtexSize) ||
      !Locate(this, data, size, Read32(mhdr + 0x0C), kMDDF, "mIffChunk->token == 'MDDF'", "MDDF", &mddf, &mddfSize) ||
      !Locate(this, data, size, Read32(mhdr + 0x14), kMODF, "mIffChunk->token == 'MODF'", "MODF", &modf, &modfSize))
    return false;
  if (mcinSize < kMcinBytes) {
    Malformed(this, "MCIN size");
    return false;
  }
  // Opening textures is the last step that can fail, and it comes after all the checks, so a
  // refused record leaves no open handles.
  if (!CheckChunkEntries(this, mcin) || !LoadTextures(this, reinterpret_cast<const char*>(mtex), mtexSize))
    return false;
  if (MapWideSteps())
    CopyChunkEntriesAvx2(mcin, chunkInfo);
  else
    for (uint32_t i = 0; i < 256; ++i) {
      chunkInfo[i].offset      = Read32(mcin + i * 16);
      chunkInfo[i].size        = Read32(mcin + i * 16 + 4);
      chunkInfo[i].flags       = 0;
      chunkInfo[i].asyncObject = nullptr;
    }
  // The division drops an incomplete record at the end.
  doodadDefs.SetCount(mddfSize / sizeof(SMDoodadDef));
  if (doodadDefs.Count())
    std::memcpy(doodadDefs.Data(), mddf, doodadDefs.Count() * sizeof(SMDoodadDef));
  // Counts 64-byte records, so 130 bytes give 2. The copy below uses sizeof(SMMapObjDef), which
  // has to agree with this shift.
  mapObjDefs.SetCount(modfSize >> 6);
  if (mapObjDefs.Count())
    std::memcpy(mapObjDefs.Data(), modf, mapObjDefs.Count() * sizeof(SMMapObjDef));
  if (index < 64 * 64) {
    CMap::areaTable[index]             = this;
    CMap::areaInfo[index].asyncObject = nullptr;
  }
  return true;
}

void CMapArea::Purge() {
  if (CAsyncObject* object = asyncObject) {
    // Cancelled before anything else is released, because the read's userArg is this area.
    s_pool.Cancel(object);
    asyncObject = nullptr;
    if (index < 64 * 64 && CMap::areaInfo[index].asyncObject == object)
      CMap::areaInfo[index].asyncObject = nullptr;
  }
  // Takes the head anew on each pass, so the loop ends only because the unlinking below removes
  // the chunk from this list.
  while (CMapBaseObjLink* link = chunkLinkList.Head()) {
    CMapChunk* chunk = static_cast<CMapChunk*>(link->owner);
    // Finds the chunk's entry whether it is loaded (by table pointer) or still being read (by
    // asyncObject). The null test matters: without it, a chunk with no read would match every idle
    // entry and clear its neighbours. It must also run before the chunk's contents and read are
    // released.
    for (uint32_t i = 0; i < 256; ++i)
      if (chunkTable[i] == chunk || (chunk->asyncObject && chunkInfo[i].asyncObject == chunk->asyncObject)) {
        chunkInfo[i].flags       = 0;
        chunkInfo[i].asyncObject = nullptr;
        chunkTable[i]            = nullptr;
      }
    MapUnlinkFromParents(chunk);
    DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(chunk->detailDoodadInst));
    // Cleared before the record returns to the pool, so no pointer to the freed instance stays in
    // it.
    chunk->detailDoodadInst = nullptr;
    MapChunkReleaseContents(chunk);   // its read, layers, buffers, liquids and neighbour slots
    MapMemFreeChunk(chunk);
  }
  for (uint32_t i = 0; i < texIdTable.Count(); ++i)
    HandleClose(texIdTable[i]);
  // Emptied after the closes, so a second Purge does not close the same handles again.
  texIdTable.Clear();
  nTextures = 0;
}
