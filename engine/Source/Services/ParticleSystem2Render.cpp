// CParticleEmitter2 drawing: billboards built in view space straight into the device's shared
// buffer (one draw per emitter), model particles placed and drawn one by one, far to near when
// sorted. The module state is shared by every emitter: drawing is not re-entrant.
#include "Services/ParticleSystem2.h"

#include "Base/Activity.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/CPriorityQ.h"
#include "Services/GfxSingletonManager.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

using NQuillan::C33Matrix;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CMath;

namespace {

// Draws a particle emitter and then its children. Billboard emitters set up the view terms and
// drawing limit in the module state, then lock the shared buffer, whose fill callback writes
// vertices first and indices second; the draw call uses the index count left by that fill. Both
// the billboard and the model path copy the emitter's two keys into the same state before working
// out how a particle looks. Sorted emitters pass their particles through one shared queue, which
// each drawing pass must leave empty for the next.
struct CSortableParticleRecord {
  float             depth;            // view-space z: larger is farther
  CParticle2*       particle;
};

struct CFartherFirst {
  bool operator()(const CSortableParticleRecord& a, const CSortableParticleRecord& b) const {
    // Depth 9 against depth 4 gives true, and so do equal depths, so this is not the strict
    // ordering that std::sort would need.
    return a.depth >= b.depth;
  }
};

typedef NQuillan::CPriorityQ<CSortableParticleRecord, CFartherFirst> CParticleSortQueue;

// The four tables share one corner order: top left, bottom left, top right, bottom right.
// FillIndices relies on that order, and both PutQuad methods follow it, so a change here must be
// made there too.
constexpr float    kCornerX[4]      = {-1.0f, -1.0f, 1.0f, 1.0f};
constexpr float    kCornerY[4]      = {1.0f, -1.0f, 1.0f, -1.0f};
constexpr float    kTexU[4]         = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float    kTexV[4]         = {0.0f, 1.0f, 0.0f, 1.0f};
// This is the square of 1/36, so it can be compared with a squared screen length without taking a
// root.
constexpr float    kMinTailSquared  = 1.0f / 1296.0f;   // shorter tails on screen draw as squares
constexpr uint32_t kVertexBytes     = sizeof(CGxVertexPNCT);

struct CParticleRenderState {
  C44Matrix         view;                  // particle coordinates to view space
  C3Vector          rotatedCorners[4];     // XY-quad corners in view space
  C3Vector          quadNormal = C3Vector(0.0f, 0.0f, 1.0f);
  // Made on the first sorted draw, kept for later ones and freed by ParticleRenderShutdown.
  CParticleSortQueue* sortQueue = nullptr;
  uint32_t          drawLimit  = 0;
  // Particles actually written, which can be fewer than drawLimit because twinkling hides some.
  uint32_t          drawnCount = 0;
  uint32_t          indexCount = 0;
  uint32_t          swapRedBlue = 0;
  CParticleKeyTerms keys[2];               // the drawn emitter's keys
};

CParticleRenderState s_render;

CParticleSortQueue& SortQueue() {
  if (!s_render.sortQueue)
    s_render.sortQueue = new CParticleSortQueue(256, 32);
  return *s_render.sortQueue;
}

C44Matrix To44(const C34Matrix& m) {
  // Vectors are rows multiplied from the left, so the translation sits in the fourth row and the
  // added column is 0, 0, 0, 1.
  return C44Matrix(m.a0, m.a1, m.a2, 0.0f, m.b0, m.b1, m.b2, 0.0f, m.c0, m.c1, m.c2, 0.0f, m.d0, m.d1, m.d2, 1.0f);
}

C44Matrix Translation(const C3Vector& v) {
  C44Matrix m;
  // Only the fourth row is written, so the result is a pure translation as long as a default
  // matrix is the identity.
  m.d0 = v.x, m.d1 = v.y, m.d2 = v.z;
  return m;
}

// Leaves out the fourth row, so translation has no effect. The result keeps whatever scale the
// matrix holds and is not normalised.
C3Vector Direction(const C3Vector& v, const C44Matrix& m) {
  return C3Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2);
}

