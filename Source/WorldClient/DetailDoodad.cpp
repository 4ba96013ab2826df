/*
 * Grows small ground models on map chunks: each placed model is copied, already moved to its spot,
 * into a per-chunk vertex list that shares one draw per texture. DetailDoodadInitialize builds the
 * table of kinds, CMapChunk::CreateDetailDoodads picks the squares, and AddDoodad loads a kind's
 * model the first time it is wanted. Render borrows a device buffer for each list, and the device
 * layer calls FillBuffer to fill it. Released lists, instances and buffers go to the file's shared
 * spare lists and are handed out again. Chunks must give their instances back before
 * DetailDoodadDestroy, which frees only what is on those lists.
 */
#include "WorldClient/DetailDoodad.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "DB/DBClient/ClientDB.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "Quillan/C44Matrix.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "YStr.h"
#include "gx/CGxBuf.h"
#include "gx/CGxMatrixStack.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;
using NQuillan::CImVector;

namespace {

constexpr uint32_t MESSAGE_CATEGORY = 4;
constexpr uint32_t SPARE_GROWTH     = 64;
// The fade begins at 0.66 of the drawing distance and takes a further 0.33, so it ends at 0.99,
// just short of the limit.
constexpr float    FADE_START       = 0.66f;
constexpr float    FADE_SPAN        = 0.33f;

typedef TYList<CDetailDoodadGeom, &CDetailDoodadGeom::link> GeomList;
typedef TYList<CDetailDoodadInst, &CDetailDoodadInst::link> InstList;

TYGrowableArray<CDetailDoodadData*> s_kinds;
TYGrowableArray<CGxBuf*>            s_spareBuffers;
GeomList                            s_freeGeoms;
InstList                            s_freeInsts;
CGxTex*                             s_alphaRamp;
// Reusing a spare buffer changes neither count; only real creations and destructions do, so the
// two must agree once the module is closed.
uint32_t                            g_gxBufCreateCount;
uint32_t                            g_gxBufDestroyCount;

// The interleaved layout written into a locked buffer: 12 + 12 + 4 + 8 = 36 bytes. It has to match
// the GxVBF_PNCT format named in GetBuffer.
struct Vertex {
  C3Vector  p, n;
  CImVector c;
  C2Vector  tc;
};
static_assert(sizeof(Vertex) == 36);

// ---- recycling ---------------------------------------------------------------------------------------
CDetailDoodadGeom* NewGeom(HTEXTURE texture) {
  // A recycled geom still has the contents of its last use, so every array is emptied below before
  // it is handed out.
  CDetailDoodadGeom* geom = s_freeGeoms.Head();
  if (geom)
    geom->link.Unlink();
  else
    geom = new CDetailDoodadGeom;
  geom->texture = texture;
  for (auto* a : {&geom->positions, &geom->normals})
    a->SetCount(0);
  geom->texCoords.SetCount(0);
  geom->colors.SetCount(0);
  geom->indices.SetCount(0);
  return geom;
}

// Accepts null. The caller must drop its own pointer, since the next NewGeom may give the same
// geom to another owner. The texture handle is not closed here; it belongs to the kind.
void FreeGeom(CDetailDoodadGeom* geom) {
  if (geom)
    s_freeGeoms.Link(geom, STPL_LINK_AFTER, nullptr);
}

// Grows an instance array in steps of 512 elements.
template <class T> T* Append(TYGrowableArray<T>& a, uint32_t n) {
  uint32_t at = a.Count();
  // With 500 elements, room for 512 and 100 more wanted, 600 rounds up to 1024, so 524 beyond the
  // count are reserved. The returned pointer holds only until the same array grows again.
  if (at + n > a.Allocated())   // Reserve takes the elements wanted beyond the count
    a.Reserve((at + n + DETAILDOODAD_GROWTH - 1) / DETAILDOODAD_GROWTH * DETAILDOODAD_GROWTH - at, 0);
  a.GrowUninitialized(at + n);   // the caller writes every new element
  return a.Data() + at;
}

// ---- device buffers -----------------------------------------------------------------------------------
void FillBuffer(CGxBufLockRecord* lock, CGxBuf* buf) {
  // The lock says separately for vertices and for indices whether to write into device memory or
  // to supply pointers. Supplied pointers lead straight to the geom's own arrays, so the geom must
  // not grow or be recycled while they are in use.
  const auto* detailDoodadGeom = (const CDetailDoodadGeom*)buf->m_fillArg;
  YASSERTTEXT(detailDoodadGeom, "detailDoodadGeom");
  if (!detailDoodadGeom)
    return;
  const CDetailDoodadGeom& g = *detailDoodadGeom;
  uint32_t n = g.positions.Count();
  if (lock->m_vertexAction == GxBufAction_Write && lock->m_vertexPtrs[GxVM_Position]) {
    auto* out = (Vertex*)lock->m_vertexPtrs[GxVM_Position];
    for (uint32_t i = 0; i < n; ++i)
      out[i] = Vertex{g.positions[i], g.normals[i], g.colors[i], g.texCoords[i]};
  } else if (lock->m_vertexAction == GxBufAction_Supply) {
    lock->m_vertexPtrs[GxVM_Position]    = (void*)g.positions.Data();
    lock->m_vertexPtrs[GxVM_Normal]      = (void*)g.normals.Data();
    lock->m_vertexPtrs[GxVM_Color]       = (void*)g.colors.Data();
    lock->m_vertexPtrs[GxVM_Tex0]        = (void*)g.texCoords.Data();
    // Supplied arrays are separate, one per attribute, so each stride is the size of that
    // attribute and not of Vertex.
    lock->m_vertexStrides[GxVM_Position] = sizeof(C3Vector);
    lock->m_vertexStrides[GxVM_Normal]   = sizeof(C3Vector);
    lock->m_vertexStrides[GxVM_Color]    = sizeof(CImVector);
    lock->m_vertexStrides[GxVM_Tex0]     = sizeof(C2Vector);
  }
  if (lock->m_indexAction == GxBufAction_Write && lock->m_indexPtr)
    std::memcpy(lock->m_indexPtr, g.indices.Data(), g.indices.Count() * sizeof(uint16_t));
  else if (lock->m_indexAction == GxBufAction_Supply)
    lock->m_indexPtr = (uint16_t*)g.indices.Data();
}

CGxBuf* GetBuffer(CDetailDoodadGeom* geom) {
  uint32_t v = geom->positions.Count(), i = geom->indices.Count();
  // Takes the last spare, which costs no shifting. Its fill callback was set when it was created,
  // so only the geom and the size need changing.
  if (uint32_t spare = s_spareBuffers.Count()) {
    CGxBuf* buf = s_spareBuffers[spare - 1];
    s_spareBuffers.SetCount(spare - 1);
    buf->m_fillArg = geom;
    buf->SetSize(v, i);
    return buf;
  }
  CGxBuf* gxBuf = GxBufCreate(GxBWF_Dynamic2, GxVBF_PNCT, v, i, FillBuffer, geom);
  YASSERTTEXT(gxBuf, "gxBuf");
  if (gxBuf)
    ++g_gxBufCreateCount;
  return gxBuf;
}

// Takes the buffer away from its owner by nulling the owner's pointer, and clears the fill
// argument so that a spare buffer does not refer to a geom that may be reused.
void SpareBuffer(CGxBuf** buf) {
  if (!*buf)
    return;
  // A full list of 64 or more gets 64 further places here, so Append finds room and does not take
  // its much larger step.
  if (s_spareBuffers.Count() >= SPARE_GROWTH && s_spareBuffers.Count() == s_spareBuffers.Allocated())
    s_spareBuffers.Reserve(SPARE_GROWTH, 0);
  (*buf)->m_fillArg = nullptr;
  *Append(s_spareBuffers, 1) = *buf;
  *buf = nullptr;
}

// ---- the alpha ramp ---------------------------------------------------------------------------------------
void RampTexels(EGxTexCommand command, uint32_t width, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                const void** texels) {
  // Static because the caller reads the texels through the returned pointer after this function
  // has ended.
  static uint32_t s_ramp[DETAILDOODAD_RAMP_WIDTH * DETAILDOODAD_RAMP_HEIGHT];
  if (command != GxTex_Latch)
    return;
  // White throughout, with alpha falling by 4 a column: 252 at column 0, 128 at column 31, 0 at
  // column 63. All rows are alike, so only the horizontal coordinate matters.
  for (uint32_t r = 0; r < DETAILDOODAD_RAMP_HEIGHT; ++r)
    for (uint32_t c = 0; c < DETAILDOODAD_RAMP_WIDTH; ++c)
      s_ramp[r * DETAILDOODAD_RAMP_WIDTH + c] = (uint32_t)(4 * (63 - c)) << 24 | 0x00FFFFFFu;
  *stride = width * 4;
  *texels = s_ramp;
}

// ---- loading a kind ----------------------------------------------------------------------------------------
void Report(const char* check, const char* path) {
  SysMessagePrintf(SYSMSG_ERROR, MESSAGE_CATEGORY, "%s: %s", path, check);
}

// A reader over one section's bytes; every read checks what is left.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  bool Take(void* out, size_t n) {
    // Compares with the bytes left instead of forming p + n, which could run past the buffer. A
    // failed read leaves the cursor where it was.
    if ((size_t)(end - p) < n)
      return false;
    std::memcpy(out, p, n);
    p += n;
    return true;
  }
  bool U32(uint32_t* v) { return Take(v, 4); }
  bool Tag(uint32_t tag) {
    uint32_t v = 0;
    return U32(&v) && v == tag;
  }
  // n elements of the given size, the count checked against the bytes left first.
  template <class T> bool Array(uint32_t n, TYGrowableArray<T>* out) {
    // The product is made in 64 bits because the count comes from the file: 357913942 elements of
    // 12 bytes would wrap to 8 in 32 bits and pass the test.
    if ((uint64_t)n * sizeof(T) > (uint64_t)(end - p))
      return false;
    out->SetCount(n);
    return !n || Take(out->Data(), (size_t)n * sizeof(T));
  }
  bool Skip(uint64_t n) {
    if (n > (uint64_t)(end - p))
      return false;
    p += n;
    return true;
  }
};

