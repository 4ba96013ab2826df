// Timed spell effects on units: the special procedure of a kit that an aura, the channel or an
// impact plays on the unit (a pulsing tint, a grow or shrink, an emissive glow, replacement stand
// and walk animations, a weapon trail colour). One list of descs per procedure kind; the unit's
// Animate advances them every frame.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "YErr.h"
#include "SoundInterface/SoundInterface.h"
#include "Quillan/C3Spline.h"
#include "Services/SysMessage.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

constexpr uint32_t SPELLEFFECT_KINDS                    = 11;
constexpr uint32_t SPELLPROC_STANDSTATE_ANIMS_NUMTYPES  = 3;
constexpr uint32_t SPELLPROC_WALKSTATE_ANIMS_NUMTYPES   = 2;
constexpr float    SIZE_FACTOR_MIN                      = 0.75f;
constexpr float    SIZE_FACTOR_MAX                      = 2.0f;
constexpr uint32_t SIZE_FADE_IN_MS                      = 200;
constexpr uint32_t SIZE_FADE_OUT_MS                     = 400;

enum SPELLEFFECTHANDLER : uint32_t { EFFECT_START, EFFECT_END, EFFECT_QUERY, EFFECT_UPDATE };

struct SPELLEFFECTDESC {
  const SpellVisualKitRec* kit = nullptr;
  uint32_t                 spell = 0;
  uint32_t                 color = 0;          // 0xFFRRGGBB
  uint32_t                 start = 0, fadeInEnd = 0, fadeOutStart = 0, fadeOutEnd = 0, current = 0;
  bool                     fadesOut = false;   // fadeOutStart and fadeOutEnd are set
  uint32_t                 period = 0;         // pulse period in ms, 0 none
  uint32_t                 standAnim = 0, walkAnim = 0;
  float                    size = 1.0f;        // kind 2: the kit's factor
  bool                     timed = false;      // made by an impact
};

struct UNITSPELLEFFECTS {
  std::vector<SPELLEFFECTDESC> lists[SPELLEFFECT_KINDS];
  SPELLEFFECTDESC              channel;
  bool                         hasChannel = false;
  int32_t                      emissive[3] = {0, 0, 0};   // red, green, blue sums
  uint32_t                     deferredPrecastStop = 0;   // a spell whose precast stop waits
  const SpellVisualKitRec*     activeAura[56] = {};       // the state kit of each slot's active aura
  float                        sizeFactor = 1.0f;         // the kind-2 product as last applied
};

