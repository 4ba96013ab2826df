// Weapon trails.
#include "Game/GameClient/WeaponTrails.h"

#include "Base/CDataAllocator.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C4Quaternion.h"
#include "Ui/CGWorldFrame.h"
#include "gx/GxApi.h"
#include "YErr.h"
#include "stpl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace NQuillan;

namespace {

// Builds, draws and fades the ribbon of vertex pairs behind a weapon. WeaponTrailsCreate hangs a
// geoset on the model whose callback passes each draw's pose to WeaponTrailsUpdate. That function
// winds down an ending swing, appends slices to the newest swing through SwingAddSegment, draws
// the trail's swings and then fades them. WeaponTrailsStartSwing supplies a fresh swing and a
// timer, and the timer only raises a flag that the next update acts on. Trails and swings live in
// pools, so they are built with placement new and destroyed by hand before their blocks go back.
struct VERTEX {
  C3Vector  position;   // world coordinates
  CImVector color;
};
// Three floats and four colour bytes leave no padding. DrawSwings passes this size as the stride
// for both position and colour.
static_assert(sizeof(VERTEX) == 16);

// Growable arrays that grow by whole chunks of 128 elements.
template <class T>
struct TYChunkArray : TYGrowableArray<T> {
  // The base class depends on T, so m_step is found only through this->.
  TYChunkArray() { this->m_step = WEAPONTRAILS_ARRAY_CHUNK; }
};

}  // namespace

// Both arrays keep the same count and indices[i] equals i. DropFadedPairs, RoomFor and
// SwingAddSegment must all preserve that, or the strip would point at the wrong vertices.
struct SWING {
  TYLink<SWING>          link;
  TYChunkArray<VERTEX>   vertices;     // pairs (base, tip)
  TYChunkArray<uint16_t> indices;      // 0, 1, 2, ...
  uint32_t               flags = 0;    // 1: lastMatrix is valid
  // World pose at the end of the last segment, where the next one starts.
  C44Matrix              lastMatrix;
};

struct WTOBJECT {
  TYLink<WTOBJECT>           link;
  TYList<SWING, &SWING::link> swings;  // newest first
  HMODEL                     model       = nullptr;
  int32_t                    geosetId    = -1;
  C3Vector                   basePoint;
  C3Vector                   tipPoint;
  CImVector                  color       = CImVector(0xFFFFFFFFu);
  // Added to every vertex alpha once per draw. It must stay negative, which FadeSwings asserts, or
  // the swings would never empty.
  int32_t                    m_fadeOutRate = -1;
  uint32_t                   flags       = 0;   // 1 swinging, 2 ending
  uint32_t                   timer       = 0;
  // Alpha for the next tip vertices. It starts at the swing colour's alpha and drops by
  // WEAPONTRAILS_END_STEP per draw while TRAIL_ENDING is set.
  int32_t                    alpha       = 0;
};

