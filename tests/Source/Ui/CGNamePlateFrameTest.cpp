/*
 * Checks the health bar and the name plate against a handful of fake units, with no game world
 * behind them. The widgets reach the units through the interface hooks, which read the records in
 * s_units and log each field watch in s_watches. A test binds a bar or plate to a unit, changes
 * the health through SetHealth, which fires the logged watches, and then looks at values, colours
 * and sizes. The watch log also shows whether a binding was undone, so several tests end by
 * expecting it empty.
 */
#include "Ui/CGNamePlateFrame.h"

#include "engine/Frame/WidgetTestSupport.h"

#include "Frame/CBackdropGenerator.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameUIHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using NQuillan::CImVector;

namespace {

// Units the interface sees through its hooks: the object pointer is the record's address.
struct FakeUnit {
  uint64_t    guid;
  uint32_t    typeMask;
  int         reaction;   // toward the active player
  const char* name;
  int32_t     health, maxHealth;
};

// One registered watch. All four members together identify it, so a removal has to repeat exactly
// what was registered.
struct Watch {
  uint32_t         offset;
  uint64_t         guid;
  GAMEUIMIRRORPROC proc;
  // Holds the address of the bar that registered the watch, which is how WatchesOf tells bars
  // apart.
  uintptr_t        param;
  bool operator==(const Watch& o) const {
    return offset == o.offset && guid == o.guid && proc == o.proc && param == o.param;
  }
};

constexpr uint64_t PLAYER     = 0x10;
// Watches are registered at this base plus the field's offset, while the callback receives the
// offset without the base. A value other than 0 makes a mix-up of the two visible.
constexpr int32_t  UNIT_BASE  = 24;   // the unit block's byte offset in these fakes
constexpr uint32_t MASK_UNIT  = 0x09;
// Contains the bits of MASK_UNIT plus 0x10, so a player also passes as a unit.
constexpr uint32_t MASK_PLAYER = 0x19;

std::vector<FakeUnit> s_units;
std::vector<Watch>    s_watches;
uint64_t              s_activePlayer;

// Gives null for an unknown guid, which the ObjectPtr hook passes on as a missing object. The
// pointer leads into s_units and lasts only as long as the vector does not reallocate.
FakeUnit* Find(uint64_t guid) {
  for (FakeUnit& u : s_units)
    if (u.guid == guid)
      return &u;
  return nullptr;
}
// U and O merely relabel the address; the tests themselves never read a record as a CGObject_C.
FakeUnit*   U(CGObject_C* o) { return reinterpret_cast<FakeUnit*>(o); }
CGObject_C* O(FakeUnit* u) { return reinterpret_cast<CGObject_C*>(u); }

class CGNamePlateFrameTest : public WidgetFixture {
protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    s_units = {
        {PLAYER, MASK_PLAYER, 4, "Me", 100, 100},
    };
    // Object pointers are addresses inside this vector, so growing past 64 units would move the
    // records and leave bound widgets with dangling pointers.
    s_units.reserve(64);
    s_watches.clear();
    s_activePlayer = PLAYER;
    GAMEUIHOOKS hooks{};
    hooks.ActivePlayer   = [] { return s_activePlayer; };
    hooks.ObjectPtr      = [](uint64_t guid) { return O(Find(guid)); };
    hooks.ObjectGUID     = [](CGObject_C* o) { return U(o)->guid; };
    hooks.ObjectTypeMask = [](CGObject_C* o) { return U(o)->typeMask; };
    hooks.ObjectName     = [](CGObject_C* o) { return U(o)->name; };
    hooks.UnitReaction   = [](CGObject_C* o, CGObject_C*) { return U(o)->reaction; };
    hooks.UnitHealth     = [](CGObject_C* o, int32_t* h, int32_t* m) { *h = U(o)->health, *m = U(o)->maxHealth; };
    hooks.FieldBase      = [](uint32_t) { return UNIT_BASE; };
    hooks.AddMirrorWatch = [](uint32_t offset, uint32_t, uint64_t guid, GAMEUIMIRRORPROC proc, uintptr_t param) {
      s_watches.push_back({offset, guid, proc, param});
    };
    hooks.RemoveMirrorWatch = [](uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid, uintptr_t param) {
      auto at = std::find(s_watches.begin(), s_watches.end(), Watch{offset, guid, proc, param});
      // A fatal assertion returns from the lambda, so erase is never called with the end iterator.
      ASSERT_NE(at, s_watches.end()) << "removing a watch never added";
      s_watches.erase(at);
    };
    GameUISetHooks(&hooks);
    // The path passes through two rounds of escaping: four backslashes here are two in the script
    // and one in the font path.
    Run(std::string("NAMEPLATE_FONT = \"") + "Fonts\\\\DejaVuSans.ttf" + "\"");
  }
  void TearDown() override {
    GameUISetHooks(nullptr);
    WidgetFixture::TearDown();
  }
  CGObject_C* AddUnit(uint64_t guid, uint32_t mask, int reaction, const char* name, int32_t health = 50,
                      int32_t maxHealth = 100) {
    s_units.push_back({guid, mask, reaction, name, health, maxHealth});
    return O(&s_units.back());
  }
  // Health changed on the server: every watch of the unit fires.
  static void SetHealth(uint64_t guid, int32_t health, int32_t maxHealth) {
    // The record changes before the callbacks run, because they get no data pointer and have to
    // fetch the new health through the hooks. The guid must belong to an added unit, as Find's
    // result is not checked.
    Find(guid)->health    = health;
    Find(guid)->maxHealth = maxHealth;
    // Walks a copy, so a callback that adds or removes watches cannot invalidate the loop.
    std::vector<Watch> watches = s_watches;
    for (const Watch& w : watches)
      if (w.guid == guid)
        w.proc(w.offset - UNIT_BASE, 4, guid, nullptr, w.param);
  }
  // Needs a bar that already has its texture, which is why the first test sets one on its bare
  // bar.
  static uint32_t BarColor(CGHealthBar* bar) {
    CImVector c;
    bar->m_barTexture->GetVertexColor(&c);
    return c.Packed();
  }
  static uint32_t WatchesOf(uintptr_t param) {
    return (uint32_t)std::count_if(s_watches.begin(), s_watches.end(), [&](const Watch& w) { return w.param == param; });
  }
};

