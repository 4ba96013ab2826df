// ModelRender: the per-frame matrix pool, and the draws of geoset layers, skinned and transparent
// geosets, projected quads and custom geosets through the graphics device.
#include "Model/ModelPrivate.h"

#include "Os/OSSystem.h"
#include "Quillan/CMath.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

// While this is null, geosets flagged GEOSET_PROJECTED2D are drawn as ordinary geometry.
MODELPROJECT2DCALLBACK s_Project2dCallback;
// Added to world-space points before they go to the lighting and projection callbacks, which
// therefore receive scene coordinates.
C3Vector               s_scenePosition(0.0f);
float                  s_texLodBias     = -1.0f;
// Set by LockGeoset and cleared by ModelRenderUnlockVertices, so that one lock can serve several
// layer calls. SeparateLockDraw and OneLockTransparent pair their own lock and unlock and leave it
// false.
bool                   s_verticesLocked = false;

namespace {

// Upper bound on the matrix groups of a skinned geoset; Drawable refuses more.
constexpr uint32_t MODEL_MAX_BONES = Gx_MaxBoneMatrices - 1;
constexpr float    PI              = 3.14159265358979323846f;

// ---- the matrix pool ----
TYGrowableArray<C34Matrix> s_matrices;
// First free pool slot of the current frame; the pool is handed out front to back and restarts at
// 0 with the next frame.
uint32_t                   s_nextMatrix;
// Forms the high 16 bits of a matrix handle. Raising it once per frame makes the previous frame's
// handles stale without visiting their owners.
uint16_t                   s_generation;
uint32_t                   s_frameId;

// Whether the index pointer of the locked geoset is locked too (a geoset of one primitive).
bool                       s_indexLocked;

// Models already named in the debug output for a geoset beyond the device limits.
TYGrowableArray<uint32_t>  s_limitReported;

// Fog states kept across the model's lighting callback.
struct CFogSave {
  CImVector color;
  float     start, end, density;
  int32_t   mode;
};
// There is a single save slot, so a TransformBegin and TransformEnd pair must not be nested inside
// another.
CFogSave s_fog;

// Rows a to c hold the axes and row d the translation, so points are row vectors multiplied from
// the left; the added fourth column is 0, 0, 0, 1.
C44Matrix To44(const C34Matrix& m) {
  return C44Matrix(m.a0, m.a1, m.a2, 0.0f, m.b0, m.b1, m.b2, 0.0f, m.c0, m.c1, m.c2, 0.0f, m.d0, m.d1, m.d2, 1.0f);
}

// ---- geometry checks ----
void ReportLimit(const CModelRenderData& rd) {
  const char* name = rd.shared ? rd.shared->m_name : "";
  uint32_t    hash = YStrHashI(name);
  // Draws repeat every frame, so a name whose hash is already listed is not reported again.
  for (uint32_t i = 0; i < s_limitReported.Count(); ++i)
    if (s_limitReported[i] == hash)
      return;
  *s_limitReported.New() = hash;
  OsOutputDebugString("Model: (WARNING) : geoset beyond the device limits skipped in \"%s\"\n", name);
}

// The device ends the process on counts it cannot take, and an index list shorter than its
// primitives would be read past its end: such a geoset is not drawn.
bool Drawable(const CModelRenderData& rd, const CGeosetShared* g) {
  uint32_t vertices = g->position.Count();
  // LockVertices passes one count for positions and normals alike, so fewer normals than positions
  // would be read past their end.
  if (vertices == 0 || g->normal.Count() < vertices || g->primitive.Count() == 0)
    return false;
  uint32_t indices = 0;
  for (uint32_t i = 0; i < g->primitive.Count(); ++i)
    indices += g->primitive.Data()[i].vertexCount;
  // Two primitives of 6 and 9 indices need 15 entries: a list of 12 is refused, one of 20 is
  // accepted and its tail ignored.
  if (indices > g->primitiveVertices.Count())
    return false;
  // Only geosets beyond a device limit are reported; empty or inconsistent ones were turned away
  // silently above.
  if (vertices > Gx_MaxVertices || indices > Gx_MaxIndices || (g->skinned && g->groupMatrixCounts.Count() > MODEL_MAX_BONES)) {
    ReportLimit(rd);
    return false;
  }
  return true;
}

HMATERIAL MaterialOf(const CModelRenderData& rd, const CGeosetShared* g) {
  // An id out of range gives null, which the check in Material then catches.
  return g->materialId < rd.numMaterials ? rd.materials[g->materialId] : nullptr;
}

// ---- the geoset transform ----
void SaveFog() {
  GxRsGet(GxRs_FogColor, &s_fog.color);
  GxRsGet(GxRs_FogStart, &s_fog.start);
  GxRsGet(GxRs_FogEnd, &s_fog.end);
  GxRsGet(GxRs_FogDensity, &s_fog.density);
  GxRsGet(GxRs_FogMode, &s_fog.mode);
}

void RestoreFog() {
  GxRsSet(GxRs_FogColor, s_fog.color);
  GxRsSet(GxRs_FogStart, s_fog.start);
  GxRsSet(GxRs_FogEnd, s_fog.end);
  GxRsSet(GxRs_FogDensity, s_fog.density);
  GxRsSet(GxRs_FogMode, s_fog.mode);
}

void TransformBegin(const CModelRenderData& rd, const CGeoset* geoset, const CGeosetShared* g) {
  CModelData* d = rd.data;
  // The callback may change the fog, so the fog states are saved before it runs. TransformEnd
  // tests the same pointer to decide on restoring them, so m_callback must stay unchanged between
  // the two.
  if (d->m_callback) {
    SaveFog();
    C3Vector p = g->center * d->m_world;
    d->m_callback(d->m_callbackArg, s_scenePosition, s_scenePosition.x + p.x, s_scenePosition.y + p.y,
                  s_scenePosition.z + p.z, 8);
  }
  // Null when the handle is not from the current frame. An unskinned geoset then draws with the
  // world transform as pushed, while a skinned one has no such fallback and needs its bone
  // matrices.
  C34Matrix* m = ModelMatricesGet(geoset->m_matrices);
  if (!g->skinned) {
    GxXformPush(GxXform_World);
    if (m)
      GxXformSet(GxXform_World, To44(*m));
  } else {
    YPARAMCHECK(m, "weightedBones");
    GxXformSetBones(g->groupMatrixCounts.Count(), m);
  }
  GxVertexShaderSelect(g->skinned ? 1 : 0);
}

void TransformEnd(const CModelRenderData& rd, const CGeosetShared* g) {
  // Only the unskinned path pushed the world transform, so only that path pops it.
  if (!g->skinned)
    GxXformPop(GxXform_World);
  if (rd.data->m_callback)
    RestoreFog();
}

// ---- layer states ----
// rgb = (c x t + 255) >> 8, alpha = c.a x layer alpha / 255.
CImVector LayerColor(const CModelRenderData& rd, const CGeosetShared* g, uint8_t layerAlpha) {
  // Stands in when the geoset's color index is out of range, so the color reference has something
  // to bind to.
  CGeosetColor white;
  const CGeosetColor& gc = g->colorIndex < rd.numColors ? rd.colors[g->colorIndex] : white;
  CImVector c = gc.m_color, t = gc.m_tint;
  // Adding 255 before the shift keeps full intensity: 255 x 255 + 255 = 65280, and 65280 >> 8 =
  // 255, where the bare product would give 254. With c 255 and t 128 the result is 128. Alpha
  // divides by 255, so 128 x 128 / 255 gives 64.
  return CImVector((uint8_t)(c.a * layerAlpha / 255), (uint8_t)((c.r * t.r + 255) >> 8),
                   (uint8_t)((c.g * t.g + 255) >> 8), (uint8_t)((c.b * t.b + 255) >> 8));
}

// A stage draws textured when it names a texture and a coordinate set the geoset has.
bool StageCoordsValid(const CTexStageShared& s, const CGeosetShared* g) {
  // A set of -1 passes, so such a stage may still bind its texture in LayerStates. Other negative
  // values turn into huge unsigned numbers and fail the range test.
  return s.coordSet == -1 || (uint32_t)s.coordSet < g->texCoord.Count();
}

bool StageMapped(const CTexLayer& l, const CTexLayerShared& s, uint32_t k, const CGeosetShared* g) {
  // Stricter than StageCoordsValid: -1 is refused here, because the stage needs real coordinates
  // to stream or transform.
  return l.m_slot[k].texIndex != -1 && s.m_stage[k].coordSet != -1 && StageCoordsValid(s.m_stage[k], g);
}

void StageSetup(const CTexLayerShared& s) {
  for (uint32_t k = 0; k < 2; ++k) {
    // Bit 0 of texMode selects sphere-map generation, and bit 1 asks for the module's LOD bias.
    GxRsSet((EGxRenderState)(GxRs_TexGen0 + k), (int32_t)((s.m_stage[k].texMode & 1) ? GxTexGen_SphereMap : GxTexGen_Disable));
    if (s.m_stage[k].texMode & 2)
      GxRsSet((EGxRenderState)(GxRs_LodBias0 + k), s_texLodBias);
  }
}

void LayerStates(const CModelRenderData& rd, const CGeosetShared* g, const CTexLayer& l, const CTexLayerShared& s,
                 CStatus* status) {
  uint32_t f = rd.flags;
  // The render flags override the layer: 0x4 turns lighting off and 0x8 turns fog off for every
  // layer. The negation yields 1 to enable a state and 0 to disable it.
  GxRsSet(GxRs_Lighting, (int32_t)!((f & 0x4) || (l.m_flags & TEXLAYER_UNSHADED)));
  GxRsSet(GxRs_Fog, (int32_t)!((f & 0x8) || (l.m_flags & TEXLAYER_UNFOGGED)));
  GxRsSet(GxRs_DepthTest, (int32_t)!(l.m_flags & TEXLAYER_NODEPTHTEST));
  GxRsSet(GxRs_DepthWrite, (int32_t)!(l.m_flags & TEXLAYER_NODEPTHWRITE));
  GxRsSet(GxRs_Culling, (int32_t)!(l.m_flags & TEXLAYER_TWOSIDED));
  GxRsSet(GxRs_BlendingMode, (int32_t)l.m_blend);
  for (uint32_t k = 0; k < 2; ++k) {
    EGxRenderState texture = (EGxRenderState)(GxRs_Texture0 + k);
    int32_t        index   = l.m_slot[k].texIndex;
    CTexture*      tex     = index >= 0 && (uint32_t)index < rd.numTextures ? rd.textures[index].m_texture : nullptr;
    // The stage is cleared when its texture index names nothing, when flag 0x2 is set and the
    // layer has blend mode 0, or when the geoset lacks the coordinate set. Clearing matters
    // because the state would otherwise keep the previous layer's texture.
    if (!tex || (l.m_blend == 0 && (f & 0x2)) || !StageCoordsValid(s.m_stage[k], g)) {
      GxRsSet(texture, (void*)nullptr);
      continue;
    }
    CGxTex* gx = TextureGetGxTex(tex, 1, status);
    GxRsSet((EGxRenderState)(GxRs_ColorOp0 + k), (int32_t)l.m_slot[k].op);
    GxRsSet(texture, (void*)gx);
  }
}

// ---- texture transforms ----
// Returns the stages pushed (bit k: stage k).
uint32_t TexTransformPush(const CModelRenderData& rd, const CGeosetShared* g, const CTexLayer& l,
                          const CTexLayerShared& s) {
  bool     mapped0 = StageMapped(l, s, 0, g), mapped1 = StageMapped(l, s, 1, g);
  uint32_t stages  = mapped0 && mapped1 ? 3u : mapped1 ? 2u : mapped0 ? 1u : 0u;
  uint32_t pushed  = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    if (!(stages & (1u << k)))
      continue;
    const CTexStageShared& stage    = s.m_stage[k];
    // The matrices are looked up only for an animated stage; the lookup gives null when they were
    // not allocated this frame.
    C34Matrix*             matrices = stage.animated > 0 ? ModelMatricesGet(rd.data->m_texMatrices) : nullptr;
    bool usable = matrices && stage.texAnimId >= 0 && (uint32_t)stage.texAnimId < rd.shared->m_numTexAnims;
    // An animated transform without this frame's texture matrices draws pass-through.
    GxRsSet((EGxRenderState)(GxRs_TexTransform0 + k), usable ? (int32_t)stage.animated : (int32_t)GxTS_PassThru);
    // Such a stage has its state set but pushes no matrix, so its bit stays clear and
    // TexTransformPop leaves it alone. If only stage 1 pushes, the result is 2.
    if (!usable)
      continue;
    GxXformPush(k, To44(matrices[stage.texAnimId]));
    pushed |= 1u << k;
  }
  return pushed;
}

