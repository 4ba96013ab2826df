// Loot: the coin denominations of money (copper, silver, gold), splitting an amount of copper into
// coins and joining coins back. Main thread.
#pragma once

#include <cstdint>

// ---- denominations -------------------------------------------------------------------------------
constexpr int32_t MAX_CURRENCY_TYPES = 3;   // 0 copper, 1 silver, 2 gold

// ---- life ----------------------------------------------------------------------------------------
// Builds the value table (1, 100, 10000); Shutdown only marks it unbuilt.
void        LootInitialize          ();
void        LootShutdown            ();

// ---- coins ---------------------------------------------------------------------------------------
uint32_t    LootGetDenominationValue(int32_t denomination);
// The name key ("COPPER", "SILVER", "GOLD"), "ERROR_CAPS" for any other value.
const char* LootCoinName            (int32_t denomination);
// coins[denomination] = the count of that coin in copper.
void        LootSplitMoney          (uint32_t copper, uint32_t coins[MAX_CURRENCY_TYPES]);
uint32_t    LootCombineMoney        (const uint32_t coins[MAX_CURRENCY_TYPES]);
