// CGUnit_C: how one unit stands towards another. Reactions are 1 hostile, 3 neutral, 5 friendly,
// or the local player's reputation rank 0..6 where reputation decides (1 or less hostile, 4 or
// more friendly). The rules are pure queries over both units' fields, the faction tables, the
// local player's reputation and party, and the duel fields; missing records fall to defaults.
#include "Object/ObjectClient/UnitInt.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGReputationInfo.h"
#include "YErr.h"

namespace {

constexpr int      REACTION_HOSTILE  = 1;
constexpr int      REACTION_NEUTRAL  = 3;
constexpr int      REACTION_FRIENDLY = 5;
constexpr int32_t  MAX_REPUTATION_FACTIONS = 64;

// Indexed by reaction 0..6 as opaque ARGB: 0 and 1 red, 2 orange, 3 yellow, 4 to 6 green, so the
// fixed reactions 1, 3 and 5 share one scale with the reputation ranks.
const uint32_t s_reactionColors[7] = {0xFFFF0000, 0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};

bool IsPvP(const CGUnit_C* u) { return u->GetUnitFlags() & UNIT_FLAG_PVP; }
bool IsPlayer(const CGUnit_C* u) { return u && u->IsA(TYPE_PLAYER); }

CGUnit_C* UnitByGUID(uint64_t guid) {
  CGObject_C* object = ClntObjMgrGetObjectPtr(guid);
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// The charmer, else the creator, else the unit itself; null when the GUID names no known unit.
uint64_t ControllerGUID(const CGUnit_C* u) {
  uint64_t guid = u->UnitGUID(UF_CHARMEDBY);
  return guid ? guid : u->UnitGUID(UF_CREATEDBY);
}

// Follows a single link: a unit controlled by another controlled unit yields that unit, not the
// one above it. Callers must accept null, which IsPlayer and IsLocalPlayer answer with false.
CGUnit_C* Controller(CGUnit_C* u) {
  uint64_t guid = ControllerGUID(u);
  return guid ? UnitByGUID(guid) : u;
}

const FactionTemplateRec* EffectiveTemplate(CGUnit_C* u) {
  return g_factionTemplateDB.GetRecord(CGUnit_C::GetFactionTemplate(u));
}

// An index of 64 or more would overrun the reputation list: reported, and no reputation faction.
const FactionRec* ReputationFaction(int32_t factionId) {
  const FactionRec* faction = g_factionDB.GetRecord(factionId);
  // A negative index marks a faction without reputation, so callers go on to the plain faction
  // rules.
  if (!faction || faction->m_reputationIndex < 0)
    return nullptr;
  if (faction->m_reputationIndex >= MAX_REPUTATION_FACTIONS) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "rec->m_reputationIndex < MAX_REPUTATION_FACTIONS (%d)",
                       faction->m_ID);
    return nullptr;
  }
  return faction;
}

bool IsLocalPlayer(const CGUnit_C* u) { return u && u->GetGUID() == ClntObjMgrGetActivePlayer(); }
bool IsLocalOrParty(const CGUnit_C* u) {
  return u && (IsLocalPlayer(u) || CGGameUI::IsPlayerOrPartyMember(u->GetGUID()));
}

uint32_t DuelTeam(const CGUnit_C* p) { return p->m_data[PLAYER_FIELD_DUEL_TEAM]; }
uint64_t DuelArbiter(const CGUnit_C* p) {
  return (uint64_t)p->m_data[PLAYER_FIELD_DUEL_ARBITER + 1] << 32 | p->m_data[PLAYER_FIELD_DUEL_ARBITER];
}

// Both controllers players, at least one duelling.
bool InDuel(CGUnit_C* s, CGUnit_C* t) {
  return IsPlayer(s) && IsPlayer(t) && (DuelTeam(s) || DuelTeam(t));
}

const MapRec* CurrentMap() {
  CGObject_C* active = ClntObjMgrGetObjectPtr(ClntObjMgrGetActivePlayer());
  uint32_t    mapId  = active && active->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(active)->GetMapID()
                                                          : ClntObjMgrGetMapID();
  return g_mapDB.GetRecord((int32_t)mapId);
}

bool InList(const int32_t* list, int32_t faction) {
  // The list holds at most four factions and ends at the first zero: {14, 0, 7, 0} matches 14 but
  // not 7.
  for (int i = 0; i < 4 && list[i]; ++i)
    if (list[i] == faction)
      return true;
  return false;
}

