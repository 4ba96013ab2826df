// Spells on units: the aura visuals (one model or world effect per attach point, the spell of the
// highest visual priority winning), the models that play their end after their aura went, the
// channel, and the timed spell effects: the special procedure of a kit that an aura, the channel
// or an impact plays on the unit (a pulsing tint, a grow or shrink, an emissive glow, replacement
// stand and walk animations, a weapon trail swing, a held chain lightning). One list of descs per
// procedure kind; the unit's Animate advances them every frame. Then the cast presentation: what
// a cast holds back until its model's release event.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Model/Model.h"
#include "Console/ConsoleVar.h"
#include "WorldClient/World.h"
#include "Os/Time.h"
#include "YErr.h"
#include "SoundInterface/SoundInterface.h"
#include "Quillan/C3Spline.h"
#include "Services/SysMessage.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

// Sizes the array of desc lists. A kit's m_Column12 serves as the index, so it has to be checked
// against this bound before a list is touched.
constexpr uint32_t SPELLEFFECT_KINDS                    = 11;
constexpr uint32_t SPELLPROC_STANDSTATE_ANIMS_NUMTYPES  = 3;
constexpr uint32_t SPELLPROC_WALKSTATE_ANIMS_NUMTYPES   = 2;
constexpr float    SIZE_FACTOR_MIN                      = 0.75f;
constexpr float    SIZE_FACTOR_MAX                      = 2.0f;
constexpr uint32_t SIZE_FADE_IN_MS                      = 200;
constexpr uint32_t SIZE_FADE_OUT_MS                     = 400;

enum SPELLEFFECTHANDLER : uint32_t { EFFECT_START, EFFECT_END, EFFECT_QUERY, EFFECT_UPDATE };

// One running effect. It has no destructor, and vector growth copies the lightning pointers as
// they are, so ReleaseObjects has to run before a desc is erased or its owner deleted.
struct SPELLEFFECTDESC {
  const SpellVisualKitRec* kit = nullptr;
  LightningObject*         lightning[3] = {};   // kind 0: the held chain lightning
  uint32_t                 spell = 0;
  uint32_t                 color = 0;          // 0xFFRRGGBB
  // Milliseconds, compared through TickDiff. current starts at the clock's time but then moves by
  // frame time only, so later fade points are set from current. fadeInEnd equal to start means no
  // fade-in.
  uint32_t                 start = 0, fadeInEnd = 0, fadeOutStart = 0, fadeOutEnd = 0, current = 0;
  bool                     fadesOut = false;   // fadeOutStart and fadeOutEnd are set
  uint32_t                 period = 0;         // pulse period in ms, 0 none
  uint32_t                 standAnim = 0, walkAnim = 0;
  float                    size = 1.0f;        // kind 2: the kit's factor
  bool                     timed = false;      // made by an impact
};

// Aura visual flags.
constexpr uint32_t AURAVISUAL_INUSE      = 0x1;
constexpr uint32_t AURAVISUAL_OBJECT     = 0x2;   // an effect placed in the world at the unit
constexpr uint32_t AURAVISUAL_PERSISTENT = 0x4;

// One attach point's aura visual. A model hangs on `parent` (a reference) at `link`; a world
// effect is `object`, whose model the world holds.
struct AURAVISUAL {
  // While a model visual plays its first animation, the model's callback holds the address of this
  // struct. Whoever copies or resets the struct has to clear or redirect that callback first.
  uint32_t       flags = 0;
  uint32_t       spell = 0;
  int32_t        kitEffect = 0;
  int32_t        priority = 0;    // as given: the corpse effect's 100 has no spell behind it
  HMODEL         model = nullptr;
  HMODEL         parent = nullptr;
  uint32_t       link = 0;
  CMapDoodadDef* object = nullptr;
  bool           standDone = false;   // its first animation ended: the hold follows
};

// Keeps the state kit beside the slot: when an aura goes, the unit's field already holds the
// slot's new value, so the kit to undo can no longer be found through it.
struct ACTIVEAURAINFO {
  uint32_t                 slot;
  const SpellVisualKitRec* stateKit;
};

// A released record of the pending missile launch, one per target.
struct PENDINGRELEASE {
  std::vector<UNITMISSILELAUNCH> launches;
  bool                           rangedShot = false;
};

// A unit's spell effect state, made on first use by Effects and freed by ReleaseSpellEffects. The
// const getters take a null pointer as nothing running and answer 0.
struct UNITSPELLEFFECTS {
  std::vector<SPELLEFFECTDESC> lists[SPELLEFFECT_KINDS];
  SPELLEFFECTDESC              channel;
  bool                         hasChannel = false;
  // The sums are kept uncapped so that a removal subtracts exactly what was added. 200 plus 100 is
  // stored as 300 and shown as 255; when the 200 goes, 100 remains.
  int32_t                      emissive[3] = {0, 0, 0};   // red, green, blue sums
  uint32_t                     deferredPrecastStop = 0;   // a spell whose precast stop waits
  std::vector<ACTIVEAURAINFO>  activeAuras;               // in the order they came
  float                        sizeFactor = 1.0f;         // the kind-2 product as last applied
  bool                         sizeSettled = false;       // no kind-2 desc fades: the product holds
  AURAVISUAL                   auraVisual[UNIT_AURA_VISUALS];
  uint32_t                     castTargetSpell = 0;
  std::vector<uint64_t>        castTargets;
  uint32_t                     channelTargetSpell = 0;
  std::vector<uint64_t>        channelTargets;
  uint32_t                     precastVisual = 0;
  PENDINGRELEASE               pending;
  FishingLineObject*           channelLine = nullptr;
};