// Section data after its size word, bounded by the section and the image.
bool SectionCursor(const void* image, uint32_t size, uint32_t tag, Cursor* out) {
  const auto* at = (const uint8_t*)MDLFileFindSection(image, size, tag);
  if (!at)
    return false;
  uint32_t bytes = 0;
  // Copied, not read through a uint32_t pointer, because the section need not be aligned in the
  // image.
  std::memcpy(&bytes, at, 4);
  const uint8_t* end = (const uint8_t*)image + size;
  if ((uint64_t)bytes > (uint64_t)(end - (at + 4)))
    return false;
  *out = Cursor{at + 4, at + 4 + bytes};
  return true;
}

// The geoset's arrays read in place; the first failed check's text, or null.
const char* ReadBinaryGeometry(const void* image, uint32_t size, CDetailDoodadGeom* geom) {
  // The blocks are read strictly in file order, each step starting where the last one ended. On
  // failure the geom may be partly filled, and the caller must discard it.
  Cursor c{};
  if (!SectionCursor(image, size, MDLTag("GEOS"), &c))
    return "data";
  uint32_t count = 0, recordSize = 0, nVertices = 0, n = 0;
  if (!c.U32(&count) || count != 1)
    return "*((ULONG *) (data)) == 1";
  // The record size is read only to step over it. The vertex count found here becomes the measure
  // for the normals and texture coordinates.
  if (!c.U32(&recordSize) || !c.Tag(MDLTag("VRTX")) || !c.U32(&nVertices) || !c.Array(nVertices, &geom->positions))
    return "VRTX";
  if (!c.Tag(MDLTag("NRMS")) || !c.U32(&n) || n != nVertices)
    return "nVertices == *((ULONG *) (data))";
  if (!c.Array(n, &geom->normals))
    return "NRMS";
  // The number here counts coordinate sets, not vertices, so the length of the single set is taken
  // from nVertices.
  if (!c.Tag(MDLTag("UVAS")) || !c.U32(&n) || n != 1 || !c.Array(nVertices, &geom->texCoords))
    return "UVAS";
  uint32_t k = 0;
  // Primitive types take one byte each and the primitive counts below four. Both are skipped
  // unexamined; Render draws the indices as one triangle list.
  if (!c.Tag(MDLTag("PTYP")) || !c.U32(&k) || !c.Skip(k))
    return "PTYP";
  if (!c.Tag(MDLTag("PCNT")) || !c.U32(&n) || !c.Skip((uint64_t)n * 4))
    return "PCNT";
  if (!c.Tag(MDLTag("PVTX")) || !c.U32(&n) || !c.Array(n, &geom->indices))
    return "PVTX";
  // This is the only range check on the model's indices; AddDoodad later offsets them without
  // testing again.
  for (uint32_t i = 0; i < geom->indices.Count(); ++i)
    if (geom->indices[i] >= nVertices)
      return "PVTX index < nVertices";
  return nullptr;
}

