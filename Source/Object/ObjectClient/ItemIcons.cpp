// The inventory icon cache: display id -> icon texture name, filled on first request.
#include "Object/ObjectClient/CGItem_C.h"

#include "DB/DBClient/ClientDB.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "YMem.h"
#include "YStr.h"
#include "stpl.h"

#include <cstring>

namespace {

constexpr char     ICON_FALLBACK[] = "INV_Misc_QuestionMark";
constexpr uint32_t ICON_PATH_CHARS = 260;

struct INVENTORYART : public TYHashObject<INVENTORYART, HASHKEY_DWORD> {
  char*             m_name = nullptr;   // own copy
                    ~INVENTORYART() { if (m_name) YMemFree(m_name, "INVENTORYART", 0, 0); }
};

// Emptied by ItemIconCacheClear at world exit and by its destructor at program exit. Its first
// node gives it room for a few hundred displays, so that the lookups of a bag window's icons
// walk chains of one; it grows by the table's rule from there.
constexpr uint32_t ICON_FIRST_SLOTS = 256;

class CIconCache : public TYHashTable<INVENTORYART, HASHKEY_DWORD> {
public:
                    ~CIconCache() override { Clear(); }
  INVENTORYART*     Add(uint32_t displayId) {
    if (SlotMask() < (int32_t)ICON_FIRST_SLOTS - 1)
      SetSlotCount(ICON_FIRST_SLOTS);
    return New(displayId, HASHKEY_DWORD(displayId));
  }
};

CIconCache s_cache;

CIconCache& Cache() { return s_cache; }

const char* Remember(uint32_t displayId, const char* name) {
  g_itemRecentIcons[displayId & (ITEM_RECENT_ICONS - 1)] = {displayId, name};
  return name;
}

const char* Store(uint32_t displayId, const char* name) {
  CIconCache& cache = Cache();
  if (INVENTORYART* node = cache.Find(displayId, HASHKEY_DWORD(displayId)))
    return node->m_name;
  INVENTORYART* node = cache.Add(displayId);
  size_t bytes       = strlen(name) + 1;
  node->m_name       = static_cast<char*>(YMemAlloc(bytes, "INVENTORYART", 0, 0));
  memcpy(node->m_name, name, bytes);
  return node->m_name;
}

}  // namespace

ITEMRECENTICON g_itemRecentIcons[ITEM_RECENT_ICONS];

// A display not among the recent ones: from the cache, else from its record.
const char* ItemLookUpInventoryIcon(uint32_t displayId) {
  if (INVENTORYART* node = Cache().Find(displayId, HASHKEY_DWORD(displayId)))
    return Remember(displayId, node->m_name);
  const ItemDisplayInfoRec* rec = g_itemDisplayInfoDB.GetRecord((int32_t)displayId);
  if (!rec || !rec->m_InventoryIcon || !rec->m_InventoryIcon[0]) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "NOINVENTORYICON|%d", (int32_t)displayId);
    return ICON_FALLBACK;
  }
  const char* name = rec->m_InventoryIcon;
  char        swapped[ICON_PATH_CHARS];
  if (TextureFileExtType(name) == TEXTURE_EXT_TGA) {
    TextureSwapFileExt(name, TEXTURE_EXT_TGA, swapped, sizeof swapped);
    name = swapped;
  }
  return Remember(displayId, Store(displayId, name));
}

void ItemIconCacheClear() {
  memset(g_itemRecentIcons, 0, sizeof g_itemRecentIcons);
  Cache().Clear();
}