C3Vector Turn(const C3Vector& v, const C33Matrix& m) {
  return C3Vector(v.x * m.a0 + v.y * m.b0 + v.z * m.c0, v.x * m.a1 + v.y * m.b1 + v.z * m.c1,
                  v.x * m.a2 + v.y * m.b2 + v.z * m.c2);
}

// Exchanges bits 0-7 with bits 16-23 and keeps the rest: 0x11223344 becomes 0x11443322. Applying
// it twice gives the first value back.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; }

// Row of the twinkle table for a slot's phase and an age; stays inside the table at any age.
uint32_t TwinkleIndex(uint32_t slot, float rate, float age) {
  // With slot 3, rate 10 and age 0.25 the floor of 2.5 is 2, which leads to row 5.
  double k = std::floor((double)rate * (double)age);
  // Written as a negated comparison so that NaN is caught along with infinities and huge values.
  // Converting those to int64_t would be undefined, and the bound also leaves room to add the
  // slot.
  if (!(std::fabs(k) < 4.0e18))
    k = 0.0;
  // The remainder takes the sign of the dividend, so a negative sum needs the table size added:
  // slot 0 with k of -1 gives the last row.
  int64_t i = ((int64_t)slot + (int64_t)k) % (int64_t)PARTICLE_TWINKLE_ENTRIES;
  return (uint32_t)(i < 0 ? i + PARTICLE_TWINKLE_ENTRIES : i);
}

// ---- vertex writers: the device's own layout, or any member slots with strides -----------------
// Every vertex of a quad carries the quad normal (0, 0, 1) and the particle's colour.
struct CPackedWriter {
  CGxVertexPNCT*    v;
  CImVector         color;
  void Put(float x, float y, float z, float u, float t) {
    v->p.x = x, v->p.y = y, v->p.z = z;
    v->n.x = 0.0f, v->n.y = 0.0f, v->n.z = 1.0f;
    v->c    = color;
    v->tc.x = u, v->tc.y = t;
    ++v;
  }
  // The four corners of an upright quad in Put's order, as nine 16-byte stores of the 144 bytes.
  void PutQuad(float x0, float x1, float y0, float y1, float z, float u0, float u1, float t0, float t1) {
    static_assert(sizeof(CGxVertexPNCT) == 36);
    uint32_t bits = color.Packed();
    float    c;
    // Copies the colour's bits unchanged into a float so that it can travel in the vector stores;
    // a cast would convert the number instead.
    std::memcpy(&c, &bits, sizeof c);
    float* out = reinterpret_cast<float*>(v);
    // A vertex is nine floats, so vertices begin at floats 0, 9, 18 and 27 and most stores
    // straddle two of them: the one at 8 holds the first vertex's t0 and then the second's
    // position. Nine stores of 16 bytes are exactly 4 * 36, so nothing beyond the fourth vertex is
    // touched. They are unaligned stores because a 36-byte stride does not keep 16-byte alignment.
    _mm_storeu_ps(out + 0, _mm_setr_ps(x0, y0, z, 0.0f));
    _mm_storeu_ps(out + 4, _mm_setr_ps(0.0f, 1.0f, c, u0));
    _mm_storeu_ps(out + 8, _mm_setr_ps(t0, x0, y1, z));
    _mm_storeu_ps(out + 12, _mm_setr_ps(0.0f, 0.0f, 1.0f, c));
    _mm_storeu_ps(out + 16, _mm_setr_ps(u0, t1, x1, y0));
    _mm_storeu_ps(out + 20, _mm_setr_ps(z, 0.0f, 0.0f, 1.0f));
    _mm_storeu_ps(out + 24, _mm_setr_ps(c, u1, t0, x1));
    _mm_storeu_ps(out + 28, _mm_setr_ps(y1, z, 0.0f, 0.0f));
    _mm_storeu_ps(out + 32, _mm_setr_ps(1.0f, c, u1, t1));
    v += 4;
  }
};

