#include "WorldClient/WaterParticulates.h"

#include "Base/Handle.h"
#include "Base/Status.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CRandom.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr float    PI               = 3.14159265358979f;
constexpr uint32_t QUAD_VERTICES    = 4;
constexpr uint32_t QUAD_INDICES     = 6;
constexpr uint32_t SEQUENCE_LENGTH  = 8;
constexpr uint32_t FIRST_CELL       = 8;   // particle 0

// (column, row) of each texture cell.
constexpr uint8_t s_cells[13][2] = {
  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
};
// The cells the particles 1.. take, by liquid family.
constexpr uint8_t s_sequences[4][SEQUENCE_LENGTH] = {
  {0, 1, 2, 3, 4, 5, 6, 7},
  {0, 1, 2, 3, 4, 5, 6, 7},
  {9, 10, 11, 12, 9, 10, 11, 12},
  {0, 0, 0, 0, 0, 0, 0, 0},
};

struct Vertex {
  C3Vector  p;
  CImVector c;
  C2Vector  tc;
};
static_assert(sizeof(Vertex) == 24);

// Each cell's texture corners in the order of the quad's corners.
struct CellCorners {
  C2Vector corners[13][QUAD_VERTICES];
  CellCorners() {
    for (uint32_t c = 0; c < 13; ++c) {
      float left = s_cells[c][0] * WATERPARTICULATES_CELL, top = s_cells[c][1] * WATERPARTICULATES_CELL;
      corners[c][0] = C2Vector(left, top);
      corners[c][1] = C2Vector(left, top + WATERPARTICULATES_CELL);
      corners[c][2] = C2Vector(left + WATERPARTICULATES_CELL, top);
      corners[c][3] = C2Vector(left + WATERPARTICULATES_CELL, top + WATERPARTICULATES_CELL);
    }
  }
};
const CellCorners s_cellTable;
const C2Vector (*const s_cellCorners)[QUAD_VERTICES] = s_cellTable.corners;
const CImVector s_white(0xFFFFFFFFu);

// Render's view-space positions of this frame and the visible particles in order (main thread).
alignas(32) float s_viewX[WATERPARTICULATES_MAX];
alignas(32) float s_viewY[WATERPARTICULATES_MAX];
alignas(32) float s_viewZ[WATERPARTICULATES_MAX];
uint16_t          s_visible[WATERPARTICULATES_MAX_QUADS + 8];   // a block of 8 may overrun by 7

// For each 4-bit visibility mask: its set lanes in order (the rest 0) and how many there are.
struct CompactTable {
  alignas(8) uint16_t lanes[16][4];
  uint32_t            counts[16];
  CompactTable() {
    for (uint32_t m = 0; m < 16; ++m) {
      uint32_t n = 0;
      for (uint16_t k = 0; k < 4; ++k)
        lanes[m][k] = 0;
      for (uint16_t k = 0; k < 4; ++k)
        if (m & (1u << k))
          lanes[m][n++] = k;
      counts[m] = n;
    }
  }
};
const CompactTable s_compact;

// The records' wrap and the view transform with its visibility list, in 4-lane form and, where the
// processor has it, in 8-lane form; both do the same operations in the same order.
bool HasAvx() {
  static const bool s_avx = __builtin_cpu_supports("avx") != 0;
  return s_avx;
}

struct WrapArgs {
  float step[3];
  float side;
};

void WrapRecords(float* f, uint32_t count, const WrapArgs& a) {
  // A record (x, y, z, size) is one 4-lane vector; the size lane moves by 0 and never wraps.
  const float  half = a.side * 0.5f, inf = std::numeric_limits<float>::infinity();
  const __m128 add  = _mm_setr_ps(a.step[0], a.step[1], a.step[2], 0.0f);
  const __m128 top  = _mm_setr_ps(half, half, half, inf);
  const __m128 low  = _mm_setr_ps(-half, -half, -half, -inf);
  const __m128 span = _mm_set1_ps(a.side);
  auto wrap = [&](__m128 v) {
    v = _mm_add_ps(v, add);
    v = _mm_sub_ps(v, _mm_and_ps(_mm_cmpgt_ps(v, top), span));
    return _mm_add_ps(v, _mm_and_ps(_mm_cmplt_ps(v, low), span));
  };
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2, f += 8) {
    __m128 x = wrap(_mm_loadu_ps(f)), y = wrap(_mm_loadu_ps(f + 4));
    _mm_storeu_ps(f, x);
    _mm_storeu_ps(f + 4, y);
  }
  if (i < count)
    _mm_storeu_ps(f, wrap(_mm_loadu_ps(f)));
}

