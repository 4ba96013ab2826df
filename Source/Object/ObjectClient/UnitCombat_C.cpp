// The combat messages: the handler table, the record readers and the unit's melee slots. Every
// record is read whole and checked before anything of it is applied; a short body or a zero GUID
// where one must be set refuses the record ("COMBATMSGERROR|id|field") and skips the rest.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/UnitCombat.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Base/CDataStore.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "YErr.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr uint32_t MSG_COMBAT_WARNING_CATEGORY = 16;

// Message ids.
constexpr uint32_t SMSG_ATTACKROUND_LOG   = 28;
constexpr uint32_t SMSG_SPELLDAMAGE_LOG   = 29;
constexpr uint32_t SMSG_SPELLDEBUG_LOG    = 30;
constexpr uint32_t SMSG_COMBAT_OLD        = 31;
constexpr uint32_t CMSG_ATTACKSWING       = 308;
constexpr uint32_t CMSG_ATTACKSTOP        = 309;
constexpr uint32_t SMSG_ATTACKSTART       = 310;
constexpr uint32_t SMSG_ATTACKSTOP        = 311;
constexpr uint32_t SMSG_NOTINRANGE        = 312;
constexpr uint32_t SMSG_BADFACING         = 313;
constexpr uint32_t SMSG_NOTSTANDING       = 314;
constexpr uint32_t SMSG_DEADTARGET        = 315;
constexpr uint32_t SMSG_CANTATTACK        = 316;
constexpr uint32_t SMSG_ATTACKERSTATE     = 317;
constexpr uint32_t SMSG_DAMAGETEXT        = 319;
constexpr uint32_t SMSG_WOUNDTEXT         = 320;
constexpr uint32_t SMSG_KILLEXPERIENCE    = 449;
constexpr uint32_t SMSG_MELEEDEBUG_LOG    = 455;
constexpr uint32_t SMSG_ENCHANT_LOG       = 456;
constexpr uint32_t SMSG_PARTYKILL_LOG     = 486;
constexpr uint32_t SMSG_FATIGUE_LOG       = 488;
constexpr uint32_t SMSG_ENVIRONMENTAL_LOG = 493;

// The ids UnitCombatInitialize points at HandleCombat. A new id needs three places: this list, a
// case in HandleCombat (else its body is reported as unrecognized and skipped) and s_shutdownIds,
// or its handler stays set after shutdown.
constexpr uint32_t s_commonIds[] = {449, 28, 29, 486, 30, 310, 311, 317, 312, 313, 314, 315, 316, 455, 456, 488, 493};
constexpr uint32_t s_shutdownIds[] = {449, 28, 29, 486, 30, 310, 311, 317, 312, 313, 314, 315, 316,
                                      455, 456, 488, 493, 319, 320, SMSG_COMBAT_OLD};

// The bit of m_roundFlags that says m_lastRound holds a round; GetLastAttackRound gives nothing
// without it.
constexpr uint32_t ROUNDFLAG_LAST_ROUND = 0x8;
constexpr uint32_t ERR_OUT_OF_RANGE     = 112;
constexpr double   TWO_PI               = 6.283185307179586;
constexpr uint32_t SPELLLOG_NO_VICTIM   = 0x200;
constexpr uint32_t SPELLLOG_DEBUG       = 0x20;
constexpr uint32_t SPELLDEBUG_FLOATS    = 0x8;
constexpr uint32_t ENCHANT_NO_VICTIM    = 0x1;   // a removal

// Counts every refusal, the repeated ones that are not logged included, and is not reset by
// UnitCombatShutdown.
uint32_t              s_refusals;
// Keys such as "317|attacker" that were logged already, so a server repeating one bad record gives
// one line and not a flood.
std::set<std::string> s_reported;