// Steps 2.1 to 2.5 of the player-versus-player branch; 0 when the map sends the rules on.
int PvPReaction(CGUnit_C* a, CGUnit_C* b) {
  CGUnit_C* s = Controller(a);
  CGUnit_C* t = Controller(b);
  // Also catches a controller that is not known here, as IsPlayer is false for null. The duel and
  // byte fields below are read from players alone.
  if (!IsPlayer(s) || !IsPlayer(t))
    return REACTION_FRIENDLY;
  // Two duellists under one arbiter are judged by team before party or map: teams 1 and 2 give 1,
  // teams 1 and 1 give 5.
  if (DuelTeam(s) && DuelTeam(t) && DuelArbiter(s) == DuelArbiter(t))
    return DuelTeam(s) == DuelTeam(t) ? REACTION_FRIENDLY : REACTION_HOSTILE;
  if ((IsLocalPlayer(s) && IsLocalOrParty(t)) || (IsLocalPlayer(t) && IsLocalOrParty(s)))
    return REACTION_FRIENDLY;
  // Both sides need bit 0 to be hostile. The party test stands above, so the local player's party
  // stays friendly even with the bit set.
  if ((s->m_data[PLAYER_FIELD_BYTES_2] & 1) && (t->m_data[PLAYER_FIELD_BYTES_2] & 1))
    return REACTION_HOSTILE;
  const MapRec* map = CurrentMap();
  if (!map || map->m_MapType == 0)
    return REACTION_FRIENDLY;
  // Map type 1 yields 0, which GetReaction takes as no answer and goes on to the faction rules;
  // higher types are hostile outright.
  return map->m_MapType > 1 ? REACTION_HOSTILE : 0;
}

}  // namespace

int CGUnit_C::GetFactionTemplate(CGUnit_C* unit) {
  uint64_t guid = ControllerGUID(unit);
  if (guid)
    if (CGUnit_C* controller = UnitByGUID(guid))
      return (int32_t)controller->UnitWord(UF_FACTIONTEMPLATE);
  return (int32_t)unit->UnitWord(UF_FACTIONTEMPLATE);
}

// Gives a's view of b, which can differ from b's view of a, so callers that need both ask twice.
// The PvP rules come first, then the local player's war setting, then the faction templates.
int CGUnit_C::GetReaction(CGUnit_C* a, CGUnit_C* b) {
  if (a == b)
    return REACTION_FRIENDLY;
  if (IsPvP(a) && IsPvP(b))
    if (int reaction = PvPReaction(a, b))
      return reaction;
  if (IsPvP(a)) {
    const FactionTemplateRec* q = EffectiveTemplate(b);
    const FactionRec*         f = q ? ReputationFaction(q->m_Faction) : nullptr;
    CGUnit_C*                 s = Controller(a);
    // For a unit the local player controls, the at-war setting with b's faction replaces the
    // standing, so a disliked faction still reads 5 while war is off.
    if (f && IsLocalPlayer(s))
      return CGReputationInfo::IsAtWar(f) ? REACTION_HOSTILE : REACTION_FRIENDLY;
  }
  return GetReactionByTemplate((uint32_t)GetFactionTemplate(a), b);
}

// Enmity is read from the template's side only; friendship from both.
int CGUnit_C::GetReactionByTemplate(uint32_t factionTemplate, CGUnit_C* b) {
  const FactionTemplateRec* p = g_factionTemplateDB.GetRecord((int32_t)factionTemplate);
  const FactionTemplateRec* q = EffectiveTemplate(b);
  if (!p || !q)
    return REACTION_NEUTRAL;
  // The standing, 0 to 6, is returned as it is and skips the group masks and lists below.
  if (const FactionRec* f = ReputationFaction(p->m_Faction))
    if (IsLocalPlayer(Controller(b)))
      return CGReputationInfo::GetStandingLevel(f);
  // Hostility is tested before friendship, so a faction named as both is hostile. If p's enemy
  // mask is 4 and q's group is 4, p sees q as 1; the reverse query falls to 3 when q does not name
  // p as an enemy and neither names the other as a friend.
  if ((q->m_FactionGroup & p->m_EnemyGroup) || InList(p->m_Enemies, q->m_Faction))
    return REACTION_HOSTILE;
  if ((q->m_FactionGroup & p->m_FriendGroup) || InList(p->m_Friend, q->m_Faction))
    return REACTION_FRIENDLY;
  if ((p->m_FactionGroup & q->m_FriendGroup) || InList(q->m_Friend, p->m_Faction))
    return REACTION_FRIENDLY;
  return REACTION_NEUTRAL;
}

