// Falling shards over a persistent area: a world doodad per area draws its shards, each a copy of
// the area's template model dropped onto the ground at a random point and played once. Areas and
// shards are pooled and never go back to the heap while the program runs.
#include "Magic/MagicClient/SpellVisualObjects.h"
#include "Magic/MagicClient/SpellVisualObjectsInt.h"

#include "Base/Handle.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Quillan/CRandom.h"
#include "Services/SysMessage.h"
#include "WorldClient/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;

// Drives each area from creation through spawning to its return to the pool. OrrindelObjectCreate
// lists the area and gives its doodad the Render callback; SpellVisualShardsUpdate then spawns due
// shards, advances the playing ones and recycles the finished. OrrindelObjectStop just sets a
// flag, and the area is finished by the first update that finds it stopped and without shards.
// Areas and shards sit either in a live list or in a pool and use the same next link for both, so
// they must leave one before entering the other.
struct OrrindelObject {
  struct Shard {
    Shard*          next;
    C3Vector        position;
    // Null when the copy failed, and while the shard is pooled.
    HMODEL          model;
    uint32_t        start;   // world time, ms
  };

  OrrindelObject*   prev;
  // Links the live list, or the pool once the area is finished; prev is used in the live list
  // alone.
  OrrindelObject*   next;
  // Owned by the area: shards are copied from it, and Finish closes it.
  HMODEL            templ;
  CMapDoodadDef*    doodad;
  C3Vector          centre;
  float             radius;
  // Shards owed but not yet spawned. The fraction carries over from update to update, so slow
  // rates work at any frame rate.
  double            accumulator;
  float             rate;    // shards per second
  uint8_t           ending;
  Shard*            shards;
  uint32_t          shardCount;
};