// Reads fields in order; the first that the bytes left cannot hold, or a zero GUID that must be
// set, fails the record and names the field.
class RECORD {
public:
  // Keeps only the pointer, so the store must outlive the record; reading moves the store's own
  // cursor.
  explicit RECORD(CDataStore* msg) : m_msg(msg) {}
  template <class T>
  T Get(const char* field) {
    // Zero is what a caller gets after a failure, so a reader may run on to its end without
    // testing each field, as long as Ok() is asked before anything is used.
    T value{};
    if (m_failed)
      return value;
    // Tested before the read, so a short field leaves the cursor where it was: a uint64_t with 5
    // bytes left fails and takes none of them.
    if (Left() < sizeof(T))
      return Fail(field), value;
    m_msg->Get(value);
    return value;
  }
  uint64_t Guid(const char* field, bool nonZero) {
    uint64_t guid = Get<uint64_t>(field);
    if (nonZero && !m_failed && !guid)
      Fail(field);
    return guid;
  }
  float F(const char* field) { return Get<float>(field); }
  uint32_t U(const char* field) { return Get<uint32_t>(field); }
  // The sizes are unsigned: with the cursor past the end a plain subtraction would wrap to a huge
  // count and let Get read on.
  uint32_t Left() const { return m_msg->Tell() <= m_msg->Size() ? m_msg->Size() - m_msg->Tell() : 0; }
  // The first failure wins, as the later ones only follow from it. The name is kept as a pointer,
  // so pass a literal.
  void     Fail(const char* field) {
    if (!m_failed)
      m_field = field;
    m_failed = true;
  }
  bool        Ok() const { return !m_failed; }
  const char* Field() const { return m_field; }
private:
  CDataStore* m_msg;
  bool        m_failed = false;
  const char* m_field  = "";
};

// The refusal: once in the log per id and field, and the rest of the body skipped.
bool Refused(uint32_t msgId, CDataStore* msg, const RECORD& r) {
  // Handlers ask this once, after the last field and before touching a unit or the log; true means
  // that they must return at once.
  if (r.Ok())
    return false;
  ++s_refusals;
  std::string key = std::to_string(msgId) + "|" + r.Field();
  if (s_reported.insert(key).second)
    SysMessagePrintf(SYSMSG_ERROR, MSG_COMBAT_WARNING_CATEGORY, "COMBATMSGERROR|%u|%s", msgId, r.Field());
  // Leaves no unread bytes of the refused record behind in the store.
  msg->Seek(msg->Size());
  return true;
}

// ---- the record readers ------------------------------------------------------------------------------
void ReadFloats(RECORD& r, float* out, uint32_t count, const char* field) {
  for (uint32_t i = 0; i < count; ++i)
    out[i] = r.F(field);
}

void ReadAttackRound(RECORD& r, UNITCOMBATRECORD* rec) {
  // The off hand and debug blocks are there only with their flag; cleared first, they read as
  // zeros when absent. This needs the record to stay plain data.
  memset(rec, 0, sizeof *rec);
  UNITCOMBATROUND& round = rec->round;
  round.hitFlags    = r.U("hit flags");
  round.attacker    = r.Guid("attacker", true);
  round.victim      = r.Guid("victim", true);
  round.totalDamage = r.U("total damage");
  // Keeps the count as sent, up to 255; entryCount is the number really stored, and the one to use
  // as the bound of entries.
  rec->sentEntries  = r.Get<uint8_t>("entry count");
  for (uint32_t i = 0; i < rec->sentEntries && r.Ok(); ++i) {
    UNITCOMBATENTRY entry;
    entry.school   = r.U("entry");
    entry.amount   = r.F("entry");
    entry.damage   = r.U("entry");
    entry.absorbed = r.U("entry");
    // Entries past the array are still read, 16 bytes each, and then dropped. Skipping the reads
    // would make the victim state and all that follows come from the wrong offset.
    if (i < UNITCOMBAT_MAX_ENTRIES)
      rec->entries[rec->entryCount++] = entry;
  }
  round.victimState = r.U("victim state");
  round.reaction    = r.U("reaction value");
  rec->logA         = r.U("log value");
  rec->logB         = r.U("log value");
  // The flags read first decide the layout of the tail: two off hand floats, then the debug block,
  // then the spell id. The order must stay, since a block read wrongly shifts the spell id.
  if (round.hitFlags & HITINFO_OFFHAND)
    ReadFloats(r, rec->offHand, 2, "off hand");
  if (round.hitFlags & HITINFO_DEBUG) {
    UNITCOMBATDEBUG& d = rec->debug;
    d.head = r.U("debug");
    ReadFloats(r, d.chances, 4, "debug");
    ReadFloats(r, d.rolls, 6, "debug");
    d.middle = r.U("debug");
    // The comma runs the two reads left to right, so pair[0] takes the earlier value of the body.
    for (auto& pair : d.pairs)
      pair[0] = r.U("debug"), pair[1] = r.U("debug");
    ReadFloats(r, d.values, 9, "debug");
    d.tail = r.U("debug");
  }
  round.spell = r.U("spell id");
}

