// Owner: Source/Ui/CGReputationInfo.cpp
// The reputation window's standings.
#include "Ui/CGReputationInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPetInfo.h"
#include "Standins/TradeCombatWindowsStandinControl.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>
#include <map>

namespace {
std::map<int32_t, int32_t>& Standings() {
  static std::map<int32_t, int32_t> s_standings;
  return s_standings;
}
std::map<int32_t, int>& AtWar() {
  static std::map<int32_t, int> s_atWar;
  return s_atWar;
}
}  // namespace

void TradeCombatStandinSetStanding(int32_t faction, int32_t standing) { Standings()[faction] = standing; }
void TradeCombatStandinSetAtWar(int32_t faction, int atWar) { AtWar()[faction] = atWar; }
void TradeCombatStandinReset() {
  Standings().clear();
  AtWar().clear();
  g_tradeCombatStandinPetGUID      = 0;
}

int CGReputationInfo::GetStandingLevel(const FactionRec* faction) {
  StandinsRecord("CGReputationInfo::GetStandingLevel(%d)", faction->m_ID);
  auto it = Standings().find(faction->m_ID);
  return GetStandingRank(it != Standings().end() ? it->second : 0);
}

int CGReputationInfo::IsAtWar(const FactionRec* faction) {
  StandinsRecord("CGReputationInfo::IsAtWar(%d)", faction->m_ID);
  auto it = AtWar().find(faction->m_ID);
  return it != AtWar().end() && it->second;
}

// ---- loot and trade windows --------------------------------------------------------------------
uint64_t g_tradeCombatStandinPetGUID;
uint64_t CGPetInfo::GetPetGUID() { return g_tradeCombatStandinPetGUID; }
void     CGPetInfo::SignalCooldownUpdate() { StandinsRecord("CGPetInfo::SignalCooldownUpdate"); }
void CGPetInfo::Attack(uint64_t target) { StandinsRecord("CGPetInfo::Attack(0x%016" PRIX64 ")", target); }

// ---- the pet bar ---------------------------------------------------------------------------------
namespace {
const char* const s_modeTokens[]   = {"PASSIVE", "DEFENSIVE", "AGGRESSIVE"};
const char* const s_ordersTokens[] = {"WAIT", "FOLLOW", "ATTACK", "DISMISS"};
}  // namespace
void CGPetInfo::SignalShowGrid() { StandinsRecord("CGPetInfo::SignalShowGrid"); }
void CGPetInfo::SignalHideGrid() { StandinsRecord("CGPetInfo::SignalHideGrid"); }
const char* CGPetInfo::GetModeToken(uint32_t index) { return index < 3 ? s_modeTokens[index] : nullptr; }
const char* CGPetInfo::GetOrdersToken(uint32_t index) { return index < 4 ? s_ordersTokens[index] : nullptr; }

// ---- m79: the player's notices ---------------------------------------------------------------------------
void CGPetInfo::ClearActions() { StandinsRecord("CGPetInfo::ClearActions"); }
void CGPetInfo::SetActionSlot(uint32_t slot, uint32_t value, int send) {
  StandinsRecord("CGPetInfo::SetActionSlot(%u, %u, %d)", slot, value, send);
}
void CGPetInfo::SetModeAndOrders(uint32_t word) { StandinsRecord("CGPetInfo::SetModeAndOrders(%u)", word); }
void CGPetInfo::SetPet(uint32_t duration, uint64_t guid) {
  StandinsRecord("CGPetInfo::SetPet(%u, 0x%016" PRIX64 ")", duration, guid);
}
void CGReputationInfo::OnInitialFactions(CDataStore*) { StandinsRecord("CGReputationInfo::OnInitialFactions"); }
void CGReputationInfo::OnFactionVisible(CDataStore*) { StandinsRecord("CGReputationInfo::OnFactionVisible"); }
void CGReputationInfo::OnStandingChanged(CDataStore*) { StandinsRecord("CGReputationInfo::OnStandingChanged"); }
