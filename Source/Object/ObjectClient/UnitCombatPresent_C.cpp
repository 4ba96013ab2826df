// The melee presentation of a unit: an attack round becomes the attacker's swing, the victim's
// reaction timed to the swing's hit event, the impact sounds and effects, the death held back until
// the blow lands, UNIT_COMBAT and the local player's floating combat text. Also the armed unit's
// ready, attack and parry animations and its hand grips. Main thread only.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"
#include "Object/ObjectClient/UnitCombat.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitSound.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Quillan/CRandom.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "Ui/CGGameUI.h"
#include "YErr.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <vector>

using NQuillan::C3Vector;

// Nodes from a unit's animation queue and nodes made by NewRoundNode both go back to this pool
// through PutData, so a node must not be deleted.
CDataAllocator& UnitAnimQueuePool();

namespace {

constexpr uint32_t ITEMCLASS_WEAPON        = 2;
constexpr uint32_t ITEMCLASS_ARMOR         = 4;
constexpr uint32_t INVTYPE_RANGEDRIGHT     = 25;
constexpr uint32_t SUBCLASSFLAG_GRIPS      = 0x2;
constexpr uint32_t NUMHANDS                = 2;
// Set on the victim when a round with an interrupting state arrives, and cleared by
// ApplyRoundToVictim once it has played the impact sound, so one arrival gives one sound.
constexpr uint32_t UNITDISP_IMPACT_PENDING = 0x8000;
constexpr uint32_t ROUNDFLAG_COPIED        = 0x8;
constexpr uint32_t ANIM_HANDSCLOSED        = 15;
constexpr uint32_t ANIM_PARRYUNARMED       = 20;
constexpr uint32_t READY_UNARMED           = 25;
// Used until the unit's display is initialised; after that an empty hand gives READY_UNARMED
// instead.
constexpr uint32_t READY_DEFAULT           = 27;
constexpr uint32_t UPDATE_TORSO_FORCED     = 64;
constexpr uint32_t UNITFAULT_ATTACK_ANIM   = 0x80;    // reported once per unit
constexpr uint32_t UNITFAULT_UNARMED_ANIM  = 0x100;

// Which victim states interrupt the victim's precast visual.
const bool s_interrupts[NUM_VICTIMSTATES] = {false, true, false, false, true, true, false, false, true};

// Indexed by m_weaponParrySeq. ChooseParryAnim reads slots 0 to 2 only, so the -1 is not returned
// as an animation.
const int32_t s_parryAnims[4] = {22, 23, 21, -1};
// Indexed by m_weaponReadySeq: sequence 2, for example, gives animation 26.
const uint32_t s_readyAnims[NUM_WEAPONREADYSEQS] = {27, 28, 26, 29, 48, 108};

// One attack kit per weapon subclass: per hand its entries and their frequency total.
struct CHANCES {
  // -1 when the type's name is not known; the entry still keeps its share of the draw.
  int32_t  anim;
  uint32_t frequency;
};
struct ANIMKIT {
  // 64 bits wide so that adding 32-bit frequencies does not wrap; ChooseKitAnim checks the range
  // before narrowing it for the draw.
  uint64_t             total[NUMHANDS] = {};
  std::vector<CHANCES> chances[NUMHANDS];
};
// The vector owns the kits, and UnitCombatPresentShutdown deletes them.
std::vector<ANIMKIT*> s_kits;   // by weapon subclass; null for none
NQuillan::CRandom     s_random;
uint32_t              (*s_roll)(uint32_t sides) = nullptr;   // tests inject the draw

// The result is taken to lie in 0..sides-1, which both the swing length and the kit draw depend
// on. An injected function must keep to that range.
uint32_t Roll(uint32_t sides) { return s_roll ? s_roll(sides) : s_random.Roll(sides); }

// Null for GUID 0, for an object that is not found and for one that is not a unit. Rounds and
// holds store GUIDs, so each use looks the unit up again and must handle null.
CGUnit_C* UnitOf(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// The item info is read by byte: 0 is the class, 1 the subclass and 3 the inventory type.
bool IsWeapon(const uint8_t* info) { return info && info[0] == ITEMCLASS_WEAPON; }

const ItemSubClassRec* SubclassOf(const uint8_t* info) {
  return info ? ClientDBGetItemSubClass(info[0], info[1]) : nullptr;
}

uint64_t ActivePlayer() { return ClntObjMgrGetActivePlayer(); }

// The match ignores case; a null or unknown name gives -1, which callers take as no kit animation.
int32_t KitAnimOfName(const char* name) {
  static const struct { const char* name; int32_t anim; } s_names[] = {
      {"1H_Main_Swing", 17}, {"1H_Main_Pierce", 85}, {"2HL_Pierce", 86}, {"2HL_Swing", 19},
      {"2HT_Swing", 18},     {"OffH_Swing", 87},     {"OffH_Pierce", 88},
  };
  for (const auto& row : s_names)
    if (name && strcasecmp(name, row.name) == 0)
      return row.anim;
  return -1;
}

// The deferred feedback of the active player's own swing.
struct DEFERREDDAMAGE {
  uint32_t flags;      // 0x1 critical, 0x2 absorbed
  int32_t  amount;
  int      own;
  uint64_t unit;
};
struct DEFERREDSPELLMISS {
  uint64_t unit;
  uint32_t reason;
  uint32_t spell;
};
// Both lists belong to the process and not to a player object; they fill until FlushDeferredCombat
// takes them or shutdown drops them.
std::vector<DEFERREDDAMAGE>    s_deferredDamage;
std::vector<DEFERREDSPELLMISS> s_deferredMisses;

// Wraps a round that has no swing, so it can wait as the current round without passing through the
// animation queue. FinishCurrentRound gives the node back to the pool.
ANIMQUEUENODE* NewRoundNode(const UNITCOMBATROUND& round) {
  auto* node = static_cast<ANIMQUEUENODE*>(UnitAnimQueuePool().GetData(1, "ANIMQUEUENODE", __LINE__));
  node->next        = nullptr;
  node->type        = ANIMQUEUE_ATTACK;
  node->round       = round;
  node->attackFlags = round.hitFlags;
  node->victim      = round.victim;
  return node;
}

}  // namespace

// The attack kits from AttackAnimKits.dbc, read from the last row to the first.
void UnitCombatPresentInitialize() {
  // Starting from empty tables keeps a second call from leaking the old kits or counting each
  // frequency twice.
  UnitCombatPresentShutdown();
  // Testing before the decrement lets the unsigned index stop after row 0 and skips an empty
  // table. The row order matters, because it sets the order of the chances and so which one a
  // given draw picks.
  for (uint32_t i = g_attackAnimKitsDB.GetNumRecords(); i-- > 0;) {
    const AttackAnimKitsRec* row = g_attackAnimKitsDB.GetRecordByIndex(i);
    if (!row)
      continue;
    // The values are used below as unsigned numbers and indexes, so negative ones are refused.
    // Subclasses stop at 255 because the lookup key is a single byte of the item info.
    if (row->m_AnimFrequency < 0 || row->m_WhichHand < 0 || (uint32_t)row->m_WhichHand >= NUMHANDS ||
        row->m_AnimTypeID < 0 || row->m_ItemSubclassID < 0 || row->m_ItemSubclassID > 255) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "AttackAnimKits row %d skipped", row->m_ID);
      continue;
    }
    const AttackAnimTypesRec* type = g_attackAnimTypesDB.GetRecord(row->m_AnimTypeID);
    if ((uint32_t)row->m_ItemSubclassID >= s_kits.size())
      s_kits.resize((uint32_t)row->m_ItemSubclassID + 1, nullptr);
    ANIMKIT*& kit = s_kits[(uint32_t)row->m_ItemSubclassID];
    if (!kit)
      kit = new ANIMKIT;
    // A row with an unknown animation name is kept as -1 with its weight. When it is drawn,
    // ChooseAttackAnim falls back to the subclass's attack sequence, and the odds of the other
    // rows stay as the table gives them.
    kit->chances[row->m_WhichHand].push_back({type ? KitAnimOfName(type->m_AnimName) : -1, (uint32_t)row->m_AnimFrequency});
    kit->total[row->m_WhichHand] += (uint32_t)row->m_AnimFrequency;
  }
}

