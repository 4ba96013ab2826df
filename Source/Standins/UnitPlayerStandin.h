// Units and players: not built yet. The declarations are the owner's; UnitPlayerStandin.cpp
// records each call the object manager makes.
#pragma once

#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "DB/DBClient/ClientDB.h"
#include "Standins/MovementStandin.h"

#include <cstdint>

struct CGUnitData {
  uint32_t          words[CGUnitData_Fields];
};
struct CGPlayerData {
  uint32_t          words[CGPlayerData_Fields];
};
static_assert(sizeof(CGUnitData) == CGUnitData_Fields * 4);
static_assert(sizeof(CGPlayerData) == CGPlayerData_Fields * 4);

class CGItem_C;
struct ItemStats_C;

class CGUnit_C : public CGObject_C {
public:
                        CGUnit_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGUnit_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);
  void                  ApplyCreateMovement(uint32_t time, const CClientObjCreate& create, int activePlayer);
  void                  ApplyMovementRecord(uint32_t time, const CMovementStatus& status);
  void                  ApplyMovementUpdate(const CMovementStatus& status);
  void                  ReapplyMovement(const CClientObjCreate& create);
  // Display name of the unit (the stand-in's m_name, which the name cache will fill).
  const char*           GetName() override;
  void                  GetPosition(NQuillan::C3Vector* out) override;
  float                 GetFacing() override;

  // Gives model the creature display's skin textures (replaceable ids 11, 12, 13) unless the model
  // record says the model has its own (CGUnit_C.cpp).
  static void           SetCreatureDisplayTextures(const CreatureDisplayInfoRec* display, HMODEL model,
                                                   const CreatureModelDataRec* modelRecord);
  static uint64_t       GetActiveMover();
  // Reaction of a faction template to the unit: 1 hostile, 3 neutral (also for unknown factions),
  // 5 friendly.
  static int            GetFactionTemplateReaction(uint32_t factionTemplate, CGUnit_C* unit);
  CMovement*            GetMovement()        { return &m_movement; }
  // Speed changes of the local mover, reported to the server with msgId.
  void                  SetRunSpeed(uint32_t time, uint32_t msgId, float speed);
  void                  SetWalkSpeed(uint32_t time, float speed);
  void                  SetSwimSpeed(uint32_t time, uint32_t msgId, float speed);
  void                  SetTurnRate(uint32_t time, float rate);
  // The pooled nodes of blood splats, one-shot effects and missiles (leaving the world).
  static void           FreeNodePools();
  static void           SetActiveMover(uint64_t guid);

  // Items: a worn item's enchantments changed (players refresh; units ignore it); the combat
  // state re-reads the weapons when a weapon's record arrives.
  void                  OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count);
  void                  RereadWeapons();

  CGUnitData*           m_unit;
  uint64_t              m_createGUID;      // from the create record
  NQuillan::C3Vector    m_position;        // of the last movement record applied
  float                 m_facing = 0.0f;
  char                  m_name[64] = {};
  CMovement             m_movement;        // follows m_position
};

class CGPlayer_C : public CGUnit_C {
public:
                        CGPlayer_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGPlayer_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  // The object of guid was created as the active player (before its constructor runs).
  static void           OnActivePlayerCreated(uint64_t guid);
  static void           SetRealActivePlayer(uint64_t guid);
  static uint64_t       GetRealActivePlayer();
  // The creature model of the race's player display for sex 0 or 1; null when the race, display
  // or model is unknown (CGPlayer_C.cpp).
  static const CreatureModelDataRec* GetRaceModelRecord(uint32_t race, uint32_t sex);
  // The map id the player is on (the object manager's).
  uint32_t              GetMapID();

  // Items (ItemPlayerStandin.cpp)
  CGBag*                GetBag() override;
  int                   CanUseItem(const ItemStats_C* record, uint32_t* error);
  void                  OpenItem(CGItem_C* item);
  void                  UnwrapGift(CGItem_C* item);
  void                  SetPendingItem(CGItem_C* item);
  void                  UseCharterItem(uint64_t itemGUID);
  void                  QuestGiverQueryQuest(uint64_t giverGUID, uint32_t questId);
  // Index of a container or item GUID in the inventory list, 255 when absent.
  uint32_t              FindInventorySlot(uint64_t guid);
  // An item whose record is pending; its arrival (found or not) lowers the count again.
  void                  AddPendingItemRecord();
  void                  OnItemRecordArrived(CGItem_C* item, int found);
  // The duration and enchantment clocks kept for the item until its record was set up.
  void                  ApplyItemTimers(CGItem_C* item);
  // Virtual operation 103: the record's use spells are checked.
  void                  OnItemStats(const ItemStats_C* record);
  void                  UpdateFarsight();

  CGPlayerData*         m_plyr;
  CGBag                 m_bag;             // the inventory list
  uint32_t              m_pendingItemRecords = 0;
  uint32_t              m_zoneId    = 0;   // area ids of the zone and subzone (0 none)
  uint32_t              m_subZoneId = 0;
};

// The stand-in's faction reactions (every other faction template is neutral, 3).
void UnitStandinSetReaction(uint32_t factionTemplate, int reaction);

// ---- effects of animation events -----------------------------------------------------------------
// Plays a named sound at a world position; nothing for an empty name.
void PlayEffectSound       (const char* soundName, const NQuillan::C3Vector& position);
// Applies the camera shakes of the SpellEffectCameraShakes row whose decimal id is the text.
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector& position);

// The model file the stand-in's units and players load ("": none).
extern const char* g_unitStandinModelName;

// ---- the systems' life in the world ----------------------------------------------------------------
struct EvtIdleData;

void Unit_C_Initialize();
void Unit_C_Shutdown();
void Unit_C_ClearBloodSplats();
void Player_C_Initialize();
void Player_C_EnterWorld();
void Player_C_LeaveWorld();
void Player_C_Shutdown();
void Player_C_Idle(const EvtIdleData* data);
void Player_C_OnFocusChanged(uint32_t active);
// The new state: 1 drawn.
int  Player_C_ToggleVisible();
// The game master's watch of another player; each sends its own message.
void PlayerGM_C_Idle(const EvtIdleData* data);
void PlayerGMWatchByName(const char* name);
void PlayerGMWatchByGUID(uint64_t guid);
void PlayerGMWatchStop();
// The stored watch request: pending until the server answers it.
int         PlayerGMWatchIsPending();
uint64_t    PlayerGMWatchGetGUID();
const char* PlayerGMWatchGetName();

// ---- the stand-in's answers, for tests -----------------------------------------------------------
// CanUseItem's answer and error (1, 297 by default).
extern int      g_playerStandinCanUseItem;
extern uint32_t g_playerStandinUseError;
// The watch request's state as PlayerGMWatchBy* leave it.
extern int      g_playerStandinWatchPending;
