// Terrain chunks: the read of a chunk record at once or through the reader's 16 buffers, its
// parse into geometry, planes, liquids, emitters, layers and shadow, the neighbour links, the
// placement and light links, and the chunk's light set-up.
#include "WorldClient/MapChunk.h"

#include "Os/OSSystem.h"
#include "Services/AsyncFileRead.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapLight.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapReadPool.h"
#include "WorldClient/MapTexture.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

using namespace NQuillan;

namespace {

// Turns a raw terrain record into a live CMapChunk and later takes it apart again. CMapChunk::Load
// either reads the record into the pool's synchronous buffer and parses it at once, or starts an
// async object whose Complete callback passes the bytes to Parse. Parse runs LocateParts and
// CheckReferences first; the builders after them index the record and the area's tables without
// further checks, so that order must hold. Layer alpha and shadow pointers lead into the read
// buffer, so a successful Parse clears them before it returns, and MapChunkReread can set them
// again. The read pool and the emitter handlers are shared by all chunks.
constexpr uint32_t TOKEN(char a, char b, char c, char d) {
  return (uint32_t)a << 24 | (uint32_t)b << 16 | (uint32_t)c << 8 | (uint32_t)d;
}
// The first letter lands in the top byte, so 'MCNK' is 0x4D434E4B. Read32 takes the bytes in host
// order, so on a little-endian machine the record holds the letters reversed: K, N, C, M.
constexpr uint32_t kMCNK = TOKEN('M', 'C', 'N', 'K');
constexpr uint32_t kMCLY = TOKEN('M', 'C', 'L', 'Y');
constexpr uint32_t kMCRF = TOKEN('M', 'C', 'R', 'F');

// Half the map's width: 64 areas of 16 chunks of 8 squares make 8192 squares, and 4096 squares of
// 4.1666665 come to about 17066.67.
constexpr float    kMapCenter     = 17066.666f;
constexpr float    kSquareSize    = 4.1666665f;
constexpr uint32_t kHeader        = 8;            // the header's offset in the record
constexpr uint32_t kHeights       = 8 + 128;
// 136 + 580 = 716. The 145 normals of three bytes end at 1151, and 13 more bytes follow before the
// layers at MAP_CHUNK_FIXED_SIZE, 1164.
constexpr uint32_t kNormals       = kHeights + 145 * 4;
constexpr uint32_t kLayerHasAlpha = 0x100;
constexpr uint32_t kAlphaMapBytes = 2048;
constexpr uint32_t kShadowBytes   = 512;
constexpr uint32_t kWorldShadows  = 0x40;

void BadBuffer(void* buffer) {
  YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 0, 1, "%08" PRIxPTR " is not a valid map chunk async read buffer",
                     (uintptr_t)buffer);
}

TMapReadPool<MAP_CHUNK_READ_BUFFERS, MAP_CHUNK_MAX_SIZE> s_pool("MapChunkBuffer", BadBuffer);
// Doubles as the switch for emitters: while it is null, LocateParts leaves their count unchecked
// and LoadEmitters reads none. A chunk parsed in that state does not gain its emitters when a
// handler is set later.
MAPSOUNDEMITTERCREATEDPROC s_emitterCreated;
MAPSOUNDEMITTERFREEDPROC   s_emitterFreed;

