// GxuLight: the light table and the engine's default manager, which keeps positional lights in
// square grid buckets sorted by their intensity at the bucket and directional lights on one
// global list.
#include "Gxu/GxuLight.h"

#include "Base/Activity.h"
#include "YErr.h"
#include "YMem.h"
#include "gx/GxApi.h"
#include "stpl.h"

#include <cmath>
#include <cstdint>
#include <new>

using NQuillan::C3Vector;

// ---- records of the default manager ----------------------------------------------------------
class CGxuLight;
class CLightList;

// One light in one bucket (or on the global list).
class CGxuLightLink {
public:
  // Null while the link waits in the pool.
  CGxuLight*        m_light      = nullptr;
  CLightList*       m_bucket     = nullptr;   // the global marker for a directional light
  // Sort key within the bucket, fixed when the link is made; a change has to unlink and insert
  // again, or the bucket's order breaks. It is 0 for a directional light, whose list is not
  // sorted.
  float             m_intensity  = 0.0f;
  TYLink<CGxuLightLink> m_lightLink;          // its light's links, or the pool
  TYLink<CGxuLightLink> m_bucketLink;         // its bucket's links, or the global list
};

typedef TYList<CGxuLightLink, &CGxuLightLink::m_lightLink>  GXULIGHTLINKS;
typedef TYList<CGxuLightLink, &CGxuLightLink::m_bucketLink> GXUBUCKETLINKS;

// One grid cell: its key is (cy << 16) | (cx & 0xFFFF), its hash the key mod 8191.
class CLightList : public TYHashObject<CLightList, HASHKEY_DWORD> {
public:
  // A selection loads from the head, so this order decides which lights win the device slots.
  GXUBUCKETLINKS    m_links;                  // descending intensity
};

// A live light owns one link per cell it reaches, one link on the global list if it is
// directional, or none while it is disabled. Its record can be edited freely between lock and
// unlock, because the links are only rebuilt at the unlock.
class CGxuLight {
public:
  // One member serves both lists, so a light has to leave the one before it joins the other.
  TYLink<CGxuLight> m_link;                   // the live lights, or the pool
  CGxLight          m_light;
  uint32_t          m_deviceSlot = 0;         // device light it got at its last selection
  uint32_t          m_stamp      = 0;         // selection counter at that time
  // Locks not yet matched by an unlock; reset when a pooled light is reused.
  uint32_t          m_lockCount  = 0;
  // In the order the cells were visited: row by row in cy, with cx ascending within a row.
  GXULIGHTLINKS     m_links;
};

typedef TYList<CGxuLight, &CGxuLight::m_link> GXULIGHTLIST;