namespace {

UNITSPELLEFFECTS& Effects(CGUnit_C* unit) {
  if (!unit->m_spellEffects)
    unit->m_spellEffects = new UNITSPELLEFFECTS;
  return *unit->m_spellEffects;
}

uint32_t KindOf(const SpellVisualKitRec* kit) { return (uint32_t)kit->m_Column12; }
bool     IsMadeKind(uint32_t kind) { return kind < SPELLEFFECT_KINDS && kind != 6 && kind != 9 && kind != 10; }
uint32_t Ms(float seconds) { return (uint32_t)std::lround(seconds * 1000.0f); }

// 0..1: fade in, pulse and fade out of the desc at its current time.
float FadeFactor(const SPELLEFFECTDESC& d) {
  const float now = (float)TickDiff(d.current, d.start);
  float       f   = 1.0f;
  if (d.fadeInEnd != d.start)
    f = std::min(1.0f, now / (float)TickDiff(d.fadeInEnd, d.start));
  if (d.period)
    f *= 0.5f + 0.5f * std::cos(now / (float)d.period * (float)M_PI);
  if (d.fadesOut && TickDiff(d.current, d.fadeOutStart) > 0) {
    const int32_t span = TickDiff(d.fadeOutEnd, d.fadeOutStart);
    f *= span > 0 ? 1.0f - (float)TickDiff(d.current, d.fadeOutStart) / (float)span : 0.0f;
  }
  return std::clamp(f, 0.0f, 1.0f);
}

uint8_t TintChannel(int h, uint32_t c) { return (uint8_t)(255 + h * ((int)c - 255) / 256); }

// ---- kind 1: tint ---------------------------------------------------------------------------------------
void TintStart(SPELLEFFECTDESC& d) {
  const float* p = d.kit->m_characterParam;
  const uint32_t now = OsGetAsyncTimeMs();
  d.color = (uint32_t)(int64_t)p[0] | 0xFF000000u;
  d.start = d.current = d.fadeInEnd = now;
  d.period = p[1] != 0.0f ? (uint32_t)(1000.0f / p[1]) : 0;
  if (d.timed) {
    d.fadesOut     = true;
    d.fadeOutStart = now + Ms(p[3]);
    d.fadeOutEnd   = d.fadeOutStart + Ms(p[2]);
  }
}

void ApplyTint(CGUnit_C* unit, const std::vector<SPELLEFFECTDESC>& list) {
  HMODEL model = unit->CharModel();
  if (!model)
    return;
  if (list.empty()) {
    ModelSetColor(model, 255, 255, 255, 1);
    return;
  }
  auto        timed = std::find_if(list.begin(), list.end(), [](const SPELLEFFECTDESC& d) { return d.timed; });
  const auto& d     = timed != list.end() ? *timed : list.front();
  const int   h     = (int)(255.0f * FadeFactor(d));
  const NQuillan::CImVector c(d.color);
  if (h <= 0)
    ModelSetColor(model, 255, 255, 255, 1);
  else if (h >= 255)
    ModelSetColor(model, c.r, c.g, c.b, 1);
  else
    ModelSetColor(model, TintChannel(h, c.r), TintChannel(h, c.g), TintChannel(h, c.b), 1);
}

// ---- kind 2: size ---------------------------------------------------------------------------------------
float SizeOf(const SPELLEFFECTDESC& d) {
  const float a       = d.size;
  const bool  fadeIn  = d.fadeInEnd != d.start && TickDiff(d.fadeInEnd, d.current) > 0;
  const bool  fadeOut = d.fadesOut && d.fadeOutEnd != d.fadeOutStart && TickDiff(d.current, d.fadeOutStart) > 0;
  if (!fadeIn && !fadeOut)
    return a;
  const float mid = fadeIn ? 1.1f * a : 0.875f * a;
  const NQuillan::C3Vector points[4] = {NQuillan::C3Vector(0.0f, 1.0f, 0.0f),
                                        NQuillan::C3Vector(fadeIn ? 0.1f : 0.25f, mid, 0.0f),
                                        NQuillan::C3Vector(fadeIn ? 0.2f : 0.5f, mid, 0.0f),
                                        NQuillan::C3Vector(1.0f, a, 0.0f)};
  NQuillan::C3SplineCatmullRom spline;
  if (!spline.SetPoints(points, 4))
    return a;
  NQuillan::C3Vector out(0.0f);
  spline.Position(FadeFactor(d), out, NQuillan::SPLINE_UNIFORM);
  return out.y;
}

float SizeProduct(const std::vector<SPELLEFFECTDESC>& list) {
  float product = 1.0f;
  for (const SPELLEFFECTDESC& d : list)
    product *= SizeOf(d);
  return std::clamp(product, SIZE_FACTOR_MIN, SIZE_FACTOR_MAX);
}

// ---- kind 5: emissive -----------------------------------------------------------------------------------
void ApplyEmissive(CGUnit_C* unit, const int32_t sums[3]) {
  HMODEL model = unit->CharModel();
  if (!model)
    return;
  auto cap = [](int32_t v) { return (uint8_t)std::min<int32_t>(v, 255); };
  ModelSetMaterialColor(model, NQuillan::CImVector(0xFF, cap(sums[0]), cap(sums[1]), cap(sums[2])), 1);
}

void AddEmissive(CGUnit_C* unit, UNITSPELLEFFECTS& e, uint32_t color, int sign) {
  const NQuillan::CImVector c(color);
  const int32_t channels[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    e.emissive[i] += sign * channels[i];
    if (e.emissive[i] < 0) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "m_currentEmissive >= C3iVector(0,0,0) (%s)",
                       unit->GetName() ? unit->GetName() : "");
      e.emissive[i] = 0;
    }
  }
  ApplyEmissive(unit, e.emissive);
}

// ---- kind 7: stand and walk -------------------------------------------------------------------------------
uint32_t ProcIndex(CGUnit_C* unit, float value, uint32_t limit, const char* expression) {
  const int32_t index = (int32_t)value;
  if (index >= 0 && (uint32_t)index < limit)
    return (uint32_t)index;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "%s (%d, %s)", expression, index,
                   unit->GetName() ? unit->GetName() : "");
  return 0;
}

