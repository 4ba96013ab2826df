// What the spell book and the action bar ask of the active player, its items and the spell
// caster, answered for them; installed with the other interface hooks at start-up.
#include "Client/ClientContext.h"

#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/SpellButtonHooks.h"

namespace {

constexpr uint32_t INVSLOT_MAINHAND = 15;

// The active player, looked up again only when the manager, its active GUID or what GUIDs look up
// to has changed since the last answer (the buttons ask once per slot).
CGPlayer_C* Player() {
  // The last answer and what it was looked up for. The GUID alone is not enough as a key: it can
  // lead to another object, or to none, under another manager or after the table has changed.
  struct Known {
    const ClntObjMgr* mgr;
    uint64_t          guid;
    uint64_t          generation;
    CGPlayer_C*       player;
  };
  // All zeros at first, which matches no manager, no player and generation 0, so that state is
  // answered with null and no lookup.
  static Known      s_known = {};
  const ClntObjMgr* mgr        = ClntObjMgrGetCurrent();
  const uint64_t    guid       = ClntObjMgrGetActivePlayer();
  const uint64_t    generation = ClntObjMgrGetTableGeneration();
  if (mgr == s_known.mgr && guid == s_known.guid && generation == s_known.generation)
    return s_known.player;
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  // A null result is remembered too, so a player whose object arrives later is found only because
  // the generation has changed by then.
  s_known            = {mgr, guid, generation, player};
  return player;
}

// Accepts null, so the item entries below can pass on whatever they are given and answer 0 or null
// when it is no item.
CGItem_C* AsItem(CGObject_C* object) {
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

CGBag* Inventory() {
  CGPlayer_C* player = Player();
  return player ? player->GetInventory() : nullptr;
}

// Entries meet the members of SPELLBUTTONHOOKS by position alone, so their order must follow that
// struct; two entries of the same signature would still compile when swapped. The lambdas capture
// nothing, which lets them become plain function pointers. The second entry tests nothing and
// needs a player that has its unit data.
const SPELLBUTTONHOOKS s_hooks = {
    []() -> CGObject_C* { return Player(); },
    [](CGObject_C* player) -> const uint32_t* { return static_cast<CGPlayer_C*>(player)->m_unit->words; },
    [] { CGPlayer_C* player = Player(); return player ? player->m_flags : 0u; },
    [](uint64_t guid, uint32_t word, uint32_t* value) {
      CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
      *value             = 0;
      // The index is checked against the field count before the read. On failure the caller gets
      // false, with 0 already stored in the value.
      if (!object || !object->IsA(TYPE_UNIT) || word >= CGUnitData_Fields)
        return false;
      *value = static_cast<CGUnit_C*>(object)->UnitWord(word);
      return true;
    },
    [](uint32_t entry) {
      CGBag* bag = Inventory();
      return bag && entry ? bag->CountItems((int32_t)entry, 0) : 0u;
    },
    [](uint32_t entry) -> CGObject_C* {
      CGBag* bag = Inventory();
      return bag && entry ? bag->FindItemByEntry(entry) : nullptr;
    },
    []() -> CGObject_C* {
      CGPlayer_C* player = Player();
      return player ? player->SlotItem(INVSLOT_MAINHAND) : nullptr;
    },
    [](CGObject_C* object) { CGItem_C* item = AsItem(object); return item ? item->m_obj->entry : 0u; },
    [](CGObject_C* object) { CGItem_C* item = AsItem(object); return item ? item->GetDisplayID() : 0u; },
    [](CGObject_C* object) { CGItem_C* item = AsItem(object); return item ? (int32_t)item->GetUseSpell() : 0; },
    [](CGObject_C* object) -> const char* { CGItem_C* item = AsItem(object); return item ? item->GetInventoryIcon() : nullptr; },
    [](CGObject_C* object) {
      if (CGItem_C* item = AsItem(object))
        item->Use();
    },
    [](int32_t spell) { Spell_C_CastSpell(spell, nullptr); },
    Spell_C_CancelAura,
    Spell_C_GetCurrentSpell,
    Spell_C_GetTargetingSpell,
    Spell_C_CancelTargeting,
    Spell_C_GetCurrentSpellItem,
    Spell_C_GetSpellCooldown,
    [](uint32_t entry, int32_t* duration, uint32_t* start, int32_t* enable) {
      return Spell_C_GetItemCooldown((int32_t)entry, duration, start, enable);
    },
    [](int32_t spell) { return Spell_C_GetPowerCost(spell, 0); },
    [](CGObject_C* object, int32_t spell) {
      // The cast is unchecked, so the caller must pass a player.
      CGPlayer_C*     player = static_cast<CGPlayer_C*>(object);
      const SpellRec* rec    = g_spellDB.GetRecord(spell);
      // Evaluation stops at the first failure: a spell without a record never reaches the two
      // checks, and the equipment is looked at only when the reagents pass.
      return rec && Spell_C_CheckReagents(player, rec, 0) && Spell_C_CheckEquippedItem(player, rec, 0, 0);
    },
    [](int32_t spell) {
      CGPlayer_C*                player  = Player();
      const SkillLineAbilityRec* ability = player ? player->FindSkillLineAbility(spell) : nullptr;
      // 0 stands both for no active player and for a spell with no skill line ability found.
      return ability ? ability->m_SkillLine : 0;
    },
    [](int32_t spell) {
      // Tested while still signed: -1 cast to uint32_t would ask for spell 4294967295.
      if (spell > 0)
        PrecacheSpellVisual((uint32_t)spell);
    },
};

}  // namespace

// The table has static storage, so the address handed over stays valid for the whole run.
void ClientInstallSpellButtonHooks() { SpellButtonSetHooks(&s_hooks); }
