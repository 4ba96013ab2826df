// Owner: Source/Object/ObjectClient/PlayerActions_C.cpp
// The player's item actions and the soulstone check.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Standins/PlayerActionsStandinControl.h"
#include "Standins/Standins.h"

#include "Ui/CGGameUI.h"

#include <cinttypes>

// Records the player's item actions and lets tests choose the answer of CanUseItem through two
// globals. Apart from SetPendingItem, which also locks the item in the game UI, the actions have
// no effect beyond their record. Those that take an item read its GUID, so the item must not be
// null.
int      g_playerStandinCanUseItem = 1;
uint32_t g_playerStandinUseError   = 297;

int CGPlayer_C::CanUseItem(const ItemStats_C*, uint32_t* error) {
  StandinsRecord("CGPlayer_C::CanUseItem");
  // The error is written only on a refusal; after a nonzero answer the caller's variable keeps its
  // old value.
  if (!g_playerStandinCanUseItem)
    *error = g_playerStandinUseError;
  return g_playerStandinCanUseItem;
}

void CGPlayer_C::OpenItem(CGItem_C* item) { StandinsRecord("CGPlayer_C::OpenItem(0x%016" PRIX64 ")", item->GetGUID()); }
void CGPlayer_C::UnwrapGift(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::UnwrapGift(0x%016" PRIX64 ")", item->GetGUID());
}
void CGPlayer_C::SetPendingItem(CGItem_C* item) {
  StandinsRecord("CGPlayer_C::SetPendingItem(0x%016" PRIX64 ")", item->GetGUID());
  CGGameUI::LockItem(item->GetGUID());
}
void CGPlayer_C::UseCharterItem(uint64_t guid) { StandinsRecord("CGPlayer_C::UseCharterItem(0x%016" PRIX64 ")", guid); }
void CGPlayer_C::CheckSoulstone(const ItemStats_C*) { StandinsRecord("CGPlayer_C::CheckSoulstone"); }
int CGPlayer_C::DropCursorItem(const NQuillan::C3Vector&) {
  StandinsRecord("CGPlayer_C::DropCursorItem");
  return 0;
}
// Stays 0 even after SetPendingItem, which stores no item on the player.
int  CGPlayer_C::HasPendingItem()    { return 0; }
void CGPlayer_C::CancelPendingItem() { StandinsRecord("CGPlayer_C::CancelPendingItem"); }
// Declared for the player's notices (m79) until PlayerActions_C.cpp builds it: no error of its own.
bool CGPlayer_C::ShowWrongBagTypeError(uint32_t slot) {
  StandinsRecord("CGPlayer_C::ShowWrongBagTypeError(%u)", slot);
  return false;
}
