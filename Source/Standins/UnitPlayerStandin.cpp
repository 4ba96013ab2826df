// Owner: Source/Object/ObjectClient/CGUnit_C.cpp
#include "Object/ObjectClient/CGUnit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Standins/UnitPlayerStandinControl.h"
#include "Standins/Standins.h"

#include "Game/GameClient/ZoneDebug.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"

#include <cinttypes>
#include <cstdio>
#include <map>

// Gives units and players enough behaviour for the object manager to create, move and query them,
// recording most calls as text. Constructors point the typed views into the field block, then
// movement records go to the unit's CMovement, which answers position and facing. File-level
// variables hold the active mover, the real active player, the faction reactions and the watch
// request; they are shared by all objects and outlive them. The active mover must be set before
// ApplyMovementUpdate can move a unit.
const char* g_unitStandinModelName = "";

namespace {
// Zero until SetActiveMover runs; ApplyMovementUpdate compares each unit's guid with it.
uint64_t s_activeMover;
uint64_t s_realActivePlayer;
}

// ---- CGUnit_C --------------------------------------------------------------------------------------
CGUnit_C::CGUnit_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_unit(nullptr), m_createGUID(create.guid),
      m_movement(create.move.position, create.move.facing, GetGUID()) {
  // Sets m_unit, which the initializer list left null, before the rest of the body runs.
  CGUnit_C::SetFieldPointers(fieldBlock);
  StandinsRecord("CGUnit_C::CGUnit_C(0x%016" PRIX64 ", %u)", GetGUID(), time);
  // Only bit 0 of the create flags is passed on: flags 0x21 give 1, flags 0x20 give 0.
  m_movement.Initialize(create.move, create.flags & 1);
  LoadModelAndStand(g_unitStandinModelName);
}

CGUnit_C::~CGUnit_C() { StandinsRecord("CGUnit_C::~CGUnit_C(0x%016" PRIX64 ")", GetGUID()); }

void CGUnit_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  // The unit's fields start 24 bytes into the block, after six 32-bit words. m_unit points into
  // the caller's block and owns nothing, so this must run again if the block moves.
  m_unit = reinterpret_cast<CGUnitData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
}

void CGUnit_C::PostInit(const CClientObjCreate& create) {
  StandinsRecord("CGUnit_C::PostInit(0x%016" PRIX64 ")", GetGUID());
  CGObject_C::PostInit(create);
}

// The records go to the unit's mover as they arrive; the units' own reactions are not built.
void CGUnit_C::ApplyCreateMovement(uint32_t time, const CClientObjCreate& create, int activePlayer) {
  // Only the low byte of activePlayer counts, here and in the Initialize call below: 0x101 reads
  // as 1 and 0x100 as 0.
  StandinsRecord("CGUnit_C::ApplyCreateMovement(0x%016" PRIX64 ", %u, %d)", GetGUID(), time, activePlayer & 0xFF);
  m_createGUID = create.guid;
  m_movement.Initialize(create.move, activePlayer & 0xFF);
}

void CGUnit_C::ApplyMovementRecord(uint32_t time, const CMovementStatus& status) {
  StandinsRecord("CGUnit_C::ApplyMovementRecord(0x%016" PRIX64 ", %u, %g)", GetGUID(), time, status.position.x);
  // Applies to any unit, whoever the active mover is, and passes 0 where ApplyMovementUpdate
  // passes 1.
  m_movement.Initialize(status, 0);
}

void CGUnit_C::ApplyMovementUpdate(const CMovementStatus& status) {
  StandinsRecord("CGUnit_C::ApplyMovementUpdate(0x%016" PRIX64 ", %g)", GetGUID(), status.position.x);
  // An update for any other unit is recorded but leaves its mover as it was.
  if (GetGUID() == s_activeMover)
    m_movement.Initialize(status, 1);
}

void CGUnit_C::ReapplyMovement(const CClientObjCreate& create) {
  StandinsRecord("CGUnit_C::ReapplyMovement(0x%016" PRIX64 ", %g)", GetGUID(), create.move.position.x);
  // Hands over only through ApplyTransport; the mover is not initialized again and m_createGUID
  // stays.
  m_movement.ApplyTransport(create.move);
}

const char* CGUnit_C::GetName() {
  StandinsRecord("CGUnit_C::GetName");
  return m_name;
}