namespace {

// Creates the state on demand. Functions that only read or undo test m_spellEffects themselves, so
// that asking does not allocate.
UNITSPELLEFFECTS& Effects(CGUnit_C* unit) {
  if (!unit->m_spellEffects)
    unit->m_spellEffects = new UNITSPELLEFFECTS;
  return *unit->m_spellEffects;
}

// The cast turns a negative column into a huge number, which then fails the kind <
// SPELLEFFECT_KINDS tests along with the too large ones.
uint32_t KindOf(const SpellVisualKitRec* kit) { return (uint32_t)kit->m_Column12; }
// Kinds 6, 9 and 10 are inside the array's range but get no desc, so their lists stay empty. Kind
// 10 is served by UpdateChannelObject instead.
bool     IsMadeKind(uint32_t kind) { return kind < SPELLEFFECT_KINDS && kind != 6 && kind != 9 && kind != 10; }
uint32_t Ms(float seconds) { return (uint32_t)std::lround(seconds * 1000.0f); }

// 0..1: fade in, pulse and fade out of the desc at its current time.
float FadeFactor(const SPELLEFFECTDESC& d) {
  // Milliseconds since the desc began, the base of both the fade-in and the pulse.
  const float now = (float)TickDiff(d.current, d.start);
  float       f   = 1.0f;
  // The test also keeps the division below from having a zero divisor.
  if (d.fadeInEnd != d.start)
    f = std::min(1.0f, now / (float)TickDiff(d.fadeInEnd, d.start));
  // The period is half a full wave. With 500 the factor is 1 at 0 ms, 0.5 at 250, 0 at 500 and 1
  // again at 1000.
  if (d.period)
    f *= 0.5f + 0.5f * std::cos(now / (float)d.period * (float)M_PI);
  if (d.fadesOut && TickDiff(d.current, d.fadeOutStart) > 0) {
    // A fade-out of zero length gives factor 0 at once rather than dividing by zero.
    const int32_t span = TickDiff(d.fadeOutEnd, d.fadeOutStart);
    f *= span > 0 ? 1.0f - (float)TickDiff(d.current, d.fadeOutStart) / (float)span : 0.0f;
  }
  // A time past fadeOutEnd would make the factor negative, and the callers use it as a blend
  // weight and a spline parameter.
  return std::clamp(f, 0.0f, 1.0f);
}

// Blends from white (h 0) toward c. With h 128 and c 55 it gives 255 + 128 * -200 / 256 = 155.
// Because of the divisor 256, h 255 would stop at 56, so ApplyTint sets the full colour itself.
uint8_t TintChannel(int h, uint32_t c) { return (uint8_t)(255 + h * ((int)c - 255) / 256); }

// ---- kind 1: tint ---------------------------------------------------------------------------------------
void TintStart(SPELLEFFECTDESC& d) {
  // As used here and in End: parameter 0 is the colour, 1 the pulse rate, 2 the fade-out in
  // seconds and 3 the seconds an impact's tint holds before fading.
  const float* p = d.kit->m_characterParam;
  const uint32_t now = OsGetAsyncTimeMs();
  // The float goes through a signed 64-bit integer because converting a negative float straight to
  // an unsigned type is undefined. A float holds a 24-bit colour exactly.
  d.color = (uint32_t)(int64_t)p[0] | 0xFF000000u;
  d.start = d.current = d.fadeInEnd = now;
  // A rate of 2 gives a period of 500 ms. A rate of 0 means no pulse and has to skip the division.
  d.period = p[1] != 0.0f ? (uint32_t)(1000.0f / p[1]) : 0;
  // An impact has no later removal, so its end is fixed here: with parameters 3 = 2.0 and 2 = 0.5
  // the tint fades from 2000 to 2500 ms. An aura's tint waits for End to set these times.
  if (d.timed) {
    d.fadesOut     = true;
    d.fadeOutStart = now + Ms(p[3]);
    d.fadeOutEnd   = d.fadeOutStart + Ms(p[2]);
  }
}

// Tints are not mixed. The first timed desc shows, otherwise the oldest one in the list, so an
// impact covers an aura's tint until it has faded.
void ApplyTint(CGUnit_C* unit, const std::vector<SPELLEFFECTDESC>& list) {
  HMODEL model = unit->CharModel();
  if (!model)
    return;
  // Reached in the frame where Advance erased the last desc: white puts the model's own colours
  // back.
  if (list.empty()) {
    ModelSetColor(model, 255, 255, 255, 1);
    return;
  }
  auto        timed = std::find_if(list.begin(), list.end(), [](const SPELLEFFECTDESC& d) { return d.timed; });
  const auto& d     = timed != list.end() ? *timed : list.front();
  // The fade factor on a scale of 0 to 255. The two ends are handled apart below so that white and
  // the full colour come out exact.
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
  // The factor the kit asks for; 1.0 is the unit's normal size.
  const float a       = d.size;
  // Outside a fade the plain factor is returned and no spline is built. If both fades apply, the
  // fade-in's control points are used.
  const bool  fadeIn  = d.fadeInEnd != d.start && TickDiff(d.fadeInEnd, d.current) > 0;
  const bool  fadeOut = d.fadesOut && d.fadeOutEnd != d.fadeOutStart && TickDiff(d.current, d.fadeOutStart) > 0;
  if (!fadeIn && !fadeOut)
    return a;
  // The middle height bends the curve: growing to 1.5 aims at 1.65 first, while the way back
  // passes near 1.3125.
  const float mid = fadeIn ? 1.1f * a : 0.875f * a;
  // The y values carry the size, from 1 to the kit's factor. Fading out follows the curve
  // backward, since FadeFactor falls from 1 to 0. Only y is read from the result.
  const NQuillan::C3Vector points[4] = {NQuillan::C3Vector(0.0f, 1.0f, 0.0f),
                                        NQuillan::C3Vector(fadeIn ? 0.1f : 0.25f, mid, 0.0f),
                                        NQuillan::C3Vector(fadeIn ? 0.2f : 0.5f, mid, 0.0f),
                                        NQuillan::C3Vector(1.0f, a, 0.0f)};
  NQuillan::C3SplineCatmullRom spline;
  // If the points are refused the size jumps to its final factor instead of fading.
  if (!spline.SetPoints(points, 4))
    return a;
  NQuillan::C3Vector out(0.0f);
  spline.Position(FadeFactor(d), out, NQuillan::SPLINE_UNIFORM);
  return out.y;
}

// Multiplies the factors of the listed kits; an empty list gives 1.0. settled, when asked for,
// tells whether the result can still change without a desc being added or ended.
float SizeProduct(const std::vector<SPELLEFFECTDESC>& list, bool* settled = nullptr) {
  float product = 1.0f;
  bool  fading  = false;
  for (const SPELLEFFECTDESC& d : list) {
    product *= SizeOf(d);
    // A desc marked as fading out counts until it is erased, so the product is taken again in each
    // frame up to its removal.
    fading |= d.fadesOut || (d.fadeInEnd != d.start && TickDiff(d.fadeInEnd, d.current) > 0);
  }
  if (settled)
    *settled = !fading;
  return std::clamp(product, SIZE_FACTOR_MIN, SIZE_FACTOR_MAX);
}

// ---- kind 5: emissive -----------------------------------------------------------------------------------
void ApplyEmissive(CGUnit_C* unit, const int32_t sums[3]) {
  // Without a body model nothing is shown, but the sums are already stored and the next change
  // applies them in full.
  HMODEL model = unit->CharModel();
  if (!model)
    return;
  auto cap = [](int32_t v) { return (uint8_t)std::min<int32_t>(v, 255); };
  ModelSetMaterialColor(model, NQuillan::CImVector(0xFF, cap(sums[0]), cap(sums[1]), cap(sums[2])), 1);
}

// sign is 1 to add a colour and -1 to take it back. The caller has to pass the same colour both
// times, which is why the desc keeps it.
void AddEmissive(CGUnit_C* unit, UNITSPELLEFFECTS& e, uint32_t color, int sign) {
  const NQuillan::CImVector c(color);
  const int32_t channels[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    e.emissive[i] += sign * channels[i];
    // A sum below zero means more was taken than added. It is reported and reset to 0, since the
    // cast to a byte in ApplyEmissive caps only the upper end.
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
  // The fraction is cut off, so 2.9 is index 2. With a limit of 3, a value of 3.0 is reported and
  // becomes 0, the index that an empty list also yields.
  const int32_t index = (int32_t)value;
  if (index >= 0 && (uint32_t)index < limit)
    return (uint32_t)index;
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "%s (%d, %s)", expression, index,
                   unit->GetName() ? unit->GetName() : "");
  return 0;
}

// The highest stand index and the highest walk index win separately and may come from different
// descs. An empty list sets both to 0, so this is also how the replacement ends.
void ApplyProcAnims(CGUnit_C* unit, const std::vector<SPELLEFFECTDESC>& list) {
  uint32_t stand = 0, walk = 0;
  for (const SPELLEFFECTDESC& d : list) {
    stand = std::max(stand, d.standAnim);
    walk  = std::max(walk, d.walkAnim);
  }
  unit->SetSpellProcStandAnim(stand);
  unit->SetSpellProcWalkAnim(walk);
}

// Clears the pointers as it goes, so a second call on the same desc ends nothing twice.
void ReleaseObjects(SPELLEFFECTDESC& d) {
  for (LightningObject*& object : d.lightning)
    if (object) {
      SpellHooks().EndLightning(object);
      object = nullptr;
    }
}

// The desc has to be in its final place already, in its list or as the channel: the handles and
// colours written here are needed again when it ends.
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
    // Stored in the desc so that End and RemoveKitSpellEffect can subtract the same amount.
    d.color = (uint32_t)(int64_t)d.kit->m_characterParam[0] | 0xFF000000u;
    AddEmissive(unit, e, d.color, 1);
    break;
  case 0:
    // The held lightning runs toward the targets of the spell the unit last went off with.
    d.start = d.current = OsGetAsyncTimeMs();
    // Targets belonging to another spell give no lightning. They are dropped below in either case,
    // so one set of targets serves at most one start.
    if (e.channelTargetSpell && e.channelTargetSpell == d.spell)
      SpellHooks().CreateHeldLightning(unit, d.kit, d.spell, d.lightning, 3);
    e.channelTargets.clear();
    e.channelTargets.shrink_to_fit();
    break;
  case 8: {
    const float* p = d.kit->m_characterParam;
    // Parameter 0 gives the lower 24 bits and parameter 3 the top byte: 0xFF0000 with 128 makes
    // 0x80FF0000.
    d.color        = (uint32_t)(int64_t)p[3] << 24 | ((uint32_t)(int64_t)p[0] & 0xFFFFFF);
    unit->StartWeaponTrailSwings(d.color, (int32_t)p[1], p[2] > 0.0f ? (uint32_t)p[2] : 0);
    break;
  }
  case 7:
    d.standAnim = ProcIndex(unit, d.kit->m_characterParam[0], SPELLPROC_STANDSTATE_ANIMS_NUMTYPES,
                            "newDesc->standAnim < SPELLPROC_STANDSTATE_ANIMS_NUMTYPES");
    d.walkAnim  = ProcIndex(unit, d.kit->m_characterParam[1], SPELLPROC_WALKSTATE_ANIMS_NUMTYPES,
                            "newDesc->walkAnim < SPELLPROC_WALKSTATE_ANIMS_NUMTYPES");
    break;
  // Kinds 3 and 4 come here. They are only listed and stamped with the time.
  default:
    d.start = d.current = OsGetAsyncTimeMs();
    break;
  }
}

