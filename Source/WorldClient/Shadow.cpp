// Blob shadows and projected textures.
#include "WorldClient/Shadow.h"

#include "Base/Status.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleOutput.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/CiRect.h"
#include "Services/Texture.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "YErr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <emmintrin.h>

using namespace NQuillan;

namespace {

// Box sides shorter than this are turned away before their reciprocals are taken, which keeps the
// divisions by width bounded.
constexpr float    SHADOW_MIN_EXTENT     = 0.001f;
constexpr float    SHADOW_POLYGON_OFFSET = 0.0625f;
// A batch whose minVertex holds this value has no vertices, and DrawableVertices skips it.
constexpr uint16_t SHADOW_NO_VERTICES    = 0xFFFF;
// Depth of the shadow box below the model's origin, counted in half heights. Above the origin it
// reaches one half height.
constexpr double   SHADOW_BELOW_HALVES   = 1.6666667;
// A model scale closer to 1 than this counts as 1, and its rotation rows are used undivided.
constexpr float    SHADOW_UNIT_SCALE_EPS = 2.3841858e-7f;

HTEXTURE     s_blobTexture;
CGxTex*      s_falloffTexture;
// Static, because the latch hands the device a pointer into this array, which is still read after
// the callback returns.
CImVector    s_texels[SHADOW_MAX_TEXELS];
uint32_t     s_texelCount;
int32_t      s_shadowLOD = 1;
SHADOWTRACE  s_trace;

const SHADOWWORLD s_ownWorld = {
    [](const CAaBox& box, uint32_t flags) { return CWorld::QueryPoint(box, flags); },
    [](C3Vector* position) { *position = CWorld::GetCameraPosition(); },
};
// Never null: ShadowSetWorld puts the module's own table back when given null, so callers use it
// without a test.
const SHADOWWORLD* s_world = &s_ownWorld;

C3Vector Camera() {
  C3Vector c(0.0f);
  s_world->camera(&c);
  return c;
}

// The fill state of the batch being drawn.
const CWorldBatch* s_batch;
// Vertices from minVertex through maxVertex. Set together with s_batch before the buffer is
// locked, since the fill callbacks get the batch through these statics and not through their
// arguments.
uint32_t           s_batchVertices;
// Already in the device's byte order. Only the position and colour fill reads it; lit drawing
// takes its colour from the material.
CImVector          s_vertexColor;

CGxTexFlags ShadowTexFlags() { return CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1); }

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  if (!s_trace)
    return;
  char    line[256];
  va_list args;
  va_start(args, format);
  // Cuts a line at 255 characters, so a long trace is shortened and never overruns the buffer.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  s_trace(line);
}

C44Matrix Translation(const C3Vector& t) {
  C44Matrix m;
  m.d0 = t.x;
  m.d1 = t.y;
  m.d2 = t.z;
  return m;
}

// Scratch memory for a Supply request, or the back end's own for Write; null on nothing asked.
uint8_t* VertexTarget(CGxBufLockRecord* lock, uint32_t stride, uint32_t member2, uint32_t offset2) {
  // Both attributes share one interleaved block: the second starts offset2 bytes in and steps by
  // the same stride.
  if (lock->m_vertexAction == GxBufAction_Supply) {
    auto* base = (uint8_t*)GxScratchVertexBuffer(s_batchVertices * stride);
    if (!base)
      return nullptr;
    lock->m_vertexPtrs[GxVM_Position]    = base;
    lock->m_vertexStrides[GxVM_Position] = stride;
    lock->m_vertexPtrs[member2]          = base + offset2;
    lock->m_vertexStrides[member2]       = stride;
    return base;
  }
  // The position pointer serves as the base of the whole vertex; the fills reach the second
  // attribute by its offset from there.
  if (lock->m_vertexAction == GxBufAction_Write)
    return (uint8_t*)lock->m_vertexPtrs[GxVM_Position];
  return nullptr;
}