// On failure kind->geom stays null, which makes AddDoodad pass the kind over. The image can be
// freed either way, as the geometry and texture path have been copied out of it.
void LoadBinary(CDetailDoodadData* kind, const char* path) {
  CStatus  status;
  uint32_t size  = 0;
  void*    image = MDLFileLoadBinary(path, &size, &status);
  if (!image) {
    SysMessagePrintf(SYSMSG_ERROR, MESSAGE_CATEGORY, "No such file: %s", path);
    return;
  }
  CDetailDoodadGeom* geom = NewGeom(nullptr);
  char        texture[MDLTEXTURE_PATH_CHARS + 1];
  const char* failed = DetailDoodadReadImage(image, size, geom, texture);
  if (!failed) {
    // Loaded only once the geometry has passed, so a rejected model holds no texture handle.
    kind->texture = texture[0] ? CMap::LoadTexture(texture) : nullptr;
    geom->texture = kind->texture;
    kind->geom    = geom;
  } else {
    FreeGeom(geom);
    Report(failed, path);
  }
  MDLFileFreeBinary(image);
}

void LoadText(CDetailDoodadData* kind, const char* path) {
  CStatus status;
  MDLDATA data;
  int     ret = MDLFileRead(path, &data, &status);
  // The order matters: the counts are tested before any first element is used, and a failed read
  // stops the chain at once.
  const char* failed = !ret                           ? "ret"
                       : data.materials.Count() != 1  ? "data.materials.Count() == 1"
                       : data.textures.Count() != 1   ? "data.textures.Count() == 1"
                       : data.geosets.Count() != 1    ? "data.geosets.Count() == 1"
                                                      : nullptr;
  if (!failed) {
    const MDLGEOSETSECTION& g = data.geosets[0];
    uint32_t n = g.vertices.Count();
    // The same agreement the binary reader enforces. AddDoodad sizes all its vertex copies by the
    // positions alone, so shorter lists would be read past their end.
    if (g.normals.Count() != n || !g.texCoords.Count() || g.texCoords[0].Count() != n)
      failed = "geoset lists";
    for (uint32_t i = 0; !failed && i < g.primitives.vertices.Count(); ++i)
      if (g.primitives.vertices[i] >= n)
        failed = "PVTX index < nVertices";
  }
  if (failed) {
    Report(failed, path);
    return;
  }
  const MDLGEOSETSECTION& g = data.geosets[0];
  kind->texture = data.textures[0].image[0] ? CMap::LoadTexture(data.textures[0].image) : nullptr;
  CDetailDoodadGeom* geom = NewGeom(kind->texture);
  geom->positions.Set(g.vertices.Count(), g.vertices.Data());
  geom->normals.Set(g.normals.Count(), g.normals.Data());
  geom->texCoords.Set(g.texCoords[0].Count(), g.texCoords[0].Data());
  geom->indices.Set(g.primitives.vertices.Count(), g.primitives.vertices.Data());
  kind->geom = geom;
}

