// Footprints and blood splats: decals cut out of the ground batches under a box, kept per texture
// and per batch owner, faded each frame and drawn per batch through the shared dynamic buffer;
// and the footstep effects of a foot fall.
#include "Object/ObjectClient/UnitFootprints.h"
#include "Object/ObjectClient/UnitFootprintsInt.h"

#include "Base/CDataAllocator.h"
#include "Base/Handle.h"
#include "Base/Status.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "WorldClient/Shadow.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Os/Time.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "Quillan/CMath.h"
#include "Quillan/CRandom.h"
#include "Services/Texture.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Turns foot falls and blood into ground decals. UnitFootprintLay and UnitBloodSplatLay pick a
// texture and call CutDecal, which copies the ground triangles under a box into one decal per
// batch. A decal sits in two lists at once, its texture's (oldest first, for fading and eviction)
// and its chunk's (for drawing with one matrix). UnitFootprintsRender walks the textures, drops
// stale decals, sets their alpha and draws each chunk through FillChunk. UnitFootprintsInitialize
// must run first, since it sizes the texture tables. UnitFootstepEffects stands apart: it only
// plays effect slots for ground and liquid.
constexpr uint32_t KIND_PERSISTENT  = 0x1;
// Ages in milliseconds at which a timed decal reaches full alpha, starts to fade and is gone; the
// fade out thus lasts 5000 ms.
constexpr uint32_t FADE_IN_MS       = 50;
constexpr uint32_t FADE_OUT_MS      = 7050;
constexpr uint32_t GONE_MS          = 12050;
constexpr uint32_t SLOT_SPLASH_RUN  = 35;
constexpr uint32_t SLOT_SPLASH_WALK = 36;

// Side length of a square splat by size class, before UnitBloodSplatLay varies it.
const float s_splatSize[NUM_MONSTERSIZECLASSES] = {4.0f / 9.0f, 2.0f / 3.0f, 7.0f / 6.0f, 4.0f / 3.0f,
                                                   16.0f / 9.0f};

struct VERTDATA {
  C3Vector position;   // chunk space
  C2Vector tex0;
  C2Vector tex1;
};

// What the device reads: vertex format 5.
struct FOOTPRINTVERTEX {
  C3Vector  position;
  C3Vector  normal;
  CImVector color;
  C2Vector  tex0;
  C2Vector  tex1;
};
// FillChunk hard-codes the field offsets 0, 12, 24, 28 and 36 and a stride of this size, so a
// change of layout must be made there too.
static_assert(sizeof(FOOTPRINTVERTEX) == 44);

struct CHUNKDATA;

// One batch's share of a footprint or splat, with its own copy of the vertices. While in use it is
// linked into its texture's list and into its chunk's list, and ReleaseDecal must take it out of
// both.
struct FOOTPRINTDECAL {
  std::vector<VERTDATA> vertices;
  std::vector<uint16_t> indices;
  uint32_t              created;        // tick count; unused for a persistent decal
  bool                  persistent;     // fades by rank, not by age
  C3Vector              centre;
  CImVector             color;
  bool                  drawn;          // counted into its batch this frame
  FOOTPRINTDECAL*       texPrev;
  FOOTPRINTDECAL*       texNext;
  FOOTPRINTDECAL*       chunkPrev;
  FOOTPRINTDECAL*       chunkNext;
  CHUNKDATA*            chunk;
};

// An intrusive list through one pair of the decal's links.
template <FOOTPRINTDECAL* FOOTPRINTDECAL::*PREV, FOOTPRINTDECAL* FOOTPRINTDECAL::*NEXT>
struct DECALLIST {
  FOOTPRINTDECAL* head;
  FOOTPRINTDECAL* tail;

  // New decals go to the tail, so the head is the oldest. In an empty list the decal becomes both
  // head and tail.
  void Append(FOOTPRINTDECAL* d) {
    d->*PREV = tail;
    d->*NEXT = nullptr;
    (tail ? tail->*NEXT : head) = d;
    tail = d;
  }
  // The decal must be in this list: one with two null links is taken for the sole member, and head
  // and tail are both cleared.
  void Unlink(FOOTPRINTDECAL* d) {
    (d->*PREV ? d->*PREV->*NEXT : head) = d->*NEXT;
    (d->*NEXT ? d->*NEXT->*PREV : tail) = d->*PREV;
    d->*PREV = d->*NEXT = nullptr;
  }
};
typedef DECALLIST<&FOOTPRINTDECAL::texPrev, &FOOTPRINTDECAL::texNext>     TEXDECALLIST;
typedef DECALLIST<&FOOTPRINTDECAL::chunkPrev, &FOOTPRINTDECAL::chunkNext> CHUNKDECALLIST;

