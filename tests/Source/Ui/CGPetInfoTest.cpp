// The pet bar inside the shipped interface: drag and drop on the bar (swaps, refused drops, index
// 1), autocast, casting, the commands and their target checks, renaming, the time left, the
// action info per kind, and hostile values from the pet message.
#include "Source/Ui/support/SpellButtonWorld.h"

#include "Ui/CGPetInfo.h"

using namespace spellbutton_test;

namespace {

constexpr uint64_t PET = 0xF140000100000007ull;
constexpr int32_t  BITE = 17, GROWL = 18, HOWL = 19, PASSIVE_AURA = 20;

// The top byte holds the kind, 1 for a spell, and the id sits below it: Spell(17) is 0x01000011.
constexpr uint32_t Spell(int32_t id) { return 0x01000000u | (uint32_t)id; }
// Kind 6 is a mode and kind 7 an order; the low part tells which one.
constexpr uint32_t MODE_DEFENSIVE = 0x06000001, ORDER_FOLLOW = 0x07000001, ORDER_ATTACK = 0x07000002;
// These two bits lie above the kind: the first lets a spell be autocast, the second says it is
// switched on. Bite with both reads 0xC1000011.
constexpr uint32_t ALLOWED = 0x80000000u, ON = 0x40000000u;

// What the UnitWord hook answers about the pet. The defaults describe a visible pet of the player
// that may be both renamed and abandoned.
struct PetWords {
  uint64_t summoner = PLAYER;
  // Two permissions: 0x10 allows renaming and 0x20 allows abandoning.
  uint32_t flags    = 0x30;
  bool     inView   = true;
};
// At file level because the hook is a lambda without captures; SetUp restores the defaults, as the
// tests change it.
inline PetWords s_petWords;

class PetInfoTest : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    s_petWords = PetWords{};
    // Starts from the world's fake hooks and replaces a single one.
    SPELLBUTTONHOOKS hooks = FakeSpellHooks();
    // The 64-bit summoner is split over word 6, the low half, and word 7, the high half. Other
    // words of a visible pet read as 0 and still succeed.
    hooks.UnitWord         = [](uint64_t guid, uint32_t word, uint32_t* value) {
      *value = 0;
      if (guid != PET || !s_petWords.inView)
        return false;
      *value = word == 6 ? (uint32_t)s_petWords.summoner : word == 7 ? (uint32_t)(s_petWords.summoner >> 32)
               : word == 48 ? s_petWords.flags : 0;
      return true;
    };
    SpellButtonSetHooks(&hooks);
    Spells({{BITE, [](DbcRow& r) { r.String("Name", 0, "Bite").String("NameSubtext", 0, "Rank 2"); }},
            {GROWL, [](DbcRow& r) { r.String("Name", 0, "Growl"); }},
            {HOWL, nullptr},
            {PASSIVE_AURA, [](DbcRow& r) { r.Int("Attributes", 0x40); }}});
    Enter();
    // The pet message: actions refilled without messages, then the pet.
    CGPetInfo::ClearActions();
    // The low byte is the mode and the next byte the order, so 0x0101 means defensive and
    // following.
    CGPetInfo::SetModeAndOrders(0x0101);
    // Slots count from 0 here and from 1 in the script functions: Bite in slot 2 is index 3, and
    // the empty slot 4 is index 5.
    const uint32_t bar[NUM_PET_ACTION_SLOTS] = {ORDER_ATTACK, ORDER_FOLLOW, Spell(BITE) | ALLOWED | ON,
                                                Spell(GROWL) | ALLOWED, 0, MODE_DEFENSIVE, 0, 0, 0, 0};
    for (uint32_t slot = 0; slot < NUM_PET_ACTION_SLOTS; ++slot)
      CGPetInfo::SetActionSlot(slot, bar[slot], 0);
    // A first argument of 0 means the pet has no time limit.
    CGPetInfo::SetPet(0, PET);
    Events();
  }

  // 359 as "359 slot value [slot value]", 360 as "360 value target", 361, 362 "name"; ',' after each.
  std::string PetMessages() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      uint32_t id = 0;
      uint64_t guid = 0;
      memcpy(&id, m.data(), 4);
      out += std::to_string(id);
      // A message too short for a guid keeps 0 and is marked below, instead of being read past its
      // end.
      if (m.size() >= 12)
        memcpy(&guid, m.data() + 4, 8);
      // A wrong guid shows up in the text, so any comparison with an expected message fails.
      if (guid != PET)
        out += " guid?";
      // Each pair takes 8 bytes after the 12 of id and guid; a swap carries two pairs and is 28
      // bytes long.
      if (id == 359)
        for (size_t at = 12; at + 8 <= m.size(); at += 8) {
          uint32_t slot, value;
          memcpy(&slot, m.data() + at, 4);
          memcpy(&value, m.data() + at + 4, 4);
          char text[32];
          snprintf(text, sizeof text, " %u %08X", slot, value);
          out += text;
        }
      // 24 bytes are the id, the guid, the value and the target: 4 + 8 + 4 + 8.
      if (id == 360 && m.size() == 24) {
        uint32_t value;
        uint64_t target;
        memcpy(&value, m.data() + 12, 4);
        memcpy(&target, m.data() + 16, 8);
        char text[48];
        snprintf(text, sizeof text, " %08X %llX", value, (unsigned long long)target);
        out += text;
      }
      // Reads up to the terminating zero, which the message must therefore contain.
      if (id == 362)
        out += " " + std::string((const char*)m.data() + 12);
      out += ",";
    }
    s_world.sent.clear();
    return out;
  }
  // The whole bar as one line of hex values, so a single comparison also catches a change in a
  // slot that should have stayed as it was.
  std::string Bar() {
    std::string out;
    for (uint32_t slot = 0; slot < NUM_PET_ACTION_SLOTS; ++slot) {
      char text[16];
      snprintf(text, sizeof text, "%X ", CGPetInfo::GetAction(slot));
      out += text;
    }
    return out;
  }
};