void UnitCombatPresentShutdown() {
  for (ANIMKIT* kit : s_kits)
    delete kit;
  s_kits.clear();
  s_deferredDamage.clear();
  s_deferredMisses.clear();
}

// Passing null for roll returns the draws to the seeded generator.
void UnitCombatPresentSeed(uint32_t seed, uint32_t (*roll)(uint32_t sides)) {
  s_random.Seed(seed);
  s_roll = roll;
}

// These are the reactions that SetVictimState lets run for half their length before another may
// replace them. The dead state is not among them.
bool CGUnit_C::IsHitReactionState(int32_t s) {
  return s == ANIM_STATE_WOUND || s == ANIM_STATE_CRITICALWOUND || s == ANIM_STATE_PARRY ||
         s == ANIM_STATE_DODGE || s == ANIM_STATE_BLOCK;
}

bool CGUnit_C::IsSwingState(int32_t s) {
  return s == ANIM_STATE_ATTACK_HIT || s == ANIM_STATE_ATTACK_MISS || s == ANIM_STATE_ATTACKOFF_HIT ||
         s == ANIM_STATE_ATTACKOFF_MISS;
}

// ---- a round arrives ------------------------------------------------------------------------------
void CGUnit_C::OnHitResult(const UNITCOMBATROUND* in) {
  if (!in)
    return;
  // Work on a copy, because the victim state and flags may be rewritten below while the caller's
  // round is const.
  UNITCOMBATROUND round = *in;
  m_roundFlags          = 0;
  CGUnit_C* victim      = UnitOf(round.victim);
  // A parry is shown only if the victim has a ready main-hand weapon that is also displayed, and a
  // block only if slot 1 has both an item and a display. Otherwise the round becomes a deflect,
  // which SetVictimState plays as a dodge, so no empty hand is seen parrying.
  if (victim && round.victimState == VICTIMSTATE_PARRY &&
      (!victim->GetReadyWeaponInfo(0) || !victim->GetVirtualItemDisplay(0))) {
    round.victimState = VICTIMSTATE_DEFLECT;
    round.hitFlags |= HITINFO_CONVERTED_DEFLECT;
  } else if (victim && round.victimState == VICTIMSTATE_BLOCK &&
             (!victim->GetVirtualItemInfo(1) || !victim->GetVirtualItemDisplay(1))) {
    round.victimState = VICTIMSTATE_DEFLECT;
    round.hitFlags &= ~HITINFO_CONVERTED_DEFLECT;
  }
  // A round without a swing waits as the current round until a hit event or another finish lands
  // it. There is one slot for it, so an earlier round must land first or its node and its effect
  // on the victim would be lost.
  if (round.hitFlags & HITINFO_NO_SWING) {
    if (m_currentDamageInfo)
      FinishCurrentRound();
    m_currentDamageInfo = NewRoundNode(round);
  } else {
    // Passing 0 only queues the swing; PlayQueuedCombat calls again with 1 when the node's turn
    // comes.
    PlaySwing(&round, 0);
  }
  victim = UnitOf(round.victim);   // the round may have finished a victim's last hold
  if (victim) {
    victim->m_displayFlags &= ~UNITDISP_UNHIT;
    victim->OnAttacked(round.victimState, GetGUID());
    if ((round.hitFlags & HITINFO_AFFECTS_VICTIM) && round.victimState < NUM_VICTIMSTATES &&
        s_interrupts[round.victimState])
      victim->m_displayFlags |= UNITDISP_IMPACT_PENDING;
  } else {
    m_roundFlags &= ~ROUNDFLAG_COPIED;
  }
  // A local player with no target picks up whoever attacked. The test for a nonzero victim keeps a
  // round without a victim from matching when there is no active player.
  if (round.victim && round.victim == ActivePlayer() && !CGGameUI::GetTargetGUID())
    CGGameUI::Target(GetGUID());
}