struct CStridedWriter {
  CParticleVertexTarget t;
  CImVector         color;
  void Put(float x, float y, float z, float u, float v) {
    float p[3] = {x, y, z}, tc[2] = {u, v};
    std::memcpy(t.position, p, 12);
    std::memcpy(t.normal, &s_render.quadNormal, 12);
    std::memcpy(t.color, &color, 4);
    std::memcpy(t.texCoord, tc, 8);
    // Each member advances by its own stride, so the slots may be interleaved in one block or lie
    // in separate arrays.
    t.position += t.positionStride, t.normal += t.normalStride;
    t.color += t.colorStride, t.texCoord += t.texCoordStride;
  }
  void PutQuad(float x0, float x1, float y0, float y1, float z, float u0, float u1, float t0, float t1) {
    Put(x0, y0, z, u0, t0);
    Put(x0, y1, z, u0, t1);
    Put(x1, y0, z, u1, t0);
    Put(x1, y1, z, u1, t1);
  }
};

}  // namespace

void ParticleRenderShutdown() {
  delete s_render.sortQueue;
  // Cleared so that a later sorted draw makes a new queue instead of using the freed one.
  s_render.sortQueue = nullptr;
}

// ---- Render ----------------------------------------------------------------------------------------
int CParticleEmitter2::Render() {
  if (!LiveCount())
    return 0;
  ActivityPush(ACTIVITY_PARTICLES);
  if (m_modelParticles)
    RenderModelParticles();
  else
    RenderBillboards();
  ActivityPop(ACTIVITY_PARTICLES);
  // Children are drawn after this emitter's activity is closed, and each one opens its own.
  for (CParticleEmitter2* child : m_children)
    if (child)
      child->Render();
  return 1;
}

void CParticleEmitter2::RenderBillboards() {
  C44Matrix view;
  GxXformView(view);
  // The vertices are written in view space already, so the device's view becomes the identity for
  // the draw; the old one is put back at the end.
  GxXformSetView(C44Matrix());
  C44Matrix world  = To44(m_worldTransform);
  // The left factor applies first: a position is made relative to the reference position and then
  // taken to view space. Model-space particles go through the emitter's world transform before
  // either.
  C44Matrix camera = Translation(-m_referencePosition) * view;
  s_render.view    = (m_flags & PE2_MODELSPACE) ? world * camera : camera;
  if (m_flags & PE2_XYQUADS) {
    // The quad always turns with the emitter. In model space the view term already contains the
    // world transform, so multiplying by it again would apply it twice.
    C44Matrix q = (m_flags & PE2_MODELSPACE) ? s_render.view : world * s_render.view;
    for (uint32_t i = 0; i < 4; ++i)
      s_render.rotatedCorners[i] = Direction(C3Vector(kCornerX[i], kCornerY[i], 0.0f), q);
    // The third row is where the emitter's z axis lands in view space. It is normalised because
    // the transform may scale, and WriteQuads uses it as the spin axis of xy quads.
    C3Vector normal(q.c0, q.c1, q.c2);
    float    length = std::sqrt(normal.SquaredMag());
    m_viewNormal    = length > 0.0f ? normal * (1.0f / length) : C3Vector(0.0f, 0.0f, 1.0f);
  }
  GxVertexShaderSelect(0);
  GxRsPush();
  CGxTex*  texture = m_texture ? TextureGetGxTex(m_texture, 0, nullptr) : nullptr;
  CGxBuf*  buf     = GxBufShared(GxVBF_PNCT);
  // The vertex count is tested because it divides below. When the draw is skipped, the render
  // states and the view are still restored.
  if (texture && buf && m_verticesPerParticle) {
    GxRsSet(GxRs_Texture0, (void*)texture);
    GxRsSet(GxRs_BlendingMode, m_blendMode);
    GxRsSet(GxRs_Culling, 0);
    GxRsSet(GxRs_Lighting, (int32_t)(m_renderFlags & PARTICLE_RENDER_LIGHTING));
    GxRsSet(GxRs_Fog, (int32_t)((m_renderFlags & PARTICLE_RENDER_FOG) >> 1));
    GxRsSet(GxRs_DepthWrite, (int32_t)((m_renderFlags & PARTICLE_RENDER_DEPTHWRITE) >> 2));
    // Whole particles only: room for 1000 vertices at 8 per particle would allow 125. Any live
    // particles beyond that are not drawn this time.
    uint32_t fit = PARTICLE_DRAW_VERTICES / m_verticesPerParticle;
    s_render.drawLimit   = fit < LiveCount() ? fit : LiveCount();
    // Both counts start at zero, so indices filled without a vertex fill before them come to none.
    s_render.drawnCount  = 0;
    s_render.indexCount  = 0;
    s_render.swapRedBlue = GxCaps().m_colorRgba == 1;
    // Sized for the limit, before it is known how many particles twinkling hides; the draw itself
    // uses only the counted indices.
    buf->SetSize(s_render.drawLimit * m_verticesPerParticle, s_render.drawLimit * m_indicesPerParticle);
    buf->m_fillCallback = FillBuffer;
    buf->m_fillArg      = this;
    GxBufLock(buf);
    // The index count must be read after the lock, since it is zero until FillIndices has run.
    GxBufRender(CGxBatch{GxPrim_Triangles, s_render.indexCount, 0, 0xFFFFFFFFu, 0xFFFFFFFFu});
    GxBufUnlock();
  }
  GxRsPop();
  GxXformSetView(view);
}

