/*
 * Converts between copper and coin counts through one table of coin values. LootInitialize must
 * run first, since the value lookup, the split and the combine check its flag; the coin names need
 * no set-up.
 */
#include "Game/Loot.h"

#include "YErr.h"

namespace {

bool     s_lootInitialized = false;
uint32_t s_values[MAX_CURRENCY_TYPES];

}  // namespace

void LootInitialize() {
  s_values[0] = 1;
  for (int32_t i = 1; i < MAX_CURRENCY_TYPES; ++i)
    s_values[i] = s_values[i - 1] * 100;
  s_lootInitialized = true;
}

void LootShutdown() { s_lootInitialized = false; }

uint32_t LootGetDenominationValue(int32_t denomination) {
  YPARAMCHECK(s_lootInitialized, "s_lootInitialized");
  YPARAMCHECK(denomination >= 0 && denomination < MAX_CURRENCY_TYPES,
              "denomination >= 0 && denomination < MAX_CURRENCY_TYPES");
  return s_values[denomination];
}

const char* LootCoinName(int32_t denomination) {
  static const char* const s_names[MAX_CURRENCY_TYPES] = {"COPPER", "SILVER", "GOLD"};
  if (denomination < 0 || denomination >= MAX_CURRENCY_TYPES)
    return "ERROR_CAPS";
  return s_names[denomination];
}

void LootSplitMoney(uint32_t copper, uint32_t coins[MAX_CURRENCY_TYPES]) {
  YPARAMCHECK(s_lootInitialized, "s_lootInitialized");
  YPARAMCHECK(coins, "coins");
  // Goes from the largest coin down and passes on the remainder: 12345 copper gives 1 gold, the
  // 2345 left gives 23 silver, and 45 stays as copper.
  for (int32_t d = MAX_CURRENCY_TYPES - 1; d > 0; --d) {
    uint32_t v = s_values[d];
    coins[d]   = copper / v;
    copper    %= v;
  }
  coins[0] = copper;
}

uint32_t LootCombineMoney(const uint32_t coins[MAX_CURRENCY_TYPES]) {
  YPARAMCHECK(s_lootInitialized, "s_lootInitialized");
  YPARAMCHECK(coins, "coins");
  // Unsigned 32-bit sum: counts made by LootSplitMoney always fit, larger ones wrap.
  uint32_t copper = 0;
  for (int32_t d = 0; d < MAX_CURRENCY_TYPES; ++d)
    copper += coins[d] * s_values[d];
  return copper;
}