// One texture's decals on one batch owner. They share a matrix and so go out in a single draw
// call. The owner serves as a key and is not dereferenced here.
struct CHUNKDATA {
  const void*    owner;
  CHUNKDECALLIST decals;
  // Both totals are rebuilt for each draw and cover only decals marked as drawn; they size the
  // buffer that FillChunk writes.
  uint32_t       vertexTotal;
  uint32_t       indexTotal;
  uint32_t       flags;
  C44Matrix      matrix;
};

// One texture with its decals and its chunks. Chunks stay in batches after their last decal has
// gone, until ClearTextures.
struct FOOTPRINTTEXTURE {
  HTEXTURE                texture = nullptr;
  TEXDECALLIST            decals  = {nullptr, nullptr};
  std::vector<CHUNKDATA*> batches;
  // Only DrawTexture updates this, so decals laid or released between two draws do not change it.
  uint32_t                count   = 0;   // kept at the last draw
  uint32_t                maximum = 0;
  uint32_t                kind    = 0;

  bool Persistent() const { return kind & KIND_PERSISTENT; }
};

CVar*                         s_showFootprints;
CVar*                         s_showParticles;
// Indexed by footprint texture ID; s_timed is indexed by column and then by blood ID.
std::vector<FOOTPRINTTEXTURE> s_persistent;
std::vector<FOOTPRINTTEXTURE> s_timed[FOOTPRINT_BLOOD_COLUMNS];
// Released decals wait here for reuse, and their vectors keep the capacity they have grown to.
std::vector<FOOTPRINTDECAL*>  s_freeDecals;
CDataAllocator*               s_chunkPool;
// Scratch table for BuildDecal, kept between calls to save the allocation.
std::vector<int32_t>          s_renumber;
NQuillan::CRandom             s_random;
bool                          s_randomSeeded;
// The time, camera and view of the present frame, set by UnitFootprintsRender before DrawTexture
// and DrawChunk read them.
uint32_t                      s_now;
C3Vector                      s_camera;
C44Matrix                     s_view;

bool WorldCameraPosition(C3Vector* position) {
  if (!CGWorldFrame::GetActiveCamera())
    return false;
  CGWorldFrame::GetActiveCameraPosition(position);
  return true;
}
bool WorldEntityLiquid(CMapEntity* entity, float* level, uint32_t* kind) {
  C3Vector flow(0.0f);
  bool     submerged = false;
  // The kind is looked at only after the query has succeeded, and a null entity never reaches the
  // query.
  return entity && CWorld::GetEntityLiquidStatus(entity, level, &flow, kind, &submerged) && *kind != WORLD_LIQUID_NONE;
}
const FOOTPRINTWORLD s_ownWorld = {CWorld::QueryPoint, WorldCameraPosition, WorldEntityLiquid};
// The world queries go through this table so that UnitFootprintsSetWorld can replace them.
const FOOTPRINTWORLD* s_world   = &s_ownWorld;

FOOTPRINTTRACE s_trace;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  if (!s_trace)
    return;
  // Longer messages are cut to 255 characters.
  char    text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  s_trace(text);
}

// A footstep's effect slot, on the unit's own model.
void PlaySlot(uint32_t slot, const C3Vector& position, CGUnit_C* unit, float scale) {
  Trace("UnitEffectPlaySlot(%u, 0)", slot);
  UnitEffectPlaySlot(slot, &position, unit->GetGUID(), unit->GetFacing(), scale, 0);
}

bool Enabled(const CVar* var) { return var && var->m_intValue != 0; }

// ---- records ---------------------------------------------------------------------------------------
FOOTPRINTDECAL* TakeDecal() {
  // A recycled decal still carries its old field values, so BuildDecal has to set each one again.
  if (s_freeDecals.empty())
    return new FOOTPRINTDECAL();
  FOOTPRINTDECAL* d = s_freeDecals.back();
  s_freeDecals.pop_back();
  return d;
}

