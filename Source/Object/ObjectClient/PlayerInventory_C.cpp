// The local player's actions on its items and on NPCs: each checks a few local rules and sends
// one message; the server answers with field updates and the vendor, quest and trainer messages.
// Moving an unbound bind-on-equip item into the equipment waits for the player's confirmation
// (EQUIP_BIND_CONFIRM, AUTOEQUIP_BIND_CONFIRM) or for the item's record.
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript_Object.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "YErr.h"

#include <vector>

namespace {

// Each value goes out as the first field of a message, written by Begin before the body.
constexpr uint32_t MSG_UNDRESS             = 32;
constexpr uint32_t MSG_AUTOEQUIP_GROUND    = 249;
constexpr uint32_t MSG_AUTOSTORE_LOOT_ITEM = 251;
constexpr uint32_t MSG_AUTOSTORE_BAG_ITEM  = 252;
constexpr uint32_t MSG_AUTOEQUIP_ITEM      = 253;
constexpr uint32_t MSG_SWAP_INV_TO_BAG     = 254;
constexpr uint32_t MSG_SWAP_ITEM           = 255;
constexpr uint32_t MSG_SWAP_INV_ITEM       = 256;
constexpr uint32_t MSG_SPLIT_ITEM          = 257;
constexpr uint32_t MSG_PICKUP_ITEM         = 258;
constexpr uint32_t MSG_DROP_ITEM           = 259;
constexpr uint32_t MSG_INSPECT             = 263;
constexpr uint32_t MSG_REPOP               = 333;
constexpr uint32_t MSG_RESURRECT_RESPONSE  = 335;
constexpr uint32_t MSG_LOOT                = 336;
constexpr uint32_t MSG_LIST_INVENTORY      = 366;
constexpr uint32_t MSG_SELL_ITEM           = 368;
constexpr uint32_t MSG_BUY_ITEM            = 370;
constexpr uint32_t MSG_BUY_ITEM_IN_SLOT    = 371;
constexpr uint32_t MSG_QUESTGIVER_HELLO    = 384;
constexpr uint32_t MSG_TRAINER_LIST        = 418;
constexpr uint32_t MSG_BINDER_ACTIVATE     = 423;
constexpr uint32_t MSG_BANKER_ACTIVATE     = 425;
constexpr uint32_t MSG_PETITION_SHOWLIST   = 429;
constexpr uint32_t MSG_SAVE_GUILD_EMBLEM   = 482;
constexpr uint32_t MSG_TABARDVENDOR_ACTIVATE = 483;

// Both events carry the index of the waiting record as their one argument; the answer comes back
// through ConfirmPendingEquip with that same index.
constexpr uint32_t EVENT_EQUIP_BIND_CONFIRM     = 269;
constexpr uint32_t EVENT_AUTOEQUIP_BIND_CONFIRM = 270;

constexpr uint32_t GERR_GUILDEMBLEM_INVALID_TABARD_COLORS = 271;
constexpr uint32_t GERR_GUILDEMBLEM_NOGUILD               = 272;
constexpr uint32_t GERR_GUILDEMBLEM_COLORSPRESENT         = 273;
constexpr uint32_t GERR_GUILDEMBLEM_NOTGUILDMASTER        = 274;
constexpr uint32_t GERR_NOT_ENOUGH_MONEY                  = 32;
constexpr uint32_t GERR_DEATHBINDALREADYBOUND             = 283;

constexpr uint32_t ITEM_BONDING_ON_EQUIP   = 2;
constexpr uint32_t ITEM_FIELD_FLAG_BOUND   = 0x1;
// An item's word array starts after the fields shared by all objects, so the shared fields' end is
// subtracted from the field number before it can index m_item->words.
constexpr uint32_t ITEM_WORD_STACK_COUNT   = ITEM_FIELD_STACK_COUNT - CGObjectData_Fields;
constexpr uint32_t ITEM_WORD_FLAGS         = ITEM_FIELD_FLAGS - CGObjectData_Fields;
constexpr uint32_t UF_COINAGE              = 49;
constexpr uint32_t TABARD_DESIGN_COST      = 100000;   // copper
// One of these bits set in the player's movement flags is enough to stop RequestLoot.
constexpr uint32_t LOOT_BLOCKING_MOVEFLAGS = 0x40FF;
// Serves both as "no record" from AddPendingEquip and as the unused slot number in freed and
// auto-equip records.
constexpr uint32_t NO_SLOT                 = 0xFFFFFFFF;
constexpr uint32_t QUEST_LOG_ENTRIES       = 16;
constexpr uint32_t QUEST_LOG_ENTRY_WORDS   = 6;
// Confirmations are answered by the player one at a time; more than this waiting is a fault.
constexpr size_t   MAX_PENDING_EQUIPS      = 64;

// The tabard's five design values must each lie below these.
constexpr int32_t  s_tabardLimits[5] = {42, 4, 2, 4, 19};

// One move into or out of the equipment that waits for the player (ITEMSWAP). A record whose
// source is 0 is free; an auto-equip has no destination.
struct ITEMSWAP {
  // GUID of the container the cursor's item came from; the player's own GUID stands for its
  // inventory.
  uint64_t          source;
  uint64_t          destination;
  uint32_t          cursorSlot;
  // Slot in the destination; NO_SLOT for an auto-equip, which names no destination.
  uint32_t          slotB;
  // Entry of the item that would go into the equipment. In a swap this can be the item at the
  // destination, and OnSwapRecordArrived finds its records by it.
  uint32_t          itemEntry;
};
// A record's index is handed out with the confirm event, so records are freed in place and never
// erased singly: erasing one would shift the later ones and send an answer to the wrong move.
std::vector<ITEMSWAP>& PendingEquips() {
  static std::vector<ITEMSWAP> s_pending;
  return s_pending;
}

// The record's index, NO_SLOT when the list is full.
uint32_t AddPendingEquip(const ITEMSWAP& swap) {
  std::vector<ITEMSWAP>& list = PendingEquips();
  // The first free record is used again before the list grows: with three records and the second
  // one free, the new move gets index 1.
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].source) {
      list[i] = swap;
      return (uint32_t)i;
    }
  // Reached only when no record is free, so the size here equals the number of moves waiting.
  if (list.size() >= MAX_PENDING_EQUIPS) {
    PlayerWarn("EQUIPCONFIRMFULL|%u", swap.itemEntry);
    return NO_SLOT;
  }
  list.push_back(swap);
  return (uint32_t)(list.size() - 1);
}