// With animate 0 the round is put on the queue, or lands at once if the unit is out of view or the
// queue refuses it. With animate 1 the swing starts, and the round lands later through
// FinishCurrentRound.
int CGUnit_C::PlaySwing(const UNITCOMBATROUND* round, int animate) {
  // An off-hand swing without damage is neither shown nor applied; the 0 tells PlayQueuedCombat to
  // recycle the node.
  if ((round->hitFlags & HITINFO_OFFHAND) && !round->totalDamage)
    return 0;
  if (!animate) {
    if (IsInView()) {
      if (QueueAnim(ANIMQUEUE_ATTACK)) {
        // The new node is expected at the tail, so walk there and fill in what QueueAnim was not
        // given.
        ANIMQUEUENODE* node = m_animQueue;
        while (node->next)
          node = node->next;
        node->round       = *round;
        node->attackFlags = round->hitFlags;
        node->victim      = round->victim;
        return 1;
      }
    }
    if (CGUnit_C* victim = UnitOf(round->victim))
      victim->ApplyRoundToVictim(round, 1);
    return 1;
  }
  CGUnit_C* victim = UnitOf(round->victim);
  if (CGUnit_C* player = UnitOf(ActivePlayer()); player && victim)
    player->NoteDeathHold(GetGUID(), "setting attacker anim", __FILE__, __LINE__);
  const bool    missed = round->hitFlags & HITINFO_MISS;
  const bool    off    = round->hitFlags & HITINFO_OFFHAND;
  const int32_t state  = missed ? (off ? ANIM_STATE_ATTACKOFF_MISS : ANIM_STATE_ATTACK_MISS)
                                : (off ? ANIM_STATE_ATTACKOFF_HIT : ANIM_STATE_ATTACK_HIT);
  // If the torso refuses the swing there will be no hit event for it, so the round lands now. The
  // result is 1 only during a spell cast, which is not a swing state, so PlayQueuedCombat recycles
  // the node either way.
  if (!RequestTorsoState(state, 0, 0)) {
    if (victim)
      victim->ApplyRoundToVictim(round, 1);
    return m_torsoState == ANIM_STATE_SPELLCAST;
  }
  // An attacker remembers one hold. Overwriting it without a release would leave the earlier
  // victim's death held back.
  if (m_meleeDeathHold) {
    if (CGUnit_C* held = UnitOf(m_meleeDeathHold))
      held->ReleaseDeathHold(GetGUID(), "melee death hold replaced", __FILE__, __LINE__);
    m_meleeDeathHold = 0;
  }
  // The hold delays the victim's death until ApplyRoundToVictim releases it. A unit hitting itself
  // takes none, since FinishCurrentRound skips the victim step for it.
  if (victim && victim != this) {
    victim->AddDeathHold(GetGUID(), "adding melee death hold", __FILE__, __LINE__);
    m_meleeDeathHold = victim->GetGUID();
  }
  PlaySoundType((round->hitFlags & HITINFO_CRITICAL) ? UNITSOUND_CRITICAL : UNITSOUND_ATTACK);
  HMODEL   model    = CharModel();
  uint32_t duration = 0;
  if (model && m_torsoAnim < NUM_OBJECTANIMATIONS && ModelGetAnimationDuration(model, m_torsoAnim, &duration) &&
      duration) {
    uint32_t r      = Roll(16);
    // The swing lasts 85 to 100 percent of the animation's own length, capped by the attack time.
    // With a duration of 1000 and r = 5 the length is 900; an attack time of 800 cuts it to 800,
    // and the speed becomes 1000 / 800 = 1.25.
    uint32_t length = (uint32_t)((double)(r + 85) * duration * 0.01);
    uint32_t limit  = UnitWord(UF_BASEATTACKTIME + (off ? 1 : 0));
    if (length > limit)
      length = limit;   // an attack time of 0 leaves the speed as it is
    // A swing played on the whole body has no track of its own at the lower spine.
    const float speed = (float)((double)duration / length);
    // Length is tested first because a zero length makes the speed a division by zero, which must
    // not reach the model.
    if (length && !ModelSetBoneSpeed(model, BONE_SPINELOW, speed, 0))
      ModelSetSpeed(model, speed, 0);
  }
  return 1;
}