__attribute__((target("avx"), always_inline)) inline __m256 Wrap8(__m256 v, __m256 add, __m256 top, __m256 low,
                                                                   __m256 span) {
  v = _mm256_add_ps(v, add);
  v = _mm256_sub_ps(v, _mm256_and_ps(_mm256_cmp_ps(v, top, _CMP_GT_OQ), span));
  return _mm256_add_ps(v, _mm256_and_ps(_mm256_cmp_ps(v, low, _CMP_LT_OQ), span));
}

__attribute__((target("avx"))) void WrapRecordsAvx(float* f, uint32_t count, const WrapArgs& a) {
  const float  half = a.side * 0.5f, inf = std::numeric_limits<float>::infinity();
  const __m256 add  = _mm256_setr_ps(a.step[0], a.step[1], a.step[2], 0.0f, a.step[0], a.step[1], a.step[2], 0.0f);
  const __m256 top  = _mm256_setr_ps(half, half, half, inf, half, half, half, inf);
  const __m256 low  = _mm256_setr_ps(-half, -half, -half, -inf, -half, -half, -half, -inf);
  const __m256 span = _mm256_set1_ps(a.side);
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4, f += 16) {
    __m256 x = Wrap8(_mm256_loadu_ps(f), add, top, low, span), y = Wrap8(_mm256_loadu_ps(f + 8), add, top, low, span);
    _mm256_storeu_ps(f, x);
    _mm256_storeu_ps(f + 8, y);
  }
  if (i < count)
    WrapRecords(f, count - i, a);
}

// Takes the records to view space into s_viewX/Y/Z and lists the visible ones (strictly inside:
// |x| < z and |y| < z, which holds only for z > 0) in order, until there are enough for the quads;
// records from `base` on are added to the `listed` ones; returns how many are listed (possibly
// more than the quads).
uint32_t ListVisible(const float* records, uint32_t base, uint32_t count, const C44Matrix& view, uint32_t listed) {
  const __m128 a0 = _mm_set1_ps(view.a0), a1 = _mm_set1_ps(view.a1), a2 = _mm_set1_ps(view.a2);
  const __m128 b0 = _mm_set1_ps(view.b0), b1 = _mm_set1_ps(view.b1), b2 = _mm_set1_ps(view.b2);
  const __m128 c0 = _mm_set1_ps(view.c0), c1 = _mm_set1_ps(view.c1), c2 = _mm_set1_ps(view.c2);
  const __m128 d0 = _mm_set1_ps(view.d0), d1 = _mm_set1_ps(view.d1), d2 = _mm_set1_ps(view.d2);
  const __m128 sign   = _mm_set1_ps(-0.0f);
  __m128i      first  = _mm_set1_epi16((int16_t)base);
  for (; base < count && listed < WATERPARTICULATES_MAX_QUADS; base += 4) {
    const float* f = records + base * 4;
    __m128 x = _mm_loadu_ps(f), y = _mm_loadu_ps(f + 4), z = _mm_loadu_ps(f + 8), w = _mm_loadu_ps(f + 12);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    __m128 px = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, a0), _mm_mul_ps(y, b0)), _mm_add_ps(_mm_mul_ps(z, c0), d0));
    __m128 py = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, a1), _mm_mul_ps(y, b1)), _mm_add_ps(_mm_mul_ps(z, c1), d1));
    __m128 pz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, a2), _mm_mul_ps(y, b2)), _mm_add_ps(_mm_mul_ps(z, c2), d2));
    __m128 in = _mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, px), pz), _mm_cmplt_ps(_mm_andnot_ps(sign, py), pz));
    uint32_t mask = (uint32_t)_mm_movemask_ps(in);
    if (count - base < 4)
      mask &= (1u << (count - base)) - 1u;
    _mm_store_ps(s_viewX + base, px);
    _mm_store_ps(s_viewY + base, py);
    _mm_store_ps(s_viewZ + base, pz);
    __m128i offsets = _mm_loadl_epi64((const __m128i*)s_compact.lanes[mask]);
    _mm_storel_epi64((__m128i*)(s_visible + listed), _mm_add_epi16(first, offsets));
    listed += s_compact.counts[mask];
    first = _mm_add_epi16(first, _mm_set1_epi16(4));
  }
  return listed;
}

