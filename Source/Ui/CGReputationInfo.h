// The local player's reputation with the reputation factions. The standing-to-rank table is
// built; the standings themselves come with the reputation window, whose stand-in
// (Standins/TradeCombatWindowsStandin.cpp) answers them for now.
#pragma once

#include <cstdint>

class CDataStore;
struct FactionRec;

namespace CGReputationInfo {
// Rank 0..6 of a standing: 0 below -600, 1 from -600, 2 from -300, 3 from 0, 4 from 300, 5 from
// 900, 6 from 2100.
int      GetStandingRank  (int32_t standing);
// The local player's rank with the faction.
int      GetStandingLevel (const FactionRec* faction);
// Whether the local player has marked the faction as at war.
int      IsAtWar          (const FactionRec* faction);
// The faction messages, positioned after the id (the player's handlers check them first).
void     OnInitialFactions(CDataStore* msg);
void     OnFactionVisible (CDataStore* msg);
void     OnStandingChanged(CDataStore* msg);
}  // namespace CGReputationInfo