TEST_F(CGNamePlateFrameTest, AutomaticColourIsRedAtAFifthAndGreenAbove) {
  CGHealthBar bar(nullptr);
  bar.SetStatusBarTexture("Interface\\Test\\Icon.tga", DRAWLAYER_ARTWORK);
  AddUnit(0x20, MASK_UNIT, 4, "Wolf");
  // The limit of one fifth belongs to the wounded side: 20 of 100 and 1 of 5 are wounded, 21 of
  // 100 and 2 of 5 healthy. A maximum of 0 counts as wounded.
  struct Row {
    int32_t  health, maxHealth;
    uint32_t color;
  } rows[] = {
      {20, 100, HEALTHBAR_COLOR_WOUNDED}, {21, 100, HEALTHBAR_COLOR_HEALTHY}, {0, 100, HEALTHBAR_COLOR_WOUNDED},
      {100, 100, HEALTHBAR_COLOR_HEALTHY}, {0, 0, HEALTHBAR_COLOR_WOUNDED},  {1, 5, HEALTHBAR_COLOR_WOUNDED},
      {2, 5, HEALTHBAR_COLOR_HEALTHY},
  };
  // Bound once before the loop, so each row reaches the bar through the watches and not through a
  // new SetUnit.
  bar.SetUnit(O(Find(0x20)));
  for (const Row& row : rows) {
    SetHealth(0x20, row.health, row.maxHealth);
    EXPECT_EQ(BarColor(&bar), row.color) << row.health << "/" << row.maxHealth;
    EXPECT_EQ(bar.m_value, (float)row.health);
    EXPECT_EQ(bar.m_maxValue, (float)row.maxHealth);
    EXPECT_TRUE(bar.IsAutoColor());
  }
  // An explicit colour stays through health changes.
  bar.SetStatusBarColor(CImVector(0xFF123456));
  // 90 of 100 would turn the bar healthy and 5 of 100 wounded; with an explicit colour neither
  // happens.
  SetHealth(0x20, 90, 100);
  SetHealth(0x20, 5, 100);
  EXPECT_EQ(BarColor(&bar), 0xFF123456u);
  EXPECT_FALSE(bar.IsAutoColor());
}