// Copied with memcpy because the shadow and alpha sizes come from the record and need not be
// multiples of four, so the parts behind them can start at any address.
uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
float ReadF(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

void Malformed(const CMapChunk* chunk, const char* field) {
  char text[96];
  std::snprintf(text, sizeof(text), "chunk %u: %s", chunk->index, field);
  // Row times 64 plus column, the same index as CMap::areaTable: chunk column 35 and row 20 give 1
  // * 64 + 2 = 66.
  int32_t area = (int32_t)((chunk->chunkY / 16) * 64 + chunk->chunkX / 16);
  MapReportMalformed(__FILE__, __LINE__, MapGetTableFileName(), area, text);
}

// ---- read buffers ------------------------------------------------------------------------------------

void Complete(void* userArg) {
  CMapChunk* chunk = static_cast<CMapChunk*>(userArg);
  YASSERTTEXT(chunk, "chunk");
  // ReleaseRead nulls asyncObject after a cancel, so a callback that still arrives for that read
  // ends here and parses nothing.
  if (!chunk || !chunk->asyncObject)
    return;
  s_pool.Finish(
      chunk->asyncObject, [chunk](const uint8_t* data, uint32_t size) { chunk->Parse(data, size); },
      [chunk] { Malformed(chunk, "read"); },
      [chunk]() -> CAsyncObject** {
        // Looked up when the pool asks and not captured beforehand, so an area that is no longer
        // resident gives null and no stale pointer into its chunkInfo.
        CMapArea* area = MapChunkArea(chunk);
        return area ? &area->chunkInfo[chunk->index].asyncObject : nullptr;
      });
}

void PollWaiting() { s_pool.Poll(); }

// ---- the record's parts --------------------------------------------------------------------------------
// Where the parts of a record lie; every one is checked against the record before use.
struct ChunkParts {
  // Raw counts from the header. nLayers may exceed the four slots of a chunk; LoadLayers and
  // CheckReferences each apply that limit themselves.
  uint32_t       flags, nLayers, nDoodadRefs, nMapObjRefs, nEmitters;
  const uint8_t* layers;      // 'MCLY' entries
  // Doodad indices come first, then the map object indices, so map object i is entry nDoodadRefs +
  // i.
  const uint8_t* refs;        // 'MCRF' indices
  const uint8_t* shadow;
  uint32_t       shadowSize;
  const uint8_t* alpha;
  uint32_t       alphaSize;
  const uint8_t* liquids;
  // Set even when no handler is registered, in which case the count has not been checked against
  // the record and the pointer must not be followed.
  const uint8_t* emitters;
};

// Compares with the space left instead of adding, so huge sizes cannot wrap: at 1000 in a record
// of 1200, up to 200 bytes fit. The first test keeps size - at from going below zero.
bool Fits(uint64_t at, uint64_t bytes, uint32_t size) { return at <= size && bytes <= size - at; }

// Walks the record with a 64-bit cursor, each part starting where the one before it ended, and
// checks a part before stepping over it. On false, p is only partly filled and must not be used.
// Bad sizes are reported through Malformed; a wrong token is merely asserted before the false
// return.
bool LocateParts(CMapChunk* chunk, const uint8_t* data, uint32_t size, ChunkParts* p) {
  // The extra 8 bytes are the layer token and its size word, so the token read at offset 1164
  // stays inside the record.
  if (size < MAP_CHUNK_FIXED_SIZE + 8) {
    Malformed(chunk, "record size");
    return false;
  }
  const uint8_t* h = data + kHeader;
  p->flags       = Read32(h + 0x00);
  p->nLayers     = Read32(h + 0x10);
  p->nDoodadRefs = Read32(h + 0x14);
  p->alphaSize   = Read32(h + 0x2C);
  p->shadowSize  = Read32(h + 0x34);
  p->nMapObjRefs = Read32(h + 0x3C);
  p->nEmitters   = Read32(h + 0x60);
  uint64_t at    = MAP_CHUNK_FIXED_SIZE;
  YASSERTTEXT(Read32(data + at) == kMCLY, "iffChunk->token=='MCLY'");
  if (Read32(data + at) != kMCLY)
    return false;
  at += 8;
  // Besides the entries this asks for 8 bytes more, which covers the token read that follows them.
  // With two layers the cursor is at 1172 and 32 + 8 bytes must fit, so the record needs at least
  // 1212.
  if (!Fits(at, 16ull * p->nLayers + 8, size)) {
    Malformed(chunk, "MCLY");
    return false;
  }
  p->layers = data + at;
  at += 16ull * p->nLayers;
  YASSERTTEXT(Read32(data + at) == kMCRF, "iffChunk->token=='MCRF'");
  if (Read32(data + at) != kMCRF)
    return false;
  at += 8;
  // One count is widened before the addition; two 32-bit counts could otherwise wrap to a small
  // sum and pass the check.
  if (!Fits(at, 4ull * ((uint64_t)p->nDoodadRefs + p->nMapObjRefs), size)) {
    Malformed(chunk, "MCRF");
    return false;
  }
  p->refs = data + at;
  at += 4ull * ((uint64_t)p->nDoodadRefs + p->nMapObjRefs);
  // The stored size moves the cursor whether or not flag bit 0 is set. With the bit set, the map
  // must also have its full 512 bytes.
  if (!Fits(at, p->shadowSize, size) || ((p->flags & 1) && p->shadowSize < kShadowBytes)) {
    Malformed(chunk, "shadow map");
    return false;
  }
  p->shadow = data + at;
  at += p->shadowSize;
  if (!Fits(at, p->alphaSize, size)) {
    Malformed(chunk, "alpha maps");
    return false;
  }
  p->alpha = data + at;
  at += p->alphaSize;
  // Flag bits 2 to 5 mark the liquid slots that are present, and absent slots take no room. Flags
  // 0x14 mean slots 0 and 2, so two blocks, 1608 bytes, come before the emitters.
  uint32_t nLiquids = 0;
  for (uint32_t slot = 0; slot < 4; ++slot)
    nLiquids += (p->flags >> (2 + slot)) & 1;
  if (!Fits(at, (uint64_t)nLiquids * MAP_CHUNK_LIQUID_SIZE, size)) {
    Malformed(chunk, "liquids");
    return false;
  }
  p->liquids = data + at;
  at += (uint64_t)nLiquids * MAP_CHUNK_LIQUID_SIZE;
  p->emitters = data + at;
  // The emitters are read only for a registered handler; unread, their count is not checked.
  if (s_emitterCreated && !Fits(at, (uint64_t)p->nEmitters * MAP_CHUNK_EMITTER_SIZE, size)) {
    Malformed(chunk, "sound emitters");
    return false;
  }
  return true;
}

// Layer entries, their alpha maps and texture indices, and the placement references.
bool CheckReferences(CMapChunk* chunk, const CMapArea* area, const ChunkParts& p) {
  // Entries past the fourth are not checked because LoadLayers does not read them either.
  for (uint32_t i = 0; i < p.nLayers && i < 4; ++i) {
    const uint8_t* entry = p.layers + 16 * i;
    // Both limits are needed: LoadLayers later indexes texIdTable directly, and the area's own
    // texture count may differ from the table's length.
    if (Read32(entry) >= area->nTextures || Read32(entry) >= area->texIdTable.Count()) {
      Malformed(chunk, "layer texture index");
      return false;
    }
    // The offset counts from the start of the alpha maps and must leave a whole map behind it:
    // with 4096 bytes of maps, 2048 is the highest that passes.
    if ((Read32(entry + 4) & kLayerHasAlpha) && !Fits(Read32(entry + 8), kAlphaMapBytes, p.alphaSize)) {
      Malformed(chunk, "layer alpha offset");
      return false;
    }
  }
  for (uint32_t i = 0; i < p.nDoodadRefs; ++i) {
    uint32_t ref = Read32(p.refs + 4 * i);
    if (ref >= area->doodadDefs.Count()) {
      Malformed(chunk, "MCRF doodad index");
      return false;
    }
    // The placement itself comes from the area, so its name index is tested here too, before
    // LinkReferences creates a definition from it.
    if (area->doodadDefs[ref].nameIndex >= MapGetDoodadNameCount()) {
      Malformed(chunk, "doodad name index");
      return false;
    }
  }
  for (uint32_t i = 0; i < p.nMapObjRefs; ++i) {
    uint32_t ref = Read32(p.refs + 4 * (p.nDoodadRefs + i));
    if (ref >= area->mapObjDefs.Count()) {
      Malformed(chunk, "MCRF map object index");
      return false;
    }
    if (area->mapObjDefs[ref].nameIndex >= MapGetMapObjNameCount()) {
      Malformed(chunk, "map object name index");
      return false;
    }
  }
  return true;
}

// The cursor moves by the array lengths in CChunkLiquid, so those lengths are part of the record's
// format. Changing one shifts each later field and the total away from MAP_CHUNK_LIQUID_SIZE.
void CopyLiquid(CChunkLiquid* liquid, const uint8_t* b) {
  liquid->minLevel = ReadF(b);
  liquid->maxLevel = ReadF(b + 4);
  b += 8;
  for (SChunkLiquidVert& v : liquid->verts) {
    std::memcpy(v.bytes, b, 4);
    v.height = ReadF(b + 4);
    b += 8;
  }
  std::memcpy(liquid->tiles, b, sizeof(liquid->tiles));
  b += sizeof(liquid->tiles);
  liquid->nFlows = Read32(b);
  b += 4;
  for (SChunkLiquidFlow& f : liquid->flows)
    for (float& v : f.values) {
      v = ReadF(b);
      b += 4;
    }
}

void LoadLiquids(CMapChunk* chunk, const ChunkParts& p) {
  const uint8_t* block = p.liquids;
  for (uint32_t slot = 0; slot < 4; ++slot) {
    // A slot this record lacks may still hold a liquid from an earlier load of the same chunk; it
    // is freed here, while a slot that is present reuses its object.
    if (!(p.flags & (4u << slot))) {
      if (chunk->liquids[slot])
        MapMemFreeChunkLiquid(&chunk->liquids[slot]);
      continue;
    }
    if (!chunk->liquids[slot])
      chunk->liquids[slot] = MapMemAllocChunkLiquid();
    if (CChunkLiquid* liquid = chunk->liquids[slot]) {
      CopyLiquid(liquid, block);
      liquid->chunk = chunk;
    }
    // Advances for each present slot, even when the allocation failed, so the next present slot
    // still reads its own block.
    block += MAP_CHUNK_LIQUID_SIZE;
  }
}

void LoadEmitters(CMapChunk* chunk, const ChunkParts& p) {
  if (!s_emitterCreated)
    return;
  for (uint32_t i = 0; i < p.nEmitters; ++i) {
    const uint8_t*    r = p.emitters + MAP_CHUNK_EMITTER_SIZE * i;
    CMapSoundEmitter* e = MapMemAllocSoundEmitter();
    // Running out of memory ends the loop but not the parse: the emitters linked so far stay with
    // the chunk.
    if (!e)
      return;
    e->first = Read32(r);
    uint32_t* v = e->values;
    // Seven 32-bit words, then seven 16-bit ones, two single bytes and two more 16-bit ones fill
    // 18 values. The bytes at 0x26 and 0x27 are stored after the word at 0x2E, so the order of
    // values is not the order of the record.
    for (uint32_t w = 1; w < 8; ++w)
      *v++ = Read32(r + 4 * w);
    for (uint32_t at : {0x20u, 0x22u, 0x24u, 0x28u, 0x2Au, 0x2Cu, 0x2Eu})
      *v++ = Read16(r + at);
    *v++ = r[0x26];
    *v++ = r[0x27];
    *v++ = Read16(r + 0x30);
    *v++ = Read16(r + 0x32);
    // Linked before the handler runs, so the handler sees an emitter that already belongs to the
    // chunk. Whatever it leaves in first is what the freed handler is given later.
    chunk->soundEmitterList.Link(e);
    s_emitterCreated(e);
  }
}

// The chunk at a global chunk column and row when it is resident.
CMapChunk* ResidentChunk(int32_t column, int32_t row) {
  // Must come before the divisions: in C++ -1 / 16 is 0, so a column left of the map would
  // otherwise select area column 0.
  if (column < 0 || row < 0 || column > 1023 || row > 1023)
    return nullptr;
  // Column 35, row 20 is area 66 and, inside it, entry 4 * 16 + 3 = 67.
  CMapArea* area = CMap::areaTable[(row / 16) * 64 + column / 16];
  return area ? area->chunkTable[(row % 16) * 16 + column % 16] : nullptr;
}

// Joins both sides at once. Directions two apart are opposite, so a chunk found in direction 1
// (column + 1) gets this one as its neighbour 3. A side whose chunk is not resident stays null
// until that chunk parses and makes the link from its end.
void LinkNeighbours(CMapChunk* chunk) {
  static const int32_t kStep[CMapChunk::Neighbours][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};   // (column, row)
  for (uint32_t d = 0; d < CMapChunk::Neighbours; ++d) {
    CMapChunk* n = ResidentChunk((int32_t)chunk->chunkX + kStep[d][0], (int32_t)chunk->chunkY + kStep[d][1]);
    chunk->neighbours[d] = n;
    if (n && n != chunk)
      n->neighbours[(d + 2) % CMapChunk::Neighbours] = chunk;
  }
}

void PackHeights(const CMapChunk* chunk, CMapChunkHeights* out) { out->Pack(chunk); }

// World coordinate of grid line n along an axis (n in squares from the map's corner, a half for
// the inner vertices), rounded to float once. Every chunk derives its vertices from these, so a
// vertex that two chunks share gets the same bits in both and the ground has no cracks.
float GridCoord(double n) { return (float)((double)kMapCenter - n * (double)kSquareSize); }

void BuildGeometry(CMapChunk* chunk, const uint8_t* data) {
  const uint8_t* heights = data + kHeights;
  const uint8_t* normals = data + kNormals;
  double row0 = 8.0 * chunk->chunkY, column0 = 8.0 * chunk->chunkX;
  // World x follows the rows and world y the columns. The origin is the chunk's first outer
  // vertex, with its height.
  chunk->origin = C3Vector(GridCoord(row0), GridCoord(column0), ReadF(heights));
  C3Vector lo(3.402823466e+38f), hi(-3.402823466e+38f);
  // Vertices are stored as rows of 17, nine outer then eight inner, but the record holds all 81
  // outer ones before the 64 inner ones. For v = 30: i = 1, k = 13, so it is inner with j = 4,
  // read from 81 + 8 + 4 = 93 and placed at row 1.5, column 4.5.
  for (uint32_t v = 0; v < 145; ++v) {
    uint32_t i = v / 17, k = v % 17;
    bool     inner = k >= 9;
    uint32_t j = inner ? k - 9 : k;
    uint32_t src = inner ? 81 + i * 8 + j : i * 9 + j;
    float    di = inner ? (float)i + 0.5f : (float)i, dj = inner ? (float)j + 0.5f : (float)j;
    C3Vector p(GridCoord(row0 + di), GridCoord(column0 + dj), ReadF(heights + 4 * src));
    lo = C3Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = C3Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    // Kept relative to the origin, so vertex 0 is zero and the others have x and y at or below
    // zero. Render derives its texture scale from vertices[1].y and depends on this.
    chunk->vertices[v] = p - chunk->origin;
    const int8_t* n = reinterpret_cast<const int8_t*>(normals + 3 * src);
    // The stored axes are reordered and two are negated: bytes (0, 127, 0) become (0, 0, 1),
    // straight up.
    chunk->normals[v] = C3Vector(-(float)n[2] / 127.0f, -(float)n[0] / 127.0f, (float)n[1] / 127.0f);
  }
  // Box and sphere are in world coordinates, unlike the vertices, because LinkLights compares the
  // box directly with those of the lights.
  chunk->bbox         = CAaBox(lo, hi);
  chunk->sphereCenter = (lo + hi) * 0.5f;
  chunk->sphereRadius = (hi - chunk->sphereCenter).Mag();
}

// Unit plane through c, with d chosen so that c gives zero. Three points in one line have no
// normal; they get straight up instead of a division by zero.
C4Plane PlaneOf(const C3Vector& c, const C3Vector& p, const C3Vector& q) {
  C3Vector n = C3Vector::Cross(p - c, q - c);
  float    m = n.Mag();
  n         = m > 0.0f ? n * (1.0f / m) : C3Vector(0.0f, 0.0f, 1.0f);
  return C4Plane(n, -C3Vector::Dot(n, c));
}

// Each square is four triangles around its inner vertex. Square i = 1, j = 2 has corners 19, 20,
// 36 and 37, centre 28 and planes 40 to 43. The argument order makes the normals point up on flat
// ground; swapping two corners would turn a plane over.
void BuildPlanes(CMapChunk* chunk) {
  const C3Vector* v = chunk->vertices;
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8; ++j) {
      uint32_t  b = i * 17 + j, c = b + 9;
      C4Plane*  out = &chunk->planes[(i * 8 + j) * 4];
      out[0] = PlaneOf(v[c], v[b], v[b + 17]);
      out[1] = PlaneOf(v[c], v[b + 1], v[b]);
      out[2] = PlaneOf(v[c], v[b + 17], v[b + 18]);
      out[3] = PlaneOf(v[c], v[b + 18], v[b + 1]);
    }
}