// ---- the fill callback -------------------------------------------------------------------------------
void CParticleEmitter2::FillBuffer(CGxBufLockRecord* lock, CGxBuf* buf) {
  // The callback is static, so the emitter comes back through the argument that RenderBillboards
  // stored in the buffer.
  CParticleEmitter2* emitter = static_cast<CParticleEmitter2*>(buf->m_fillArg);
  // Vertices go before indices because FillIndices works from the particle count that FillVertices
  // leaves behind.
  switch (lock->m_vertexAction) {
    case GxBufAction_None:
      break;
    case GxBufAction_Supply: {
      uint8_t* memory = static_cast<uint8_t*>(GxScratchVertexBuffer(buf->m_numVertices * kVertexBytes));
      for (void*& slot : lock->m_vertexPtrs)
        slot = nullptr;
      // Position 12 bytes, normal 12, colour 4 and texture 8 make up the 36-byte vertex. These
      // offsets and strides are the ones FillVertices recognises as packed.
      lock->m_vertexPtrs[GxVM_Position] = memory;
      lock->m_vertexPtrs[GxVM_Normal]   = memory + 12;
      lock->m_vertexPtrs[GxVM_Color]    = memory + 24;
      lock->m_vertexPtrs[GxVM_Tex0]     = memory + 28;
      for (uint32_t& stride : lock->m_vertexStrides)
        stride = kVertexBytes;
    }
      [[fallthrough]];
    case GxBufAction_Write: {
      CParticleVertexTarget target = {
          static_cast<uint8_t*>(lock->m_vertexPtrs[GxVM_Position]), static_cast<uint8_t*>(lock->m_vertexPtrs[GxVM_Normal]),
          static_cast<uint8_t*>(lock->m_vertexPtrs[GxVM_Color]),    static_cast<uint8_t*>(lock->m_vertexPtrs[GxVM_Tex0]),
          lock->m_vertexStrides[GxVM_Position], lock->m_vertexStrides[GxVM_Normal],
          lock->m_vertexStrides[GxVM_Color],    lock->m_vertexStrides[GxVM_Tex0]};
      emitter->FillVertices(target);
      break;
    }
    default:
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "0", 0, 1);
  }
  switch (lock->m_indexAction) {
    case GxBufAction_None:
      break;
    case GxBufAction_Supply:
      lock->m_indexPtr = GxScratchIndexBuffer(buf->m_numIndices * 2);
      [[fallthrough]];
    case GxBufAction_Write:
      emitter->FillIndices(lock->m_indexPtr);
      break;
    default:
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "0", 0, 1);
  }
}