bool FileExists(const char* path) { return YFileExists(path) != 0; }

void LoadKind(CDetailDoodadData* kind) {
  // Set before anything can fail, so a missing or broken model is tried and reported once, not for
  // every doodad placed.
  kind->loaded = true;
  const char* fileName = kind->modelPath;
  YASSERTTEXT(fileName && fileName[0], "fileName");
  if (!fileName || !fileName[0])
    return;
  char path[260];
  YStrPrintf(path, sizeof path, "%s%s", DETAILDOODAD_FOLDER, fileName);
  size_t last = YStrLen(path) - 1;
  // The last letter of the name selects the reader. If the named file is absent, the other form is
  // tried: grass.mdx becomes grass.mdl, and grass.mdl becomes grass.mdx.
  bool   binary = path[last] == 'x' || path[last] == 'X';
  if (!FileExists(path)) {
    path[last] = binary ? 'l' : 'x';
    binary     = !binary;
  }
  if (binary)
    LoadBinary(kind, path);
  else if (FileExists(path))
    LoadText(kind, path);
  else
    SysMessagePrintf(SYSMSG_ERROR, MESSAGE_CATEGORY, "No such file: %s", path);
}

}  // namespace

// Returns null on success, otherwise the text of the failed check for the log. The texture section
// must hold exactly one record, and the path starts four bytes into it.
const char* DetailDoodadReadImage(const void* image, uint32_t size, CDetailDoodadGeom* geom,
                                  char texture[MDLTEXTURE_PATH_CHARS + 1]) {
  texture[0] = 0;
  Cursor texs{};
  if (!SectionCursor(image, size, MDLTag("TEXS"), &texs))
    return "data";
  if (texs.end - texs.p != (ptrdiff_t)sizeof(MDLTEXTURESECTION))
    return "sectionBytes == (numTextures * sizeof(MDLTEXTURESECTION))";
  std::memcpy(texture, texs.p + 4, MDLTEXTURE_PATH_CHARS);
  // A stored path may fill its whole field without a terminator, which is why the caller's array
  // has one character more.
  texture[MDLTEXTURE_PATH_CHARS] = 0;
  return ReadBinaryGeometry(image, size, geom);
}