void LinkReferences(CMapChunk* chunk, CMapArea* area, const ChunkParts& p) {
  for (uint32_t i = 0; i < p.nDoodadRefs; ++i) {
    CMapDoodadDef* def = MapCreateDoodadDefFromPlacement(area->doodadDefs[Read32(p.refs + 4 * i)],
                                                         C3Vector(kMapCenter, kMapCenter, 0.0f));
    // A record may list a placement twice; the parent test stops a second link to the same chunk.
    // A placement that could not be created is skipped and the rest still link.
    if (!def || MapHasParent(def, chunk))
      continue;
    MapLinkChild(def, chunk, &chunk->doodadDefLinkList);
    def->flags |= CMapDoodadDef::Flag_LitOutdoors;
    def->lightFactor = 1.0f;
  }
  for (uint32_t i = 0; i < p.nMapObjRefs; ++i) {
    CMapObjDef* def = MapCreateMapObjDefFromPlacement(area->mapObjDefs[Read32(p.refs + 4 * (p.nDoodadRefs + i))],
                                                      C3Vector(kMapCenter, kMapCenter, 0.0f));
    if (def && !MapHasParent(def, chunk))
      MapLinkChild(def, chunk, &chunk->mapObjDefLinkList);
  }
}

void LoadLayers(CMapChunk* chunk, CMapArea* area, const ChunkParts& p) {
  bool shaders = CMap::EnableTerrainShader() || CMap::EnableSpecularTerrain();
  for (uint32_t i = 0; i < p.nLayers; ++i) {
    const uint8_t* entry = p.layers + 16 * i;
    if (chunk->nLayers >= 4) {
      // Reported; a record with a fifth entry never writes past the four slots.
      YASSERTTEXT(false, "nLayers <= 4");
      continue;
    }
    CChunkLayer* layer = MapMemAllocChunkLayer();
    if (!layer)
      return;
    // Slots fill from the chunk's current count, so nLayers has to be 0 on entry for entry i to
    // land in slot i, which MapChunkReread relies on.
    chunk->layers[chunk->nLayers++] = layer;
    layer->flags     = (uint16_t)Read32(entry + 4);
    layer->effectId  = (uint16_t)Read32(entry + 12);
    layer->texture   = area->texIdTable[Read32(entry)];
    layer->alphaMap  = (layer->flags & kLayerHasAlpha) ? p.alpha + Read32(entry + 8) : nullptr;
    layer->tex       = nullptr;
    layer->gxTexture = nullptr;
    layer->chunk     = chunk;
    // Built now because alphaMap points into the read buffer, which is given up after the parse.
    // With shaders on, LoadShadow makes one texture for the whole chunk instead.
    if (!shaders && (layer->flags & kLayerHasAlpha))
      MapBuildLayerTexture(layer);
  }
}

