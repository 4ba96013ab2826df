/*
 * Turns the samples of a moving transform into a ring of ageing edges and draws them as a triangle
 * strip, once per material layer. Initialize sizes the ring and must succeed before Update or
 * Render will work. In a frame SetTransform shifts the samples, Update drops expired edges,
 * interpolates new ones between the last two samples and ages the live ones, and Render draws the
 * span from the read position to the write position. Positions are kept with the reference
 * position added, and Render takes it off again. Each texture handle held here is a duplicate that
 * the emitter closes itself.
 */
#include "Services/RibbonEmitter.h"

#include "Base/Activity.h"
#include "Quillan/CMath.h"
#include "Services/IParticleMisc.h"
#include "gx/GxApi.h"

#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CMath;
using NQuillan::CRect;

namespace {

// Above this rate even the shortest life span would overflow the ring.
constexpr double kMaxEdgesPerSec = (RIBBON_MAX_EDGES - 2) / (double)RIBBON_MIN_LIFE_SPAN;

// A colour channel of a value 0 .. 1; values above 1 give 255 rather than wrapping.
uint32_t ChannelOf(float value) {
  // 0.2 gives 51; 1.5 rounds to a number above 255 and is cut to 255, so it cannot spill into the
  // neighbouring channel when the colour is packed.
  uint32_t c = CMath::RoundToUInt(value * 255.0f);
  return c < 255 ? c : 255;
}

int32_t StateOf(uint32_t flags, uint32_t bit) { return (flags & bit) ? -1 : 0; }

}  // namespace

// ---- life ------------------------------------------------------------------------------------
CRibbonEmitter::CRibbonEmitter() = default;

// The new object keeps its initial count of 1, whatever the source's count is.
CRibbonEmitter::CRibbonEmitter(const CRibbonEmitter& source) { Assign(source); }

CRibbonEmitter& CRibbonEmitter::Assign(const CRibbonEmitter& s) {
  // Without this test a self-assignment would close and empty the very textures it is about to
  // copy.
  if (this == &s)
    return *this;
  ReleaseTextures();
  m_edges             = s.m_edges;
  m_writePos          = s.m_writePos;
  m_readPos           = s.m_readPos;
  m_edgeAccumulator   = s.m_edgeAccumulator;
  m_prevPosition      = s.m_prevPosition;
  m_referencePosition = s.m_referencePosition;
  m_vertices          = s.m_vertices;
  m_indices           = s.m_indices;
  m_recipLife         = s.m_recipLife;
  m_cellWidth = s.m_cellWidth, m_cellHeight = s.m_cellHeight;
  m_cellTop = s.m_cellTop, m_cellLeft = s.m_cellLeft, m_cellBottom = s.m_cellBottom;
  m_prevUp = s.m_prevUp, m_currentUp = s.m_currentUp;
  m_prevZ = s.m_prevZ, m_currentZ = s.m_currentZ;
  m_prevTangent = s.m_prevTangent, m_currentTangent = s.m_currentTangent;
  m_prevLower = s.m_prevLower, m_currentLower = s.m_currentLower;
  m_prevUpper = s.m_prevUpper, m_currentUpper = s.m_currentUpper;
  m_edgesPerSec       = s.m_edgesPerSec;
  m_edgeLifeSpan      = s.m_edgeLifeSpan;
  CopyLayers(s.m_materials, s.m_textures, s.m_replaces);
  m_color             = s.m_color;
  m_texRect           = s.m_texRect;
  m_rows              = s.m_rows;
  m_cols              = s.m_cols;
  m_flags             = s.m_flags;
  m_currentPosition   = s.m_currentPosition;
  m_texSlot           = s.m_texSlot;
  m_above             = s.m_above;
  m_below             = s.m_below;
  m_gravity           = s.m_gravity;
  m_refusalsReported  = s.m_refusalsReported;
  return *this;
}

CRibbonEmitter::~CRibbonEmitter() { ReleaseTextures(); }

CRibbonEmitter* CRibbonEmitter::Retain() {
  ++m_refCount;
  return this;
}

