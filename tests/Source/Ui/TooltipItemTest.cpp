// The game tooltip's item text (CGTooltip::SetItem) over cached item records, items in view and
// the local player: which lines appear, in which colours, what waits for a reply, and what bad
// record values do.
#include "tests/Source/Object/PlayerFixture.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/WorldFrame/TooltipItem.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace unittest;
using NQuillan::CImVector;

namespace {

// Line slots given to the tooltip. It has to exceed the longest text built here, because the
// strings are made once in SetUp.
constexpr uint32_t LINES      = 40;
constexpr uint64_t ITEM       = ITEM_BASE + 1;
// Used both to open the merchant and as the second argument of SetItem when an item is known by
// its entry alone.
constexpr uint64_t MERCHANT   = 0xF130000300000077ull;
// The entry most tests describe. ENTRY + 1 and ENTRY + 2 serve where a second item must be told
// apart from it.
constexpr uint32_t ENTRY      = 900;
// The first of consecutive charge fields, one for each spell of the item, so + 1 is the charges of
// the item's second spell.
constexpr uint32_t ITEM_FIELD_SPELL_CHARGES = ITEM_FIELD_DURATION + 1;

// A frame whose script keeps "event:arg1:arg2 " of each event it hears in the global "seen".
class EventWatcher : public FrameScript_Object {
public:
  // Borrows the script class of a simple frame, so that a plain script object can carry an event
  // handler.
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// One line: left text, its colour, right text.
struct Line {
  std::string left;
  // Belongs to the left text. The one test that cares about the right colour reads that string
  // itself.
  uint32_t    color;
  std::string right;
};

// Drives a real CGTooltip. A test caches an item record, may put the item in view, calls SetItem
// and reads the result back from the tooltip's own font strings through Lines, Texts or Find.
// Money events take a second path, through the watcher into the script global "seen".
class TooltipItemTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_EQ(FrameScript_Initialize(), 1);
    // The names are built first and then handed to the script system, and both steps come before
    // the watcher registers for an event by name.
    CGScriptEvents::InitEventNames();
    FrameScript_SetScriptEvents(CGScriptEvents::GetEventNames(), NUM_GAME_SCRIPT_EVENTS);
    // Several tests depend on a name or petition not being known yet, so whatever an earlier test
    // cached has to go.
    g_nameCache.Clear();
    g_petitionCache.Clear();
    CGMerchantFrame::Close();
    Strings();
    Tables();
    // The root comes before the frames and is released after them in TearDown.
    m_top = std::make_unique<CSimpleTop>();
    // The tooltip with its lines, as its layout gives them.
    m_tip = std::make_unique<CGTooltip>(nullptr);
    // The name is passed to scripts as the first argument of the money event, which the price test
    // checks.
    ASSERT_TRUE(m_tip->SetName("GameTooltip", 0));
    // Line i uses element i of all three arrays, so they need the same length, and m_lineCapacity
    // below must not exceed it.
    m_tip->m_leftStrings.SetCount(LINES);
    m_tip->m_rightStrings.SetCount(LINES);
    m_tip->m_wrapFlags.SetCount(LINES);
    for (uint32_t i = 0; i < LINES; ++i) {
      m_tip->m_leftStrings[i]  = new CSimpleFontString(m_tip.get(), 2, true);
      m_tip->m_rightStrings[i] = new CSimpleFontString(m_tip.get(), 2, true);
      m_tip->m_wrapFlags[i]    = 0;
    }
    m_tip->m_lineCapacity = LINES;
    // An owner, so that a build's Show shows it.
    m_owner = std::make_unique<CSimpleFrame>(nullptr);
    m_tip->SetOwner(m_owner.get(), TOOLTIP_ANCHOR_NONE, 0.0f);
    m_watcher             = std::make_unique<EventWatcher>();
    // Appends to what is already there, with a blank after each event. One price of 50 reads
    // "TOOLTIP_ADD_MONEY:GameTooltip:50 ", and a second signal would show up as a repeat instead
    // of hiding behind the first.
    m_watcher->SetOnEventHandler("seen = (seen or '') .. event .. ':' .. (arg1 or '') .. ':' .. (arg2 or '') .. ' '");
    m_watcher->RegisterScriptEvent("TOOLTIP_ADD_MONEY");
  }
  void TearDown() override {
    // Comes first because a reply to an outstanding query rebuilds the tooltip, which is gone two
    // lines further down.
    TooltipItemCancelQueries();
    m_watcher.reset();
    m_tip.reset();
    m_owner.reset();
    m_top.reset();
    // Follows the release of the frames, and the script state goes later still, since the frames
    // and the watcher are script objects.
    SimpleFrameRegistry_Destroy();
    g_nameCache.Clear();
    g_petitionCache.Clear();
    CGMerchantFrame::Close();
    FrameScript_ClearScriptEvents();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  // Keys and texts for the lines checked below. Resistance i is named by school i + 1: in the
  // two-schools row the first value prints as Holy and the third as Nature.
  static void Strings() {
    static const char* const s_strings[][2] = {
      {"ITEM_LEVEL", "Level %d"},           {"ITEM_LEVEL_AND_MIN", "Level %d (min %d)"},
      {"ITEM_RESIST_ALL", "%c%d to All"},   {"ITEM_RESIST_SINGLE", "%c%d %s"},
      {"SPELL_SCHOOL1_CAP", "Holy"},        {"SPELL_SCHOOL3_CAP", "Nature"},
      {"ITEM_UNIQUE", "Unique"},            {"ITEM_UNIQUE_MULTIPLE", "Unique (%d)"},
      {"ITEM_MOD_STAMINA", "%c%d Stamina"}, {"INVTYPE_BACK", "Back"},
      {"INVTYPE_CLOAK", "Back"},            {"INVTYPE_2HWEAPON", "Two-Hand"},
      {"ITEM_UNSELLABLE", "No sell price"}, {"ITEM_RACES_ALLOWED", "Races: %s"},
      {"ITEM_CLASSES_ALLOWED", "Classes: %s"}, {"RACE_CLASS_ONLY", "%s only"},
      {"ITEM_BIND_ON_PICKUP", "Binds when picked up"}, {"ITEM_SOULBOUND", "Soulbound"},
      {"DAMAGE_TEMPLATE", "%d - %d Damage"}, {"SPEED", "Speed"},
      {"ITEM_CREATED_BY", "<Made by %s>"},  {"ARMOR_TEMPLATE", "%d Armor"},
      {"ITEM_ENCHANT_TIME_LEFT_MINUTES", "%s (%d min)"},
      {"ITEM_COOLDOWN_TIME", "Cooldown %d min"}, {"ITEM_COOLDOWN_TIME_SEC", "Cooldown %d sec"},
      {"ITEM_BIND_QUEST", "Quest Item"},    {"LOCKED", "Locked"},  {"ITEM_OPENABLE", "<Open>"},
      {"GUILD_CHARTER_TITLE", "Charter: %s"}, {"GUILD_CHARTER_CREATOR", "Founder: %s"},
      {"PETITION_TITLE", "Petition: %s"},   {"ITEM_SIGNABLE", "<Sign>"},
    };
    for (const auto& s : s_strings)
      FrameScript_SetGlobalString(s[0], s[1]);
  }

  // Rows for the masks and type lines. Records refer to races and classes by bit ID - 1, so 0x1 is
  // Human or Warrior and 0x6 is Paladin and Hunter.
  void Tables() {
    // Humans and orcs are the playable races here, so the mask 0x3 restricts nobody and produces
    // no races line.
    DbcWriter races = Writer("ChrRaces.dbc");
    races.AddRow().Int("ID", 1).String("Name", 0, "Human");
    races.AddRow().Int("ID", 2).String("Name", 0, "Orc");
    races.AddRow().Int("ID", 3).Int("Flags", 1).String("Name", 0, "Goblin");   // not playable
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    DbcWriter classes = Writer("ChrClasses.dbc");
    classes.AddRow().Int("ID", 1).String("Name", 0, "Warrior");
    classes.AddRow().Int("ID", 2).String("Name", 0, "Paladin");
    classes.AddRow().Int("ID", 3).String("Name", 0, "Hunter");
    PutTable("ChrClasses.dbc", &g_chrClassesDB, classes);
    DbcWriter subs = Writer("ItemSubClass.dbc");
    subs.AddRow().Int("classID", 4).Int("subClassID", 1).Int("proficiencySubClass", -1)
        .Int("proficiencySubClass2", -1).String("displayName", 0, "Cloth");
    // The axe has subclass 0 as its alternative proficiency, while cloth above has -1 in both
    // columns and so no alternative.
    subs.AddRow().Int("classID", 2).Int("subClassID", 1).Int("proficiencySubClass", 0)
        .Int("proficiencySubClass2", -1).String("displayName", 0, "Axe");
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subs);
  }