void TexTransformPop(uint32_t pushed) {
  for (uint32_t k = 0; k < 2; ++k)
    if (pushed & (1u << k))
      GxXformPop(k);
}

// ---- vertex and index streams ----
const NQuillan::C2Vector* StageCoords(const CTexLayer& l, const CTexLayerShared& s, uint32_t k, const CGeosetShared* g) {
  if (!StageMapped(l, s, k, g))
    return nullptr;
  const CTexCoordSet& set = g->texCoord.Data()[s.m_stage[k].coordSet];
  // A set with fewer entries than there are positions is withheld, since the device reads one
  // coordinate pair per vertex.
  return set.Count() >= g->position.Count() ? set.Data() : nullptr;
}

// The matrix-group bytes go to the device only when there is one per vertex.
void LockVertices(const CGeosetShared* g, const CTexLayer& l, const CTexLayerShared& s) {
  uint32_t       n     = g->position.Count();
  const uint8_t* bones = g->vertexGroup.Count() == n ? g->vertexGroup.Data() : nullptr;
  GxPrimLockVertexPtrs(n, g->position.Data(), sizeof(C3Vector), g->normal.Data(), sizeof(C3Vector), nullptr, 0, bones,
                       1, StageCoords(l, s, 0, g), sizeof(NQuillan::C2Vector), StageCoords(l, s, 1, g),
                       sizeof(NQuillan::C2Vector));
}