bool CGUnit_C::CanAssist(CGUnit_C* a, CGUnit_C* b) {
  if (GetReaction(a, b) <= REACTION_HOSTILE)
    return false;
  if (!IsPvP(a))
    return true;
  if (!IsPvP(b)) {
    const MapRec* map = CurrentMap();
    return map && map->m_MapType != 0;
  }
  CGUnit_C* s = Controller(a);
  CGUnit_C* t = Controller(b);
  if (InDuel(s, t))
    return DuelArbiter(s) == DuelArbiter(t) && DuelTeam(s) == DuelTeam(t);
  // The templates are asked again because PvPReaction can return 5 for two players whose factions
  // are enemies.
  return GetReactionByTemplate((uint32_t)GetFactionTemplate(a), b) >= REACTION_NEUTRAL;
}

bool CGUnit_C::CanAttack(CGUnit_C* a, CGUnit_C* b) {
  uint32_t fa = a->GetUnitFlags(), fb = b->GetUnitFlags();
  bool     pa = fa & UNIT_FLAG_PVP, pb = fb & UNIT_FLAG_PVP;
  // Each flag shuts out one kind of opponent and is checked on both units: a flag on a also stops
  // a from attacking that kind of b.
  if ((pa && (fb & UNIT_FLAG_NOT_ATTACKABLE_PVP)) || (!pa && (fb & UNIT_FLAG_NOT_ATTACKABLE_NONPVP)) ||
      ((fa & UNIT_FLAG_NOT_ATTACKABLE_PVP) && pb) || ((fa & UNIT_FLAG_NOT_ATTACKABLE_NONPVP) && !pb))
    return false;
  if (pa && pb) {
    CGUnit_C* s = Controller(a);
    CGUnit_C* t = Controller(b);
    if (InDuel(s, t))
      return DuelArbiter(s) == DuelArbiter(t) && DuelTeam(s) != DuelTeam(t);
  }
  // Neutral 3 can be attacked. A non-PvP a is refused when both views are at least 4, so 5 one way
  // and 3 back still allows the attack; a PvP a is refused on its own view of 5.
  return !(GetReaction(a, b) >= 4 && (pa || GetReaction(b, a) >= 4));
}

bool CGUnit_C::CanHelpPvP(CGUnit_C* a, CGUnit_C* b) {
  if (a == b)
    return true;
  if (!IsPvP(a) || !IsPvP(b))
    return false;
  CGUnit_C* s = Controller(a);
  CGUnit_C* t = Controller(b);
  if (!IsPlayer(s) || !IsPlayer(t))
    return true;
  // Party membership is known relative to the local player, so from here one controller must be
  // that player and the other in the party; two strangers get false.
  if (IsLocalPlayer(s) && IsLocalOrParty(t))
    return true;
  if (!IsLocalPlayer(t))
    return false;
  return IsLocalOrParty(s);
}

bool CGUnit_C::IsSameFactionGroup(CGUnit_C* a, CGUnit_C* b) {
  if (a == b)
    return false;
  const FactionTemplateRec* p = EffectiveTemplate(a);
  const FactionTemplateRec* q = EffectiveTemplate(b);
  // The group masks must be equal, not merely overlap: 3 and 1 do not match.
  return p && q && p->m_FactionGroup == q->m_FactionGroup;
}

bool CGUnit_C::IsInteractiveNPC(CGUnit_C* npc, CGUnit_C* other) {
  // The second byte of UF_BYTES_1 must be nonzero, and both views must reach 3 because a reaction
  // need not be mutual.
  return ((npc->UnitWord(UF_BYTES_1) >> 8) & 0xFF) && GetReaction(npc, other) >= REACTION_NEUTRAL &&
         GetReaction(other, npc) >= REACTION_NEUTRAL;
}

int CGUnit_C::GetReactionColor(NQuillan::CImVector* out) {
  CGUnit_C* player = UnitByGUID(ClntObjMgrGetActivePlayer());
  if (!out)
    return 1;
  if (!player) {
    *out = NQuillan::CImVector(s_reactionColors[REACTION_NEUTRAL]);
    return 1;
  }
  int reaction = GetReaction(this, player);
  // Uncharmed players who are not hostile leave the table for blue; the lighter shade marks party
  // members other than the local player.
  if (IsA(TYPE_PLAYER) && !UnitGUID(UF_CHARMEDBY) && reaction > REACTION_HOSTILE) {
    uint32_t blue = IsLocalPlayer(this) || !CGGameUI::IsPlayerOrPartyMember(GetGUID()) ? 0xFF6060FF : 0xFFAAAAFF;
    *out          = m_pulse ? s_pulseColor : NQuillan::CImVector(blue);
    return 1;
  }
  reaction = reaction < 0 ? 0 : reaction > 6 ? 6 : reaction;
  *out     = m_pulse ? s_pulseColor : NQuillan::CImVector(s_reactionColors[reaction]);
  return 1;
}
