// Spell visual objects: chain lightning, the world glow, fishing lines and the per-frame update,
// render and shutdown of the spell visuals. The falling shards are in SpellVisualShards.cpp.
#include "Magic/MagicClient/SpellVisualObjects.h"
#include "Magic/MagicClient/SpellVisualObjectsInt.h"

#include "Base/CDataAllocator.h"
#include "Base/Handle.h"
#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Services/Lightning.h"
#include "Services/SysMessage.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/DayNight.h"
#include "YErr.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CImVector;

// Turns the parameters of a visual kit into live effects held in file-wide state and carries them
// from frame to frame. CreateLightningObj links one object per parallel chain and BuildChain lays
// out its bolts; SpellVisualsUpdate then ticks the objects, and a finished one leaves the list
// before the list's reference is dropped, so a holder can still own it. The glow is a single
// record, so a new glow replaces the last. Fishing lines have no timer and stay listed until
// FishingLineObjectDestroy. World objects are kept as guids and looked up again at each use,
// because they can vanish between frames.
int64_t SpellVisualKitInteger(float value, int64_t lo, int64_t hi, const char* what) {
  // The upper test runs against hi + 1 in double, so a fraction above hi still truncates into
  // range: with hi 3, 3.9 gives 3 without a warning, while 4.0 warns and gives 3. Testing first
  // matters, because converting an out-of-range float to an integer is undefined.
  if (std::isfinite(value) && value >= (float)lo && (double)value < (double)hi + 1.0)
    return (int64_t)value;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLKITPARAMOUTOFRANGE|%s|%g", what, (double)value);
  return std::isnan(value) || value < (float)lo ? lo : hi;
}