// ---- animations of the armed unit ------------------------------------------------------------------
uint32_t CGUnit_C::ChooseAttackAnim(uint32_t hand) {
  // Indexed by m_weaponAttackSeq. Sequence 1 gives 19; sequence 3 holds -1 and so falls to 17 for
  // the main hand or 87 for the off hand, as does any value outside 0..4.
  static const int32_t s_attackBySeq[5] = {18, 19, 46, -1, 49};
  const uint8_t* info = GetVirtualItemInfo(hand ? 1 : 0);
  if (IsWeapon(info)) {
    int32_t kit = ChooseKitAnim(hand, info);
    if (kit >= 0 && ModelHas((uint32_t)kit))
      return (uint32_t)kit;
    const ItemSubClassRec* sub = SubclassOf(info);
    int32_t seq  = sub ? sub->m_weaponAttackSeq : -1;
    int32_t anim = seq >= 0 && seq < 5 && s_attackBySeq[seq] >= 0 ? s_attackBySeq[seq] : (hand ? 87 : 17);
    if (ModelHas((uint32_t)anim))
      return (uint32_t)anim;
    ReportOnce(UNITFAULT_ATTACK_ANIM, "missing attack animation %d (%s)", anim, GetName() ? GetName() : "");
    return ANIM_ATTACKUNARMED;
  }
  uint32_t anim = hand ? 117 : ANIM_ATTACKUNARMED;
  if (ModelHas(anim))
    return anim;
  ReportOnce(UNITFAULT_UNARMED_ANIM, "missing attack animation %u (%s)", anim, GetName() ? GetName() : "");
  return ANIM_ATTACK1H;
}

// Returns -1 when there is nothing to choose. The kits are keyed by subclass alone, so the caller
// must already know that the item is a weapon.
int32_t CGUnit_C::ChooseKitAnim(uint32_t hand, const uint8_t* info) {
  if (!info || hand >= NUMHANDS || info[1] >= s_kits.size() || !s_kits[info[1]])
    return -1;
  const ANIMKIT& kit = *s_kits[info[1]];
  // r in 0..T inclusive; a total past 32 bits cannot be drawn and is taken as none.
  if (kit.total[hand] >= 0xFFFFFFFFull)
    return -1;
  // The first entry whose running sum reaches r wins. With frequencies 30 and 70, r runs from 0 to
  // 100: 0..30 picks the first and 31..100 the second. A hand without entries draws 0, skips the
  // loop and gives -1.
  uint32_t r   = Roll((uint32_t)kit.total[hand] + 1);
  uint64_t sum = 0;
  for (const CHANCES& c : kit.chances[hand]) {
    sum += c.frequency;
    if (sum >= r)
      return c.anim;
  }
  return -1;
}

uint32_t CGUnit_C::ChooseParryAnim() {
  const uint8_t* info = GetVirtualItemInfo(0);
  if (IsWeapon(info)) {
    const ItemSubClassRec* sub = SubclassOf(info);
    // A missing subclass record counts as index 3 and so takes the idle path below.
    int32_t seq = sub ? sub->m_weaponParrySeq : 3;
    if (seq >= 0 && seq < 3)
      return (uint32_t)s_parryAnims[seq];
    // Index 3 and anything beyond it: the idle animation when the model has it, else Stand.
    uint32_t idle = StandAnim();
    return ModelHas(idle) ? idle : ANIM_STAND;
  }
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "NOWEAPONPARRY|%d|0x%016" PRIX64, (int)UnitWord(3), GetGUID());
  return ANIM_PARRYUNARMED;
}

// Returns 1 only when the ready sequence changed. The hand grips are refreshed on every call, even
// if the sequence stays the same.
int CGUnit_C::UpdateReadyAnim(int sheathed) {
  int32_t ready = READY_DEFAULT;
  if (m_displayFlags & UNITDISP_INITIALISED) {
    // Slot 2 is read only in sheath state 2 and when the caller does not ask for the sheathed
    // pose; otherwise the main hand decides.
    const uint8_t* info = GetVirtualItemInfo(!sheathed && GetSheathState() == 2 ? 2 : 0);
    ready = READY_UNARMED;
    if (IsWeapon(info)) {
      const ItemSubClassRec* sub = SubclassOf(info);
      // Without a subclass record sequence 0 is used, which gives 27, while a sequence outside the
      // table gives the unarmed pose.
      int32_t seq = sub ? sub->m_weaponReadySeq : 0;
      ready       = seq >= 0 && seq < NUM_WEAPONREADYSEQS ? (int32_t)s_readyAnims[seq] : READY_UNARMED;
    }
  }
  // The grips follow the same hands and weapon state.
  if (HMODEL model = CharModel())
    UpdateHandGrips(model);
  // This exit must stay below the grip update: a new item can share the old ready animation and
  // still need a different grip.
  if (ready == m_readySequence)
    return 0;
  m_readySequence = ready;
  // Only a unit standing in its ready pose needs a restart; otherwise just the stored sequence
  // changes.
  if (m_baseState == ANIM_STATE_ATTACK_READY)
    PlayBaseAnim(UNITPLAY_RESTART);
  return 1;
}

namespace {
// Five bones from the given one copy the lower spine's animation, which undoes a closed grip. The
// hands start at bones 8 and 13, so they cover 8..12 and 13..17.
void FollowSpine(HMODEL model, uint32_t first) {
  for (uint32_t bone = first; bone < first + 5; ++bone)
    ModelCopyBoneAnimation(model, bone, BONE_SPINELOW, 6);
}
}  // namespace

void CGUnit_C::UpdateHandGrips(HMODEL model) {
  // The temporary character model gets the same grips, but only when the call is for the unit's
  // own model.
  HMODEL models[2] = {model, model == m_model ? m_tempCharModel : nullptr};
  auto grip = [&](uint32_t first, const uint8_t* info) {
    const ItemSubClassRec* sub = SubclassOf(info);
    // A hand closes only around an item whose subclass has the grip flag, and not while mounted.
    bool closed = info && !(m_displayFlags & UNITDISP_MOUNTED) && sub && (sub->m_flags & SUBCLASSFLAG_GRIPS);
    for (HMODEL m : models) {
      if (!m)
        continue;
      if (!closed) {
        FollowSpine(m, first);
        continue;
      }
      for (uint32_t bone = first; bone < first + 5; ++bone)
        ModelSetBoneAnimation(m, ANIM_HANDSCLOSED, bone, 4);
    }
  };
  if (!(m_displayFlags & UNITDISP_INITIALISED)) {
    for (HMODEL m : models)
      if (m) {
        FollowSpine(m, 8);
        FollowSpine(m, 13);
      }
    return;
  }
  if (GetSheathState() == 2) {
    const uint8_t* info = GetVirtualItemInfo(2);
    // With no item in slot 2 both hands keep the grip they had.
    if (!info)
      return;
    // Only the hand that holds the slot 2 item is updated: bones from 8, as for the main hand, for
    // this inventory type, and from 13 for the others.
    grip(info[3] == INVTYPE_RANGEDRIGHT ? 8 : 13, info);
    return;
  }
  grip(8, GetVirtualItemInfo(0));
  grip(13, GetVirtualItemInfo(1));
}