// The texture passed in must be the one whose list holds the decal. The memory is not freed but
// goes to s_freeDecals, so any pointer still held may soon refer to a different decal.
void ReleaseDecal(FOOTPRINTTEXTURE& t, FOOTPRINTDECAL* d) {
  t.decals.Unlink(d);
  if (d->chunk)
    d->chunk->decals.Unlink(d);
  d->chunk = nullptr;
  d->vertices.clear();
  d->indices.clear();
  s_freeDecals.push_back(d);
}

// Finds the texture's chunk for this owner or makes one, so that decals on the same owner are
// drawn together.
CHUNKDATA* ChunkFor(FOOTPRINTTEXTURE& t, const void* owner) {
  for (CHUNKDATA* c : t.batches)
    if (c->owner == owner)
      return c;
  if (!s_chunkPool)
    s_chunkPool = new CDataAllocator(sizeof(CHUNKDATA), 100);
  auto* c   = new (s_chunkPool->GetData(1, __FILE__, __LINE__)) CHUNKDATA();
  c->owner  = owner;
  // The chunk is value-initialized, so its flags start at 0. BuildDecal reads the texture's kind
  // from here.
  c->flags |= t.kind;
  t.batches.push_back(c);
  return c;
}

void LoadTexture(FOOTPRINTTEXTURE& t, const char* name) {
  // Without a name or a device the handle stays null, and CutDecal and DrawTexture then pass the
  // texture over.
  if (!name || !*name || !g_theGxDevicePtr)
    return;
  CStatus status;
  t.texture = TextureCreate(name, &status, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0), 0);
}

void ClearTextures(std::vector<FOOTPRINTTEXTURE>& array) {
  for (FOOTPRINTTEXTURE& t : array) {
    // Decals go first, because ReleaseDecal still unlinks them from their chunks.
    while (t.decals.head)
      ReleaseDecal(t, t.decals.head);
    for (CHUNKDATA* c : t.batches)
      s_chunkPool->PutData(c);
    if (t.texture)
      HandleClose(t.texture);
  }
  array.clear();
}

// ---- cutting -------------------------------------------------------------------------------------------
// Whether one more decal may go on the texture: footprints push their oldest out, splats wait.
bool MayAdd(FOOTPRINTTEXTURE& t) {
  // The count dates from the last draw. A full footprint texture therefore gives up its oldest
  // decal for each new one until the next draw counts again.
  if (t.count < t.maximum)
    return true;
  if (!t.Persistent())
    return false;
  if (t.decals.head)
    ReleaseDecal(t, t.decals.head);
  return true;
}

// Copies the vertices that the batch's triangles use, and computes their texture coordinates.
// Returns null for an empty batch or an index past maxVertex; both are found before a decal is
// taken, so nothing has to be given back. The caller still has to append the result to the
// texture's list.
FOOTPRINTDECAL* BuildDecal(CHUNKDATA* chunk, const CWorldBatch& batch, const CAaBox& box,
                           const C44Matrix& decalMatrix) {
  if (!batch.nVertexIndices || !batch.vertexIndices || !batch.vertices || !batch.matrix)
    return nullptr;
  uint32_t span = (uint32_t)batch.maxVertex + 1;
  // In this table -1 means unused, 0 first means used, and then the new number replaces it.
  // Indices 4, 2, 7 mark three entries, which become 1, 0 and 2 because numbers are given in
  // ascending vertex order.
  s_renumber.assign(span, -1);
  int32_t* renumber = s_renumber.data();
  for (uint32_t i = 0; i < batch.nVertexIndices; ++i) {
    if (batch.vertexIndices[i] >= span)
      return nullptr;
    renumber[batch.vertexIndices[i]] = 0;
  }
  uint32_t used = 0;
  for (uint32_t v = 0; v < span; ++v)
    if (renumber[v] == 0)
      renumber[v] = (int32_t)used++;
  C44Matrix tex0, tex1;
  ShadowTextureMatrices(&tex0, &tex1, box, &decalMatrix, 0.5f, 1);
  // The batch's matrix is applied first, so the vertices can be projected straight from their own
  // space.
  tex0 = *batch.matrix * tex0;
  tex1 = *batch.matrix * tex1;

  FOOTPRINTDECAL* d = TakeDecal();
  d->persistent     = (chunk->flags & KIND_PERSISTENT) != 0;
  // The value for a persistent decal is only a filler, as DrawTexture reads the creation time of
  // timed decals alone.
  d->created        = d->persistent ? 0xFFFFFFFFu : OsGetTickCount();
  d->centre         = (box.min + box.max) * 0.5f;
  d->color          = CImVector(255, 255, 255, 255);
  d->drawn          = false;
  // Only x and y of each transformed point are kept: the same sums as C3Vector * C44Matrix.
  d->vertices.resize(used);
  VERTDATA* out = d->vertices.data();
  // Must visit the vertices in the same ascending order in which they were numbered, or the
  // indices below would point at the wrong ones.
  for (uint32_t v = 0; v < span; ++v) {
    if (renumber[v] < 0)
      continue;
    const C3Vector& p = batch.vertices[v];
    out->position     = p;
    out->tex0.x       = p.x * tex0.a0 + p.y * tex0.b0 + p.z * tex0.c0 + tex0.d0;
    out->tex0.y       = p.x * tex0.a1 + p.y * tex0.b1 + p.z * tex0.c1 + tex0.d1;
    out->tex1.x       = p.x * tex1.a0 + p.y * tex1.b0 + p.z * tex1.c0 + tex1.d0;
    out->tex1.y       = p.x * tex1.a1 + p.y * tex1.b1 + p.z * tex1.c1 + tex1.d1;
    ++out;
  }
  d->indices.resize(batch.nVertexIndices);
  uint16_t* indices = d->indices.data();
  for (uint32_t i = 0; i < batch.nVertexIndices; ++i)
    indices[i] = (uint16_t)renumber[batch.vertexIndices[i]];
  d->chunk = chunk;
  chunk->decals.Append(d);
  // The newest batch's matrix replaces the chunk's, so it also applies to older decals on the same
  // owner.
  chunk->matrix = *batch.matrix;
  return d;
}

