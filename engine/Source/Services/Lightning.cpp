// Lightning: bolt slots and ids, point generation and drift, and the ribbon drawn in view space.
#include "Services/Lightning.h"

#include "Base/Handle.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CRandom.h"
#include "YErr.h"
#include "YMem.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

const char s_idText[]   = "BADBOLT != boltId && boltId < mLiveBolts.Count()";
const char s_freeText[] = "0 == (NOTUSEDFLAG & (ulong)mLiveBolts[boltId])";

// Bolts of every manager draw from this one sequence, so the shape a bolt gets depends on all
// draws made before it.
NQuillan::CRandom s_random;   // seeded with 0

// The fresh point sets of the drift, shared by every bolt while a manager lives.
TYGrowableArray<C3Vector>* s_scratch;
// Counts the living managers: the first one built allocates s_scratch and the last one destroyed
// deletes it.
uint32_t                   s_managers;

// One draw: in -1 .. 1, never 0.
float RandomOffset() {
  uint32_t u    = s_random.Next();
  // The low 23 bits become the mantissa of a float in [1, 2) and the top bit picks the sign: u = 0
  // gives f = 1 and returns -1, u = 0x80000000 returns 1, and u = 0x7FFFFF returns -2^-23, as near
  // to 0 as it gets.
  uint32_t bits = (u & 0x7FFFFF) | 0x3F800000;
  float    f;
  memcpy(&f, &bits, sizeof f);
  return (u & 0x80000000) ? 2.0f - f : f - 2.0f;
}

// trunc(length / segment length + 2), counted in double and kept within the ribbon's limits.
uint32_t SegmentCount(float length, float segmentLength) {
  // The negated test also sends a NaN segment length to the minimum.
  if (!(segmentLength > 0.0f))
    return LIGHTNING_MIN_SEGMENTS;
  // A length of 10 with segments of 4 gives 2.5 + 2 = 4.5, so 4 segments; a length of 0 gives 2.
  // Both limits are tested before the cast, because converting a NaN or a value beyond uint32_t is
  // undefined.
  double q = (double)length / segmentLength + 2.0;
  if (!(q >= LIGHTNING_MIN_SEGMENTS))
    return LIGHTNING_MIN_SEGMENTS;
  if (q >= LIGHTNING_MAX_SEGMENTS)
    return LIGHTNING_MAX_SEGMENTS;
  return (uint32_t)q;
}

// The ribbon's constant parts: texture coordinates along its length, closing to the middle of
// the texture at both ends, and the indices of one strip.
void LayOutRibbon(CLightning* bolt) {
  uint32_t n = bolt->m_points.Count(), count = 2 * n;
  bolt->m_vertices.SetCount(count);
  bolt->m_texCoords.SetCount(count);
  bolt->m_indices.SetCount(count);
  C3Vector* vertices  = bolt->m_vertices.Data();
  C2Vector* texCoords = bolt->m_texCoords.Data();
  uint16_t* indices   = bolt->m_indices.Data();
  // SegmentCount returns 2 or more, so there are at least three points and the divisor is not 0.
  // With n = 3 there are 6 vertices, scale is 0.25 and u runs 0, 0.5, 1.
  float     scale     = 1.0f / (float)(count - 2);
  for (uint32_t j = 0; j < n; ++j) {
    float u = (float)(2 * j) * scale;
    vertices[2 * j] = vertices[2 * j + 1] = C3Vector(0.0f, 0.0f, 0.0f);
    texCoords[2 * j]     = C2Vector(u, 0.0f);
    texCoords[2 * j + 1] = C2Vector(u, 1.0f);
    // The pairs in order make the strip zigzag from edge to edge. At the segment limit there are
    // 8192 points, so the highest index is 16383 and fits 16 bits.
    indices[2 * j]       = (uint16_t)(2 * j);
    indices[2 * j + 1]   = (uint16_t)(2 * j + 1);
  }
  // BuildRibbon puts both vertices of an end pair at one position, so they share one texture
  // coordinate as well.
  texCoords[0] = texCoords[1] = C2Vector(0.0f, 0.5f);
  texCoords[count - 2] = texCoords[count - 1] = C2Vector(1.0f, 0.5f);
}