void LoadShadow(CMapChunk* chunk, const ChunkParts& p) {
  bool shaders = CMap::EnableTerrainShader() || CMap::EnableSpecularTerrain();
  if ((p.flags & 1) && (CWorld::renderFlags & kWorldShadows)) {
    chunk->shadowMap  = p.shadow;
    chunk->shadowSize = p.shadowSize;
    if (!shaders)
      MapBuildShadowTexture(chunk);
  } else {
    chunk->shadowMap  = nullptr;
    chunk->shadowSize = 0;
  }
  // Comes once the layers and the shadow pointer are set and while the buffer still holds their
  // bytes.
  if (shaders)
    MapBuildShaderTexture(chunk);
}

}  // namespace

// ---- module ----------------------------------------------------------------------------------------------
void MapChunkInitialize() {
  MapTextureInitialize();
  // Handlers set before this call are lost, so they have to be registered after it.
  s_emitterCreated = nullptr;
  s_emitterFreed   = nullptr;
  AsyncFileReadRegisterPollCallback(PollWaiting);
}

void MapChunkShutdown() {
  MapTextureShutdown();
  s_pool.Release();   // not while a read still holds a buffer or waits for one
}

// Affects emitters that already exist: on release they are reported to the freed handler set at
// that moment, not the one in place when they were made.
void MapChunkSetSoundEmitterHandlers(MAPSOUNDEMITTERCREATEDPROC created, MAPSOUNDEMITTERFREEDPROC freed) {
  s_emitterCreated = created;
  s_emitterFreed   = freed;
}