uint32_t CParticleEmitter2::FillIndices(uint16_t* indices) {
  s_render.indexCount = s_render.drawnCount * m_indicesPerParticle;
  // Six indices make a quad, so 12 per particle means two. Three such particles give 36 indices
  // over 6 quads, the last starting at vertex 20.
  uint32_t quads      = m_indicesPerParticle / 6;
  for (uint32_t n = 0, b = 0; n < s_render.drawnCount * quads; ++n, b += 4) {
    // The two triangles, 0-1-2 and 3-2-1, share the edge between corners 1 and 2 and wind the same
    // way.
    indices[0] = (uint16_t)b, indices[1] = (uint16_t)(b + 1), indices[2] = (uint16_t)(b + 2);
    indices[3] = (uint16_t)(b + 3), indices[4] = (uint16_t)(b + 2), indices[5] = (uint16_t)(b + 1);
    indices += 6;
  }
  return s_render.indexCount;
}

// ---- billboard quads ------------------------------------------------------------------------------------
namespace {

// What a particle looks like now; false when twinkling hides it.
struct CParticleLook {
  uint32_t          color, headCell, tailCell;
  float             size;
};

}  // namespace

// The key at the particle's age, the twinkle and the scales. slot: the particle's pool index.
[[gnu::always_inline]] inline static bool LookOf(const CParticleEmitter2& e, const CParticle2& p, uint32_t slot,
                                                 CParticleLook* look) {
  float twinkle = 0.0f;
  // The table is read only when twinkling can hide or scale the particle; otherwise the value
  // stays 0 and goes unused.
  if (e.m_twinkleOnOff < 1.0f || e.m_twinkleScaleRange != 0.0f) {
    twinkle = ParticleTwinkleTable()[TwinkleIndex(slot, e.m_twinkleRate, p.age)];
    // With a threshold of 0.4, a table value of 0.7 hides the particle and 0.3 shows it. A
    // threshold of 1 or more turns hiding off.
    if (e.m_twinkleOnOff < 1.0f && twinkle > e.m_twinkleOnOff)
      return false;
  }
  float scale;
  // Evaluate gets a null pointer when the emitter has no tail, so the cell is given a value here.
  look->tailCell = 0;
  CParticleKey::Evaluate(s_render.keys[p.keyIndex & 1], p.age, &look->color, &look->headCell,
                         (e.m_flags & PE2_TAIL) ? &look->tailCell : nullptr, &scale);
  if (e.m_twinkleScaleRange != 0.0f)
    scale *= e.m_twinkleScaleMin + e.m_twinkleScaleRange * twinkle;
  if (e.m_flags & PE2_INHERITSCALE)
    scale *= e.m_modelScale;
  look->size = scale;
  return true;
}