TEST_F(CGNamePlateFrameTest, WatchersLiveExactlyAsLongAsTheBinding) {
  AddUnit(0x20, MASK_UNIT, 4, "Wolf", 30, 60);
  AddUnit(0x21, MASK_UNIT, 4, "Bear", 70, 80);
  {
    // The inner scope destroys the bar before the final check on the watches.
    CGHealthBar bar(nullptr);
    uintptr_t   me = (uintptr_t)&bar;
    bar.SetUnit(O(Find(0x20)));
    ASSERT_EQ(s_watches.size(), 2u);
    EXPECT_EQ(s_watches[0].offset, (uint32_t)UNIT_BASE + UNIT_HEALTH_OFFSET);
    EXPECT_EQ(s_watches[1].offset, (uint32_t)UNIT_BASE + UNIT_MAXHEALTH_OFFSET);
    EXPECT_EQ(bar.m_value, 30.0f);
    EXPECT_EQ(bar.m_maxValue, 60.0f);
    SetHealth(0x20, 45, 90);
    EXPECT_EQ(bar.m_value, 45.0f);
    EXPECT_EQ(bar.m_maxValue, 90.0f);

    bar.SetUnit(O(Find(0x21)));
    // Still two, not four: binding to the bear dropped the wolf's pair.
    EXPECT_EQ(WatchesOf(me), 2u);
    EXPECT_EQ(bar.GetUnitGUID(), 0x21u);
    SetHealth(0x20, 1, 90);   // the old unit: nothing watches it now
    EXPECT_EQ(bar.m_value, 70.0f);
    EXPECT_EQ(bar.m_maxValue, 80.0f);

    // A watcher firing for a unit that has gone leaves the bar as it was.
    std::vector<Watch> watches = s_watches;
    // No unit has guid 0x99, so the lookup inside the callback yields null.
    watches[0].proc(UNIT_HEALTH_OFFSET, 4, 0x99, nullptr, watches[0].param);
    EXPECT_EQ(bar.m_value, 70.0f);

    bar.SetUnit(nullptr);
    EXPECT_EQ(WatchesOf(me), 0u);
    EXPECT_EQ(bar.GetUnitGUID(), 0u);
    // Binds again so that the destructor has watches to remove.
    bar.SetUnit(O(Find(0x20)));
  }
  EXPECT_TRUE(s_watches.empty()) << "the destructor unbinds";
}

TEST_F(CGNamePlateFrameTest, AttitudeColourPlayerTestBeforeReaction) {
  // For creatures, reactions 0 and 1 are hostile, 2 and 3 neutral, 4 and up friendly; a player who
  // is not hostile gets the player colour whatever the reaction. Without an active player the
  // reaction does not count, so a creature with reaction 1 is neutral.
  struct Row {
    const char* what;
    bool        activePlayer;
    uint32_t    mask;
    int         reaction;
    uint32_t    color;
  } rows[] = {
      {"hostile creature", true, MASK_UNIT, 1, NAMEPLATE_COLOR_HOSTILE},
      {"hostile player", true, MASK_PLAYER, 0, NAMEPLATE_COLOR_HOSTILE},
      {"friendly player", true, MASK_PLAYER, 5, NAMEPLATE_COLOR_PLAYER},
      {"neutral player", true, MASK_PLAYER, 3, NAMEPLATE_COLOR_PLAYER},
      {"neutral creature", true, MASK_UNIT, 3, NAMEPLATE_COLOR_NEUTRAL},
      {"unfriendly creature", true, MASK_UNIT, 2, NAMEPLATE_COLOR_NEUTRAL},
      {"friendly creature", true, MASK_UNIT, 4, NAMEPLATE_COLOR_FRIENDLY},
      {"no player: creature", false, MASK_UNIT, 1, NAMEPLATE_COLOR_NEUTRAL},
      {"no player: player", false, MASK_PLAYER, 5, NAMEPLATE_COLOR_PLAYER},
  };
  uint64_t guid = 0x100;
  for (const Row& row : rows) {
    // Set before SetUnit, since the colour is checked right after binding.
    s_activePlayer    = row.activePlayer ? PLAYER : 0;
    // A fresh guid for each row keeps the units' records and watches apart.
    CGObject_C* unit  = AddUnit(++guid, row.mask, row.reaction, row.what, 90, 100);
    CGNamePlateFrame* plate = CGNamePlateFrame::Create(nullptr);
    plate->SetUnit(unit);
    EXPECT_EQ(plate->GetUnitGUID(), guid) << row.what;
    EXPECT_EQ(BarColor(plate->m_healthBar), row.color) << row.what;
    // 10 of 100 is below the fifth at which a bar with automatic colour would change.
    SetHealth(guid, 10, 100);   // red territory: the attitude colour stays
    EXPECT_EQ(BarColor(plate->m_healthBar), row.color) << row.what << " after a health change";
    EXPECT_EQ(plate->m_healthBar->m_value, 10.0f);
    CGNamePlateFrame::Destroy(plate);
  }
  EXPECT_TRUE(s_watches.empty());
}

