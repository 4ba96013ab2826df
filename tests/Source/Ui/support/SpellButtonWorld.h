// The spell book's and the action bar's harness: the shipped interface of GameUiWorld with small
// Spell, SpellIcon, SpellShapeshiftForm, Languages and StringLookups tables, and a fake player
// answered through the spell-button hooks (its unit words, items by entry, the cast in progress,
// cooldowns, power costs, the spells it lacks reagents for). The messages 283 and 288 are read
// back with their fields.
#pragma once

#include "Source/Ui/support/GameUiWorld.h"

#include "DbcWrite.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/SpellButtonHooks.h"

#include <map>
#include <set>

namespace spellbutton_test {

using namespace gameui_test;

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t TARGET = 0xF130000100000002ull;

// The hooks hand out an item by casting its address to CGObject_C*, so no real object stands
// behind the pointer. Only hooks that cast it back through Item may look inside.
struct FakeItem {
  uint32_t entry, count, display, useSpell;
  std::string icon;
};

// SetUp replaces the whole struct with a fresh one, so a field added here needs a default that
// suits a test which never mentions it.
struct Player {
  uint32_t                     words[178] = {};
  uint32_t                     stateFlags = 0;
  std::map<uint32_t, FakeItem> items;          // by entry
  // May point at an element of items: std::map does not move its elements when others are added.
  // Null means an empty hand.
  FakeItem*                    mainHand   = nullptr;
  int32_t                      casting = 0, targeting = 0;
  uint64_t                     castingItem = 0;
  std::set<int32_t>            cooling;        // spells (and negated item entries) on cooldown
  std::map<int32_t, int32_t>   costs;
  std::set<int32_t>            lacking;        // spells without their reagents
  std::map<int32_t, int32_t>   skillLines;
  uint32_t                     targetAuraState = 0;
  std::vector<std::string>     calls;
};
inline Player s_player;

// Valid only for pointers made from a FakeItem. The Player hook casts &s_player to the same type,
// and passing that here would read the player as an item.
inline FakeItem* Item(CGObject_C* o) { return reinterpret_cast<FakeItem*>(o); }
inline void Did(const std::string& c) { s_player.calls.push_back(c); }

// The lambdas capture nothing and read s_player and s_world at each call, so a test changes an
// answer by writing to s_player, even after the hooks are set. Hooks not assigned here stay zero.
inline SPELLBUTTONHOOKS FakeSpellHooks() {
  SPELLBUTTONHOOKS h = {};
  h.Player           = []() -> CGObject_C* { return s_world.player ? reinterpret_cast<CGObject_C*>(&s_player) : nullptr; };
  h.PlayerUnitFields = [](CGObject_C*) -> const uint32_t* { return s_player.words; };
  h.PlayerStateFlags = [] { return s_player.stateFlags; };
  // The value is written for any guid, but only TARGET is answered with true. The word's index is
  // ignored, so every word of the target reads as targetAuraState.
  h.UnitWord         = [](uint64_t guid, uint32_t, uint32_t* value) {
    *value = s_player.targetAuraState;
    return guid == TARGET;
  };
  h.CountItems = [](uint32_t entry) {
    auto it = s_player.items.find(entry);
    return it == s_player.items.end() ? 0u : it->second.count;
  };
  // An entry kept with count 0 is not found, in step with CountItems, which gives 0 for it as for
  // an entry that was never added.
  h.FindItem = [](uint32_t entry) -> CGObject_C* {
    auto it = s_player.items.find(entry);
    return it == s_player.items.end() || !it->second.count ? nullptr : reinterpret_cast<CGObject_C*>(&it->second);
  };
  h.MainHandItem      = []() -> CGObject_C* { return reinterpret_cast<CGObject_C*>(s_player.mainHand); };
  h.ItemEntry         = [](CGObject_C* o) { return Item(o)->entry; };
  h.ItemDisplayId     = [](CGObject_C* o) { return Item(o)->display; };
  h.ItemUseSpell      = [](CGObject_C* o) { return (int32_t)Item(o)->useSpell; };
  h.ItemInventoryIcon = [](CGObject_C* o) { return Item(o)->icon.c_str(); };
  // This and the other Did hooks only record: using an item does not lower its count, and a cast
  // does not set casting. A test that needs the effect sets it itself.
  h.ItemUse           = [](CGObject_C* o) { Did("use " + std::to_string(Item(o)->entry)); };
  h.CastSpell         = [](int32_t s) { Did("cast " + std::to_string(s)); };
  h.CancelAura        = [](int32_t s) { Did("cancelaura " + std::to_string(s)); };
  h.CastingSpell      = [] { return s_player.casting; };
  h.TargetingSpell    = [] { return s_player.targeting; };
  h.CancelTargeting   = [] { Did("canceltargeting"); };
  h.CastingItem       = [] { return s_player.castingItem; };
  h.SpellCooldown     = [](int32_t spell, uint32_t list, int32_t* duration, uint32_t* start, int32_t* enable) {
    // The key is the spell plus 100000 for each list number: spell 133 is 133 in list 0 and 100133
    // in list 1, so one spell can cool down in one list alone.
    bool held = s_player.cooling.count(spell + (int32_t)list * 100000) != 0;
    *duration = held ? 1500 : 0;
    *start    = held ? 2000 : 0;
    *enable   = 1;
    return held;
  };
  h.ItemCooldown = [](uint32_t entry, int32_t* duration, uint32_t* start, int32_t* enable) {
    // Item entry 117 is looked up as -117, which keeps items and spells apart in the one set.
    bool held = s_player.cooling.count(-(int32_t)entry) != 0;
    *duration = held ? 3000 : 0;
    *start    = held ? 4000 : 0;
    *enable   = 1;
    return held;
  };
  // The count test comes first because operator[] would insert a zero cost for an unknown spell.
  h.PowerCost            = [](int32_t s) { return s_player.costs.count(s) ? s_player.costs[s] : 0; };
  h.HasSpellRequirements = [](CGObject_C*, int32_t s) { return !s_player.lacking.count(s); };
  h.SpellSkillLine       = [](int32_t s) { return s_player.skillLines.count(s) ? s_player.skillLines[s] : 0; };
  h.PrecacheSpellVisual  = [](int32_t s) { Did("precache " + std::to_string(s)); };
  return h;
}

// One Spell row: its identifier and what the row sets beyond it.
struct SPELLROW {
  int32_t                             id;
  // May be empty; the row then has only its ID and icon 1.
  std::function<void(DbcRow&)>        fill;
};

class SpellButtonWorld : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    // s_player is global and outlives a test, so without this the calls, items and cooldowns of
    // the test before would still be there.
    s_player = Player{};
    SPELLBUTTONHOOKS hooks = FakeSpellHooks();
    SpellButtonSetHooks(&hooks);
    Table(g_spellIconDB, "SpellIcon.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("TextureFilename", "Interface\\Icons\\Spell_Fire");
      w.AddRow().Int("ID", 2).String("TextureFilename", "Interface\\Icons\\Spell_Fire_On");
    });
    Table(g_languagesDB, "Languages.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("Name", 0, "Common");
      w.AddRow().Int("ID", 7).String("Name", 0, "Orcish");
    });
    Table(g_spellShapeshiftFormDB, "SpellShapeshiftForm.dbc", [](DbcWriter& w) {
      // IDs and offsets differ on purpose of the checks: form 1 has offset 2 and form 3 offset 1,
      // so mixing up the two columns gives a wrong bar.
      w.AddRow().Int("ID", 1).Int("BonusBarOffset", 2).Int("Flags", 1);
      w.AddRow().Int("ID", 3).Int("BonusBarOffset", 1).Int("Flags", 0);
    });
    Table(g_stringLookupsDB, "StringLookups.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 3).String("String", "Interface\\Icons");
    });
  }
  void TearDown() override {
    SpellButtonSetHooks(nullptr);
    GameUiWorld::TearDown();
  }

  // Builds the spell table from the rows alone; a spell that is not listed has no record.
  void Spells(const std::vector<SPELLROW>& rows) {
    Table(g_spellDB, "Spell.dbc", [&](DbcWriter& w) {
      for (const SPELLROW& r : rows) {
        DbcRow& row = w.AddRow().Int("ID", r.id).Int("SpellIconID", 1);
        if (r.fill)
          r.fill(row);
      }
    });
  }

  // Loads the interface with the player in the world; events and messages of the load dropped.
  void Enter() {
    AddPlayer(PLAYER);
    CGGameUI::Initialize();
    // A failed ASSERT returns from Enter only. The calling test goes on, with the events and
    // messages of the load not yet dropped.
    ASSERT_TRUE(CGGameUI::IsLoaded());
    Events();
    s_world.sent.clear();
  }

  // Eval with an error's position left out.
  std::string Run(const std::string& expression) {
    std::string       out   = Eval(expression);
    const std::string where = "error: [string \"test\"]:1: ";
    // compare gives 0 when the prefix is there, so the first branch is the result without an
    // error. With it, error: [string "test"]:1: bad argument becomes error: bad argument.
    return out.compare(0, where.size(), where) ? out : "error: " + out.substr(where.size());
  }

  // 288 as "288 spell code", 283 as "283 slot value", others by number; ',' after each.
  std::string Messages() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      uint32_t id = 0;
      memcpy(&id, m.data(), 4);
      out += std::to_string(id);
      // The size is part of the check: 4 + 4 + 4 = 12 bytes here and 4 + 1 + 4 = 9 for 283. A
      // message of another length shows its number alone and so fails the comparison.
      if (id == 288 && m.size() == 12) {
        uint32_t spell;
        int32_t  code;
        memcpy(&spell, m.data() + 4, 4);
        memcpy(&code, m.data() + 8, 4);
        out += " " + std::to_string(spell) + " " + std::to_string(code);
      } else if (id == 283 && m.size() == 9) {
        int32_t value;
        // The value follows the one-byte slot at offset 5, where a direct int32_t read would be
        // misaligned, hence memcpy.
        memcpy(&value, m.data() + 5, 4);
        out += " " + std::to_string(m[4]) + " " + std::to_string(value);
      }
      out += ",";
    }
    // Each call reports what was sent since the last one.
    s_world.sent.clear();
    return out;
  }
  // Events() without the system messages (the shipped buttons load icon files the test data
  // does not have).
  std::string GameEvents() {
    std::string all = Events(), out;
    // Cuts at every ';', so text holding one is split too. "SYSMSG(x);A();" becomes "A();", and a
    // last piece without ';' gets one.
    for (size_t at = 0, end; at < all.size(); at = end + 1) {
      end = all.find(';', at);
      if (end == std::string::npos)
        end = all.size();
      if (all.compare(at, 7, "SYSMSG("))
        out += all.substr(at, end - at) + ";";
    }
    return out;
  }
  std::string Calls() {
    std::string out;
    for (const std::string& c : s_player.calls)
      out += c + ";";
    // Emptied so that the next call lists only newer calls; the order made is kept, as in "cast
    // 133;canceltargeting;".
    s_player.calls.clear();
    return out;
  }
};

}  // namespace spellbutton_test