// Each vertex pair lies at its point, offset across the segment (in the view plane) by the mean
// of the neighbouring segments' offsets; the ends close to a point. A segment along the view
// direction has no offset.
void BuildRibbon(CLightning* bolt, const C44Matrix& toView) {
  uint32_t        n      = bolt->m_points.Count();
  const C3Vector* points = bolt->m_points.Data();
  C3Vector*       v      = bolt->m_vertices.Data();
  // The first pass of the loop adds to this pair, so values left by the previous draw must be
  // cleared.
  v[0] = v[1] = C3Vector(0.0f, 0.0f, 0.0f);
  C3Vector previous = points[0] * toView, first = previous, current = previous;
  for (uint32_t j = 1; j < n; ++j) {
    current    = points[j] * toView;
    C3Vector e = current - previous;
    // The segment turned by 90 degrees in the view plane: e = (3, 4, 0) gives q = (-4, 3, 0),
    // length 5, unit (-0.8, 0.6, 0). The offset goes to both sides, so a straight stretch is twice
    // m_width across.
    C3Vector q(-e.y, e.x, 0.0f);
    float    length = std::sqrt(q.x * q.x + q.y * q.y);
    if (length > 0.001f)
      q = q / length;
    C3Vector w = q * bolt->m_width;
    // Completes the pair of the previous point. Its other half was stored by the pass before, so
    // the two halves add up to the point plus or minus the mean of both offsets.
    v[2 * j - 2] += (previous + w) * 0.5f;
    v[2 * j - 1] += (previous - w) * 0.5f;
    v[2 * j]     = (current + w) * 0.5f;
    v[2 * j + 1] = (current - w) * 0.5f;
    previous     = current;
  }
  v[0] = v[1] = first;
  v[2 * n - 2] = v[2 * n - 1] = current;
}

void SetRibbonStates(const CLightning* bolt) {
  // Only the alpha goes into the diffuse colour, whose other channels are 0; the colour itself is
  // carried by the emissive state.
  GxRsSet(GxRs_MatDiffuse, CImVector((uint32_t)bolt->m_color.a << 24));
  GxRsSet(GxRs_MatEmissive, bolt->m_color);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Add);
  CGxTex* texture = bolt->m_texture ? TextureGetGxTex(bolt->m_texture, 1, nullptr) : nullptr;
  GxRsSet(GxRs_Texture0, static_cast<void*>(texture));
  GxVertexShaderSelect(0);
  // Lets the translation that RenderBolt puts on GxXform_Tex0 act on the texture coordinates,
  // which is what scrolls them.
  GxRsSet(GxRs_TexTransform0, (int32_t)GxTS_Transform);
}

}  // namespace

// ---- points ------------------------------------------------------------------------------------
uint32_t LightningGeneratePoints(TYGrowableArray<C3Vector>& points, const C3Vector& start, const C3Vector& end,
                                 float segmentLength, float jitter) {
  C3Vector d      = end - start;
  float    length = std::sqrt(d.SquaredMag());
  // k is at least 2, so there is an interior point to jitter and 1 / k is finite.
  uint32_t k      = SegmentCount(length, segmentLength);
  points.SetCount(k + 1);
  C3Vector* p = points.Data();
  p[0] = start;
  p[k] = end;
  float amplitude = length * jitter;
  float step      = 1.0f / (float)k;
  for (uint32_t i = 1; i < k; ++i) {
    // Separate declarators are evaluated left to right, while the order of constructor arguments
    // is unspecified; drawing inside the C3Vector call could swap the axes for the same seed.
    float rx = RandomOffset(), ry = RandomOffset(), rz = RandomOffset();
    p[i] = start + (d * (float)i) * step + C3Vector(rx, ry, rz) * amplitude;
  }
  return k;
}

// ---- CLightning --------------------------------------------------------------------------------
CLightning::CLightning() {}

CLightning::~CLightning() {
  if (m_texture)
    HandleClose(m_texture);
}

void* CLightning::operator new(size_t bytes) { return YMemAlloc(bytes, __FILE__, __LINE__, YMEM_ZEROFILL); }
void  CLightning::operator delete(void* memory) { YMemFree(memory, __FILE__, __LINE__, 0); }

// A scroll time of 0.5 with a period of 2 gives -0.25. With a period of 0, UpdateBolt holds the
// scroll time at 0.
float CLightning::TexOffset() const { return -(m_scrollTime / (m_scrollPeriod != 0.0f ? m_scrollPeriod : 1.0f)); }

// ---- CLightningManager -------------------------------------------------------------------------
CLightningManager::CLightningManager() {
  if (s_managers++ == 0)
    s_scratch = new TYGrowableArray<C3Vector>;
}

CLightningManager::~CLightningManager() {
  // Free slots are included, because FreeBolt leaves the bolt object in its slot.
  for (uint32_t i = mLiveBolts.Count(); i-- > 0;)
    delete mLiveBolts.Data()[i].bolt;
  mLiveBolts.Clear();
  mFreeBolts.Clear();
  if (--s_managers == 0) {
    delete s_scratch;
    s_scratch = nullptr;
  }
}

void CLightningManager::SeedRandom(uint32_t seed) { s_random.Seed(seed); }