namespace {

using Shard = OrrindelObject::Shard;

// Indexed by the kit's first parameter; OrrindelObjectCreate checks the range.
const char* const s_modelNames[SHARD_MODELS] = {
    "Spells\\Orrindel_Impact_Base.mdx",
    "Spells\\RainOfFire_Impact_Base.mdx",
    "Spells\\CallLightning_Impact.mdx",
    "Spells\\FlamestrikeSmall_Impact_Base.mdx",
};

OrrindelObject* s_liveHead;
OrrindelObject* s_objectPool;   // through next
Shard*          s_shardPool;
uint32_t        s_liveCount;
uint32_t        s_pooledCount;
// One count for all areas, so which events are heard depends on the order across every shard.
uint32_t        s_eventCount;

OrrindelObject* TakeObject() {
  OrrindelObject* object = s_objectPool;
  if (object) {
    // Must be read before the object is wiped below, or the rest of the pool would be lost.
    s_objectPool = object->next;
    --s_pooledCount;
  } else {
    object = new OrrindelObject;
  }
  *object = OrrindelObject();   // value-initialised: every field zero
  object->prev = nullptr;
  object->next = s_liveHead;
  if (s_liveHead)
    s_liveHead->prev = object;
  s_liveHead = object;
  ++s_liveCount;
  return object;
}

// The shard list must be empty and the handles closed by now: TakeObject zeroes the object and
// would lose them.
void PoolObject(OrrindelObject* object) {
  (object->prev ? object->prev->next : s_liveHead) = object->next;
  if (object->next)
    object->next->prev = object->prev;
  --s_liveCount;
  object->prev = nullptr;
  object->next = s_objectPool;
  s_objectPool = object;
  ++s_pooledCount;
}

void OnShardEvent(const char* name, const C3Vector* position, void*) {
  // Every second event plays, so that a rain of shards does not drown the world in sound.
  if (!(++s_eventCount & 1))
    return;
  // The sound is named by what follows the four-character prefix. Other events make no sound but
  // still count towards the alternation.
  if (name && strncmp(name, "$SND", 4) == 0)
    PlayEffectSound(name + 4, position ? *position : C3Vector(0.0f));
}

int OnShardDone(void*) { return 0; }

void Spawn(OrrindelObject* object, uint32_t now) {
  Shard* shard = s_shardPool;
  if (shard)
    s_shardPool = shard->next;
  else
    shard = new Shard;
  const float    d   = NQuillan::g_random.Uniform();
  const auto     dir = NQuillan::g_random.UnitCircle();
  // The random factor scales the radius itself, not the area, so shards fall more densely near the
  // centre than at the rim.
  const C3Vector at(object->centre.x + d * object->radius * dir.x, object->centre.y + d * object->radius * dir.y,
                    object->centre.z);
  C3Vector hit;
  float    fraction = 1.0f;
  // Searches from 50 above to 50 below the area's height. Without ground there, the shard lands on
  // the centre and not at the random point.
  shard->position   = CWorld::Intersect(at + C3Vector(0.0f, 0.0f, SHARD_DROP_HEIGHT),
                                        at - C3Vector(0.0f, 0.0f, SHARD_DROP_HEIGHT), &hit, &fraction, SHARD_WORLD_FLAGS)
                          ? hit
                          : object->centre;
  shard->model = ModelCopy(object->templ, 0);
  if (shard->model) {
    ModelSetAnimation(shard->model, 0, 0);
    ModelSetAnimEventCallback(shard->model, OnShardEvent, nullptr, 0);
    ModelSetAnimDoneCallback(shard->model, OnShardDone, nullptr);
  }
  // Spreads the shards of one update over about half a second: a draw of 0.5 gives 127, thus 254
  // ms. Until then the shard is neither animated nor drawn.
  shard->start       = now + 2 * (uint32_t)(NQuillan::g_random.Uniform() * 255.0f);
  shard->next        = object->shards;
  object->shards     = shard;
  ++object->shardCount;
}

// Due shards: whole ones of the accumulator, at most SHARDS_PER_UPDATE (the rest are dropped).
uint32_t DueShards(OrrindelObject* object, float frameSeconds) {
  // At 10 shards per second and a frame of 0.25 s this gives 2.5: two fall and 0.5 remains, so the
  // next such frame gives three.
  object->accumulator += (double)frameSeconds * object->rate;
  // An infinite rate passes the check at creation. Without the reset the subtraction below would
  // leave NaN for good.
  if (!std::isfinite(object->accumulator)) {
    object->accumulator = 0.0;
    return SHARDS_PER_UPDATE;
  }
  if (object->accumulator < 1.0)
    return 0;
  const double whole = std::floor(object->accumulator);
  // The full amount is taken off before the cap, so a long frame leaves no backlog.
  object->accumulator -= whole;
  return (uint32_t)std::min(whole, (double)SHARDS_PER_UPDATE);
}

void Update(OrrindelObject* object, float frameSeconds, uint32_t now) {
  if (!object->ending) {
    uint32_t due = DueShards(object, frameSeconds);
    // Shards due while the template loads are not made up later.
    if (!ModelIsLoaded(object->templ, 0))
      due = 0;
    // With 500 alive and 64 due, 12 fall. The inner min keeps the unsigned subtraction from
    // wrapping.
    due = std::min(due, SHARDS_LIVE - std::min(object->shardCount, SHARDS_LIVE));
    while (due--)
      Spawn(object, now);
  }
  // Walks by the address of the link, so a finished shard is cut out the same way at the head as
  // in the middle.
  for (Shard** link = &object->shards; *link;) {
    Shard* shard = *link;
    if (SpellVisualTimeBefore(now, shard->start) || ModelAnimate(shard->model)) {
      link = &shard->next;
      continue;
    }
    *link = shard->next;
    if (shard->model)
      HandleClose(shard->model);
    shard->model = nullptr;
    shard->next  = s_shardPool;
    s_shardPool  = shard;
    --object->shardCount;
  }
}

void Finish(OrrindelObject* object) {
  // The doodad goes first, since its callback holds a pointer to this object, which may soon serve
  // another area.
  if (object->doodad)
    CWorld::RemoveObject(object->doodad);
  if (object->templ)
    HandleClose(object->templ);
  object->doodad = nullptr;
  object->templ  = nullptr;
  PoolObject(object);
}

// The doodad's render: each shard whose time has come goes into the scene at its place.
void Render(void* data, const C44Matrix& placement) {
  OrrindelObject* object = static_cast<OrrindelObject*>(data);
  const C3Vector& camera = CWorld::GetCameraPosition();
  const C3Vector  facing = CWorld::GetCameraTarget() - camera;
  const C34Matrix doodad(placement.a0, placement.a1, placement.a2, placement.b0, placement.b1, placement.b2,
                         placement.c0, placement.c1, placement.c2, placement.d0, placement.d1, placement.d2);
  for (Shard* shard = object->shards; shard; shard = shard->next) {
    // The same clock as in Update, so a shard appears when its animation starts to advance.
    if (SpellVisualTimeBefore(CWorld::tickCount, shard->start) || !shard->model)
      continue;
    C34Matrix world;
    // The scene is drawn relative to the camera, so the shard's world position is shifted by it.
    world.d0 = shard->position.x - camera.x;
    world.d1 = shard->position.y - camera.y;
    world.d2 = shard->position.z - camera.z;
    ModelSetWorldTransform(shard->model, world, 1.0f, camera, facing);
    ModelUpdateEvents(shard->model, doodad);
    ModelAddToScene(shard->model, 0);
  }
}

}  // namespace

