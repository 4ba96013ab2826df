// Money coins, the violence level and guild tabards.
#include "Game/GuildTabard.h"
#include "Game/Loot.h"
#include "Game/ViolenceLevel.h"

#include "Console/ConsoleVar.h"
#include "DB/QorClientDB.h"
#include "Source/Console/ConsoleFixture.h"
#include "Standins/DBCacheStandinControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LootTest : public testing::Test {
protected:
  void SetUp() override { LootInitialize(); }
  void TearDown() override { LootShutdown(); }
};

TEST_F(LootTest, SplitsAndJoinsCoins) {
  struct ROW {
    uint32_t copper, gold, silver, coin;
  };
  const ROW rows[] = {{123456, 12, 34, 56}, {99, 0, 0, 99}, {0, 0, 0, 0}, {10000, 1, 0, 0},
                      {0xFFFFFFFFu, 429496, 72, 95}};
  for (const ROW& r : rows) {
    uint32_t coins[MAX_CURRENCY_TYPES] = {7, 7, 7};
    LootSplitMoney(r.copper, coins);
    EXPECT_EQ(std::vector<uint32_t>(coins, coins + 3), (std::vector<uint32_t>{r.coin, r.silver, r.gold})) << r.copper;
    EXPECT_EQ(LootCombineMoney(coins), r.copper);
  }
  EXPECT_EQ(LootGetDenominationValue(2), 10000u);
}

TEST_F(LootTest, CoinNames) {
  const char* names[] = {"ERROR_CAPS", "COPPER", "SILVER", "GOLD", "ERROR_CAPS"};
  for (int32_t d = -1; d <= 3; ++d)
    EXPECT_STREQ(LootCoinName(d), names[d + 1]) << d;
}

TEST_F(LootTest, ChecksItsState) {
  EXPECT_DEATH(LootGetDenominationValue(3), "denomination >= 0 && denomination < MAX_CURRENCY_TYPES");
  EXPECT_DEATH(LootSplitMoney(5, nullptr), "coins");
  LootShutdown();
  uint32_t coins[MAX_CURRENCY_TYPES];
  EXPECT_DEATH(LootSplitMoney(5, coins), "s_lootInitialized");
}

// ---- violence level -----------------------------------------------------------------------------
class ViolenceLevelTest : public ConsoleTest {
protected:
  void SetUp() override {
    CVarInitialize("Config.qtf");
    ViolenceLevelInitialize();
  }
  void TearDown() override { g_localeIndex = 0; }
};

TEST_F(ViolenceLevelTest, TheLocaleCapsTheLevel) {
  CVar* var = CVarLookup("violenceLevel");
  ASSERT_NE(var, nullptr);
  EXPECT_STREQ(var->m_stringValue, "2");
  EXPECT_EQ(var->m_category, 5u);
  struct ROW {
    const char* value;
    int32_t     locale, level;
  };
  const ROW rows[] = {{"2", 0, 2}, {"2", 7, 1}, {"-5", 0, 0}, {"7", 0, 2}, {"7", 7, 1}, {"1", 1, 1},
                      {"0", 7, 0}, {"2", 9, 1}, {"2", -1, 1}};
  for (const ROW& r : rows) {
    var->Set(r.value, true, false, false);
    g_localeIndex = r.locale;
    EXPECT_EQ(GetViolenceLevel(), r.level) << r.value << " under locale " << r.locale;
  }
}

// ---- guild tabard ---------------------------------------------------------------------------------
std::vector<std::pair<uint32_t, int>> s_arrived;
void Arrived(uint32_t guildId, int success) { s_arrived.emplace_back(guildId, success); }

class GuildTabardTest : public testing::Test {
protected:
  void SetUp() override { DBCacheStandinResetGuilds(), s_arrived.clear(); }
  void TearDown() override { DBCacheStandinResetGuilds(); }
  static std::vector<int32_t> Info(uint32_t guild, GUILDTABARDCALLBACK callback, int* result) {
    int32_t v[5] = {9, 9, 9, 9, 9};
    *result      = GuildGetTabardInfo(guild, callback, &v[0], &v[1], &v[2], &v[3], &v[4]);
    return std::vector<int32_t>(v, v + 5);
  }
};

TEST_F(GuildTabardTest, AnUncachedGuildCallsBackLater) {
  const int32_t tabard[5] = {1, 2, 3, 4, 5};
  DBCacheStandinSetGuild(7, tabard);
  int result;
  EXPECT_EQ(Info(7, Arrived, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(s_arrived.empty());
  DBCacheStandinDeliverGuilds();
  EXPECT_EQ(s_arrived, (std::vector<std::pair<uint32_t, int>>{{7, 1}}));
  EXPECT_EQ(Info(7, nullptr, &result), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(result, 1);
}

TEST_F(GuildTabardTest, OneUnchosenValueMeansNoTabard) {
  const int32_t tabard[5] = {3, 2, 1, -1, 4};
  DBCacheStandinSetGuild(8, tabard);
  DBCacheStandinDeliverGuilds();
  int result;
  EXPECT_EQ(Info(8, Arrived, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GuildGetTabardInfo(8, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << "outputs may be null";
  EXPECT_EQ(GuildGetTabardCreationCost(), 100000u);
}

}  // namespace