const uint8_t* CGUnit_C::GetReadyWeaponInfo(uint32_t hand) {
  const uint8_t* info = GetVirtualItemInfo(hand ? 1 : 0);
  return IsWeaponReady(hand ? 1 : 0) && IsWeapon(info) ? info : nullptr;
}

// A main-hand item that is neither class 0 nor a weapon is passed over for the off hand. The
// result may be null, class 0 or armor, so callers still have to test for a weapon.
const uint8_t* CGUnit_C::GetSwingItemInfo(int offHand) {
  if (!offHand) {
    const uint8_t* main = GetVirtualItemInfo(0);
    if (!main || main[0] == 0 || IsWeapon(main))
      return main;
  }
  const uint8_t* off = GetVirtualItemInfo(1);
  return off && (off[0] == ITEMCLASS_WEAPON || off[0] == ITEMCLASS_ARMOR) ? off : nullptr;
}

// Reason 6 stands only with a ready main-hand weapon and reason 7 only with displayed armor in
// slot 1; without them both become 9. Other reasons pass through unchanged.
uint32_t CGUnit_C::AdjustMissReason(uint32_t reason) {
  if (reason == 6 && !GetReadyWeaponInfo(0))
    return 9;
  if (reason == 7) {
    const uint8_t* off = GetVirtualItemInfo(1);
    if (!off || off[0] != ITEMCLASS_ARMOR || !GetVirtualItemDisplay(1))
      return 9;
  }
  return reason;
}

void CGUnit_C::RefreshWeaponReadyAnim(const uint8_t* info) {
  if (!IsWeapon(info))
    return;
  UpdateReadyAnim(0);
  // UpdateReadyAnim restarts only the base state, and only on a change, so a torso in the ready
  // pose is handled here.
  if (m_torsoState == ANIM_STATE_ATTACK_READY)
    PlayBaseAnim(0);
}

// ---- the swing's events ------------------------------------------------------------------------------
void CGUnit_C::OnCombatEvent(const char* name, const C3Vector& position) {
  // The length test also makes the reads of name[3] below valid.
  if (!name || strlen(name) < 4)
    return;
  // Null when the event comes from an animation that carries no round, so each branch has to check
  // it.
  const UNITCOMBATROUND* round = m_currentDamageInfo ? &m_currentDamageInfo->round : nullptr;
  if ((strncmp(name, "$AH", 3) == 0 && name[3] >= '0' && name[3] <= '3') || strncmp(name, "$CAH", 4) == 0) {
    // Only $AH0 to $AH3 carry a digit that selects the sound; $CAH has a letter there and goes
    // straight to landing the round. The sound entry comes from the attacker but plays on the
    // victim, at its position.
    if (name[1] == 'A' && round)
      if (CGUnit_C* victim = UnitOf(round->victim); victim && m_soundData) {
        int32_t entry = GetAttackHitSound((uint32_t)(name[3] - '0'));
        if (entry) {
          C3Vector at;
          victim->GetPosition(&at);
          victim->PlaySoundAt(entry, at);
        }
      }
    if (m_torsoState == ANIM_STATE_SPELLCAST)
      ReleasePendingSpell(&position);
    if (CGUnit_C* player = UnitOf(ActivePlayer()))
      player->NoteDeathHold(GetGUID(), "attackHit event found", __FILE__, __LINE__);
    // The blow lands here: the victim's reaction, the sounds and the release of the death hold
    // follow from this call.
    FinishCurrentRound();
    return;
  }
  if (strncmp(name, "$DTH", 4) == 0) {
    PlayDeathThud();
    ShakeCamera();
    return;
  }
  if (strncmp(name, "$CPP", 4) == 0) {
    // This event starts an avoiding reaction before the hit event, so that the victim is already
    // moving when the blow arrives.
    if (!round || !(round->hitFlags & HITINFO_AFFECTS_VICTIM))
      return;
    uint32_t s = round->victimState;
    if (s != VICTIMSTATE_DODGE && s != VICTIMSTATE_PARRY && s != VICTIMSTATE_EVADE && s != VICTIMSTATE_DEFLECT)
      return;
    CGUnit_C* victim = UnitOf(round->victim);
    if (!victim)
      return;
    victim->SetVictimState(s, round->hitFlags & HITINFO_MOD4, round->hitFlags & HITINFO_CRITICAL, round->reaction, 0);
    // Clearing the flag keeps ApplyRoundToVictim from starting the same reaction again at the hit
    // event; its sounds and combat text still follow.
    m_currentDamageInfo->round.hitFlags &= ~HITINFO_AFFECTS_VICTIM;
    return;
  }
  if (strncmp(name, "$BWP", 4) == 0) {
    m_displayFlags = (m_displayFlags & ~UNITDISP_RANGED_AT_REST) | UNITDISP_BOW_DRAWN;
    OnShotReleased();
    return;
  }
  if (strncmp(name, "$CSS", 4) == 0) {
    // Without a round the swing counts as a main-hand one, neither critical nor missed.
    bool           off  = round && (round->hitFlags & HITINFO_OFFHAND);
    const uint8_t* info = GetSwingItemInfo(off);
    uint32_t       type = !IsWeapon(info) ? 0 : (info[1] == 1 || info[1] == 5 || info[1] == 8 || info[1] == 6) ? 2 : 1;
    SoundInterfacePlaySwingSound(type, round && (round->hitFlags & HITINFO_CRITICAL), position,
                                 round && (round->hitFlags & HITINFO_MISS));
  }
}