void ApplyProcAnims(CGUnit_C* unit, const std::vector<SPELLEFFECTDESC>& list) {
  uint32_t stand = 0, walk = 0;
  for (const SPELLEFFECTDESC& d : list) {
    stand = std::max(stand, d.standAnim);
    walk  = std::max(walk, d.walkAnim);
  }
  unit->SetSpellProcStandAnim(stand);
  unit->SetSpellProcWalkAnim(walk);
}

void Start(CGUnit_C* unit, UNITSPELLEFFECTS& e, SPELLEFFECTDESC& d) {
  switch (KindOf(d.kit)) {
  case 1:
    TintStart(d);
    break;
  case 2:
    d.size  = d.kit->m_characterParam[0];
    d.start = d.current = OsGetAsyncTimeMs();
    d.fadeInEnd = d.start + SIZE_FADE_IN_MS;
    break;
  case 5:
    d.color = (uint32_t)(int64_t)d.kit->m_characterParam[0] | 0xFF000000u;
    AddEmissive(unit, e, d.color, 1);
    break;
  case 7:
    d.standAnim = ProcIndex(unit, d.kit->m_characterParam[0], SPELLPROC_STANDSTATE_ANIMS_NUMTYPES,
                            "newDesc->standAnim < SPELLPROC_STANDSTATE_ANIMS_NUMTYPES");
    d.walkAnim  = ProcIndex(unit, d.kit->m_characterParam[1], SPELLPROC_WALKSTATE_ANIMS_NUMTYPES,
                            "newDesc->walkAnim < SPELLPROC_WALKSTATE_ANIMS_NUMTYPES");
    break;
  default:
    d.start = d.current = OsGetAsyncTimeMs();
    break;
  }
}

// Ends the desc at the index of its kind's list: a fading kind stays until its fade-out is over.
void End(CGUnit_C* unit, UNITSPELLEFFECTS& e, uint32_t kind, size_t index) {
  std::vector<SPELLEFFECTDESC>& list = e.lists[kind];
  SPELLEFFECTDESC&              d    = list[index];
  switch (kind) {
  case 1:
    d.fadesOut     = true;
    d.fadeOutStart = d.current;
    d.fadeOutEnd   = d.current + Ms(d.kit->m_characterParam[2]);
    return;
  case 2:
    d.fadesOut     = true;
    d.fadeOutStart = d.current;
    d.fadeOutEnd   = d.current + SIZE_FADE_OUT_MS;
    return;
  case 5: {
    const uint32_t color = d.color;
    list.erase(list.begin() + (ptrdiff_t)index);
    AddEmissive(unit, e, color, -1);
    return;
  }
  case 7:
    list.erase(list.begin() + (ptrdiff_t)index);
    ApplyProcAnims(unit, list);
    return;
  default:
    list.erase(list.begin() + (ptrdiff_t)index);
    return;
  }
}

// Adds the elapsed time to each desc; those whose fade-out is over go.
void Advance(std::vector<SPELLEFFECTDESC>& list, uint32_t ms) {
  bool over = false;
  for (SPELLEFFECTDESC& d : list) {
    d.current += ms;
    over |= d.fadesOut && TickDiff(d.current, d.fadeOutEnd) > 0;
  }
  if (!over)
    return;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const SPELLEFFECTDESC& d) { return d.fadesOut && TickDiff(d.current, d.fadeOutEnd) > 0; }),
             list.end());
}

bool AddDesc(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spell, bool timed, bool channel) {
  if (!kit || !IsMadeKind(KindOf(kit)) || !unit->CharModel())
    return false;
  UNITSPELLEFFECTS& e = Effects(unit);
  SPELLEFFECTDESC   d;
  d.kit   = kit;
  d.spell = spell;
  d.timed = timed;
  const uint32_t kind = KindOf(kit);
  if (channel) {
    if (e.hasChannel)
      YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "!m_channelSpellEffect");
    e.channel    = d;
    e.hasChannel = true;
    Start(unit, e, e.channel);
    return true;
  }
  e.lists[kind].push_back(d);
  Start(unit, e, e.lists[kind].back());
  if (kind == 7)
    ApplyProcAnims(unit, e.lists[kind]);
  return true;
}

}  // namespace