OrrindelObject* OrrindelObjectCreate(const C3Vector& centre, float radius, const SpellVisualKitRec* kit) {
  if (!kit)
    return nullptr;
  const float number = kit->m_characterParam[0];
  // The negated test refuses NaN as well. Fractions are cut off: 3.9 picks the last model, 4.0 is
  // refused.
  if (!(number >= 0.0f && number < (float)SHARD_MODELS)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLKITPARAMOUTOFRANGE|shardModel|%g", (double)number);
    return nullptr;
  }
  float rate = kit->m_characterParam[1];
  if (!(rate >= 0.0f)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLKITPARAMOUTOFRANGE|shardRate|%g", (double)rate);
    // The area is still created, but it never spawns a shard.
    rate = 0.0f;
  }
  // Taken after the refusals above, so none of them leaves an empty area in the live list.
  OrrindelObject* object = TakeObject();
  object->centre         = centre;
  object->radius         = std::isfinite(radius) ? radius : 0.0f;
  object->rate           = rate;
  object->templ          = CGObject_C::CreateObjectModel(s_modelNames[(uint32_t)number], 1, SHARD_MODEL_FLAGS);
  C44Matrix mat;
  mat.d0 = centre.x;
  mat.d1 = centre.y;
  mat.d2 = centre.z;
  object->doodad = CWorld::CreateDoodad(object, nullptr, mat, 2);
  if (object->doodad) {
    CWorld::SetDoodadCallback(object->doodad, Render, object);
    C3Vector sphereCentre;
    float    sphere = 0.0f;
    float    r      = object->radius;
    // Shards at the rim reach beyond the radius, so the box grows by the model's size: radius 10
    // and sphere 2 give -12 to 12.
    if (object->templ && ModelGetBoundingSphere(object->templ, &sphereCentre, &sphere))
      r += sphere;
    CWorld::MoveObject(object->doodad, mat, CAaBox(C3Vector(-r, -r, -r), C3Vector(r, r, r)));
  }
  return object;
}

// Shards already spawned play to their end. The caller must drop the pointer, because the next
// update may pool the area and a later one may reuse it.
void OrrindelObjectStop(OrrindelObject* object) {
  if (object)
    object->ending = 1;
}

void SpellVisualShardsUpdate() {
  for (OrrindelObject* object = s_liveHead; object;) {
    // Read before Finish, which points next into the pool; following it then would walk pooled
    // areas.
    OrrindelObject* next = object->next;
    Update(object, CWorld::frameSeconds, CWorld::tickCount);
    if (object->ending && !object->shards)
      Finish(object);
    object = next;
  }
}

// Ends areas whether stopped or not. Finish takes the head off the list, so the outer loop ends.
void SpellVisualShardsShutdown() {
  while (OrrindelObject* object = s_liveHead) {
    while (Shard* shard = object->shards) {
      object->shards = shard->next;
      if (shard->model)
        HandleClose(shard->model);
      shard->model = nullptr;
      shard->next  = s_shardPool;
      s_shardPool  = shard;
    }
    object->shardCount = 0;
    Finish(object);
  }
}

uint32_t OrrindelObjectShardCount(const OrrindelObject* object) { return object ? object->shardCount : 0; }

// Index 0 is the newest shard, as Spawn adds at the front. A null area or an index past the end
// gives the origin.
C3Vector OrrindelObjectShardPosition(const OrrindelObject* object, uint32_t index) {
  const Shard* shard = object ? object->shards : nullptr;
  while (shard && index--)
    shard = shard->next;
  return shard ? shard->position : C3Vector(0.0f);
}

uint32_t OrrindelObjectLiveCount() { return s_liveCount; }
uint32_t OrrindelObjectPooledCount() { return s_pooledCount; }
uint32_t OrrindelObjectEventCount() { return s_eventCount; }