  // The defaults give slot text "Back" and type text "Cloth", which is where the "Back/Cloth" in
  // so many expected texts comes from. Class and subclass are not parameters; a test changes them
  // on the returned record.
  static ItemStats_C Item(const char* name, int32_t quality = 2, int32_t inventoryType = 16) {
    ItemStats_C r = {};
    r.m_names.Set(0, name);
    r.m_quality       = quality;
    r.m_inventoryType = inventoryType;
    r.m_class         = 4;
    r.m_subClass      = 1;
    return r;
  }
  // Replaces the record under that entry, so a loop over rows can reuse ENTRY without clearing
  // anything in between.
  static void Cache(const ItemStats_C& record, uint32_t entry = ENTRY) { cachetest::Items().Set((int32_t)entry, record); }

  // The player: a level 10 human warrior.
  static void Player() { Active({{UNIT_FIELD_BYTES_0, 1u | 1u << 8}, {UNIT_FIELD_LEVEL, 10}}); }
  // Adds the entry, so callers list just the fields they care about; emplace would leave an entry
  // of their own untouched. The item arrives through an ordinary create update, and a rejected one
  // reports its reason.
  static void ItemInView(Fields fields) {
    fields.emplace(OBJECT_FIELD_ENTRY, ENTRY);
    ObjUpdateBuilder b;
    b.Create(ITEM, ID_ITEM, ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, fields), 0);
    ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  }

  // Reads the tooltip as it stands now, without building it. A hidden or empty string yields "",
  // while the line itself is still counted.
  std::vector<Line> Lines() const {
    std::vector<Line> out;
    for (uint32_t i = 0; i < m_tip->NumLines(); ++i) {
      CImVector color;
      m_tip->GetLeftString(i)->GetVertexColor(&color);
      // Hidden strings keep the text of an earlier build.
      const char* left  = m_tip->GetLeftString(i)->IsShown() ? m_tip->GetLeftString(i)->GetText() : nullptr;
      const char* right = m_tip->GetRightString(i)->IsShown() ? m_tip->GetRightString(i)->GetText() : nullptr;
      out.push_back({left ? left : "", color.Packed(), right ? right : ""});
    }
    return out;
  }
  // The left texts joined by "|".
  std::string Texts() const {
    // A right text follows its left one after a slash: slot "Back" with type "Cloth" reads
    // "Back/Cloth".
    std::string out;
    for (const Line& l : Lines())
      out += (out.empty() ? "" : "|") + l.left + (l.right.empty() ? "" : "/" + l.right);
    return out;
  }
  const Line* Find(const std::string& left) const {
    // Static so that the returned pointer outlives the call. The next Find refills the vector, so
    // a pointer must be used before then. Where a text occurs twice, the first line is returned.
    static std::vector<Line> s_lines;
    s_lines = Lines();
    for (const Line& l : s_lines)
      if (l.left == left)
        return &l;
    return nullptr;
  }
  static std::string Seen() {
    // An unset global reads as "", so "nothing was signalled" and "reset by the test" compare the
    // same.
    const char* seen = nullptr;
    return FrameScript_GetGlobalString("seen", &seen) && seen ? seen : "";
  }

  // Declared before the frames, so it is constructed ahead of them and destroyed after them.
  CGxTestDeviceScope            m_device;   // the root draws on it
  std::unique_ptr<CSimpleTop>   m_top;
  std::unique_ptr<CSimpleFrame> m_owner;
  std::unique_ptr<CGTooltip>    m_tip;
  std::unique_ptr<EventWatcher> m_watcher;
};

