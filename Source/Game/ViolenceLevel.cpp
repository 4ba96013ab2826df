#include "Game/ViolenceLevel.h"

#include "Console/ConsoleVar.h"
#include "DB/QorClientDB.h"
#include "YStr.h"

namespace {

constexpr uint32_t VIOLENCE_CATEGORY = 5;
constexpr int32_t  VIOLENCE_DEFAULT  = 2;
// The highest level by locale index (enUS, koKR, jaJP, zhCN, zhTW, esES, frFR, deDE).
constexpr int32_t  kLocaleCaps[DB_NUM_LOCALES] = {2, 1, 1, 1, 1, 1, 1, 1};

}  // namespace

void ViolenceLevelInitialize() {
  char value[16];
  YStrPrintf(value, sizeof value, "%d", VIOLENCE_DEFAULT);
  CVarRegister("violenceLevel", "Sets the violence level of the game", 0, value, nullptr,
               VIOLENCE_CATEGORY, false, nullptr);
}

int32_t GetViolenceLevel() {
  // Looked up each time: the registry frees its variables when it is destroyed.
  CVar*   var   = CVarLookup("violenceLevel");
  int32_t level = var ? var->m_intValue : VIOLENCE_DEFAULT;
  // An index outside the locale list caps as the non-English locales do.
  int32_t cap   = g_localeIndex >= 0 && g_localeIndex < DB_NUM_LOCALES ? kLocaleCaps[g_localeIndex] : 1;
  if (level > cap)
    level = cap;
  return level < 0 ? 0 : level;
}
