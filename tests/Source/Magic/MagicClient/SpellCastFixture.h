// The casting tests' fixture: the units' fixture with the active player, the spell module's own
// hooks, the messages it sends captured byte for byte, a script state for the failure texts, and
// writers of the spell, range and faction tables.
#pragma once

#include "../../ConsoleCapture.h"
#include "../../Object/UnitFixture.h"
#include "Source/DB/CacheAnswers.h"

#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Magic/MagicClient/SpellCastTargets.h"
#include "Magic/MagicClient/SpellFailure.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGCursor.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"
#include "YLog.h"

#include <functional>

namespace spellcast {

using namespace unittest;
using NQuillan::C3Vector;
using Bytes = std::vector<uint8_t>;

inline uint32_t Lo(uint64_t guid) { return (uint32_t)guid; }
inline uint32_t Hi(uint64_t guid) { return (uint32_t)(guid >> 32); }

inline std::vector<Bytes> s_sent;
inline void CaptureSend(CDataStore* msg) {
  const void* data = nullptr;
  uint32_t    size = 0, alloc = 0;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  s_sent.emplace_back(b, b + size);
}
inline void NoHandler(uint32_t, MESSAGE_HANDLER, void*) {}
inline void NoClear(uint32_t) {}
inline const OBJMGRSERVICES s_capture = {CaptureSend, NoHandler, NoClear};

inline Bytes U32(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Message 289 of a spell with an empty target part.
inline Bytes CastMessage(int32_t spell, Bytes targets = {0, 0}) {
  return Cat({U32(CMSG_CAST_SPELL), U32((uint32_t)spell), targets});
}

// Faction templates: the player's (1), a hostile one (2) and a friendly one (3).
constexpr uint32_t FACTION_PLAYER   = 1;
constexpr uint32_t FACTION_HOSTILE  = 2;
constexpr uint32_t FACTION_FRIENDLY = 3;
constexpr uint32_t RANGE_30         = 1;   // SpellRange row 0..30 yards

class SpellCastTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    ClntObjMgrSetServices(&s_capture);
    FrameScript_Initialize();
    CGCursor::Initialize();
    cachetest::Items().Reset();
    cachetest::GameObjects().Reset();
    Spell_C_ResetCastingState();
    Spell_C_ClearHistory();
    s_sent.clear();
    DbcWriter templates = Writer("FactionTemplate.dbc");
    templates.AddRow().Int("ID", FACTION_PLAYER).Int("Faction", 1).Int("FactionGroup", 1).Int("FriendGroup", 1);
    templates.AddRow().Int("ID", FACTION_HOSTILE).Int("Faction", 2).Int("FactionGroup", 8).Int("EnemyGroup", 1);
    templates.AddRow().Int("ID", FACTION_FRIENDLY).Int("Faction", 3).Int("FactionGroup", 1).Int("FriendGroup", 1);
    PutTable("FactionTemplate.dbc", &g_factionTemplateDB, templates);
    DbcWriter ranges = Writer("SpellRange.dbc");
    ranges.AddRow().Int("ID", RANGE_30).Float("RangeMin", 0.0f).Float("RangeMax", 30.0f);
    PutTable("SpellRange.dbc", &g_spellRangeDB, ranges);
    player = CreatePlayer(PLAYER, {{UNIT_FIELD_FACTIONTEMPLATE, FACTION_PLAYER}, {UNIT_FIELD_LEVEL, 10},
                                   {PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_INVENTORY_SLOTS}});
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  }
  void TearDown() override {
    Spell_C_ResetCastingState();
    Spell_C_ClearHistory();
    TradeWindowSetHooks(nullptr);
    CGTradeFrame::Update();
    CGGameUI::ClearTarget(false);
    cachetest::Items().Reset();
    cachetest::GameObjects().Reset();
    CGCursor::Destroy();
    FrameScript_Destroy();
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }

  // The spell table: each row an id and what `fill` adds.
  void Spells(std::initializer_list<std::pair<int32_t, std::function<void(DbcRow&)>>> rows) {
    DbcWriter spells = Writer("Spell.dbc");
    for (const auto& [id, fill] : rows) {
      DbcRow& row = spells.AddRow().Int("ID", id);
      if (fill)
        fill(row);
    }
    PutTable("Spell.dbc", &g_spellDB, spells);
  }
  // A unit of the faction template at the position.
  CGUnit_C* Unit(uint64_t guid, uint32_t faction, uint32_t health = 100, C3Vector at = C3Vector(0, 0, 0)) {
    testpeer::MoveRecord move;
    move.local[0] = move.pos[0] = at.x;
    move.local[1] = move.pos[1] = at.y;
    move.local[2] = move.pos[2] = at.z;
    return CreateUnit(guid, 1, {{UNIT_FIELD_FACTIONTEMPLATE, faction}}, health, move);
  }
  static void Text(const char* key, const char* text) { FrameScript_SetGlobalString(key, text); }
  static size_t Events(uint32_t event) { return JournalCount("CGScriptEvents::SignalEvent(" + std::to_string(event) + ")"); }
  static Bytes Sent(size_t i = 0) { return i < s_sent.size() ? s_sent[i] : Bytes{}; }

  CGUnit_C* player = nullptr;
};

// The combat log's debug mode while it lives, its file in `dir`. Its lines reach the console,
// where they are kept; the cast starts read "START:<caster>:<spell>" or "START:<spell>" for the
// active player's own cast.
class CombatLogDebug {
public:
  explicit CombatLogDebug(const std::string& dir) {
    FrameScript_SetGlobalString("SPELLCASTOTHERSTART", "START:%s:%s");
    FrameScript_SetGlobalString("SPELLCASTSELFSTART", "START:%s");
    YLogSetDirectory(dir.c_str());
    CombatLogDebugSetMode(1);
  }
  ~CombatLogDebug() {
    CombatLogDebugSetMode(0);
    YLogSetDirectory("");
  }
  CombatLogDebug(const CombatLogDebug&)            = delete;
  CombatLogDebug& operator=(const CombatLogDebug&) = delete;

  // The console lines that begin with `head`.
  size_t Count(const std::string& head) {
    size_t n = 0;
    for (const ConsoleCapture::Line& line : m_console.Lines())
      n += line.text.compare(0, head.size(), head) == 0;
    return n;
  }
  size_t Starts() { return Count("START:"); }
  void   Clear() { m_console.Clear(); }

private:
  ConsoleCapture m_console;
};

}  // namespace spellcast