// Ends the desc at the index of its kind's list: a fading kind stays until its fade-out is over.
void End(CGUnit_C* unit, UNITSPELLEFFECTS& e, uint32_t kind, size_t index) {
  // The index has to be valid. For kinds that do not fade, d refers to freed or shifted storage
  // once the list is erased from, so whatever is still needed is taken out before.
  std::vector<SPELLEFFECTDESC>& list = e.lists[kind];
  SPELLEFFECTDESC&              d    = list[index];
  switch (kind) {
  case 1:
    d.fadesOut     = true;
    // The fade starts from the desc's own time rather than the clock, because Advance measures
    // against that time.
    d.fadeOutStart = d.current;
    d.fadeOutEnd   = d.current + Ms(d.kit->m_characterParam[2]);
    return;
  case 2:
    d.fadesOut     = true;
    d.fadeOutStart = d.current;
    d.fadeOutEnd   = d.current + SIZE_FADE_OUT_MS;
    // Makes UpdateSpellEffects take the product again; a settled product would hide the fade-out.
    e.sizeSettled  = false;
    return;
  case 5: {
    // Copied out because the erase destroys the desc.
    const uint32_t color = d.color;
    list.erase(list.begin() + (ptrdiff_t)index);
    AddEmissive(unit, e, color, -1);
    return;
  }
  case 7:
    list.erase(list.begin() + (ptrdiff_t)index);
    // Runs after the erase so that the choice is made among the remaining descs.
    ApplyProcAnims(unit, list);
    return;
  default:
    ReleaseObjects(d);
    list.erase(list.begin() + (ptrdiff_t)index);
    return;
  }
}

// Adds the elapsed time to each desc; those whose fade-out is over go.
void Advance(std::vector<SPELLEFFECTDESC>& list, uint32_t ms) {
  // The first pass moves the times and only notes whether something ended, so most frames skip the
  // erase below.
  bool over = false;
  for (SPELLEFFECTDESC& d : list) {
    d.current += ms;
    over |= d.fadesOut && TickDiff(d.current, d.fadeOutEnd) > 0;
  }
  if (!over)
    return;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](SPELLEFFECTDESC& d) {
                              // The comparison is strict: a desc exactly at fadeOutEnd stays for
                              // one more step at factor 0. The same test stands in the loop above
                              // and the two have to agree.
                              if (!d.fadesOut || TickDiff(d.current, d.fadeOutEnd) <= 0)
                                return false;
                              ReleaseObjects(d);
                              return true;
                            }),
             list.end());
}

bool AddDesc(CGUnit_C* unit, const SpellVisualKitRec* kit, uint32_t spell, bool timed, bool channel) {
  // A refusal allocates nothing and changes nothing. The unit needs a body model at this point.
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
  // Listed first and started second, so that Start fills the stored copy rather than the local
  // one.
  e.lists[kind].push_back(d);
  // Only a new size kit can change the size product, so the other kinds leave a settled product
  // alone.
  e.sizeSettled = e.sizeSettled && kind != 2;
  Start(unit, e, e.lists[kind].back());
  // Start fills in only this desc's indices; the choice between the listed descs needs the
  // complete list.
  if (kind == 7)
    ApplyProcAnims(unit, e.lists[kind]);
  return true;
}

}  // namespace

// A negative slot stands for the channel, whose desc is kept apart from the lists. Otherwise the
// slot tells which aura spell the desc belongs to, with 0 for a slot outside the aura fields.
bool CGUnit_C::AddKitSpellEffect(int32_t auraSlot, const SpellVisualKitRec* kit) {
  if (auraSlot < 0)
    return AddDesc(this, kit, UnitWord(UF_CHANNEL_SPELL), false, true);
  const uint32_t spell = (uint32_t)auraSlot < 56 ? UnitWord(UF_AURA + (uint32_t)auraSlot) : 0;
  return AddDesc(this, kit, spell, false, false);
}

// Passes timed as true, which lets TintStart set the end of the tint at once.
bool CGUnit_C::AddImpactSpellEffect(uint32_t spell, const SpellVisualKitRec* kit) {
  return AddDesc(this, kit, spell, true, false);
}

// Undoes one AddKitSpellEffect. A null kit stands for the channel, matching the negative slot
// there.
void CGUnit_C::RemoveKitSpellEffect(const SpellVisualKitRec* kit) {
  if (!m_spellEffects)
    return;
  UNITSPELLEFFECTS& e = *m_spellEffects;
  if (!kit) {
    // The channel's desc ends at once: its effect is undone the way a listed one's is.
    if (!e.hasChannel)
      return;
    e.hasChannel = false;
    // Of what Start does, only the emissive colour is added into a shared sum, so it is the one
    // thing to subtract here.
    if (KindOf(e.channel.kit) == 5)
      AddEmissive(this, e, e.channel.color, -1);
    ReleaseObjects(e.channel);
    return;
  }
  const uint32_t kind = KindOf(kit);
  if (kind >= SPELLEFFECT_KINDS)
    return;
  std::vector<SPELLEFFECTDESC>& list = e.lists[kind];
  // Ends one desc per call and passes over those already fading. If two auras share a kit, the
  // first removal ends one desc and the second removal finds the other.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].kit == kit && !list[i].fadesOut) {
      End(this, e, kind, i);
      return;
    }
}

void CGUnit_C::UpdateSpellEffects(uint32_t type, float elapsed) {
  // Only the update request does something; the other request values return here.
  if (!m_spellEffects || type != EFFECT_UPDATE)
    return;
  UNITSPELLEFFECTS& e  = *m_spellEffects;
  // Whole milliseconds, with the rest cut off: 0.0167 s counts as 16. A negative time counts as 0,
  // as converting it to unsigned would be undefined.
  const uint32_t    ms = elapsed > 0.0f ? (uint32_t)(elapsed * 1000.0f) : 0;
  if (e.hasChannel)
    e.channel.current += ms;
  // The list is tested before Advance, not after: in the frame that erases the last desc ApplyTint
  // still has to run, to put white back.
  if (!e.lists[1].empty()) {
    Advance(e.lists[1], ms);
    ApplyTint(this, e.lists[1]);
  }
  if (!e.lists[2].empty()) {
    const float before = e.sizeFactor;
    // The count shows whether Advance erased a desc, which changes the product even when it was
    // settled.
    const size_t count = e.lists[2].size();
    Advance(e.lists[2], ms);
    // While no factor fades the product cannot change: it is taken again only after a change.
    if (!e.sizeSettled || e.lists[2].size() != count) {
      // An emptied list gives 1.0 and counts as settled, so the last removal brings the scale back
      // to normal and then the work stops.
      e.sizeFactor = SizeProduct(e.lists[2], &e.sizeSettled);
      // The mount's scale holds the multiplier while mounted.
      if (e.sizeFactor != before && !(m_displayFlags & UNITDISP_MOUNTED))
        m_scale = e.sizeFactor;
    }
  }
  // Descs of the other kinds never fade out and nothing reads their time: they need no step.
}

// Taken fresh from the descs at their last advanced time, so it also sees a kit added since the
// last update.
float CGUnit_C::GetSizeFactor() { return m_spellEffects ? SizeProduct(m_spellEffects->lists[2]) : 1.0f; }

uint32_t CGUnit_C::SpellEffectCount(uint32_t kind) const {
  if (!m_spellEffects || kind >= SPELLEFFECT_KINDS)
    return 0;
  return (uint32_t)m_spellEffects->lists[kind].size();
}

// Gives the uncapped sums, so a channel may be above 255 here although the model shows 255.
void CGUnit_C::GetEmissiveSum(int32_t out[3]) const {
  for (int i = 0; i < 3; ++i)
    out[i] = m_spellEffects ? m_spellEffects->emissive[i] : 0;
}