void LockGeoset(const CGeosetShared* g, const CTexLayer& l, const CTexLayerShared& s) {
  // Releases the lock of the geoset drawn before; only one geoset is kept locked at a time.
  ModelRenderUnlockVertices();
  LockVertices(g, l, s);
  s_verticesLocked = true;
  // Reading the first primitive relies on Drawable having refused geosets without any.
  const CPrimitive& prim = g->primitive.Data()[0];
  // The index pointer is locked only if one primitive covers the whole list. A single primitive
  // using 30 of 36 indices fails the test and is drawn through DrawPrimitives.
  if (g->primitive.Count() == 1 && prim.vertexCount == g->primitiveVertices.Count()) {
    GxPrimLockIndexPtr(prim.type, prim.vertexCount, g->primitiveVertices.Data());
    s_indexLocked = true;
  }
}

void DrawPrimitives(const CGeosetShared* g) {
  const uint16_t* indices = g->primitiveVertices.Data();
  for (uint32_t i = 0; i < g->primitive.Count(); ++i) {
    const CPrimitive& prim = g->primitive.Data()[i];
    if (prim.vertexCount)
      GxPrimIndexDraw(prim.type, prim.vertexCount, indices);
    // The primitives' ranges lie back to back: with counts 6 and 9 the second starts at index 6.
    // This is why the sum is checked in Drawable before any draw.
    indices += prim.vertexCount;
  }
}