TEST_F(CGNamePlateFrameTest, BuiltAsAButtonWithBackdropNameAndBar) {
  CGNamePlateFrame* plate = CGNamePlateFrame::Create(nullptr);
  EXPECT_FALSE(plate->IsShown()) << "hidden until the unit code shows it";
  EXPECT_EQ(plate->m_clickRegistration, 0x500u);
  CBackdropGenerator* b = plate->GetBackdrop();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_background, "Interface\\Tooltips\\UI-Tooltip-Background");
  EXPECT_EQ(b->m_border, "Interface\\Tooltips\\UI-Tooltip-Border");
  EXPECT_NE(b->m_tile, 0);
  EXPECT_FLOAT_EQ(b->m_edgeSize, 0.01f);
  EXPECT_FLOAT_EQ(b->m_insetLeft, 0.0025f);
  EXPECT_FLOAT_EQ(b->m_insetBottom, 0.0025f);
  EXPECT_EQ(b->GetVertexColor().Packed(), 0xFF161630u);
  EXPECT_EQ(b->GetBorderVertexColor().Packed(), 0xFFFFFFFFu);
  EXPECT_FALSE(plate->m_highlight->IsShown());
  EXPECT_FLOAT_EQ(plate->m_healthBar->GetWidth(), 0.08f);
  EXPECT_FLOAT_EQ(plate->m_healthBar->GetHeight(), 0.005f);
  ASSERT_NE(plate->m_healthBar->m_barTexture, nullptr);

  // The plate is as wide as the wider of name and bar, plus 0.01.
  plate->SetUnit(AddUnit(0x30, MASK_UNIT, 4, "Ox"));
  float shortName = plate->m_name->GetStringWidth();
  // Without a loaded font the width would be 0, and the checks for the short name would pass
  // without testing anything.
  ASSERT_GT(shortName, 0.0f) << "the font loaded";
  ASSERT_LT(shortName, 0.08f);
  // The name is narrower than the bar, so the bar decides: 0.08 + 0.01 = 0.09.
  EXPECT_NEAR(plate->GetWidth(), 0.09f, 1e-5);
  EXPECT_NEAR(plate->GetHeight(), plate->m_name->GetStringHeight() + 0.016f, 1e-5);
  plate->SetUnit(AddUnit(0x31, MASK_UNIT, 4, "Archmagister of the Northern Watchtower"));
  float longName = plate->m_name->GetStringWidth();
  // Makes sure the name is now the wider part; otherwise the next check would compare against the
  // wrong one.
  ASSERT_GT(longName, 0.08f);
  EXPECT_NEAR(plate->GetWidth(), longName + 0.01f, 1e-5);
  EXPECT_EQ(WatchesOf((uintptr_t)plate->m_healthBar), 2u) << "rebinding moved the bar's watches";
  CGNamePlateFrame::Destroy(plate);
  EXPECT_TRUE(s_watches.empty());
}

TEST_F(CGNamePlateFrameTest, EnterAndLeaveSetTheMouseoverAndHighlight) {
  CGNamePlateFrame* plate = CGNamePlateFrame::Create(nullptr);
  plate->SetUnit(AddUnit(0x40, MASK_UNIT, 1, "Boar"));
  CImVector color;
  // Called directly, so neither a mouse position nor a visible plate is needed.
  plate->OnEnter();
  EXPECT_EQ(CGGameUI::GetMouseoverGUID(), 0x40u);
  EXPECT_TRUE(plate->m_highlight->IsShown());
  plate->m_name->GetVertexColor(&color);
  EXPECT_EQ(color.Packed(), 0xFFFFFF00u);
  plate->OnLeave();
  EXPECT_EQ(CGGameUI::GetMouseoverGUID(), 0u);
  EXPECT_FALSE(plate->m_highlight->IsShown());
  plate->m_name->GetVertexColor(&color);
  EXPECT_EQ(color.Packed(), 0xFFFFFFFFu);
  CGNamePlateFrame::Destroy(plate);
}

}  // namespace