void PutValue(UNITCOMBATLOG* rec, uint32_t value) {
  // A full array drops the value, but the caller has already read it, so the cursor stays in step
  // with the body.
  if (rec->valueCount < sizeof rec->values / sizeof rec->values[0])
    rec->values[rec->valueCount++] = value;
}
void PutFloat(UNITCOMBATLOG* rec, float value) {
  if (rec->floatCount < sizeof rec->floats / sizeof rec->floats[0])
    rec->floats[rec->floatCount++] = value;
}

// The layouts of the log-only records, as a string of field kinds: u uint32, f float.
void ReadKinds(RECORD& r, UNITCOMBATLOG* rec, const char* kinds, const char* field) {
  // Any letter other than 'u' is read as a float. Values and floats go to separate arrays, so
  // "uffuu" adds three values and two floats, and their order between the two is lost.
  for (const char* k = kinds; *k && r.Ok(); ++k) {
    if (*k == 'u')
      PutValue(rec, r.U(field));
    else
      PutFloat(rec, r.F(field));
  }
}

void ReadLogRecord(uint32_t msgId, RECORD& r, UNITCOMBATLOG* rec) {
  memset(rec, 0, sizeof *rec);
  rec->msgId = msgId;
  switch (msgId) {
  case SMSG_SPELLDAMAGE_LOG:
    rec->flags    = r.U("flags");
    rec->attacker = r.Guid("attacker", true);
    // The victim's 8 bytes are in the body either way; the flag only allows them to be zero. The
    // enchant record differs: there its flag means that the GUID is not sent at all.
    rec->victim   = r.Guid("victim", !(rec->flags & SPELLLOG_NO_VICTIM));
    PutValue(rec, r.U("spell"));
    if (rec->flags & SPELLLOG_NO_VICTIM)
      break;
    // The order of the puts fixes the indexes HandleLogRecord uses: the spell is values[0], the
    // total values[1], and the three after the float are values[2] to values[4].
    PutValue(rec, r.U("total"));
    PutFloat(rec, r.F("damage"));
    ReadKinds(r, rec, "uuu", "damage");
    if (rec->flags & SPELLLOG_DEBUG)
      ReadKinds(r, rec, "uuffffffuffuf", "debug");
    break;
  case SMSG_SPELLDEBUG_LOG:
    rec->flags    = r.U("flags");
    rec->attacker = r.Guid("attacker", true);
    rec->victim   = r.Guid("victim", false);
    ReadKinds(r, rec, "uu", "value");
    if (rec->flags & SPELLDEBUG_FLOATS) {
      ReadKinds(r, rec, "ffffffff", "debug");
      // Only the form with floats must name a victim. Tested after them, so a record that is also
      // too short is refused as "debug" and not as "victim".
      if (r.Ok() && !rec->victim)
        r.Fail("victim");
    }
    break;
  case SMSG_MELEEDEBUG_LOG:
    rec->attacker = r.Guid("attacker", true);
    rec->victim   = r.Guid("victim", true);
    ReadKinds(r, rec, "uffuu", "value");
    break;
  case SMSG_ENCHANT_LOG:
    rec->flags    = r.U("flags");
    rec->attacker = r.Guid("attacker", true);
    if (!(rec->flags & ENCHANT_NO_VICTIM))
      rec->victim = r.Guid("victim", true);
    ReadKinds(r, rec, "uu", "value");
    break;
  case SMSG_PARTYKILL_LOG:
    // Either GUID may be zero here without the record being refused.
    rec->attacker = r.Guid("attacker", false);
    rec->victim   = r.Guid("victim", false);
    break;
  case SMSG_FATIGUE_LOG:
  case SMSG_ENVIRONMENTAL_LOG:
    // The one unit goes in victim, though a refusal would name the field "unit".
    rec->victim = r.Guid("unit", false);
    ReadKinds(r, rec, "uu", "value");
    break;
  default:
    break;
  }
}