MAPSOUNDEMITTERFREEDPROC MapChunkSoundEmitterFreed() { return s_emitterFreed; }

void CWorld::SetSoundEmitterCallbacks(MAPSOUNDEMITTERCREATEDPROC created, MAPSOUNDEMITTERFREEDPROC freed) {
  MapChunkSetSoundEmitterHandlers(created, freed);
}

bool MapChunkReread(CMapChunk* chunk) {
  YASSERTTEXT(CMap::qdtFile, "CMap::qdtFile");
  if (!CMap::qdtFile || chunk->fileSize >= MAP_CHUNK_MAX_SIZE)
    return false;
  // One buffer serves each synchronous read, so the pointers set below hold only until the next
  // Load or reread that uses it.
  uint8_t* syncBuffer = s_pool.SyncBuffer();
  uint32_t got = 0;
  bool     ok  = YFileReadFileAt(CMap::qdtFile, chunk->fileOffset, syncBuffer, chunk->fileSize, &got) && got == chunk->fileSize;
  if (!ok || got < 8) {
    Malformed(chunk, "read");
    return false;
  }
  YASSERTTEXT(Read32(syncBuffer) == kMCNK, "iffChunk->token=='MCNK'");
  ChunkParts parts;
  if (Read32(syncBuffer) != kMCNK || !LocateParts(chunk, syncBuffer, chunk->fileSize, &parts))
    return false;
  bool shadow       = (parts.flags & 1) && (CWorld::renderFlags & kWorldShadows);
  chunk->shadowMap  = shadow ? parts.shadow : nullptr;
  chunk->shadowSize = shadow ? parts.shadowSize : 0;
  for (uint32_t i = 0; i < chunk->nLayers && i < 4; ++i) {
    CChunkLayer* layer = chunk->layers[i];
    if (!layer)
      continue;
    const uint8_t* entry = parts.layers + 16 * i;
    // CheckReferences does not run here, so the layer count and the offset are tested again. The
    // count test comes first, because entry may lie past the record's layers.
    bool alpha = i < parts.nLayers && (Read32(entry + 4) & kLayerHasAlpha) &&
                 Fits(Read32(entry + 8), kAlphaMapBytes, parts.alphaSize);
    layer->alphaMap = alpha ? parts.alpha + Read32(entry + 8) : nullptr;
  }
  return true;
}