// ---- lines and colours ----------------------------------------------------------------------------------
TEST_F(TooltipItemTest, LevelUniqueAndResistanceLines) {
  Player();
  // The player is level 10. A required level of 12 is printed beside the item level, -1 leaves the
  // item level alone, and 0 gives no level line although the item level is 7. Five equal
  // resistances collapse into one line. The sign is a separate character, so -3 prints as '-' and
  // 3.
  struct Row {
    const char* what;
    int32_t     requiredLevel, unique;
    int32_t     res[5];
    const char* texts;
  } rows[] = {
    {"negative required level", -1, 0, {}, "Cloak|Back/Cloth|Level 7"},
    {"required level above the player's", 12, 1, {}, "Cloak|Unique|Back/Cloth|Level 7 (min 12)"},
    {"maximum count 2", 0, 2, {}, "Cloak|Unique (2)|Back/Cloth"},
    {"all resistances -3", 0, 0, {-3, -3, -3, -3, -3}, "Cloak|Back/Cloth|-3 to All"},
    {"two schools", 0, 0, {4, 0, -2, 0, 0}, "Cloak|Back/Cloth|+4 Holy|-2 Nature"},
  };
  for (const Row& row : rows) {
    ItemStats_C r = Item("Cloak");
    r.m_itemLevel     = 7;
    r.m_requiredLevel = row.requiredLevel;
    r.m_uniqueCount   = row.unique;
    for (int i = 0; i < 5; ++i)
      r.m_resistances[i] = row.res[i];
    Cache(r);
    // PLAYER with a zero third argument describes the bare record; tests with an item in view pass
    // ITEM twice. The result 0 means that no line changes with time.
    EXPECT_EQ(m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr), 0) << row.what;
    EXPECT_EQ(Texts(), row.texts) << row.what;
  }
  // The minimum above the player's level is red; the item level alone white.
  ItemStats_C r = Item("Cloak");
  r.m_itemLevel = 7, r.m_requiredLevel = 12;
  Cache(r);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  ASSERT_NE(Find("Level 7 (min 12)"), nullptr);
  EXPECT_EQ(Find("Level 7 (min 12)")->color, CGTooltip::s_redColor.Packed());
}

