// Owner: Source/Object/ObjectClient/UnitCombatLog_C.cpp
// The combat log's lines of units.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

// Turns each combat log call into one line of text through StandinsRecord, keeping no state and
// changing no unit. Numbers such as spell, amount and slot go into the text, while most guids and
// the unit pointers are unnamed parameters and stay out of it.
void CGUnit_C::OnCombatLog(uint32_t entry) { StandinsRecord("CGUnit_C::OnCombatLog(%u)", entry); }
void CombatLogSpellMiss(uint32_t reason, uint32_t spell, uint64_t, uint64_t) {
  StandinsRecord("CombatLogSpellMiss(%u, %u)", reason, spell);
}
void CombatLogUnitDies(uint64_t) { StandinsRecord("CombatLogUnitDies"); }
void CombatLogXPGain(uint64_t, uint32_t amount) { StandinsRecord("CombatLogXPGain(%u)", amount); }
void CombatLogAura(CGUnit_C*, uint32_t spell, int added, uint32_t slot) {
  StandinsRecord("CombatLogAura(%u, %d, %u)", spell, added, slot);
}
// A null text is recorded as "(null)", since passing null to %s is undefined; an empty text shows
// as "".
void CombatLogSpellFailed(CGUnit_C*, uint32_t spell, const char* text) {
  StandinsRecord("CombatLogSpellFailed(%u, \"%s\")", spell, text ? text : "(null)");
}
void CombatLogSpellGo(uint32_t spell, uint64_t caster, uint64_t target) {
  // The casts match %llx on platforms where uint64_t is unsigned long; guid 0x2A is written as 2a,
  // without prefix or padding.
  StandinsRecord("CombatLogSpellGo(%u, %llx, %llx)", spell, (unsigned long long)caster, (unsigned long long)target);
}
void CombatLogSpellCastStart(uint32_t spell, uint64_t) { StandinsRecord("CombatLogSpellCastStart(%u)", spell); }
void CombatLogInitialize() { StandinsRecord("CombatLogInitialize"); }
void CombatLogShutdown() { StandinsRecord("CombatLogShutdown"); }
// The record is read without a check, so it must not be null; only its round's hit flags are kept.
void CombatLogAttackResult(const UNITCOMBATRECORD* record) {
  StandinsRecord("CombatLogAttackResult(0x%X)", record->round.hitFlags);
}
void CombatLogSpellLog(const UNITCOMBATLOG* record) { StandinsRecord("CombatLogSpellLog(%u)", record->msgId); }
void CombatLogEnvironmental(const UNITCOMBATLOG* record) { StandinsRecord("CombatLogEnvironmental(%u)", record->msgId); }
void CombatLogPartyKill(const UNITCOMBATLOG* record) { StandinsRecord("CombatLogPartyKill(%u)", record->msgId); }
void CombatLogEnchantment(const UNITCOMBATLOG* record) { StandinsRecord("CombatLogEnchantment(%u)", record->msgId); }
void CombatLogPendingXP(uint64_t, uint32_t amount) { StandinsRecord("CombatLogPendingXP(%u)", amount); }
void CombatLogDebugSetMode(int on) { StandinsRecord("CombatLogDebugSetMode(%d)", on); }