// Copies the record out and frees its place, leaving the list's size unchanged. The index is not
// checked here; callers must pass one that lies in the list.
ITEMSWAP TakePendingEquip(uint32_t index) {
  ITEMSWAP swap          = PendingEquips()[index];
  PendingEquips()[index] = ITEMSWAP{0, 0, NO_SLOT, NO_SLOT, 0};
  return swap;
}

// Null when the container is 0, is not known to the object manager or has no bag. The player
// itself counts as a container here.
CGItem_C* ContainerItem(uint64_t container, uint32_t slot) {
  CGObject_C* object = container ? ClntObjMgrGetObjectPtr(container) : nullptr;
  CGBag*      bag    = object ? object->GetBag() : nullptr;
  return bag ? PlayerItemByGUID(bag->SlotGUID(slot)) : nullptr;
}

bool IsBound(const CGItem_C* item) { return item->m_item->words[ITEM_WORD_FLAGS] & ITEM_FIELD_FLAG_BOUND; }

// Looks the item up by its place, so it unlocks whatever lies there now; an empty slot is left
// alone.
void UnlockSlotItem(uint64_t container, uint32_t slot) {
  if (CGItem_C* item = ContainerItem(container, slot))
    CGGameUI::UnlockItem(item->GetGUID());
}

// The cursor's item went with the message; it stays locked until the server moves it.
void EmptyCursor() { CGGameUI::PickupItem(0, false, 0, 0, 0); }

