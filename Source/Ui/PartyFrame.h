// CGPartyFrame: the client's view of the player's group, static state only: four member slots
// (slot n is the unit "party<n>"), each with the record the member state message fills, the
// leader and its slot, the loot method and loot master, and the looking-for-group flag (asked
// for with 496 at world entry, changes sent with 497). Changes raise the party script events.
// What it needs of the units comes through GameUIHooks.h and PARTYFRAMEHOOKS. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PARTY_MEMBER_SLOTS            = 4;
constexpr uint32_t PARTY_MSG_LOOKING_FOR_GROUP   = 496;   // asked with no body, answered with the value
constexpr uint32_t PARTY_MSG_SET_LOOKING_FOR_GROUP = 497;

enum PARTYLOOTMETHOD : uint32_t {
  PARTYLOOT_FREEFORALL = 0,
  PARTYLOOT_ROUNDROBIN = 1,
  PARTYLOOT_MASTER     = 2,
};

// ---- types -----------------------------------------------------------------------------------
// An update message changed the active player.
void PartyFrameOnActivePlayerChanged(uint64_t guid);

// A party member's record, as the member state message fills it.
struct CGPartyMemberInfo {
  uint32_t          health;
  uint32_t          maxHealth;
  uint32_t          powerType;
  uint32_t          power;
  uint32_t          maxPower;
  uint32_t          classId;
  uint32_t          level;
  uint32_t          mapId;
  uint32_t          value;
  float             x;
  float             y;
  float             z;
  uint32_t          online;
};
static_assert(sizeof(CGPartyMemberInfo) == 52);

// What the party asks of the units above it; a null member does nothing.
struct PARTYFRAMEHOOKS {
  void              (*RefreshName)(uint64_t guid);   // the unit's overhead name, when in view
};

// ---- interface -------------------------------------------------------------------------------
namespace CGPartyFrame {
void               SetHooks(const PARTYFRAMEHOOKS* hooks);   // null: none
void               Initialize();
void               Shutdown();
// World entry sends 496 with no body; the caller installs OnLookingForGroupMessage for 496.
void               OnEnterWorld();
void               OnLeaveWorld();
// 496's body: the server's flag; a differing one is echoed with 497, then UPDATE_LFG. 1 when read.
int                OnLookingForGroupMessage(CDataStore* msg);

bool               IsPlayerOrPartyMember(uint64_t guid);
// The record of a party member's GUID, null when the GUID is not a member.
CGPartyMemberInfo* GetPartyMemberInfo(uint64_t guid);
// Slot 0..3's GUID, 0 when empty or out of range.
uint64_t           GetMemberGUID(int32_t slot);
uint32_t           GetNumPartyMembers();
uint64_t           GetLeader();
int32_t            GetLeaderIndex();           // 0..3, -1 when the leader is in no slot
uint32_t           GetLootMethod();
uint64_t           GetLootMaster();
uint32_t           GetLookingForGroup();

void               SetLeader(uint64_t guid);
// A member of the party list with its online flag, into the first empty slot.
void               AddMember(uint64_t guid, uint32_t online);
void               RemoveMember(uint64_t guid);
void               ClearParty();
void               SetMemberEnabled(uint64_t guid, int enabled);
void               SetLootMethod(uint32_t method, uint64_t master);
void               SetLookingForGroup(uint32_t value);
}  // namespace CGPartyFrame