// The count starts at 1 for the creator, so a Release without a matching Retain gives up the
// creator's own reference.
void CRibbonEmitter::Release() {
  if (--m_refCount == 0)
    delete this;
}

void CRibbonEmitter::ReleaseTextures() {
  for (uint32_t i = 0; i < m_textures.Count(); ++i)
    if (m_textures[i])
      HandleClose(m_textures[i]);
  // Emptying the array makes a second call harmless; Assign relies on this, as CopyLayers releases
  // once more.
  m_textures.SetCount(0);
}

void CRibbonEmitter::CopyLayers(const TYGrowableArray<CRibbonMat>& materials, const TYGrowableArray<HTEXTURE>& textures,
                                const TYGrowableArray<int32_t>& replaces) {
  // The old handles go first, so the textures argument must not be m_textures itself: it would be
  // empty by the time it is copied.
  ReleaseTextures();
  m_materials = materials;
  m_replaces  = replaces;
  // Handles cannot be copied like the other two arrays, because each slot is closed separately
  // later; a null entry stays null and keeps its layer index.
  m_textures.SetCount(textures.Count());
  for (uint32_t i = 0; i < textures.Count(); ++i)
    m_textures[i] = textures[i] ? static_cast<HTEXTURE>(HandleDuplicate(textures[i])) : nullptr;
}

// ---- set-up ------------------------------------------------------------------------------------
void CRibbonEmitter::Initialize(float edgesPerSec, float edgeLifeSpanInSec, uint32_t color,
                                const TYGrowableArray<HTEXTURE>& textures, const TYGrowableArray<CRibbonMat>& materials,
                                const TYGrowableArray<int32_t>& replaces, const CRect& rect, uint32_t rows,
                                uint32_t cols) {
  // A refused check returns before anything is changed, so the emitter stays uninitialised. Equal
  // counts matter because layer i is described by entry i of all three arrays.
  if (!YASSERTTEXT(!(m_flags & RIBBON_INITIALIZED), "m_initialized == 0") ||
      !YASSERTTEXT(edgesPerSec >= 1.0f, "edgesPerSec >= 1") ||
      !YASSERTTEXT(edgeLifeSpanInSec > 0.0f, "edgeLifeSpanInSec > 0") ||
      !YASSERTTEXT(materials.Count() == textures.Count(), "materials.Count() == textures.Count()") ||
      !YASSERTTEXT(textures.Count() == replaces.Count(), "textures.Count() == replaces.Count()"))
    return;
  // The ring holds every edge a life span can see, and one draw holds the ring: a rate or life
  // beyond that shortens the life span instead.
  double eps  = std::ceil((double)edgesPerSec);
  // The rate is rounded up to a whole number, 1.5 to 2, and then capped so that the life span
  // computed below cannot drop under the minimum.
  eps         = eps < kMaxEdgesPerSec ? eps : std::floor(kMaxEdgesPerSec);
  double life = edgeLifeSpanInSec > RIBBON_MIN_LIFE_SPAN ? edgeLifeSpanInSec : RIBBON_MIN_LIFE_SPAN;
  // 10 edges per second for 0.5 s need 5 + 2 = 7 slots. Equal read and write positions mean empty,
  // so 7 slots hold at most 6 live edges, and the head edge takes the slot at the write position.
  double ring = std::ceil(eps * life) + 2.0;
  if (ring > RIBBON_MAX_EDGES) {
    ring = RIBBON_MAX_EDGES;
    // The capped ring keeps the rate and gives up life: the span becomes the time in which the
    // edges that fit are laid down.
    life = (RIBBON_MAX_EDGES - 2) / eps;
  }
  uint32_t edges = (uint32_t)ring;
  m_edgesPerSec  = (float)eps;
  m_edgeLifeSpan = (float)life;
  m_edges.SetCount(edges);
  for (uint32_t i = 0; i < edges; ++i)
    m_edges[i] = 0.0f;
  m_vertices.SetCount(2 * edges);
  for (uint32_t i = 0; i < 2 * edges; ++i)
    m_vertices[i] = CRibbonVertex{C3Vector(), 0.0f, 0.0f};
  m_indices.SetCount(4 * edges);
  for (uint32_t i = 0; i < 4 * edges; ++i)
    m_indices[i] = (uint16_t)(i % (2 * edges));
  m_writePos = m_readPos = 0;
  m_recipLife  = 1.0f / m_edgeLifeSpan;
  // Zero columns or rows give a cell of size zero instead of a division by zero.
  m_cellWidth  = cols ? (rect.r - rect.l) / (float)cols : 0.0f;
  m_cellHeight = rows ? (rect.b - rect.t) / (float)rows : 0.0f;
  CopyLayers(materials, textures, replaces);
  m_color   = color;
  m_texRect = rect;
  m_rows    = rows;
  m_cols    = cols;
  m_flags |= RIBBON_VISIBLE;
  m_texSlot = 0;
  // Needs the cell size, the texture rectangle, the column count and the slot, so it comes after
  // all of them.
  ComputeCell();
  m_above   = 10.0f;
  m_below   = 10.0f;
  m_gravity = 0.0f;
  m_flags |= RIBBON_INITIALIZED;
}