// The locked geoset: its one index range, or each primitive in turn.
void DrawLocked(const CGeosetShared* g) {
  if (s_indexLocked)
    GxPrimDrawElements();
  else
    DrawPrimitives(g);
}

void PushBlackFog() {
  // The states are pushed so that the caller's GxRsPop brings the fog color back. Black keeps a
  // layer blended over an earlier one from laying the fog color on a second time.
  GxRsPush();
  GxRsSet(GxRs_FogColor, CImVector(0xFF000000u));
}

void Scaled(const CModelRenderData& rd, bool checkFlags, int32_t on) {
  // A scaled model has normals of the wrong length for lighting. With checkFlags set, the state is
  // left alone when flag 0x4 has turned lighting off. Turn it on and off with the same arguments,
  // or it stays on.
  if ((rd.data->m_flags & MODEL_FLAG_SCALED) && !(checkFlags && (rd.flags & 0x4)))
    GxRsSet(GxRs_NormalizeNormals, on);
}

// ---- the projected quad ----
C44Matrix ScaleMatrix(float x, float y, float z) {
  C44Matrix m;
  m.a0 = x, m.b1 = y, m.c2 = z;
  return m;
}

C44Matrix RotationZ(float angle) {
  C44Matrix m;
  m.Rotation(angle, C3Vector(0.0f, 0.0f, 1.0f), true);
  return m;
}