namespace {
// Declared ahead because ReleaseSpellEffects uses both before their definitions, which follow with
// the aura code.
void SweepDecayNodes(uint64_t unit);
void DropVisual(AURAVISUAL& v, CGUnit_C* unit);
}  // namespace

// Tears down the unit's state without playing end animations. The ending models live in a list
// outside m_spellEffects, so they are swept even when the unit has no state of its own.
void CGUnit_C::ReleaseSpellEffects() {
  SweepDecayNodes(GetGUID());
  if (!m_spellEffects)
    return;
  // Has to come before the delete, since the line is reached through m_spellEffects. The same
  // holds for the visuals, whose callbacks point into that block.
  ReleaseChannelVisual();
  for (AURAVISUAL& v : m_spellEffects->auraVisual)
    DropVisual(v, this);
  for (auto& list : m_spellEffects->lists)
    for (SPELLEFFECTDESC& d : list)
      ReleaseObjects(d);
  ReleaseObjects(m_spellEffects->channel);
  delete m_spellEffects;
  m_spellEffects    = nullptr;
  // The held launches went with the state and are not fired. The flag has to follow, as
  // ReleasePendingSpell tests it first.
  m_launchesPending = false;
}

// ---- cast presentation ------------------------------------------------------------------------------------
constexpr uint32_t SPELL_ATTR_RANGED = 0x2;

SpellVisualRec* CGUnit_C::GetSpellVisual(const SpellRec* spell, SpellVisualRec* out) {
  if (!spell || !out)
    return nullptr;
  // The result is built in the caller's record, so the database row stays unchanged when a
  // weapon's values are merged in.
  const SpellVisualRec* own    = g_spellVisualDB.GetRecord(spell->m_SpellVisualID);
  const SpellVisualRec* weapon = nullptr;
  // Only a ranged spell looks at the weapon. Other spells return their own visual as it is, or
  // null if they have none.
  if (spell->m_Attributes & SPELL_ATTR_RANGED) {
    const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)GetVirtualItemDisplay(2));
    weapon = display ? g_spellVisualDB.GetRecord(display->m_SpellVisualID) : nullptr;
  }
  if (!own && !weapon)
    return nullptr;
  // Without a visual of its own the spell starts from zeros, so each value merged below is taken
  // from the weapon.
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
  // Column 6 decides for the group: if the spell sets it, columns 7 to 9 stay its own even where
  // they are 0. Otherwise the group is switched on and its gaps are filled.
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

// Serves kit indices 0 and 1 only. Null means a wrong index, no spell, no visual or no kit row.
const SpellVisualKitRec* CGUnit_C::GetSpellKit(uint32_t spell, uint32_t which) {
  SpellVisualRec visual;
  if (which > 1 || !GetSpellVisual(g_spellDB.GetRecord((int32_t)spell), &visual))
    return nullptr;
  return g_spellVisualKitDB.GetRecord(visual.m_Kit[which]);
}

// A spell id stores the stop for later; 0 carries out the stored one, and does nothing if none is
// stored.
void CGUnit_C::DeferPrecastStop(uint32_t spell) {
  UNITSPELLEFFECTS& e = Effects(this);
  if (spell) {
    e.deferredPrecastStop = spell;
    return;
  }
  if (!e.deferredPrecastStop)
    return;
  const uint32_t deferred = e.deferredPrecastStop;
  // Cleared before the hook is called, so that a call coming back here finds nothing left to stop.
  e.deferredPrecastStop   = 0;
  SpellHooks().StopPrecast((int32_t)deferred, this, 2, 0);
}

uint32_t CGUnit_C::GetDeferredPrecastStop() const { return m_spellEffects ? m_spellEffects->deferredPrecastStop : 0; }

// Drops the held kit and its sound without playing them.
void CGUnit_C::ClearPendingKit() {
  m_pendingKit      = 0;
  m_pendingKitSound = 0;
}

void CGUnit_C::PlayPendingSpellKit() {
  const int32_t pending = m_pendingKit;
  // Cleared before playing, so that another release during the play does not start the kit again.
  m_pendingKit          = 0;
  if (const SpellVisualKitRec* kit = pending ? g_spellVisualKitDB.GetRecord(pending) : nullptr)
    SpellHooks().PlayKit(this, kit, m_castingSpell, 1);
}

// The model's release events ("$CST", "$CSR", "$CSL", "$BWR"): what the cast held back starts now.
// Every base animation start comes here, mostly with nothing held back: each step is asked first.
void CGUnit_C::ReleasePendingSpell(const NQuillan::C3Vector* position) {
  // The order is sound and camera shakes, then missiles, then the held kit, then queued impacts.
  // position may be null, and the steps that take it then work from the unit's own position.
  if (m_pendingKitSound > 0 || m_pendingKitShakes > 0)
    ReleasePendingSounds(position);
  if (m_launchesPending)
    LaunchPendingMissiles(position);
  if (m_pendingKit)
    PlayPendingSpellKit();
  if (m_deathHolds)
    PlayQueuedImpacts();
}

void CGUnit_C::ReleasePendingSounds(const NQuillan::C3Vector* position) {
  // The sound plays at the unit itself, while the shakes start at the event's position when there
  // is one.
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
}

// ---- auras ----------------------------------------------------------------------------------------------
constexpr uint32_t NUM_AURA_SLOTS   = 56;
constexpr uint32_t AURA_FIELD_BYTES = 24 + UF_AURA * 4;   // the unit section follows the object's 24 bytes

namespace {

// Runs when an aura field changes. slot is the value given at registration. A missing old value
// counts as 0, meaning the slot was empty; the new value is read from the unit in
// OnAuraSlotChanged.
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
  // One handler per slot, each field 4 bytes wide: slot 3 listens 12 bytes after the first.
  // UnregisterAuraHandlers has to repeat the same offsets, guid and slots.
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    ClntObjMgrAddMirrorHandler(AURA_FIELD_BYTES + 4 * slot, 4, GetGUID(), OnAuraField, slot, 0);
}

void CGUnit_C::UnregisterAuraHandlers() {
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    ClntObjMgrRemoveMirrorHandler(AURA_FIELD_BYTES + 4 * slot, OnAuraField, GetGUID(), slot);
}