// ---- the handlers ------------------------------------------------------------------------------------
int HandleAttackRound(uint32_t msgId, CDataStore* msg) {
  RECORD           r(msg);
  UNITCOMBATRECORD rec;
  ReadAttackRound(r, &rec);
  // 317 returns 0 and 28 returns 1 on every path, refused or applied.
  if (Refused(msgId, msg, r))
    return msgId == SMSG_ATTACKERSTATE ? 0 : 1;
  // 28 is only logged: no unit is looked up and no melee slot changes.
  if (msgId == SMSG_ATTACKROUND_LOG) {
    CombatLogAttackResult(&rec);
    return 1;
  }
  CGUnit_C* attacker = PlayerUnitByGUID(rec.round.attacker);
  // An attacker not found here drops the round whole, its log line included.
  if (!attacker)
    return 0;
  attacker->m_meleeStartRequested = 0;
  // Runs before the new round is stored, so GetLastAttackRound called from inside it still answers
  // with the round before, if there was one.
  attacker->OnHitResult(&rec.round);
  // Assigned and not or-ed: a round that arrives also clears the 0x2 left by OnAttackBadFacing.
  attacker->m_roundFlags = ROUNDFLAG_LAST_ROUND;
  attacker->m_lastRound  = rec;
  CombatLogAttackResult(&rec);
  return 0;
}

// 310 to 316: attacker and victim, and the face flag of 311.
int HandleAttackState(uint32_t msgId, CDataStore* msg) {
  RECORD   r(msg);
  uint64_t attacker = r.Guid("attacker", true);
  // Only 310 must name a victim, as AttackStart makes it the target; the others may send zero.
  uint64_t victim   = r.Guid("victim", msgId == SMSG_ATTACKSTART);
  // Only 311 carries this field; reading it for the others would refuse them as too short.
  uint32_t face     = msgId == SMSG_ATTACKSTOP ? r.U("face") : 0;
  if (Refused(msgId, msg, r))
    return msgId == SMSG_ATTACKSTART || msgId == SMSG_ATTACKSTOP ? 1 : 0;
  CGUnit_C* unit = PlayerUnitByGUID(attacker);
  if (!unit)
    return msgId == SMSG_ATTACKSTART || msgId != SMSG_ATTACKSTOP ? 0 : 1;
  switch (msgId) {
  case SMSG_ATTACKSTART:
    unit->m_meleeStartRequested = 0;
    unit->AttackStart(victim);
    return 1;
  case SMSG_ATTACKSTOP:
    unit->OnAttackStopped(victim, face);
    return 1;
  case SMSG_NOTINRANGE:
    unit->OnAttackOutOfRange(victim);
    break;
  case SMSG_BADFACING:
    unit->OnAttackBadFacing(victim);
    break;
  case SMSG_NOTSTANDING:
    unit->OnAttackNotStanding(victim);
    break;
  // 315 and 316 both end here.
  default:
    unit->OnAttackCancelled(victim);
    break;
  }
  return 0;
}