CMapArea* MapChunkArea(const CMapChunk* chunk) {
  if (chunk->chunkX > 1023 || chunk->chunkY > 1023)
    return nullptr;
  return CMap::areaTable[(chunk->chunkY / 16) * 64 + chunk->chunkX / 16];
}

// Cancels the chunk's read, if one is outstanding, and gives its buffer back.
static void ReleaseRead(CMapChunk* chunk) {
  CAsyncObject* object = chunk->asyncObject;
  if (!object)
    return;
  s_pool.Cancel(object);
  chunk->asyncObject = nullptr;
}

void MapChunkReleaseContents(CMapChunk* chunk) {
  // Goes first, so that no finished read can parse into a chunk whose contents are being released.
  ReleaseRead(chunk);
  MapChunkReleaseTextures(chunk);
  if (chunk->gxBuf)
    MapChunkReleaseBuffer(chunk->gxBuf);
  chunk->gxBuf = nullptr;
  for (CChunkLiquid*& liquid : chunk->liquids)
    if (liquid)
      MapMemFreeChunkLiquid(&liquid);
  // Takes the head each time, so it ends only because freeing an emitter also removes it from the
  // list.
  while (CMapSoundEmitter* emitter = chunk->soundEmitterList.Head()) {
    if (s_emitterFreed)
      s_emitterFreed(emitter->first);
    MapMemFreeSoundEmitter(emitter);
  }
  for (uint32_t d = 0; d < CMapChunk::Neighbours; ++d) {
    CMapChunk*& n = chunk->neighbours[d];
    // The back link is cleared only if it still names this chunk, since another chunk may have
    // taken that side.
    if (n && n->neighbours[(d + 2) % CMapChunk::Neighbours] == chunk)
      n->neighbours[(d + 2) % CMapChunk::Neighbours] = nullptr;
    n = nullptr;
  }
  chunk->bLoaded = 0;
}