void CGUnit_C::OnAttackAnimEnd() {
  if (GetGUID() != ActivePlayer())
    if (CGUnit_C* player = UnitOf(ActivePlayer()))
      player->NoteDeathHold(GetGUID(), "attack anim ends", __FILE__, __LINE__);
  // Catches a swing whose animation ended without a hit event. If the event did come, the current
  // round is already null and this does nothing.
  FinishCurrentRound();
  UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
}

// The end of a combat animation: a swing's ends its round, a reaction's gives the torso back.
void CGUnit_C::OnCombatAnimFinished(uint32_t) {
  if (IsSwingState(m_torsoState))
    OnAttackAnimEnd();
  else
    UpdateTorsoFromKits(UPDATE_TORSO_FORCED);
}

// A swing cut short by another torso or base animation lands at once.
void CGUnit_C::EndCombatPresentation() {
  // Rounds without a swing are left waiting, because the torso animation being cut short is not
  // theirs.
  if (m_currentDamageInfo && !(m_currentDamageInfo->round.hitFlags & HITINFO_NO_SWING) && IsSwingState(m_torsoState))
    FinishCurrentRound();
}

void CGUnit_C::FinishCurrentRound() {
  ANIMQUEUENODE* node = m_currentDamageInfo;
  if (!node)
    return;
  // The slot is cleared before anything is applied, so a nested call, for example through OnDeath,
  // finds no round and cannot apply or free this one twice.
  m_currentDamageInfo = nullptr;
  const UNITCOMBATROUND& round = node->round;
  // A unit that hit itself has no victim step.
  CGUnit_C* victim = UnitOf(round.victim);
  if (victim && victim != this)
    victim->ApplyRoundToVictim(&round, 1);
  else if (m_meleeDeathHold) {
    // ApplyRoundToVictim, which normally releases the hold, does not run on this path, so it is
    // released here or the death would stay held.
    if (CGUnit_C* held = UnitOf(m_meleeDeathHold))
      held->ReleaseDeathHold(GetGUID(), "round without victim", __FILE__, __LINE__);
    m_meleeDeathHold = 0;
  }
  // Damage and misses deferred for the player are shown when the round without a swing lands. The
  // type check must precede the cast.
  if ((round.hitFlags & HITINFO_NO_SWING) && GetGUID() == ActivePlayer() && IsA(TYPE_PLAYER))
    static_cast<CGPlayer_C*>(this)->FlushDeferredCombat();
  // Last, because round refers into the node.
  UnitAnimQueuePool().PutData(node);
}

// ---- the victim's side ------------------------------------------------------------------------------
void CGUnit_C::ApplyRoundToVictim(const UNITCOMBATROUND* round, int playReaction) {
  CGUnit_C* attacker = UnitOf(round->attacker);
  // The release comes before the reaction because SetVictimState shows a death only when no holds
  // remain. Comparing GUIDs means a round that took no hold on this unit releases none.
  if (!(round->hitFlags & HITINFO_NO_SWING) && attacker && attacker->m_meleeDeathHold == GetGUID()) {
    attacker->m_meleeDeathHold = 0;
    ReleaseDeathHold(attacker->GetGUID(), "melee round applied", __FILE__, __LINE__);
  }
  const uint32_t state    = round->victimState;
  // A state outside the table gets no reaction, since SetVictimState and its lookup need a valid
  // index.
  const bool     shown    = state < NUM_VICTIMSTATES;
  const bool     critical = round->hitFlags & HITINFO_CRITICAL;
  const bool     off      = round->hitFlags & HITINFO_OFFHAND;
  C3Vector at;
  GetPosition(&at);
  UNITSOUNDROUND sound = {round->attacker, off ? 1u : 0u, critical};
  if (state == VICTIMSTATE_PARRY)
    PlayParrySound(0, &sound, at);
  else if (state == VICTIMSTATE_BLOCK)
    PlayParrySound(1, &sound, at);
  else if (state == VICTIMSTATE_IMMUNE)
    SoundInterfacePlayImmuneSound(at);
  if (shown && (round->hitFlags & HITINFO_AFFECTS_VICTIM)) {
    if (playReaction)
      SetVictimState(state, round->hitFlags & HITINFO_MOD4, round->hitFlags & HITINFO_CRITICAL, round->reaction, 0);
    if (round->totalDamage && (state == VICTIMSTATE_WOUND || state == VICTIMSTATE_INTERRUPT)) {
      const UnitBloodRec* blood = BloodRecord();
      bool  front = true;
      if (attacker) {
        C3Vector from;
        attacker->GetPosition(&from);
        float facing = GetFacing();
        // The sign of the dot product between the facing direction and the line to the attacker
        // tells front from behind. Facing 0 with the attacker 3 units along +x gives 3, the front;
        // at -3 it is behind. Without an attacker the front is assumed.
        front = std::cos(facing) * (from.x - at.x) + std::sin(facing) * (from.y - at.y) >= 0.0f;
      }
      uint32_t variant = (round->hitFlags & HITINFO_IMPACT_VARIANT) ? 1 : 0;
      int32_t  effect  = blood ? (front ? blood->m_HitEffect[variant] : blood->m_HitEffectBehind[variant]) : 0;
      const SpellVisualEffectNameRec* row = effect ? g_spellVisualEffectNameDB.GetRecord(effect) : nullptr;
      if (row && row->m_Column2 >= 0 && row->m_Column2 <= 42)
        UnitEffectPlaySlot((uint32_t)row->m_Column2, nullptr, GetGUID(), GetFacing(), 1.0f, 0);
    }
  }
  // OnHitResult cleared this flag on arrival. The first round to land sets it again, and a unit
  // that is already dead then gets its base animation refreshed.
  if (!(m_displayFlags & UNITDISP_UNHIT)) {
    m_displayFlags |= UNITDISP_UNHIT;
    if (IsDead())
      PlayBaseAnim(0);
  }
  if (m_displayFlags & UNITDISP_IMPACT_PENDING) {
    // A pending hit sound takes precedence over the deflect sound, and that over the ordinary
    // impact. Setting it to -1 keeps it from playing again.
    if (m_pendingHitSound > 0) {
      PlaySoundAt(m_pendingHitSound, m_pendingHitSoundPosition);
      m_pendingHitSound = -1;
    } else if (state == VICTIMSTATE_DEFLECT) {
      SoundInterfacePlayDeflectSound(at);
    } else {
      PlayImpactSound(round->attacker, off ? 1 : 0, critical);
    }
    m_displayFlags &= ~UNITDISP_IMPACT_PENDING;
  }
  if (round->spell) {
    SpellVisualRec visual;
    if (GetSpellVisual(g_spellDB.GetRecord((int32_t)round->spell), &visual))
      if (const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord(visual.m_Kit[2]))
        PlayImpactKit(round->spell, kit);
  }
  if (!(round->hitFlags & HITINFO_NO_SWING))
    CGGameUI::OnUnitCombat(GetGUID(), state, round->hitFlags, round->totalDamage);
  // A level-up held on the attacker moves to pending once its round has landed.
  if (attacker && (attacker->m_animFlags & UNITANIM_LEVELUP_HELD))
    attacker->m_animFlags = (attacker->m_animFlags & ~UNITANIM_LEVELUP_HELD) | UNITANIM_LEVELUP_PENDING;
  // Rounds without a swing are left out, since their numbers come from the deferred lists. The
  // nonzero test stops an absent attacker from matching an absent player.
  if (!(round->hitFlags & HITINFO_NO_SWING) && round->attacker == ActivePlayer() && round->attacker)
    ShowRoundText(round);
}