namespace {

// ---- lightning -----------------------------------------------------------------------------------
LightningObject* s_lightningHead;
// Head and tail are both null or both set. New objects go in at the tail, which keeps the list in
// creation order.
LightningObject* s_lightningTail;

void Link(LightningObject* object) {
  object->prev = s_lightningTail;
  object->next = nullptr;
  (s_lightningTail ? s_lightningTail->next : s_lightningHead) = object;
  s_lightningTail                                            = object;
}

// Clears both links afterwards, so that Destroy can tell an object already taken out from one
// still listed.
void Unlink(LightningObject* object) {
  (object->prev ? object->prev->next : s_lightningHead) = object->next;
  (object->next ? object->next->prev : s_lightningTail) = object->prev;
  object->prev = object->next = nullptr;
}

// Null for a null object as well as for one that is not a unit, so lookups can be chained without
// a check in between.
CGUnit_C* UnitOf(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Guid 0 marks an empty target slot and gives null without a lookup.
CGObject_C* ObjectOf(uint64_t guid) { return guid ? ClntObjMgrGetObjectPtr(guid) : nullptr; }

C3Vector CameraPosition() {
  C3Vector camera(0.0f);
  CGWorldFrame::GetActiveCameraPosition(&camera);
  return camera;
}

// The caster's hand (event 20 of its model), else its position raised by 1.5.
C3Vector SourcePosition(CGUnit_C* unit) {
  C3Vector at;
  // The model reports the event relative to the camera, so the camera's position is added to get a
  // world position. The fallback below is in world space already.
  if (unit->m_model && ModelGetEventPosition(unit->m_model, LIGHTNING_SOURCE_EVENT, 0, &at))
    return at + CameraPosition();
  unit->GetPosition(&at);
  at.z += LIGHTNING_SOURCE_LIFT;
  return at;
}

// The object must not be null; Tick checks both ends before it places a bolt. A unit without a
// model, or an object that is no unit, gives its plain position.
C3Vector HitPosition(CGObject_C* object, const LightningObject& owner) {
  C3Vector at;
  if (CGUnit_C* unit = UnitOf(object); unit && unit->m_model)
    UnitEffectGetHitPoint(unit, UnitEffectGetHitLocation(owner.spellId, owner.targets[0]), &at);
  else
    object->GetPosition(&at);
  return at;
}

void Hold(uint64_t guid, uint64_t caster) {
  if (CGUnit_C* unit = UnitOf(ObjectOf(guid)))
    unit->AddDeathHold(caster, "CreateLightningObj", __FILE__, __LINE__);
}

// The holds the bolt took go, each once.
void ReleaseHolds(LightningObject& object, LightningObject::Bolt& bolt) {
  // Holds were taken in the caster's name (slot 0), so they must be released under the same guid.
  const uint64_t caster = object.targets[0];
  if (bolt.held & LightningObject::BOLT_HOLDS_SRC)
    if (CGUnit_C* unit = UnitOf(ObjectOf(object.targets[bolt.src])))
      unit->ReleaseDeathHold(caster, "LightningObject::Tick", __FILE__, __LINE__);
  if (bolt.held & LightningObject::BOLT_HOLDS_DST)
    if (CGUnit_C* unit = UnitOf(ObjectOf(object.targets[bolt.dst])))
      unit->ReleaseDeathHold(caster, "LightningObject::Tick", __FILE__, __LINE__);
  // Cleared even when a unit is gone by now. Tick comes here again on each later pass over an
  // ended bolt, and the zero makes those calls do nothing.
  bolt.held = 0;
}

void FreeBoltId(LightningObject::Bolt& bolt) {
  if (bolt.id == BADBOLT)
    return;
  if (CLightningManager* manager = SpellVisualsLightningManager(); YASSERTTEXT(manager, "s_lightningManager"))
    manager->FreeBolt(bolt.id);
  bolt.id = BADBOLT;
}

// Takes no notice of the reference count: Release calls it at zero, shutdown calls it regardless.
// Holds go before the object, since releasing them reads its target list.
void Destroy(LightningObject* object) {
  for (uint32_t i = 0; i < object->bolts.Count(); ++i) {
    ReleaseHolds(*object, object->bolts[i]);
    FreeBoltId(object->bolts[i]);
  }
  if (object->texture)
    HandleClose(object->texture);
  // A sole listed object has no neighbours, hence the test against the head. An object that
  // SpellVisualsUpdate has unlinked fails all three tests and is left out of the list work.
  if (object->prev || object->next || s_lightningHead == object)
    Unlink(object);
  delete object;
}

// One chain over every target. Holds by role: the destination of each bolt, and its source when
// that is a target rather than the caster; each is released once, when that bolt ends.
void BuildChain(LightningObject* object, CGUnit_C* caster, const uint64_t* targets, uint32_t count,
                const SpellChainEffectsRec* chain, uint32_t now) {
  // A negative duration or delay from the data counts as 0; cast straight to unsigned it would
  // become a huge time.
  const uint32_t duration = (uint32_t)std::max(chain->m_Duration, 0);
  const uint32_t delay    = (uint32_t)std::max(chain->m_LinkDelay, 0);
  object->targets.SetCount(count + 1);
  object->bolts.SetCount(count);
  object->targets[0] = caster->GetGUID();
  // Bolts overlap when the delay is shorter than the duration. With 3 targets, duration 500 and
  // delay 100 they run 0-500, 100-600 and 200-700 ms after now, and the object itself ends at
  // 1500.
  object->endTime    = now + count * duration;
  // Slot of the last target found. A missing target does not move it, so the chain bridges the
  // gap: with the second of three missing, the bolts are 0 to 1, none, and 1 to 3.
  uint16_t last      = 0;
  for (uint32_t i = 0; i < count; ++i) {
    LightningObject::Bolt& bolt   = object->bolts[i];
    bolt                          = LightningObject::Bolt();
    CGObject_C*            target = ObjectOf(targets[i]);
    if (!target || !(target->IsA(TYPE_UNIT) || target->IsA(TYPE_GAMEOBJECT))) {
      // The bolt keeps LIGHTNING_NO_SLOT at both ends, which makes Tick pass over it. Its place in
      // the array stays, so bolt i still belongs to target i.
      object->targets[i + 1] = 0;
      bolt.start = bolt.end = object->endTime;
      continue;
    }
    object->targets[i + 1] = targets[i];
    bolt.src               = last;
    bolt.dst               = (uint16_t)(i + 1);
    bolt.start             = now + i * delay;
    bolt.end               = bolt.start + duration;
    last                   = bolt.dst;
    // A held object takes no death holds, so hold must be set before BuildChain is called.
    if (object->hold)
      continue;
    if (target->IsA(TYPE_UNIT)) {
      Hold(targets[i], object->targets[0]);
      bolt.held |= LightningObject::BOLT_HOLDS_DST;
    }
    // A middle target thus gets two holds, one as the end of its own bolt and one as the source of
    // the next, and stays held until both bolts are over. Slot 0, the caster, gets none.
    if (bolt.src != 0 && UnitOf(ObjectOf(object->targets[bolt.src]))) {
      Hold(object->targets[bolt.src], object->targets[0]);
      bolt.held |= LightningObject::BOLT_HOLDS_SRC;
    }
  }
}

// ---- world glow ------------------------------------------------------------------------------------
SPELLGLOW s_glow;

// ---- fishing lines -----------------------------------------------------------------------------------
}  // namespace

// Both ends are guids, not pointers, so a line may outlive its bobber or caster; RenderLine then
// draws nothing. The line stays hidden until FishingLineObjectShow.
struct FishingLineObject {
  FishingLineObject* prev;
  FishingLineObject* next;
  uint64_t           bobber;
  uint64_t           caster;
  CImVector          color;
  uint8_t            visible;
};

namespace {

CDataAllocator*    s_lineAllocator;
FishingLineObject* s_lineHead;
FishingLineObject* s_lineTail;
uint32_t           s_lineCount;

// Rod tip: event 2 of the first model at link point 1 of the caster's model.
bool RodTip(HMODEL casterModel, C3Vector* tip) {
  HMODEL   rods[1] = {};
  // In: the room in rods; out: the number of models found. The handles received must be closed
  // here, after the event position has been read from them.
  uint32_t entries = 1;
  if (!ModelGetAttachedModels(casterModel, FISHINGLINE_ROD_LINK, rods, &entries) || !entries || !rods[0])
    return false;
  const bool found = ModelGetEventPosition(rods[0], FISHINGLINE_EVENT, 0, tip) != 0;
  for (uint32_t i = 0; i < entries && i < 1; ++i)
    HandleClose(rods[i]);
  return found;
}

// Works relative to the camera throughout, as FishingLineDraw expects. Whatever is missing this
// frame just skips the drawing, and the next frame tries again.
void RenderLine(const FishingLineObject& line) {
  CGObject_C* bobber = ObjectOf(line.bobber);
  CGObject_C* caster = ObjectOf(line.caster);
  if (!bobber || !bobber->IsModelReady() || !caster || !bobber->m_model || !caster->m_model)
    return;
  C3Vector tip, end;
  if (!RodTip(caster->m_model, &tip))
    return;
  if (!ModelGetEventPosition(bobber->m_model, FISHINGLINE_EVENT, 0, &end)) {
    bobber->GetPosition(&end);
    // GetPosition gives a world position, unlike the event lookup, so the camera is taken off to
    // match the tip.
    end = end - CameraPosition();
  }
  FishingLineDraw(tip, end, line.color);
}

}  // namespace

// A live bolt between its two objects: added once, then its ends moved.
void LightningObject::PlaceBolt(Bolt& bolt, CGObject_C* source, CGObject_C* dest, CLightningManager* manager) {
  CGUnit_C* sourceUnit = UnitOf(source);
  C3Vector  from       = bolt.src == 0 && sourceUnit ? SourcePosition(sourceUnit) : HitPosition(source, *this);
  C3Vector  to         = HitPosition(dest, *this);
  // Shape, lifetime and texture are handed over when the bolt is added; later ticks move the two
  // ends. While the id stays BADBOLT the next tick tries to add it again.
  if (bolt.id == BADBOLT)
    bolt.id = manager->AddBolt(from, to, shape[0], shape[1], CImVector(0xFFFFFFFFu), shape[2], shape[3], lifetime,
                               texture, nullptr, 0);
  else
    manager->SetBoltPoints(bolt.id, &from, &to);
}

// ---- LightningObject ---------------------------------------------------------------------------------
bool LightningObject::Tick(uint32_t now) {
  // Without a manager nothing is drawn, but times and death holds still run their course.
  CLightningManager* manager = SpellVisualsLightningManager();
  for (uint32_t i = 0; i < bolts.Count(); ++i) {
    Bolt& bolt = bolts[i];
    if (bolt.src == LIGHTNING_NO_SLOT || bolt.dst == LIGHTNING_NO_SLOT)
      continue;
    CGObject_C* source = ObjectOf(targets[bolt.src]);
    CGObject_C* dest   = ObjectOf(targets[bolt.dst]);
    // While hold is set the bolt times do not count: all bolts with slots show at once and stay.
    const bool  active = hold || (!SpellVisualTimeBefore(now, bolt.start) && SpellVisualTimeBefore(now, bolt.end));
    if (active && source && dest) {
      if (manager)
        PlaceBolt(bolt, source, dest, manager);
    } else if (active) {
      // One lost end breaks the hold for the whole object, and the remaining bolts fall back on
      // their own times. Setting end to now makes the test below free this bolt in the same pass.
      hold     = 0;
      bolt.end = now;
    }
    if (!hold && !SpellVisualTimeBefore(now, bolt.end)) {
      ReleaseHolds(*this, bolt);
      FreeBoltId(bolt);
    }
  }
  return hold || SpellVisualTimeBefore(now, endTime);
}

// The list keeps its own reference, so a listed object goes at the next update, when Tick finds
// endTime reached. One that has already left the list is destroyed right here. Either way the
// holder must drop its pointer.
void LightningObject::End() {
  endTime = OsGetTickCount();
  hold    = 0;
  Release();
}

// May delete this object, so nothing of it may be touched after the call.
void LightningObject::Release() {
  if (!YASSERTTEXT(refCount > 0, "refCount > 0"))
    return;
  if (--refCount == 0)
    Destroy(this);
}

// ---- creation ------------------------------------------------------------------------------------------
void CreateLightningObj(CGUnit_C* caster, const uint64_t* targets, uint32_t count, uint32_t spellId,
                        const SpellVisualKitRec* kit, LightningObject** holder, uint32_t holderSize) {
  // Cleared before any early return, so the caller can test every slot whatever happens below.
  for (uint32_t i = 0; holder && i < holderSize; ++i)
    holder[i] = nullptr;
  if (!kit || !caster || !targets || !count || !spellId)
    return;
  const int64_t               chainId = SpellVisualKitInteger(kit->m_characterParam[0], 0, INT32_MAX, "chain");
  const SpellChainEffectsRec* chain   = g_spellChainEffectsDB.GetRecord((int32_t)chainId);
  if (!chain)
    return;
  const uint32_t sets = (uint32_t)SpellVisualKitInteger(kit->m_characterParam[1], 0, LIGHTNING_MAX_SETS, "boltCount");
  const uint32_t now  = OsGetTickCount();
  uint32_t       held = 0;
  for (uint32_t s = 0; s < sets; ++s) {
    LightningObject* object = new LightningObject;
    Link(object);
    // Holders are filled in order until they run out. With 3 sets and room for 2, the first two
    // objects have two references, and the third has the list's alone and cannot be held.
    const bool stored = holder && held < holderSize;
    if (stored) {
      holder[held++] = object;
      ++object->refCount;
    }
    // The row's four shape values are floats stored in its integer columns.
    static_assert(sizeof chain->m_Param == sizeof object->shape);
    // The bytes are copied as they are; a conversion from integer to float would change the
    // values.
    memcpy(object->shape, chain->m_Param, sizeof object->shape);
    object->lifetime = (float)((double)chain->m_Duration * 0.001);
    // Only a holder ends a held object: one nobody holds runs by its time.
    const float hold = kit->m_characterParam[2];
    // Truncated as an integer parameter would be: 0.5 and NaN mean no hold, 1.0 means hold.
    object->hold     = stored && !std::isnan(hold) && std::trunc(hold) != 0.0f;
    object->spellId  = spellId;
    if (chain->m_Texture && *chain->m_Texture) {
      CStatus status;
      object->texture = TextureCreate(chain->m_Texture, &status, CGxTexFlags(GxTex_Linear, 1, 0, 0, 0, 0, 1), 0);
    }
    BuildChain(object, caster, targets, count, chain, now);
  }
}

void SpellVisualsCreateHeldLightning(CGUnit_C* caster, const SpellVisualKitRec* kit, uint32_t spellId,
                                     LightningObject** holder, uint32_t holderSize) {
  for (uint32_t i = 0; holder && i < holderSize; ++i)
    holder[i] = nullptr;
  if (!caster)
    return;
  uint64_t       targets[SPELLVISUALS_MAX_CHAIN_TARGETS];
  // The clamp keeps the count within the array even if the call reports more targets than it was
  // given room for.
  const uint32_t count = std::min(caster->GetCastTargets(targets, SPELLVISUALS_MAX_CHAIN_TARGETS, 1),
                                  SPELLVISUALS_MAX_CHAIN_TARGETS);
  CreateLightningObj(caster, targets, count, spellId, kit, holder, holderSize);
}

LightningObject* SpellVisualsFirstLightning() { return s_lightningHead; }

// ---- world glow ------------------------------------------------------------------------------------
void SpellVisualsStartWorldGlow(const SpellVisualKitRec* kit, uint32_t spellId) {
  if (!kit)
    return;
  float fraction = kit->m_characterParam[1];
  // Written as a negated range test so that NaN fails it too; NaN then becomes 0.
  if (!(fraction >= 0.0f && fraction <= 1.0f)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLKITPARAMOUTOFRANGE|glow|%g", (double)fraction);
    fraction = std::isnan(fraction) || fraction < 0.0f ? 0.0f : 1.0f;
  }
  const uint32_t castTime = (uint32_t)std::max(Spell_C_GetCastTime((int32_t)spellId, 0), 0);
  const uint32_t now      = OsGetTickCount();
  // The parameter carries the colour alone; the top byte is forced to FF, so 255 becomes
  // 0xFF0000FF.
  s_glow.color   = CImVector((uint32_t)SpellVisualKitInteger(kit->m_characterParam[0], 0, 0xFFFFFFFF, "glowColor") | 0xFF000000u);
  s_glow.start   = now;
  // With a cast of 2000 ms and a fraction of 0.25 the glow rises until 500, stays full until 2000
  // and has faded out at 2100.
  s_glow.peak    = now + (uint32_t)((double)castTime * fraction);
  s_glow.end     = now + castTime;
  s_glow.fadeEnd = s_glow.end + SPELLGLOW_FADE_MS;
}

void SpellVisualsUpdateWorldGlow(uint32_t now) {
  // Also true of the zeroed record, so nothing happens before the first glow or after shutdown.
  if (s_glow.start == s_glow.fadeEnd)
    return;
  // No division by zero can occur: when peak equals start, the rising branch is not reached. In
  // the example above the amount is 0.5 at 250 ms and again at 2050 ms.
  double amount;
  if (SpellVisualTimeBefore(now, s_glow.start))
    amount = 0.0;
  else if (SpellVisualTimeBefore(now, s_glow.peak))
    amount = (double)(now - s_glow.start) / (double)(s_glow.peak - s_glow.start);
  else if (SpellVisualTimeBefore(now, s_glow.end))
    amount = 1.0;
  else if (SpellVisualTimeBefore(now, s_glow.fadeEnd))
    amount = 1.0 - (double)(now - s_glow.end) / (double)(s_glow.fadeEnd - s_glow.end);
  else {
    // The overlay is set to 0 one last time and the record marked inactive; without this last call
    // the tint of the previous frame would remain.
    amount       = 0.0;
    s_glow.start = s_glow.fadeEnd;
  }
  DayNightSetOverlay(s_glow.color, (float)std::fmin(std::fmax(amount, 0.0), 1.0));
}

const SPELLGLOW& SpellVisualsWorldGlow() { return s_glow; }

// ---- fishing lines -----------------------------------------------------------------------------------
FishingLineObject* FishingLineObjectCreate(const SpellVisualKitRec* kit, uint64_t bobber, uint64_t caster) {
  if (!kit)
    return nullptr;
  if (!s_lineAllocator)
    s_lineAllocator = new CDataAllocator(sizeof(FishingLineObject), FISHINGLINE_CHUNK);
  // The memory comes from the allocator without a constructor, so every field must be set here.
  FishingLineObject* line = static_cast<FishingLineObject*>(s_lineAllocator->GetData(1, "FishingLineObject", __LINE__));
  line->bobber  = bobber;
  line->caster  = caster;
  line->color   = CImVector((uint32_t)SpellVisualKitInteger(kit->m_characterParam[0], 0, 0xFFFFFFFF, "lineColor") | 0xFF000000u);
  line->visible = 0;
  line->prev    = s_lineTail;
  line->next    = nullptr;
  (s_lineTail ? s_lineTail->next : s_lineHead) = line;
  s_lineTail                                   = line;
  ++s_lineCount;
  return line;
}

void FishingLineObjectShow(FishingLineObject* line) {
  if (line)
    line->visible = 1;
}

// The line goes back to the allocator and may be handed out again, so the caller must not keep the
// pointer.
void FishingLineObjectDestroy(FishingLineObject* line) {
  if (!line)
    return;
  (line->prev ? line->prev->next : s_lineHead) = line->next;
  (line->next ? line->next->prev : s_lineTail) = line->prev;
  --s_lineCount;
  s_lineAllocator->PutData(line);
}

uint32_t FishingLineCount() { return s_lineCount; }

void FishingLineDraw(const C3Vector& tip, const C3Vector& bobber, CImVector color) {
  const float*   droop = FishingLineSag();
  const C3Vector span  = bobber - tip;
  // The sag grows with the line: a length of 20 gives 1.0, which the table scales for each point.
  const float    sag   = FISHINGLINE_DROOP * span.Mag();
  // One two-hundredth of the span, so 200 steps lead from the tip to the bobber.
  const C3Vector step  = span * 0.005f;
  C3Vector       points[FISHING_LINE_POINTS];
  C3Vector       at = tip;
  for (uint32_t i = 0; i < FISHING_LINE_POINTS; ++i) {
    points[i] = C3Vector(at.x, at.y, at.z + sag * droop[i]);
    at        = at + step;
  }
  const C3Vector normal(0.0f, 0.0f, 1.0f);
  GxVertexShaderSelect(0);
  // The depth settings are undone by the pop, so later drawing keeps its own state.
  GxRsPush();
  GxRsSet(GxRs_DepthTest, 1);
  GxRsSet(GxRs_DepthWrite, 1);
  GxPrimLockVertexPtrs(FISHING_LINE_POINTS, points, sizeof(C3Vector), &normal, 0, &color, 0, nullptr, 0, nullptr, 0,
                       nullptr, 0);
  GxPrimIndexDraw(GxPrim_LineStrip, FISHING_LINE_POINTS, FishingLineIndices());
  GxPrimUnlockVertexPtrs();
  GxRsPop();
}

// ---- per frame -------------------------------------------------------------------------------------------
void SpellVisualsUpdate(float elapsed) {
  // One time for all objects, so chains made in the same tick stay in step.
  const uint32_t now = OsGetTickCount();
  for (LightningObject* object = s_lightningHead; object;) {
    // Read first, because Release may delete the object and Unlink clears its links.
    LightningObject* next = object->next;
    if (!object->Tick(now)) {
      Unlink(object);
      object->Release();
    }
    object = next;
  }
  // Comes after the ticks, so the manager works with this frame's bolt ends.
  if (CLightningManager* manager = SpellVisualsLightningManager())
    manager->Update(elapsed);
  SpellVisualsUpdateWorldGlow(now);
  SpellVisualShardsUpdate();
}

void SpellVisualsRender() {
  if (CLightningManager* manager = SpellVisualsLightningManager())
    manager->Render(CameraPosition());
  for (FishingLineObject* line = s_lineHead; line; line = line->next)
    if (line->visible)
      RenderLine(*line);
}

// Each Destroy unlinks the head, which is what moves the loop on. Pointers still kept by holders
// are dead afterwards.
void SpellVisualObjectsShutdown() {
  while (s_lightningHead)
    Destroy(s_lightningHead);
  SpellVisualShardsShutdown();
  s_glow = SPELLGLOW();
}