__attribute__((target("avx"))) uint32_t ListVisibleAvx(const float* records, uint32_t count, const C44Matrix& view) {
  const __m256 a0 = _mm256_set1_ps(view.a0), a1 = _mm256_set1_ps(view.a1), a2 = _mm256_set1_ps(view.a2);
  const __m256 b0 = _mm256_set1_ps(view.b0), b1 = _mm256_set1_ps(view.b1), b2 = _mm256_set1_ps(view.b2);
  const __m256 c0 = _mm256_set1_ps(view.c0), c1 = _mm256_set1_ps(view.c1), c2 = _mm256_set1_ps(view.c2);
  const __m256 d0 = _mm256_set1_ps(view.d0), d1 = _mm256_set1_ps(view.d1), d2 = _mm256_set1_ps(view.d2);
  const __m256 sign   = _mm256_set1_ps(-0.0f);
  __m128i      first  = _mm_setzero_si128();
  uint32_t     listed = 0;
  uint32_t     base   = 0;
  // Eight records a block while eight remain: records k and k + 4 share a vector, so the
  // in-lane transpose gives x0..x3 in the low half and x4..x7 in the high half.
  for (; base + 8 <= count && listed < WATERPARTICULATES_MAX_QUADS; base += 8) {
    const float* f = records + base * 4;
    __m256 x = _mm256_loadu2_m128(f + 16, f), y = _mm256_loadu2_m128(f + 20, f + 4);
    __m256 z = _mm256_loadu2_m128(f + 24, f + 8), w = _mm256_loadu2_m128(f + 28, f + 12);
    __m256 t0 = _mm256_unpacklo_ps(x, y), t1 = _mm256_unpacklo_ps(z, w);   // x0 x1 y0 y1 | x2 x3 y2 y3
    __m256 t2 = _mm256_unpackhi_ps(x, y), t3 = _mm256_unpackhi_ps(z, w);   // z0 z1 . . | z2 z3 . .
    x = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    y = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    z = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 px = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, a0), _mm256_mul_ps(y, b0)),
                              _mm256_add_ps(_mm256_mul_ps(z, c0), d0));
    __m256 py = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, a1), _mm256_mul_ps(y, b1)),
                              _mm256_add_ps(_mm256_mul_ps(z, c1), d1));
    __m256 pz = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, a2), _mm256_mul_ps(y, b2)),
                              _mm256_add_ps(_mm256_mul_ps(z, c2), d2));
    __m256 in = _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, px), pz, _CMP_LT_OQ),
                              _mm256_cmp_ps(_mm256_andnot_ps(sign, py), pz, _CMP_LT_OQ));
    uint32_t mask = (uint32_t)_mm256_movemask_ps(in);
    _mm256_storeu_ps(s_viewX + base, px);
    _mm256_storeu_ps(s_viewY + base, py);
    _mm256_storeu_ps(s_viewZ + base, pz);
    uint32_t lowMask = mask & 15, highMask = mask >> 4;
    __m128i  low     = _mm_loadl_epi64((const __m128i*)s_compact.lanes[lowMask]);
    _mm_storel_epi64((__m128i*)(s_visible + listed), _mm_add_epi16(first, low));
    listed += s_compact.counts[lowMask];
    __m128i high = _mm_loadl_epi64((const __m128i*)s_compact.lanes[highMask]);
    _mm_storel_epi64((__m128i*)(s_visible + listed), _mm_add_epi16(_mm_add_epi16(first, _mm_set1_epi16(4)), high));
    listed += s_compact.counts[highMask];
    first = _mm_add_epi16(first, _mm_set1_epi16(8));
  }
  _mm256_zeroupper();
  return ListVisible(records, base, count, view, listed);   // the last records, fewer than eight
}

float Unit()  { return NQuillan::g_random.Uniform(); }
float Angle() { return NQuillan::g_random.Signed() * PI; }

uint32_t CellOf(uint32_t particle, uint32_t type) {
  return particle == 0 ? FIRST_CELL : s_sequences[type & 3][(particle - 1) % SEQUENCE_LENGTH];
}