// The gate most id-taking methods pass through: a bad or free id is reported and yields null, and
// the caller then does nothing. The range is checked before the slot is read. Bolts are allocated
// one by one, so the returned pointer survives growth of mLiveBolts.
CLightning* CLightningManager::LiveBolt(uint32_t boltId) {
  if (!YASSERTTEXT(BADBOLT != boltId && boltId < mLiveBolts.Count(), s_idText))
    return nullptr;
  const SLOT& slot = mLiveBolts.Data()[boltId];
  if (!YASSERTTEXT(!slot.notUsed, s_freeText))
    return nullptr;
  return slot.bolt;
}

const CLightning* CLightningManager::Bolt(uint32_t boltId) { return LiveBolt(boltId); }

uint32_t CLightningManager::AddBolt(const C3Vector& start, const C3Vector& end, float segmentLength, float width,
                                    CImVector color, float jitter, float scrollPeriod, float value, HTEXTURE texture,
                                    LIGHTNINGCALLBACK callback, uintptr_t callbackData) {
  uint32_t    boltId;
  CLightning* bolt;
  if (uint32_t free = mFreeBolts.Count()) {
    // Takes the id freed last: with 2 and 5 on the free stack, 5 is handed out and 2 remains.
    boltId = mFreeBolts.Data()[free - 1];
    mFreeBolts.SetCount(free - 1);
    SLOT& slot   = mLiveBolts.Data()[boltId];
    slot.notUsed = 0;
    bolt         = slot.bolt;
  } else {
    boltId = mLiveBolts.Count();
    SLOT* slot    = mLiveBolts.New();
    slot->bolt    = new CLightning;
    slot->notUsed = 0;
    bolt          = slot->bolt;
  }
  bolt->m_start         = start;
  bolt->m_end           = end;
  bolt->m_segmentLength = segmentLength;
  // No points are made here; the next Update generates them and sizes the ribbon arrays.
  bolt->m_pointsDirty   = 1;
  bolt->m_width         = width;
  bolt->m_color         = color;
  bolt->m_jitter        = jitter;
  bolt->m_scrollPeriod  = scrollPeriod;
  bolt->m_value         = value;
  HTEXTURE previous = bolt->m_texture;
  // The new reference is taken before the old one is closed, so passing the texture the bolt
  // already holds cannot drop its last reference in between.
  bolt->m_texture   = static_cast<HTEXTURE>(HandleDuplicate(texture));
  if (previous)
    HandleClose(previous);
  bolt->m_callback     = callback;
  bolt->m_callbackData = callbackData;
  return boltId;
}

void CLightningManager::SetBoltPoints(uint32_t boltId, const C3Vector* src, const C3Vector* dst) {
  CLightning* bolt = LiveBolt(boltId);
  if (!bolt)
    return;
  YPARAMCHECK(src || dst, "src || dst");
  if (src)
    bolt->m_start = *src;
  if (dst)
    bolt->m_end = *dst;
  // The old points stay in place until the next Update replaces them, so the bolt jumps to its new
  // ends instead of drifting there.
  bolt->m_pointsDirty = 1;
}

void CLightningManager::SetBoltCallback(uint32_t boltId, LIGHTNINGCALLBACK callback, uintptr_t callbackData) {
  if (CLightning* bolt = LiveBolt(boltId)) {
    bolt->m_callback     = callback;
    bolt->m_callbackData = callbackData;
  }
}

void CLightningManager::SetBoltColor(uint32_t boltId, CImVector color) {
  if (!YASSERTTEXT(BADBOLT != boltId, "BADBOLT != boltId") ||
      !YASSERTTEXT(boltId < mLiveBolts.Count(), "boltId < mLiveBolts.Count()") ||
      !YASSERTTEXT(!mLiveBolts.Data()[boltId].notUsed, s_freeText))
    return;
  // RenderBolt reads the colour at each draw, so the points need no regeneration.
  mLiveBolts.Data()[boltId].bolt->m_color = color;
}

void CLightningManager::GetBoltColor(uint32_t boltId, CImVector* color) {
  if (CLightning* bolt = LiveBolt(boltId))
    *color = bolt->m_color;
}

float CLightningManager::GetBoltValue(uint32_t boltId) {
  CLightning* bolt = LiveBolt(boltId);
  return bolt ? bolt->m_value : 0.0f;
}

void CLightningManager::FreeBolt(uint32_t boltId) {
  if (!LiveBolt(boltId))
    return;
  // LiveBolt rejects an id that is already free, so an id is never on the free stack twice.
  mLiveBolts.Data()[boltId].notUsed = 1;
  *mFreeBolts.New() = boltId;
}

// ---- update ------------------------------------------------------------------------------------
void CLightningManager::Update(float elapsed) {
  // The slot order also fixes which bolt gets which random draws; changing it changes the shapes
  // produced by a given seed.
  for (uint32_t i = mLiveBolts.Count(); i-- > 0;) {
    const SLOT& slot = mLiveBolts.Data()[i];
    if (!slot.notUsed)
      UpdateBolt(slot.bolt, elapsed);
  }
}

