// CGReputationInfo: the local player's standing with up to 64 factions as the server reports it
// (a base value from the Faction records for the player's race and class plus the server value),
// the standing level of each, the at-war marks, the sorted list of factions the player has met,
// and the reputation window's script functions. The unit reaction code reads the levels and the
// at-war marks. The faction messages are read and checked here field by field. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;
struct FactionRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MAX_REPUTATION_FACTIONS   = 64;
constexpr uint32_t REPUTATION_FUNCTIONS      = 3;
constexpr uint32_t CMSG_SET_FACTION_ATWAR    = 280;
constexpr uint8_t  FACTION_FLAG_VISIBLE      = 0x01;
constexpr uint8_t  FACTION_FLAG_AT_WAR       = 0x02;

// What the module asks of the code above it; installed by the client, null members do nothing.
struct REPUTATIONHOOKS {
  // the combat log's standing line: faction record identifier and the signed change
  void (*StandingChanged)(int32_t faction, int32_t change);
};

// ---- interface -------------------------------------------------------------------------------
namespace CGReputationInfo {
void     SetHooks(const REPUTATIONHOOKS* hooks);
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();
// Base values and record identifiers for the player's race and class; then sorts the list.
void     OnEnterWorld();
// Empties the visible list.
void     Shutdown();
// Everything back to nothing known (a new session).
void     Reset();

// Level 0..6 of a standing: 0 below -600, 1 from -600, 2 from -300, 3 from 0, 4 from 300, 5 from
// 900, 6 from 2100.
int      GetStandingRank  (int64_t standing);
// The local player's level with the faction's reputation slot (3, neutral, for a faction without
// one) and whether it is marked at war.
int      GetStandingLevel (const FactionRec* faction);
int      IsAtWar          (const FactionRec* faction);
// Base plus server value of slot 0..63; 0 past the table.
int64_t  GetStanding      (uint32_t index);
uint8_t  GetFlags         (uint32_t index);
uint32_t GetNumVisible    ();

// The faction messages, positioned after the id. Each is read whole and checked (count 64, every
// field there, nothing after the initial list, an index below 64) before anything is stored; a
// refused message is logged and changes nothing. False when refused.
bool     OnInitialFactions(CDataStore* msg);
bool     OnFactionVisible (CDataStore* msg);
bool     OnStandingChanged(CDataStore* msg);
}  // namespace CGReputationInfo