bool CGUnit_C::AddKitSpellEffect(int32_t auraSlot, const SpellVisualKitRec* kit) {
  if (auraSlot < 0)
    return AddDesc(this, kit, UnitWord(UF_CHANNEL_SPELL), false, true);
  const uint32_t spell = (uint32_t)auraSlot < 56 ? UnitWord(UF_AURA + (uint32_t)auraSlot) : 0;
  return AddDesc(this, kit, spell, false, false);
}

bool CGUnit_C::AddImpactSpellEffect(uint32_t spell, const SpellVisualKitRec* kit) {
  return AddDesc(this, kit, spell, true, false);
}

void CGUnit_C::RemoveKitSpellEffect(const SpellVisualKitRec* kit) {
  if (!m_spellEffects)
    return;
  UNITSPELLEFFECTS& e = *m_spellEffects;
  if (!kit) {
    // The channel's desc ends at once: its effect is undone the way a listed one's is.
    if (!e.hasChannel)
      return;
    e.hasChannel = false;
    if (KindOf(e.channel.kit) == 5)
      AddEmissive(this, e, e.channel.color, -1);
    return;
  }
  const uint32_t kind = KindOf(kit);
  if (kind >= SPELLEFFECT_KINDS)
    return;
  std::vector<SPELLEFFECTDESC>& list = e.lists[kind];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].kit == kit && !list[i].fadesOut) {
      End(this, e, kind, i);
      return;
    }
}

void CGUnit_C::UpdateSpellEffects(uint32_t type, float elapsed) {
  if (!m_spellEffects || type != EFFECT_UPDATE)
    return;
  UNITSPELLEFFECTS& e  = *m_spellEffects;
  const uint32_t    ms = elapsed > 0.0f ? (uint32_t)(elapsed * 1000.0f) : 0;
  if (e.hasChannel)
    e.channel.current += ms;
  if (!e.lists[1].empty()) {
    Advance(e.lists[1], ms);
    ApplyTint(this, e.lists[1]);
  }
  if (!e.lists[2].empty()) {
    const float before = e.sizeFactor;
    Advance(e.lists[2], ms);
    e.sizeFactor = SizeProduct(e.lists[2]);
    // The mount's scale holds the multiplier while mounted.
    if (e.sizeFactor != before && !(m_displayFlags & UNITDISP_MOUNTED))
      m_scale = e.sizeFactor;
  }
  for (uint32_t kind : {0u, 3u, 4u, 5u, 7u, 8u})
    if (!e.lists[kind].empty())
      Advance(e.lists[kind], ms);
}

float CGUnit_C::GetSizeFactor() { return m_spellEffects ? SizeProduct(m_spellEffects->lists[2]) : 1.0f; }

uint32_t CGUnit_C::SpellEffectCount(uint32_t kind) const {
  if (!m_spellEffects || kind >= SPELLEFFECT_KINDS)
    return 0;
  return (uint32_t)m_spellEffects->lists[kind].size();
}

void CGUnit_C::GetEmissiveSum(int32_t out[3]) const {
  for (int i = 0; i < 3; ++i)
    out[i] = m_spellEffects ? m_spellEffects->emissive[i] : 0;
}

void CGUnit_C::ReleaseSpellEffects() {
  delete m_spellEffects;
  m_spellEffects = nullptr;
}

// ---- cast presentation ------------------------------------------------------------------------------------
constexpr uint32_t SPELL_ATTR_RANGED = 0x2;

SpellVisualRec* CGUnit_C::GetSpellVisual(const SpellRec* spell, SpellVisualRec* out) {
  if (!spell || !out)
    return nullptr;
  const SpellVisualRec* own    = g_spellVisualDB.GetRecord(spell->m_SpellVisualID);
  const SpellVisualRec* weapon = nullptr;
  if (spell->m_Attributes & SPELL_ATTR_RANGED) {
    const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)GetVirtualItemDisplay(2));
    weapon = display ? g_spellVisualDB.GetRecord(display->m_SpellVisualID) : nullptr;
  }
  if (!own && !weapon)
    return nullptr;
  if (own)
    *out = *own;
  else
    memset(static_cast<void*>(out), 0, sizeof *out);
  if (!weapon)
    return out;
  // The weapon completes what the spell's own visual leaves 0.
  for (int kit = 0; kit < 3; ++kit)
    if (!out->m_Kit[kit])
      out->m_Kit[kit] = weapon->m_Kit[kit];
  if (!out->m_Column6 && weapon->m_Column6) {
    out->m_Column6 = 1;
    if (!out->m_Column7)
      out->m_Column7 = weapon->m_Column7;
    if (!out->m_Column8)
      out->m_Column8 = weapon->m_Column8;
    if (!out->m_Column9)
      out->m_Column9 = weapon->m_Column9;
  }
  if (!out->m_Column14)
    out->m_Column14 = weapon->m_Column14;
  return out;
}

