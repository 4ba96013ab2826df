// A spell module for the object tests below it: the spell hooks record each call in the stand-in
// journal and answer what the test set (a cast's result, the current spell's item, ranges and
// points by spell id).
#pragma once

#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"

#include <cinttypes>
#include <map>

namespace spelltest {

struct SPELLDOUBLE {
  bool                       castResult  = false;
  uint64_t                   currentItem = 0;
  std::map<int32_t, float>   ranges;
  std::map<int32_t, int32_t> points;
};

inline SPELLDOUBLE& Double() {
  static SPELLDOUBLE s_double;
  return s_double;
}

// Installs the recording hooks with every answer reset.
inline void InstallSpellDouble() {
  Double() = SPELLDOUBLE{};
  SPELLHOOKS hooks  = {};
  hooks.CastSpell   = [](int32_t spell, CGItem_C* item) {
    StandinsRecord("Spell_C_CastSpell(%d, 0x%016" PRIX64 ")", spell, item ? item->GetGUID() : 0);
    return Double().castResult;
  };
  hooks.CancelSpell = [](int notify, int sendCancel, uint32_t reason) {
    StandinsRecord("Spell_C_CancelSpell(%d, %d, %u)", notify, sendCancel, reason);
  };
  hooks.GetCurrentSpellItem = []() { return Double().currentItem; };
  hooks.TargetObject        = [](CGObject_C* object) {
    StandinsRecord("Spell_C_TargetObject(0x%016" PRIX64 ")", object ? object->GetGUID() : 0);
    return false;
  };
  hooks.GetSpellRange = [](int32_t spell, float* minRange, float* maxRange) {
    auto it   = Double().ranges.find(spell);
    *minRange = 0.0f;
    *maxRange = it != Double().ranges.end() ? it->second : 0.0f;
  };
  hooks.GetEffectPoints = [](const SpellRec* spell, uint32_t, int32_t* minPoints, int32_t* maxPoints, uint32_t,
                             int32_t) {
    auto    it = spell ? Double().points.find(spell->m_ID) : Double().points.end();
    int32_t p  = it != Double().points.end() ? it->second : 0;
    if (minPoints)
      *minPoints = p;
    if (maxPoints)
      *maxPoints = p;
  };
  SpellSetHooks(&hooks);
}

// Keeps the installed spell hooks but records the kits and camera shakes the units start instead
// of playing them, for the tests of what a unit asks the spell visuals to show.
inline void RecordSpellVisualKits() {
  SPELLHOOKS hooks       = SpellHooks();
  hooks.PlayKit          = [](CGUnit_C*, const SpellVisualKitRec* kit, uint32_t spellId, int oneShot) {
    StandinsRecord("SpellVisualsPlayKit(%d, %u, %d)", kit ? kit->m_ID : 0, spellId, oneShot);
  };
  hooks.PlayCameraShakes = [](uint32_t shakesId, const NQuillan::C3Vector&) {
    StandinsRecord("SpellVisualsPlayCameraShakes(%u)", shakesId);
  };
  SpellSetHooks(&hooks);
}

inline void RemoveSpellDouble() {
  SpellSetHooks(nullptr);
  Double() = SPELLDOUBLE{};
}

}  // namespace spelltest