void CRibbonEmitter::SetLayers(const TYGrowableArray<CRibbonMat>& materials, const TYGrowableArray<HTEXTURE>& textures,
                               const TYGrowableArray<int32_t>& replaces) {
  if (!YASSERTTEXT(materials.Count() == textures.Count(), "materials.Count() == textures.Count()") ||
      !YASSERTTEXT(textures.Count() == replaces.Count(), "textures.Count() == replaces.Count()"))
    return;
  CopyLayers(materials, textures, replaces);
}

// Slots count along a row first: with 4 columns, slot 6 is column 2 of row 1. No right border is
// stored, since Update reaches it by adding the cell width as an edge ages.
void CRibbonEmitter::ComputeCell() {
  uint32_t column = m_cols ? m_texSlot % m_cols : 0;
  uint32_t row    = m_cols ? m_texSlot / m_cols : 0;
  m_cellLeft   = (float)column * m_cellWidth + m_texRect.l;
  m_cellTop    = (float)row * m_cellHeight + m_texRect.t;
  m_cellBottom = m_cellTop + m_cellHeight;
}

// ---- animated values -----------------------------------------------------------------------------
void CRibbonEmitter::SetVisible(uint32_t value) {
  // Only the lowest bit counts, so a value of 2 hides. Edges already laid down are not removed:
  // Update goes on ageing them and Render goes on drawing them until they expire.
  if (value & 1) {
    m_flags |= RIBBON_VISIBLE;
    return;
  }
  m_flags &= ~(RIBBON_VISIBLE | RIBBON_PREVIOUS_SAMPLE);
}

// Edges already in the ring keep the height they were written with; the new value enters at the
// next ComputeEndPoints.
void CRibbonEmitter::SetAbove(float above) {
  if (YASSERTTEXT(above >= 0.0f, "above >= 0.0f"))
    m_above = above;
}

void CRibbonEmitter::SetBelow(float below) {
  if (YASSERTTEXT(below >= 0.0f, "below >= 0.0f"))
    m_below = below;
}

void CRibbonEmitter::SetTexSlot(uint32_t slot) {
  // With no rows or no columns every slot is refused.
  if (!YASSERTTEXT(slot < m_rows * m_cols, "slot < m_rows * m_cols") || slot == m_texSlot)
    return;
  // Update rewrites the texture coordinates of every live edge, so a new slot shows along the
  // whole band and not just on new edges.
  m_texSlot = slot;
  ComputeCell();
}

void CRibbonEmitter::SetColor(float red, float green, float blue) {
  // Alpha is kept: pure red on 0x80FFFFFF gives 0x80FF0000.
  m_color = (m_color & 0xFF000000u) | ChannelOf(red) << 16 | ChannelOf(green) << 8 | ChannelOf(blue);
}

void CRibbonEmitter::SetAlpha(float alpha) { m_color = (m_color & 0x00FFFFFFu) | ChannelOf(alpha) << 24; }