// Floating combat text of the local player's own round on this victim.
void CGUnit_C::ShowRoundText(const UNITCOMBATROUND* round) {
  const uint32_t state = round->victimState;
  if (state >= NUM_VICTIMSTATES)
    return;
  // Indexed by victim state. A value of 0 or more is the miss text to show, while -1 goes on to
  // the damage text below.
  static const int32_t s_kinds[NUM_VICTIMSTATES] = {-1, -1, 1, 2, -1, 3, 0, 5, 4};
  if (s_kinds[state] >= 0) {
    AddMissText((uint32_t)s_kinds[state]);
    return;
  }
  if (round->totalDamage) {
    AddDamageText((int32_t)round->totalDamage, (round->hitFlags & HITINFO_CRITICAL) != 0,
                  !(round->hitFlags & HITINFO_NO_SWING));
    return;
  }
  // A round without damage shows no text if the unit hit itself or the flag forbids it.
  if (round->attacker == round->victim || (round->hitFlags & HITINFO_NO_MISS_TEXT))
    return;
  AddMissText((round->hitFlags & HITINFO_ABSORBED) ? 9 : 7);
}

// Unforced calls decide whether to play now, queue or drop the reaction. PlayQueuedCombat passes
// forced for a queued one, which skips that choice and plays it.
void CGUnit_C::SetVictimState(uint32_t state, uint32_t mod4, uint32_t critical, uint32_t value, int forced) {
  // The state indexes s_interrupts below, so a value outside the table must stop here.
  if (!YASSERTTEXT(state < NUM_VICTIMSTATES, "state < NUM_VICTIMSTATES"))
    return;
  if (!forced) {
    bool reacting = IsHitReactionState(m_torsoState);
    if (reacting && (state == VICTIMSTATE_WOUND || state == VICTIMSTATE_DODGE || state == VICTIMSTATE_PARRY ||
                     state == VICTIMSTATE_BLOCK)) {
      // A new reaction replaces the current one only after more than half of it has run. For a
      // duration of 600, at 200 past is -100 and the new one is dropped; at 350 it is 50 and it
      // plays. The unsigned subtraction stays correct when the clock wraps.
      int64_t past = (int64_t)(uint32_t)(OsGetAsyncTimeMs() - m_woundStart) - m_currentWoundAnimDuration / 2;
      if (!m_currentWoundAnimDuration || past <= 0)
        return;
    } else if (m_torsoState != ANIM_STATE_SPELLPRECAST && m_torsoState != ANIM_STATE_SPELLCAST) {
      // Outside the spell states the reaction waits its turn in the queue, or is dropped for a
      // unit out of view. During a precast or cast it skips the queue and plays below.
      if (!IsInView() || !QueueAnim(ANIMQUEUE_WOUND))
        return;
      ANIMQUEUENODE* node = m_animQueue;
      while (node->next)
        node = node->next;
      node->woundState    = state;
      node->woundMod4     = mod4;
      node->woundCritical = critical;
      node->woundValue    = value;
      return;
    }
  }
  int32_t reaction = ANIM_STATE_NONE;
  switch (state) {
    case VICTIMSTATE_WOUND: case VICTIMSTATE_INTERRUPT:
      reaction = critical ? ANIM_STATE_CRITICALWOUND : ANIM_STATE_WOUND;
      PlaySoundType(critical ? UNITSOUND_CRITICALWOUND : UNITSOUND_WOUND);
      break;
    case VICTIMSTATE_PARRY: reaction = ANIM_STATE_PARRY; break;
    case VICTIMSTATE_BLOCK: reaction = ANIM_STATE_BLOCK; break;
    case VICTIMSTATE_DODGE: case VICTIMSTATE_EVADE: case VICTIMSTATE_DEFLECT: reaction = ANIM_STATE_DODGE; break;
    default: break;
  }
  if (s_interrupts[state])
    SetPrecastVisual(0);
  // The death replaces the reaction only when the round asks for it, the unit is dead and no
  // attacker still holds it. While another swing's hold remains, the ordinary reaction plays and
  // the death waits.
  if (mod4 && IsDead() && !m_deathHoldCount) {
    if (!(m_animFlags & UNITANIM_DEAD))
      OnDeath();
    if (s_interrupts[state])
      PlaySoundType(UNITSOUND_DEATH);
    reaction = ANIM_STATE_DEAD;
  } else if (reaction == ANIM_STATE_NONE) {
    m_displayFlags |= UNITDISP_UNHIT;
    PlayBaseAnim(0);
    return;
  }
  if (m_torsoState == ANIM_STATE_SPELLPRECAST)
    SetCastAnimation(-1);
  RequestTorsoState(reaction, value, TORSO_SPEED_UP_ONLY);
}