template <class W>
[[gnu::always_inline]] inline static void WriteQuads(const CParticleEmitter2& e, W& w, const CParticle2& p,
                                                     uint32_t slot, const CParticleLook& look) {
  C3Vector c = p.position * s_render.view;
  float    s = look.size;
  w.color    = CImVector(s_render.swapRedBlue ? SwapRedBlue(look.color) : look.color);
  float    du = e.m_columnScale, dv = e.m_rowScale;
  if (e.m_flags & PE2_HEAD) {
    // The low bits of the cell give the column and the rest the row, which needs a power-of-two
    // column count. With 8 columns and a shift of 3, cell 13 is column 5 of row 1, so u0 is 5 * du
    // and v0 is dv.
    float u0 = (float)(look.headCell & (e.m_columns - 1)) * du, v0 = (float)(look.headCell >> e.m_columnShift) * dv;
    bool  xy = (e.m_flags & PE2_XYQUADS) != 0;
    if (e.m_spin == 0.0f && !xy) {
      w.Put(c.x - s, c.y + s, c.z, u0, v0);
      w.Put(c.x - s, c.y - s, c.z, u0, v0 + dv);
      w.Put(c.x + s, c.y + s, c.z, u0 + du, v0);
      w.Put(c.x + s, c.y - s, c.z, u0 + du, v0 + dv);
    } else if (e.m_spin == 0.0f) {
      for (uint32_t i = 0; i < 4; ++i) {
        C3Vector at = c + s_render.rotatedCorners[i] * s;
        w.Put(at.x, at.y, at.z, u0 + kTexU[i] * du, v0 + kTexV[i] * dv);
      }
    } else {
      float theta = p.age * e.m_spin;
      // Odd pool slots turn the other way, so neighbours in the pool spin in opposite directions.
      if ((e.m_flags & PE2_TUMBLER) && (slot & 1))
        theta = -theta;
      C33Matrix turn;
      if (xy)
        turn.Rotation(theta, e.m_viewNormal, true);
      float cs = std::cos(theta), sn = std::sin(theta);
      for (uint32_t i = 0; i < 4; ++i) {
        float    x = kCornerX[i], y = kCornerY[i];
        // An xy quad turns its prepared corners about the view normal, while others rotate in the
        // screen plane: at a quarter turn the corner (1, 1) goes to (-1, 1).
        C3Vector at = xy ? c + Turn(s_render.rotatedCorners[i], turn) * s
                         : C3Vector(c.x + s * (x * cs - y * sn), c.y + s * (x * sn + y * cs), c.z);
        w.Put(at.x, at.y, at.z, u0 + kTexU[i] * du, v0 + kTexV[i] * dv);
      }
    }
  }
  if (e.m_flags & PE2_TAIL) {
    float u0 = (float)(look.tailCell & (e.m_columns - 1)) * du, v0 = (float)(look.tailCell >> e.m_columnShift) * dv;
    float length = e.m_tailLength;
    // The tail length is a time that multiplies the velocity. A particle aged 0.2 with a tail of
    // 0.5 gets 0.2, so at steady speed the tail reaches back just to where it started.
    if ((e.m_flags & PE2_TAILGROWS) && p.age < length)
      length = p.age;
    C3Vector t       = Direction(-p.velocity, s_render.view) * length;
    float    screen2 = t.x * t.x + t.y * t.y;
    // The negated test also sends NaN to the square, and it keeps a zero length away from the
    // division below.
    if (!(screen2 >= kMinTailSquared)) {   // too short on screen: a square
      for (uint32_t i = 0; i < 4; ++i)
        w.Put(c.x + s * kCornerX[i], c.y + s * kCornerY[i], c.z, u0 + kTexU[i] * du, v0 + kTexV[i] * dv);
    } else {
      float    k = s / std::sqrt(screen2);
      // Perpendicular to the tail on screen and as long as the particle's size: a tail of (3, 4)
      // and size 10 give k = 2 and n = (-8, 6).
      C3Vector n(-k * t.y, k * t.x, 0.0f);
      C3Vector end = c + t;
      w.Put(c.x + n.x, c.y + n.y, c.z, u0, v0);
      w.Put(c.x - n.x, c.y - n.y, c.z, u0, v0 + dv);
      w.Put(end.x + n.x, end.y + n.y, end.z, u0 + du, v0);
      w.Put(end.x - n.x, end.y - n.y, end.z, u0 + du, v0 + dv);
    }
  }
}