namespace {

// ---- module state ----------------------------------------------------------------------------
// Never destroyed: pooled records may outlive a run that skipped the shutdown, and a static
// destructor walking them after the allocator went would touch released memory.
struct GXULIGHTSTATE {
  GXULIGHTLIST      lights;                   // CGxuLight::s_lights
  GXULIGHTLIST      lightPool;
  // Chained through m_lightLink, the member a light's own list uses, so a link must leave its
  // light before it is pooled.
  GXULIGHTLINKS     linkPool;
  // Holds only cells with at least one link; RemoveLinks deletes a bucket together with its last
  // link.
  TYHashObjectChunk<CLightList, HASHKEY_DWORD> buckets;
  CLightList        global;                   // the marker of directional lights; not in the table
  float             bucketSize = GXULIGHT_DEFAULT_BUCKET;
  // Must change together with bucketSize: LinkPositional adds it to a cell's corner to get the
  // centre.
  float             halfSize   = GXULIGHT_DEFAULT_BUCKET * 0.5f;
  uint32_t          maxLights  = GXULIGHT_MAX_DEVICE;
  uint32_t          selections = 0;
};

// Built on the first call, so it works whatever order static objects are constructed in. The
// placement new into raw storage is what keeps a destructor from being registered.
GXULIGHTSTATE& State() {
  alignas(GXULIGHTSTATE) static unsigned char s_storage[sizeof(GXULIGHTSTATE)];
  static GXULIGHTSTATE* s_state = new (s_storage) GXULIGHTSTATE;
  return *s_state;
}

// A handle is just the record's address, so this is valid only for handles that DefaultCreate
// returned.
CGxuLight* Light(HGXULIGHT light)  { return reinterpret_cast<CGxuLight*>(light); }
HGXULIGHT  Handle(CGxuLight* light) { return reinterpret_cast<HGXULIGHT>(light); }

// ---- the cell range of a positional light ------------------------------------------------------
struct CELLRANGE {
  int64_t           x0, y0, x1, y1;
};

// A light reaches at most GXULIGHT_MAX_CELL_SPAN cells on each axis, centred on its own cell:
// a radius that is not finite, or one of a near-zero attenuation, would otherwise walk the grid
// for as long as it is wide.
void ClampSpan(int64_t centre, int64_t* lo, int64_t* hi) {
  // A span of 64 gives 32 cells below and 31 above, which with the centre makes 64: a light in
  // cell 0 reaches at most -32 to 31.
  constexpr int64_t below = GXULIGHT_MAX_CELL_SPAN / 2;
  constexpr int64_t above = GXULIGHT_MAX_CELL_SPAN - below - 1;
  if (*lo < centre - below)
    *lo = centre - below;
  if (*hi > centre + above)
    *hi = centre + above;
}

// With size 1024, x = 0 and r = 2000, the ends are -2000 / 1024 - 0.5 = -2.45 and 2000 / 1024 -
// 0.5 = 1.45, so x runs from cell -2 to cell 1.
CELLRANGE LightCells(const C3Vector& p, float r, float size) {
  int32_t   cx = GxuLightCellOf(p.x, size), cy = GxuLightCellOf(p.y, size);
  CELLRANGE range;
  // An infinite or NaN radius asks for the whole grid, which the clamp below cuts to at most 64 by
  // 64 cells around the light.
  if (!std::isfinite(r)) {
    range = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  } else {
    range = {GxuLightCellOf(p.x - r, size), GxuLightCellOf(p.y - r, size), GxuLightCellOf(p.x + r, size),
             GxuLightCellOf(p.y + r, size)};
  }
  // The clamp only narrows a range that already fits 32 bits, so the casts back to int32_t in
  // LinkPositional lose nothing.
  ClampSpan(cx, &range.x0, &range.x1);
  ClampSpan(cy, &range.y0, &range.y1);
  return range;
}

// ---- links -----------------------------------------------------------------------------------
CGxuLightLink* NewLink(CGxuLight* light, CLightList* bucket, float intensity) {
  GXULIGHTSTATE& s    = State();
  CGxuLightLink* link = s.linkPool.Head();
  if (link)
    s.linkPool.Unlink(link);
  else
    link = new (YMemAlloc(sizeof(CGxuLightLink), __FILE__, __LINE__, YMEM_ZEROFILL)) CGxuLightLink;
  link->m_light     = light;
  link->m_bucket    = bucket;
  link->m_intensity = intensity;
  light->m_links.Link(link, STPL_LINK_BEFORE, nullptr);
  return link;
}

// After every link of equal or greater intensity.
void InsertByIntensity(CLightList* bucket, CGxuLightLink* link) {
  CGxuLightLink* at = bucket->m_links.Head();
  while (at && at->m_intensity >= link->m_intensity)
    at = bucket->m_links.Next(at);
  bucket->m_links.Link(link, STPL_LINK_BEFORE, at);
}

// Takes a light out of every bucket or off the global list and returns its links to the pool.
// Harmless for a light without links.
void RemoveLinks(CGxuLight* light) {
  GXULIGHTSTATE& s = State();
  while (CGxuLightLink* link = light->m_links.Head()) {
    light->m_links.Unlink(link);
    CLightList* bucket = link->m_bucket;
    bucket->m_links.Unlink(link);
    // The global marker is a member of the state, not an entry of the table, so it must never be
    // deleted here even when its list runs empty.
    if (bucket != &s.global && bucket->m_links.IsEmpty())
      s.buckets.Delete(bucket);
    link->m_light  = nullptr;
    link->m_bucket = nullptr;
    s.linkPool.Link(link, STPL_LINK_BEFORE, nullptr);
  }
}

// Returns null for a cell no light reaches. Lookups use this one so that asking about a place adds
// no empty bucket.
CLightList* FindBucket(uint32_t key) {
  return State().buckets.Find(key % GXULIGHT_HASH_MODULUS, HASHKEY_DWORD(key));
}

// The caller must link something into the result: a bucket is only removed when its last link
// goes, so one left empty would stay until shutdown.
CLightList* FindOrCreateBucket(uint32_t key) {
  CLightList* bucket = FindBucket(key);
  return bucket ? bucket : State().buckets.New(key % GXULIGHT_HASH_MODULUS, HASHKEY_DWORD(key));
}

// Links an enabled positional light into every cell its radius reaches.
void LinkPositional(CGxuLight* light) {
  GXULIGHTSTATE&  s = State();
  const CGxLight& l = light->m_light;
  const C3Vector& p = l.m_position;
  double          A = l.m_ambIntensity, D = l.m_dirIntensity;
  double          L = l.m_linearAttenuation, Q = l.m_quadraticAttenuation;
  // Distance at which the linear term alone reaches 20 * (A + D), so with non-negative values the
  // direct part has dropped below 1/20. For A = 0, D = 1, L = 0.01 that is 20 / 0.01 = 2000.
  double          r = (A + D) * 20.0;
  // Without linear attenuation the undivided value stands, which avoids a division by zero; the
  // quadratic term plays no part in the radius.
  if (L != 0.0)
    r /= L;
  CELLRANGE range = LightCells(p, (float)r, s.bucketSize);
  for (int64_t cy = range.y0; cy <= range.y1; ++cy) {
    for (int64_t cx = range.x0; cx <= range.x1; ++cx) {
      CLightList* bucket = FindOrCreateBucket(GxuLightCellKey((int32_t)cx, (int32_t)cy));
      // Distances are taken to the cell's centre: cell 1 of size 1024 has it at 1 * 1024 + 512 =
      // 1536.
      double dx = (double)cx * s.bucketSize + s.halfSize - p.x;
      double dy = (double)cy * s.bucketSize + s.halfSize - p.y;
      double dz = r;   // the cell's point lies r below the light
      double d  = std::sqrt(dx * dx + dy * dy + dz * dz);
      // For a light at the origin with r = 2000, L = 0.01, D = 1, A = Q = 0, cell (0, 0) has d =
      // 2127 and gets 1 / 22.27 = 0.045, while cell (-2, -2) has d = 2953 and gets 0.033.
      float  intensity = (float)(D / (Q * d * d + L * d + 1.0) + A);
      InsertByIntensity(bucket, NewLink(light, bucket, intensity));
    }
  }
}

// Besides loading the slot, it marks the light with the selection's number, so a light belongs to
// the latest selection when its stamp equals the state's counter.
void LoadDeviceLight(CGxuLightLink* link, uint32_t slot, const C3Vector& origin, uint32_t stamp) {
  CGxuLight* light = link->m_light;
  GxLightSet(slot, &light->m_light, origin);
  light->m_stamp      = stamp;
  light->m_deviceSlot = slot;
}

// ---- the default entries -----------------------------------------------------------------------
void DefaultInitialize() {}

void DefaultShutdown() {
  GXULIGHTSTATE& s = State();
  // With a light still alive nothing at all is freed. Past this check every link is in the pool,
  // since destroying a light returns its links.
  if (!YASSERTTEXT(!s.lights.Head(), "!CGxuLight::s_lights.Head()"))
    return;
  s.buckets.Destroy();
  while (CGxuLight* light = s.lightPool.Head()) {
    s.lightPool.Unlink(light);
    // The records were built by placement new in YMemAlloc memory, so the destructor call and the
    // free are separate steps.
    light->~CGxuLight();
    YMemFree(light, __FILE__, __LINE__, 0);
  }
  while (CGxuLightLink* link = s.linkPool.Head()) {
    s.linkPool.Unlink(link);
    link->~CGxuLightLink();
    YMemFree(link, __FILE__, __LINE__, 0);
  }
}

// The new light has no links, so no selection picks it before its first unlock or enable call.
HGXULIGHT DefaultCreate() {
  GXULIGHTSTATE& s     = State();
  CGxuLight*     light = s.lightPool.Head();
  if (light) {
    s.lightPool.Unlink(light);
    // A reused record still carries its last owner's settings; its links are already gone since
    // DefaultDestroy.
    light->m_light     = CGxLight();
    light->m_lockCount = 0;
  } else {
    void* memory = YMemAlloc(sizeof(CGxuLight), __FILE__, __LINE__, YMEM_ZEROFILL);
    if (!YASSERTTEXT(memory, "light"))
      return nullptr;
    light = new (memory) CGxuLight;
  }
  s.lights.Link(light, STPL_LINK_BEFORE, nullptr);
  return Handle(light);
}

// The record goes to the pool, not back to the allocator, so a handle kept after this call may
// later name a different light.
void DefaultDestroy(HGXULIGHT handle) {
  CGxuLight* light = Light(handle);
  if (!YASSERTTEXT(light, "light"))
    return;
  GXULIGHTSTATE& s = State();
  RemoveLinks(light);
  s.lights.Unlink(light);
  s.lightPool.Link(light, STPL_LINK_BEFORE, nullptr);
}

// The pointer leads into the light itself. Edits show in the record at once but do not move the
// light between cells until the unlock.
CGxLight* DefaultLock(HGXULIGHT handle) {
  CGxuLight* light = Light(handle);
  if (!YASSERTTEXT(light, "light"))
    return nullptr;
  ++light->m_lockCount;
  return &light->m_light;
}

void DefaultUnlock(HGXULIGHT handle) {
  CGxuLight* light = Light(handle);
  if (!YASSERTTEXT(light, "light") || !YASSERTTEXT(light->m_lockCount != 0, "light->m_lockCount != 0"))
    return;
  --light->m_lockCount;
  // Position, type, intensities or the enabled flag may all have changed, so the old links are
  // dropped and rebuilt from scratch. With nested locks this happens at each unlock, not just the
  // last.
  RemoveLinks(light);
  const CGxLight& l = light->m_light;
  if (!l.IsEnabled())
    return;
  if (!l.IsPositional()) {
    GXULIGHTSTATE& s = State();
    // Appended, so directional lights are selected in the order they were last unlocked.
    s.global.m_links.Link(NewLink(light, &s.global, 0.0f), STPL_LINK_BEFORE, nullptr);
    return;
  }
  LinkPositional(light);
}

void DefaultSetDeviceLights(const C3Vector* origin, uint32_t maxLights, C3Vector position) {
  (void)maxLights;
  GXULIGHTSTATE& s = State();
  if (!s.lights.Head())
    return;
  ActivityPush(GXULIGHT_ACTIVITY);
  C3Vector    at     = origin ? *origin : C3Vector(0.0f, 0.0f, 0.0f);
  // Only x and y choose the cell; the height is ignored.
  uint32_t    key    = GxuLightCellKey(GxuLightCellOf(position.x, s.bucketSize), GxuLightCellOf(position.y, s.bucketSize));
  CLightList* bucket = FindBucket(key);
  uint32_t    stamp  = ++s.selections;
  // Shared by the three loops below. Directional lights go first: with 3 of them, the cell's 5
  // strongest lights fill the rest, and with 8 or more the cell gets no slot.
  uint32_t    slot   = 0;
  // More than 8 enabled directional lights: the first 8 are loaded, the rest ignored.
  for (CGxuLightLink* link = s.global.m_links.Head(); link && slot < GXULIGHT_MAX_DEVICE;
       link = s.global.m_links.Next(link))
    LoadDeviceLight(link, slot++, at, stamp);
  if (bucket)
    for (CGxuLightLink* link = bucket->m_links.Head(); link && slot < GXULIGHT_MAX_DEVICE;
         link = bucket->m_links.Next(link))
      LoadDeviceLight(link, slot++, at, stamp);
  // Switches off what an earlier selection may have left on: after 2 directional and 3 positional
  // lights, slots 5 to 7.
  for (; slot < GXULIGHT_MAX_DEVICE; ++slot)
    GxLightEnable(slot, 0);
  ActivityPop(GXULIGHT_ACTIVITY);
}

// Goes through the table's lock and unlock, so it also works on handles of a replaced
// implementation. With the default entries the unlock relinks the light, which puts it behind
// others of equal intensity.
int32_t DefaultIsEnabled(HGXULIGHT light) {
  CGxLight* record = GxuLightLock(light);
  if (!record)
    return 0;
  bool enabled = record->IsEnabled();
  GxuLightUnlock(light);
  return enabled ? -1 : 0;
}

void DefaultEnable(HGXULIGHT light, uint32_t enable) {
  CGxLight* record = GxuLightLock(light);
  if (!record)
    return;
  // Only bit 0 of the argument counts: 2 disables, 3 enables. The unlock that follows adds or
  // removes the links.
  record->m_flags = (record->m_flags & ~(uint32_t)CGxLight::F_Enabled) | (enable & 1);
  GxuLightUnlock(light);
}

void DefaultSetMaxLights(uint32_t count) {
  // A count of 7 stays 7, while 8 and anything above is kept as 8.
  State().maxLights = count > GXULIGHT_MAX_DEVICE - 1 ? GXULIGHT_MAX_DEVICE : count;
}

float DefaultGetBucketSize() { return State().bucketSize; }

void DefaultInvalidate() {}

void DefaultSetBucketSize(float size) {
  // Cell lookups divide by the size, so zero must not get in; the comparison also turns away NaN.
  if (!YASSERTTEXT(size > 0.0f, "bucketSize > 0.0f"))
    return;
  GXULIGHTSTATE& s = State();
  s.bucketSize = size;
  s.halfSize   = size * 0.5f;
  GxuLightInvalidate();
}

// ---- the table -----------------------------------------------------------------------------------
struct GXULIGHTTABLE {
  GXULIGHTINITIALIZEPROC      initialize;
  GXULIGHTSHUTDOWNPROC        shutdown;
  GXULIGHTCREATEPROC          create;
  GXULIGHTDESTROYPROC         destroy;
  GXULIGHTLOCKPROC            lock;
  GXULIGHTUNLOCKPROC          unlock;
  GXULIGHTSETDEVICELIGHTSPROC setDeviceLights;
  GXULIGHTISENABLEDPROC       isEnabled;
  GXULIGHTENABLEPROC          enable;
  GXULIGHTSETMAXLIGHTSPROC    setMaxLights;
  GXULIGHTGETBUCKETSIZEPROC   getBucketSize;
  GXULIGHTSETBUCKETSIZEPROC   setBucketSize;
  GXULIGHTINVALIDATEPROC      invalidate;
};

constexpr GXULIGHTTABLE s_defaults = {
    DefaultInitialize, DefaultShutdown,     DefaultCreate,        DefaultDestroy,       DefaultLock,
    DefaultUnlock,     DefaultSetDeviceLights, DefaultIsEnabled,  DefaultEnable,        DefaultSetMaxLights,
    DefaultGetBucketSize, DefaultSetBucketSize, DefaultInvalidate};

// Set up from a constant before any constructor runs, so the entries can be called from static
// initialisation.
GXULIGHTTABLE s_table = s_defaults;

// Null means keep, so an entry can never be emptied and the callers below need no null check.
template <class PROC>
void Replace(PROC* entry, PROC proc) {
  if (proc)
    *entry = proc;
}

}  // namespace