const SpellVisualKitRec* CGUnit_C::GetSpellKit(uint32_t spell, uint32_t which) {
  SpellVisualRec visual;
  if (which > 1 || !GetSpellVisual(g_spellDB.GetRecord((int32_t)spell), &visual))
    return nullptr;
  return g_spellVisualKitDB.GetRecord(visual.m_Kit[which]);
}

void CGUnit_C::DeferPrecastStop(uint32_t spell) {
  UNITSPELLEFFECTS& e = Effects(this);
  if (spell) {
    e.deferredPrecastStop = spell;
    return;
  }
  if (!e.deferredPrecastStop)
    return;
  const uint32_t deferred = e.deferredPrecastStop;
  e.deferredPrecastStop   = 0;
  SpellHooks().StopPrecast((int32_t)deferred, this, 2, 0);
}

uint32_t CGUnit_C::GetDeferredPrecastStop() const { return m_spellEffects ? m_spellEffects->deferredPrecastStop : 0; }

void CGUnit_C::ClearPendingKit() {
  m_pendingKit      = 0;
  m_pendingKitSound = 0;
}

void CGUnit_C::PlayPendingSpellKit() {
  const int32_t pending = m_pendingKit;
  m_pendingKit          = 0;
  if (const SpellVisualKitRec* kit = pending ? g_spellVisualKitDB.GetRecord(pending) : nullptr)
    SpellHooks().PlayKit(this, kit, m_castingSpell, 1);
}

// The model's release events ("$CST", "$CSR", "$CSL", "$BWR"): what the cast held back starts now.
void CGUnit_C::ReleasePendingSpell(const NQuillan::C3Vector* position) {
  NQuillan::C3Vector unitPosition;
  GetPosition(&unitPosition);
  if (m_pendingKitSound > 0) {
    SoundInterfacePlaySound(m_pendingKitSound, &unitPosition, -1, 1.0f);
    m_pendingKitSound = 0;
  }
  if (m_pendingKitShakes > 0) {
    SpellHooks().PlayCameraShakes((uint32_t)m_pendingKitShakes, position ? *position : unitPosition);
    m_pendingKitShakes = 0;
  }
  PlayPendingSpellKit();
  PlayQueuedImpacts();
}

// ---- auras ----------------------------------------------------------------------------------------------
constexpr uint32_t NUM_AURA_SLOTS   = 56;
constexpr uint32_t AURA_FIELD_BYTES = 24 + UF_AURA * 4;   // the unit section follows the object's 24 bytes

namespace {

int OnAuraField(uint32_t, uint32_t, uint64_t guid, const void* old, uintptr_t slot) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  if (!object || !object->IsA(TYPE_UNIT))
    return 1;
  uint32_t previous = 0;
  if (old)
    memcpy(&previous, old, 4);
  static_cast<CGUnit_C*>(object)->OnAuraSlotChanged((uint32_t)slot, previous);
  return 1;
}

}  // namespace

void CGUnit_C::RegisterAuraHandlers() {
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    ClntObjMgrAddMirrorHandler(AURA_FIELD_BYTES + 4 * slot, 4, GetGUID(), OnAuraField, slot, 0);
}

void CGUnit_C::UnregisterAuraHandlers() {
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    ClntObjMgrRemoveMirrorHandler(AURA_FIELD_BYTES + 4 * slot, OnAuraField, GetGUID(), slot);
}

int CGUnit_C::HasActiveAura(uint32_t slot) const {
  return slot < NUM_AURA_SLOTS && m_spellEffects && m_spellEffects->activeAura[slot];
}

void CGUnit_C::OnAuraSlotChanged(uint32_t slot, uint32_t previousSpell) {
  if (slot >= NUM_AURA_SLOTS) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "slot < NUM_AURA_SLOTS");
    return;
  }
  if (previousSpell)
    RemoveAuraVisual(slot, previousSpell);
  if (UnitWord(UF_AURA + slot))
    AddAuraVisual(slot, 0);
}