TEST_F(PetInfoTest, ADroppedSpellSwapsWithOneMessageAndKeepsItsAutocast) {
  Run("PickupPetAction(3)");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_PET_SPELL);
  EXPECT_EQ(CGPetInfo::GetAction(2), Spell(BITE) | ALLOWED | ON) << "picking up leaves the slot";
  Run("PickupPetAction(5)");
  // The source slot comes first with what it receives, here nothing, then the target with the
  // spell and both autocast bits. One message covers both slots.
  EXPECT_EQ(PetMessages(), "359 2 00000000 4 C1000011,");
  EXPECT_EQ(Bar(), "7000002 7000001 0 81000012 C1000011 6000001 0 0 0 0 ");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_NE(Events().find("PET_BAR_UPDATE()"), std::string::npos);

  // A mode moves within the bar only: from slot 6 onto the spell in slot 4 it swaps.
  Run("PickupPetAction(6)");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_PET_ACTION);
  Run("PickupPetAction(4)");
  // Growl, 81000012, goes to slot 5 where the mode was, and the mode takes slot 3.
  EXPECT_EQ(PetMessages(), "359 5 81000012 3 06000001,");
}

TEST_F(PetInfoTest, RefusedDropsChangeNothingAndSendNothing) {
  const std::string bar = Bar();
  struct ROW {
    const char*           name;
    std::function<void()> pickup;
    const char*           drop;
    // A refused drop empties the cursor, but index 1 does not take part in dropping at all, so the
    // spell stays in hand there.
    int32_t               cursorAfter;
  } const rows[] = {
      {"a new spell onto a mode", [] { CGGameUI::PickupSpell(HOWL, true); }, "PickupPetAction(6)", CURSOR_EMPTY},
      {"a new spell onto an order", [] { CGGameUI::PickupSpell(HOWL, true); }, "PickupPetAction(2)", CURSOR_EMPTY},
      {"a passive spell", [] { CGGameUI::PickupSpell(PASSIVE_AURA, true); }, "PickupPetAction(5)", CURSOR_EMPTY},
      {"index 1 is never dropped on", [] { CGGameUI::PickupSpell(HOWL, true); }, "PickupPetAction(1)", CURSOR_PET_SPELL},
      {"index 1 is never dragged", [] { CGGameUI::ClearCursor(); }, "PickupPetAction(1)", CURSOR_EMPTY},
  };
  for (const ROW& r : rows) {
    r.pickup();
    Run(r.drop);
    EXPECT_EQ(PetMessages(), "") << r.name;
    EXPECT_EQ(Bar(), bar) << r.name;
    EXPECT_EQ(CGGameUI::GetCursorState(), r.cursorAfter) << r.name;
    // Index 1 leaves the spell on the cursor, and the next row has to start with an empty one.
    CGGameUI::ClearCursor();
  }
  // A spell from outside the bar onto an empty slot gets autocast on.
  CGGameUI::PickupSpell(HOWL, true);
  Run("PickupPetAction(5)");
  // 0x41000013 is the autocast bit, the spell kind and id 19. The permission bit is not set by the
  // client.
  EXPECT_EQ(PetMessages(), "359 4 41000013,");
}

