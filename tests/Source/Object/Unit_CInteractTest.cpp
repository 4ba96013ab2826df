// A right-click on a unit (the request an NPC's flags lead to, corpses, attacks), quest-giver
// statuses out of range, NPC-flag changes and the reference-counted script event watch.
#include "SentMessages.h"
#include "UnitFixture.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <cinttypes>

namespace unittest {
namespace {

// How often the message went out with the GUID as the first eight bytes of its body.
size_t Sent(uint32_t id, uint64_t guid) {
  size_t n = 0;
  for (const SENTMSG& m : s_sentMessages) {
    uint64_t g = 0;
    if (m.body.size() >= 8)
      memcpy(&g, m.body.data(), 8);
    n += m.id == id && g == guid;
  }
  return n;
}

// Templates: 1 the player's and the friendly NPCs' (group 1), 2 creatures at war with group 1.
class Unit_CInteractTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    WriteFriendAndFoeTemplates();
    DbcWriter maps = Writer("Map.dbc");
    maps.AddRow().Int("ID", 0).String("Directory", "Azeroth").Int("MapType", 0);
    PutTable("Map.dbc", &g_mapDB, maps);
    ClntObjMgrSetMapID(0);
    ClntObjMgrSetServices(&RecordingServices());
    s_sentMessages.clear();
    m_player = CreatePlayer(PLAYER, {{UNIT_FIELD_FACTIONTEMPLATE, 1}});
    ASSERT_NE(m_player, nullptr);
  }
  void TearDown() override {
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }
  CGUnit_C* Npc(uint64_t guid, uint32_t npcFlags, uint32_t faction = 1, uint32_t health = 100) {
    return CreateUnit(guid, 1, {{UNIT_FIELD_FACTIONTEMPLATE, faction}, {UNIT_FIELD_BYTES_1, npcFlags << 8}}, health);
  }
  CGUnit_C* m_player = nullptr;
};

TEST_F(Unit_CInteractTest, TheFirstRequestThatAppliesIsSent) {
  // The request's message, sent with the NPC's GUID.
  const struct {
    uint32_t    flags;
    uint32_t    message;
  } rows[] = {
      {0x9, 366},    // vendor before trainer
      {0xC, 414},    // the taxi nodes before the trainer
      {0x8, 418},
      {0x30, 423},
      {0x20, 425},
      {0x42, 384},   // a quest NPC before the tabard designer
      {0xC0, 429},   // not the tabard designer
      {0x40, 483},
  };
  uint64_t guid = UNIT_A;
  for (const auto& r : rows) {
    CGUnit_C* npc = Npc(guid, r.flags);
    ASSERT_NE(npc, nullptr);
    s_journal.clear();
    s_sentMessages.clear();
    npc->OnRightClick();
    ASSERT_EQ(s_sentMessages.size(), 1u) << "one request only, flags " << std::hex << r.flags;
    EXPECT_EQ(s_sentMessages[0].id, r.message) << std::hex << r.flags;
    uint64_t sentGUID = 0;
    ASSERT_EQ(s_sentMessages[0].body.size(), 8u);
    memcpy(&sentGUID, s_sentMessages[0].body.data(), 8);
    EXPECT_EQ(sentGUID, guid) << std::hex << r.flags;
    ++guid;
  }
}

TEST_F(Unit_CInteractTest, ACorpseWhileSittingShowsTheErrorAndSendsNothingAndAnEnemyIsAttacked) {
  CGUnit_C* corpse = Npc(UNIT_A, 0, 1, 0);
  m_player->m_unit->words[UF_BYTES_1] = 1;   // sitting
  s_journal.clear();
  corpse->OnRightClick();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_LOOT_NOTSTANDING)"), 1u);
  EXPECT_EQ(JournalCount("CGPlayer_C::CanLootUnit"), 0u) << "the loot request is not reached";
  m_player->m_unit->words[UF_BYTES_1] = 0;
  corpse->OnRightClick();
  EXPECT_EQ(JournalCount("CGPlayer_C::CanLootUnit"), 1u) << "the loot request asks for the reach";

  CGUnit_C* enemy = Npc(UNIT_B, 0, 2);
  m_player->m_unit->words[UF_BYTES_1] = 1;
  s_journal.clear();
  enemy->OnRightClick();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_CANTATTACK_NOTSTANDING)"), 1u);
  m_player->m_unit->words[UF_HEALTH] = 0;
  s_journal.clear();
  enemy->OnRightClick();
  EXPECT_TRUE(s_journal.empty()) << "a dead player uses nothing";
}

TEST_F(Unit_CInteractTest, StatusesOutOfRangeChangeNothingAndNPCFlagChangesAskAgain) {
  CGUnit_C* npc = Npc(UNIT_A, 0x2);
  npc->SetQuestGiverStatus(2);
  for (uint32_t status : {5u, 255u}) {
    npc->SetQuestGiverStatus(status);
    EXPECT_EQ(npc->GetQuestGiverStatus(), 2u) << status;
  }
  s_sentMessages.clear();
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0x6u << 8}});   // quest giver stays, flight master comes
  EXPECT_EQ(Sent(412, UNIT_A), 1u) << "taxi status";
  EXPECT_EQ(Sent(382, UNIT_A), 0u) << "quest-giver status";
  EXPECT_EQ(npc->GetQuestGiverStatus(), 2u);
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0x4u << 8}});   // no longer a quest giver
  EXPECT_EQ(npc->GetQuestGiverStatus(), 0u);
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0x6u << 8}});
  EXPECT_EQ(Sent(382, UNIT_A), 1u);
}

TEST_F(Unit_CInteractTest, TwoWatchersInstallTheHooksOnceAndTheSecondReleaseRemovesThem) {
  CGUnit_C* unit = Npc(UNIT_A, 0);
  EXPECT_EQ(unit->AddEventWatch(), 0u);
  EXPECT_EQ(unit->AddEventWatch(), 1u);
  unit->ReleaseEventWatch();
  EXPECT_EQ(unit->GetEventWatchCount(), 1u);
  unit->ReleaseEventWatch();
  EXPECT_EQ(unit->GetEventWatchCount(), 0u);
  unit->ReleaseEventWatch();
  EXPECT_EQ(unit->GetEventWatchCount(), 0u) << "a release without a watch is ignored";
}

TEST_F(Unit_CInteractTest, AKillCreditWithoutItsCreatureRecordIsLostAndAMinusOneNeededIsIgnored) {
  CGUnit_C* unit = Npc(UNIT_A, 0);
  unit->SetKillCredit(1, -1);
  EXPECT_EQ(unit->m_killCreditNeeded, -1);
  unit->SetKillCredit(1, 3);
  EXPECT_EQ(unit->m_killCreditNeeded, 3);
  s_journal.clear();
  unit->ShowKillCredit();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u) << "no creature record cached";
  EXPECT_EQ(unit->m_killCreditNeeded, -1) << "cleared either way";
}

}  // namespace
}  // namespace unittest