void DrawProjected(const CGeosetShared* g, CImVector color) {
  // Exactly four vertices are required, as the arrays and boxes below are sized for one quad.
  if (!s_Project2dCallback || g->position.Count() != 4)
    return;
  C44Matrix m;
  // Reads back the transform that TransformBegin set, so this must run before TransformEnd.
  GxXformGet(GxXform_World, m);
  C3Vector world[4];
  for (uint32_t i = 0; i < 4; ++i)
    world[i] = g->position.Data()[i] * m + s_scenePosition;
  CAaBox worldBox(world, 4);
  // A quad lying flat gives a box without height; 3 units each way make it 6 high, so it can take
  // in ground above and below the quad.
  worldBox.min.z -= 3.0f;
  worldBox.max.z += 3.0f;
  CAaBox modelBox(g->position.Data(), 4);
  // The squared length of the first row is the squared scale; the same factor is applied to all
  // three rows, which assumes uniform scaling. Below 0.1, a scale of about 0.32, nothing is
  // projected.
  double s = (double)m.a0 * m.a0 + (double)m.a1 * m.a1 + (double)m.a2 * m.a2;
  if (s < 0.1)
    return;
  // For a scale of 2, s is 4, becomes 2 here, and the rows are halved to a pure rotation. Within
  // the tolerance s is already close enough to 1 to be used as the scale.
  if (std::fabs(s - 1.0) >= 1.0 / (1 << 22)) {
    s = std::sqrt(s);
    float inv = (float)(1.0 / s);
    m.a0 *= inv, m.a1 *= inv, m.a2 *= inv, m.b0 *= inv, m.b1 *= inv, m.b2 *= inv, m.c0 *= inv, m.c1 *= inv, m.c2 *= inv;
  }
  // Both extents are divisors below, so a quad without width or depth is dropped.
  float mx = modelBox.max.x - modelBox.min.x, my = modelBox.max.y - modelBox.min.y;
  if (mx <= 0.0f || my <= 0.0f)
    return;
  // Rows and columns are swapped: for a pure rotation the transpose is the inverse.
  C44Matrix t(m.a0, m.b0, m.c0, 0.0f, m.a1, m.b1, m.c1, 0.0f, m.a2, m.b2, m.c2, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  C44Matrix s1 = ScaleMatrix(worldBox.max.x - worldBox.min.x, worldBox.max.y - worldBox.min.y, 1.0f);
  // Cancels the model's size and scale against the world box. An unrotated quad 4 wide at scale 2
  // has a world box 8 wide, and 8 x 1 / (4 x 2) = 1.
  C44Matrix s2 = ScaleMatrix((float)(1.0 / (mx * s)), (float)(1.0 / (my * s)), 1.0f);
  C44Matrix p  = RotationZ(PI / 2) * s1 * t * s2 * RotationZ(-PI / 2) * ScaleMatrix(1.0f, -1.0f, 1.0f);
  s_Project2dCallback(worldBox, p, color);
}

// ---- layer loops ----
void DrawLayers(const CModelRenderData& rd, const CGeosetShared* g, const CModelMaterial* mtl, CImVector color,
                CStatus* status) {
  const CModelMaterialShared* sm    = mtl->m_shared;
  // Instance and shared layers are read by the same index, so the shorter array sets the limit.
  uint32_t                    count = std::min(mtl->m_layers.Count(), sm->m_layers.Count());
  bool projected = (g->selectionFlags & GEOSET_PROJECTED2D) && s_Project2dCallback;
  Scaled(rd, true, 1);
  uint32_t drawn = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CTexLayer&       l = mtl->m_layers.Data()[i];
    const CTexLayerShared& s = sm->m_layers.Data()[i];
    if (!l.m_alpha)
      continue;
    bool blended = l.m_blend > 1;
    // Flag 0x1 stops at the first visible blended layer, and layers after it are not drawn either,
    // whatever their blend mode.
    if (blended && (rd.flags & 0x1))
      break;
    // The caller computes one color for the whole loop, as layers that share a setup have the same
    // alpha.
    GxRsSet(GxRs_MatDiffuse, color);
    GxRsSet(GxRs_MatEmissive, mtl->m_color);
    StageSetup(s);
    LayerStates(rd, g, l, s, status);
    // Counts layers really drawn: if layer 0 has alpha 0, layer 1 is the first drawn and keeps the
    // scene's fog color.
    bool push = drawn > 0 && blended;
    if (push)
      PushBlackFog();
    if (projected)
      DrawProjected(g, color);
    else
      DrawLocked(g);
    ++drawn;
    if (push)
      GxRsPop();
    // Flag 0x2 asks for a single pass, the first visible layer.
    if (rd.flags & 0x2)
      break;
  }
  Scaled(rd, true, 0);
}

// For materials whose visible layers differ in alpha or coordinate sets: color, texture transforms
// and vertex pointers are set up anew for each layer. Both callers release any kept lock
// beforehand.
void SeparateLockDraw(const CModelRenderData& rd, const CGeosetShared* g, const CModelMaterial* mtl, CStatus* status) {
  const CModelMaterialShared* sm    = mtl->m_shared;
  uint32_t                    count = std::min(mtl->m_layers.Count(), sm->m_layers.Count());
  Scaled(rd, false, 1);
  uint32_t drawn = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const CTexLayer&       l = mtl->m_layers.Data()[i];
    const CTexLayerShared& s = sm->m_layers.Data()[i];
    if (!l.m_alpha)
      continue;
    GxRsSet(GxRs_MatDiffuse, LayerColor(rd, g, l.m_alpha));
    GxRsSet(GxRs_MatEmissive, mtl->m_color);
    StageSetup(s);
    uint32_t pushed = TexTransformPush(rd, g, l, s);
    LockVertices(g, l, s);
    LayerStates(rd, g, l, s, status);
    bool push = drawn > 0 && s.m_blend > 1;
    if (push)
      PushBlackFog();
    // No index pointer is locked on this path, so each primitive passes its own indices.
    DrawPrimitives(g);
    if (push)
      GxRsPop();
    TexTransformPop(pushed);
    GxPrimUnlockVertexPtrs();
    ++drawn;
  }
  Scaled(rd, false, 0);
}

