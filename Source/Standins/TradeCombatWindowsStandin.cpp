// Owner: Source/Ui/CGReputationInfo.cpp
// The reputation window's standings.
#include "Ui/CGReputationInfo.h"
#include "Standins/TradeCombatWindowsStandinControl.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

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