// Copies the batch's indices less minVertex, because the vertex fills copy from minVertex on. With
// minVertex 100, index 103 becomes 3. DrawableVertices has already turned away indices below the
// minimum, so the subtraction does not wrap.
void FillIndices(CGxBufLockRecord* lock) {
  const CWorldBatch& b = *s_batch;
  uint16_t*          out = nullptr;
  if (lock->m_indexAction == GxBufAction_Supply)
    out = lock->m_indexPtr = GxScratchIndexBuffer(b.nVertexIndices * (uint32_t)sizeof(uint16_t));
  else if (lock->m_indexAction == GxBufAction_Write)
    out = lock->m_indexPtr;
  if (!out)
    return;
  // Locals: the output is 16-bit like the batch's own count, which would be read again each time.
  const uint16_t* in    = b.vertexIndices;
  const uint32_t  count = b.nVertexIndices;
  const uint16_t  first = (uint16_t)b.minVertex;
  uint32_t        i     = 0;
  const __m128i   sub   = _mm_set1_epi16((short)first);
  for (; i + 8 <= count; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), sub));
  for (; i < count; ++i)
    out[i] = (uint16_t)(in[i] - first);
}

// Passes when at least one half of the lock, vertices or indices, asks for data and a batch is
// current. Outside the loop in DrawBatches s_batch is null and the fills write nothing.
bool CheckLock(CGxBufLockRecord* lock) {
  bool known = (lock->m_vertexAction == GxBufAction_Write || lock->m_vertexAction == GxBufAction_Supply ||
                lock->m_indexAction == GxBufAction_Write || lock->m_indexAction == GxBufAction_Supply);
  return YASSERTTEXT(known, "0") && s_batch;
}

void ShadowFillPositionColor(CGxBufLockRecord* lock, CGxBuf*) {
  if (!CheckLock(lock))
    return;
  if (uint8_t* base = VertexTarget(lock, sizeof(CGxVertexPC), GxVM_Color, offsetof(CGxVertexPC, c))) {
    // A stride of 0 is taken to mean packed vertices.
    uint32_t stride = lock->m_vertexStrides[GxVM_Position] ? lock->m_vertexStrides[GxVM_Position]
                                                           : (uint32_t)sizeof(CGxVertexPC);
    // Starts at minVertex to match the rebased indices.
    const C3Vector* in = s_batch->vertices + s_batch->minVertex;
    // Member by member: a whole vertex built on the stack and copied out is read back as one
    // wide load from two narrower stores, which the processor cannot forward (a stall a vertex).
    const CImVector color = s_vertexColor;
    uint32_t        j     = 0;
    if (stride == sizeof(CGxVertexPC)) {
      // Packed vertices, four at a time: their 48 bytes of positions read as three 16-byte words
      // a b c and shifted into four, the colour in each one's last 4 bytes.
      uint32_t colorBits;
      std::memcpy(&colorBits, &color, sizeof colorBits);
      // Keeps the low 12 bytes, the position, and clears the last 4 for the colour.
      const __m128i keep = _mm_set_epi32(0, -1, -1, -1);
      const __m128i c    = _mm_set_epi32((int)colorBits, 0, 0, 0);
      for (; j + 4 <= s_batchVertices; j += 4, base += 4 * sizeof(CGxVertexPC)) {
        const __m128i* p = reinterpret_cast<const __m128i*>(&in[j]);
        // The words hold a = x0 y0 z0 x1, b = y1 z1 x2 y2, d = z2 x3 y3 z3. Vertex 1 therefore
        // joins the last float of a to the first two of b, and vertex 2 the last two of b to the
        // first of d.
        __m128i        a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), d = _mm_loadu_si128(p + 2);
        __m128i        v0 = a;
        __m128i        v1 = _mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(b, 4));
        __m128i        v2 = _mm_or_si128(_mm_srli_si128(b, 8), _mm_slli_si128(d, 8));
        __m128i        v3 = _mm_srli_si128(d, 4);
        __m128i*       out = reinterpret_cast<__m128i*>(base);
        _mm_storeu_si128(out + 0, _mm_or_si128(_mm_and_si128(v0, keep), c));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_and_si128(v1, keep), c));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_and_si128(v2, keep), c));
        // No mask here: the shift right by 4 bytes has already put zeros where the colour goes.
        _mm_storeu_si128(out + 3, _mm_or_si128(v3, c));
      }
    }
    // Takes the up to three vertices left over from the packed loop, or all of them when the
    // stride differs.
    for (; j < s_batchVertices; ++j, base += stride) {
      std::memcpy(base + offsetof(CGxVertexPC, p), &in[j], sizeof(C3Vector));
      std::memcpy(base + offsetof(CGxVertexPC, c), &color, sizeof color);
    }
  }
  FillIndices(lock);
}