uint32_t CRibbonEmitter::ReplaceTexture(int32_t replaceableId, HTEXTURE texture) {
  uint32_t changed = 0;
  for (uint32_t i = 0; i < m_replaces.Count() && i < m_textures.Count(); ++i) {
    if (m_replaces[i] != replaceableId)
      continue;
    HTEXTURE old  = m_textures[i];
    // The new reference is taken before the old one is closed, so putting in the texture that is
    // already there cannot destroy it in between.
    m_textures[i] = texture ? static_cast<HTEXTURE>(HandleDuplicate(texture)) : nullptr;
    if (old)
      HandleClose(old);
    ++changed;
  }
  return changed;
}

void CRibbonEmitter::SetLayerLighting(uint32_t value) {
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    m_materials[i].m_renderFlags = value ? m_materials[i].m_renderFlags & ~RIBBON_RENDER_LIGHTING
                                         : m_materials[i].m_renderFlags | RIBBON_RENDER_LIGHTING;
}

void CRibbonEmitter::SetLayerFog(uint32_t value) {
  for (uint32_t i = 0; i < m_materials.Count(); ++i)
    m_materials[i].m_renderFlags = value ? m_materials[i].m_renderFlags & ~RIBBON_RENDER_FOG
                                         : m_materials[i].m_renderFlags | RIBBON_RENDER_FOG;
}

// ---- frame -------------------------------------------------------------------------------------
void CRibbonEmitter::SetTransform(const C44Matrix& t, const C3Vector& reference) {
  // A hidden emitter takes no samples, so its stored positions stay as they were.
  if (!(m_flags & RIBBON_VISIBLE))
    return;
  m_referencePosition = reference;
  C3Vector p(t.d0 + reference.x, t.d1 + reference.y, t.d2 + reference.z);
  C3Vector up(t.b0, t.b1, t.b2), z(t.c0, t.c1, t.c2);
  // The first sample serves as both ends of the movement, which gives a length of zero instead of
  // a jump from a stale position. Later calls move the current sample to the previous one, so two
  // calls without an Update between them lose the first movement.
  if (!(m_flags & RIBBON_PREVIOUS_SAMPLE)) {
    m_prevPosition = p, m_prevUp = up, m_prevZ = z;
    m_flags |= RIBBON_PREVIOUS_SAMPLE;
    m_edgeAccumulator = 0.0f;
  } else {
    m_prevPosition = m_currentPosition, m_prevUp = m_currentUp, m_prevZ = m_currentZ;
  }
  m_currentPosition = p, m_currentUp = up, m_currentZ = z;
}

void CRibbonEmitter::ComputeEndPoints() {
  // The tangents are the z axes scaled by the distance moved, so the bend grows with the movement
  // and vanishes when the point stands still.
  float d          = (m_currentPosition - m_prevPosition).Mag();
  m_prevLower      = m_prevPosition - m_prevUp * m_below;
  m_currentLower   = m_currentPosition - m_currentUp * m_below;
  m_prevUpper      = m_prevPosition + m_prevUp * m_above;
  m_currentUpper   = m_currentPosition + m_currentUp * m_above;
  m_prevTangent    = m_prevZ * d;
  m_currentTangent = m_currentZ * d;
}

uint32_t CRibbonEmitter::Advance(uint32_t pos, uint32_t amount) const {
  // An amount of at most one ring length lets a single subtraction wrap: in a ring of 7, position
  // 6 plus 1 gives 0.
  if (!YASSERTTEXT(amount <= m_edges.Count(), "amount <= m_edges.Count()"))
    amount = m_edges.Count();
  uint32_t next = pos + amount;
  return next >= m_edges.Count() ? next - m_edges.Count() : next;
}

