// The cursor contents and the item locks.
#include "Ui/CGGameUI.h"

#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundInterface.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGCursor.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrameHooks.h"
#include "YStr.h"
#include "FrameScript/FrameScript_Object.h"

#include <cinttypes>

namespace {

constexpr uint32_t ITEM_SOUND_PICKUP = 0;
constexpr uint32_t ITEM_SOUND_DROP   = 1;
constexpr uint32_t TYPEBIT_ITEM      = 0x02;
constexpr uint32_t TYPEBIT_CONTAINER = 0x04;
constexpr int32_t  EFFECT_ATTACK     = 78;
constexpr uint32_t PET_ACTION_MODE   = 6;
constexpr uint32_t PET_ACTION_ORDER  = 7;

// What the mouse cursor holds, at most one thing at a time. state says which of the other fields
// count: item, container, slot and count for an item, money for coins, spell for either kind of
// spell, value for a pet action, and value, displayId and extraId for a merchant or action bar
// item.
struct CURSORSTATE {
  int32_t  state;
  uint64_t item;
  uint64_t container;
  uint32_t slot;
  uint32_t count;
  uint32_t money;
  int32_t  spell = -1;
  uint32_t value;
  uint32_t displayId;
  uint32_t extraId;
  // Kept apart from state because an item shows the grid only when it has a use spell.
  bool     gridShown;
};

CURSORSTATE s_cursor;

const GAMEUIHOOKS& H() { return GameUIHooks(); }
CGObject_C* Object(uint64_t guid) { return guid ? H().ObjectPtr(guid) : nullptr; }
bool IsItem(CGObject_C* o) { return o && (H().ObjectTypeMask(o) & TYPEBIT_ITEM); }

// A zero GUID does nothing at all, while a GUID that resolves to no item still raises the event,
// with no lock changed.
void SetLocked(uint64_t guid, int locked) {
  if (!guid)
    return;
  if (CGObject_C* item = Object(guid); IsItem(item))
    H().ItemSetLocked(item, locked);
  CGScriptEvents::SignalEvent(GAMEUIEVENT_ITEM_LOCK_CHANGED);
}

bool MayPickUp() { return CGGameUI::GetPlayerControl() != 0; }

// Takes the state the grid was shown under, since that picks the pet bar or the action bar.
// ClearCursor must therefore call it with the old state.
void HideGrid(int32_t state) {
  if (!s_cursor.gridShown)
    return;
  if (state == CURSOR_PET_SPELL || state == CURSOR_PET_ACTION)
    CGPetInfo::SignalHideGrid();
  else
    CGActionBarFrame::HideGrid();
  s_cursor.gridShown = false;
}

// The spell's icon: the main-hand weapon's for the attack spell, else its icon table's texture.
const char* SpellIcon(int32_t spellId) {
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell)
    return nullptr;
  if (spell->m_Effect[0] == EFFECT_ATTACK)
    return CGActionBarFrame::GetAttackTexture();
  const SpellIconRec* icon = g_spellIconDB.GetRecord(spell->m_SpellIconID);
  // An empty file name counts as no icon, so callers need to test only for null.
  return icon && icon->m_TextureFilename && *icon->m_TextureFilename ? icon->m_TextureFilename : nullptr;
}

// The texture named by the localised "PET_%s_TEXTURE" of a pet mode or order token; an index past
// the token tables names none.
bool PetTexture(uint32_t kind, uint32_t index, char* texture, size_t size) {
  const char* token = kind == PET_ACTION_MODE ? CGPetInfo::GetModeToken(index) : CGPetInfo::GetOrdersToken(index);
  if (!token || !CGScriptEvents::IsActive())
    return false;
  char key[64];
  YStrPrintf(key, sizeof key, "PET_%s_TEXTURE", token);
  const char* text = FrameScript_GetText(key, -1, 0);
  // A missing text becomes an empty string, which the return below reports as no texture.
  YStrCopy(texture, text ? text : "", size);
  return *texture != 0;
}

// Last step of a spell or pet action pickup. The caller has already run ClearCursor and stored the
// spell or value; running ClearCursor after this would drop the new contents.
void HoldIcon(int32_t state, const char* icon, bool pet) {
  s_cursor.state = state;
  SoundInterfacePlayUISound("INTERFACESOUND_CURSORGRABOBJECT");
  WorldFrameHooks().CursorSetIcon(icon);
  if (pet)
    CGPetInfo::SignalShowGrid();
  else
    CGActionBarFrame::ShowGrid();
  s_cursor.gridShown = true;
}

}  // namespace