void CutDecal(FOOTPRINTTEXTURE& t, const C3Vector& at, float width, float length, float facing, bool mirror) {
  // Half the diagonal, so the rectangle fits in the box at any facing: 3 by 4 gives a diagonal of
  // 5 and h of 2.5.
  float  h = std::sqrt(width * width + length * length) * 0.5f;
  CAaBox box(C3Vector(at.x - h, at.y - h, at.z - 0.3f), C3Vector(at.x + h, at.y + h, at.z + 0.3f));
  C44Matrix m = UnitFootprintsDecalMatrix(width, length, facing, mirror);

  C3Vector camera;
  // Refuses decals out of range before paying for the ground query; DrawTexture would release them
  // anyway.
  if (!t.texture || !s_world->cameraPosition(&camera) || (camera - at).SquaredMag() >= FOOTPRINT_RANGE_SQ)
    return;
  CWorld::ClearBatches();
  if (!s_world->queryPoint(box, FOOTPRINT_QUERY_FLAGS))
    return;
  // A print that crosses several batches becomes several decals, each counted separately. When a
  // splat texture is full the remaining batches are given up.
  for (uint32_t b = CWorld::GetBatchCount(); b-- > 0;) {
    if (!MayAdd(t))
      return;
    const CWorldBatch& batch = CWorld::GetBatch(b);
    // The chunk is made before the batch proves usable. One left without decals does no harm,
    // since DrawTexture skips chunks with zero totals.
    CHUNKDATA*         chunk = ChunkFor(t, batch.placement);
    if (FOOTPRINTDECAL* d = BuildDecal(chunk, batch, box, m))
      t.decals.Append(d);
  }
}

// ---- drawing --------------------------------------------------------------------------------------------
uint8_t TimedAlpha(uint32_t age, uint8_t last) {
  // At 25 ms this gives 0.5 * 128 = 64, the alpha then holds at 128, and at 9550 ms, halfway
  // through the fade out, it is 64 again.
  if (age < FADE_IN_MS)
    return (uint8_t)(age * 0.02 * 128.0);
  if (age < FADE_OUT_MS)
    return 128;
  if (age < GONE_MS)
    return (uint8_t)(128.0 - (age - FADE_OUT_MS) * 0.0002 * 128.0);
  // Reached at an age of exactly GONE_MS, as DrawTexture releases only older decals.
  return last;
}

// Separate source and destination let the loops run wide.
uint16_t* OffsetIndices(uint16_t* __restrict out, const uint16_t* __restrict in, uint32_t n, uint16_t offset) {
  // Each decal numbers its vertices from 0. With 6 vertices written before it, its index 0 has to
  // become 6.
  for (uint32_t i = 0; i < n; ++i)
    out[i] = (uint16_t)(in[i] + offset);
  return out + n;
}

