// Reactions between units: the player-versus-player branch, reputation, faction templates, and
// the colours of names and circles.
#include "UnitFixture.h"

#include "Base/CDataStore.h"
#include "Object/ObjectClient/UnitInt.h"
#include "Ui/CGReputationInfo.h"

using namespace unittest;

namespace {

constexpr uint32_t REPUTATION_30 = 3;   // faction 30's reputation slot

// The server's standing with faction 30, and its at-war mark, as the faction messages give them.
void SetStanding(int32_t value) {
  CDataStore msg;
  msg.Put(REPUTATION_30).Put(value).Finalize();
  ASSERT_TRUE(CGReputationInfo::OnStandingChanged(&msg));
}
void MarkAtWar() {
  CDataStore msg;
  msg.Put(MAX_REPUTATION_FACTIONS);
  for (uint32_t i = 0; i < MAX_REPUTATION_FACTIONS; ++i)
    msg.Put((uint8_t)(i == REPUTATION_30 ? FACTION_FLAG_VISIBLE | FACTION_FLAG_AT_WAR : 0)).Put((int32_t)0);
  msg.Finalize();
  ASSERT_TRUE(CGReputationInfo::OnInitialFactions(&msg));
}

// Templates: 1 players (group 1), 2 a creature at war with group 1, 3 a creature of the
// reputation faction 30, 4 enemies list faction 1 while befriending group 1, 5 a faction whose
// reputation index is out of range. Maps: 0 no PvP, 1 "PvP 1", 2 hostile.
class Unit_CReactionTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    DbcWriter templates = Writer("FactionTemplate.dbc");
    templates.AddRow().Int("ID", 1).Int("Faction", 1).Int("FactionGroup", 1).Int("FriendGroup", 1);
    templates.AddRow().Int("ID", 2).Int("Faction", 20).Int("FactionGroup", 8).Int("EnemyGroup", 1);
    templates.AddRow().Int("ID", 3).Int("Faction", 30).Int("FactionGroup", 8);
    templates.AddRow().Int("ID", 4).Int("Faction", 40).Int("FactionGroup", 8).Int("Enemies", 0, 1);
    templates.AddRow().Int("ID", 5).Int("Faction", 50).Int("FactionGroup", 8);
    templates.AddRow().Int("ID", 6).Int("Faction", 60).Int("FactionGroup", 4).Int("FriendGroup", 1);
    PutTable("FactionTemplate.dbc", &g_factionTemplateDB, templates);
    DbcWriter factions = Writer("Faction.dbc");
    factions.AddRow().Int("ID", 1).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 20).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 30).Int("reputationIndex", 3);
    factions.AddRow().Int("ID", 40).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 50).Int("reputationIndex", 64);
    PutTable("Faction.dbc", &g_factionDB, factions);
    DbcWriter maps = Writer("Map.dbc");
    maps.AddRow().Int("ID", 0).String("Directory", "Azeroth").Int("MapType", 0);
    maps.AddRow().Int("ID", 1).String("Directory", "Arena").Int("MapType", 1);
    maps.AddRow().Int("ID", 2).String("Directory", "War").Int("MapType", 2);
    PutTable("Map.dbc", &g_mapDB, maps);
    ClntObjMgrSetMapID(0);
  }
  CGUnit_C* Player(uint64_t guid, uint32_t flags, uint32_t createFlags = 0, const Fields& more = {}) {
    Fields f = more;
    f.emplace(UNIT_FIELD_FLAGS, flags);
    f.emplace(UNIT_FIELD_FACTIONTEMPLATE, 1);
    return CreatePlayer(guid, f, createFlags);
  }
  CGUnit_C* Creature(uint64_t guid, uint32_t factionTemplate, uint32_t flags = 0, const Fields& more = {}) {
    Fields f = more;
    f.emplace(UNIT_FIELD_FLAGS, flags);
    f.emplace(UNIT_FIELD_FACTIONTEMPLATE, factionTemplate);
    return CreateUnit(guid, 1, f);
  }
  static void Duel(CGUnit_C* p, uint64_t arbiter, uint32_t team) {
    p->m_data[PLAYER_FIELD_DUEL_ARBITER]     = (uint32_t)arbiter;
    p->m_data[PLAYER_FIELD_DUEL_ARBITER + 1] = (uint32_t)(arbiter >> 32);
    p->m_data[PLAYER_FIELD_DUEL_TEAM]        = team;
  }
};

TEST_F(Unit_CReactionTest, PlayersInTheSameDuelOnOtherTeamsFight) {
  CGUnit_C* me    = Player(PLAYER, UNIT_FLAG_PVP, 1);
  CGUnit_C* other = Player(OTHER, UNIT_FLAG_PVP);
  Duel(me, 0x77, 1);
  Duel(other, 0x77, 2);
  EXPECT_EQ(CGUnit_C::GetReaction(me, other), 1);
  EXPECT_TRUE(CGUnit_C::CanAttack(me, other));
  EXPECT_FALSE(CGUnit_C::CanAssist(me, other));
  Duel(other, 0x77, 1);
  EXPECT_EQ(CGUnit_C::GetReaction(me, other), 5);
  EXPECT_FALSE(CGUnit_C::CanAttack(me, other));
  EXPECT_TRUE(CGUnit_C::CanAssist(me, other));
}

