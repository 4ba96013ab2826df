// What the trainer, trade-skill and craft windows ask of the active player, its pet and the
// spell code, answered for them; installed with the other interface hooks at start-up.
#include "Client/ClientContext.h"

#include "Magic/MagicClient/SpellTable.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/ServiceList.h"
#include "Ui/SpellTooltipText.h"

namespace {

CGPlayer_C* Player() { return CGPlayer_C::GetActivePtr(); }

// GUID 0 is not looked up. Null stands for no object and for an object that is not a unit.
CGUnit_C* Unit(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// A GUID fills two neighbouring words, the low half first: words 1 and 2 give 0x0000000200000001.
// The cast must come before the shift, or the high half would be shifted in 32 bits. The unit must
// not be null.
uint64_t UnitGUIDWord(CGUnit_C* unit, uint32_t word) {
  return (uint64_t)unit->UnitWord(word + 1) << 32 | unit->UnitWord(word);
}

// Always writes *count. A missing list and an empty one look the same to the window: null with a
// count of 0.
const uint32_t* SpellList(const TYGrowableArray<uint32_t>* list, uint32_t* count) {
  *count = list ? (uint32_t)list->Count() : 0;
  return list && *count ? list->Data() : nullptr;
}

// Filled by position, so the order must follow LISTWINDOWHOOKS. The player and the units are
// looked up on each call.
const LISTWINDOWHOOKS s_hooks = {
    [] { CGPlayer_C* player = Player(); return player ? player->GetGUID() : (uint64_t)0; },
    [](uint64_t guid) { CGUnit_C* unit = Unit(guid); return unit ? unit->UnitWord(UF_LEVEL) : 0u; },
    [](uint32_t* race, uint32_t* classId) {
      CGPlayer_C* player = Player();
      // The lowest byte is the race and the next one the class: 0x0401 gives race 1 and class 4.
      // Without a player both are 0.
      uint32_t    bytes  = player ? player->UnitWord(UF_BYTES_0) : 0;
      *race              = bytes & 0xFF;
      *classId           = bytes >> 8 & 0xFF;
    },
    [](int charmFirst) {
      CGPlayer_C* player = Player();
      if (!player)
        return (uint64_t)0;
      // With charmFirst set, a charmed unit wins and the summoned one is the fallback. Otherwise
      // charm stays 0 and the summon's GUID is returned, which may itself be 0.
      uint64_t charm = charmFirst ? UnitGUIDWord(player, UF_CHARM) : 0;
      return charm ? charm : UnitGUIDWord(player, UF_SUMMON);
    },
    []() -> const uint16_t* {
      // Hands out the address of the player's own words, seen as 16-bit halves, not a copy. It
      // must not be used after the player object is gone.
      CGPlayer_C* player = Player();
      return player ? reinterpret_cast<const uint16_t*>(&player->m_plyr->words[PF_SKILL_INFO_1_1]) : nullptr;
    },
    [](uint32_t itemClass) { return CGPlayer_C::GetItemProficiency(itemClass); },
    [](uint32_t skillLine) {
      CGPlayer_C* player = Player();
      return player ? (int32_t)player->GetSkillValue(skillLine) : 0;
    },
    [](uint64_t guid, int32_t spell) { CGUnit_C* unit = Unit(guid); return unit && unit->IsSpellKnown(spell); },
    [](uint64_t guid, int32_t spell) { CGUnit_C* unit = Unit(guid); return unit && unit->KnowsHigherRank(spell); },
    [](uint64_t guid, int32_t spell) {
      CGUnit_C*                  unit    = Unit(guid);
      const SkillLineAbilityRec* ability = unit ? unit->FindSkillLineAbility(spell) : nullptr;
      return ability ? ability->m_SkillLine : 0;
    },
    SpellTableFindAbility,
    Spell_C_GetEffectPoints,
    Spell_C_GetCasterLevel,
    Spell_C_GetPowerCost,
    Spell_C_GetPowerCostPerSecond,
    [](uint64_t trainer) {
      // A request made without an active player is dropped silently; so is a purchase.
      if (CGPlayer_C* player = Player())
        player->RequestTrainerList(trainer);
    },
    [](uint64_t trainer, int32_t spell) {
      if (CGPlayer_C* player = Player())
        player->BuyTrainerService(trainer, (uint32_t)spell);
    },
    [](uint32_t displayId) { return ItemGetInventoryIcon(displayId); },
    SpellTooltipDescribeEffect,
    SpellTooltipDescribeAura,
    SpellTooltipDescribeEnchantment,
    SpellTooltipDescribeTargets,
};

// The trade-skill and craft windows' own: the player's recipe lists and abilities.
const RECIPELISTHOOKS s_recipeHooks = {
    [](uint32_t skillLine, uint32_t* count) { return SpellList(Player() ? Player()->GetTradeSkillLine(skillLine) : nullptr, count); },
    [](uint32_t craftType, uint32_t* count) { return SpellList(Player() ? Player()->GetCraftList(craftType) : nullptr, count); },
    [](uint32_t craftType) {
      CGPlayer_C* player = Player();
      return player ? player->GetCraftSpell(craftType) : 0u;
    },
    [](int32_t spell) -> const SkillLineAbilityRec* {
      // Gives the whole record and only for the player, where the list windows' hook takes a
      // unit's GUID and gives just the skill line.
      CGPlayer_C* player = Player();
      return player ? player->FindSkillLineAbility(spell) : nullptr;
    },
};

}  // namespace

void ClientInstallListWindowHooks() {
  ListWindowSetHooks(&s_hooks);
  RecipeListSetHooks(&s_recipeHooks);
}