// Returns the message it was given so that the body's Put calls can be chained; PlayerSend must
// follow once the last field is in.
QDataStore& Begin(QDataStore& msg, uint32_t id) {
  msg.Put(id);
  return msg;
}

void SendGUID(uint32_t id, uint64_t guid) {
  QDataStore msg;
  Begin(msg, id).Put(guid);
  PlayerSend(msg);
}

void SignalConfirm(uint32_t event, uint32_t index) { FrameScript_SignalEventArgs(event, "%d", (int)index); }

// Whether equipping the item needs the player's word first: its record says it binds when equipped
// and the player may use it.
bool NeedsBindConfirm(CGPlayer_C* player, const ItemStats_C* record) {
  // The reason CanUseItem gives is dropped. An item the player may not use yields false, so its
  // move is sent without a question and the server decides.
  uint32_t error = 0;
  return record->m_bonding == (int32_t)ITEM_BONDING_ON_EQUIP && player->CanUseItem(record, &error);
}

// The swap records of the entry run again unconfirmed, now that its record is in; a record the
// server does not know leaves its items unlocked and the move undone.
void OnSwapRecordArrived(uint32_t entry, const uint64_t*, void*, bool found) {
  // Taken first: a confirmation run again may store a new record.
  std::vector<ITEMSWAP> waiting;
  // Auto-equip records have no destination and are passed over; they wait for the player's answer,
  // not for a record. Taking a record only clears it in place, so the index stays right during the
  // loop.
  for (uint32_t i = 0; i < PendingEquips().size(); ++i) {
    const ITEMSWAP& pending = PendingEquips()[i];
    if (pending.source && pending.itemEntry == entry && pending.destination)
      waiting.push_back(TakePendingEquip(i));
  }
  for (const ITEMSWAP& swap : waiting) {
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    if (!found || !player) {
      UnlockSlotItem(swap.source, swap.cursorSlot);
      UnlockSlotItem(swap.destination, swap.slotB);
      continue;
    }
    // SwapItem reads its item argument only when the source is 0, and these records have a source,
    // so an empty slot may pass 0. Run unconfirmed, the move can now store a new record and ask
    // the player.
    CGItem_C* item = ContainerItem(swap.source, swap.cursorSlot);
    player->SwapItem(item ? item->GetGUID() : 0, swap.source, swap.cursorSlot, swap.destination, swap.slotB, 0);
  }
}

// The auto-equip runs again when the cursor still holds the item whose record came.
void OnAutoEquipRecordArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  // The cursor may have changed while the record was on its way. AutoEquipItem works on whatever
  // the cursor holds, so without this comparison it could equip another item.
  if (found && player && guid && *guid && CGGameUI::GetCursorItem() == *guid)
    player->AutoEquipItem(0);
}

}  // namespace