// The lit counterpart of ShadowFillPositionColor. Every vertex gets a straight up normal, whatever
// the slope of its facet, so the lighting is even across the shadow.
void ShadowFillPositionNormal(CGxBufLockRecord* lock, CGxBuf*) {
  if (!CheckLock(lock))
    return;
  if (uint8_t* base = VertexTarget(lock, sizeof(CGxVertexPN), GxVM_Normal, offsetof(CGxVertexPN, n))) {
    uint32_t stride = lock->m_vertexStrides[GxVM_Position] ? lock->m_vertexStrides[GxVM_Position]
                                                           : (uint32_t)sizeof(CGxVertexPN);
    const C3Vector* in = s_batch->vertices + s_batch->minVertex;
    const C3Vector up(0.0f, 0.0f, 1.0f);
    for (uint32_t j = 0; j < s_batchVertices; ++j, base += stride) {
      std::memcpy(base + offsetof(CGxVertexPN, p), &in[j], sizeof(C3Vector));
      std::memcpy(base + offsetof(CGxVertexPN, n), &up, sizeof up);
    }
  }
  FillIndices(lock);
}

// The vertex count of a batch the device can take, or 0 when it is skipped: no vertices, beyond
// the device's limits, or an index outside [minVertex, maxVertex] (its read would pass the
// batch's vertices).
uint32_t DrawableVertices(const CWorldBatch& b) {
  if (b.minVertex == SHADOW_NO_VERTICES || !b.vertices || !b.vertexIndices || !b.matrix || !b.nVertexIndices)
    return 0;
  if (b.maxVertex < b.minVertex)
    return 0;
  // Both ends count, so 100 to 120 is 21 vertices. The sum is done in 32 bits, as 0 to 0xFFFF
  // gives 65536, which 16 bits cannot hold.
  uint32_t v = (uint32_t)b.maxVertex - b.minVertex + 1;
  if (v > Gx_MaxVertices || b.nVertexIndices > Gx_MaxIndices)
    return 0;
  // Eight indices at a time: less the minimum (wrapping below it), any above the span stays
  // above zero after a saturating subtraction of the span.
  const uint16_t* in   = b.vertexIndices;
  const uint32_t  lo   = b.minVertex;
  const uint32_t  span = (uint32_t)b.maxVertex - lo;
  const uint32_t  n    = b.nVertexIndices;
  const __m128i   low  = _mm_set1_epi16((short)lo);
  const __m128i   top  = _mm_set1_epi16((short)span);
  __m128i         over = _mm_setzero_si128();
  uint32_t        i    = 0;
  for (; i + 8 <= n; i += 8) {
    // With minimum 100 and span 20, index 120 gives 20 and then 0, index 121 leaves 1, and index
    // 99 wraps to 65535 and leaves 65515. One nonzero lane anywhere marks the batch as bad.
    __m128i x = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low);
    over      = _mm_or_si128(over, _mm_subs_epu16(x, top));
  }
  // The mask is 0xFFFF only when all eight lanes stayed zero.
  uint32_t bad = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF;
  for (; i < n; ++i)
    bad |= (uint32_t)((uint32_t)in[i] - lo > span);
  return bad ? 0 : v;
}