TEST_F(TooltipItemTest, NameColourFollowsQualityAndSlot) {
  Player();
  // Qualities 7, 255 and -1 are numbers a record can hold but the colour table does not. They must
  // fall back to the default colour and not index past its ends.
  struct Row {
    int32_t  quality, inventoryType, nameOnly;
    uint32_t color;
  } rows[] = {
    {3, 16, 0, 0xFF0070DDu},                    // equippable: its quality's colour
    {3, 0, 0, CGTooltip::s_defaultColor.Packed()},  // not equippable: the default colour
    {3, 16, 1, CGTooltip::s_whiteColor.Packed()},   // the name alone: white
    {7, 16, 0, CGTooltip::s_defaultColor.Packed()},  // qualities outside the table
    {255, 16, 0, CGTooltip::s_defaultColor.Packed()},
    {-1, 16, 0, CGTooltip::s_defaultColor.Packed()},
  };
  for (const auto& row : rows) {
    // Same entry and name each time, so the colour of the first line depends on the row's quality,
    // slot and name-only argument alone.
    Cache(Item("Thing", row.quality, row.inventoryType));
    m_tip->SetItem(ENTRY, PLAYER, 0, row.nameOnly, 0, nullptr);
    ASSERT_GE(m_tip->NumLines(), 1u);
    EXPECT_EQ(Lines()[0].color, row.color) << row.quality << " " << row.inventoryType;
  }
}

TEST_F(TooltipItemTest, RacesAndClassesAgainstThePlayer) {
  Player();
  // The player is a human warrior, bit 0x1 in both masks, and a line turns red when that bit is
  // not in it. One race together with one class merges into a single "... only" line. The rows
  // without an expected line are just built here; their texts are checked after the loop.
  struct Row {
    uint32_t    races, classes;
    const char* line;
    uint32_t    color;
  } rows[] = {
    {0x3, 0x6, "Classes: Paladin, Hunter", CGTooltip::s_redColor.Packed()},   // every playable race: no races line
    {0x5, 0, nullptr, 0},                                   // human and goblin: every playable race is not there
    {0x2, 0x1, "Orc Warrior only", CGTooltip::s_redColor.Packed()},
    {0x1, 0x1, "Human Warrior only", CGTooltip::s_whiteColor.Packed()},
    {0x80000000u | 0x2, 0, nullptr, 0},                     // race 32 has no row
  };
  for (const Row& row : rows) {
    ItemStats_C r = Item("Ring", 2, 11);
    r.m_allowedRaces = row.races, r.m_allowedClasses = row.classes;
    Cache(r);
    m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
    if (row.line) {
      const Line* line = Find(row.line);
      ASSERT_NE(line, nullptr) << Texts();
      EXPECT_EQ(line->color, row.color) << row.line;
    }
  }
  ItemStats_C r = Item("Ring", 2, 11);
  // Human and Goblin. Since this is not the full playable set 0x3, a line is due, but the goblin
  // is not playable and is left out of it.
  r.m_allowedRaces = 0x5;
  Cache(r);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  EXPECT_NE(Find("Races: Human"), nullptr) << Texts();
  EXPECT_EQ(Find("Races: Human")->color, CGTooltip::s_whiteColor.Packed());
  // Bit 31 has no race row and is passed over, which leaves Orc. The player's own bit is not set,
  // hence red.
  r.m_allowedRaces = 0x80000002u;
  Cache(r);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  EXPECT_NE(Find("Races: Orc"), nullptr) << Texts();
  EXPECT_EQ(Find("Races: Orc")->color, CGTooltip::s_redColor.Packed());
}

