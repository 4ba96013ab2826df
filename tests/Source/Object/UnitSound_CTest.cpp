// Unit and player sounds on a seeded generator and the test clock: the per-type gate, the click
// streak, footsteps and foley, the event sounds and the player's chest item.
#include "UnitFixture.h"

#include "Console/ConsoleVar.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSound.h"
#include "Quillan/CRandom.h"

namespace unittest {
namespace {

// Checks which sounds a unit asks for, without playing one. The fixture swaps the sound output for
// lambdas that write each request into the file-scope vectors below, and builds small creature and
// NPC sound tables whose entry numbers the tests look for. A test creates a unit, calls one of its
// sound methods, moves the test clock where the gate needs it, and then counts or compares the
// recorded entries. The tables and the output must be in place before a unit is created, so SetUp
// does that work first.
struct PLAYED {
  int32_t  entry;
  int32_t  fileIndex;
  uint32_t group;
};
// These sit at file scope because the output lambdas capture nothing and have nowhere else to
// write. They outlive a single test, so SetUp empties them.
std::vector<PLAYED>   s_played;
std::vector<uint32_t> s_footsteps, s_foley;

class UnitSound_CTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    s_played.clear();
    s_footsteps.clear();
    s_foley.clear();
    UNITSOUNDOUTPUT out  = {};
    out.PlaySound        = [](int32_t entry, const NQuillan::C3Vector*, int32_t file, float) {
      // Group 0 marks a request that came without a group.
      s_played.push_back({entry, file, 0});
      return true;
    };
    out.PlaySoundInGroup = [](uint32_t group, int32_t entry, const NQuillan::C3Vector*, int32_t file, float) {
      s_played.push_back({entry, file, group});
      return true;
    };
    out.PlayFootstep     = [](uint32_t key, const NQuillan::C3Vector&, uint32_t, bool) { s_footsteps.push_back(key); };
    out.PlayMaterial     = [](uint32_t material, const NQuillan::C3Vector&) { s_foley.push_back(material); };
    UnitSoundSetOutput(&out);
    // Type 6 at 32, footstep kind 36, NPC sounds at 88; "$FD1" at 56.
    DbcWriter sounds = Writer("CreatureSoundData.dbc");
    // Columns are four bytes wide, which ties the offsets above to the names here: SoundID 7 is at
    // 4 + 7 * 4 = 32, SoundID 8 at 36, Column14 at 14 * 4 = 56 and Column22 at 88. Column22 holds
    // 1, the id of the NPCSounds row added below.
    sounds.AddRow().Int("ID", 1).Int("SoundID", 0, 901).Int("SoundID", 7, 906).Int("SoundID", 8, 3)
        .Int("SoundID", 10, 910).Int("SoundID", 11, 913).Int("Column14", 0, 950).Int("Column22", 1);
    sounds.AddRow().Int("ID", 2);
    PutTable("CreatureSoundData.dbc", &g_creatureSoundDataDB, sounds);
    DbcWriter npc = Writer("NPCSounds.dbc");
    npc.AddRow().Int("ID", 1).Int("SoundID", 2, 802).Int("SoundID", 3, 803);
    PutTable("NPCSounds.dbc", &g_npcSoundsDB, npc);
    UnitSoundInitialize();
    // The gate passes only on a later tick, so the clock leaves the tick of the initialisation
    // before a test plays its first sound.
    AdvanceMs(1);
  }
  // Undoes SetUp in reverse: the sound code shuts down while its output is still set, and the base
  // fixture goes last.
  void TearDown() override {
    UnitSoundShutdown();
    UnitSoundSetOutput(nullptr);
    UnitTest::TearDown();
  }
  static size_t Count(int32_t entry) {
    size_t n = 0;
    for (const PLAYED& p : s_played)
      n += p.entry == entry;
    return n;
  }
};

