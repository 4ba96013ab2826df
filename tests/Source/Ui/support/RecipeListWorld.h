// The trade-skill and craft windows' harness: the spell-button world (the shipped interface, the
// Spell table, a fake player's items and casts) with the list-window hooks answered by a fake
// player: its race and class, skill values, abilities by spell, the spell lists of its trade
// skill lines and craft types, and inventory icons by display id. SkillLine, ItemSubClass and
// SpellFocusObject tables and item records from the item cache's answers complete it.
#pragma once

#include "Source/Ui/support/SpellButtonWorld.h"

#include "Source/DB/CacheAnswers.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/ServiceList.h"

#include <map>
#include <vector>

namespace recipe_test {

using namespace spellbutton_test;

struct ListPlayer {
  uint32_t                                       race = 1, classId = 1;
  std::map<uint32_t, int32_t>                    skills;      // skill line -> value
  std::map<int32_t, SkillLineAbilityRec>         abilities;   // spell -> ability
  std::map<uint32_t, std::vector<uint32_t>>      tradeSkills; // skill line -> spells
  std::map<uint32_t, std::vector<uint32_t>>      crafts;      // craft type -> spells
  std::map<uint32_t, uint32_t>                   craftSpells; // craft type -> opening spell
};
inline ListPlayer s_list;

inline const SkillLineAbilityRec* AbilityOf(int32_t spell) {
  auto it = s_list.abilities.find(spell);
  return it == s_list.abilities.end() ? nullptr : &it->second;
}

inline const uint32_t* ListOf(std::map<uint32_t, std::vector<uint32_t>>& lists, uint32_t key, uint32_t* count) {
  auto it = lists.find(key);
  *count  = it == lists.end() ? 0 : (uint32_t)it->second.size();
  return it == lists.end() ? nullptr : it->second.data();
}

inline LISTWINDOWHOOKS FakeListHooks() {
  LISTWINDOWHOOKS h = {};
  h.Player          = [] { return s_world.player; };
  h.PlayerRaceClass = [](uint32_t* race, uint32_t* classId) {
    *race    = s_list.race;
    *classId = s_list.classId;
  };
  h.SkillValue = [](uint32_t line) { return s_list.skills.count(line) ? s_list.skills[line] : 0; };
  h.FindAbility = [](uint32_t race, uint32_t classId, int32_t spell) {
    return race == s_list.race && classId == s_list.classId ? AbilityOf(spell) : nullptr;
  };
  h.ItemInventoryIcon = [](uint32_t display) { return display == 7 ? "INV_Ring" : ""; };
  return h;
}

inline RECIPELISTHOOKS FakeRecipeHooks() {
  RECIPELISTHOOKS h  = {};
  h.TradeSkillSpells = [](uint32_t line, uint32_t* count) { return ListOf(s_list.tradeSkills, line, count); };
  h.CraftSpells      = [](uint32_t type, uint32_t* count) { return ListOf(s_list.crafts, type, count); };
  h.CraftSpell       = [](uint32_t type) { return s_list.craftSpells.count(type) ? s_list.craftSpells[type] : 0u; };
  h.PlayerAbility    = [](int32_t spell) { return AbilityOf(spell); };
  return h;
}

// An ability of the skill line with its two thresholds.
inline void Ability(int32_t spell, int32_t line, int32_t high = 0, int32_t low = 0) {
  SkillLineAbilityRec a = {};
  a.m_Spell             = spell;
  a.m_SkillLine         = line;
  a.m_Column10          = high;
  a.m_Column11          = low;
  s_list.abilities[spell] = a;
}

inline ItemStats_C Item(const char* name, int32_t itemClass, int32_t subClass, int32_t inventoryType,
                        int32_t level = 1, int32_t display = 0) {
  ItemStats_C r = {};
  r.m_names.Set(0, name);
  r.m_class         = itemClass;
  r.m_subClass      = subClass;
  r.m_inventoryType = inventoryType;
  r.m_itemLevel     = level;
  r.m_displayId     = display;
  return r;
}
inline void Cache(int32_t entry, const ItemStats_C& record) { cachetest::Items().Set(entry, record); }

class RecipeListWorld : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    s_list = ListPlayer{};
    cachetest::Items().Reset();
    LISTWINDOWHOOKS hooks = FakeListHooks();
    ListWindowSetHooks(&hooks);
    RECIPELISTHOOKS recipes = FakeRecipeHooks();
    RecipeListSetHooks(&recipes);
    Table(g_skillLineDB, "SkillLine.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 164).String("Name", 0, "Blacksmithing");
      w.AddRow().Int("ID", 165).String("Name", 0, "Leatherworking");
      w.AddRow().Int("ID", 270).String("Name", 0, "beast training");
    });
    Table(g_itemSubClassDB, "ItemSubClass.dbc", [](DbcWriter& w) {
      w.AddRow().Int("classID", 4).Int("subClassID", 0).String("displayName", 0, "Miscellaneous");
      w.AddRow().Int("classID", 4).Int("subClassID", 1).String("displayName", 0, "Cloth")
          .String("verboseName", 0, "Cloth Armor");
      w.AddRow().Int("classID", 2).Int("subClassID", 7).String("displayName", 0, "Sword");
      w.AddRow().Int("classID", 0).Int("subClassID", 0).String("displayName", 0, "Consumable");
    });
    Table(g_spellFocusObjectDB, "SpellFocusObject.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 3).String("Name", 0, "Anvil");
    });
  }
  void TearDown() override {
    CGTradeSkillFrame::EnterWorld();
    CGCraftInfo::EnterWorld();
    cachetest::Items().Reset();
    ListWindowSetHooks(nullptr);
    RecipeListSetHooks(nullptr);
    SpellButtonWorld::TearDown();
  }
};

}  // namespace recipe_test