FOOTPRINTVERTEX* WriteVertices(FOOTPRINTVERTEX* __restrict out, const VERTDATA* __restrict in, uint32_t n,
                               CImVector color) {
  for (uint32_t i = 0; i < n; ++i) {
    out[i].position = in[i].position;
    out[i].normal   = C3Vector(0.0f, 0.0f, 1.0f);
    out[i].color    = color;
    out[i].tex0     = in[i].tex0;
    out[i].tex1     = in[i].tex1;
  }
  return out + n;
}

// Called through the shared buffer with the chunk that DrawChunk put in m_fillArg. It may have to
// fill vertices, indices or both, and either in memory it supplies itself or at the pointers in
// the lock record.
void FillChunk(CGxBufLockRecord* lock, CGxBuf* buf) {
  auto* chunk = (CHUNKDATA*)buf->m_fillArg;
  bool  verts = lock->m_vertexAction != GxBufAction_None;
  bool  index = lock->m_indexAction != GxBufAction_None;
  if (!YASSERTTEXT(verts || index, "0") || !chunk)
    return;
  uint8_t* base = nullptr;
  uint32_t stride = sizeof(FOOTPRINTVERTEX);
  if (lock->m_vertexAction == GxBufAction_Supply) {
    base = (uint8_t*)GxScratchVertexBuffer(chunk->vertexTotal * stride);
    if (!base)
      return;
    // The offsets follow the fields of FOOTPRINTVERTEX, one for each attribute from position to
    // the second texture coordinates.
    const uint32_t offsets[] = {0, 12, 24, 28, 36};
    for (uint32_t m = GxVM_Position; m <= GxVM_Tex1; ++m) {
      lock->m_vertexPtrs[m]    = base + offsets[m];
      lock->m_vertexStrides[m] = stride;
    }
  } else if (verts) {
    base   = (uint8_t*)lock->m_vertexPtrs[GxVM_Position];
    // A stride of 0 is taken to mean tightly packed vertices.
    stride = lock->m_vertexStrides[GxVM_Position] ? lock->m_vertexStrides[GxVM_Position] : stride;
  }
  uint16_t* out = nullptr;
  if (lock->m_indexAction == GxBufAction_Supply)
    out = lock->m_indexPtr = GxScratchIndexBuffer(chunk->indexTotal * (uint32_t)sizeof(uint16_t));
  else if (index)
    out = lock->m_indexPtr;

  // Vertices passed so far, which is the index offset of the next decal. It also advances when
  // only indices are asked for, so they come out the same.
  uint32_t written = 0;
  for (FOOTPRINTDECAL* d = chunk->decals.head; d; d = d->chunkNext) {
    // Writes just the decals that DrawTexture added to the totals. Any other would run past the
    // size set from them.
    if (!d->drawn)
      continue;
    if (out)
      out = OffsetIndices(out, d->indices.data(), (uint32_t)d->indices.size(), (uint16_t)written);
    if (base && stride == sizeof(FOOTPRINTVERTEX)) {
      base = (uint8_t*)WriteVertices((FOOTPRINTVERTEX*)base, d->vertices.data(), (uint32_t)d->vertices.size(),
                                     d->color);
    } else if (base) {
      // With a different stride each vertex is copied singly, and the bytes between them are left
      // alone.
      for (const VERTDATA& v : d->vertices) {
        FOOTPRINTVERTEX x{v.position, C3Vector(0.0f, 0.0f, 1.0f), d->color, v.tex0, v.tex1};
        std::memcpy(base, &x, sizeof x);
        base += stride;
      }
    }
    written += (uint32_t)d->vertices.size();
  }
}

void DrawChunk(CHUNKDATA* chunk) {
  // s_view only moves the camera to the origin, so the chunk is placed relative to the camera.
  GxXformSet(GxXform_World, chunk->matrix * s_view);
  CGxBuf* buf = GxBufShared(GxVBF_PNCT0T1);
  if (!buf)
    return;
  // The size, callback and argument describe this chunk and must be in place before the buffer is
  // locked, because the buffer is shared between chunks.
  buf->SetSize(chunk->vertexTotal, chunk->indexTotal);
  buf->m_fillCallback = FillChunk;
  buf->m_fillArg      = chunk;
  GxBufLock(buf);
  GxBufRender(CGxBatch{GxPrim_Triangles, chunk->indexTotal, 0, 0xFFFFFFFFu, 0xFFFFFFFFu});
  GxBufUnlock();
}