TEST_F(Unit_CReactionTest, ThePvPBranchFollowsTheMap) {
  CGUnit_C* me    = Player(PLAYER, UNIT_FLAG_PVP, 1);
  CGUnit_C* other = Player(OTHER, UNIT_FLAG_PVP);
  struct { uint32_t map; int reaction; } const rows[] = {{0, 5}, {2, 1}, {1, 5}, {7, 5}};
  for (const auto& r : rows) {
    ClntObjMgrSetMapID(r.map);
    EXPECT_EQ(CGUnit_C::GetReaction(me, other), r.reaction) << "map " << r.map;
  }
  ClntObjMgrSetMapID(2);
  PartyTestSlots({OTHER});
  EXPECT_EQ(CGUnit_C::GetReaction(me, other), 5) << "a party member";
  PartyTestClear();
  ClntObjMgrSetMapID(0);
  me->m_data[PLAYER_FIELD_BYTES_2] = other->m_data[PLAYER_FIELD_BYTES_2] = 1;
  EXPECT_EQ(CGUnit_C::GetReaction(me, other), 1) << "both carry the hostile bit";
}

TEST_F(Unit_CReactionTest, APvPPetWithAnUnknownCharmerIsFriendly) {
  CGUnit_C* me  = Player(PLAYER, UNIT_FLAG_PVP, 1);
  CGUnit_C* pet = Creature(UNIT_A, 2, UNIT_FLAG_PVP, {{UNIT_FIELD_CHARMEDBY, 0x1234}});
  EXPECT_EQ(CGUnit_C::GetReaction(pet, me), 5);
  EXPECT_EQ(CGUnit_C::GetFactionTemplate(pet), 2) << "an unknown controller leaves its own";
  pet->m_unit->words[UF_CHARMEDBY] = (uint32_t)PLAYER, pet->m_unit->words[UF_CHARMEDBY + 1] = (uint32_t)(PLAYER >> 32);
  EXPECT_EQ(CGUnit_C::GetFactionTemplate(pet), 1) << "its charmer's";
}

TEST_F(Unit_CReactionTest, AReputationFactionAnswersWithThePlayersRank) {
  CGUnit_C* me   = Player(PLAYER, 0, 1);
  CGUnit_C* npc  = Creature(UNIT_A, 3);
  struct { int32_t standing; int rank; } const rows[] = {
    {-601, 0}, {-600, 1}, {-300, 2}, {-1, 2}, {0, 3}, {300, 4}, {899, 4}, {900, 5}, {2100, 6}, {42000, 6}};
  for (const auto& r : rows) {
    SetStanding(r.standing);
    EXPECT_EQ(CGUnit_C::GetReaction(npc, me), r.rank) << r.standing;
  }
  // A PvP-flagged player sees the faction as at war or not.
  me->m_unit->words[UF_FLAGS] = UNIT_FLAG_PVP;
  EXPECT_EQ(CGUnit_C::GetReaction(me, npc), 5);
  MarkAtWar();
  EXPECT_EQ(CGUnit_C::GetReaction(me, npc), 1);
}

TEST_F(Unit_CReactionTest, EnmityComesFromTheTemplatesSideAndBeatsFriendship) {
  CGUnit_C* me      = Player(PLAYER, 0, 1);
  CGUnit_C* enemy   = Creature(UNIT_A, 4);   // lists faction 1 as an enemy
  CGUnit_C* friendly = Creature(UNIT_B, 6);  // befriends group 1
  CGUnit_C* stranger = Creature(UNIT_B + 1, 99);
  EXPECT_EQ(CGUnit_C::GetReaction(enemy, me), 1);
  EXPECT_EQ(CGUnit_C::GetReaction(me, enemy), 3) << "the player's template names no enemy";
  EXPECT_EQ(CGUnit_C::GetReaction(friendly, me), 5);
  EXPECT_EQ(CGUnit_C::GetReaction(me, friendly), 5) << "friendship is read from both sides";
  EXPECT_EQ(CGUnit_C::GetReaction(stranger, me), 3) << "no template";
  EXPECT_EQ(CGUnit_C::GetReaction(me, me), 5);
  EXPECT_TRUE(CGUnit_C::IsSameFactionGroup(enemy, friendly) == false);
  EXPECT_TRUE(CGUnit_C::IsSameFactionGroup(enemy, Creature(UNIT_B + 2, 2)));
  EXPECT_FALSE(CGUnit_C::IsSameFactionGroup(enemy, enemy));
}