// ---- shared with the message files ----------------------------------------------------------------------
void PlayerSend(CDataStore& msg) {
  // Closes the message for sending; nothing may be put into it afterwards, and callers must not
  // finalize it themselves.
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// 255 stands for the player's own inventory. Callers that must tell it from a container that was
// not found compare the GUID with the player's as well.
uint32_t PlayerBagIndex(CGPlayer_C* player, uint64_t container) {
  return container == player->GetGUID() ? 255u : player->FindInventorySlot(container);
}

// Reads a zero-terminated text into out, which must hold at least one byte. A text too long is cut
// but still read to its end, so the next field is read from the right place: with size 4, "abcdef"
// leaves "abc".
bool PlayerReadText(CDataStore* msg, char* out, uint32_t size) {
  uint32_t length = 0;
  for (;;) {
    uint8_t c = 0;
    msg->Get(c);
    // The body ended before the terminator: the part already stored is thrown away and the caller
    // gets an empty string.
    if (!msg->IsValid()) {
      out[0] = 0;
      return false;
    }
    if (!c)
      break;
    if (length + 1 < size)
      out[length++] = (char)c;
  }
  out[length] = 0;
  return true;
}

// Swapping with an empty list also gives its memory back, which clear() need not do. The waiting
// moves are dropped without unlocking their items, and their indices become invalid.
void PlayerForgetEquipConfirmations() { std::vector<ITEMSWAP>().swap(PendingEquips()); }
void PlayerSetBinder(uint64_t binder) { PlayerState().binder = binder; }

// ---- simple requests ---------------------------------------------------------------------------------
void CGPlayer_C::NotifyInspect(uint64_t target) {
  if (target)
    SendGUID(MSG_INSPECT, target);
}

void CGPlayer_C::ResurrectResponse(int accept) {
  PLAYERSTATE& state = PlayerState();
  // The stored offerer doubles as the sign that an offer is open. It is cleared after the answer,
  // so a second call sends nothing.
  if (!state.resurrectOfferer)
    return;
  QDataStore msg;
  // accept is reduced to 1 or 0 before the cast; a value such as 256 would otherwise be cut to 0
  // and read as a refusal.
  Begin(msg, MSG_RESURRECT_RESPONSE).Put(state.resurrectOfferer).Put((uint8_t)(accept ? 1 : 0));
  PlayerSend(msg);
  state.resurrectOfferer = 0;
}

void CGPlayer_C::RepopMe() {
  if (GetHealth() > 0)
    return;
  QDataStore msg;
  Begin(msg, MSG_REPOP);
  PlayerSend(msg);
}

void CGPlayer_C::Undress() {
  QDataStore msg;
  Begin(msg, MSG_UNDRESS);
  PlayerSend(msg);
}

// ---- NPC requests ------------------------------------------------------------------------------------
void CGPlayer_C::RequestLoot(uint64_t target) {
  CGUnit_C* unit = PlayerUnitByGUID(target);
  // A refusal here is silent. The null test must come first, as the later ones use the unit.
  if (!unit || !CanLootUnit(unit) || !unit->IsLootableCorpse(OsGetAsyncTimeMs()) ||
      (m_movement.m_moveFlags & LOOT_BLOCKING_MOVEFLAGS))
    return;
  // The loot already open is closed before the new request goes out.
  CGGameUI::CloseLoot(1, 0);
  SendGUID(MSG_LOOT, target);
  m_pendingLootGUID = target;
  SetBaseAnim(ANIM_STATE_LOOTBEGIN, 0);
}

// An item on the cursor is sold to the vendor instead of opening its list.
void CGPlayer_C::ListInventory(uint64_t vendor) {
  if (uint64_t item = CGGameUI::GetCursorItem()) {
    SellItem(0, vendor, item);
    EmptyCursor();
    return;
  }
  SendGUID(MSG_LIST_INVENTORY, vendor);
}

void CGPlayer_C::QuestGiverHello(uint64_t npc) { SendGUID(MSG_QUESTGIVER_HELLO, npc); }

void CGPlayer_C::RequestTrainerList(uint64_t trainer) {
  // The trainer is stored before the request is sent, and the frame is set to trainer 0 until the
  // answer fills it.
  PlayerState().trainer = trainer;
  CGClassTrainerFrame::SetTrainer(0, 0);
  SendGUID(MSG_TRAINER_LIST, trainer);
}

void CGPlayer_C::ActivateBinder(uint64_t npc) {
  // With no binder stored the field is 0; without the first test an npc of 0 would match it and
  // report a bind that does not exist.
  if (npc && npc == PlayerState().binder) {
    CGGameUI::DisplayError(GERR_DEATHBINDALREADYBOUND);
    return;
  }
  SendGUID(MSG_BINDER_ACTIVATE, npc);
}

void CGPlayer_C::ActivateBanker(uint64_t npc)         { SendGUID(MSG_BANKER_ACTIVATE, npc); }
void CGPlayer_C::ActivatePetitionVendor(uint64_t npc) { SendGUID(MSG_PETITION_SHOWLIST, npc); }

void CGPlayer_C::RequestTabardDesigner(uint64_t npc) {
  // Asking again for the designer already stored does nothing.
  if (npc && npc == PlayerState().tabardNPC)
    return;
  SendGUID(MSG_TABARDVENDOR_ACTIVATE, npc);
}

bool CGPlayer_C::HasQuestLogEntryFor(uint32_t entry) {
  // 0 would otherwise match a log entry whose word is 0.
  if (!entry)
    return false;
  // The value compared is the third word of each six-word entry: for i = 2 it lies 2 * 6 + 2 = 14
  // words past the log's first.
  for (uint32_t i = 0; i < QUEST_LOG_ENTRIES; ++i)
    if (PlayerWord(PF_QUEST_LOG_1_1 + i * QUEST_LOG_ENTRY_WORDS + 2) == entry)
      return true;
  return false;
}

// The checks run in a fixed order and the first to fail shows its error and ends the call: value
// ranges, guild record, existing design, rank, money.
void CGPlayer_C::SaveTabardDesign(int32_t emblemStyle, int32_t emblemColor, int32_t borderStyle, int32_t borderColor,
                                  int32_t background, uint64_t npc) {
  // The order must match s_tabardLimits, and it is also the order in which the values are sent.
  const int32_t values[5] = {emblemStyle, emblemColor, borderStyle, borderColor, background};
  // The limits are exclusive: an emblem style may be 0 to 41, a background 0 to 18.
  for (uint32_t i = 0; i < 5; ++i)
    if (values[i] < 0 || values[i] >= s_tabardLimits[i]) {
      CGGameUI::DisplayError(GERR_GUILDEMBLEM_INVALID_TABARD_COLORS);
      return;
    }
  // No callback is given, so a null record ends in the no-guild error at once instead of a later
  // retry.
  const GuildStats_C* guild = g_guildInfoCache.GetRecord((int32_t)PlayerWord(PF_GUILDID), nullptr, nullptr, nullptr);
  if (!guild) {
    CGGameUI::DisplayError(GERR_GUILDEMBLEM_NOGUILD);
    return;
  }
  // -1 marks a value not yet chosen; a single other value means the guild already has a design.
  if (guild->m_emblemStyle != -1 || guild->m_emblemColor != -1 || guild->m_borderStyle != -1 ||
      guild->m_borderColor != -1 || guild->m_background != -1) {
    CGGameUI::DisplayError(GERR_GUILDEMBLEM_COLORSPRESENT);
    return;
  }
  // Rank 0 is the guild master.
  if (PlayerWord(PF_GUILDRANK) != 0) {
    CGGameUI::DisplayError(GERR_GUILDEMBLEM_NOTGUILDMASTER);
    return;
  }
  // Exactly 100000 copper is enough.
  if (UnitWord(UF_COINAGE) < TABARD_DESIGN_COST) {
    CGGameUI::DisplayError(GERR_NOT_ENOUGH_MONEY);
    return;
  }
  QDataStore msg;
  Begin(msg, MSG_SAVE_GUILD_EMBLEM);
  for (int32_t v : values)
    msg.Put((uint32_t)v);
  msg.Put(npc);
  PlayerSend(msg);
}

// ---- vendor ------------------------------------------------------------------------------------------
void CGPlayer_C::SellItem(uint32_t count, uint64_t vendor, uint64_t item) {
  QDataStore msg;
  // The count travels as one byte, so only its low eight bits arrive: 256 would be sent as 0.
  Begin(msg, MSG_SELL_ITEM).Put(vendor).Put(item).Put((uint8_t)count);
  PlayerSend(msg);
}

void CGPlayer_C::BuyItem(uint64_t vendor, uint32_t item, uint32_t count, uint32_t value) {
  QDataStore msg;
  Begin(msg, MSG_BUY_ITEM).Put(vendor).Put(item).Put((uint8_t)count).Put((uint8_t)value);
  PlayerSend(msg);
}

void CGPlayer_C::BuyItemInSlot(uint32_t item, uint32_t count, uint64_t vendor, uint64_t bag, uint32_t slot) {
  QDataStore msg;
  // The bag goes out as its full GUID, not as the bag index the item-moving messages use, and the
  // slot comes before the count although the parameters are ordered otherwise.
  Begin(msg, MSG_BUY_ITEM_IN_SLOT).Put(vendor).Put(item).Put(bag).Put((uint8_t)slot).Put((uint8_t)count);
  PlayerSend(msg);
}

// ---- moving items ------------------------------------------------------------------------------------
// The item drops at the player's feet, wherever the world was clicked.
int CGPlayer_C::DropCursorItem(const NQuillan::C3Vector&) {
  CGPlayer_C* player = GetActivePtr();
  if (!player || !CGGameUI::GetCursorItem())
    return 0;
  uint64_t item = 0, container = 0;
  uint32_t slot = 0;
  // Must be read before ClearCursor, after which the cursor no longer tells where the item came
  // from.
  CGGameUI::GetCursorItemInfo(&item, &container, &slot);
  CGGameUI::ClearCursor(true);
  // An item that lies in no container cannot be dropped. The cursor has been cleared by then even
  // though 0 is returned.
  if (!PlayerItemByGUID(item) || !container)
    return 0;
  player->DropItem(container, slot);
  return 1;
}

void CGPlayer_C::DropItem(uint64_t container, uint32_t slot) {
  NQuillan::C3Vector position;
  GetPosition(&position);
  QDataStore msg;
  Begin(msg, MSG_DROP_ITEM).Put((uint8_t)PlayerBagIndex(this, container)).Put((uint8_t)slot);
  msg.Put(position.x).Put(position.y).Put(position.z);
  PlayerSend(msg);
}

void CGPlayer_C::SwapInvSlots(uint32_t slotA, uint32_t slotB) {
  if (slotA == slotB)
    return;
  QDataStore msg;
  // slotB is written first: SwapInvSlots(3, 20) sends 20, then 3.
  Begin(msg, MSG_SWAP_INV_ITEM).Put((uint8_t)slotB).Put((uint8_t)slotA);
  PlayerSend(msg);
}

// Moves the cursor's item to a slot, swapping with what lies there. A move that puts an unbound
// bind-on-equip item into the equipment is stored and left unsent until the item's record or the
// player's answer calls this again; confirmed skips that question.
void CGPlayer_C::SwapItem(uint64_t item, uint64_t source, uint32_t cursorSlot, uint64_t destination, uint32_t slotB,
                          int confirmed) {
  // Both slots are sent as single bytes. This also keeps out NO_SLOT, so an auto-equip record must
  // not be run through here.
  if (!YASSERTTEXT(cursorSlot <= 0xFF, "cursorSlot <= 0xff") || !YASSERTTEXT(slotB <= 0xFF, "slotB <= 0xff"))
    return;
  uint64_t self = GetGUID();
  // No source means the item lies in no container and must be named by its GUID; the item argument
  // is used only on this path.
  if (!source) {
    QDataStore msg;
    Begin(msg, MSG_PICKUP_ITEM).Put(item).Put((uint8_t)PlayerBagIndex(this, destination)).Put((uint8_t)slotB);
    PlayerSend(msg);
    EmptyCursor();
    return;
  }
  // The player's first NUM_EQUIP_SLOTS slots are the worn ones. When both ends or neither are
  // worn, nothing enters the equipment and no question is needed.
  bool sourceEquip      = source == self && cursorSlot < NUM_EQUIP_SLOTS;
  bool destinationEquip = destination == self && slotB < NUM_EQUIP_SLOTS;
  if (sourceEquip != destinationEquip) {
    // The item that would go into the equipment is the one on the other side.
    uint64_t    container = sourceEquip ? destination : source;
    // Dragging a worn item from slot 15 onto slot 3 of a bag makes the bag's item the one to be
    // equipped, so slot 3 is examined, not the item on the cursor.
    uint32_t    slot      = sourceEquip ? slotB : cursorSlot;
    CGObject_C* object    = container ? ClntObjMgrGetObjectPtr(container) : nullptr;
    if (!object || !object->GetBag())
      return;
    // Null when that slot is empty, as when a worn item is taken off into free space; the move
    // then goes straight on.
    CGItem_C* moving = ContainerItem(container, slot);
    if (moving && !IsBound(moving) && !confirmed) {
      ITEMSWAP           swap   = {source, destination, cursorSlot, slotB, moving->m_obj->entry};
      uint64_t           guid   = moving->GetGUID();
      const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)swap.itemEntry, &guid, OnSwapRecordArrived, nullptr);
      if (!record) {
        // The record is not here yet. OnSwapRecordArrived finds this stored move by its entry and
        // runs it again; if the list is full the move is dropped.
        AddPendingEquip(swap);
        return;
      }
      if (NeedsBindConfirm(this, record)) {
        // A full list gives no index to answer with, so no event is raised and the move ends here.
        uint32_t index = AddPendingEquip(swap);
        if (index != NO_SLOT)
          SignalConfirm(EVENT_EQUIP_BIND_CONFIRM, index);
        return;
      }
    }
  }
  QDataStore msg;
  // Both ends lie in the player's own inventory, so the shorter message without bag bytes is
  // enough.
  if (source == self && destination == self) {
    Begin(msg, MSG_SWAP_INV_ITEM).Put((uint8_t)cursorSlot).Put((uint8_t)slotB);
  } else {
    uint32_t destinationBag = PlayerBagIndex(this, destination);
    // 255 is right for the player itself; with another GUID it means the destination is not a bag
    // the player carries.
    if (destinationBag == 255 && destination != self)
      return;
    // The destination pair comes before the source pair: from slot 2 of a bag with index 20 to the
    // player's slot 25, the bytes are 255, 25, 20, 2.
    Begin(msg, MSG_SWAP_ITEM).Put((uint8_t)destinationBag).Put((uint8_t)slotB);
    msg.Put((uint8_t)PlayerBagIndex(this, source)).Put((uint8_t)cursorSlot);
  }
  PlayerSend(msg);
  EmptyCursor();
}