// Whether every particle draws as one upright head quad of its key's colour, size and cell:
// no twinkle, spin, tail or xy quads, unsorted.
static bool IsPlainFill(const CParticleEmitter2& e) {
  const uint32_t shapes = PE2_HEAD | PE2_TAIL | PE2_XYQUADS | PE2_SORTED;
  // These are the exact opposites of LookOf's twinkle tests, so a plain fill is chosen only where
  // LookOf would neither hide nor rescale by twinkle.
  return (e.m_flags & shapes) == PE2_HEAD && e.m_spin == 0.0f && !(e.m_twinkleOnOff < 1.0f) &&
         !(e.m_twinkleScaleRange != 0.0f);
}

// LookOf and WriteQuads for plain fills, with the emitter's settings read once.
template <class W>
static uint32_t FillPlain(const CParticleEmitter2& e, W& w, uint32_t limit) {
  const CParticle2* base       = e.m_particles.Data();
  const uint32_t*   active     = e.ActiveStack().m_stack.Data();
  // Held in locals because the compiler may have to assume that vertex stores change the shared
  // state, and reload it for every particle.
  const C44Matrix   view       = s_render.view;
  const bool        inherit    = (e.m_flags & PE2_INHERITSCALE) != 0;
  const bool        swap       = s_render.swapRedBlue != 0;
  const float       modelScale = e.m_modelScale, du = e.m_columnScale, dv = e.m_rowScale;
  const uint32_t    columnMask = e.m_columns - 1, columnShift = e.m_columnShift;
  for (uint32_t i = 0; i < limit; ++i) {
    const CParticle2& p = base[active[i]];
    uint32_t color, headCell;
    float    scale;
    CParticleKey::Evaluate(s_render.keys[p.keyIndex & 1], p.age, &color, &headCell, nullptr, &scale);
    if (inherit)
      scale *= modelScale;
    C3Vector c = p.position * view;
    w.color    = CImVector(swap ? SwapRedBlue(color) : color);
    float u0 = (float)(headCell & columnMask) * du, v0 = (float)(headCell >> columnShift) * dv;
    w.PutQuad(c.x - scale, c.x + scale, c.y + scale, c.y - scale, c.z, u0, u0 + du, v0, v0 + dv);
  }
  return limit;
}

template <class W>
static uint32_t FillWith(CParticleEmitter2& e, W& w) {
  uint32_t limit   = s_render.drawLimit < e.LiveCount() ? s_render.drawLimit : e.LiveCount();
  if (IsPlainFill(e))
    return FillPlain(e, w, limit);
  uint32_t written = 0;
  CParticle2* base = e.m_particles.Data();
  auto put = [&](CParticle2& p, uint32_t slot) {
    CParticleLook look;
    // A hidden particle writes no vertices and is not counted, which keeps the written quads
    // contiguous as FillIndices expects.
    if (!LookOf(e, p, slot, &look))
      return;
    WriteQuads(e, w, p, slot, look);
    ++written;
  };
  if (!(e.m_flags & PE2_SORTED)) {
    for (uint32_t i = 0; i < limit; ++i) {
      uint32_t slot = e.ActiveStack()[i];
      put(base[slot], slot);
    }
    return written;
  }
  CParticleSortQueue& queue = SortQueue();
  const C44Matrix&    m     = s_render.view;
  // Every live particle is queued, not just the first `limit`, so that the farthest are chosen
  // from all of them.
  for (uint32_t i = 0; i < e.LiveCount(); ++i) {
    CParticle2& p = base[e.ActiveStack()[i]];
    // Only the z component of the transformed position is worked out, as depth is all the sort
    // needs.
    queue.Push(CSortableParticleRecord{p.position.x * m.a2 + p.position.y * m.b2 + p.position.z * m.c2 + m.d2, &p});
  }
  CSortableParticleRecord record;
  for (uint32_t i = 0; i < limit && queue.Pop(record); ++i)
    put(*record.particle, (uint32_t)(record.particle - base));
  // The queue is shared, so records left in it would come out in another emitter's draw with
  // pointers into this one's pool.
  while (queue.Pop(record)) {   // the nearest ones that did not fit
  }
  return written;
}