// 449: the experience of a kill for each player named; the active player's is kept on the unit
// until its death shows.
int HandleKillExperience(uint32_t msgId, CDataStore* msg) {
  RECORD   r(msg);
  uint64_t unitGUID = r.Guid("unit", false);
  uint32_t count    = r.U("count");
  // An entry is 12 bytes, a GUID and a uint32_t, so a count that the body cannot hold is refused
  // before the loop. The product is taken in 64 bits: 357913942 * 12 is 4294967304, which in 32
  // bits would wrap to 8 and pass.
  if (r.Ok() && (uint64_t)count * 12 > r.Left())
    r.Fail("count");
  struct ENTRY {
    uint64_t player;
    uint32_t value;
  };
  // Gathered first and applied later, so a body that breaks off in the middle gives no experience
  // at all.
  std::vector<ENTRY> entries;
  for (uint32_t i = 0; i < count && r.Ok(); ++i) {
    ENTRY e;
    e.player = r.Guid("player", false);
    e.value  = r.U("value");
    entries.push_back(e);
  }
  if (Refused(msgId, msg, r))
    return 1;
  msg->Seek(msg->Size());
  CGUnit_C* unit = PlayerUnitByGUID(unitGUID);
  for (const ENTRY& e : entries) {
    CGObject_C* object = ClntObjMgrGetObjectPtr(e.player);
    // Ends the walk and not just this entry: nothing after it is looked at.
    if (!object || !e.value)
      break;
    if (!object->IsA(TYPEMASK_PLAYER))
      continue;   // a malformed entry: skipped, the rest still counts
    // With the killed unit not found, the entries are still walked but nothing is kept.
    if (unit && e.player == CGPlayer_C::GetActive()) {
      unit->AddPendingExperience(e.value);
    }
  }
  return 1;
}

int HandleLogRecord(uint32_t msgId, CDataStore* msg) {
  RECORD        r(msg);
  UNITCOMBATLOG rec;
  ReadLogRecord(msgId, r, &rec);
  if (Refused(msgId, msg, r))
    return 1;
  switch (msgId) {
  case SMSG_SPELLDAMAGE_LOG: {
    CombatLogSpellLog(&rec);
    if (rec.flags & SPELLLOG_NO_VICTIM)
      break;
    const uint64_t active = CGPlayer_C::GetActive();
    CGUnit_C*      player = PlayerUnitByGUID(active);
    // The summon's GUID comes from the player's own update fields; zero stands for no pet and is
    // kept from matching below.
    const uint64_t pet    = player ? PlayerGUIDAt(&player->m_unit->words[UF_SUMMON]) : 0;
    // The interface hears only of damage to the active player or its summon; the combat log above
    // has had every record.
    if (active && (rec.victim == active || (pet && rec.victim == pet)))
      CGGameUI::OnSpellDamageLog(rec.victim, rec.values[1], rec.values[2], rec.flags, rec.values[4]);
    break;
  }
  case SMSG_FATIGUE_LOG: {
    CGUnit_C* unit = PlayerUnitByGUID(rec.victim);
    // Without the unit neither it nor the interface is told.
    if (!unit)
      break;
    unit->OnCombatLog(rec.values[0], rec.values[1]);
    if (rec.victim == CGPlayer_C::GetActive())
      CGGameUI::OnDamageLog(rec.victim, rec.values[1]);
    break;
  }
  case SMSG_ENVIRONMENTAL_LOG:
    CombatLogEnvironmental(&rec);
    break;
  case SMSG_PARTYKILL_LOG:
    CombatLogPartyKill(&rec);
    break;
  case SMSG_ENCHANT_LOG:
    CombatLogEnchantment(&rec);
    break;
  case SMSG_SPELLDEBUG_LOG:
    CombatLogSpellDebug(&rec);
    break;
  default:   // 455
    CombatLogAuraResist(&rec);
    break;
  }
  return 1;
}