TEST_F(UnitSound_CTest, AGatedTypeRefusedWithinItsIntervalPushesTheGateOn) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  unit->PlaySoundType(6, 1);
  EXPECT_EQ(Count(906), 1u);
  AdvanceMs(5000);
  unit->PlaySoundType(6, 1);
  EXPECT_EQ(Count(906), 1u) << "within 10 s";
  AdvanceMs(6000);   // 11 s after the first, 6 s after the refused one
  unit->PlaySoundType(6, 1);
  EXPECT_EQ(Count(906), 1u) << "the refused test pushed the gate to 15 s";
  // The refusal at 11 s pushed the gate again, to 21 s. This step lands at 21.001 s, one
  // millisecond past it; 10 s after the last accepted sound would not be enough.
  AdvanceMs(10001);
  unit->PlaySoundType(6, 1);
  EXPECT_EQ(Count(906), 2u);
  unit->PlaySoundType(8, 1);
  unit->PlaySoundType(7, 1);
  // Counts all requests, not just entry 906, so a sound from type 7 or 8 would show whatever its
  // entry.
  EXPECT_EQ(s_played.size(), 2u) << "the footstep kind and type 7 never play";
}

TEST_F(UnitSound_CTest, APlayersAttackSoundPlaysAboutHalfAsOftenAsACreatures) {
  CGUnit_C* unit   = CreateUnit(UNIT_A, 1);
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  // Returns the share of 2000 attempts that played entry 901. Both units start from the same seed
  // and an empty list, so the two rates can be compared.
  auto rate = [&](CGUnit_C* who) {
    NQuillan::g_random.Seed(77);
    s_played.clear();
    for (int i = 0; i < 2000; ++i) {
      AdvanceMs(1);   // the gate passes only on a later tick, even with no interval
      who->PlaySoundType(0);
    }
    return (double)Count(901) / 2000.0;
  };
  // With 2000 draws at 0.70 the standard error is about 0.01, so 0.04 leaves room for roughly four
  // of them. The player's 0.35 is half of 0.70.
  EXPECT_NEAR(rate(unit), 0.70, 0.04);
  EXPECT_NEAR(rate(player), 0.35, 0.04);
}

TEST_F(UnitSound_CTest, EightClicksGiveFourClicksThenTheAnnoyedFilesAndAnotherNPCRestartsTheStreak) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  ASSERT_NE(a->m_npcSounds, nullptr);
  // The count decides how long the annoyed part lasts. With 4 files, clicks 5 to 8 play files 0 to
  // 3 of entry 802, and click 9 is back at entry 803.
  a->m_annoyedFiles = 4;   // the annoyed entry's file count as the game sound reports it
  b->m_annoyedFiles = 4;
  for (int i = 0; i < 8; ++i)
    a->OnLeftClick();
  ASSERT_EQ(s_played.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s_played[i].entry, 803);
    EXPECT_EQ(s_played[i].fileIndex, 0);
    EXPECT_EQ(s_played[4 + i].entry, 802);
    EXPECT_EQ(s_played[4 + i].fileIndex, i);
  }
  a->OnLeftClick();
  EXPECT_EQ(s_played.back().entry, 803) << "past the annoyed files the streak starts again";
  s_played.clear();
  a->OnLeftClick();
  b->OnLeftClick();
  a->OnLeftClick();
  EXPECT_EQ(Count(803), 3u) << "a click on another NPC in between restarts the streak";
}

TEST_F(UnitSound_CTest, FootstepsFollowTheCVarButTheFoleyAlwaysPlays) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->PlayFootstepSound(NQuillan::C3Vector(0.0f));
  // Key 3 is the value SetUp stored in SoundID 8, the footstep kind.
  EXPECT_EQ(s_footsteps, std::vector<uint32_t>{3});
  EXPECT_EQ(s_foley.size(), 1u);
  CVar* footsteps = CVarLookup("FootstepSounds");
  ASSERT_NE(footsteps, nullptr);
  // With the variable at 0 the footstep count stays at 1 while the foley count goes from 1 to 2.
  footsteps->Set("0", true, false, false);
  unit->PlayFootstepSound(NQuillan::C3Vector(0.0f));
  EXPECT_EQ(s_footsteps.size(), 1u);
  EXPECT_EQ(s_foley.size(), 2u);
  // Puts the variable back so that footsteps are not left switched off after this test.
  footsteps->Set("1", true, false, false);
}

