// What the vendor and trade windows ask of the active player, its items, the trade object and the
// spell caster, answered for them; installed with the other interface hooks at start-up.
#include "Client/ClientContext.h"

#include "Game/GameClient/Trade.h"
#include "Magic/MagicClient/SpellTargeting.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/FriendList.h"
#include "Ui/TradeWindowHooks.h"

namespace {

constexpr uint32_t UF_COINAGE         = 49;
constexpr uint32_t ITEM_FLAG_BOUND    = 0x10000;   // ITEM_FIELD_FLAGS: soulbound
// Answered in place of a bag's slot for the player's own list, and also when there is no active
// player.
constexpr uint32_t OWN_LIST_BAG_INDEX = 255;

// Looks the player up anew on each call and may give null, so the entries below test the result
// before they use it.
CGPlayer_C* Player() { return CGPlayer_C::GetActivePtr(); }

CGItem_C* AsItem(CGObject_C* object) {
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

// Matched to the members of TRADEWINDOWHOOKS by position, so an entry added or moved in the struct
// must be added or moved here at the same place.
const TRADEWINDOWHOOKS s_hooks = {
    [] { CGPlayer_C* player = Player(); return player ? player->UnitWord(UF_COINAGE) : 0u; },
    [](const ItemStats_C* record) {
      CGPlayer_C* player = Player();
      uint32_t    error  = 0;
      // Without a player the item counts as usable. The error code is required by the call but is
      // not passed on to the window.
      return !player || player->CanUseItem(record, &error) ? 1 : 0;
    },
    [](uint64_t vendor, uint64_t item, uint32_t count) {
      // SellItem takes the count first, unlike the hook, whose count comes last.
      if (CGPlayer_C* player = Player())
        player->SellItem(count, vendor, item);
    },
    [](uint64_t vendor, uint32_t entry, uint32_t count) {
      if (CGPlayer_C* player = Player())
        player->BuyItem(vendor, entry, count, 1);
    },
    [](uint64_t container) {
      CGPlayer_C* player = Player();
      // A container GUID equal to the player's own means the item lies in the player's own list
      // and not in a bag.
      if (!player || container == player->GetGUID())
        return OWN_LIST_BAG_INDEX;
      return player->FindInventorySlot(container);
    },
    [](CGObject_C* object) { CGItem_C* item = AsItem(object); return item ? item->m_obj->entry : 0u; },
    [](CGObject_C* object) { CGItem_C* item = AsItem(object); return item ? item->m_data[ITEM_FIELD_STACK_COUNT] : 0u; },
    [](CGObject_C* object) {
      CGItem_C* item = AsItem(object);
      // The mask picks out one bit: flags 0x10001 answer 1, flags 0x00001 answer 0.
      return item && (item->m_data[ITEM_FIELD_FLAGS] & ITEM_FLAG_BOUND) ? 1 : 0;
    },
    [](CGObject_C* object) {
      CGItem_C* item = AsItem(object);
      // Only a container is asked for its bag. A plain item ends up with a null bag and answers 0,
      // as does a bag whose count is 0.
      CGBag*    bag  = item && item->IsA(TYPE_CONTAINER) ? item->GetBag() : nullptr;
      return bag && bag->CountItems(-1, 0) ? 1 : 0;
    },
    [](CGObject_C* object) -> const char* { CGItem_C* item = AsItem(object); return item ? item->GetInventoryIcon() : nullptr; },
    TradeGetTarget,
    [] { return TradeIsActive() ? 1 : 0; },
    [] { return TradeIsPendingSelf() ? 1 : 0; },
    [](uint32_t side) { return side ? TradeGetPartnerMoney() : TradeGetMoney(); },
    [](uint32_t side) {
      int32_t value = 0, slot = -1;
      // The value is fetched only because the call fills it in; the hook returns the slot, or -1
      // when there is none.
      return TradeGetItemSlot(side, &value, &slot) ? slot : -1;
    },
    [](uint32_t slot, TRADEPARTNERSLOT* out) {
      // Side 1 is the partner, as in the money entry above, where a non-zero side gives the
      // partner's money. A missing slot clears the output, so the caller does not see old
      // contents.
      const TRADESLOT* s = TradeGetSlot(1, slot);
      *out = s ? TRADEPARTNERSLOT{s->entry, s->displayId, s->stackCount, s->value} : TRADEPARTNERSLOT{};
      return s ? 1 : 0;
    },
    TradeSendBegin,
    TradeSendBusy,
    TradeSendIgnore,
    TradeSendAccept,
    TradeSendUnaccept,
    [](uint32_t bagSlot, uint32_t tradeSlot, uint64_t item, uint64_t container) {
      return TradeSendSetItem(bagSlot, tradeSlot, item, container) ? 1 : 0;
    },
    TradeSendClearItem,
    TradeSendAddMoney,
    TradeSendRemoveMoney,
    [](uint64_t guid) { return FriendList::IsIgnored(guid) ? 1 : 0; },
    InventoryResultToGameError,
    Spell_C_TargetTradeSlot,
};

}  // namespace

void ClientInstallTradeWindowHooks() { TradeWindowSetHooks(&s_hooks); }