HTEXTURE LoadTexture(const char* name) {
  CStatus status;
  return TextureCreate(name, &status, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0), 0);
}

}  // namespace

CWaterParticulates::CWaterParticulates(float sizeBase, float cubeSide, const char* textureName)
    : m_count(0), m_texture(nullptr), m_enabled(false), m_sizeBase(sizeBase), m_cubeSide(cubeSide), m_type(1),
      m_driftFrequency(0.0f), m_driftPhase(0.0f), m_driftAmplitude(0.0f) {
  for (Particle& p : m_particles)
    p = Particle{C3Vector(0.0f), 0.0f};
  m_lastCamera     = C3Vector(0.0f);
  m_driftDirection = C3Vector(0.0f);
  SetDensity(1.0f);
  m_texture = LoadTexture(textureName);
  Reset(1);
  NewDrift();
}

CWaterParticulates::~CWaterParticulates() {
  if (m_texture)
    HandleClose(m_texture);
}

void CWaterParticulates::SetDensity(float percent) {
  YASSERTTEXT(percent >= 0.0f && percent <= 1.0f, "percent >= 0.0f && percent <= 1.0f");
  if (!(percent >= 0.0f && percent <= 1.0f))
    return;
  m_count = (uint32_t)(percent * (float)WATERPARTICULATES_MAX);
}

void CWaterParticulates::SetTexture(const char* textureName) {
  if (m_texture)
    HandleClose(m_texture);
  m_texture = LoadTexture(textureName);
}

void CWaterParticulates::Reset(uint32_t liquidType) {
  float side = m_cubeSide;
  for (uint32_t i = 0; i < m_count; ++i) {
    Particle& p  = m_particles[i];
    p.position.x = Unit() * side - side * 0.5f;
    p.position.y = Unit() * side - side * 0.5f;
    p.position.z = Unit() * side - side * 0.5f;
    p.size       = m_sizeBase * 0.5f + m_sizeBase * Unit();
  }
  m_type = liquidType % 4;
}

void CWaterParticulates::NewDrift() {
  float theta = Angle();
  float phi   = Angle();
  C3Vector d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::fabs(0.25f * std::cos(theta)));
  if (d.SquaredMag() > 0.0f)
    d.Normalize();
  m_driftDirection = d;
  m_driftPhase     = 0.0f;
  m_driftFrequency = (1.0f + Unit()) * 0.0125f;
  m_driftAmplitude = (1.0f + Unit()) * 0.005f;
}

C3Vector CWaterParticulates::Drift(float dt) {
  if (m_type == 2)
    return C3Vector(0.0f, 0.0f, -0.02f * dt);
  if (m_type == 3)
    return C3Vector(0.0f);
  m_driftPhase += dt;
  float x = m_driftPhase * m_driftFrequency;
  if (x > 0.5f) {
    NewDrift();
    x = 0.0f;
  }
  float s = std::sin(2.0f * PI * x) * m_driftAmplitude;
  return m_driftDirection * s;
}

void CWaterParticulates::Update(float dt) { Update(dt, CWorld::GetCameraPosition()); }

void CWaterParticulates::Update(float dt, const C3Vector& camera) {
  if (!m_enabled)
    return;
  C3Vector delta = m_lastCamera - camera;
  m_lastCamera   = camera;
  if (delta.SquaredMag() > m_cubeSide * m_cubeSide) {
    Reset(m_type);
    delta = C3Vector(0.0f);
  }
  C3Vector step = delta + Drift(dt);
  const WrapArgs args{{step.x, step.y, step.z}, m_cubeSide};
  const uint32_t count = m_count;   // the stores below may alias the members
  if (HasAvx())
    WrapRecordsAvx(&m_particles[0].position.x, count, args);
  else
    WrapRecords(&m_particles[0].position.x, count, args);
}