TEST_F(TooltipItemTest, TypeLineColoursFollowTheProficiency) {
  Player();
  // Bit n of the mask stands for subclass n. Cloth is subclass 1, so 0x2 knows it and 0x1 does
  // not. The axe is also subclass 1: 0x1 covers its alternative 0 and turns the left text red,
  // while 0x4 covers neither and turns the right one red.
  struct Row {
    const char* what;
    int32_t     itemClass, inventoryType;
    uint32_t    mask;
    uint32_t    left, right;
  } rows[] = {
    {"no restriction", 4, 16, 0, CGTooltip::s_whiteColor.Packed(), CGTooltip::s_whiteColor.Packed()},
    {"cloth known", 4, 16, 0x2, CGTooltip::s_whiteColor.Packed(), CGTooltip::s_whiteColor.Packed()},
    {"cloth unknown", 4, 16, 0x1, CGTooltip::s_whiteColor.Packed(), CGTooltip::s_redColor.Packed()},
    // An axe whose alternative subclass 0 the player knows: the slot is red instead.
    {"axe by its alternative", 2, 17, 0x1, CGTooltip::s_redColor.Packed(), CGTooltip::s_whiteColor.Packed()},
    {"axe unknown", 2, 17, 0x4, CGTooltip::s_whiteColor.Packed(), CGTooltip::s_redColor.Packed()},
  };
  for (const Row& row : rows) {
    // The proficiencies persist between rows. Clearing both classes first keeps the mask of the
    // row before from colouring this one, and 0 counts as no restriction.
    PlayerSetItemProficiency(2, 0);
    PlayerSetItemProficiency(4, 0);
    PlayerSetItemProficiency((uint32_t)row.itemClass, row.mask);
    ItemStats_C r = Item("Thing", 2, row.inventoryType);
    r.m_class = row.itemClass;
    Cache(r);
    m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
    // Exactly two lines, name and type, so index 1 below is certain to be the type line.
    ASSERT_EQ(m_tip->NumLines(), 2u) << row.what << ": " << Texts();
    CImVector right;
    m_tip->GetRightString(1)->GetVertexColor(&right);
    EXPECT_EQ(Lines()[1].color, row.left) << row.what;
    EXPECT_EQ(right.Packed(), row.right) << row.what;
  }
  // Leaves the player unrestricted again, as the other tests expect white type lines.
  PlayerSetItemProficiency(2, 0);
  PlayerSetItemProficiency(4, 0);
}

TEST_F(TooltipItemTest, ObjectAndExtraRecordLines) {
  Player();
  // Bonding 4 reads "Quest Item" even with the soulbound bit 0x10000, while bonding 1 changes with
  // it. Object flag 0x40000 removes "Locked" and lets record flag 0x4 show "<Open>". Cooldowns
  // round differently by unit: 61000 ms is more than one minute and goes up to 2, whereas 59999 ms
  // is cut down to 59 seconds.
  struct Row {
    const char* what;
    int32_t     bonding, lockId, flags;
    uint32_t    objectFlags, cooldownMs;
    const char* texts;
    int         timed;
  } rows[] = {
    {"soulbound quest item", 4, 0, 0, 0x10000, 0, "Box|Quest Item|Back/Cloth", 0},
    {"soulbound", 1, 0, 0, 0x10000, 0, "Box|Soulbound|Back/Cloth", 0},
    {"bound on pickup", 1, 0, 0, 0, 0, "Box|Binds when picked up|Back/Cloth", 0},
    {"locked", 0, 3, 0x4, 0, 0, "Box|Locked|Back/Cloth", 0},
    {"unlocked and openable", 0, 3, 0x4, 0x40000, 0, "Box|Back/Cloth|<Open>", 0},
    {"cooldown of 61 s", 0, 0, 0, 0, 61000, "Box|Back/Cloth|Cooldown 2 min", 1},
    {"cooldown of 59.9 s", 0, 0, 0, 0, 59999, "Box|Back/Cloth|Cooldown 59 sec", 1},
  };
  // The lock named by lock id 3 in the rows and in the last part of the test.
  DbcWriter locks = Writer("Lock.dbc");
  locks.AddRow().Int("ID", 3).Int("Type", 0, 2).Int("Index", 0, 1).Int("Skill", 0, 25);
  PutTable("Lock.dbc", &g_lockDB, locks);
  // Created once; the loop then changes its flags by updates, as the server would for an existing
  // item.
  ItemInView({});
  for (const Row& row : rows) {
    ItemStats_C r = Item("Box");
    r.m_bonding = row.bonding, r.m_lockId = row.lockId, r.m_flags = (uint32_t)row.flags;
    Cache(r);
    Set(ITEM, {{ITEM_FIELD_FLAGS, row.objectFlags}});
    TOOLTIPITEMEXTRA extra = {};
    extra.cooldownLeftMs   = row.cooldownMs;
    // Cooldown rows pass the extra record and no object, the others the object and no extra, so
    // each source is tested alone. The result is 1 when the text must be rebuilt as time passes.
    int timed = row.cooldownMs ? m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, &extra) : m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
    EXPECT_EQ(Texts(), row.texts) << row.what;
    EXPECT_EQ(timed, row.timed) << row.what;
  }
  // A locked box whose lock the player has no spell for stays red.
  ASSERT_EQ(Find("Locked"), nullptr);
  ItemStats_C r = Item("Box");
  r.m_lockId = 3;
  Cache(r);
  // Puts the object back to its locked state, whatever the last row left in it.
  Set(ITEM, {{ITEM_FIELD_FLAGS, 0}});
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  ASSERT_NE(Find("Locked"), nullptr) << Texts();
  EXPECT_EQ(Find("Locked")->color, CGTooltip::s_redColor.Packed());
}