void OneLockTransparent(const CModelRenderData& rd, const CGeosetShared* g, const CModelMaterial* mtl,
                        CStatus* status) {
  const CModelMaterialShared* sm    = mtl->m_shared;
  uint32_t                    count = std::min(mtl->m_layers.Count(), sm->m_layers.Count());
  // The first visible layer supplies the color, the texture transforms and the coordinate sets for
  // the entire draw.
  uint32_t first = 0;
  while (first < count && !mtl->m_layers.Data()[first].m_alpha)
    ++first;
  if (first == count)
    return;
  const CTexLayer&       l     = mtl->m_layers.Data()[first];
  const CTexLayerShared& s     = sm->m_layers.Data()[first];
  CImVector              color = LayerColor(rd, g, l.m_alpha);
  // Two small alphas can round down to nothing, as 2 x 100 / 255 = 0. Leaving here, before any
  // push or lock, needs no undoing.
  if (!color.a)
    return;
  // The projected quad reads its positions directly from the geoset, so no pointers are locked for
  // it.
  if ((g->selectionFlags & GEOSET_PROJECTED2D) && s_Project2dCallback) {
    DrawLayers(rd, g, mtl, color, status);
    return;
  }
  uint32_t pushed = (rd.flags & 0x2) ? 0 : TexTransformPush(rd, g, l, s);
  LockVertices(g, l, s);
  const uint16_t* indices = g->primitiveVertices.Data();
  for (uint32_t i = 0; i < g->primitive.Count(); ++i) {
    const CPrimitive& prim = g->primitive.Data()[i];
    if (prim.vertexCount) {
      GxPrimLockIndexPtr(prim.type, prim.vertexCount, indices);
      // Makes DrawLocked use the range just locked. It must be cleared again after the unlock, or
      // a later draw would take the index pointer for locked. All layers of one primitive are
      // drawn before the next primitive.
      s_indexLocked = true;
      DrawLayers(rd, g, mtl, color, status);
      GxPrimUnlockIndexPtr();
      s_indexLocked = false;
    }
    indices += prim.vertexCount;
  }
  GxPrimUnlockVertexPtrs();
  TexTransformPop(pushed);
}

// The instance's material and its shared part, with the layer asked for.
const CModelMaterial* Material(const CModelRenderData& rd, const CGeosetShared* g) {
  const CModelMaterial* mtl = MaterialOf(rd, g);
  YPARAMCHECK(mtl, "uniqueMtl");
  YPARAMCHECK(mtl->m_shared, "sharedMtl");
  return mtl;
}

void DrawChecks(const CModelRenderData& rd, const CGeoset* geoset, const CGeosetShared* g) {
  YPARAMCHECK(rd.model, "modelptr");
  YPARAMCHECK(geoset, "geoUnique");
  YPARAMCHECK(g, "geoShared");
}

}  // namespace

// ---- the matrix pool ---------------------------------------------------------------------------------
uint32_t ModelMatricesAlloc(uint32_t count) {
  uint32_t frame = GxPerfCounterGet(GxPerf_Frame);
  if (frame != s_frameId) {
    // The first allocation of a frame retires the handles given out before and starts the pool
    // over; storage is kept for reuse.
    ++s_generation;
    s_frameId   = frame;
    s_nextMatrix = 0;
  }
  // Tested after the frame change, so the empty handle is built from the current generation.
  if (!count)
    return ModelMatricesNone();
  uint32_t first = s_nextMatrix;
  // The slot has 16 bits in the handle. The sum is taken in 64 bits so that a huge count cannot
  // wrap round and pass.
  YPARAMCHECK((uint64_t)first + count <= 0xFFFF, "s_nextMatrix <= 0xffff");
  // Reused slots still hold an earlier frame's matrices, so callers must write every slot they
  // asked for. Growing may move the storage; fetch pointers again with ModelMatricesGet after an
  // allocation.
  if (s_matrices.Count() < first + count)
    s_matrices.SetCount(first + count);   // new elements are identities
  s_nextMatrix = first + count;
  // Slot 40 in generation 3 gives 0x00030028.
  return first | (uint32_t)s_generation << 16;
}

