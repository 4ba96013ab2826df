// Units (CGUnit_C): the operations marked (CGUnit_C.cpp) are built; the rest are not built yet,
// and the stand-ins (Standins/UnitPlayerStandin.cpp, Standins/ItemPlayerStandin.cpp) record each
// call the object manager makes.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/Movement/Movement.h"

#include <cstdint>

struct CGUnitData {
  uint32_t          words[CGUnitData_Fields];
};
static_assert(sizeof(CGUnitData) == CGUnitData_Fields * 4);

class CGItem_C;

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
  // Display name of the unit (m_name, which the name cache will fill).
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

  // The mover's news for its unit, by the owner GUID (SMovementHooks).
  static void           OnMoverEvent(uint32_t opcode, uint64_t guid);
  static void           OnMoverFallStart(uint32_t time, uint64_t guid);
  static void           OnMoverHalted(uint64_t guid);
  static void           OnMoverMoving(uint64_t guid);
  static void           OnMoverLanded(uint32_t time, uint64_t guid);
  static void           OnMoverUpdate(uint32_t time, uint64_t guid);
  static void           OnMoverSplineStarted(uint64_t guid);
  // Sends the active mover's short movement record with msgId.
  static void           SendActiveMoverMessage(uint32_t msgId, uint64_t guid);

  // Items: a worn item's enchantments changed (players refresh; units ignore it); the combat
  // state re-reads the weapons when a weapon's record arrives.
  void                  OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count);
  void                  RereadWeapons();

  // Sounds (Standins/UnitSoundStandin.cpp): stops the unit's looping sound, then starts the entry's.
  void                  StartSpellLoopSound(uint32_t soundEntry);

  CGUnitData*           m_unit;
  uint64_t              m_createGUID;      // from the create record
  char                  m_name[64] = {};
  CMovement             m_movement;
};

// ---- the units' life in the world ------------------------------------------------------------------
void Unit_C_Initialize();
void Unit_C_Shutdown();
void Unit_C_ClearBloodSplats();