TEST_F(TooltipItemTest, CharterWaitsForItsPetitionAndFounder) {
  Player();
  // Absent from the name cache until CacheName below, so the petition and its founder become known
  // one after the other.
  constexpr uint64_t FOUNDER = 0x0000000100000043ull;
  ItemStats_C r = Item("Charter", 1, 0);
  r.m_flags    = ITEM_FLAG_CHARTER;
  r.m_subClass = 99;   // no type line
  Cache(r);
  // Gives the tooltip a known content first. Without it, "unchanged" and "empty" could not be told
  // apart while the petition is outstanding.
  Cache(Item("Before"), ENTRY + 1);
  m_tip->SetItem(ENTRY + 1, PLAYER, 0, 0, 0, nullptr);
  // Flag 0x2000 marks the item as carrying a petition, and the first enchantment field then holds
  // the petition's id, 12.
  ItemInView({{ITEM_FIELD_FLAGS, 0x2000}, {ITEM_FIELD_ENCHANTMENT, 12}});
  EXPECT_EQ(m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr), 0);
  EXPECT_EQ(Texts(), "Before|Back/Cloth") << "unchanged while the petition is asked for";

  CGPetition petition;
  petition.m_id        = 12;
  petition.m_creator   = FOUNDER;
  petition.m_values[0] = PETITION_FLAG_CHARTER;
  // The %s is part of the guild's name and must come out untouched: the title is an argument of
  // the charter text and not a format itself.
  snprintf(petition.m_title, sizeof petition.m_title, "%s", "The %s Guild");
  // No second SetItem follows. Storing the record completes the query, and that alone rebuilds the
  // tooltip. The founder's line is left out until the name is known, without holding back the
  // rest.
  g_petitionCache.StoreRecord(petition, 12);
  EXPECT_EQ(Texts(), "Charter|Charter: The %s Guild|<Sign>");
  // A second rebuild, again without a call, now with the founder's line in its place before
  // "<Sign>".
  CacheName(FOUNDER, "Gil");
  EXPECT_EQ(Texts(), "Charter|Charter: The %s Guild|Founder: Gil|<Sign>");

  // A charter item whose flags name no petition shows no petition lines and waits for nothing.
  Set(ITEM, {{ITEM_FIELD_FLAGS, 0}});
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Texts(), "Charter|<Sign>");
}

TEST_F(TooltipItemTest, SpellsChargesAndWeaponSpeed) {
  Player();
  DbcWriter spells = Writer("Spell.dbc");
  // The lone percent sign has to reach the tooltip unchanged, so the description may not be run
  // through a formatter as a format.
  spells.AddRow().Int("ID", 5).String("Description", 0, "Mends 5%.");
  spells.AddRow().Int("ID", 6);   // no description
  PutTable("Spell.dbc", &g_spellDB, spells);
  FrameScript_SetGlobalString("ITEM_SPELL_TRIGGER_ONEQUIP", "Equip:");
  // The plural form by count, as the interface's GetText gives it.
  lua_State* L = FrameScript_GetContext();
  ASSERT_EQ(luaL_dostring(L, "GetText = function(t, g, n) if t == 'ITEM_SPELL_CHARGES' and n ~= 1 then "
                             "return '%d Charges' end return 'one' end"), 0);
  ItemStats_C r = Item("Axe", 2, 17);
  r.m_class = 2;
  // The delay is in milliseconds; 2600 prints as "Speed 2.60" on the right of the damage line.
  r.m_damageMin[0] = 3, r.m_damageMax[0] = 9, r.m_delay = 2600;
  r.m_spellId[0] = 5, r.m_spellTrigger[0] = 1;
  // Charges are shown without their sign, -3 as "3 Charges". The line appears although spell 6 has
  // no description to go with it.
  r.m_spellId[1] = 6, r.m_spellCharges[1] = -3;
  r.m_spellId[2] = 77, r.m_spellCharges[2] = 4;   // no such spell: no line
  Cache(r);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  EXPECT_EQ(Texts(), "Axe|Two-Hand/Axe|3 - 9 Damage/Speed 2.60|Equip: Mends 5%.|3 Charges");
  EXPECT_EQ(Find("Equip: Mends 5%.")->color, CGTooltip::s_greenColor.Packed());

  // An item in view counts its own charges.
  ItemInView({{ITEM_FIELD_SPELL_CHARGES + 1, (uint32_t)-1}});
  // The record still says -3 for this spell, but the object holds -1, so the count is 1 and the
  // singular text appears.
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_NE(Find("one"), nullptr) << Texts();
}