// Position and facing are asked of the mover at each call, and these two leave no record.
void  CGUnit_C::GetPosition(NQuillan::C3Vector* out) { m_movement.LocalToWorld(out); }
float CGUnit_C::GetFacing() { return m_movement.LocalToWorldFacing(); }

uint64_t CGUnit_C::GetActiveMover() { return s_activeMover; }

namespace {
// The map is built on first use, so a reaction can be set even while other files' static objects
// are being constructed.
std::map<uint32_t, int>& Reactions() {
  static std::map<uint32_t, int> s_reactions;
  return s_reactions;
}
}  // namespace

// Uses find rather than [], so asking about an unset template adds no entry. After
// UnitStandinSetReaction(35, 5), template 35 answers 5 and an unset one answers 3; the unit itself
// is ignored.
int CGUnit_C::GetFactionTemplateReaction(uint32_t factionTemplate, CGUnit_C*) {
  auto it = Reactions().find(factionTemplate);
  return it != Reactions().end() ? it->second : 3;
}

void UnitStandinSetReaction(uint32_t factionTemplate, int reaction) { Reactions()[factionTemplate] = reaction; }

void     CGUnit_C::SetActiveMover(uint64_t guid) { s_activeMover = guid; }

// ---- the mover's news ------------------------------------------------------------------------------
void CGUnit_C::OnMoverEvent(uint32_t opcode, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverEvent(%u, 0x%016" PRIX64 ")", opcode, guid);
}
void CGUnit_C::OnMoverFallStart(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverFallStart(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverHalted(uint64_t guid) { StandinsRecord("CGUnit_C::OnMoverHalted(0x%016" PRIX64 ")", guid); }
void CGUnit_C::OnMoverMoving(uint64_t guid) { StandinsRecord("CGUnit_C::OnMoverMoving(0x%016" PRIX64 ")", guid); }
void CGUnit_C::OnMoverLanded(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverLanded(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverUpdate(uint32_t time, uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverUpdate(%u, 0x%016" PRIX64 ")", time, guid);
}
void CGUnit_C::OnMoverSplineStarted(uint64_t guid) {
  StandinsRecord("CGUnit_C::OnMoverSplineStarted(0x%016" PRIX64 ")", guid);
}
void CGUnit_C::SendActiveMoverMessage(uint32_t msgId, uint64_t guid) {
  StandinsRecord("CGUnit_C::SendActiveMoverMessage(%u, 0x%016" PRIX64 ")", msgId, guid);
}

// ---- CGPlayer_C --------------------------------------------------------------------------------------
CGPlayer_C::CGPlayer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGUnit_C(fieldBlock, time, create), m_plyr(nullptr) {
  // The base constructor ran CGUnit_C's version, which leaves m_plyr null; this call sets it and
  // the bag, and sets the unit's pointers once more.
  CGPlayer_C::SetFieldPointers(fieldBlock);
  StandinsRecord("CGPlayer_C::CGPlayer_C(0x%016" PRIX64 ")", GetGUID());
}

CGPlayer_C::~CGPlayer_C() { StandinsRecord("CGPlayer_C::~CGPlayer_C(0x%016" PRIX64 ")", GetGUID()); }

void CGPlayer_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGUnit_C::SetFieldPointers(fieldBlock);
  // The player's fields start 736 bytes, or 184 words, into the same block, 712 bytes after the
  // unit's.
  m_plyr = reinterpret_cast<CGPlayerData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 736);
  // The bag is given the addresses of the slot count and the first slot inside the block, so it is
  // set up with each new block.
  m_bag.Init(fieldBlock + PLAYER_FIELD_NUM_INV_SLOTS, fieldBlock + PLAYER_FIELD_INV_SLOT_1, GetGUID(), 1,
             PLAYER_INVENTORY_SLOTS);
}

void CGPlayer_C::PostInit(const CClientObjCreate& create) {
  StandinsRecord("CGPlayer_C::PostInit(0x%016" PRIX64 ")", GetGUID());
  // Goes straight to CGObject_C, so a player leaves no CGUnit_C::PostInit record.
  CGObject_C::PostInit(create);
}

void CGPlayer_C::OnActivePlayerCreated(uint64_t guid) {
  StandinsRecord("CGPlayer_C::OnActivePlayerCreated(0x%016" PRIX64 ")", guid);
  // Only in mode 0 does the new player become the active mover; in other modes the earlier mover
  // stays.
  if (ClntObjMgrGetMode() == 0)
    CGUnit_C::SetActiveMover(guid);
  SysMessagePrintf(SYSMSG_INFO, SYSMSG_OBJECTS, "Local player guid (0x%016" PRIX64 ")\n", guid);
}

void CGPlayer_C::SetRealActivePlayer(uint64_t guid) {
  StandinsRecord("CGPlayer_C::SetRealActivePlayer(0x%016" PRIX64 ")", guid);
  // Kept apart from s_activeMover: setting one does not change the other.
  s_realActivePlayer = guid;
}

uint64_t CGPlayer_C::GetRealActivePlayer() { return s_realActivePlayer; }

uint32_t CGPlayer_C::GetMapID() {
  StandinsRecord("CGPlayer_C::GetMapID");
  return ClntObjMgrGetMapID();
}

// ---- speeds and the systems' life in the world ------------------------------------------------------
void CGUnit_C::SetRunSpeed(uint32_t, uint32_t msgId, float speed) { StandinsRecord("CGUnit_C::SetRunSpeed(%u, %g)", msgId, speed); }
void CGUnit_C::SetWalkSpeed(uint32_t, float speed) { StandinsRecord("CGUnit_C::SetWalkSpeed(%g)", speed); }
void CGUnit_C::SetSwimSpeed(uint32_t, uint32_t msgId, float speed) { StandinsRecord("CGUnit_C::SetSwimSpeed(%u, %g)", msgId, speed); }
void CGUnit_C::SetTurnRate(uint32_t, float rate) { StandinsRecord("CGUnit_C::SetTurnRate(%g)", rate); }
void CGUnit_C::FreeNodePools() { StandinsRecord("CGUnit_C::FreeNodePools"); }

namespace {
int s_playerVisible = 1;
}  // namespace

// The units' start and stop also install and remove the NPC check handlers.
void Unit_C_Initialize() {
  // Recorded first, so this line comes before whatever NpcInitialize records.
  StandinsRecord("Unit_C_Initialize");
  NpcInitialize();
}
void Unit_C_Shutdown() {
  StandinsRecord("Unit_C_Shutdown");
  NpcShutdown();
}
void Unit_C_ClearBloodSplats()  { StandinsRecord("Unit_C_ClearBloodSplats"); }
void Player_C_Initialize()      { StandinsRecord("Player_C_Initialize"); }
void Player_C_EnterWorld()      { StandinsRecord("Player_C_EnterWorld"); }
void Player_C_LeaveWorld()      { StandinsRecord("Player_C_LeaveWorld"); }
void Player_C_Shutdown()        { StandinsRecord("Player_C_Shutdown"); }
// Idle calls leave no record, here and in PlayerGM_C_Idle.
void Player_C_Idle(const EvtIdleData*) {}
void Player_C_OnFocusChanged(uint32_t active) { StandinsRecord("Player_C_OnFocusChanged(%u)", active); }
// Flips first and returns the new state: starting from 1, the first call returns 0 and the second
// 1.
int  Player_C_ToggleVisible()   { return s_playerVisible = !s_playerVisible; }
void PlayerGM_C_Idle(const EvtIdleData*) {}
namespace {
uint64_t s_watchGUID;
char     s_watchName[64];
}  // namespace
// Both PlayerGMWatchBy functions set this to 1 and nothing in this file clears it; it is visible
// outside so a test can.
int g_playerStandinWatchPending;
void PlayerGMWatchByName(const char* name) {
  StandinsRecord("PlayerGMWatchByName(\"%s\")", name);
  // Keeps at most 63 characters and the ending zero; a longer name is cut.
  snprintf(s_watchName, sizeof s_watchName, "%s", name ? name : "");
  // Drops the guid of an earlier request, so a watch by name reads back with guid 0.
  s_watchGUID                 = 0;
  g_playerStandinWatchPending = 1;
}
void PlayerGMWatchByGUID(uint64_t guid) {
  StandinsRecord("PlayerGMWatchByGUID(0x%016" PRIX64 ")", guid);
  s_watchGUID                 = guid;
  g_playerStandinWatchPending = 1;
}
int         PlayerGMWatchIsPending() { return g_playerStandinWatchPending; }
uint64_t    PlayerGMWatchGetGUID()   { return s_watchGUID; }
const char* PlayerGMWatchGetName()   { return s_watchName; }
void PlayerGMWatchStop()        { StandinsRecord("PlayerGMWatchStop"); }