namespace {

constexpr uint32_t SWING_VALID    = 1;
constexpr uint32_t TRAIL_SWINGING = 1;
constexpr uint32_t TRAIL_ENDING   = 2;
constexpr char     TIMER_NAME[]   = "DiscontinueTimerHandler";

CDataAllocator& SwingPool() {
  static CDataAllocator pool(sizeof(SWING), WEAPONTRAILS_POOL_CHUNK);
  return pool;
}
CDataAllocator& TrailPool() {
  static CDataAllocator pool(sizeof(WTOBJECT), WEAPONTRAILS_POOL_CHUNK);
  return pool;
}

TYList<WTOBJECT, &WTOBJECT::link>& Trails() {
  static TYList<WTOBJECT, &WTOBJECT::link> trails;
  return trails;
}

int s_enabled = 1;

bool EnabledChanged(CVar*, const char*, const char* newValue, void*) {
  // A null value, or text that does not begin with a number, gives 0 and so turns new segments
  // off.
  s_enabled = newValue ? (int)std::strtol(newValue, nullptr, 10) : 0;
  return true;
}

// Returns true when the pointer is null, so a caller can report and leave in a single if.
bool ReportNull(const void* p, const char* text, const char* file, int line) {
  if (p)
    return false;
  YErrReportError(YERR_INVALID_PARAMETER, file, line, text, 1, 1);
  YErrSetLastError(YERR_INVALID_PARAMETER);
  return true;
}
// A macro, so that the file and line reported are those of the caller.
#define WT_NULL(p, text) ReportNull((p), (text), __FILE__, __LINE__)

SWING* NewSwing() {
  void* block = SwingPool().GetData(0, "SWING", __LINE__);
  return new (block) SWING();
}

// The destructor has to run before PutData, because the pool takes back raw memory and knows
// nothing of the link or the arrays inside it.
void FreeSwing(SWING* swing) {
  swing->~SWING();   // unlinks, frees the arrays
  SwingPool().PutData(swing);
}

void DiscontinueTimerHandler(const EvtIdleData*, void* param) {
  auto* trail = static_cast<WTOBJECT*>(param);
  if (!YASSERTTEXT(trail, "trail"))
    return;
  // Only marks the trail. WeaponTrailsUpdate then lowers the alpha draw by draw, so new slices dim
  // gradually instead of stopping at once.
  trail->flags |= TRAIL_ENDING;
  // This timer has fired, so its id is dropped and KillTimer will not try to kill it later.
  trail->timer = 0;
}

void KillTimer(WTOBJECT* trail) {
  if (!trail->timer)
    return;
  EventKillTimer(trail->timer, reinterpret_cast<const void*>(DiscontinueTimerHandler), TIMER_NAME);
  trail->timer = 0;
}

// A model drawn outside the world (a preview frame) has no camera: its trail stays in model space.
C3Vector CameraPosition() {
  C3Vector c(0.0f);
  if (CGWorldFrame::GetWorldFrame())
    CGWorldFrame::GetActiveCameraPosition(&c);
  return c;
}

// Leading pairs whose alpha both reached 0 are dropped, so a living swing keeps only what shows.
void DropFadedPairs(SWING* swing) {
  uint32_t count = swing->vertices.Count();
  uint32_t dead  = 0;
  // Testing dead + 1 keeps both reads inside the array. Only a leading run is dropped; a faded
  // pair behind a visible one stays, as removing it would join the wrong slices.
  while (dead + 1 < count && swing->vertices[dead].color.a == 0 && swing->vertices[dead + 1].color.a == 0)
    dead += 2;
  if (!dead)
    return;
  VERTEX* v = swing->vertices.Data();
  // The ranges can overlap, hence memmove. With 10 vertices and 4 dead, the last 6 move to the
  // front, and cutting the indices to 6 leaves 0 to 5, which is still right.
  std::memmove(v, v + dead, (count - dead) * sizeof(VERTEX));
  swing->vertices.SetCount(count - dead);
  swing->indices.SetCount(count - dead);
}

void DrawSwings(WTOBJECT* trail, const C3Vector& c) {
  GxVertexShaderSelect(0);
  GxRsPush();
  // Culling is off so that the band shows from both sides as the blade turns.
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_Fog, 0);
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_BlendingMode, 2);
  GxRsSet(GxRs_DepthWrite, 1);
  GxRsSet(GxRs_DepthTest, 1);
  // Vertices are stored in world coordinates, so this translation makes them relative to the
  // camera again. It has to be the same c that SwingAddSegment added in this update.
  C44Matrix view;
  view.d0 = -c.x;
  view.d1 = -c.y;
  view.d2 = -c.z;
  GxXformPush(GxXform_World, view);
  for (SWING* s = trail->swings.Head(); s; s = trail->swings.Next(s)) {
    DropFadedPairs(s);
    uint32_t n = s->vertices.Count();
    // A single pair makes no triangle. A swing that has only recorded its first pose has no
    // vertices and is skipped here too.
    if (n <= 2 || s->indices.Count() <= 2)
      continue;
    const VERTEX* v = s->vertices.Data();
    GxPrimLockVertexPtrs(n, &v->position, sizeof(VERTEX), nullptr, 0, &v->color, sizeof(VERTEX), nullptr, 0, nullptr,
                         0, nullptr, 0);
    GxPrimIndexDraw(GxPrim_TriangleStrip, s->indices.Count(), s->indices.Data());
    GxPrimUnlockVertexPtrs();
  }
  GxXformPop(GxXform_World);
  GxRsPop();
}