// Does the upkeep as well as the drawing: it releases decals, recounts them, sets their alpha and
// chooses which fit, and only then draws the chunks. Without a usable texture none of this
// happens.
void DrawTexture(FOOTPRINTTEXTURE& t) {
  if (!t.texture || t.batches.empty())
    return;
  CGxTex* gxTex = TextureGetGxTex(t.texture, 0, nullptr);
  if (!gxTex)
    return;
  GxRsSet(GxRs_Texture0, (void*)gxTex);
  for (CHUNKDATA* c : t.batches)
    c->vertexTotal = c->indexTotal = 0;
  t.count    = 0;
  uint32_t n = 0;
  // Goes from newest to oldest, so n is the rank by age. The next decal is read first, because
  // ReleaseDecal clears the links.
  for (FOOTPRINTDECAL *d = t.decals.tail, *older; d; d = older) {
    older = d->texPrev;
    if (d->vertices.empty() || d->indices.empty() || (d->centre - s_camera).SquaredMag() > FOOTPRINT_RANGE_SQ) {
      ReleaseDecal(t, d);
      continue;
    }
    if (d->persistent) {
      // With a maximum of 100, the newest decal gets 128 and the one at rank 25 gets 96. Ranks at
      // or past the maximum get 0.
      double a   = (1.0 - (double)n / t.maximum) * 128.0;
      d->color.a = a > 0.0 ? (uint8_t)a : 0;
    } else {
      uint32_t age = s_now - d->created;   // unsigned: the tick wrap keeps ages right
      if (age > GONE_MS) {
        ReleaseDecal(t, d);
        continue;
      }
      d->color.a = TimedAlpha(age, d->color.a);
    }
    CHUNKDATA* c = d->chunk;
    // A batch takes what the shared buffer holds (below the device's limits, so 16-bit indices
    // stay in range); a decal that does not fit waits for a frame with room.
    d->drawn     = c->vertexTotal + d->vertices.size() < Gx_MaxVertices &&
               c->indexTotal + d->indices.size() < Gx_MaxIndices;
    if (d->drawn) {
      c->vertexTotal += (uint32_t)d->vertices.size();
      c->indexTotal  += (uint32_t)d->indices.size();
    }
    // Decals that did not fit this frame are counted too, because they still take up a place on
    // the texture.
    ++t.count;
    ++n;
  }
  for (CHUNKDATA* c : t.batches)
    if (c->vertexTotal && c->indexTotal)
      DrawChunk(c);
}

FOOTPRINTTEXTURE* TextureAt(std::vector<FOOTPRINTTEXTURE>& array, int32_t id, const char* name) {
  // The cast turns a negative ID into a huge one, so this single test rejects both ends.
  if ((uint32_t)id >= array.size()) {
    YREPORTINDEX(name, id, array.size());
    return nullptr;
  }
  return &array[(uint32_t)id];
}

}  // namespace

// Stretches the shorter side's axis by the ratio of the sides: width 0.5 and length 1 scale y by
// 2. The shorter side is the divisor, so it must not be 0. The mirror flips x before the rotation,
// so it acts along the print's own width.
C44Matrix UnitFootprintsDecalMatrix(float width, float length, float facing, bool mirror) {
  C44Matrix m;
  if (mirror)
    m.Scale(C3Vector(-1.0f, 1.0f, 1.0f));
  if (width < length)
    m.Scale(C3Vector(1.0f, length / width, 1.0f));
  else if (width > length)
    m.Scale(C3Vector(width / length, 1.0f, 1.0f));
  m.Rotate(-facing, C3Vector(0.0f, 0.0f, 1.0f), true);
  return m;
}

