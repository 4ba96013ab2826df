// Players (CGPlayer_C): the operations marked (CGPlayer_C.cpp) are built; the rest are not built
// yet, and the stand-ins (Standins/PlayerStandin.cpp, Standins/ItemPlayerStandin.cpp) record
// each call the object manager makes.
#pragma once

#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/Unit_C.h"

#include <cstdint>

struct CGPlayerData {
  uint32_t          words[CGPlayerData_Fields];
};
static_assert(sizeof(CGPlayerData) == CGPlayerData_Fields * 4);

struct ItemStats_C;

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

  // The local player speaks a voice macro category (Standins/PlayerSoundStandin.cpp).
  void                  PlayVocal(uint32_t category);

  // Items (Standins/ItemPlayerStandin.cpp)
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
  // The base state looting asks for (ANIM_STATE_LOOTBEGIN or 0), taken before the unit's choice.
  int32_t               GetLootAnimState();
  // The player's combat-mode flag: the active player stands ready while it is set.
  int                   IsInCombatMode();

  CGPlayerData*         m_plyr;
  CGBag                 m_bag;             // the inventory list
  uint32_t              m_pendingItemRecords = 0;
  uint32_t              m_zoneId    = 0;   // area ids of the zone and subzone (0 none)
  uint32_t              m_subZoneId = 0;
};

// ---- the players' life in the world ----------------------------------------------------------------
struct EvtIdleData;

void Player_C_Initialize();
void Player_C_EnterWorld();
void Player_C_LeaveWorld();
void Player_C_Shutdown();
void Player_C_Idle(const EvtIdleData* data);
void Player_C_OnFocusChanged(uint32_t active);
// The new state: 1 drawn.
int  Player_C_ToggleVisible();