// ---- the instance ------------------------------------------------------------------------------------------------
void CDetailDoodadInst::AddDoodad(uint32_t kindIndex, const C3Vector& position, bool shadowed, const C4Plane& plane) {
  // Adds one copy of the model to the list for its texture, moved but neither turned nor scaled.
  // An unknown kind, a model that did not load, a lack of slots or a full list drops the doodad
  // silently.
  CDetailDoodadData* kind = DetailDoodadKind(kindIndex);
  if (!kind)
    return;
  if (!kind->loaded)
    LoadKind(kind);
  const CDetailDoodadGeom* model = kind->geom;
  if (!model)
    return;
  uint32_t slot = 0;
  // Slots fill from the front, so the search ends at the first empty one or at the one whose
  // texture handle matches.
  while (slot < DETAILDOODAD_SLOTS && geom[slot] && geom[slot]->texture != kind->texture)
    ++slot;
  if (slot == DETAILDOODAD_SLOTS)
    return;   // a third texture in one chunk
  if (!geom[slot])
    geom[slot] = NewGeom(kind->texture);
  CDetailDoodadGeom& g = *geom[slot];
  uint32_t b = g.positions.Count(), n = model->positions.Count();
  // A doodad that does not fit is left out whole. The limit also has to keep the vertex numbers
  // within the 16 bits used for indices below.
  if (b + n > DETAILDOODAD_MAX_VERTICES)
    return;
  // Copies in locals: the stores below cannot change them, so the loops keep them in registers.
  const C3Vector  normal = plane.normal, at = position;
  // Shadowed doodads are darkened to 192/255, about three quarters. Every vertex takes the ground
  // plane's normal, so the clutter is lit like the ground beneath it.
  const CImVector color  = shadowed ? CImVector(0xFF, 192, 192, 192) : CImVector(0xFF, 255, 255, 255);
  C3Vector* __restrict  p  = Append(g.positions, n);
  C3Vector* __restrict  nn = Append(g.normals, n);
  C2Vector* __restrict  tc = Append(g.texCoords, n);
  CImVector* __restrict c  = Append(g.colors, n);
  // The kind's arrays were checked to agree when it loaded.
  const C3Vector* __restrict from = model->positions.Data();
  const C2Vector* __restrict uv   = model->texCoords.Data();
  for (uint32_t i = 0; i < n; ++i) {
    p[i]  = C3Vector(from[i].x + at.x, from[i].y + at.y, from[i].z + at.z);
    nn[i] = normal;
    tc[i] = uv[i];
    c[i]  = color;
  }
  const uint32_t             m   = model->indices.Count();
  // Model indices count from 0, so they are shifted by the vertices already present: with 40 in
  // the list, 0, 1, 2 become 40, 41, 42.
  const uint16_t             add = (uint16_t)b;
  uint16_t* __restrict       idx = Append(g.indices, m);
  const uint16_t* __restrict src = model->indices.Data();
  for (uint32_t i = 0; i < m; ++i)
    idx[i] = (uint16_t)(src[i] + add);
}

// Gives up only the device buffers. The geoms remain, so the next Render can take new buffers and
// fill them again.
void CDetailDoodadInst::ReleaseBuffers() {
  for (CGxBuf*& buf : gxBuf)
    SpareBuffer(&buf);
}

void CDetailDoodadInst::Render() {
  GxRsSet(GxRs_ColorOp0, 1);
  // Culling is off so that flat blades show from both sides; it is turned on again at the end.
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFFFFFFu));
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_AlphaRef, (int32_t)(CWorld::detailDoodadAlphaRef & 0xFF));
  GxRsSet(GxRs_DepthWrite, 1);
  // The second texture stage multiplies in the distance fade: the matrix pushed below turns
  // distance into a column of the alpha ramp.
  GxRsSet(GxRs_Texture1, (void*)s_alphaRamp);
  GxRsSet(GxRs_ColorOp1, 1);
  GxRsSet(GxRs_TexGen1, 3);
  GxRsSet(GxRs_TexTransform1, 1);
  C44Matrix fade;
  DetailDoodadFadeMatrix(&fade);
  GxXformPush(GxXform_Tex1, fade);
  GxVertexShaderSelect(0);
  for (uint32_t slot = 0; slot < DETAILDOODAD_SLOTS; ++slot) {
    CDetailDoodadGeom* g = geom[slot];
    if (!g || !g->indices.Count())
      continue;
    // A slot whose texture is not available is skipped for this call only and tried again at the
    // next.
    CGxTex* texture = g->texture ? TextureGetGxTex(g->texture, 0, nullptr) : nullptr;
    if (!texture)
      continue;
    // The buffer is sized from the geom when it is taken and not again while it is kept. Doodads
    // added after the first draw therefore need ReleaseBuffers first.
    if (!gxBuf[slot])
      gxBuf[slot] = GetBuffer(g);
    if (!gxBuf[slot])
      continue;
    GxRsSet(GxRs_Texture0, (void*)texture);
    GxBufLock(gxBuf[slot]);
    GxBufRender(CGxBatch{GxPrim_Triangles, g->indices.Count(), 0, 0xFFFFFFFFu, 0xFFFFFFFFu});
    GxBufUnlock();
  }
  // Balances the push above. The loop skips slots with continue and never returns, so this is
  // always reached.
  GxXformPop(GxXform_Tex1);
  GxRsSet(GxRs_DepthWrite, 1);
  GxRsSet(GxRs_Culling, 1);
}