// ---- CMapChunk -------------------------------------------------------------------------------------------
void CMapChunk::SetIndex(uint32_t areaChunkX, uint32_t areaChunkY, uint32_t x, uint32_t y) {
  indexX = x;
  indexY = y;
  // With an area starting at chunk (32, 16), x = 3 and y = 4 give index 67, chunk (35, 20) and
  // cell (280, 160).
  index  = y * 16 + x;
  chunkX = areaChunkX + x;
  chunkY = areaChunkY + y;
  cellX  = chunkX * 8;
  cellY  = chunkY * 8;
}

void CMapChunk::Load(SMEntryInfo* chunkInfo) {
  YASSERTTEXT(chunkInfo, "chunkInfo");
  if (!chunkInfo)
    return;
  YASSERTTEXT(chunkInfo->size < MAP_CHUNK_MAX_SIZE, "chunkInfo->size < 15000");
  if (chunkInfo->size >= MAP_CHUNK_MAX_SIZE)
    return;
  // A chunk loaded again gives back what its last parse made, and a read still outstanding.
  ReleaseRead(this);
  MapChunkReleaseTextures(this);
  bLoaded          = 0;
  detailDoodadInst = nullptr;
  if (gxBuf)
    MapChunkReleaseBuffer(gxBuf);
  gxBuf      = nullptr;
  age        = 0.0f;
  flags      = 0;
  // -1 stands for no level yet; in cachedLod it makes the first draw fill the buffer.
  lod        = -1;
  cachedLod  = -1;
  fileOffset = chunkInfo->offset;
  fileSize   = chunkInfo->size;
  if (g_mapLoadSynchronous) {
    OsOutputDebugString("CMapChunk::Load() preload\n");
    // Held until the return, so it covers the parse as well as the read: Parse works straight from
    // the shared synchronous buffer.
    TYLockGuard<YCritSect> guard(MapFileLock());
    uint8_t* syncBuffer = s_pool.SyncBuffer();
    uint32_t got = 0;
    bool     ok  = YFileReadFileAt(CMap::qdtFile, fileOffset, syncBuffer, fileSize, &got) && got == fileSize;
    if (!ok) {
      Malformed(this, "read");
      return;
    }
    Parse(syncBuffer, fileSize);
    return;
  }
  CAsyncObject* object = AsyncFileReadCreateObject();
  YASSERTTEXT(object, "asyncObject");
  if (!object)
    return;
  object->file                 = CMap::qdtFile;
  object->offset               = (int32_t)fileOffset;
  object->size                 = fileSize;
  object->userArg              = this;
  object->userPostloadCallback = Complete;
  object->lock                 = &MapFileLock();
  // Both pointers are stored before Start, because Complete ignores a chunk without an
  // asyncObject. Parse later clears the area's copy.
  asyncObject                  = object;
  chunkInfo->asyncObject       = object;
  s_pool.Start(object);
}