int HandleCombat(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  switch (msgId) {
  case SMSG_ATTACKROUND_LOG:
  case SMSG_ATTACKERSTATE:
    return HandleAttackRound(msgId, msg);
  case SMSG_ATTACKSTART:
  case SMSG_ATTACKSTOP:
  case SMSG_NOTINRANGE:
  case SMSG_BADFACING:
  case SMSG_NOTSTANDING:
  case SMSG_DEADTARGET:
  case SMSG_CANTATTACK:
    return HandleAttackState(msgId, msg);
  case SMSG_KILLEXPERIENCE:
    return HandleKillExperience(msgId, msg);
  case SMSG_SPELLDAMAGE_LOG:
  case SMSG_SPELLDEBUG_LOG:
  case SMSG_MELEEDEBUG_LOG:
  case SMSG_ENCHANT_LOG:
  case SMSG_PARTYKILL_LOG:
  case SMSG_FATIGUE_LOG:
  case SMSG_ENVIRONMENTAL_LOG:
    return HandleLogRecord(msgId, msg);
  // Reached by an id that is registered for this handler but has no case above.
  default:
    SysMessagePrintf(SYSMSG_ERROR, MSG_COMBAT_WARNING_CATEGORY, "Error, unrecognized message ID!");
    msg->Seek(msg->Size());
    return 1;
  }
}

// 319: damage of the active player's, shown on the victim or held while its swing is out.
int HandleDamageText(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  RECORD   r(msg);
  uint64_t victim   = r.Guid("victim", false);
  uint32_t amount   = r.U("amount");
  uint32_t text     = r.U("text value");
  uint32_t flags    = r.U("flags");
  uint32_t spell    = r.U("spell id");
  uint64_t attacker = r.Guid("attacker", false);
  if (Refused(msgId, msg, r))
    return 1;
  // The amount is passed on as signed, so 0xFFFFFFFF arrives as -1.
  if (CGUnit_C* unit = PlayerUnitByGUID(victim))
    unit->AddCombatText((int32_t)amount, (int)text, flags, attacker, spell);
  return 1;
}

// 320: a wound of the victim that no swing shows.
int HandleWoundText(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  RECORD   r(msg);
  uint64_t victim = r.Guid("victim", false);
  uint8_t  kind   = r.Get<uint8_t>("kind");
  uint32_t amount = r.U("amount");
  uint32_t flags  = r.U("flags");
  if (Refused(msgId, msg, r))
    return 1;
  // Read as signed: zero and anything from 0x80000000 up show no wound.
  if ((int32_t)amount > 0)
    CGGameUI::OnUnitWound(victim, amount, kind, flags);
  return 1;
}

}  // namespace

// ---- the module ----------------------------------------------------------------------------------------
void UnitCombatInitialize() {
  for (uint32_t id : s_commonIds)
    ClntObjMgrServices().SetMessageHandler(id, HandleCombat, nullptr);
  // These two bodies have handlers of their own, so their ids are not in s_commonIds.
  ClntObjMgrServices().SetMessageHandler(SMSG_DAMAGETEXT, HandleDamageText, nullptr);
  ClntObjMgrServices().SetMessageHandler(SMSG_WOUNDTEXT, HandleWoundText, nullptr);
  CombatLogInitialize();
}

void UnitCombatShutdown() {
  for (uint32_t id : s_shutdownIds)
    ClntObjMgrServices().ClearMessageHandler(id);
  CombatLogShutdown();
  // After the next initialize each bad id and field is logged once again.
  s_reported.clear();
}

uint32_t UnitCombatRefusals() { return s_refusals; }

// ---- the unit's melee slots ------------------------------------------------------------------------------
void CGUnit_C::AttackStop() {
  // Only sends and marks the stop. The target stays until 311 brings OnAttackStopped, or until the
  // caller clears it as StartAttackOn does.
  CDataStore msg;
  msg.Put(CMSG_ATTACKSTOP);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
  m_meleeStopSent = 1;
}

void CGUnit_C::AttackStart(uint64_t victim) {
  // Kept even when the victim is not found here; only the notice to it is then left out.
  m_attackTarget        = victim;
  m_meleeStartRequested = 0;
  // Makes GetLastAttackRound return 0 until the first round of this attack comes in.
  m_roundFlags          = 0;
  if (CGUnit_C* unit = PlayerUnitByGUID(victim))
    unit->OnAttackNotification(GetGUID());
}