void CLightningManager::UpdateBolt(CLightning* bolt, float elapsed) {
  // The remainder keeps the time below one period: 1.75 + 0.5 with a period of 2 becomes 0.25, a
  // shift of one whole texture length.
  bolt->m_scrollTime = bolt->m_scrollPeriod != 0.0f ? fmodf(elapsed + bolt->m_scrollTime, bolt->m_scrollPeriod) : 0.0f;
  if (bolt->m_pointsDirty) {
    // The points come first, since LayOutRibbon sizes the vertex, coordinate and index arrays from
    // their count.
    LightningGeneratePoints(bolt->m_points, bolt->m_start, bolt->m_end, bolt->m_segmentLength, bolt->m_jitter);
    LayOutRibbon(bolt);
    bolt->m_pointsDirty = 0;
  }
  // Interior points drift a quarter of the way toward a fresh shape; the ends stay.
  TYGrowableArray<C3Vector>& fresh = *s_scratch;
  // Drawn on every update, even right after a regeneration, so a changed bolt uses up two sets of
  // random offsets.
  LightningGeneratePoints(fresh, bolt->m_start, bolt->m_end, bolt->m_segmentLength, bolt->m_jitter);
  uint32_t  n = bolt->m_points.Count() < fresh.Count() ? bolt->m_points.Count() : fresh.Count();
  C3Vector* p = bolt->m_points.Data();
  // Written as i + 1 < n because n - 1 would wrap around for n = 0.
  for (uint32_t i = 1; i + 1 < n; ++i)
    p[i] = p[i] * 0.75f + fresh.Data()[i] * 0.25f;
}

// ---- render ------------------------------------------------------------------------------------
void CLightningManager::Render(const C3Vector& camera) {
  // A callback may add or free bolts during the loop, so each slot is looked up afresh. A bolt
  // appended meanwhile lies above i and waits for the next Render.
  for (uint32_t i = mLiveBolts.Count(); i-- > 0;)
    if (!mLiveBolts.Data()[i].notUsed)
      RenderBolt(i, camera);
}

void CLightningManager::RenderBolt(uint32_t boltId, const C3Vector& camera) {
  CLightning* bolt = mLiveBolts.Data()[boltId].bolt;
  if (bolt->m_callback) {
    // The ends move for the next update; the points drawn now are the current ones.
    C3Vector start = bolt->m_start, end = bolt->m_end;
    bolt->m_callback(bolt->m_callbackData, boltId, &start, &end);
    bolt->m_start       = start;
    bolt->m_end         = end;
    // Set even if the callback left the ends alone, so a bolt with a callback takes a new shape
    // after every draw.
    bolt->m_pointsDirty = 1;
    // Read through mLiveBolts again, because the callback may have grown the array and moved the
    // slots.
    if (mLiveBolts.Data()[boltId].notUsed)   // the callback freed it
      return;
  }
  uint32_t n = bolt->m_points.Count();
  if (n < 2 || bolt->m_vertices.Count() != 2 * n)
    return;   // not generated yet

  C44Matrix saved;
  GxXformView(saved);
  // BuildRibbon delivers vertices already in view space, so the view and world transforms must be
  // identity during the draw.
  GxXformSetView(C44Matrix());
  GxXformPush(GxXform_World);
  GxXformSetIdentity(GxXform_World);
  GxXformPush(GxXform_Tex0);
  C44Matrix toView;
  // Points are moved by -camera first and then go through the saved view.
  toView.Translate(-camera);
  toView = toView * saved;
  BuildRibbon(bolt, toView);
  GxXformTranslate(GxXform_Tex0, C3Vector(bolt->TexOffset(), 0.0f, 0.0f));

  GxRsPush();
  SetRibbonStates(bolt);
  // One normal serves the whole ribbon: it is passed with a stride of 0.
  static const C3Vector s_normal(0.0f, 0.0f, 1.0f);
  GxPrimLockVertexPtrs(2 * n, bolt->m_vertices.Data(), sizeof(C3Vector), &s_normal, 0, nullptr, 0, nullptr, 0,
                       bolt->m_texCoords.Data(), sizeof(C2Vector), nullptr, 0);
  // A strip of 2n indices makes 2n - 2 triangles: 4 for three points.
  GxPrimIndexDraw(GxPrim_TriangleStrip, 2 * n, bolt->m_indices.Data());
  GxPrimUnlockVertexPtrs();
  GxRsPop();

  GxXformSetView(saved);
  GxXformPop(GxXform_World);
  GxXformPop(GxXform_Tex0);
}