// The edge at fraction t of the last movement: through the previous point at 0 and the current
// one at 1, bent by the two tangents in between.
void CRibbonEmitter::WriteEdge(float age, float t, uint32_t advance) {
  float    s     = 1.0f - t;
  // Multiplied out, the tangents add t * s * (previous - current): equal tangents give a straight
  // line, and at t = 0.5 a quarter of their difference is added.
  C3Vector lower = (m_prevLower + m_prevTangent * t) * s + (m_currentLower - m_currentTangent * s) * t;
  C3Vector upper = (m_prevUpper + m_prevTangent * t) * s + (m_currentUpper - m_currentTangent * s) * t;
  m_vertices[2 * m_writePos].position     = lower;
  m_vertices[2 * m_writePos + 1].position = upper;
  m_edges[m_writePos] = age;
  // With advance 0 the edge stays in the head slot, and the next edge written replaces it.
  if (!advance)
    return;
  m_writePos = Advance(m_writePos, advance);
  if (!YASSERTTEXT(m_writePos != m_readPos, "m_writePos != m_readPos || advance == 0"))
    m_readPos = Advance(m_readPos, 1);   // the oldest edge goes
}

void CRibbonEmitter::Update(float dt, int noNewEdges) {
  if (!YASSERTTEXT(m_flags & RIBBON_INITIALIZED, "m_initialized"))
    return;
  ActivityPush(ACTIVITY_PARTICLES);
  // Negative steps count as zero, and a long stall counts as one life span, which bounds the
  // number of edges laid down below.
  dt = dt > 0.0f ? (dt < m_edgeLifeSpan ? dt : m_edgeLifeSpan) : 0.0f;
  // Edges lie in the ring from oldest to youngest, so the search ends at the first one that
  // survives. This runs before new edges are written to make room for them.
  while (!IsEmpty() && m_edges[m_readPos] + dt > m_edgeLifeSpan)
    m_readPos = Advance(m_readPos, 1);
  if (!noNewEdges && (m_flags & RIBBON_VISIBLE) && (m_flags & RIBBON_PREVIOUS_SAMPLE)) {
    float c = dt * m_edgesPerSec + m_edgeAccumulator;
    if (c >= 1.0f) {
      ComputeEndPoints();
      // c minus the accumulator is dt times the rate. With 0.25 left over and 1.5 edges due, c is
      // 1.75 and one edge falls at t = (1 - 0.25) / 1.5 = 0.5.
      float    r = 1.0f / (c - m_edgeAccumulator);
      uint32_t n = (uint32_t)std::floor(c);
      for (uint32_t k = 1; k <= n; ++k) {
        float t = ((float)k - m_edgeAccumulator) * r;
        // The age starts negative because the loop below adds dt to new edges too: with t = 0.5
        // the edge ends up at half of dt, the time since its moment of birth.
        WriteEdge(-t * dt, t, 1);
      }
    }
    // The fraction carries over, so the edge rate does not depend on the frame rate.
    m_edgeAccumulator = c - std::floor(c);
    WriteEdge(0.0f, 1.0f, 0);
    // The ageing loop stops before the head edge, so its texture coordinates are set here, at the
    // left border that belongs to age 0.
    CRibbonVertex* head = &m_vertices[2 * m_writePos];
    head[0].u = m_cellLeft, head[0].v = m_cellTop;
    head[1].u = m_cellLeft, head[1].v = m_cellBottom;
  }
  // An edge of age a stands gravity x a^2 above where it was laid down.
  for (uint32_t pos = m_readPos; pos != m_writePos; pos = Advance(pos, 1)) {
    float&         age  = m_edges[pos];
    CRibbonVertex* edge = &m_vertices[2 * pos];
    // This is gravity times the growth of the squared age: from age 1 with dt 0.5 it is 0.5 * 2.5
    // = 1.25, which is 1.5 squared minus 1. It must therefore use the age before dt is added.
    float          rise = m_gravity * dt * (dt + 2.0f * age);
    edge[0].position.z += rise;
    edge[1].position.z += rise;
    age += dt;
    // Age 0 maps to the cell's left border and the full life span to its right: a cell 0.25 wide
    // at half its life gives left + 0.125.
    float u = age * m_cellWidth * m_recipLife + m_cellLeft;
    edge[0].u = u, edge[0].v = m_cellTop;
    edge[1].u = u, edge[1].v = m_cellBottom;
  }
  m_flags |= RIBBON_UPDATED;
  ActivityPop(ACTIVITY_PARTICLES);
}