TEST_F(UnitSound_CTest, EventSoundsPlayTheFirstFourAndNothingPastThem) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->PlayEventSound("$FD1");
  unit->PlayEventSound("$FD5");
  unit->PlayEventSound("$FD9");
  // $FD1 reads the first Column14 slot, which holds 950. $FD5 and $FD9 lie past the four slots and
  // must not read the columns behind them.
  EXPECT_EQ(Count(950), 1u);
  EXPECT_EQ(s_played.size(), 1u);
  CGUnit_C* player = CreatePlayer(PLAYER);
  NQuillan::g_random.Seed(1);
  for (int i = 0; i < 20; ++i)
    player->PlayEventSound("$FDX");
  EXPECT_EQ(Count(906), 0u) << "never for the local player";
}

TEST_F(UnitSound_CTest, AnimationEventsReachTheirSounds) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  const struct {
    // An entry of 0 means that no sound is expected: $FD3 asks for the third Column14 slot, which
    // SetUp left unset.
    const char* event;
    int32_t     entry;
  } rows[] = {{"$FD1", 950}, {"$FD3", 0}, {"$WNG", 910}, {"$WGG", 913}};
  for (const auto& r : rows) {
    s_played.clear();
    AdvanceMs(1);
    unit->OnModelAnimEvent(r.event, NQuillan::C3Vector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s_played.size(), r.entry ? 1u : 0u) << r.event;
    // EXPECT_EQ does not end the test, so the list is checked again before its first element is
    // read.
    if (r.entry && !s_played.empty())
      EXPECT_EQ(s_played[0].entry, r.entry) << r.event;
  }
  unit->OnModelAnimEvent("$FSD", NQuillan::C3Vector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(s_footsteps.size(), 1u);
}

TEST_F(UnitSound_CTest, APlayerWithoutAChestItemHasNoFoleyAndMaterialZeroAndTRDWithoutACastIsSilent) {
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  player->PlayFootstepSound(NQuillan::C3Vector(0.0f));
  EXPECT_TRUE(s_foley.empty());
  EXPECT_EQ(player->GetImpactMaterial(), 0u);
  // Emptied here so that the check below sees messages from PlayCastSound alone, not from creating
  // the player.
  s_messages.clear();
  player->PlayCastSound();
  EXPECT_TRUE(s_played.empty());
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(UnitSound_CTest, ACreaturesImpactMaterialComesFromItsArmourField) {
  DbcWriter sounds = Writer("CreatureSoundData.dbc");
  // Ids run from 9 for armour -1 to 14 for armour 4, so that the negative value has a record of
  // its own too.
  for (int32_t armour : {0, 1, 2, 3, 4, -1})
    sounds.AddRow().Int("ID", 10 + armour).Int("Column24", armour);
  PutTable("CreatureSoundData.dbc", &g_creatureSoundDataDB, sounds);
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  const struct {
    int32_t  armour;
    uint32_t material;
  } rows[] = {{0, 0}, {1, 8}, {2, 7}, {3, 9}, {4, 0}, {-1, 0}};
  for (const auto& r : rows) {
    // Setting the record on the unit directly lets one unit serve for all the rows. Armour 4 and
    // -1 lie outside the mapped values 1 to 3 and give material 0, as does having no record at
    // all.
    unit->m_soundData = g_creatureSoundDataDB.GetRecord(10 + r.armour);
    EXPECT_EQ(unit->GetImpactMaterial(), r.material) << r.armour;
  }
  unit->m_soundData = nullptr;
  EXPECT_EQ(unit->GetImpactMaterial(), 0u);
}

}  // namespace
}  // namespace unittest
