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

// Emptied by ItemIconCacheClear at world exit, and by the table's destructor at program exit.
typedef TYHashTable<INVENTORYART, HASHKEY_DWORD> CIconCache;

CIconCache& Cache() {
  static CIconCache cache;
  return cache;
}

const char* Store(uint32_t displayId, const char* name) {
  CIconCache& cache = Cache();
  if (INVENTORYART* node = cache.Find(displayId, HASHKEY_DWORD(displayId)))
    return node->m_name;
  INVENTORYART* node = cache.New(displayId, HASHKEY_DWORD(displayId));
  size_t bytes       = strlen(name) + 1;
  node->m_name       = static_cast<char*>(YMemAlloc(bytes, "INVENTORYART", 0, 0));
  memcpy(node->m_name, name, bytes);
  return node->m_name;
}

}  // namespace

const char* ItemGetInventoryIcon(uint32_t displayId) {
  if (INVENTORYART* node = Cache().Find(displayId, HASHKEY_DWORD(displayId)))
    return node->m_name;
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
  return Store(displayId, name);
}

void ItemIconCacheClear() { Cache().Clear(); }
