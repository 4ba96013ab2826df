// Shared internals of the spell module: typed lookups of the objects it reads and the unit and
// player fields it names. Included by the module's own files only.
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"

#include <cstdint>
#include <cstring>

// ---- fields (dwords of the unit and player sections) ----------------------------------------------
constexpr uint32_t SPELL_UF_COMBATREACH  = 143;   // float
constexpr uint32_t SPELL_UF_WEAPONREACH  = 144;   // float
constexpr uint32_t SPELL_PF_BASE_MANA    = 448;

// ---- lookups ----------------------------------------------------------------------------------------
inline CGUnit_C* SpellFindUnit(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

inline CGPlayer_C* SpellFindPlayer(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

inline CGPlayer_C* SpellActivePlayer() { return SpellFindPlayer(ClntObjMgrGetActivePlayer()); }

inline float SpellUnitFloat(const CGUnit_C* unit, uint32_t dword) {
  uint32_t bits = unit->UnitWord(dword);
  float    value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}