void CGUnit_C::ClearMeleeRecord() {
  m_attackTarget        = 0;
  m_meleeStartRequested = 0;
  m_meleeStopSent       = 0;
  // The bytes of m_lastRound stay, but without the flag they are no longer handed out.
  m_roundFlags          = 0;
}

void CGUnit_C::OnAttackStopped(uint64_t victim, uint32_t face) {
  ClearMeleeRecord();
  if (!(State(m_torsoState).flags & ASF_ATTACKLIKE))
    PlayBaseAnim(0);
  CGUnit_C* unit = PlayerUnitByGUID(victim);
  // A unit that is its own victim has no direction to turn to.
  if (!unit || !face || unit == this)
    return;
  NQuillan::C3Vector from, to;
  GetPosition(&from);
  unit->GetPosition(&to);
  // fmod keeps the sign, so a negative angle needs a full turn added: -1.5708 becomes 4.7124,
  // while 7.0 becomes 0.7168.
  double      wrapped = std::fmod((double)MovementGetFacing(from, to), TWO_PI);
  const float facing  = (float)(wrapped < 0.0 ? wrapped + TWO_PI : wrapped);
  // The unit this client moves turns through its mover, so the server hears of it.
  if (IsMovedByThisClient())
    SetFacing(MovementCurrentTime(), facing);
  else
    SetFacingLocal(facing);
}

// Or-ed in, so a stored last round stays readable; the bit lasts until the next round, start or
// stop overwrites the flags.
void CGUnit_C::OnAttackBadFacing(uint64_t) { m_roundFlags |= 0x2; }
void CGUnit_C::OnAttackCancelled(uint64_t) {}
void CGUnit_C::OnAttackOutOfRange(uint64_t) {}
void CGUnit_C::OnAttackNotStanding(uint64_t) {}

int CGUnit_C::GetLastAttackRound(void* out) const {
  if (!(m_roundFlags & ROUNDFLAG_LAST_ROUND))
    return 0;
  // A null out only asks whether there is a round; otherwise it must have room for the whole of
  // m_lastRound, not just its round part.
  if (out)
    memcpy(out, &m_lastRound, sizeof m_lastRound);
  return 1;
}

void CGUnit_C::RequestMeleeStart(uint64_t victim) {
  // While busy a second request is dropped, unless a stop has gone out since: then the new swing
  // may follow without waiting for the server's 311.
  if (!m_meleeStopSent && IsMeleeBusy())
    return;
  CDataStore msg;
  msg.Put(CMSG_ATTACKSWING).Put(victim);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
  // Set ahead of the server's answer; 310 sets it again through AttackStart and ends the request.
  m_attackTarget        = victim;
  m_meleeStartRequested = 1;
  m_meleeStopSent       = 0;
}

void CGUnit_C::StartAttackOn(CGUnit_C* victim) {
  // A change of target stops the old attack before the checks below, so if the new victim is out
  // of range the old attack is over and no new one begins. victim must not be null.
  if (m_attackTarget && m_attackTarget != victim->GetGUID()) {
    AttackStop();
    m_attackTarget        = 0;
    m_meleeStartRequested = 0;
  }
  CGGameUI::Target(victim->GetGUID());
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  // The range is measured from the active player, whichever unit this is called on.
  if (!player || !player->IsInAttackStartRange(victim)) {
    CGGameUI::DisplayError(ERR_OUT_OF_RANGE);
    return;
  }
  if (m_castingSpell) {
    const SpellRec* row = g_spellDB.GetRecord((int32_t)m_castingSpell);
    // A spell being cast holds the swing back only if its row is found and has this bit; the
    // victim is targeted by then all the same.
    if (row && (row->m_Column15 & 0x8))
      return;
  }
  if (!IsMeleeBusy())
    RequestMeleeStart(victim->GetGUID());
}