uint32_t CWaterParticulates::Render() {
  if (!m_enabled)
    return 0;
  C44Matrix view;
  GxXformView(view);
  auto* vertices = (Vertex*)GxScratchVertexBuffer(WATERPARTICULATES_MAX_QUADS * QUAD_VERTICES * sizeof(Vertex));
  uint16_t* indices = GxScratchIndexBuffer(WATERPARTICULATES_MAX_QUADS * QUAD_INDICES * sizeof(uint16_t));
  if (!vertices || !indices)
    return 0;

  const float*   records = &m_particles[0].position.x;
  const uint32_t type    = m_type;
  uint32_t       listed  = HasAvx() ? ListVisibleAvx(records, m_count, view) : ListVisible(records, 0, m_count, view, 0);
  uint32_t quads = std::min(listed, WATERPARTICULATES_MAX_QUADS);
  // A quad's four 24-byte vertices are six 4-lane stores: corners (x - h, y + h), (x - h, y - h),
  // (x + h, y + h), (x + h, y - h) with h = size / 2, each followed by its colour and cell corner.
  float white;
  memcpy(&white, &s_white, sizeof white);
  const __m128 halves = _mm_setr_ps(-0.5f, 0.5f, -0.5f, -0.5f);
  const __m128 right  = _mm_setr_ps(0.5f, 0.5f, 0.5f, -0.5f);
  // A quad's six indices k, k+1, k+2, k+3, k+2, k+1 as one 8-lane store whose last two lanes the
  // next quad overwrites; the last quad stores its six alone, inside the buffer.
  const __m128i four   = _mm_set1_epi16(4);
  __m128i       corner = _mm_setr_epi16(0, 1, 2, 3, 2, 1, 0, 0);
  for (uint32_t q = 0; q < quads; ++q) {
    uint32_t     n    = s_visible[q];
    const float* tex  = &s_cellCorners[CellOf(n, type)][0].x;
    uint32_t     k    = q * QUAD_VERTICES;
    float*       out  = &vertices[k].p.x;
    __m128       size = _mm_set1_ps(m_particles[n].size);
    __m128       xy   = _mm_setr_ps(s_viewX[n], s_viewY[n], s_viewX[n], s_viewY[n]);
    __m128       l    = _mm_add_ps(xy, _mm_mul_ps(halves, size));   // x0 y0 x1 y1
    __m128       r    = _mm_add_ps(xy, _mm_mul_ps(right, size));    // x2 y2 x3 y3
    __m128       zc   = _mm_setr_ps(s_viewZ[n], white, s_viewZ[n], white);
    __m128       t01  = _mm_loadu_ps(tex), t23 = _mm_loadu_ps(tex + 4);
    _mm_storeu_ps(out, _mm_movelh_ps(l, zc));                                   // x0 y0 z c
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(t01, l, _MM_SHUFFLE(3, 2, 1, 0)));    // u0 v0 x1 y1
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, t01, _MM_SHUFFLE(3, 2, 1, 0)));   // z c u1 v1
    _mm_storeu_ps(out + 12, _mm_movelh_ps(r, zc));                              // x2 y2 z c
    _mm_storeu_ps(out + 16, _mm_shuffle_ps(t23, r, _MM_SHUFFLE(3, 2, 1, 0)));   // u2 v2 x3 y3
    _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, t23, _MM_SHUFFLE(3, 2, 1, 0)));  // z c u3 v3
    uint16_t* i = indices + q * QUAD_INDICES;
    if (q + 1 < quads) {
      _mm_storeu_si128((__m128i*)i, corner);
    } else {
      i[0] = (uint16_t)k;       i[1] = (uint16_t)(k + 1); i[2] = (uint16_t)(k + 2);
      i[3] = (uint16_t)(k + 3); i[4] = (uint16_t)(k + 2); i[5] = (uint16_t)(k + 1);
    }
    corner = _mm_add_epi16(corner, four);
  }
  if (!quads)
    return 0;

  GxRsPush();
  GxVertexShaderSelect(0);
  GxXformSetView(C44Matrix());
  GxRsSet(GxRs_Texture0, (void*)TextureGetGxTex(m_texture, 0, nullptr));
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Fog, (int32_t)(m_type == 2));
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Lighting, 0);
  GxPrimLockVertexPtrs(quads * QUAD_VERTICES, &vertices[0].p, sizeof(Vertex), nullptr, 0, &vertices[0].c,
                       sizeof(Vertex), nullptr, 0, &vertices[0].tc, sizeof(Vertex), nullptr, 0);
  GxPrimIndexDraw(GxPrim_Triangles, quads * QUAD_INDICES, indices);
  GxPrimUnlockVertexPtrs();
  GxRsPop();
  GxXformSetView(view);
  return quads;
}