// Must run before LookOf or FillPlain, which read the keys from the shared state. It expects the
// emitter to have both keys.
static void TakeKeys(const CParticleEmitter2& e) {
  e.m_particleKeys.Data()[0].GetTerms(&s_render.keys[0]);
  e.m_particleKeys.Data()[1].GetTerms(&s_render.keys[1]);
}

uint32_t CParticleEmitter2::FillVertices(const CParticleVertexTarget& t) {
  TakeKeys(*this);
  // The packed writer is used only if strides and offsets all match the device's vertex; a single
  // difference selects the strided one.
  bool packed = t.positionStride == kVertexBytes && t.normalStride == kVertexBytes && t.colorStride == kVertexBytes &&
                t.texCoordStride == kVertexBytes && t.normal == t.position + 12 && t.color == t.position + 24 &&
                t.texCoord == t.position + 28;
  uint32_t drawn;
  if (packed) {
    CPackedWriter w{reinterpret_cast<CGxVertexPNCT*>(t.position), CImVector()};
    drawn = FillWith(*this, w);
  } else {
    CStridedWriter w{t, CImVector()};
    drawn = FillWith(*this, w);
  }
  s_render.drawnCount = drawn;
  return drawn;
}

// ---- model particles ---------------------------------------------------------------------------------------
void CParticleEmitter2::RenderModelParticles() {
  TakeKeys(*this);
  C44Matrix view;
  GxXformView(view);
  C34Matrix world = m_worldTransform;
  CParticle2_Model* base = m_modelParticlePool.Data();
  auto draw = [&](const CParticle2_Model& p, uint32_t slot) {
    CParticleLook look;
    if (!LookOf(*this, p, slot, &look))
      return;
    C34Matrix placement;
    placement.Rotation(p.orientation);
    placement.Scale(look.size);
    // The position is written last, straight into the translation row, so neither the rotation nor
    // the scale affects it.
    placement.d0 = p.position.x, placement.d1 = p.position.y, placement.d2 = p.position.z;
    if (m_flags & PE2_MODELSPACE)
      placement = placement * world;
    // Subtracted after the world transform, so the reference position is taken in world
    // coordinates for both kinds of emitter.
    placement.d0 -= m_referencePosition.x;
    placement.d1 -= m_referencePosition.y;
    placement.d2 -= m_referencePosition.z;
    EmitterModelPlace(m_model, placement);
    EmitterModelColor(m_model, look.color);
    EmitterModelDraw(m_model);
  };
  if (!(m_flags & PE2_SORTED)) {
    for (uint32_t i = 0; i < LiveCount(); ++i) {
      uint32_t slot = m_activeStack[i];
      draw(base[slot], slot);
    }
    return;
  }
  // The reference position can be left out here: it would shift every depth by the same amount and
  // leave the order alone.
  C44Matrix m = (m_flags & PE2_MODELSPACE) ? To44(world) * view : view;
  CParticleSortQueue& queue = SortQueue();
  for (uint32_t i = 0; i < LiveCount(); ++i) {
    CParticle2_Model& p = base[m_activeStack[i]];
    queue.Push(CSortableParticleRecord{p.position.x * m.a2 + p.position.y * m.b2 + p.position.z * m.c2 + m.d2, &p});
  }
  CSortableParticleRecord record;
  // Runs until the queue is empty, which also leaves it ready for the next emitter.
  while (queue.Pop(record)) {
    // The cast holds because this pass queued only model particles. It must come before the
    // subtraction, which counts in elements of the model pool.
    CParticle2_Model* p = static_cast<CParticle2_Model*>(record.particle);
    draw(*p, (uint32_t)(p - base));
  }
}