C34Matrix* ModelMatricesGet(uint32_t handle) {
  if ((uint16_t)(handle >> 16) != s_generation)
    return nullptr;
  uint32_t slot = handle & 0xFFFF;
  // The range test also covers an emptied pool, where the generation may still match.
  return slot < s_matrices.Count() ? &s_matrices[slot] : nullptr;
}

// Carries the generation before the current one, with slot 0. At generation 0 the subtraction
// wraps to 0xFFFF, giving 0xFFFF0000.
uint32_t ModelMatricesNone() { return (uint32_t)(uint16_t)(s_generation - 1) << 16; }

void ModelRenderInitialize() {
  s_nextMatrix = 0;
  s_frameId    = 0;
}

// The pool's storage goes at shut-down, so that nothing of the module outlives it.
void ModelRenderDestroy() {
  s_matrices.Clear();
  s_limitReported.Clear();
}

// ---- render data -------------------------------------------------------------------------------------
uint32_t ModelRenderSceneFog() {
  int32_t fog = 1;
  GxRsGet(GxRs_Fog, &fog);
  // Returns the render flag that keeps LayerStates from turning fog on when it is off at the time
  // of the call.
  return fog ? 0 : 0x8;
}

// Collects plain pointers into the model's own arrays, so the record must not be used after the
// model is freed or those arrays are resized. Returns false with all arrays empty when the model
// has no instance data.
bool CModelRenderData::Init(HMODEL handle, uint32_t renderFlags) {
  CModel* m = ModelObject(handle);
  model     = handle;
  shared    = m->m_shared;
  flags     = renderFlags;
  data      = ModelDataOf(m);
  if (!data) {
    geosets = nullptr, colors = nullptr, materials = nullptr, textures = nullptr;
    numGeosets = numColors = numMaterials = numTextures = 0;
    return false;
  }
  // Each of the two instance types has its own four arrays, so the cast must match IsComplex.
  if (data->IsComplex()) {
    CModelComplex* c = static_cast<CModelComplex*>(data);
    geosets = c->m_geosets.Data(), numGeosets = c->m_geosets.Count();
    colors = c->m_colors.Data(), numColors = c->m_colors.Count();
    materials = c->m_materials.Data(), numMaterials = c->m_materials.Count();
    textures = c->m_textures.Data(), numTextures = c->m_textures.Count();
  } else {
    CModelSimple* s = static_cast<CModelSimple*>(data);
    geosets = s->m_geosets.Data(), numGeosets = s->m_geosets.Count();
    colors = s->m_colors.Data(), numColors = s->m_colors.Count();
    materials = s->m_materials.Data(), numMaterials = s->m_materials.Count();
    textures = s->m_textures.Data(), numTextures = s->m_textures.Count();
  }
  return true;
}

// ---- draws ---------------------------------------------------------------------------------------------
bool ModelMaterialSharesSetup(const CModelMaterial* mtl) {
  // Tells whether one vertex lock and one color can serve all visible layers. Hidden layers are
  // passed over: alphas 255, 0, 255 with equal coordinate sets share a setup, while 255, 255, 128
  // do not.
  uint32_t count = std::min(mtl->m_layers.Count(), mtl->m_shared ? mtl->m_shared->m_layers.Count() : 0u);
  if (mtl->m_layers.Count() <= 1)
    return true;
  const CTexLayer*       first  = nullptr;
  const CTexLayerShared* firstS = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const CTexLayer&       l = mtl->m_layers.Data()[i];
    const CTexLayerShared& s = mtl->m_shared->m_layers.Data()[i];
    if (!l.m_alpha)
      continue;
    if (!first) {
      first = &l, firstS = &s;
      continue;
    }
    if (l.m_alpha != first->m_alpha || s.m_stage[0].coordSet != firstS->m_stage[0].coordSet ||
        s.m_stage[1].coordSet != firstS->m_stage[1].coordSet)
      return false;
  }
  return true;
}

void ModelRenderUnlockVertices() {
  // Makes repeated calls harmless: the device's unlock functions run only for a lock that
  // LockGeoset took.
  if (!s_verticesLocked)
    return;
  if (s_indexLocked)
    GxPrimUnlockIndexPtr();
  GxPrimUnlockVertexPtrs();
  s_indexLocked    = false;
  s_verticesLocked = false;
}