// ---- the module ----------------------------------------------------------------------------------------------------
void DetailDoodadFadeMatrix(C44Matrix* out) {
  // A point meets these steps in reverse: depth is shifted by 0.66 d, turned onto the horizontal
  // texture axis, then divided by 0.33 d. With d = 100, depth 66 gives 0, 82.5 gives 0.5 and 99
  // gives 1.
  const double d = DETAILDOODAD_DISTANCE;
  C44Matrix m;
  m.Scale((float)(1.0 / (FADE_SPAN * d)));
  m.Rotate(1.5707964f, C3Vector(0.0f, 1.0f, 0.0f), true);
  m.Translate(C3Vector(0.0f, 0.0f, (float)(-FADE_START * d)));
  *out = m;
}

void DetailDoodadInitialize() {
  s_spareBuffers.SetCount(0);
  s_kinds.SetCount(0);
  g_gxBufCreateCount = g_gxBufDestroyCount = 0;
  // The list is sized by the largest tag, so every record finds its place.
  int32_t records = g_groundEffectDoodadDB.GetNumRecords();
  int32_t largest = -1;
  for (int32_t i = 0; i < records; ++i) {
    const GroundEffectDoodadRec* doodadInfo = g_groundEffectDoodadDB.GetRecordByIndex(i);
    if (doodadInfo && doodadInfo->m_Column1 > largest)
      largest = doodadInfo->m_Column1;
  }
  // A largest tag of 7 gives 8 entries; with no records, largest stays -1 and the list is empty.
  // Tags no record uses remain null.
  s_kinds.SetCount((uint32_t)(largest + 1));
  for (uint32_t i = 0; i < s_kinds.Count(); ++i)
    s_kinds[i] = nullptr;
  for (int32_t i = 0; i < records; ++i) {
    const GroundEffectDoodadRec* doodadInfo = g_groundEffectDoodadDB.GetRecordByIndex(i);
    YASSERTTEXT(doodadInfo, "doodadInfo");
    if (!doodadInfo || doodadInfo->m_Column1 < 0)
      continue;
    CDetailDoodadData*& slot = s_kinds[(uint32_t)doodadInfo->m_Column1];
    YASSERTTEXT(!slot, "doodadList[doodadInfo->m_doodadIdTag]");
    // When two records share a tag, the first one stays.
    if (slot)
      continue;
    slot            = new CDetailDoodadData;
    slot->modelPath = doodadInfo->m_ModelName;
  }
  s_alphaRamp = nullptr;
  // Without a device the table of kinds is still built, and the ramp stays null.
  if (g_theGxDevicePtr) {
    GxTexCreate(DETAILDOODAD_RAMP_WIDTH, DETAILDOODAD_RAMP_HEIGHT, GxTex_Argb8888,
                CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), nullptr, RampTexels, &s_alphaRamp);
    YASSERTTEXT(s_alphaRamp, "alphaRampTexture");
  }
}

void DetailDoodadDestroy() {
  for (uint32_t i = 0; i < s_kinds.Count(); ++i) {
    CDetailDoodadData* kind = s_kinds[i];
    if (!kind)
      continue;
    if (kind->texture)
      HandleClose(kind->texture);
    // The kinds' geoms are put on the spare list, not deleted, so this loop must come before the
    // one that empties that list.
    FreeGeom(kind->geom);
    delete kind;
  }
  s_kinds.Clear();
  while (CDetailDoodadInst* inst = s_freeInsts.Head()) {
    inst->link.Unlink();
    delete inst;
  }
  while (CDetailDoodadGeom* geom = s_freeGeoms.Head()) {
    geom->link.Unlink();
    delete geom;
  }
  for (uint32_t i = 0; i < s_spareBuffers.Count(); ++i) {
    GxBufDestroy(&s_spareBuffers[i]);
    ++g_gxBufDestroyCount;
  }
  s_spareBuffers.Clear();
  // Holds only if every instance has returned its buffers, so CMap::FreeDetailDoodads has to run
  // beforehand.
  YASSERTTEXT(g_gxBufCreateCount == g_gxBufDestroyCount, "g_gxBufCreateCount==g_gxBufDestroyCount");
  if (s_alphaRamp)
    GxTexDestroy(s_alphaRamp);
  s_alphaRamp = nullptr;
}