// Draws each usable batch of the world's list through one shared buffer, resized and refilled per
// batch. An unusable batch is skipped without stopping the others.
void DrawBatches(uint32_t format, GXBUFFILLCALLBACK fill, const C44Matrix& view) {
  CGxBuf* buf = GxBufShared(format);
  if (!buf)
    return;
  uint32_t count = CWorld::GetBatchCount();
  for (uint32_t b = 0; b < count; ++b) {
    const CWorldBatch& batch = CWorld::GetBatch(b);
    uint32_t           v     = DrawableVertices(batch);
    if (!v)
      continue;
    // The batch's own placement comes first, then the shift by minus the camera, so the facets end
    // up relative to the camera.
    GxXformSet(GxXform_World, *batch.matrix * view);
    buf->SetSize(v, batch.nVertexIndices);
    buf->m_fillCallback = fill;
    buf->m_fillArg      = nullptr;
    s_batch             = &batch;
    s_batchVertices     = v;
    GxBufLock(buf);
    GxBufRender(CGxBatch{GxPrim_Triangles, batch.nVertexIndices, 0, 0xFFFFFFFFu, 0xFFFFFFFFu});
    GxBufUnlock();
  }
  // The reference points into the world's batch list, so it is dropped once drawing ends.
  s_batch = nullptr;
}