void CGUnit_C::AddAuraVisual(uint32_t slot, int forced) {
  if (slot >= NUM_AURA_SLOTS || !CharModel() || HasActiveAura(slot))
    return;
  const uint32_t spellId = UnitWord(UF_AURA + slot);
  if (!spellId)
    return;
  const SpellRec* spell = g_spellDB.GetRecord((int32_t)spellId);
  if (!spell) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "NOSPELLIDFOUND|%d", (int)spellId);
    return;
  }
  SpellVisualRec visual;
  if (!GetSpellVisual(spell, &visual)) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "SPELLVISUALIDNOTFOUND|%d", spell->m_SpellVisualID);
    return;
  }
  // A visual whose precast animates the object itself shows only when asked for.
  const SpellVisualKitRec* precast = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_PRECAST]);
  if (!forced && precast && precast->m_AnimID >= 0 && (uint32_t)precast->m_AnimID < NUM_ANIMATIONROWS &&
      (UnitAnimRows()[precast->m_AnimID].flags & ANF_OBJECT))
    return;
  if (const SpellVisualKitRec* cast = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_CAST]))
    QueueImpact(spellId, this, cast, 1);
  const SpellVisualKitRec* state = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_STATE]);
  if (!state)
    return;
  Effects(this).activeAura[slot] = state;
  if (state->m_SoundID > 0) {
    NQuillan::C3Vector position;
    GetPosition(&position);
    SoundInterfacePlaySound(state->m_SoundID, &position, -1, 1.0f);
  }
  AddKitSpellEffect((int32_t)slot, state);
}

void CGUnit_C::RemoveAuraVisual(uint32_t slot, uint32_t) {
  if (!HasActiveAura(slot))
    return;
  const SpellVisualKitRec* state    = m_spellEffects->activeAura[slot];
  m_spellEffects->activeAura[slot] = nullptr;
  RemoveKitSpellEffect(state);
}

// ---- the channel ------------------------------------------------------------------------------------------
constexpr uint32_t SPELL_ATTR_CHANNEL_FACES    = 0x4000;
constexpr uint32_t SPELL_ATTR_CHANNEL_NO_DRAW  = 0x40000;

void CGUnit_C::OnChannelSpellChanged(uint32_t previousSpell) {
  const uint32_t spellId = UnitWord(UF_CHANNEL_SPELL);
  const bool     active  = GetGUID() == ClntObjMgrGetActivePlayer();
  if (previousSpell)
    RemoveKitSpellEffect(nullptr);
  if (!spellId) {
    SetSheatheReason(8, 0, 0);
    const SpellRec* previous = g_spellDB.GetRecord((int32_t)previousSpell);
    if (active && previous && (previous->m_Attributes & SPELL_ATTR_CHANNEL_FACES))
      StopTracking(0);
    if (m_torsoState == ANIM_STATE_CHANNELSPELL)
      UpdateTorsoFromKits(0);
    StopSpellLoopSound();
    return;
  }
  const SpellRec* spell = g_spellDB.GetRecord((int32_t)spellId);
  if (!spell)
    return;
  const uint64_t target = UnitGUID(UF_CHANNEL_OBJECT);
  if (active && target && (spell->m_Attributes & SPELL_ATTR_CHANNEL_FACES))
    TrackTarget(target, TRACKTYPE_FACE_CHANNEL, 0);
  if (!(spell->m_Attributes & SPELL_ATTR_CHANNEL_NO_DRAW))
    SetSheatheReason(8, 1, 0);
  const SpellVisualKitRec* kit = UnitSpellKit(spellId, SPELLVISUAL_KIT_CHANNEL);
  if (!kit)
    return;
  AddKitSpellEffect(-1, kit);
  if (kit->m_SoundID > 0)
    StartSpellLoopSound((uint32_t)kit->m_SoundID);
  if (kit->m_AnimID > 0) {
    m_kitAnim = kit->m_AnimID;
    RequestTorsoState(ANIM_STATE_CHANNELSPELL, 0, 0);
  }
}

int CGUnit_C::HasChannelSpellEffect() const { return m_spellEffects && m_spellEffects->hasChannel; }