CDetailDoodadInst* DetailDoodadCreateInst() {
  // A recycled instance comes back empty, because DetailDoodadFreeInst cleared its geoms and
  // buffers before listing it.
  CDetailDoodadInst* inst = s_freeInsts.Head();
  if (inst)
    inst->link.Unlink();
  else
    inst = new CDetailDoodadInst;
  YASSERTTEXT(inst, "inst");
  return inst;
}

// Accepts null. The owner must clear its own pointer afterwards, since the instance may soon serve
// another chunk.
void DetailDoodadFreeInst(CDetailDoodadInst* inst) {
  if (!inst)
    return;
  for (CDetailDoodadGeom*& g : inst->geom) {
    FreeGeom(g);
    g = nullptr;
  }
  inst->ReleaseBuffers();
  s_freeInsts.Link(inst, STPL_LINK_AFTER, nullptr);
}

uint32_t           DetailDoodadKindCount() { return s_kinds.Count(); }
// A negative kind cast to unsigned becomes a huge number, so it fails the range test and yields
// null like any other unknown kind.
CDetailDoodadData* DetailDoodadKind(uint32_t kind) { return kind < s_kinds.Count() ? s_kinds[kind] : nullptr; }
CGxTex*            DetailDoodadAlphaRamp() { return s_alphaRamp; }

void DetailDoodadBufferCounts(uint32_t* created, uint32_t* destroyed) {
  *created   = g_gxBufCreateCount;
  *destroyed = g_gxBufDestroyCount;
}