// ---- interface ---------------------------------------------------------------------------------------------
void UnitFootprintsInitialize() {
  s_showFootprints = CVarRegister("showfootprints", "toggles rendering of unit footprint splats", CVAR_SAVED, "1",
                                  nullptr, CATEGORY_GRAPHICS, false, nullptr);
  s_showParticles  = CVarRegister("showfootprintparticles", "toggles rendering of footprint particles", CVAR_SAVED,
                                  "1", nullptr, CATEGORY_GRAPHICS, false, nullptr);
  // Sized by the highest ID plus one, so a record's ID is its index. IDs without a record keep a
  // null texture.
  s_persistent.assign((size_t)(g_footprintTexturesDB.GetMaxID() + 1), FOOTPRINTTEXTURE());
  for (FOOTPRINTTEXTURE& t : s_persistent)
    t.maximum = FOOTPRINT_PERSISTENT_MAX, t.kind = KIND_PERSISTENT;
  for (int32_t i = g_footprintTexturesDB.GetNumRecords(); i-- > 0;) {
    const FootprintTexturesRec* row = g_footprintTexturesDB.GetRecordByIndex(i);
    // A negative ID would become a huge index after the cast.
    if (row->m_ID >= 0)
      LoadTexture(s_persistent[(uint32_t)row->m_ID], row->m_Texture);
  }
  // Each blood record names one splat texture per column, which gives UnitBloodSplatLay several to
  // choose from.
  for (uint32_t column = 0; column < FOOTPRINT_BLOOD_COLUMNS; ++column) {
    std::vector<FOOTPRINTTEXTURE>& array = s_timed[column];
    array.assign((size_t)(g_unitBloodDB.GetMaxID() + 1), FOOTPRINTTEXTURE());
    for (FOOTPRINTTEXTURE& t : array)
      t.maximum = FOOTPRINT_TIMED_MAX;
    for (int32_t i = g_unitBloodDB.GetNumRecords(); i-- > 0;) {
      const UnitBloodRec* row = g_unitBloodDB.GetRecordByIndex(i);
      if (row->m_ID >= 0)
        LoadTexture(array[(uint32_t)row->m_ID], row->m_SplatTexture[column]);
    }
  }
}

void UnitFootprintsShutdown() {
  // Clearing the textures moves decals to the free list and chunks to the pool, so both of those
  // have to be emptied afterwards.
  ClearTextures(s_persistent);
  for (std::vector<FOOTPRINTTEXTURE>& array : s_timed)
    ClearTextures(array);
  for (FOOTPRINTDECAL* d : s_freeDecals)
    delete d;
  s_freeDecals.clear();
  s_freeDecals.shrink_to_fit();
  if (s_chunkPool) {
    s_chunkPool->Destroy(__FILE__, __LINE__);
    delete s_chunkPool;
    s_chunkPool = nullptr;
  }
}

void UnitFootprintLay(int32_t kind, float width, float length, const C3Vector& position, float facing, int mirror,
                      uint32_t material) {
  Trace("UnitFootprintLay(%d, %g, %g, %d, %u)", kind, width, length, mirror, material);
  // The ground must have a terrain record with flag 0x1 set to take prints. The material decides
  // only that; the kind chooses the texture.
  const TerrainTypeRec* terrain = g_terrainTypeDB.GetRecord((int32_t)material);
  if (!terrain || !Enabled(s_showFootprints) || !(terrain->m_Flags & 0x1))
    return;
  if (FOOTPRINTTEXTURE* t = TextureAt(s_persistent, kind, "PERSISTENTTEXTURE"))
    CutDecal(*t, position, width, length, facing, mirror != 0);
}

void UnitBloodSplatLay(int32_t bloodId, uint32_t sizeClass, const C3Vector& position) {
  Trace("UnitBloodSplatLay(%d, %u)", bloodId, sizeClass);
  if (!Enabled(s_showFootprints))
    return;
  if (!YASSERTTEXT(sizeClass < NUM_MONSTERSIZECLASSES, "unitSize < NUM_MONSTERSIZECLASSES"))
    return;
  // The fixed seed makes the sequence of draws the same on each run. Angle, size and column are
  // drawn in this order, so swapping them changes every splat.
  if (!s_randomSeeded) {
    s_random.Seed(0);
    s_randomSeeded = true;
  }
  float    angle  = s_random.Signed() * 2.0f * NQuillan::CMath::s_pi;
  // A draw of 0.5 gives a factor of 1.1, which makes a splat of class 1 about 0.73 wide instead of
  // 0.67.
  float    s      = 1.0f + 0.2f * s_random.Signed();
  float    size   = s * s_splatSize[sizeClass];
  // Must stay below FOOTPRINT_BLOOD_COLUMNS, since it indexes s_timed directly.
  uint32_t column = NQuillan::CMath::MulHigh(FOOTPRINT_BLOOD_COLUMNS, s_random.Next());
  if (FOOTPRINTTEXTURE* t = TextureAt(s_timed[column], bloodId, "TIMEDTEXTURE"))
    CutDecal(*t, position, size, size, angle, OsGetTickCount() & 1);
}