void CGPlayer_C::SplitItem(uint64_t source, uint32_t cursorSlot, uint64_t destination, uint32_t slotB,
                           uint32_t quantity) {
  // The quantity is sent as one byte, so 1 to 255 can be split off.
  if (!YASSERTTEXT(quantity > 0, "quantity > 0") || !YASSERTTEXT(quantity <= 0xFF, "quantity <= 0xff"))
    return;
  if (!source)
    return;
  QDataStore msg;
  // The source pair comes first here, the reverse of SwapItem's message.
  Begin(msg, MSG_SPLIT_ITEM).Put((uint8_t)PlayerBagIndex(this, source)).Put((uint8_t)cursorSlot);
  msg.Put((uint8_t)PlayerBagIndex(this, destination)).Put((uint8_t)slotB).Put((uint8_t)quantity);
  PlayerSend(msg);
}

void CGPlayer_C::SwapInvItemToBag(uint64_t source, uint32_t cursorSlot, uint64_t destinationBag) {
  if (!source)
    return;
  uint32_t destination = PlayerBagIndex(this, destinationBag);
  if (destination == 255 && destinationBag != GetGUID())
    return;
  QDataStore msg;
  // Only the destination bag is named, not a slot in it.
  Begin(msg, MSG_SWAP_INV_TO_BAG).Put((uint8_t)PlayerBagIndex(this, source)).Put((uint8_t)cursorSlot);
  msg.Put((uint8_t)destination);
  PlayerSend(msg);
}

