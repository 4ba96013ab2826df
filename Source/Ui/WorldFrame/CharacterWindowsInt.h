// Shared internals of the character windows (containers, bank, paper doll): the active player,
// items by GUID, raising an event with its call recorded, and the icon and link texts.
#pragma once

#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "YStr.h"

#include <cstdint>

namespace charwin {

constexpr uint32_t ICON_PATH_CHARS = 260;
constexpr uint32_t ITEM_LINK_CHARS = 1024;
constexpr uint32_t UNIT_FLAG_MAY_PICK_UP = 0x00100000;   // items move without control
constexpr uint32_t ITEM_CLASS_CONTAINER  = 1;
constexpr uint32_t ITEM_CLASS_QUIVER     = 11;

inline CGPlayer_C* Player() { return CGPlayer_C::GetActivePtr(); }

inline CGItem_C* ItemByGUID(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

inline uint32_t StackCount(const CGItem_C* item) {
  return item->m_item->words[ITEM_FIELD_STACK_COUNT - CGObjectData_Fields];
}
inline bool IsLocked(const CGItem_C* item) { return (item->m_itemFlags & ITEM_LOCKED) != 0; }

// The event with no argument, or with one number.
inline void Signal(uint32_t event) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u)", event);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}
inline void Signal(uint32_t event, int32_t number) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u, %d)", event, number);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%d", number);
}

// "<icon directory>\<icon><suffix>", the directory and its backslash left out when empty.
inline void IconPath(char* out, size_t size, const char* icon, const char* suffix = "") {
  const char* dir = ClientDBGetStringLookup(3);
  dir             = dir ? dir : "";
  YStrPrintf(out, size, "%s%s%s%s", dir, *dir ? "\\" : "", icon ? icon : "", suffix);
}

// The record's quality when it has an inventory type, else -1.
inline int32_t Quality(const CGItem_C* item) {
  const ItemStats_C* record = item->GetItemStats();
  return record && record->m_inventoryType != 0 ? record->m_quality : -1;
}

// Pushes the item's link; nothing without its record.
inline int PushItemLink(lua_State* L, const CGItem_C* item) {
  const ItemStats_C* record = item ? item->GetItemStats() : nullptr;
  if (!record)
    return 0;
  char link[ITEM_LINK_CHARS];
  YStrPrintf(link, sizeof link, "|Hitem:%d|h[%s]|h", (int)item->m_obj->entry, record->GetName() ? record->GetName() : "");
  lua_pushstring(L, link);
  return 1;
}

// Items move with control, or while the player's flags allow it.
inline bool MayMoveItems(CGPlayer_C* player) {
  return player && (CGGameUI::GetPlayerControl() || (player->GetUnitFlags() & UNIT_FLAG_MAY_PICK_UP));
}

}  // namespace charwin

// ---- the entry points the world frame's hooks answer with -----------------------------------------
void ContainerFrameOnItemChanged   (uint64_t itemGUID);
void ContainerFrameOnCooldownUpdate(uint64_t containerGUID);
void ContainerFrameOpenBag         (uint64_t containerGUID);
void BankFrameOpen                 (uint64_t bankerGUID);
void PaperDollOnInventoryItemChanged(uint64_t itemGUID);
void PaperDollUpdateSkills         ();