namespace {

// Attach index -> model link point; index 4 has none (a world effect), 6 falls back to 15.
constexpr int32_t  s_auraLinkPoints[UNIT_AURA_VISUALS] = {19, 20, 21, 22, -1, 17, 34, 23, 24, 25, 16, 15};
constexpr uint32_t LINK_CHEST_FALLBACK = 15;
constexpr uint32_t EFFECT_WORLD_PLACED = 0x8;

// The six attach roles of a kit: attach index and the kit's effect column.
struct KITROLE {
  uint32_t attach;
  uint32_t effect;
};
// The second number indexes m_Effect. For {2, 3}, column 3 of the kit goes to attach 2, which
// s_auraLinkPoints puts on link point 21.
constexpr KITROLE s_kitRoles[6] = {{0, 2}, {1, 0}, {2, 3}, {3, 4}, {6, 1}, {5, 5}};   // base, head, hands, chest, breath

// Effect models name their one-shot, hold and end animations; bone 0 is the death event object.
const char* const s_effectSequences[] = {"Stand", "Hold", "Decay"};
const char* const s_effectBones[]     = {"$DTH"};
// These numbers are positions in s_effectSequences, so the two have to be changed together.
constexpr uint32_t EFFECT_ANIM_STAND  = 0;
constexpr uint32_t EFFECT_ANIM_HOLD   = 1;
constexpr uint32_t EFFECT_ANIM_DECAY  = 2;

// The caller owns the returned handle and has to close it. It is null when the model cannot be
// made. A row without a file name uses the stand-by model name below.
HMODEL CreateEffectModel(const SpellVisualEffectNameRec* row) {
  MODELCREATEPARAMS params;
  params.flags         = 0x2006;
  params.sequenceNames = s_effectSequences;
  params.numSequences  = 3;
  params.boneNames     = s_effectBones;
  params.numBones      = 1;
  char name[260];
  snprintf(name, sizeof name, "%s", row->m_FileName && *row->m_FileName ? row->m_FileName : "GimmeTheVorneCube");
  HMODEL model = ModelCreate(name, &params, nullptr);
  if (model)
    ModelSetAnimation(model, EFFECT_ANIM_STAND, 0);
  return model;
}

// A missing or unknown spell ranks as 0. A known spell may rank below that, since the column is
// signed.
int32_t Priority(uint32_t spell) {
  const SpellRec* record = spell ? g_spellDB.GetRecord((int32_t)spell) : nullptr;
  return record ? record->m_Column104 : 0;
}

// A zoom aura (type 76) of the active player sets the field of view to its value; its end, to 90.
constexpr int32_t AURA_TYPE_FOV = 76;

void ApplyFovAura(CGUnit_C* unit, const SpellRec* spell, bool on) {
  for (uint32_t i = 0; i < 3; ++i) {
    if (spell->m_EffectAura[i] != AURA_TYPE_FOV)
      continue;
    // The variable takes its value as text. Switching off keeps this default; switching on
    // overwrites it with the low end of the effect's points.
    char value[16] = "90";
    if (on) {
      int32_t lo = 0, hi = 0;
      SpellHooks().GetEffectPoints(spell, i, &lo, &hi, unit->UnitWord(UF_LEVEL), 0);
      snprintf(value, sizeof value, "%d", (int)lo);
    }
    if (CVar* fov = CVarLookup("fov"))
      fov->Set(value, true, false, false);
  }
}

// arg is the address of an entry in auraVisual, so this callback has to be cleared before that
// entry is reused or freed.
int OnAuraStandDone(void* arg) {
  // Only marks the visual: the hold starts outside the model's own update.
  static_cast<AURAVISUAL*>(arg)->standDone = true;
  return 1;
}

// ---- aura models playing their end --------------------------------------------------------------------
struct AuraDecayNode {
  // Takes over the model, parent reference and world object from the unit's entry, which is reset
  // without releasing them.
  AURAVISUAL visual;
  // A guid rather than a pointer: FinishDecay looks the unit up again and copes with it being
  // gone.
  uint64_t   unit   = 0;
  uint32_t   attach = 0;
  bool       done   = false;   // the end animation finished: released at the next sweep
};

// One list for all units. It holds pointers because each node's address is given to a model
// callback and must not move when the vector grows.
std::vector<AuraDecayNode*>& DecayNodes() {
  static std::vector<AuraDecayNode*> s_nodes;
  return s_nodes;
}

// Releasing here would free the model while it is still running its own callback, so the node is
// only marked.
int OnAuraDecayDone(void* arg) {
  static_cast<AuraDecayNode*>(arg)->done = true;
  return 1;
}

void UnitMissingConnection(CGUnit_C* unit, uint32_t link) {
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNITMISSINGCONNECTION|%d|%d",
                   unit ? (int)unit->m_data[OBJECT_FIELD_ENTRY] : 0, (int)link);
}

// Detaches and releases a model visual (its callbacks cleared first), or removes a world effect.
void DropVisual(AURAVISUAL& v, CGUnit_C* unit) {
  if (v.object) {
    if (HMODEL model = CWorld::GetDoodadModel(v.object))
      ModelSetSequenceCallback(model, EFFECT_ANIM_DECAY, nullptr, nullptr);
    CWorld::RemoveObject(v.object);
  }
  // The callbacks go first, as their arguments point to a visual or node that is about to be reset
  // or deleted. The detach comes next, while both handles are still held.
  if (v.model) {
    ModelSetSequenceCallback(v.model, EFFECT_ANIM_STAND, nullptr, nullptr);
    ModelSetSequenceCallback(v.model, EFFECT_ANIM_DECAY, nullptr, nullptr);
    if (v.parent && !ModelDetach(v.parent, v.link, v.model))
      UnitMissingConnection(unit, v.link);
    HandleClose(v.model);
  }
  // Gives back the reference taken with HandleDuplicate when the model was attached.
  if (v.parent)
    HandleClose(v.parent);
  // The reset makes the entry free again and a second drop harmless.
  v = AURAVISUAL();
}

void FinishDecay(AuraDecayNode* node) {
  // The unit serves only for the missing connection message, so null is enough when it no longer
  // exists.
  CGObject_C* object = ClntObjMgrGetObjectPtr(node->unit);
  DropVisual(node->visual, object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr);
  delete node;
}

// Finishes the nodes whose end has played, or every node of the unit (0: none).
void SweepDecayNodes(uint64_t unit) {
  std::vector<AuraDecayNode*>& nodes = DecayNodes();
  if (nodes.empty())
    return;
  // Finished nodes are collected and taken out of the list first, then released, so the list is
  // not being rearranged while models are dropped.
  std::vector<AuraDecayNode*> finished;
  nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                             [&](AuraDecayNode* n) {
                               // A node stays only if its end is still playing and it was not
                               // asked for by unit. With unit 0, just the finished ones go.
                               if (!n->done && (!unit || n->unit != unit))
                                 return false;
                               finished.push_back(n);
                               return true;
                             }),
              nodes.end());
  for (AuraDecayNode* n : finished)
    FinishDecay(n);
}

}  // namespace

uint32_t CGUnit_C::AuraDecayCount() { return (uint32_t)DecayNodes().size(); }

// Cuts this unit's ending models short. Finished nodes of other units are released along with
// them.
void CGUnit_C::FinishAuraDecay() { SweepDecayNodes(GetGUID()); }

HMODEL CGUnit_C::GetAuraVisualModel(uint32_t attach) const {
  if (attach >= UNIT_AURA_VISUALS || !m_spellEffects)
    return nullptr;
  const AURAVISUAL& v = m_spellEffects->auraVisual[attach];
  // For a world effect the model is asked from the world, because the entry keeps no handle of its
  // own.
  return v.object ? CWorld::GetDoodadModel(v.object) : v.model;
}

uint32_t CGUnit_C::GetAuraVisualSpell(uint32_t attach) const {
  if (attach >= UNIT_AURA_VISUALS || !m_spellEffects)
    return 0;
  const AURAVISUAL& v = m_spellEffects->auraVisual[attach];
  return (v.flags & AURAVISUAL_INUSE) ? v.spell : 0;
}

// Puts an effect on an attach point if it may replace what is there. The entry is filled in only
// after the model has been attached or placed, so a failure leaves the point free.
void CGUnit_C::SetAuraVisual(uint32_t attach, int32_t kitEffect, uint32_t spell, int32_t priority, int persistent) {
  if (attach >= UNIT_AURA_VISUALS)
    return;
  AURAVISUAL& v = Effects(this).auraVisual[attach];
  if (v.flags & AURAVISUAL_INUSE) {
    // The same spell keeps its running model. Otherwise only a lower priority is refused: against
    // a shown 5, a 4 is turned away and another spell's 5 replaces it.
    if (v.spell == spell || v.priority > priority)
      return;
  }
  // The old visual goes before the new one is known to work. v stays valid, as clearing only
  // resets the array entry.
  ClearAuraVisual(attach);
  const SpellVisualEffectNameRec* row   = g_spellVisualEffectNameDB.GetRecord(kitEffect);
  HMODEL                          model = CharModel();
  if (!row || !model)
    return;
  NQuillan::C3Vector position;
  GetPosition(&position);
  // Placed in the world at the unit's position and facing at this moment instead of being attached
  // to the body.
  if ((row->m_Flags & EFFECT_WORLD_PLACED) || s_auraLinkPoints[attach] < 0) {
    HMODEL effect = CreateEffectModel(row);
    if (!effect)
      return;
    NQuillan::C44Matrix placement = NQuillan::C44Matrix::Identity();
    placement.Translate(position);
    placement.Rotate(GetFacing(), NQuillan::C3Vector(0.0f, 0.0f, 1.0f), true);
    v.object = CWorld::CreateDoodad(nullptr, effect, placement, 6);
    // Closes the local handle whether or not the doodad was made; from here on the model is
    // reached through v.object.
    HandleClose(effect);
    if (!v.object)
      return;
    v.flags = AURAVISUAL_INUSE | AURAVISUAL_OBJECT;
  } else {
    uint32_t link = (uint32_t)s_auraLinkPoints[attach];
    // The fallback needs a loaded model to ask. Before that the first choice, 34, is kept.
    if (attach == 6 && ModelIsLoaded(model, 0) && !ModelHasLinkPoint(model, link))
      link = LINK_CHEST_FALLBACK;
    HMODEL effect = CreateEffectModel(row);
    if (!effect)
      return;
    // A failed attach leaves the effect handle with this function, so it is closed here.
    if (!ModelAttach(model, link, effect, 1.0f)) {
      HandleClose(effect);
      return;
    }
    v.model  = effect;
    // An own reference to the body it hangs on: when the unit changes its model, the effect can
    // still be detached from the old one.
    v.parent = HandleDuplicate(model);
    v.link   = link;
    v.flags  = AURAVISUAL_INUSE;
    ModelSetSequenceCallback(effect, EFFECT_ANIM_STAND, OnAuraStandDone, &v);
    ModelSetAnimation(effect, EFFECT_ANIM_STAND, 0);
  }
  v.spell     = spell;
  v.kitEffect = kitEffect;
  v.priority  = priority;
  if (persistent)
    v.flags |= AURAVISUAL_PERSISTENT;
}