// Equips whatever the cursor holds, taking item, container and slot from there. Callers with an
// item elsewhere must put it on the cursor first, as AutoEquipContainerItem does.
void CGPlayer_C::AutoEquipItem(int confirmed) {
  uint64_t item = 0, source = 0;
  uint32_t slot = 0;
  CGGameUI::GetCursorItemInfo(&item, &source, &slot);
  if (!item || !CGGameUI::GetCursorItem())
    return;
  // The item is already worn, so it is only put back and nothing is sent.
  if (source == GetGUID() && slot < NUM_EQUIP_SLOTS) {
    CGGameUI::ClearCursor(true);
    return;
  }
  // An item outside any container is named by its GUID and is sent without the bind question.
  if (!source) {
    SendGUID(MSG_AUTOEQUIP_GROUND, item);
    EmptyCursor();
    return;
  }
  CGItem_C* object = PlayerItemByGUID(item);
  if (!object)
    return;
  if (!IsBound(object) && !confirmed) {
    const ItemStats_C* record =
        g_itemStatsCache.GetRecord((int32_t)object->m_obj->entry, &item, OnAutoEquipRecordArrived, nullptr);
    // Unlike SwapItem, nothing is stored: the item stays on the cursor, and
    // OnAutoEquipRecordArrived goes on only if it is still there.
    if (!record)
      return;
    if (NeedsBindConfirm(this, record)) {
      // The destination of 0 marks the record as an auto-equip, which ConfirmPendingEquip and
      // OnSwapRecordArrived both rely on.
      uint32_t index = AddPendingEquip({source, 0, slot, NO_SLOT, object->m_obj->entry});
      if (index != NO_SLOT)
        SignalConfirm(EVENT_AUTOEQUIP_BIND_CONFIRM, index);
      return;
    }
  }
  QDataStore msg;
  Begin(msg, MSG_AUTOEQUIP_ITEM).Put((uint8_t)PlayerBagIndex(this, source)).Put((uint8_t)slot);
  PlayerSend(msg);
  EmptyCursor();
}

