// Money coins, the violence level and guild tabards.
#include "Game/GuildTabard.h"
#include "Game/Loot.h"
#include "Game/ViolenceLevel.h"

#include "Console/ConsoleVar.h"
#include "DB/QorClientDB.h"
#include "Source/Console/ConsoleFixture.h"
#include "Base/CDataStore.h"
#include "Source/DB/CacheAnswers.h"
#include "world/queries/Queries.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// LootSplitMoney asserts that loot is initialized, so each test starts it and shuts it down again.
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
    // Preset to 7 so that an output left unwritten shows, above all where zero is expected.
    uint32_t coins[MAX_CURRENCY_TYPES] = {7, 7, 7};
    LootSplitMoney(r.copper, coins);
    // Coins are stored lowest first: copper, silver, gold. 123456 / 10000 is 12 gold, and the
    // remaining 3456 is 34 silver and 56 copper. The largest 32-bit amount must split and join
    // without overflow too: 429496 gold, 72 silver and 95 copper.
    EXPECT_EQ(std::vector<uint32_t>(coins, coins + 3), (std::vector<uint32_t>{r.coin, r.silver, r.gold})) << r.copper;
    EXPECT_EQ(LootCombineMoney(coins), r.copper);
  }
  EXPECT_EQ(LootGetDenominationValue(2), 10000u);
}

TEST_F(LootTest, CoinNames) {
  // The loop starts at -1, so the name for d sits at d + 1. Both ends are out of range and give
  // ERROR_CAPS, whereas LootGetDenominationValue(3) ends the process.
  const char* names[] = {"ERROR_CAPS", "COPPER", "SILVER", "GOLD", "ERROR_CAPS"};
  for (int32_t d = -1; d <= 3; ++d)
    EXPECT_STREQ(LootCoinName(d), names[d + 1]) << d;
}

TEST_F(LootTest, ChecksItsState) {
  EXPECT_DEATH(LootGetDenominationValue(3), "denomination >= 0 && denomination < MAX_CURRENCY_TYPES");
  EXPECT_DEATH(LootSplitMoney(5, nullptr), "coins");
  // TearDown shuts loot down once more after this, so LootShutdown has to bear a second call.
  LootShutdown();
  uint32_t coins[MAX_CURRENCY_TYPES];
  EXPECT_DEATH(LootSplitMoney(5, coins), "s_lootInitialized");
}

// ---- violence level -----------------------------------------------------------------------------
class ViolenceLevelTest : public ConsoleTest {
protected:
  void SetUp() override {
    // The console variables have to be set up before ViolenceLevelInitialize, since violenceLevel
    // is one of them.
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
  // The value is held to the range 0 to 2 and then capped by the locale. Under locale 0, -5 gives
  // 0 and 7 gives 2, while locales 7, 9 and -1 allow at most 1. A value under the cap stays, so 0
  // under locale 7 is 0.
  const ROW rows[] = {{"2", 0, 2}, {"2", 7, 1}, {"-5", 0, 0}, {"7", 0, 2}, {"7", 7, 1}, {"1", 1, 1},
                      {"0", 7, 0}, {"2", 9, 1}, {"2", -1, 1}};
  for (const ROW& r : rows) {
    // The value is set before the locale changes, so the cap has to be worked out when the level
    // is read.
    var->Set(r.value, true, false, false);
    g_localeIndex = r.locale;
    EXPECT_EQ(GetViolenceLevel(), r.level) << r.value << " under locale " << r.locale;
  }
}

// ---- guild tabard ---------------------------------------------------------------------------------
std::vector<std::pair<uint32_t, int>> s_arrived;
void Arrived(uint32_t guildId, int success) { s_arrived.emplace_back(guildId, success); }

std::vector<uint32_t> s_queries;   // guild ids the cache asked the server for
void RecordQuery(CDataStore* msg) {
  uint32_t id = 0, guild = 0;
  // The message starts with its id, which has to be read off before the guild.
  msg->Get(id).Get(guild);
  if (id == CMSG_GUILD_QUERY)
    s_queries.push_back(guild);
}
// The tests pass answers straight to the cache's handler, so registering and clearing handlers can
// do nothing.
void NoSet(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
constexpr DBCACHESERVICES s_services = {RecordQuery, NoSet, NoClear};

class GuildTabardTest : public testing::Test {
protected:
  void SetUp() override {
    DBCacheSetServices(&s_services);
    g_guildInfoCache.Clear(), s_arrived.clear(), s_queries.clear();
  }
  void TearDown() override {
    g_guildInfoCache.Clear();
    DBCacheSetServices(nullptr);
  }
  static std::vector<int32_t> Info(uint32_t guild, GUILDTABARDCALLBACK callback, int* result) {
    // Preset to 9, so an expected -1 proves that a miss writes all five outputs.
    int32_t v[5] = {9, 9, 9, 9, 9};
    *result      = GuildGetTabardInfo(guild, callback, &v[0], &v[1], &v[2], &v[3], &v[4]);
    return std::vector<int32_t>(v, v + 5);
  }
  // The server's answer (85) through the cache's own handler.
  static void Answer(uint32_t guild, const std::string& name, const std::array<int32_t, 5>& tabard) {
    EXPECT_EQ(cachetest::Handle(SMSG_GUILD_QUERY_RESPONSE, testpeer::GuildBytes(guild, name, tabard)), 1);
  }
};

TEST_F(GuildTabardTest, AnUncachedGuildCallsBackLater) {
  int result;
  EXPECT_EQ(Info(7, Arrived, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(result, 0);
  // The second request joins the first: it sends no new query but gets its own callback when the
  // answer comes.
  EXPECT_EQ(Info(7, Arrived, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(s_queries, std::vector<uint32_t>{7}) << "one query for the guild";
  EXPECT_TRUE(s_arrived.empty());
  Answer(7, "Knights", {1, 2, 3, 4, 5});
  EXPECT_EQ(s_arrived, (std::vector<std::pair<uint32_t, int>>{{7, 1}, {7, 1}}));
  EXPECT_EQ(Info(7, nullptr, &result), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(result, 1);
}

TEST_F(GuildTabardTest, AnUnknownGuildCallsBackWithoutSuccess) {
  int result;
  Info(9, Arrived, &result);
  Answer(9, "", {1, 1, 1, 1, 1});   // an empty name: the server has no such guild
  EXPECT_EQ(s_arrived, (std::vector<std::pair<uint32_t, int>>{{9, 0}}));
  EXPECT_EQ(Info(9, nullptr, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(s_queries, std::vector<uint32_t>{9}) << "without a callback nothing is asked";
}

TEST_F(GuildTabardTest, OneUnchosenValueMeansNoTabard) {
  Answer(8, "Knights", {3, 2, 1, -1, 4});
  int result;
  // A single -1 withholds the whole tabard: the four chosen values come back as -1 as well, and
  // the result is 0 although the guild is cached.
  EXPECT_EQ(Info(8, Arrived, &result), std::vector<int32_t>(5, -1));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(s_queries.empty()) << "a cached record is not asked for again";
  EXPECT_EQ(GuildGetTabardInfo(8, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << "outputs may be null";
  EXPECT_EQ(GuildGetTabardCreationCost(), 100000u);
}

}  // namespace