void ModelRenderGeosetLayer(const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* g, uint32_t layer,
                            int setStates, int newVertices, CStatus* status) {
  DrawChecks(rd, geoset, g);
  if (!Drawable(rd, g))
    return;
  const CModelMaterial* mtl = Material(rd, g);
  // Returns before TransformBegin, so there is no transform or fog to put back.
  if (layer >= mtl->m_layers.Count() || layer >= mtl->m_shared->m_layers.Count())
    return;
  TransformBegin(rd, geoset, g);
  const CTexLayer&       l      = mtl->m_layers.Data()[layer];
  const CTexLayerShared& s      = mtl->m_shared->m_layers.Data()[layer];
  CImVector              color  = LayerColor(rd, g, l.m_alpha);
  uint32_t               pushed = (rd.flags & 0x2) ? 0 : TexTransformPush(rd, g, l, s);
  // With newVertices 0, the pointers locked by an earlier call are reused, which is right only for
  // the same geoset with matching coordinate sets. The lock stays after this call until
  // ModelRenderUnlockVertices or the next LockGeoset.
  if (newVertices || !s_verticesLocked)
    LockGeoset(g, l, s);
  Scaled(rd, true, 1);
  GxRsSet(GxRs_MatDiffuse, color);
  GxRsSet(GxRs_MatEmissive, mtl->m_color);
  StageSetup(s);
  // With setStates 0, the blend, depth and texture states of an earlier call stay in force.
  if (setStates)
    LayerStates(rd, g, l, s, status);
  bool push = layer > 0 && s.m_blend > 1;
  if (push)
    PushBlackFog();
  DrawLocked(g);
  if (push)
    GxRsPop();
  Scaled(rd, true, 0);
  TransformEnd(rd, g);
  TexTransformPop(pushed);
}

void ModelRenderGeosetLayers(const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* g, uint32_t layer,
                             int newVertices, CStatus* status) {
  DrawChecks(rd, geoset, g);
  if (!Drawable(rd, g))
    return;
  const CModelMaterial* mtl = Material(rd, g);
  if (layer >= mtl->m_layers.Count() || layer >= mtl->m_shared->m_layers.Count())
    return;
  TransformBegin(rd, geoset, g);
  if (ModelMaterialSharesSetup(mtl)) {
    // The layer asked for supplies the color and coordinate sets only; DrawLayers still runs
    // through the layers from index 0.
    const CTexLayer&       l      = mtl->m_layers.Data()[layer];
    const CTexLayerShared& s      = mtl->m_shared->m_layers.Data()[layer];
    CImVector              color  = LayerColor(rd, g, l.m_alpha);
    uint32_t               pushed = (rd.flags & 0x2) ? 0 : TexTransformPush(rd, g, l, s);
    if (newVertices || !s_verticesLocked)
      LockGeoset(g, l, s);
    DrawLayers(rd, g, mtl, color, status);
    TexTransformPop(pushed);
  } else {
    // A lock kept from an earlier call must go first, as SeparateLockDraw locks the vertices
    // itself for each layer.
    ModelRenderUnlockVertices();
    SeparateLockDraw(rd, g, mtl, status);
  }
  TransformEnd(rd, g);
}

void ModelRenderTransparentGeoset(const CModelRenderData& rd, CGeoset* geoset, const CGeosetShared* g,
                                  CStatus* status) {
  DrawChecks(rd, geoset, g);
  if (!Drawable(rd, g))
    return;
  const CModelMaterial* mtl = Material(rd, g);
  ModelRenderUnlockVertices();
  TransformBegin(rd, geoset, g);
  // Flag 0x2 allows the single lock even for differing layers, because DrawLayers then stops after
  // the first one drawn.
  if (ModelMaterialSharesSetup(mtl) || (rd.flags & 0x2))
    OneLockTransparent(rd, g, mtl, status);
  else
    SeparateLockDraw(rd, g, mtl, status);
  TransformEnd(rd, g);
}

void ModelRenderCustomGeoset(HMODEL model, const CCustomGeoset* object) {
  YPARAMCHECK(object, "object");
  CModelData* data = ModelDataOf(ModelObject(model));
  if (!data || !object->m_callback)
    return;
  C34Matrix placement;
  placement.d0 = object->m_position.x, placement.d1 = object->m_position.y, placement.d2 = object->m_position.z;
  // The position is given in model space; multiplying by the model's world matrix on the right
  // carries it into world space.
  placement    = placement * data->m_world;
  // The callback gets a handle of its own, which keeps the model alive through the call even if
  // the callback closes other handles to it.
  HMODEL reference = HandleDuplicate(model);
  object->m_callback(reference, placement, object->m_arg);
  HandleClose(reference);
}