// Can play two effects for one step, a splash and the terrain's spray. The splash does not need a
// terrain record.
void UnitFootstepEffects(CGUnit_C* unit, const C3Vector& position, uint32_t material, float scale) {
  Trace("UnitFootstepEffects(%u, %g)", material, scale);
  if (!unit || !Enabled(s_showParticles))
    return;
  CMovement& mover   = *unit->GetMovement();
  // Anything up to twice the walk speed counts as walking, so with a walk speed of 2.5 the limit
  // is 5.
  bool       walking = mover.GetCurrentSpeed() <= 2.0f * mover.m_walkSpeed;
  C3Vector   at;
  unit->GetPosition(&at);
  float    level  = 0.0f;
  uint32_t liquid = WORLD_LIQUID_NONE;
  // Splashes only where the liquid reaches less than half the collision height above the unit's
  // position, and not for kinds whose low two bits equal 2.
  if (s_world->entityLiquid(unit->m_entity, &level, &liquid) && (liquid & 3) != 2 &&
      level - at.z < 0.5f * mover.m_collisionHeight) {
    // Raises the foot's position by the depth at the unit: with the unit at 10, the surface at
    // 10.4 and the foot at 10.1, the splash is at 10.5.
    C3Vector splash(position.x, position.y, position.z + (level - at.z));
    PlaySlot(walking ? SLOT_SPLASH_WALK : SLOT_SPLASH_RUN, splash, unit, scale);
  }
  const TerrainTypeRec* terrain = g_terrainTypeDB.GetRecord((int32_t)material);
  if (!terrain)
    return;
  int32_t slot = walking ? terrain->m_FootstepSprayWalk : terrain->m_FootstepSprayRun;
  // A slot of -1 in the terrain record means no spray.
  if (slot != -1)
    PlaySlot((uint32_t)slot, position, unit, scale);
}

void UnitFootprintsRender(const C3Vector& cameraPosition) {
  if (!Enabled(s_showFootprints) || !g_theGxDevicePtr)
    return;
  // Read once, so all timed decals of the frame age against the same moment.
  s_now    = OsGetTickCount();
  s_camera = cameraPosition;
  s_view   = C44Matrix();
  s_view.Translate(C3Vector(-cameraPosition.x, -cameraPosition.y, -cameraPosition.z));
  GxVertexShaderSelect(0);
  // The state set below and the world transform that DrawChunk changes are undone by the matching
  // pops. Keep every exit after this point behind them.
  GxRsPush();
  GxRsSet(GxRs_Texture1, (void*)ShadowGetFalloffTexture());
  GxRsSet(GxRs_BlendingMode, 2);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Culling, 0);
  // The decals lie exactly on the ground's own triangles, so they need an offset to win the depth
  // test evenly.
  GxRsSet(GxRs_PolygonOffset, 0.0625f);
  GxXformPush(GxXform_World);
  for (size_t i = s_persistent.size(); i-- > 0;)
    DrawTexture(s_persistent[i]);
  for (std::vector<FOOTPRINTTEXTURE>& array : s_timed)
    for (size_t i = array.size(); i-- > 0;)
      DrawTexture(array[i]);
  GxXformPop(GxXform_World);
  GxRsPop();
}

// ---- internals for tests -------------------------------------------------------------------------------------
void UnitFootprintsSetWorld(const FOOTPRINTWORLD* world) { s_world = world ? world : &s_ownWorld; }
void UnitFootprintsSetTrace(FOOTPRINTTRACE trace) { s_trace = trace; }

// Copies out the decals of one texture, oldest first. A negative column selects the footprints; an
// unknown column or ID gives an empty result.
std::vector<FOOTPRINTDECALVIEW> UnitFootprintsDecals(int32_t column, int32_t id) {
  std::vector<FOOTPRINTDECALVIEW> out;
  std::vector<FOOTPRINTTEXTURE>*  array = column < 0 ? &s_persistent
                                        : (uint32_t)column < FOOTPRINT_BLOOD_COLUMNS ? &s_timed[column] : nullptr;
  if (!array || (uint32_t)id >= array->size())
    return out;
  for (FOOTPRINTDECAL* d = (*array)[(uint32_t)id].decals.head; d; d = d->texNext)
    out.push_back(FOOTPRINTDECALVIEW{d->chunk ? d->chunk->owner : nullptr, (uint32_t)d->vertices.size(),
                                     (uint32_t)d->indices.size(), d->color.a, d->centre});
  return out;
}