void FadeSwings(WTOBJECT* trail) {
  YASSERTTEXT(trail->m_fadeOutRate < 0, "m_fadeOutRate < 0");
  for (SWING *s = trail->swings.Head(), *next; s; s = next) {
    // Taken before FreeSwing can unlink and destroy s.
    next        = trail->swings.Next(s);
    bool alive  = false;
    uint32_t n  = s->vertices.Count();
    VERTEX*  v  = s->vertices.Data();
    for (uint32_t i = 0; i < n; ++i) {
      int32_t a = (int32_t)v[i].color.a + trail->m_fadeOutRate;
      // A vertex that lands exactly on 0 still counts as alive for this draw. With a rate of -4,
      // alpha 8 goes to 4, then 0, and only the third draw finds the vertex dead.
      if (a < 0) {
        v[i].color.a = 0;
        continue;
      }
      v[i].color.a = (uint8_t)a;
      alive        = true;
    }
    // A swing with no vertices yet is kept, since it may just have been started and is waiting for
    // its second pose.
    if (n && !alive)
      FreeSwing(s);
  }
}

// A swing that would pass the device's vertex limit is closed; a new one takes over from its last
// pair and pose, so the ribbon stays unbroken.
SWING* RoomFor(WTOBJECT* trail, SWING* swing, uint32_t add) {
  // The caller asks for room for the largest possible segment, 128 vertices. At 16256 the sum is
  // exactly 16384 and still fits; at 16258 a new swing is opened. The limit also keeps every index
  // within uint16_t.
  if (swing->vertices.Count() + add <= WEAPONTRAILS_MAX_VERTICES)
    return swing;
  SWING* next      = NewSwing();
  next->flags      = swing->flags;
  next->lastMatrix = swing->lastMatrix;
  uint32_t n       = swing->vertices.Count();
  if (n >= 2) {
    *next->vertices.New() = swing->vertices[n - 2];
    *next->vertices.New() = swing->vertices[n - 1];
    *next->indices.New()  = 0;
    *next->indices.New()  = 1;
  }
  // Linked at the head, because WeaponTrailsUpdate appends to Head().
  trail->swings.Link(next, STPL_LINK_AFTER);
  return next;
}