bool CMapChunk::Parse(const uint8_t* data, uint32_t size) {
  YASSERTTEXT(data, "data");
  YASSERTTEXT(CMap::bActive, "CMap::bActive");
  YASSERTTEXT(bLoaded == 0, "bLoaded == 0");
  // A loaded chunk is refused, so bLoaded must be cleared first, as Load and
  // MapChunkReleaseContents do.
  if (!data || !CMap::bActive || bLoaded)
    return false;
  if (size < 8) {
    Malformed(this, "record size");
    return false;
  }
  YASSERTTEXT(Read32(data) == kMCNK, "iffChunk->token=='MCNK'");
  if (Read32(data) != kMCNK)
    return false;
  ChunkParts parts;
  if (!LocateParts(this, data, size, &parts))
    return false;
  const uint8_t* h = data + kHeader;
  YASSERTTEXT(Read32(h + 4) == indexX, "mChunk->indexX == (uint32)aIndex.x");
  YASSERTTEXT(Read32(h + 8) == indexY, "mChunk->indexY == (uint32)aIndex.y");
  if (Read32(h + 4) != indexX || Read32(h + 8) != indexY)
    return false;
  CMapArea* area = MapChunkArea(this);
  YASSERTTEXT(area, "area");
  if (!area || !CheckReferences(this, area, parts))
    return false;

  // Every rejection lies above this point, so a bad record leaves the chunk unbuilt and
  // unpublished.
  LoadLiquids(this, parts);
  LoadEmitters(this, parts);
  LinkNeighbours(this);
  areaId   = Read32(h + 0x38);
  holeMask = Read16(h + 0x40);
  if (parts.flags & 2)
    flags |= Flag_HeaderBit1;
  // Seeded from the position, so a chunk starts the same sequence on each load: chunk (35, 20)
  // gives 20 * 65536 + 35 = 1310755.
  rnd.Seed(chunkY * 65536 + chunkX);
  std::memcpy(dominantLayers, h + 0x44, sizeof(dominantLayers));
  std::memcpy(noClutter, h + 0x54, sizeof(noClutter));
  std::memset(shadowBits, 0, sizeof(shadowBits));
  BuildGeometry(this, data);
  BuildPlanes(this);
  LinkReferences(this, area, parts);
  LoadLayers(this, area, parts);
  LoadShadow(this, parts);
  for (CChunkLayer* layer : layers)
    if (layer)
      layer->alphaMap = nullptr;   // the read buffer goes back to its pool
  shadowMap = nullptr;
  flags |= Flag_LightsDirty;
  // Needs the box from BuildGeometry.
  LinkLights();
  area->chunkInfo[index].asyncObject = nullptr;
  PackHeights(this, &area->chunkHeights[index]);
  // Entered in the table after the contents are built, so ResidentChunk does not hand a half-built
  // chunk to a neighbour.
  area->chunkTable[index]            = this;
  bLoaded                            = 1;
  return true;
}

// Doodads and entities carry their own dirty flag, so it is passed on to each one linked here.
// Linked map objects are not marked.
void CMapChunk::MarkLightsDirty() {
  flags |= Flag_LightsDirty;
  for (CMapBaseObjLink* link = doodadDefLinkList.Head(); link; link = doodadDefLinkList.Next(link))
    link->owner->flags |= Flag_LightsDirty;
  for (CMapBaseObjLink* link = entityLinkList.Head(); link; link = entityLinkList.Next(link))
    link->owner->flags |= Flag_LightsDirty;
}

void CMapChunk::LinkLights() {
  CMapBaseObjList& lights = MapMemLightList();
  for (CMapBaseObj* obj = lights.Head(); obj; obj = lights.Next(obj)) {
    const CAaBox& a = obj->bbox;
    // The comparisons are inclusive, so a light whose box merely touches the chunk's is linked.
    bool meets = a.min.x <= bbox.max.x && a.max.x >= bbox.min.x && a.min.y <= bbox.max.y && a.max.y >= bbox.min.y &&
                 a.min.z <= bbox.max.z && a.max.z >= bbox.min.z;
    if (meets)
      MapLinkChild(obj, this, &lightLinkList);
  }
}

void CMapChunk::SetupLights() {
  flags &= (uint16_t)~Flag_LightsDirty;
  const C3Vector& eye  = CWorld::GetCameraPosition();
  uint32_t        next = 0;
  if (CMapLight* global = MapGlobalLight())
    GxLightSet(next++, &global->light, eye);
  // The global light, when there is one, takes slot 0 and leaves one slot fewer for linked lights.
  // Links beyond Gx_MaxLights are left out, in list order.
  for (CMapBaseObjLink* link = lightLinkList.Head(); link && next < Gx_MaxLights; link = lightLinkList.Next(link)) {
    GxLightSet(next, &static_cast<CMapLight*>(link->owner)->light, eye);
    GxLightEnable(next++, 1);
  }
  // Switches off the remaining slots, which may still hold the lights of whatever was set up
  // before.
  for (; next < Gx_MaxLights; ++next)
    GxLightEnable(next, 0);
}