TEST_F(PetInfoTest, AutocastTogglesOnlyWhereAllowedAndAlwaysEmptiesTheCursor) {
  Run("TogglePetAutocast(3)");
  // Toggling flips just the 0x40000000 bit: C1000011 becomes 81000011, and the second call brings
  // it back.
  EXPECT_EQ(PetMessages(), "359 2 81000011,");
  Run("TogglePetAutocast(3)");
  EXPECT_EQ(PetMessages(), "359 2 C1000011,");
  CGGameUI::PickupPetAction(ORDER_FOLLOW);
  Run("TogglePetAutocast(1)");   // index 1 toggles even with a held action; bit 31 is not set there
  EXPECT_EQ(PetMessages(), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(CGPetInfo::GetAction(0), ORDER_ATTACK);
}

TEST_F(PetInfoTest, CastingSendsTheSlotsValueAndIndexOneAlwaysCasts) {
  Add(TARGET).attackable = 1;
  CGGameUI::Target(TARGET);
  // Drops what choosing the target sent, so the next check sees pet messages alone.
  s_world.sent.clear();
  CGGameUI::PickupSpell(HOWL, true);
  Run("CastPetAction(1)");
  EXPECT_EQ(PetMessages(), "360 07000002 F130000100000002,") << "the held spell is dropped, index 1 casts";
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  CGGameUI::PickupSpell(HOWL, true);
  // Index 5 is empty, so the held spell can be placed there.
  Run("CastPetAction(5)");
  EXPECT_EQ(PetMessages(), "359 4 41000013,") << "elsewhere a held spell is placed, not cast";
  Run("CastPetAction(3)");
  // The slot's value goes out whole, autocast bits included, together with the current target.
  EXPECT_EQ(PetMessages(), "360 C1000011 F130000100000002,");
  Run("CastPetAction(7)");
  EXPECT_EQ(PetMessages(), "") << "an empty slot casts nothing";
}

TEST_F(PetInfoTest, CommandsSetTheLocalWordAndTheAttackNeedsATarget) {
  // The rows build on each other from 0x0101: a mode call changes the low byte and an order call
  // the high one. PetWait turns 0x0102 into 0x0002, and PetFollow brings the order back. Their
  // order therefore matters.
  struct ROW {
    const char* call;
    const char* sent;
    uint32_t    word;
  } const rows[] = {
      {"PetPassiveMode()", "360 06000000 0,", 0x0100},
      {"PetAggressiveMode()", "360 06000002 0,", 0x0102},
      {"PetWait()", "360 07000000 0,", 0x0002},
      {"PetFollow()", "360 07000001 0,", 0x0102},
      {"PetDefensiveMode()", "360 06000001 0,", 0x0101},
  };
  for (const ROW& r : rows) {
    Run(r.call);
    EXPECT_EQ(PetMessages(), r.sent) << r.call;
    EXPECT_EQ(CGPetInfo::GetModeAndOrders(), r.word) << r.call;
  }
  EXPECT_NE(Events().find("PET_BAR_UPDATE()"), std::string::npos);

  Run("PetAttack()");
  EXPECT_EQ(PetMessages(), "") << "no target";
  EXPECT_NE(Events().find("UI_ERROR_MESSAGE(No attack target.)"), std::string::npos);
  Add(TARGET).attackable = 0;
  CGGameUI::Target(TARGET);
  // Targeting sends a message of its own, which would otherwise show up in the next check.
  s_world.sent.clear();
  Run("PetAttack()");
  EXPECT_EQ(PetMessages(), "");
  EXPECT_NE(Events().find("UI_ERROR_MESSAGE(Invalid attack target.)"), std::string::npos);
  s_world.objects[TARGET].attackable = 1;
  Run("PetAttack()");
  EXPECT_EQ(PetMessages(), "360 07000002 F130000100000002,");
  EXPECT_EQ(CGPetInfo::GetModeAndOrders(), 0x0101u) << "the attack order is the server's to set";

  Run("PetDismiss()");
  // Dismissing also carries the current target and leaves the local word alone.
  EXPECT_EQ(PetMessages(), "360 07000003 F130000100000002,");
  EXPECT_NE(Events().find("PET_DISMISS_START(10000)"), std::string::npos);
  EXPECT_EQ(CGPetInfo::GetModeAndOrders(), 0x0101u);
  Run("PetAbandon()");
  // Abandoning uses its own message, which is just the id and the pet's guid.
  EXPECT_EQ(PetMessages(), "361,");
}

TEST_F(PetInfoTest, RenamingChecksThePetAndCutsTheName) {
  // Each setup spoils one condition of an otherwise valid rename, so the error shown can be traced
  // to that condition.
  struct ROW {
    const char*           name;
    std::function<void()> setup;
    const char*           call;
    const char*           error;
  } const rows[] = {
      {"pet not in view", [] { s_petWords.inView = false; }, "PetRename('Rex')", "No pet."},
      {"someone else's", [] { s_petWords.summoner = TARGET; }, "PetRename('Rex')", "Notyourpet."},
      {"not renameable", [] { s_petWords.flags = 0x20; }, "PetRename('Rex')", "Pet not renameable."},
      {"no name", [] {}, "PetRename()", "Null petname."},
      {"empty name", [] {}, "PetRename('')", "Null petname."},
  };
  for (const ROW& r : rows) {
    s_petWords = PetWords{};
    r.setup();
    // Empties the log, so an error from the previous row cannot satisfy this one.
    Events();
    Run(r.call);
    EXPECT_EQ(PetMessages(), "") << r.name;
    EXPECT_NE(Events().find(std::string("UI_ERROR_MESSAGE(") + r.error + ")"), std::string::npos) << r.name;
  }
  s_petWords = PetWords{};
  Run("PetRename('" + std::string(60, 'a') + "')");
  // A name of 60 letters is cut to 47 and still sent, not refused.
  EXPECT_EQ(PetMessages(), "362 " + std::string(47, 'a') + ",");
  EXPECT_EQ(Run("PetCanBeRenamed()"), "1");
  EXPECT_EQ(Run("PetCanBeAbandoned()"), "1");
  // Leaves the renaming permission alone and takes away the one for abandoning.
  s_petWords.flags = 0x10;
  EXPECT_EQ(Run("PetCanBeAbandoned()"), "nil");
  // The renaming bit is still set, but a pet with another summoner cannot be renamed.
  s_petWords.summoner = TARGET;
  EXPECT_EQ(Run("PetCanBeRenamed()"), "nil");
}

TEST_F(PetInfoTest, InfoPerKindAndTheTimeLeft) {
  EXPECT_EQ(Run("PetHasActionBar()"), "1");
  EXPECT_EQ(Run("PetActionBarFrame:IsShown() and 1 or 0"), "1") << "the shipped bar shows with a pet";
  // The fourth value is 1 for modes and orders and nil for spells, and the fifth marks the current
  // mode or order. The last two say whether autocast is allowed and switched on.
  EXPECT_EQ(Run("GetPetActionInfo(2)"), "PET_ACTION_FOLLOW,nil,PET_FOLLOW_TEXTURE,1,1,nil,nil");
  // Attack is not the current order, as the word 0x0101 says follow, so the fifth value is nil.
  EXPECT_EQ(Run("GetPetActionInfo(1)"), "PET_ACTION_ATTACK,nil,PET_ATTACK_TEXTURE,1,nil,nil,nil");
  EXPECT_EQ(Run("GetPetActionInfo(6)"), "PET_MODE_DEFENSIVE,nil,PET_DEFENSIVE_TEXTURE,1,1,nil,nil");
  EXPECT_EQ(Run("GetPetActionInfo(3)"), "Bite,Rank 2,Interface\\Icons\\Spell_Fire,nil,nil,1,1");
  for (const char* empty : {"GetPetActionInfo(5)", "GetPetActionInfo(0)", "GetPetActionInfo(11)"})
    EXPECT_EQ(Run(empty), "nil,nil,nil,nil,nil,nil,nil") << empty;
  // The fake world keeps the pet's cooldowns apart from the player's by adding 100000 to the spell
  // id.
  s_player.cooling.insert(BITE + 100000);   // the pet's list
  EXPECT_EQ(Run("GetPetActionCooldown(3)"), "2,1.5,1");
  // The third value is 1 for a spell even when it is not cooling down; orders and indexes outside
  // the bar give 0.
  EXPECT_EQ(Run("GetPetActionCooldown(4)"), "0,0,1");
  EXPECT_EQ(Run("GetPetActionCooldown(2)"), "0,0,0");
  EXPECT_EQ(Run("GetPetActionCooldown(11)"), "0,0,0");

  // Functions that act on a slot raise an error for an index outside the bar, while
  // GetPetActionInfo(11) above simply answers nil.
  struct { const char* call; const char* error; } const usage[] = {
      {"GetPetActionInfo()", "Usage: GetPetActionInfo(index)"},
      {"GetPetActionCooldown('x')", "Usage: GetPetActionCooldown(index)"},
      {"PickupPetAction()", "Usage: PickupPetAction(index)"},
      {"PickupPetAction(11)", "Invalid slot in PickupPetAction"},
      {"TogglePetAutocast(0)", "Invalid slot in TogglePetAutocast"},
      {"CastPetAction(-1)", "Invalid slot in CastPetAction"},
  };
  for (const auto& u : usage)
    EXPECT_EQ(Run(u.call), std::string("error: ") + u.error) << u.call;

  EXPECT_EQ(Run("GetPetTimeRemaining()"), "nil") << "no time limit";
  CGPetInfo::SetPet(60000, PET);
  EXPECT_EQ(Run("GetPetTimeRemaining()"), "60000");
  s_now += 60000;
  // An expired pet reports 0, which differs from nil for a pet without a limit, and the value does
  // not go below 0 later on.
  EXPECT_EQ(Run("GetPetTimeRemaining()"), "0");
  s_now += 5000;
  EXPECT_EQ(Run("GetPetTimeRemaining()"), "0") << "past the expiry";

  // Entering a world forgets the pet: the shipped bar hides, and the slots and the time left
  // answer nil.
  CGPetInfo::OnEnterWorld();
  std::string events = Events();
  EXPECT_NE(events.find("PLAYER_PET_CHANGED()"), std::string::npos);
  EXPECT_EQ(Run("PetHasActionBar()"), "nil");
  EXPECT_EQ(Run("PetActionBarFrame:IsShown() and 1 or 0"), "0");
  EXPECT_EQ(Run("GetPetActionInfo(2)"), "nil,nil,nil,nil,nil,nil,nil");
  EXPECT_EQ(Run("GetPetTimeRemaining()"), "nil");
}

// Mode 7, order 9, a mode action 0x1FF and a pet spell past 16 bits, as a hostile server sends them.
TEST_F(PetInfoTest, HostileValuesGiveNilsAndAreStillSentWithoutLocalChange) {
  // The low byte is mode 7 and the next byte order 9.
  CGPetInfo::SetModeAndOrders(0x0907);
  CGPetInfo::SetActionSlot(4, 0x060001FF, 0);
  CGPetInfo::SetActionSlot(6, 0x07000009, 0);
  EXPECT_EQ(Run("GetPetActionInfo(5)"), "nil,nil,nil,nil,nil,nil,nil");
  EXPECT_EQ(Run("GetPetActionInfo(7)"), "nil,nil,nil,nil,1,nil,nil") << "order 9 is the current one";
  // Follow was the current order in the earlier test; with order 9 in the word it loses that mark.
  EXPECT_EQ(Run("GetPetActionInfo(2)"), "PET_ACTION_FOLLOW,nil,PET_FOLLOW_TEXTURE,1,nil,nil,nil");
  Run("CastPetAction(5)");
  EXPECT_EQ(PetMessages(), "360 060001FF 0,");
  Run("CastPetAction(7)");
  EXPECT_EQ(PetMessages(), "360 07000009 0,");
  // The orders above left the word as it was, unlike the valid commands, which change it at once.
  EXPECT_EQ(CGPetInfo::GetModeAndOrders(), 0x0907u);

  const std::string bar = Bar();
  // 0x10000 is the first value that needs more than 16 bits; placing it sends nothing and leaves
  // the bar unchanged.
  CGPetInfo::PlaceAction(7, 0x10000, 0);
  EXPECT_EQ(PetMessages(), "");
  EXPECT_EQ(Bar(), bar);
}

}  // namespace