void CGUnit_C::OnDeath() {
  ShowKillCredit();
  ShowPendingExperience();
  m_pendingExperience = 0;
  // The caller must have seen the last hold go and the death flag still clear, so that a death is
  // presented once.
  YASSERTTEXT(!m_deathHoldCount, "!m_deathHolds");
  YASSERTTEXT(!(m_animFlags & UNITANIM_DEAD), "!IsDeathFlagSet()");
  // Set before the rounds below are finished, so that a nested SetVictimState does not start this
  // death again.
  m_animFlags |= UNITANIM_DEAD;
  // The dying unit's own blow still lands, which also releases any hold on its victim.
  FinishCurrentRound();
  // The loop ends only because ResolveQueuedAnim takes the head off the queue. Queued attacks land
  // on their victims through ResolveQueuedCombat, while queued wounds have no effect there.
  while (m_animQueue)
    ResolveQueuedAnim(m_animQueue, 0);
  PlaySoundType(UNITSOUND_DEATH);
  PlayBaseAnim(0);
}

// ---- the queue's attack and wound nodes ------------------------------------------------------------
// A played attack node becomes the current round; a resolved one lands at once.
void CGUnit_C::PlayQueuedCombat(ANIMQUEUENODE* node) {
  if (node->type == ANIMQUEUE_WOUND) {
    // An unknown state is replaced by 0, so the assertion in SetVictimState is not reached with
    // it.
    SetVictimState(node->woundState < NUM_VICTIMSTATES ? node->woundState : 0, node->woundMod4, node->woundCritical,
                   node->woundValue, 1);
    UnitAnimQueuePool().PutData(node);
    return;
  }
  // The slot holds one round, so the previous one lands before the new swing starts.
  if (m_currentDamageInfo)
    FinishCurrentRound();
  UNITCOMBATROUND round = node->round;
  // Both tests are needed, since PlaySwing can also return 1 while the torso is casting. On
  // success the node passes to m_currentDamageInfo and must not be recycled here.
  if (PlaySwing(&round, 1) && IsSwingState(m_torsoState)) {
    m_currentDamageInfo = node;
    return;
  }
  // Nothing is lost with the node: its round has already landed inside PlaySwing or was an
  // off-hand swing without damage.
  UnitAnimQueuePool().PutData(node);
}

// Lands an attack that will not be animated; a wound node is ignored. The node is not returned to
// the pool here.
void CGUnit_C::ResolveQueuedCombat(ANIMQUEUENODE* node) {
  if (node->type == ANIMQUEUE_ATTACK)
    if (CGUnit_C* victim = UnitOf(node->round.victim); victim && victim != this)
      victim->ApplyRoundToVictim(&node->round, 1);
}

// ---- the active player's deferred feedback ----------------------------------------------------------
void CGPlayer_C::AddDeferredDamage(int32_t amount, uint32_t flags, int own, uint64_t victim) {
  s_deferredDamage.push_back({flags, amount, own, victim});
}

void CGPlayer_C::AddDeferredSpellMiss(uint32_t reason, uint32_t spell, uint64_t target) {
  s_deferredMisses.push_back({target, reason, spell});
}

uint32_t CGPlayer_C::DeferredCombatCount() const {
  return (uint32_t)(s_deferredDamage.size() + s_deferredMisses.size());
}

void CGPlayer_C::FlushDeferredCombat() {
  std::vector<DEFERREDDAMAGE>    damage;
  std::vector<DEFERREDSPELLMISS> misses;
  // The lists are emptied before anything is shown, so an entry added meanwhile waits for the next
  // flush and cannot disturb the loops. Damage is shown before misses, whatever order they arrived
  // in.
  damage.swap(s_deferredDamage);
  misses.swap(s_deferredMisses);
  for (const DEFERREDDAMAGE& d : damage) {
    CGUnit_C* unit = UnitOf(d.unit);
    // The unit may have gone since the entry was stored; its feedback is then dropped.
    if (!unit)
      continue;
    // Absorbed takes precedence over the amount, and an amount of 0 without that flag shows
    // nothing.
    if (d.flags & 0x2)
      unit->AddMissText(9);
    else if (d.amount)
      unit->AddDamageText(d.amount, (d.flags & 0x1) != 0, d.own);
  }
  for (const DEFERREDSPELLMISS& m : misses)
    if (CGUnit_C* unit = UnitOf(m.unit))
      unit->ShowMissText(m.reason);
}