// ---- the merchant's price ---------------------------------------------------------------------------------
TEST_F(TooltipItemTest, PriceSignalledOnlyWhileAMerchantIsOpen) {
  Player();
  ItemStats_C r = Item("Arrow", 1, 24);
  r.m_sellPrice = 10;
  Cache(r);
  // The stack size multiplies the price: 5 items at 10 each make the 50 expected below.
  ItemInView({{ITEM_FIELD_STACK_COUNT, 5}});
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Seen(), "") << "no merchant";
  CGMerchantFrame::Open(nullptr, 0, MERCHANT);
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Seen(), "TOOLTIP_ADD_MONEY:GameTooltip:50 ");
  // The watcher appends, so the global is emptied before a step that must signal nothing.
  FrameScript_SetGlobalString("seen", "");
  m_tip->SetItem(ENTRY, MERCHANT, 0, 0, 0, nullptr);
  EXPECT_EQ(Seen(), "") << "an item known only by entry has no price";

  // Past 2^31 the price is clamped; charges scale it in 64 bits.
  r.m_sellPrice       = 0x7FFFFFFF;
  r.m_spellCharges[0] = -2;
  Cache(r);
  // One of two charges is left, which halves the price: 2147483647 for 200 items is 429496729400,
  // and half of it is still far above the 32-bit limit. The signal must carry 2147483647 and not a
  // wrapped number.
  Set(ITEM, {{ITEM_FIELD_STACK_COUNT, 200}, {ITEM_FIELD_SPELL_CHARGES, (uint32_t)-1}});
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Seen(), "TOOLTIP_ADD_MONEY:GameTooltip:2147483647 ");
  FrameScript_SetGlobalString("seen", "");
  // The merchant is still open, so the silence comes from the zero price, and a text line takes
  // the place of the money.
  r.m_sellPrice = 0;
  Cache(r);
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Seen(), "");
  EXPECT_NE(Find("No sell price"), nullptr) << Texts();
}

// ---- replies ----------------------------------------------------------------------------------------------
TEST_F(TooltipItemTest, UnknownRecordsWaitAndTheReplyRebuilds) {
  Player();
  Cache(Item("Old"), ENTRY + 1);
  m_tip->SetItem(ENTRY + 1, PLAYER, 0, 0, 0, nullptr);
  ASSERT_EQ(Texts(), "Old|Back/Cloth");
  // From here queries are kept back until Deliver, which opens the gap between asking and
  // answering.
  cachetest::Items().Hold(true);
  // Name-only 1 and item flag 7 differ from the earlier call, so the checks after the reply can
  // show that both were remembered with the query.
  EXPECT_EQ(m_tip->SetItem(ENTRY, PLAYER, 0, 1, 7, nullptr), 0);
  EXPECT_EQ(Texts(), "Old|Back/Cloth") << "the tooltip stays as it was";
  Cache(Item("New"));
  // The reply rebuilds the tooltip with the stored arguments. The white name comes from the
  // remembered name-only argument; the type line is still present.
  cachetest::Items().Deliver();
  EXPECT_EQ(Texts(), "New|Back/Cloth") << "rebuilt, name only as remembered";
  EXPECT_EQ(CGTooltip::s_itemFlag, 7);
  EXPECT_EQ(Lines()[0].color, CGTooltip::s_whiteColor.Packed());

  // A reply after the build moved on, or after the queries were withdrawn, changes nothing.
  cachetest::Items().Hold(true);
  // Asks for a third item, whose query is withdrawn before the answer is let through. The record
  // exists by then, so the old text stays because of the withdrawal and not for want of data.
  m_tip->SetItem(ENTRY + 2, PLAYER, 0, 0, 0, nullptr);
  Cache(Item("Other"), ENTRY + 2);
  TooltipItemCancelQueries();
  cachetest::Items().Deliver();
  EXPECT_EQ(Texts(), "New|Back/Cloth");
}