void CGUnit_C::ClearAuraVisual(uint32_t attach) {
  if (attach >= UNIT_AURA_VISUALS || !m_spellEffects || !(m_spellEffects->auraVisual[attach].flags & AURAVISUAL_INUSE))
    return;
  AURAVISUAL& v     = m_spellEffects->auraVisual[attach];
  // Both sorts of visual can play an end; only the place where the model is found differs.
  HMODEL      model = v.object ? CWorld::GetDoodadModel(v.object) : v.model;
  // Without a model or an end animation there is nothing to wait for, so the visual is dropped at
  // once.
  if (!YASSERTTEXT(model, "m_auraVisual[attach].GetModel()") || !ModelHasAnimation(model, EFFECT_ANIM_DECAY)) {
    DropVisual(v, this);
    return;
  }
  // The model plays its end, then goes.
  auto* node   = new AuraDecayNode;
  // The node now owns the handles. The first animation's callback is cleared because it points to
  // the unit's entry, and the end's callback points to the node, which stays until the sweep.
  node->visual = v;
  node->unit   = GetGUID();
  node->attach = attach;
  node->visual.standDone = false;
  ModelSetSequenceCallback(model, EFFECT_ANIM_STAND, nullptr, nullptr);
  ModelSetSequenceCallback(model, EFFECT_ANIM_DECAY, OnAuraDecayDone, node);
  ModelSetAnimation(model, EFFECT_ANIM_DECAY, 0);
  DecayNodes().push_back(node);
  // Reset without closing anything. The point can take a new effect while the old model is still
  // playing its end.
  v = AURAVISUAL();
}

// With a kitEffect the spell is ignored and only the effect id is compared; with 0 the entries of
// the spell are cleared.
void CGUnit_C::ClearAuraVisualsOfSpell(uint32_t spell, int32_t kitEffect) {
  if (!m_spellEffects)
    return;
  for (uint32_t attach = 0; attach < UNIT_AURA_VISUALS; ++attach) {
    const AURAVISUAL& v = m_spellEffects->auraVisual[attach];
    if ((v.flags & AURAVISUAL_INUSE) && (kitEffect ? v.kitEffect == kitEffect : v.spell == spell))
      ClearAuraVisual(attach);
  }
}

void CGUnit_C::ApplyKitEffects(const SpellVisualKitRec* kit, const SpellRec* spell) {
  if (!kit)
    return;
  const uint32_t id       = spell ? (uint32_t)spell->m_ID : 0;
  const int32_t  priority = spell ? spell->m_Column104 : 0;
  for (const KITROLE& role : s_kitRoles)
    if (kit->m_Effect[role.effect])
      SetAuraVisual(role.attach, kit->m_Effect[role.effect], id, priority, 0);
}

// Picks again after auras changed: for each attach role the aura of the highest priority, plus one
// aura for the torso animation. This lets a lower aura show again once the one covering it has
// gone.
void CGUnit_C::ChooseStateKits() {
  UNITSPELLEFFECTS& e = Effects(this);
  const ACTIVEAURAINFO* winner[6] = {};
  int32_t               best[6]   = {};
  const ACTIVEAURAINFO* animAura  = nullptr;
  for (const ACTIVEAURAINFO& aura : e.activeAuras) {
    if (!YASSERTTEXT(aura.stateKit, "curr->stateKitRec"))
      continue;
    const int32_t priority = Priority(UnitWord(UF_AURA + aura.slot));
    // The strict comparison lets the earliest aura win a tie. Priorities 3, 5 and 5 choose the
    // second one. Each role is decided apart, so one aura may win the base and another the head.
    for (uint32_t r = 0; r < 6; ++r)
      if (aura.stateKit->m_Effect[s_kitRoles[r].effect] && (!winner[r] || priority > best[r])) {
        winner[r] = &aura;
        best[r]   = priority;
      }
    // Not ranked: the latest aura in the list with an animation and a priority of at least 0 is
    // taken.
    if (aura.stateKit->m_AnimID > 0 && priority >= 0)
      animAura = &aura;
  }
  // The slot holding the torso animation is given up if its aura is no longer the chosen one. It
  // is cleared before UpdateTorsoFromKits runs.
  if ((m_torsoState == ANIM_STATE_SPELLCAST || m_torsoState == ANIM_STATE_SPELLAURA) &&
      (!animAura || m_channelKitAuraSlot != (int32_t)animAura->slot)) {
    m_channelKitAuraSlot = -1;
    if (m_torsoState == ANIM_STATE_SPELLAURA)
      UpdateTorsoFromKits(0);
  }
  if (e.activeAuras.empty())
    return;
  for (uint32_t r = 0; r < 6; ++r)
    if (winner[r]) {
      // Copied because winner points into activeAuras. Where the winning spell already shows,
      // SetAuraVisual returns early and its animation runs on undisturbed.
      const ACTIVEAURAINFO aura = *winner[r];
      SetAuraVisual(s_kitRoles[r].attach, aura.stateKit->m_Effect[s_kitRoles[r].effect], UnitWord(UF_AURA + aura.slot),
                    best[r], 0);
    }
  if (animAura) {
    m_kitAnim            = animAura->stateKit->m_AnimID;
    m_channelKitAuraSlot = (int32_t)animAura->slot;
    // Refused while a stronger torso state shows: UpdateTorsoFromKits takes it up when that ends.
    RequestTorsoState(ANIM_STATE_SPELLAURA, 0, 0);
  }
}

// The shown models follow the unit's body model (the rider while mounted, a new display's model).
void CGUnit_C::RefreshAuraVisuals() {
  HMODEL model = CharModel();
  if (m_spellEffects && model)
    for (uint32_t attach = 0; attach < UNIT_AURA_VISUALS; ++attach) {
      AURAVISUAL& v = m_spellEffects->auraVisual[attach];
      // World effects have no model handle in the entry and are passed over, as are models already
      // on the current body.
      if (!v.model || v.parent == model)
        continue;
      ModelDetach(v.parent, v.link, v.model);
      HandleClose(v.parent);
      // The old reference is closed at this point. If the attach below fails, DropVisual must
      // neither detach from it nor close it again.
      v.parent = nullptr;
      if (!ModelAttach(model, v.link, v.model, 1.0f)) {
        UnitMissingConnection(this, v.link);
        DropVisual(v, this);
        continue;
      }
      v.parent = HandleDuplicate(model);
      // The effect begins again with its first animation on the new body, and the hold follows
      // through the callback as usual.
      if (ModelHasAnimation(v.model, EFFECT_ANIM_STAND)) {
        ModelSetSequenceCallback(v.model, EFFECT_ANIM_STAND, OnAuraStandDone, &v);
        ModelSetAnimation(v.model, EFFECT_ANIM_STAND, 0);
      }
    }
}

// Slots already active are passed over by AddAuraVisual, so calling this again does not add an
// aura twice.
void CGUnit_C::AddAllAuraVisuals() {
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    if (UnitWord(UF_AURA + slot))
      AddAuraVisual(slot, 0);
  ChooseStateKits();
}

void CGUnit_C::ShowLootableCorpseEffect() {
  // Needs bit 0 of the dynamic flags and a unit without health.
  if (!(UnitWord(UF_DYNAMIC_FLAGS) & 1) || GetHealth() > 0)
    return;
  // Spell 0 with priority 100 at the base point: aura effects ranked below 100 cannot replace it
  // there.
  SetAuraVisual(0, UnitEffectGetSlotEffectId(0), 0, 100, 1);
}