void CGPlayer_C::AutoEquipContainerItem(uint64_t container, uint32_t slot, int confirmed) {
  CGItem_C* item = ContainerItem(container, slot);
  if (!item)
    return;
  // AutoEquipItem reads its item from the cursor, so the item is picked up first, with the stack
  // count from its own fields.
  CGGameUI::PickupItem(slot, true, item->GetGUID(), container, item->m_item->words[ITEM_WORD_STACK_COUNT]);
  AutoEquipItem(confirmed);
}

void CGPlayer_C::AutostoreLootItem(uint32_t lootSlot) {
  QDataStore msg;
  Begin(msg, MSG_AUTOSTORE_LOOT_ITEM).Put((uint8_t)lootSlot);
  PlayerSend(msg);
}

void CGPlayer_C::AutostoreBagItem(uint64_t container, uint32_t slot, uint32_t target) {
  QDataStore msg;
  Begin(msg, MSG_AUTOSTORE_BAG_ITEM).Put((uint8_t)PlayerBagIndex(this, container)).Put((uint8_t)slot);
  // Sent as given, without PlayerBagIndex, so the caller must pass a value that is already a bag
  // index and not a GUID.
  msg.Put((uint8_t)target);
  PlayerSend(msg);
}

// ---- equip confirmations -------------------------------------------------------------------------------
void CGPlayer_C::ConfirmPendingEquip(uint32_t index, int accept) {
  // Ignores an index outside the list and a record already freed, so answering the same question
  // twice acts only once.
  if (index >= PendingEquips().size() || !PendingEquips()[index].source)
    return;
  // Freed before the move runs, so the move is done at most once and its place can be used again.
  ITEMSWAP    swap   = TakePendingEquip(index);
  CGPlayer_C* player = GetActivePtr();
  if (!accept || !player) {
    UnlockSlotItem(swap.source, swap.cursorSlot);
    if (swap.destination)
      UnlockSlotItem(swap.destination, swap.slotB);
    return;
  }
  // The item is looked up again by its place and put on the cursor; if the slot has become empty
  // meanwhile, nothing is sent. The 1 skips the question just answered.
  if (!swap.destination) {
    player->AutoEquipContainerItem(swap.source, swap.cursorSlot, 1);
    return;
  }
  CGItem_C* item = ContainerItem(swap.source, swap.cursorSlot);
  player->SwapItem(item ? item->GetGUID() : 0, swap.source, swap.cursorSlot, swap.destination, swap.slotB, 1);
}

uint32_t CGPlayer_C::PendingEquipCount() {
  // Counts the records in use, not the list's size: three records with one freed give 2.
  uint32_t n = 0;
  for (const ITEMSWAP& swap : PendingEquips())
    n += swap.source != 0;
  return n;
}