// ---- placement on a chunk ------------------------------------------------------------------------------------------
namespace {

// Eight squares make one side of a chunk: 8 x 25/6 = 100/3 units.
constexpr float SQUARE      = 4.1666665f;      // 25/6
constexpr float HALF_SQUARE = 2.0833333f;
constexpr float SHADOW_CELL = 0.96f;           // shadow cells per unit: 32 over 100/3

// lrint in the current rounding mode, without the library call.
int32_t FloorIndex(float value) { return (int32_t)_mm_cvtsd_si64(_mm_set_sd((double)value - 0.5)); }

// The ground effect of square (row, column), or null: masked, a hole, a dominant layer the chunk
// does not have, or an effect id past the table.
const GroundEffectTextureRec* SquareEffect(const CMapChunk* chunk, uint32_t row, uint32_t column) {
  if (chunk->noClutter[row] >> column & 1)
    return nullptr;
  // One hole bit covers 2 x 2 squares in a 4 x 4 grid: row 5, column 3 tests bit 2 x 4 + 1 = 9.
  if (chunk->holeMask >> ((row / 2) * 4 + column / 2) & 1)
    return nullptr;
  // Each row has two bytes, low byte first, with two bits per column: row 5, column 3 takes bits 6
  // and 7 of the word from bytes 10 and 11.
  uint32_t word  = chunk->dominantLayers[2 * row] | (uint32_t)chunk->dominantLayers[2 * row + 1] << 8;
  uint32_t layer = word >> (2 * column) & 3;
  if (layer >= chunk->nLayers || !chunk->layers[layer])
    return nullptr;
  uint16_t id = chunk->layers[layer]->effectId;
  if (id == 0xFFFF)
    return nullptr;
  return g_groundEffectTextureDB.GetRecord(id);
}

bool InShadow(const CMapChunk* chunk, float rowUnits, float columnUnits) {
  // At 10 units, 10 x 0.96 = 9.6, less 0.5 is 9.1, which rounds to cell 9. The mask keeps a result
  // of 32 at the far edge inside the 32 rows.
  uint32_t r = (uint32_t)FloorIndex(rowUnits * SHADOW_CELL) & 31;
  uint32_t c = (uint32_t)FloorIndex(columnUnits * SHADOW_CELL) & 31;
  return chunk->shadowBits[r] >> c & 1;
}

void Place(CMapChunk* chunk, CDetailDoodadInst* inst, int32_t kind, uint32_t row, uint32_t column, float u, float w,
           bool shadowed) {
  // The square's two diagonals cut it into four triangles, each with its own plane. For u = 1, w =
  // 2 the sum is below 25/6 and u < w, so t = 1; in row 2, column 3 that is plane 19 x 4 + 1 = 77.
  uint32_t       t     = 2 * (u + w > SQUARE) + (u < w);
  const C4Plane& plane = chunk->planes[(row * 8 + column) * 4 + t];
  float x = -(row * SQUARE + u), y = -(column * SQUARE + w);
  // Solves the plane equation for the height, so the doodad stands on the ground: normal (0, 0, 1)
  // with d = -5 gives z = 5. A vertical plane has no single height and gives 0.
  float z = plane.normal.z != 0.0f ? -(plane.normal.x * x + plane.normal.y * y + plane.d) / plane.normal.z : 0.0f;
  inst->AddDoodad((uint32_t)kind, C3Vector(x, y, z), shadowed, plane);
}

void PlaceRandom(CMapChunk* chunk, CDetailDoodadInst* inst, uint32_t density) {
  uint8_t squares[128][2];
  // The upper limit is the size of squares, and a density of 0 still makes one try. Squares may
  // repeat, which simply thickens the growth there.
  density = density < 1 ? 1 : density > 128 ? 128 : density;
  for (uint32_t i = 0; i < density; ++i) {
    squares[i][1] = (uint8_t)(chunk->rnd.Next() & 7);
    squares[i][0] = (uint8_t)(chunk->rnd.Next() & 7);
  }
  for (uint32_t i = 0; i < density; ++i) {
    uint32_t row = squares[i][0], column = squares[i][1];
    const GroundEffectTextureRec* effect = SquareEffect(chunk, row, column);
    if (!effect)
      continue;
    uint32_t n = effect->m_Density > 0 ? (uint32_t)effect->m_Density : 8;
    for (uint32_t k = 0; k < n; ++k) {
      // Both numbers are drawn before the kind is tested, so an empty entry uses up its share of
      // the chunk's random sequence and the later doodads keep their places.
      float s1 = NQuillan::CRandom::SignedFromBits(chunk->rnd.Next());
      float s2 = NQuillan::CRandom::SignedFromBits(chunk->rnd.Next());
      // Steps through the effect's four entries from a start that varies with the try: i = 1 takes
      // 1, 2, 3, 0.
      int32_t kind = effect->m_Doodad[(i + k) % 4];
      if (kind == -1)
        continue;
      // Maps -1..1 onto the square: -1 gives 0, 0 gives the middle and 1 gives the far edge.
      float w = s1 * HALF_SQUARE + HALF_SQUARE, u = s2 * HALF_SQUARE + HALF_SQUARE;
      Place(chunk, inst, kind, row, column, u, w, InShadow(chunk, row * SQUARE + u, column * SQUARE + w));
    }
  }
}

// Puts one unshadowed doodad of the effect's first kind in the middle of each usable square. It
// draws no random numbers, so the result is the same each time.
void PlaceDebug(CMapChunk* chunk, CDetailDoodadInst* inst) {
  for (uint32_t row = 0; row < 8; ++row)
    for (uint32_t column = 0; column < 8; ++column) {
      const GroundEffectTextureRec* effect = SquareEffect(chunk, row, column);
      if (effect && effect->m_Doodad[0] != -1)
        Place(chunk, inst, effect->m_Doodad[0], row, column, HALF_SQUARE, HALF_SQUARE, false);
    }
}

bool s_placementDebug;

}  // namespace

// Affects only chunks filled afterwards; those already holding an instance keep it until it is
// freed.
void DetailDoodadSetDebug(bool on) { s_placementDebug = on; }

void CMapChunk::CreateDetailDoodads() {
  // Does nothing for a chunk that already has an instance, even an empty one, so repeated calls
  // are cheap and do not place twice.
  if (!nLayers || detailDoodadInst)
    return;
  CDetailDoodadInst* inst = DetailDoodadCreateInst();
  YASSERTTEXT(inst, "inst");
  if (!inst)
    return;
  detailDoodadInst = inst;
  if (s_placementDebug)
    PlaceDebug(this, inst);
  else
    PlaceRandom(this, inst, CWorld::detailDoodadDensity);
}

void CMapChunk::RenderDetailDoodads() {
  if (detailDoodadInst)
    static_cast<CDetailDoodadInst*>(detailDoodadInst)->Render();
}

void CMap::FreeDetailDoodads() {
  for (CMapArea* area : areaTable) {
    if (!area)
      continue;
    for (CMapChunk* chunk : area->chunkTable)
      if (chunk && chunk->detailDoodadInst) {
        DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(chunk->detailDoodadInst));
        // Cleared so the chunk cannot draw a recycled instance, and so that CreateDetailDoodads
        // will fill it anew, with the density then in force.
        chunk->detailDoodadInst = nullptr;
      }
  }
}