void CGUnit_C::OnDynamicFlagsChanged(uint32_t oldFlags) {
  const uint32_t flags = UnitWord(UF_DYNAMIC_FLAGS);
  // Changes to the other flag bits are ignored.
  if (!((flags ^ oldFlags) & 1))
    return;
  if (flags & 1) {
    ShowLootableCorpseEffect();
    return;
  }
  // The corpse effect has no spell, so it is found by its effect id. The test for 0 matters: an id
  // of 0 would make the call match entries by spell 0 instead.
  if (int32_t effect = UnitEffectGetSlotEffectId(0))
    ClearAuraVisualsOfSpell(0, effect);
}

int CGUnit_C::HasActiveAura(uint32_t slot) const {
  if (slot >= NUM_AURA_SLOTS || !m_spellEffects)
    return 0;
  for (const ACTIVEAURAINFO& aura : m_spellEffects->activeAuras)
    if (aura.slot == slot)
      return 1;
  return 0;
}

void CGUnit_C::OnAuraSlotChanged(uint32_t slot, uint32_t previousSpell) {
  if (slot >= NUM_AURA_SLOTS) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "slot < NUM_AURA_SLOTS");
    return;
  }
  const uint32_t spell = UnitWord(UF_AURA + slot);
  // The old aura goes first, since AddAuraVisual refuses a slot that is still listed as active.
  // When one spell replaces another, the kits are chosen once, after the new one is in.
  if (previousSpell) {
    RemoveAuraVisual(slot, previousSpell);
    if (!spell) {
      CombatLogAura(this, previousSpell, 0, slot);
      ChooseStateKits();
    }
  }
  if (spell) {
    AddAuraVisual(slot, 0);
    CombatLogAura(this, spell, 1, slot);
    ChooseStateKits();
  }
}

void CGUnit_C::AddAuraVisual(uint32_t slot, int forced) {
  // Also lets later calls for the same slot through without effect, as long as the aura got a
  // state kit and was listed.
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
  if (GetGUID() == ClntObjMgrGetActivePlayer())
    ApplyFovAura(this, spell, true);
  // A visual whose precast animates the object itself shows only when asked for.
  const SpellVisualKitRec* precast = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_PRECAST]);
  // Such an aura is left out here and comes in through ShowAuraVisualsOfSpell, which passes forced
  // as 1.
  if (!forced && precast && precast->m_AnimID >= 0 && (uint32_t)precast->m_AnimID < NUM_ANIMATIONROWS &&
      (UnitAnimRows()[precast->m_AnimID].flags & ANF_OBJECT))
    return;
  if (const SpellVisualKitRec* impact = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_IMPACT]))
    QueueImpact(spellId, this, impact, 1);
  const SpellVisualKitRec* state = g_spellVisualKitDB.GetRecord(visual.m_Kit[SPELLVISUAL_KIT_STATE]);
  if (!state)
    return;
  UNITSPELLEFFECTS& e = Effects(this);
  // Only auras with a state kit are listed, so HasActiveAura answers 0 for the others. Listed
  // before the effects start, so that RemoveAuraVisual can undo them by slot.
  e.activeAuras.push_back({slot, state});
  if (state->m_SoundID > 0) {
    NQuillan::C3Vector position;
    GetPosition(&position);
    SoundInterfacePlaySound(state->m_SoundID, &position, -1, 1.0f);
  }
  ApplyKitEffects(state, spell);
  AddKitSpellEffect((int32_t)slot, state);
  if (state->m_AnimID <= 0)
    return;
  // The priority of the aura now holding the torso animation, or 0 if no slot holds it.
  const int32_t holding = m_channelKitAuraSlot >= 0 && (uint32_t)m_channelKitAuraSlot < NUM_AURA_SLOTS
                              ? Priority(UnitWord(UF_AURA + (uint32_t)m_channelKitAuraSlot)) : 0;
  // A strictly higher priority is needed to take over: against a holder of 3, another 3 waits and
  // a 4 wins.
  if (m_channelKitAuraSlot < 0 || holding < spell->m_Column104) {
    m_kitAnim            = state->m_AnimID;
    m_channelKitAuraSlot = (int32_t)slot;
    RequestTorsoState(ANIM_STATE_SPELLAURA, 0, 0);
  }
}

void CGUnit_C::RemoveAuraVisual(uint32_t slot, uint32_t spell) {
  if (m_spellEffects) {
    std::vector<ACTIVEAURAINFO>& auras = m_spellEffects->activeAuras;
    for (size_t i = 0; i < auras.size(); ++i)
      if (auras[i].slot == slot) {
        // Taken before the erase, which destroys the entry it comes from.
        const SpellVisualKitRec* state = auras[i].stateKit;
        auras.erase(auras.begin() + (ptrdiff_t)i);
        RemoveKitSpellEffect(state);
        break;
      }
  }
  // spell is the one that left; the unit's field may already hold its successor.
  ClearAuraVisualsOfSpell(spell, 0);
  if (m_channelKitAuraSlot == (int32_t)slot)
    m_channelKitAuraSlot = -1;
  // Only the active player's own auras changed the field of view, so only they put it back.
  if (GetGUID() != ClntObjMgrGetActivePlayer())
    return;
  if (const SpellRec* record = g_spellDB.GetRecord((int32_t)spell))
    ApplyFovAura(this, record, false);
  else
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "Spell record not found.  Your spell.dbc file is probably out of date!");
}

// Starts the hold of each visual whose first animation ended.
void CGUnit_C::UpdateAuraVisuals() {
  // Runs before the test for state because the ending models are kept outside it and may belong to
  // a unit that is gone.
  SweepDecayNodes(0);
  if (!m_spellEffects)
    return;
  for (AURAVISUAL& v : m_spellEffects->auraVisual)
    if (v.standDone) {
      v.standDone = false;
      if (v.model)
        ModelSetRandomAnimation(v.model, EFFECT_ANIM_HOLD, 0);
    }
}

// ---- the channel ------------------------------------------------------------------------------------------
constexpr uint32_t SPELL_ATTR_CHANNEL_FACES    = 0x4000;
constexpr uint32_t SPELL_ATTR_CHANNEL_NO_DRAW  = 0x40000;

void CGUnit_C::OnChannelSpellChanged(uint32_t previousSpell) {
  const uint32_t spellId = UnitWord(UF_CHANNEL_SPELL);
  const bool     active  = GetGUID() == ClntObjMgrGetActivePlayer();
  // Ends the old channel before a new one starts: AddDesc expects that no channel desc exists.
  if (previousSpell) {
    ClearAuraVisualsOfSpell(previousSpell, 0);
    RemoveKitSpellEffect(nullptr);
  }
  if (!spellId) {
    SetSheatheReason(8, 0, 0);
    const SpellRec* previous = g_spellDB.GetRecord((int32_t)previousSpell);
    if (active && previous && (previous->m_Attributes & SPELL_ATTR_CHANNEL_FACES))
      StopTracking(0);
    if (m_torsoState == ANIM_STATE_CHANNELSPELL)
      UpdateTorsoFromKits(0);
    // The channel's models may have taken attach points from auras; these are filled again from
    // the auras still active.
    ChooseStateKits();
    StopSpellLoopSound();
    ReleaseChannelVisual();
    return;
  }
  const SpellRec* spell = g_spellDB.GetRecord((int32_t)spellId);
  if (!spell)
    return;
  // Has to be read before AddKitSpellEffect below, because starting a kit of kind 0 empties
  // channelTargets. Without stored targets the unit's channel object is used.
  const uint64_t target = m_spellEffects && !m_spellEffects->channelTargets.empty()
                              ? m_spellEffects->channelTargets.front() : UnitGUID(UF_CHANNEL_OBJECT);
  if (active && target && (spell->m_Attributes & SPELL_ATTR_CHANNEL_FACES))
    TrackTarget(target, TRACKTYPE_FACE_CHANNEL, 0);
  if (!(spell->m_Attributes & SPELL_ATTR_CHANNEL_NO_DRAW))
    SetSheatheReason(8, 1, 0);
  const SpellVisualKitRec* kit = UnitSpellKit(spellId, SPELLVISUAL_KIT_CHANNEL);
  if (!kit)
    return;
  AddKitSpellEffect(-1, kit);
  ApplyKitEffects(kit, spell);
  if (kit->m_SoundID > 0)
    StartSpellLoopSound((uint32_t)kit->m_SoundID);
  if (kit->m_AnimID > 0) {
    m_kitAnim = kit->m_AnimID;
    RequestTorsoState(ANIM_STATE_CHANNELSPELL, 0, 0);
  }
}

