// A right-click on a unit (the request an NPC's flags lead to, corpses, attacks), quest-giver
// statuses out of range, NPC-flag changes and the reference-counted script event watch.
#include "UnitFixture.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <cinttypes>

namespace unittest {
namespace {

// The ids of the messages the player sends, with the GUID that follows each.
std::vector<std::pair<uint32_t, uint64_t>> s_sent;
void RecordSend(CDataStore* msg) {
  const void* data;
  uint32_t    size, alloc;
  msg->GetBufferParams(&data, &size, &alloc);
  uint32_t id   = 0;
  uint64_t guid = 0;
  if (size >= 4)
    memcpy(&id, data, 4);
  if (size >= 12)
    memcpy(&guid, static_cast<const uint8_t*>(data) + 4, 8);
  s_sent.push_back({id, guid});
}
constexpr OBJMGRSERVICES s_services = {RecordSend, [](uint32_t, MESSAGE_HANDLER, void*) {}, [](uint32_t) {}};
size_t Sent(uint32_t id, uint64_t guid) {
  size_t n = 0;
  for (const auto& [i, g] : s_sent)
    n += i == id && g == guid;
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
    ClntObjMgrSetServices(&s_services);
    s_sent.clear();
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
  const struct {
    uint32_t    flags;
    const char* request;    // a stand-in's journal line, or
    uint32_t    message;    // the message sent with the NPC's GUID
  } rows[] = {
      {0x9, "CGPlayer_C::ListInventory", 0},             // vendor before trainer
      {0xC, nullptr, 414},                               // the taxi nodes before the trainer
      {0x8, "CGPlayer_C::RequestTrainerList", 0},
      {0x30, "CGPlayer_C::ActivateBinder", 0},
      {0x20, "CGPlayer_C::ActivateBanker", 0},
      {0x42, "CGPlayer_C::QuestGiverHello", 0},          // a quest NPC before the tabard designer
      {0xC0, "CGPlayer_C::ActivatePetitionVendor", 0},   // not the tabard designer
      {0x40, "CGPlayer_C::RequestTabardDesigner", 0},
  };
  uint64_t guid = UNIT_A;
  for (const auto& r : rows) {
    CGUnit_C* npc = Npc(guid, r.flags);
    ASSERT_NE(npc, nullptr);
    s_journal.clear();
    s_sent.clear();
    npc->OnRightClick();
    char expected[96];
    snprintf(expected, sizeof expected, "%s(0x%016" PRIX64 ")", r.request ? r.request : "", guid);
    EXPECT_EQ(r.request ? JournalCount(expected) : Sent(r.message, guid), 1u) << std::hex << r.flags;
    EXPECT_EQ(JournalCount("CGPlayer_C::ListInventory") + JournalCount("CGPlayer_C::RequestTrainerList") +
                  JournalCount("CGPlayer_C::Activate") + JournalCount("CGPlayer_C::QuestGiverHello") +
                  JournalCount("CGPlayer_C::RequestTabardDesigner") + s_sent.size(),
              1u)
        << "one request only, flags " << std::hex << r.flags;
    ++guid;
  }
}

TEST_F(Unit_CInteractTest, ACorpseWhileSittingShowsTheErrorAndSendsNothingAndAnEnemyIsAttacked) {
  CGUnit_C* corpse = Npc(UNIT_A, 0, 1, 0);
  m_player->m_unit->words[UF_BYTES_1] = 1;   // sitting
  s_journal.clear();
  corpse->OnRightClick();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_LOOT_NOTSTANDING)"), 1u);
  EXPECT_EQ(JournalCount("CGPlayer_C::RequestLoot"), 0u);
  m_player->m_unit->words[UF_BYTES_1] = 0;
  corpse->OnRightClick();
  EXPECT_EQ(JournalCount("CGPlayer_C::RequestLoot"), 1u);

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
  s_sent.clear();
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