void CRibbonEmitter::UpdateFromManager(float dt, const C3Vector&, int noNewEdges) {
  // An Update called directly earlier in the frame has set the flag, so the edges are not aged
  // twice; clearing it below readies the next frame.
  if (!(m_flags & RIBBON_UPDATED))
    Update(dt, noNewEdges);
  m_flags &= ~RIBBON_UPDATED;
}

uint32_t CRibbonEmitter::LiveEdgeCount() const {
  return m_writePos >= m_readPos ? m_writePos - m_readPos : m_writePos + m_edges.Count() - m_readPos;
}

// In a ring of 7 with read 5 and write 2 there are 4 live edges: first is 10 and count 10. Entries
// 10 to 19 name vertices 10 to 13 and then 0 to 5, and the extra 2 are the head edge.
void CRibbonEmitter::StripRange(uint32_t* first, uint32_t* count) const {
  *first = 2 * m_readPos;
  *count = 2 * LiveEdgeCount() + 2;
}

// ---- drawing -------------------------------------------------------------------------------------
int CRibbonEmitter::Render() {
  // Both refusals come before the first push, so every push below has its pop.
  if (!YASSERTTEXT(m_flags & RIBBON_INITIALIZED, "m_initialized") || IsEmpty())
    return 0;
  ActivityPush(ACTIVITY_PARTICLES);
  C44Matrix toCamera;
  // One shift by the latest reference serves edges laid down under older ones too, since each was
  // stored with its own reference added.
  toCamera.d0 = -m_referencePosition.x, toCamera.d1 = -m_referencePosition.y, toCamera.d2 = -m_referencePosition.z;
  GxXformPush(GxXform_World, toCamera);
  GxVertexShaderSelect(0);
  CImVector      color(m_color);
  CRibbonVertex* v = m_vertices.Data();
  // The whole vertex array is locked, because a wrapped strip uses both ends of it. One colour
  // with stride 0 serves all vertices, so color must live until the unlock.
  GxPrimLockVertexPtrs(m_vertices.Count(), &v->position, sizeof(CRibbonVertex), nullptr, 0, &color, 0, nullptr, 0,
                       reinterpret_cast<const C2Vector*>(&v->u), sizeof(CRibbonVertex), nullptr, 0);
  uint32_t first, count;
  StripRange(&first, &count);
  GxPrimLockIndexPtr(GxPrim_TriangleStrip, count, m_indices.Data() + first);
  for (uint32_t i = 0; i < m_materials.Count(); ++i) {
    const CRibbonMat& mat = m_materials[i];
    // Push and pop keep one layer's states from leaking into the next layer or into later drawing.
    GxRsPush();
    GxRsSet(GxRs_Lighting, StateOf(mat.m_renderFlags, RIBBON_RENDER_LIGHTING));
    GxRsSet(GxRs_Fog, StateOf(mat.m_renderFlags, RIBBON_RENDER_FOG));
    GxRsSet(GxRs_DepthTest, StateOf(mat.m_renderFlags, RIBBON_RENDER_DEPTHTEST));
    GxRsSet(GxRs_DepthWrite, StateOf(mat.m_renderFlags, RIBBON_RENDER_DEPTHWRITE));
    GxRsSet(GxRs_Culling, StateOf(mat.m_renderFlags, RIBBON_RENDER_CULLING));
    GxRsSet(GxRs_BlendingMode, mat.m_blendMode);
    HTEXTURE texture = i < m_textures.Count() ? m_textures[i] : nullptr;
    GxRsSet(GxRs_Texture0, (void*)(texture ? TextureGetGxTex(texture, 1, nullptr) : nullptr));
    GxPrimDrawElements();
    GxRsPop();
  }
  GxPrimUnlockIndexPtr();
  GxPrimUnlockVertexPtrs();
  GxXformPop(GxXform_World);
  ActivityPop(ACTIVITY_PARTICLES);
  return 1;
}