int CGUnit_C::HasChannelSpellEffect() const { return m_spellEffects && m_spellEffects->hasChannel; }

constexpr int32_t KIT_KIND_CHANNEL_LINE = 10;

// The line toward the channel object (a bobber): made for a channel kit of kind 10, shown once the
// torso channels; released when the object or the channel goes.
void CGUnit_C::UpdateChannelObject() {
  const uint64_t object  = UnitGUID(UF_CHANNEL_OBJECT);
  const uint32_t spell   = UnitWord(UF_CHANNEL_SPELL);
  // Covers the object field, the spell field and the object itself no longer being known. A line
  // that was made before is released in each case.
  if (!object || !spell || !ClntObjMgrGetObjectPtr(object)) {
    ReleaseChannelVisual();
    return;
  }
  UNITSPELLEFFECTS& e = Effects(this);
  // Once made, the line is only shown, and not before the torso plays the channel; it is not made
  // a second time.
  if (e.channelLine) {
    if (m_torsoState == ANIM_STATE_CHANNELSPELL)
      SpellHooks().ShowChannelLine(e.channelLine);
    return;
  }
  const SpellVisualKitRec* kit = UnitSpellKit(spell, SPELLVISUAL_KIT_CHANNEL);
  if (kit && kit->m_Column12 == KIT_KIND_CHANNEL_LINE)
    e.channelLine = SpellHooks().CreateChannelLine(kit, object, GetGUID());
}

void CGUnit_C::ReleaseChannelVisual() {
  if (!m_spellEffects || !m_spellEffects->channelLine)
    return;
  SpellHooks().DestroyChannelLine(m_spellEffects->channelLine);
  m_spellEffects->channelLine = nullptr;
}

int CGUnit_C::HasChannelVisual() const { return m_spellEffects && m_spellEffects->channelLine; }

// ---- cast presentation: targets, precast, missiles --------------------------------------------------------
void CGUnit_C::SetCastTargets(uint32_t spell, const uint64_t* guids, uint32_t count) {
  UNITSPELLEFFECTS& e = Effects(this);
  e.castTargetSpell   = spell;
  // Adds to the targets still waiting and relabels them with the latest spell, unlike
  // SetChannelTargets, which replaces its list.
  if (guids)
    e.castTargets.insert(e.castTargets.end(), guids, guids + count);
}

void CGUnit_C::SetChannelTargets(uint32_t spell, const uint64_t* guids, uint32_t count) {
  UNITSPELLEFFECTS& e  = Effects(this);
  e.channelTargetSpell = spell;
  // A null guids gives an empty range and so clears the list, whatever count says.
  e.channelTargets.assign(guids, guids ? guids + count : guids);
}

uint32_t CGUnit_C::GetCastTargets(uint64_t* out, uint32_t capacity, int channel) const {
  if (!m_spellEffects)
    return 0;
  const std::vector<uint64_t>& list = channel ? m_spellEffects->channelTargets : m_spellEffects->castTargets;
  for (uint32_t i = 0; out && i < capacity && i < list.size(); ++i)
    out[i] = list[i];
  // Returns the full count even if capacity was smaller, and with a null out only counts. With 5
  // targets and room for 2, two are written and 5 is returned.
  return (uint32_t)list.size();
}

void CGUnit_C::ShowCastAuraVisuals() {
  if (!m_spellEffects || m_spellEffects->castTargets.empty())
    return;
  // Taken first: a target's aura may be this unit's own, whose visuals change the lists.
  std::vector<uint64_t> targets;
  targets.swap(m_spellEffects->castTargets);
  const uint32_t spell = m_spellEffects->castTargetSpell;
  // Runs from the last target to the first. Targets that no longer exist or are not units are
  // passed over.
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    CGObject_C* object = ClntObjMgrGetObjectPtr(*it);
    if (object && object->IsA(TYPE_UNIT))
      static_cast<CGUnit_C*>(object)->ShowAuraVisualsOfSpell(spell);
  }
}

void CGUnit_C::ShowAuraVisualsOfSpell(uint32_t spell) {
  if (!spell)
    return;
  // More than one slot may hold the spell, and each that is not active yet is shown.
  for (uint32_t slot = 0; slot < NUM_AURA_SLOTS; ++slot)
    if (UnitWord(UF_AURA + slot) == spell && !HasActiveAura(slot))
      AddAuraVisual(slot, 1);
}

// A spell id is remembered as the running precast. 0 stops the remembered one, which is cleared
// before the hook so that a call back in does not stop it twice.
void CGUnit_C::SetPrecastVisual(uint32_t spell) {
  UNITSPELLEFFECTS& e = Effects(this);
  if (!spell && e.precastVisual) {
    const uint32_t held = e.precastVisual;
    e.precastVisual     = 0;
    SpellHooks().StopPrecast((int32_t)held, this, 2, 0);
  }
  e.precastVisual = spell;
}

void CGUnit_C::ForgetPrecastVisual(uint32_t spell) {
  // Forgets without stopping, and only if the id matches, so a newer precast is left in place.
  if (m_spellEffects && m_spellEffects->precastVisual == spell)
    m_spellEffects->precastVisual = 0;
}

uint32_t CGUnit_C::GetPrecastVisual() const { return m_spellEffects ? m_spellEffects->precastVisual : 0; }

void CGUnit_C::EndSpellReadyHold(uint32_t, int) { UpdateReadyAnim(0); }

void CGUnit_C::SetPendingSpellRelease(const UNITMISSILELAUNCH* launches, uint32_t count, const SpellVisualRec* visual,
                                      int rangedShot, int releaseNow) {
  // A release still held from an earlier cast goes off now; the assign below would otherwise
  // overwrite its missiles.
  ReleasePendingSpell(nullptr);
  if (!YASSERTTEXT(visual, "visual") || !launches || !count)
    return;
  PENDINGRELEASE& pending = Effects(this).pending;
  pending.launches.assign(launches, launches + count);
  // Mirrors whether launches are held, so that ReleasePendingSpell can test a flag instead of
  // looking into the state.
  m_launchesPending = true;
  pending.rangedShot = rangedShot != 0;
  for (UNITMISSILELAUNCH& launch : pending.launches) {
    launch.caster = this;
    // Column 6 switches the missile model on; without it the launch carries effect 0.
    launch.effect = visual->m_Column6 ? visual->m_Column7 : 0;
    launch.motion = (uint32_t)visual->m_Column8;
    launch.sound  = visual->m_Column10;
    // A kit already set by the caller is kept; the visual only fills the gap.
    if (!launch.impactKit)
      launch.impactKit = visual->m_Kit[SPELLVISUAL_KIT_IMPACT];
  }
  // With no torso animation running there is no release event to wait for, so the launches leave
  // at once.
  if (releaseNow || m_torsoState == ANIM_STATE_NONE)
    ReleasePendingSpell(nullptr);
}

uint32_t CGUnit_C::PendingLaunchCount() const { return m_spellEffects ? (uint32_t)m_spellEffects->pending.launches.size() : 0; }

// Step 3 of the release: the held missiles leave from the event's position.
void CGUnit_C::LaunchPendingMissiles(const NQuillan::C3Vector* position) {
  if (!m_spellEffects || m_spellEffects->pending.launches.empty())
    return;
  PENDINGRELEASE pending;
  // Moved out and unflagged before anything is called, so that a release coming back in finds
  // nothing and the missiles leave once.
  std::swap(pending, m_spellEffects->pending);
  m_launchesPending = false;
  if (pending.rangedShot)
    OnShotReleased();
  NQuillan::C3Vector from;
  if (position) {
    from = *position;
  } else {
    // Without an event position the missiles start one unit above the unit's own position.
    GetPosition(&from);
    from.z += 1.0f;
  }
  // Time since the cast began, handed on with each missile; outside the cast animation it is 0. A
  // negative difference is set to 0 because the cast to unsigned would turn -5 into about 4.29
  // billion ms.
  int32_t elapsed = m_torsoState == ANIM_STATE_SPELLCAST ? TickDiff(OsGetAsyncTimeMs(), m_castStartTick) : 0;
  if (elapsed < 0)
    elapsed = 0;
  for (UNITMISSILELAUNCH& launch : pending.launches) {
    launch.launch = from;
    UnitEffectAddMissile(launch, (uint32_t)elapsed);
  }
}