namespace CGGameUI {

int32_t  GetCursorState() { return s_cursor.state; }
uint32_t GetCursorMoney() { return s_cursor.money; }
uint64_t GetCursorItem()  { return s_cursor.state == CURSOR_ITEM ? s_cursor.item : 0; }
// -1 when no spell is held; 0 is not the empty value here.
int32_t  GetCursorSpell() { return s_cursor.spell; }
uint32_t GetCursorObject() { return s_cursor.value; }

void GetCursorItemInfo(uint64_t* itemGUID, uint64_t* containerGUID, uint32_t* slot) {
  *itemGUID      = s_cursor.item;
  *containerGUID = s_cursor.container;
  *slot          = s_cursor.slot;
}

void GetCursorObjectInfo(uint32_t* value, uint32_t* extraId) {
  *value   = s_cursor.value;
  *extraId = s_cursor.extraId;
}

// Empties the cursor, then holds the given item. A zero itemGUID stops after the emptying, and
// unlockPrevious false leaves the item held before locked.
void PickupItem(uint32_t slot, bool unlockPrevious, uint64_t itemGUID, uint64_t containerGUID, uint32_t count) {
  CGObject_C* player = Object(H().ActivePlayer());
  // Without control of the character, the pickup still goes ahead when this unit flag is set.
  if (!player || (!MayPickUp() && !(H().UnitFlags(player) & 0x100000)))
    return;
  ClearCursor(unlockPrevious);
  if (itemGUID) {
    s_cursor.slot      = slot;
    s_cursor.item      = itemGUID;
    s_cursor.container = containerGUID;
    s_cursor.count     = count;
    s_cursor.state     = CURSOR_ITEM;
    CGObject_C* item   = Object(itemGUID);
    WorldFrameHooks().CursorSetItem(item);
    // An item whose object can't be resolved is still held, but without grid or sound.
    if (item) {
      if (H().ItemHasUseSpell(item)) {
        CGActionBarFrame::ShowGrid();
        s_cursor.gridShown = true;
      }
      SoundInterfacePlayItemSound(ITEM_SOUND_PICKUP, item);
    }
  }
  // ClearCursor has already raised this event with the cursor empty; this one lets listeners see
  // the new item.
  CGScriptEvents::SignalEvent(GAMEUIEVENT_CURSOR_UPDATE);
}

void PickupMoney(uint32_t copper) {
  // Zero copper passes only while money is held, and then just puts that money down.
  if (!MayPickUp() || (!copper && s_cursor.state != CURSOR_MONEY))
    return;
  ClearCursor(true);
  if (!copper)
    return;
  s_cursor.money = copper;
  s_cursor.state = CURSOR_MONEY;
  SoundInterfacePlayUISound("LOOTWINDOWCOINSOUND");
  WorldFrameHooks().CursorSetMoneyIcon(copper);
  CGScriptEvents::SignalEvent(GAMEUIEVENT_UNIT_MONEY, "player");
}

void PickupSpell(uint32_t spellId, bool pet) {
  if (pet && !MayPickUp())
    return;
  char icon[260];
  const char* found = SpellIcon((int32_t)spellId);
  if (!found)
    return;
  // Finding and copying the icon comes before ClearCursor: a spell without an icon leaves the old
  // contents in place, and the copy does not depend on the source string while the cursor's events
  // run.
  YStrCopy(icon, found, sizeof icon);
  ClearCursor(true);
  s_cursor.spell = (int32_t)spellId;
  HoldIcon(pet ? CURSOR_PET_SPELL : CURSOR_SPELL, icon, pet);
}

void PickupPetAction(uint32_t action) {
  // The kind is in bits 24 to 29 and the index in the low 16, with the top two bits masked off.
  // For example 0xC7000002 gives kind 7 and index 2, so the texture comes from order token 2.
  uint32_t kind = (action >> 24) & 0x3F;
  if (!MayPickUp() || kind < 1 || kind > 7)
    return;
  char     icon[260];
  uint32_t index = action & 0xFFFF;
  if (kind == PET_ACTION_MODE || kind == PET_ACTION_ORDER) {
    if (!PetTexture(kind, index, icon, sizeof icon))
      return;
  } else {
    const char* found = SpellIcon((int32_t)index);
    if (!found)
      return;
    YStrCopy(icon, found, sizeof icon);
  }
  ClearCursor(true);
  // The whole packed action is kept, not just its index, so GetCursorObject returns it unchanged.
  s_cursor.value = action;
  HoldIcon(CURSOR_PET_ACTION, icon, true);
}

// state should be CURSOR_MERCHANT_ITEM or CURSOR_ACTIONBAR_ITEM, the two cases in which
// ClearCursor resets the fields stored here. A zero value only empties the cursor.
void PickupCursorObject(uint32_t value, uint32_t displayId, uint32_t extraId, int32_t state) {
  if (state != CURSOR_ACTIONBAR_ITEM && !MayPickUp())
    return;
  ClearCursor(true);
  if (!value)
    return;
  s_cursor.value     = value;
  s_cursor.displayId = displayId;
  s_cursor.extraId   = extraId;
  s_cursor.state     = state;
  if (state == CURSOR_ACTIONBAR_ITEM) {
    CGActionBarFrame::ShowGrid();
    s_cursor.gridShown = true;
  }
  WorldFrameHooks().CursorSetItemById(displayId);
  SoundInterfacePlayItemSoundById(ITEM_SOUND_PICKUP, displayId);
}

// Each pickup goes through here first, so the old contents are released before new ones are
// stored. unlock matters only for a held item.
void ClearCursor(bool unlock) {
  GameUITapCall("CGGameUI::ClearCursor");
  if (H().PlayerHasPendingItem())
    H().PlayerCancelPendingItem();
  int32_t state = s_cursor.state;
  switch (state) {
  case CURSOR_ITEM:
    // The unlock and the drop sound both need the GUID, so they come before it is zeroed.
    if (unlock)
      UnlockItem(s_cursor.item);
    if (CGObject_C* item = Object(s_cursor.item))
      SoundInterfacePlayItemSound(ITEM_SOUND_DROP, item);
    WorldFrameHooks().CursorClearIcon();
    s_cursor.item = s_cursor.container = 0;
    s_cursor.slot = 0;
    break;
  case CURSOR_MONEY:
    WorldFrameHooks().CursorClearMoney();
    // Zeroed before the event, so a listener asking GetCursorMoney already gets 0.
    s_cursor.money = 0;
    SoundInterfacePlayUISound("LOOTWINDOWCOINSOUND");
    CGScriptEvents::SignalEvent(GAMEUIEVENT_UNIT_MONEY, "player");
    break;
  case CURSOR_SPELL:
  case CURSOR_PET_SPELL:
    WorldFrameHooks().CursorClearIcon();
    s_cursor.spell = -1;
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORDROPOBJECT");
    break;
  case CURSOR_PET_ACTION:
    WorldFrameHooks().CursorClearIcon();
    s_cursor.value = 0;
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORDROPOBJECT");
    break;
  case CURSOR_MERCHANT_ITEM:
  case CURSOR_ACTIONBAR_ITEM:
    // The drop sound is chosen by displayId, so it has to play before the fields are reset.
    SoundInterfacePlayItemSoundById(ITEM_SOUND_DROP, s_cursor.displayId);
    WorldFrameHooks().CursorClearIcon();
    s_cursor.value = s_cursor.displayId = s_cursor.extraId = 0;
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORDROPOBJECT");
    break;
  default: break;
  }
  HideGrid(state);
  s_cursor.state = CURSOR_EMPTY;
  // Raised even if the cursor was already empty.
  CGScriptEvents::SignalEvent(GAMEUIEVENT_CURSOR_UPDATE);
}

void ClearSpellCursor() {
  if (s_cursor.state == CURSOR_SPELL || s_cursor.state == CURSOR_PET_SPELL)
    ClearCursor(true);
}

// The state is tested because ClearCursor leaves the old count in place.
uint32_t GetCursorItemCount() { return s_cursor.state == CURSOR_ITEM ? s_cursor.count : 0; }

// Deletes nothing itself; it only raises the confirmation event, and only for an item owned by the
// active player. With no item held the stored GUID is 0, so it returns at once.
void ConfirmDeleteCursorItem() {
  CGObject_C* item = Object(s_cursor.item);
  if (!item || H().ItemOwner(item) != H().ActivePlayer())
    return;
  const char* name = H().ItemName(item);
  // The name goes in as an argument, so a percent sign in it is not read as a format.
  if (name && CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(GAMEUIEVENT_DELETE_ITEM_CONFIRM, "%s", name);
}

void LockItem(uint64_t itemGUID) {
  GameUITapCall("CGGameUI::LockItem(0x%016" PRIX64 ")", itemGUID);
  SetLocked(itemGUID, 1);
}

void UnlockItem(uint64_t itemGUID) {
  GameUITapCall("CGGameUI::UnlockItem(0x%016" PRIX64 ")", itemGUID);
  SetLocked(itemGUID, 0);
}

// The player's own slots and the slots of each container among them; what a bag inside a bag
// holds keeps its lock.
void UnlockAllItems() {
  CGObject_C* player = Object(H().ActivePlayer());
  uint32_t    count  = player ? H().PlayerInventoryCount(player) : 0;
  for (uint32_t slot = 0; slot < count; ++slot) {
    CGObject_C* item = Object(H().PlayerInventoryGUID(player, slot));
    if (!IsItem(item))
      continue;
    // The hook is called directly rather than through UnlockItem, so the event is raised once at
    // the end instead of once per item.
    H().ItemSetLocked(item, 0);
    if (!(H().ObjectTypeMask(item) & TYPEBIT_CONTAINER))
      continue;
    uint32_t inside = H().ContainerSlotCount(item);
    for (uint32_t i = 0; i < inside; ++i)
      if (CGObject_C* held = Object(H().ContainerSlotGUID(item, i)); IsItem(held))
        H().ItemSetLocked(held, 0);
  }
  CGScriptEvents::SignalEvent(GAMEUIEVENT_ITEM_LOCK_CHANGED);
}

}  // namespace CGGameUI