// ---- the table's entries -----------------------------------------------------------------------
void      GxuLightInitialize()                      { s_table.initialize(); }
void      GxuLightShutdown()                        { s_table.shutdown(); }
HGXULIGHT GxuLightCreate()                          { return s_table.create(); }
void      GxuLightDestroy(HGXULIGHT light)          { s_table.destroy(light); }
CGxLight* GxuLightLock(HGXULIGHT light)             { return s_table.lock(light); }
void      GxuLightUnlock(HGXULIGHT light)           { s_table.unlock(light); }
int32_t   GxuLightIsEnabled(HGXULIGHT light)        { return s_table.isEnabled(light); }
void      GxuLightEnable(HGXULIGHT light, uint32_t enable) { s_table.enable(light, enable); }
void      GxuLightSetMaxLights(uint32_t count)      { s_table.setMaxLights(count); }
float     GxuLightGetBucketSize()                   { return s_table.getBucketSize(); }
void      GxuLightSetBucketSize(float size)         { s_table.setBucketSize(size); }
void      GxuLightInvalidate()                      { s_table.invalidate(); }

void GxuLightSetDeviceLights(const C3Vector* origin, uint32_t maxLights, C3Vector position) {
  s_table.setDeviceLights(origin, maxLights, position);
}

// Entries that look inside a handle belong together: the default destroy, lock, unlock and
// setDeviceLights only know lights of the default create. The default isEnabled and enable work
// with any lock and unlock.
void GxuLightSetCallbacks(GXULIGHTINITIALIZEPROC initialize, GXULIGHTSHUTDOWNPROC shutdown, GXULIGHTCREATEPROC create,
                          GXULIGHTDESTROYPROC destroy, GXULIGHTLOCKPROC lock, GXULIGHTUNLOCKPROC unlock,
                          GXULIGHTSETDEVICELIGHTSPROC setDeviceLights, GXULIGHTISENABLEDPROC isEnabled,
                          GXULIGHTENABLEPROC enable, GXULIGHTSETMAXLIGHTSPROC setMaxLights,
                          GXULIGHTGETBUCKETSIZEPROC getBucketSize, GXULIGHTSETBUCKETSIZEPROC setBucketSize,
                          GXULIGHTINVALIDATEPROC invalidate) {
  Replace(&s_table.initialize, initialize);
  Replace(&s_table.shutdown, shutdown);
  Replace(&s_table.create, create);
  Replace(&s_table.destroy, destroy);
  Replace(&s_table.lock, lock);
  Replace(&s_table.unlock, unlock);
  Replace(&s_table.setDeviceLights, setDeviceLights);
  Replace(&s_table.isEnabled, isEnabled);
  Replace(&s_table.enable, enable);
  Replace(&s_table.setMaxLights, setMaxLights);
  Replace(&s_table.getBucketSize, getBucketSize);
  Replace(&s_table.setBucketSize, setBucketSize);
  Replace(&s_table.invalidate, invalidate);
}