TEST_F(TooltipItemTest, CreatorShownOnceTheNameArrives) {
  Player();
  constexpr uint64_t MAKER = 0x0000000100000042ull;
  Cache(Item("Cloak"));
  // The creator's 64-bit id lies in two 32-bit fields, low half first.
  ItemInView({{ITEM_FIELD_CREATOR, Lo(MAKER)}, {ITEM_FIELD_CREATOR + 1, Hi(MAKER)}});
  // An unknown creator does not hold up the build, unlike an unknown item record. The line is left
  // out and added when the name arrives.
  m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr);
  EXPECT_EQ(Texts(), "Cloak|Back/Cloth");
  CacheName(MAKER, "Smith");
  EXPECT_EQ(Texts(), "Cloak|Back/Cloth|<Made by Smith>");
}

// ---- bad record values and texts --------------------------------------------------------------------------
TEST_F(TooltipItemTest, HostileValuesAndTextsNeverReadPastTheirTables) {
  Player();
  // Slot 27 yields no left text and subclass 99, set below, no right one, so the whole type line
  // disappears.
  ItemStats_C r = Item("Odd", 2, 27);   // no inventory type 27
  // Stat types 1000 and -1 have no name to look up, and their lines must be dropped.
  r.m_statType[0] = 1000, r.m_statAmount[0] = 5;
  r.m_statType[1] = -1, r.m_statAmount[1] = 5;
  // The magnitude of INT32_MIN, 2147483648, does not fit in an int32_t, so the line shows
  // 2147483647 behind its minus sign.
  r.m_statType[2] = 7, r.m_statAmount[2] = INT32_MIN;
  // School 200 is outside the schools; the damage line stays but names no school.
  r.m_damageMin[0] = 1, r.m_damageMax[0] = 2, r.m_damageSchool[0] = 200;
  r.m_subClass = 99;
  Cache(r);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  EXPECT_EQ(Texts(), "Odd|1 - 2 Damage|-2147483647 Stamina");

  // A text with a conversion more than its arguments, or a text where a number goes, is shown as
  // it stands.
  FrameScript_SetGlobalString("ITEM_UNIQUE_MULTIPLE", "Unique %s (%d)");
  FrameScript_SetGlobalString("ITEM_MOD_STAMINA", "%c%d Stamina %s");
  ItemStats_C u = Item("Odd", 2, 16);
  u.m_uniqueCount = 3;
  u.m_statType[0] = 7, u.m_statAmount[0] = 2;
  Cache(u);
  m_tip->SetItem(ENTRY, PLAYER, 0, 0, 0, nullptr);
  EXPECT_EQ(Texts(), "Odd|Unique %s (%d)|Back/Cloth|%c%d Stamina %s");
}

TEST_F(TooltipItemTest, EnchantmentsOfTheObjectWithTheirTimes) {
  Player();
  DbcWriter enchants = Writer("SpellItemEnchantment.dbc");
  enchants.AddRow().Int("ID", 5).String("Name", 0, "Sharp");
  enchants.AddRow().Int("ID", 6).String("Name", 0, "Cursed");
  PutTable("SpellItemEnchantment.dbc", &g_spellItemEnchantmentDB, enchants);
  Cache(Item("Blade"));
  // An enchantment takes three fields, the first holding its id, so + 3, + 6 and + 9 are the next
  // three ids. A negative id shows record 6 in bright red. 0x80000000 has no positive counterpart
  // in 32 bits, and 77 has no row; neither gives a line.
  ItemInView({{ITEM_FIELD_ENCHANTMENT, 5}, {ITEM_FIELD_ENCHANTMENT + 3, (uint32_t)-6},
              {ITEM_FIELD_ENCHANTMENT + 6, 0x80000000u}, {ITEM_FIELD_ENCHANTMENT + 9, 77}});
  // None of the enchantments has a time left yet, so nothing on the tooltip changes with time.
  EXPECT_EQ(m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr), 0);
  EXPECT_EQ(Texts(), "Blade|Back/Cloth|Sharp|Cursed");
  EXPECT_EQ(Find("Sharp")->color, CGTooltip::s_greenColor.Packed());
  EXPECT_EQ(Find("Cursed")->color, CGTooltip::s_brightRedColor.Packed());

  // The object was created with ID_ITEM, so the cast to CGItem_C holds. The 61 seconds round up to
  // 2 minutes, as the 61-second cooldown does.
  static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(ITEM))->SetEnchantmentTimeLeft(0, 61);
  EXPECT_EQ(m_tip->SetItem(ENTRY, ITEM, ITEM, 0, 0, nullptr), 1) << "a line that changes with time";
  EXPECT_NE(Find("Sharp (2 min)"), nullptr) << Texts();
}

}  // namespace