// The geoset goes first, while the model handle is still open, so that no draw can call back with
// a destroyed trail. The timer is killed before the block returns to the pool because it holds the
// same pointer.
void ReleaseTrail(WTOBJECT* trail) {
  if (trail->model) {
    if (trail->geosetId != -1)
      ModelRemoveCustomGeoset(trail->model, (uint32_t)trail->geosetId);
    trail->geosetId = -1;
    HandleClose(trail->model);
    trail->model = nullptr;
  }
  // FreeSwing unlinks each swing, so Head() moves on until the list is empty.
  while (SWING* s = trail->swings.Head())
    FreeSwing(s);
  KillTimer(trail);
  trail->~WTOBJECT();
  TrailPool().PutData(trail);
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------------
void WeaponTrailsInitialize() {
  CVarRegister("weapontrails", "Toggles weapon trails on or off", 0, "1", EnabledChanged, CATEGORY_DEFAULT, false,
               nullptr);
}

void WeaponTrailsShutdown() {}

int WeaponTrailsEnabled() { return s_enabled; }

WTOBJECT* WeaponTrailsCreate(HMODEL model) {
  if (WT_NULL(model, "model"))
    return nullptr;
  void*     block = TrailPool().GetData(0, "WTOBJECT", __LINE__);
  WTOBJECT* trail = new (block) WTOBJECT();
  Trails().Link(trail);
  // The trail holds its own handle to the model, which ReleaseTrail closes.
  trail->model = (HMODEL)HandleDuplicate(model);
  // Reads as -1 once cast to int32_t, the value that ReleaseTrail takes to mean there is no geoset
  // to remove.
  uint32_t id  = 0xFFFFFFFFu;
  ModelAddCustomGeoset(model, C3Vector(0.0f), WeaponTrailsGeosetCallback, trail, &id);
  trail->geosetId = (int32_t)id;
  if (trail->geosetId == -1) {
    ReleaseTrail(trail);
    return nullptr;
  }
  // Bones 0 and 1 mark the ends of the blade. If either pivot is lacking, both points come from
  // the bounding box instead, through its middle along x: a box from (0,-1,-1) to (10,1,1) gives
  // (0,0,0) and (10,0,0).
  if (!ModelGetBonePivot(model, 0, &trail->basePoint) || !ModelGetBonePivot(model, 1, &trail->tipPoint)) {
    CAaBox box;
    if (ModelGetBoundingBox(model, &box)) {
      float y          = (box.min.y + box.max.y) / 2.0f;
      float z          = (box.min.z + box.max.z) / 2.0f;
      trail->basePoint = C3Vector(box.min.x, y, z);
      trail->tipPoint  = C3Vector(box.max.x, y, z);
    }
  }
  return trail;
}

void WeaponTrailsDestroy(WTOBJECT* trail) {
  if (WT_NULL(trail, "trail"))
    return;
  ReleaseTrail(trail);
}

// ---- swings --------------------------------------------------------------------------------------------
void WeaponTrailsStartSwing(WTOBJECT* trail, const CImVector* color, int32_t fadeRate, uint32_t duration) {
  if (!trail || !duration || !color)
    return;
  // Otherwise the timer of an earlier swing could end this one too soon.
  KillTimer(trail);
  trail->flags |= TRAIL_SWINGING;
  trail->color         = *color;
  trail->alpha         = color->a;
  // Callers may give the rate with either sign; 5 and -5 both store -5.
  trail->m_fadeOutRate = fadeRate > 0 ? -fadeRate : fadeRate;
  if (trail->m_fadeOutRate == 0)
    trail->m_fadeOutRate = -1;   // a rate of 0 would keep every vertex forever
  trail->swings.Link(NewSwing(), STPL_LINK_AFTER);
  trail->timer = EventSetTimer(duration, DiscontinueTimerHandler, trail);
}

void WeaponTrailsStopSwing(WTOBJECT* trail) {
  if (WT_NULL(trail, "trail"))
    return;
  // The timer is left running, and bands already made go on being drawn and faded by later
  // updates.
  trail->flags &= ~TRAIL_SWINGING;
}

void WeaponTrailsSetColor(WTOBJECT* trail, const CImVector* color) {
  if (WT_NULL(trail, "trail") || !color)
    return;
  // Affects slices added from now on. The colour's alpha has no effect here, because
  // SwingAddSegment replaces it with the trail's own alpha.
  trail->color = *color;
}

void WeaponTrailsSetFadeRate(WTOBJECT* trail, int32_t rate) {
  if (WT_NULL(trail, "trail"))
    return;
  trail->m_fadeOutRate = rate < -1 ? rate : -1;
}

// ---- per draw ----------------------------------------------------------------------------------------------
void WeaponTrailsGeosetCallback(HMODEL, const C34Matrix& p, void* param) {
  auto* trail = static_cast<WTOBJECT*>(param);
  if (!YASSERTTEXT(trail, "param"))
    return;
  // Widens the 3x4 placement with a fourth column of 0, 0, 0, 1; the translation stays in the d
  // row.
  C44Matrix m(p.a0, p.a1, p.a2, 0, p.b0, p.b1, p.b2, 0, p.c0, p.c1, p.c2, 0, p.d0, p.d1, p.d2, 1);
  WeaponTrailsUpdate(trail, m);
}

void WeaponTrailsUpdate(WTOBJECT* trail, const C44Matrix& boneMatrix) {
  if (!trail || !trail->model)
    return;
  SWING* newest = trail->swings.Head();
  if (trail->flags & TRAIL_ENDING) {
    // From alpha 255, ten draws bring it down to 15. The eleventh finds it below 24 and clears
    // both flags, so no slice is added in that draw.
    if (trail->alpha < WEAPONTRAILS_END_STEP)
      trail->flags &= ~(TRAIL_SWINGING | TRAIL_ENDING);
    else
      trail->alpha -= WEAPONTRAILS_END_STEP;
  }
  C3Vector c = CameraPosition();
  // Switching the console variable off stops new slices only; the existing ones are still drawn
  // and faded below.
  if (s_enabled && newest && (trail->flags & TRAIL_SWINGING)) {
    newest = RoomFor(trail, newest, 2 * WEAPONTRAILS_MAX_SLICES);
    SwingAddSegment(newest, boneMatrix, trail->basePoint, trail->tipPoint, trail->color, (uint8_t)trail->alpha, c);
  }
  if (g_theGxDevicePtr)
    DrawSwings(trail, c);
  // Fading follows drawing, so new slices are shown once at their full alpha.
  FadeSwings(trail);
}

void SwingAddSegment(SWING* swing, const C44Matrix& B, const C3Vector& pBase, const C3Vector& pTip, CImVector color,
                     uint8_t alpha, const C3Vector& c, uint32_t slices) {
  C44Matrix T;
  T.d0        = c.x;
  T.d1        = c.y;
  T.d2        = c.z;
  // Adds the camera's position to the pose. Poses from different draws can then be compared
  // although the camera has moved between them.
  C44Matrix M = B * T;
  if (!(swing->flags & SWING_VALID)) {
    swing->flags |= SWING_VALID;
    swing->lastMatrix = M;
    return;
  }
  const C44Matrix& L  = swing->lastMatrix;
  C4Quaternion     q0 = C4Quaternion::FromC33Matrix(L.Linear());
  C4Quaternion     q1 = C4Quaternion::FromC33Matrix(M.Linear());
  C3Vector         P0(L.d0, L.d1, L.d2);
  C3Vector         P1(M.d0, M.d1, M.d2);
  // The dot product is the cosine of half the turn. A quarter turn gives 0.707, so 0.293 * 32 =
  // 9.37 and K is 9. With no turn K is 0, which is raised to 1 below.
  uint32_t         K = (uint32_t)(std::fabs(1.0f - C4Quaternion::Dot(q1, q0)) * 32.0f);
  if (slices)
    K = slices;
  if (K < 1)
    K = 1;
  if (K > WEAPONTRAILS_MAX_SLICES)
    K = WEAPONTRAILS_MAX_SLICES;
  CImVector baseColor = color, tipColor = color;
  // The base edge gets half the tip's alpha, so the ribbon is fainter towards the hand.
  baseColor.a         = (uint8_t)(alpha / 2);
  tipColor.a          = alpha;
  C3Vector step       = (P1 - P0) * (1.0f / (float)K);
  float    dt         = 1.0f / (float)K;
  float    t          = 0.0f;
  uint32_t n          = swing->vertices.Count();
  swing->vertices.SetCount(n + 2 * K);
  swing->indices.SetCount(n + 2 * K);
  // Fetched only after SetCount, since growing the array may move its storage.
  VERTEX*   v   = swing->vertices.Data() + n;
  uint16_t* idx = swing->indices.Data() + n;
  // t runs from 0 to one step short of 1; with K 4 it is 0, 0.25, 0.5 and 0.75. The new pose
  // itself is left to the next segment's t of 0, so no slice is doubled.
  for (uint32_t k = 0; k < K; ++k, t += dt) {
    C4Quaternion q = C4Quaternion::Slerp(q0, t, q1);
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // The quaternion written out as a matrix for row vectors, with the position moved evenly along
    // the straight line from P0 in the last row.
    C44Matrix W(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
                2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
                2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
                P0.x + (float)k * step.x, P0.y + (float)k * step.y, P0.z + (float)k * step.z, 1);
    *v++   = VERTEX{pBase * W, baseColor};
    *v++   = VERTEX{pTip * W, tipColor};
    *idx++ = (uint16_t)n++;
    *idx++ = (uint16_t)n++;
  }
  // Stored last, because L refers to this same field and was read above.
  swing->lastMatrix = M;
}

// ---- for tests and the benchmark ---------------------------------------------------------------------------
WEAPONTRAILVIEW WeaponTrailsView(const WTOBJECT* trail) {
  WEAPONTRAILVIEW view{};
  if (!trail)
    return view;
  for (SWING* s = trail->swings.Head(); s; s = trail->swings.Next(s))
    ++view.swings;
  view.vertices    = trail->swings.Head() ? trail->swings.Head()->vertices.Count() : 0;
  view.flags       = trail->flags;
  view.alpha       = trail->alpha;
  view.fadeOutRate = trail->m_fadeOutRate;
  view.timer       = trail->timer;
  view.geosetId    = trail->geosetId;
  view.basePoint   = trail->basePoint;
  view.tipPoint    = trail->tipPoint;
  return view;
}

// Returns the full vertex count even when capacity is smaller, so a caller can tell that the list
// was cut.
uint32_t WeaponTrailsNewestAlphas(const WTOBJECT* trail, uint8_t* out, uint32_t capacity) {
  SWING* s = trail ? trail->swings.Head() : nullptr;
  if (!s)
    return 0;
  uint32_t n = s->vertices.Count();
  for (uint32_t i = 0; i < n && i < capacity; ++i)
    out[i] = s->vertices[i].color.a;
  return n;
}

SWING*   SwingCreate() { return NewSwing(); }
void     SwingRelease(SWING* swing) { if (swing) FreeSwing(swing); }
uint32_t SwingVertexCount(const SWING* swing) { return swing ? swing->vertices.Count() : 0; }
// Keeps the flags and lastMatrix, so the next segment continues from the last pose instead of only
// recording one.
void     SwingClear(SWING* swing) {
  if (!swing)
    return;
  swing->vertices.SetCount(0);
  swing->indices.SetCount(0);
}