// Does not convert or release lights a replaced implementation made; their handles must not reach
// the default entries.
void GxuLightRestoreDefaults() { s_table = s_defaults; }

// ---- the grid ----------------------------------------------------------------------------------
// Rounded in double as the processor's default rounding does (ties to even); a quotient outside
// the 32-bit range, or not a number, goes to the nearest end (0 for not a number).
int32_t GxuLightCellOf(float coordinate, float size) {
  double q = std::nearbyint((double)coordinate / size - 0.5);
  // Written as a negation so that NaN, which fails every comparison, lands here too. Both range
  // checks must precede the cast, which is undefined for values outside int32_t.
  if (!(q >= (double)INT32_MIN))
    return std::isnan(q) ? 0 : INT32_MIN;
  if (q > (double)INT32_MAX)
    return INT32_MAX;
  return (int32_t)q;
}

// The mask keeps a negative cx from spilling into the cy half: cx = -1, cy = 2 gives 0x2FFFF =
// 196607, whose hash is 196607 mod 8191 = 23.
uint32_t GxuLightCellKey(int32_t cx, int32_t cy) { return ((uint32_t)cy << 16) | ((uint32_t)cx & 0xFFFF); }

// Counts by walking the lists on each call, so its cost grows with the number of lights and
// buckets.
GXULIGHTSTATS GxuLightDefaultStats() {
  GXULIGHTSTATE& s     = State();
  GXULIGHTSTATS  stats = {0, 0, 0, s.maxLights, s.selections};
  for (CGxuLight* l = s.lights.Head(); l; l = s.lights.Next(l))
    ++stats.liveLights;
  for (CGxuLightLink* k = s.global.m_links.Head(); k; k = s.global.m_links.Next(k))
    ++stats.globalLinks;
  for (CLightList* b = s.buckets.Head(); b; b = s.buckets.Next(b))
    ++stats.buckets;
  return stats;
}

uint32_t GxuLightDefaultLinks(HGXULIGHT handle, uint32_t* keys, float* intensities, uint32_t capacity) {
  CGxuLight* light = Light(handle);
  if (!YASSERTTEXT(light, "light"))
    return 0;
  GXULIGHTSTATE& s     = State();
  uint32_t       count = 0;
  for (CGxuLightLink* link = light->m_links.Head(); link; link = light->m_links.Next(link), ++count) {
    // Keeps counting past the capacity, so a call with capacity 0 returns the size the arrays
    // need.
    if (count >= capacity)
      continue;
    // Either array may be null if the caller does not want it. A directional light has no cell and
    // reports UINT32_MAX.
    if (keys)
      keys[count] = link->m_bucket == &s.global ? UINT32_MAX : link->m_bucket->m_key.m_key;
    if (intensities)
      intensities[count] = link->m_intensity;
  }
  return count;
}