// Strengthens the day's shadow alpha by half and darkens its colour to 65 percent. Alpha 100
// becomes 150; alpha 200 would be 300 and is held at 255, where a plain cast to a byte would wrap
// to 44.
CImVector ShadowColor() {
  CImVector c = DayNightGetInfo()->shadowColor;
  uint32_t  a = (uint32_t)c.a * 3 / 2;
  c.a         = (uint8_t)(a > 255 ? 255 : a);
  c.r         = (uint8_t)(c.r * 0.65);
  c.g         = (uint8_t)(c.g * 0.65);
  c.b         = (uint8_t)(c.b * 0.65);
  return c;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------------
void ShadowInitialize() {
  // Registered before the device test, so the command exists even without a device. The textures
  // do not, which is why later code tests their pointers.
  ConsoleCommandRegister("shadowLOD", ShadowSetLOD, CATEGORY_GRAPHICS, "0=none, 1=blob");
  if (!g_theGxDevicePtr)
    return;
  CStatus status;
  s_blobTexture = TextureCreate(SHADOW_BLOB_TEXTURE, &status, ShadowTexFlags(), 0);
  GxTexCreate(SHADOW_FALLOFF_WIDTH, SHADOW_FALLOFF_HEIGHT, GxTex_Argb8888, ShadowTexFlags(), nullptr,
              ShadowFalloffTexels, &s_falloffTexture);
}

void ShadowShutdown() {
  ConsoleCommandUnregister("shadowLOD");
  if (s_blobTexture)
    HandleClose(s_blobTexture);
  // Both pointers are cleared after release, so a second shutdown does not release them again.
  s_blobTexture = nullptr;
  if (s_falloffTexture && g_theGxDevicePtr)
    GxTexDestroy(s_falloffTexture);
  s_falloffTexture = nullptr;
}

CGxTex* ShadowGetFalloffTexture() { return s_falloffTexture; }
int32_t ShadowGetLOD() { return s_shadowLOD; }
void    ShadowSetTrace(SHADOWTRACE trace) { s_trace = trace; }
// Keeps the pointer and not a copy, so the table has to outlive its use here.
void    ShadowSetWorld(const SHADOWWORLD* world) { s_world = world ? world : &s_ownWorld; }

// ---- console -----------------------------------------------------------------------------------------
int ShadowSetLOD(const char*, const char* arguments) {
  int value = -1;
  // Null, empty or non-numeric text and numbers other than 0 and 1 leave the level unchanged and
  // return 0. Only the leading number is read, so "1 x" counts as 1.
  if (!arguments || sscanf(arguments, "%d", &value) != 1 || value < 0 || value > 1) {
    ConsoleWrite("Shadow LOD must be in the range (0, 1)", CONSOLE_COLOR_DEFAULT);
    return 0;
  }
  s_shadowLOD = value;
  ConsoleWrite("Shadow LOD set", CONSOLE_COLOR_DEFAULT);
  // Switching to blobs also has the whole falloff texture filled again. The rectangle lists the
  // height before the width.
  if (value == 1 && s_falloffTexture) {
    GxTexSetUserFunc(s_falloffTexture, ShadowFalloffTexels, nullptr);
    CiRect rect = {0, 0, (int32_t)SHADOW_FALLOFF_HEIGHT, (int32_t)SHADOW_FALLOFF_WIDTH};
    GxTexUpdate(s_falloffTexture, &rect, 0);
  }
  return 1;
}

// ---- texels ------------------------------------------------------------------------------------------
void ShadowFalloffTexels(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t, void*,
                         uint32_t* texelStrideInBytes, const void** texels) {
  if (command == GxTex_Lock) {
    // Lock only checks the size; the texels are written at the latch, which repeats the test
    // before it touches the array.
    YASSERTTEXT(width * height <= SHADOW_MAX_TEXELS, "width * height <= 512");
    s_texelCount = width * height;
    return;
  }
  if (command != GxTex_Latch || width * height > SHADOW_MAX_TEXELS || !texelStrideInBytes || !texels)
    return;
  *texelStrideInBytes = width * 4;
  for (uint32_t j = 0; j < width; ++j) {
    // Maps the columns onto 0 to 12, with ramps of length 2 at both ends. At width 64, column 5
    // gives x = 0.95, a = 0.476 and alpha 121. A single column gets x = 0, which is transparent,
    // and avoids dividing by zero.
    double x = width > 1 ? (double)j / (width - 1) * 12.0 : 0.0;
    double a = x < 2.0 ? x * 0.5 : x < 10.0 ? 1.0 : (12.0 - x) * 0.5;
    if (a <= 0.0)
      a = 0.0;
    CImVector texel(0xFFFFFFu | (uint32_t)(a * 255.0) << 24);
    for (uint32_t row = 0; row < height; ++row)
      s_texels[row * width + j] = texel;
  }
  *texels = s_texels;
}

// ---- projection --------------------------------------------------------------------------------------
void ShadowTextureMatrices(C44Matrix* stage0, C44Matrix* stage1, const CAaBox& box, const C44Matrix* textureMatrix,
                           float heightOffset, int absolute) {
  C3Vector c = (box.min + box.max) * 0.5f;
  // Moves the box's centre to the origin. For points relative to the camera, adding the camera
  // position first turns them back into world positions.
  C3Vector t = absolute ? C3Vector(-c.x, -c.y, -c.z) : Camera() - c;
  C3Vector s = box.max - box.min;
  if (s.x < SHADOW_MIN_EXTENT || s.y < SHADOW_MIN_EXTENT)
    return;
  C44Matrix T = Translation(t);
  C44Matrix S;
  S.a0 = 1.0f / s.x;
  S.b1 = 1.0f / s.y;
  C44Matrix R;
  R.Rotation((float)(M_PI * -0.5), C3Vector(0.0f, 0.0f, 1.0f), true);
  // Centre, scale to -0.5 to 0.5, then a quarter turn about z, in that order. For a box from x 10
  // to 14, a point at 13 becomes 1, then 0.25, and the turn moves that onto the other texture
  // axis.
  C44Matrix A = T * S * R;
  if (textureMatrix)
    A = A * *textureMatrix;
  // The half is added last, so textureMatrix turns and scales about the middle of the texture and
  // not its corner.
  A.d0 += 0.5f;
  A.d1 += 0.5f;
  // Only height drives the falloff lookup: the coordinate is z from the box's centre over the
  // box's height, plus heightOffset. In a box 8 high with offset 0.5, a point 2 above the centre
  // reads 2 / 8 + 0.5 = 0.75. The other coordinate stays at 0.5.
  float     iz = 1.0f / s.z;
  C44Matrix P(0, 0, 0, 0,  0, 0, 0, 0,  iz, 0, iz, 0,  heightOffset, 0.5f, heightOffset, 1);
  *stage0 = A;
  *stage1 = T * P;
}

// Collects the facets in the box, sets up both texture stages and redraws those facets in the
// given colour. Texture 0, blending and lighting are the caller's and must be set beforehand.
void ShadowProjectTexture(const CAaBox& box, const C44Matrix* textureMatrix, CImVector color, float heightOffset) {
  Trace("ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%08X, %g)", box.min.x, box.min.y, box.min.z, box.max.x,
        box.max.y, box.max.z, textureMatrix != nullptr, color.Packed(), heightOffset);
  if (!g_theGxDevicePtr)
    return;
  // The query's results are read from the world's shared list, so what an earlier query left there
  // would be drawn too.
  CWorld::ClearBatches();
  if (!s_world->query(box, SHADOW_QUERY_FLAGS) || !CWorld::GetBatchCount())
    return;
  C44Matrix A, B;
  ShadowTextureMatrices(&A, &B, box, textureMatrix, heightOffset, 0);
  GxXformPush(GxXform_Tex0, A);
  GxXformPush(GxXform_Tex1, B);
  GxVertexShaderSelect(0);
  GxRsPush();
  GxRsSet(GxRs_Texture1, (void*)s_falloffTexture);
  GxRsSet(GxRs_PolygonOffset, SHADOW_POLYGON_OFFSET);
  // Neither vertex format carries texture coordinates, so both stages generate them and pass them
  // through the matrices pushed above.
  GxRsSet(GxRs_TexGen0, 2);
  GxRsSet(GxRs_TexGen1, 2);
  GxRsSet(GxRs_TexTransform0, 1);
  GxRsSet(GxRs_TexTransform1, 1);
  int32_t lighting = 0;
  // The caller's lighting state picks the path: lit facets take the colour from the material,
  // unlit ones carry it in each vertex.
  GxRsGet(GxRs_Lighting, &lighting);
  uint32_t          format = GxVBF_PC;
  GXBUFFILLCALLBACK fill   = ShadowFillPositionColor;
  if (lighting == 1) {
    GxRsSet(GxRs_MatDiffuse, color);
    format = GxVBF_PN;
    fill   = ShadowFillPositionNormal;
  } else {
    s_vertexColor = color;
    // The fill copies the colour's raw bytes, so the swap of red and blue for such devices has to
    // happen here.
    if (GxCaps().m_colorRgba == 1)
      std::swap(s_vertexColor.r, s_vertexColor.b);
  }
  GxXformPush(GxXform_World);
  C3Vector camera = Camera();
  // ShadowTextureMatrices adds the same camera position back, so the two readings have to agree or
  // the texture slides over the ground.
  DrawBatches(format, fill, Translation(C3Vector(-camera.x, -camera.y, -camera.z)));
  GxXformPop(GxXform_World);
  GxXformPop(GxXform_Tex0);
  GxXformPop(GxXform_Tex1);
  GxRsPop();
}

// Turns the model's extents into an upright world box around its turned footprint, then gives
// ShadowProjectTexture a matrix that undoes the turn, so the blob follows the model's heading
// while the facet query keeps a plain box.
void ShadowRenderModel(HMODEL model, const C44Matrix& world) {
  Trace("ShadowRenderModel(%p)", (void*)model);
  if (!model || s_shadowLOD != 1)
    return;
  C3Vector p = Camera();
  CAaBox   ext;
  if (!ModelGetExtents(model, &ext))
    return;
  // The length of the first row is taken as the scale of all three axes.
  double k = std::sqrt((double)world.a0 * world.a0 + (double)world.a1 * world.a1 + (double)world.a2 * world.a2);
  // Written as a negation so that a NaN scale is turned away as well as zero.
  if (!(k > 0.0))
    return;
  ext.min = ext.min * (float)k;
  ext.max = ext.max * (float)k;
  float dx = std::fabs(ext.max.x - ext.min.x);
  float dy = std::fabs(ext.max.y - ext.min.y);
  if (dx < SHADOW_MIN_EXTENT || dy < SHADOW_MIN_EXTENT)
    return;
  float     half = (ext.max.z - ext.min.z) / 2.0f;
  C33Matrix R    = world.Linear();
  if (std::fabs(k - 1.0) >= SHADOW_UNIT_SCALE_EPS)
    R = R * (float)(1.0 / k);
  // The footprint's corners lie at height 0; only the x and y of their turned positions are used
  // below.
  const C3Vector corners[4] = {C3Vector(ext.max.x, ext.max.y, 0.0f), C3Vector(ext.max.x, ext.min.y, 0.0f),
                               C3Vector(ext.min.x, ext.min.y, 0.0f), C3Vector(ext.min.x, ext.max.y, 0.0f)};
  CAaBox box2;
  for (uint32_t i = 0; i < 4; ++i) {
    C3Vector q = corners[i] * R;
    if (i == 0) {
      box2.min = box2.max = q;
      continue;
    }
    box2.min.x = std::min(box2.min.x, q.x);
    box2.min.y = std::min(box2.min.y, q.y);
    box2.max.x = std::max(box2.max.x, q.x);
    box2.max.y = std::max(box2.max.y, q.y);
  }
  // The model's translation is relative to the camera, so the camera position makes it a world
  // position.
  C3Vector q = p + C3Vector(world.d0, world.d1, world.d2);
  box2.min.x += q.x;
  box2.min.y += q.y;
  box2.max.x += q.x;
  box2.max.y += q.y;
  // For an origin at height 100 and a half height of 3, the box runs from about 95 to 103.
  box2.min.z = (float)(q.z - SHADOW_BELOW_HALVES * half);
  box2.max.z = q.z + 1.0f * half;
  // Leads from box coordinates to world lengths, through the inverse turn, to fractions of the
  // model's own size. The y sizes come first because the quarter turn in ShadowTextureMatrices has
  // swapped the axes. For a 2 by 2 model turned 45 degrees the box is 2.83 wide: its edge middle
  // at 0.5 becomes 1.41, turns to a corner at 1, 1 and ends at 0.5, 0.5, a corner of the blob.
  C33Matrix widths(box2.max.y - box2.min.y, 0, 0, 0, box2.max.x - box2.min.x, 0, 0, 0, 1);
  C33Matrix inverse(1.0f / dy, 0, 0, 0, 1.0f / dx, 0, 0, 0, 1);
  // The transpose undoes the rotation only because the scale was divided out of R above.
  C33Matrix rt(R.a0, R.b0, R.c0, R.a1, R.b1, R.c1, R.a2, R.b2, R.c2);
  C33Matrix m = widths * rt * inverse;
  C44Matrix M(m.a0, m.a1, m.a2, 0, m.b0, m.b1, m.b2, 0, m.c0, m.c1, m.c2, 0, 0, 0, 0, 1);
  CGxTex* blob = s_blobTexture ? TextureGetGxTex(s_blobTexture, 1, nullptr) : nullptr;
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, 2);
  // With lighting off, ShadowProjectTexture takes the path that puts the shadow colour in the
  // vertices.
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_DepthWrite, 0);
  GxRsSet(GxRs_Texture0, (void*)blob);
  // The offset 0.5 centres the falloff on the box: the blob is full strength at mid height and
  // gone at top and bottom.
  ShadowProjectTexture(box2, &M, ShadowColor(), 0.5f);
  GxRsPop();
}