TEST_F(Unit_CReactionTest, TheNonPvPFlagsKeepAttackersAway) {
  CGUnit_C* me       = Player(PLAYER, 0, 1);
  CGUnit_C* creature = Creature(UNIT_A, 2);
  CGUnit_C* guarded  = Creature(UNIT_B, 2, UNIT_FLAG_NOT_ATTACKABLE_NONPVP);
  EXPECT_TRUE(CGUnit_C::CanAttack(creature, me));
  EXPECT_FALSE(CGUnit_C::CanAttack(creature, guarded)) << "0x200 and an attacker without the PvP flag";
  EXPECT_FALSE(CGUnit_C::CanAttack(guarded, me));
  EXPECT_TRUE(CGUnit_C::CanAttack(me, creature));
  me->m_unit->words[UF_FLAGS] = UNIT_FLAG_PVP;
  CGUnit_C* pvpGuarded = Creature(UNIT_B + 1, 2, UNIT_FLAG_NOT_ATTACKABLE_PVP);
  EXPECT_FALSE(CGUnit_C::CanAttack(me, pvpGuarded));
}

TEST_F(Unit_CReactionTest, AReputationIndexPastTheListIsReportedAndIgnored) {
  CGUnit_C* me  = Player(PLAYER, 0, 1);
  CGUnit_C* npc = Creature(UNIT_A, 5);
  ReportCapture reports;
  EXPECT_EQ(CGUnit_C::GetReaction(npc, me), 3) << "no reputation: the template rules";
  EXPECT_EQ(reports.Reports().size(), 1u);
}

TEST_F(Unit_CReactionTest, ColoursOfNamesAndCircles) {
  CGUnit_C* me     = Player(PLAYER, 0, 1);
  CGUnit_C* member = Player(OTHER, 0);
  CGUnit_C* enemy  = Creature(UNIT_A, 4);
  CGUnit_C* npc    = Creature(UNIT_B, 3);
  NQuillan::CImVector c;
  auto colour = [&](CGUnit_C* u) {
    EXPECT_EQ(u->GetReactionColor(&c), 1);
    return c.Packed();
  };
  EXPECT_EQ(colour(me), 0xFF6060FFu);
  EXPECT_EQ(colour(member), 0xFF6060FFu);
  PartyTestPlace(1, OTHER);
  EXPECT_EQ(colour(member), 0xFFAAAAFFu);
  EXPECT_EQ(colour(enemy), 0xFFFF0000u);
  struct { int32_t standing; uint32_t colour; } const rows[] = {
    {-601, 0xFFFF0000}, {-600, 0xFFFF0000}, {-300, 0xFFFF8000}, {0, 0xFFFFFF00}, {300, 0xFF00FF00}, {2100, 0xFF00FF00}};
  for (const auto& r : rows) {
    SetStanding(r.standing);
    EXPECT_EQ(colour(npc), r.colour) << r.standing;
  }
  npc->m_pulse = 1;
  EXPECT_EQ(colour(npc), CGUnit_C::s_pulseColor.Packed());
  // The interactive NPC needs its flags byte and both reactions at least neutral.
  SetStanding(0);
  npc->m_unit->words[UF_BYTES_1] = 1u << 8;
  EXPECT_TRUE(CGUnit_C::IsInteractiveNPC(npc, me));
  SetStanding(-300);
  EXPECT_FALSE(CGUnit_C::IsInteractiveNPC(npc, me));
}

TEST_F(Unit_CReactionTest, PvPHelpFollowsTheLocalPlayerAndTheParty) {
  CGUnit_C* me    = Player(PLAYER, UNIT_FLAG_PVP, 1);
  CGUnit_C* other = Player(OTHER, UNIT_FLAG_PVP);
  CGUnit_C* pet   = Creature(UNIT_A, 2, UNIT_FLAG_PVP);
  EXPECT_TRUE(CGUnit_C::CanHelpPvP(me, me));
  EXPECT_TRUE(CGUnit_C::CanHelpPvP(me, pet)) << "a creature is no player";
  EXPECT_FALSE(CGUnit_C::CanHelpPvP(me, other));
  PartyTestSlots({OTHER});
  EXPECT_TRUE(CGUnit_C::CanHelpPvP(me, other));
  EXPECT_TRUE(CGUnit_C::CanHelpPvP(other, me));
  other->m_unit->words[UF_FLAGS] = 0;
  EXPECT_FALSE(CGUnit_C::CanHelpPvP(me, other));
}

TEST(ReputationRanks, StandingFloors) {
  struct { int32_t standing; int rank; } const rows[] = {
    {-42000, 0}, {-601, 0}, {-600, 1}, {-301, 1}, {-300, 2}, {0, 3}, {299, 3}, {300, 4}, {900, 5}, {2099, 5}, {2100, 6}};
  for (const auto& r : rows)
    EXPECT_EQ(CGReputationInfo::GetStandingRank(r.standing), r.rank) << r.standing;
}

}  // namespace
