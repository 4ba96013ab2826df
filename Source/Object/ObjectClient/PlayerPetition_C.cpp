// Petitions and guild charters: buying a charter at a registrar, offering a charter item, turning
// it in, and the registrar's offers, the petition shown for signing and the sign and turn-in
// results.
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/ItemStats.h"
#include "Object/Petition.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGPetitionInfo.h"
#include "Ui/CGScriptEvents.h"

#include <cstring>

namespace {

constexpr uint32_t CMSG_PETITION_BUY           = 431;
constexpr uint32_t CMSG_PETITION_SHOW_SIGNERS  = 432;
constexpr uint32_t CMSG_TURN_IN_PETITION       = 437;
constexpr uint32_t SMSG_PETITION_SHOWLIST      = 430;
constexpr uint32_t SMSG_PETITION_SHOW_SIGNERS  = 433;
constexpr uint32_t SMSG_PETITION_SIGN_RESULTS  = 435;
constexpr uint32_t SMSG_TURN_IN_PETITION_RESULTS = 438;

constexpr uint32_t ERR_NO_GUILD_CHARTER        = 111;
constexpr uint32_t ERR_PETITION_SIGNED         = 292;
constexpr uint32_t ERR_PETITION_ALREADY_SIGNED = 293;
constexpr uint32_t ERR_PETITION_IN_GUILD       = 294;
constexpr uint32_t ERR_PETITION_CREATOR        = 295;
constexpr uint32_t ERR_PETITION_NOT_ENOUGH_SIGNATURES = 296;

constexpr uint32_t EVENT_GUILD_REGISTRAR_CLOSED = 362;
constexpr uint32_t EVENT_PETITION_CLOSED        = 374;

// This many offers are kept; a message may announce up to 255, and those past the tenth are read
// and dropped.
constexpr uint32_t REGISTRAR_OFFERS            = 10;
constexpr uint32_t REGISTRAR_OFFER_BYTES       = GUILD_REGISTRAR_OFFER_VALUES * 4;
constexpr uint32_t REGISTRAR_OFFER_OPENS       = 0x1;   // fifth value of the first offer
// Both bits are needed, so the flags must be compared with the whole mask; a plain non-zero test
// would accept an NPC with just one of them.
constexpr uint32_t NPCFLAG_REGISTRAR           = NPCFLAG_TABARDDESIGNER | NPCFLAG_PETITIONER;
// One signer is an 8-byte GUID and a 4-byte value.
constexpr uint32_t SIGNER_BYTES                = 12;
// Both ends are included: 16 backpack slots and 4 bag slots.
constexpr uint32_t PACK_FIRST = 23, PACK_LAST = 38, BAG_FIRST = 19, BAG_LAST = 22;

// The offers of the last complete list. It is replaced as a whole, and slots the message did not
// fill become zero.
uint32_t s_offers[REGISTRAR_OFFERS][GUILD_REGISTRAR_OFFER_VALUES];

// A store that has already failed counts as having nothing left, and a position past the end does
// not wrap around.
uint32_t BytesLeft(CDataStore* msg) { return msg->IsValid() && msg->Tell() <= msg->Size() ? msg->Size() - msg->Tell() : 0; }

// The petition of a charter item (record flag 0x2000): the first enchantment value, when the
// item's own flags carry 0x2000 too.
int32_t CharterPetition(CGItem_C* item) {
  // Zero stands for no petition, so a null item, an ordinary item and a charter without the flag
  // in its own fields all look alike to the caller.
  if (!item || !item->HasFlags(ITEM_FLAG_CHARTER))
    return 0;
  const uint32_t* fields = item->GetFieldBlock();
  return (fields[ITEM_FIELD_FLAGS] & ITEM_FLAG_CHARTER) ? (int32_t)fields[ITEM_FIELD_ENCHANTMENT] : 0;
}

// The outcome steers the search in TurnInGuildCharter: go on to the next slot, send this item and
// stop, or stop until the record arrives.
enum CHARTERSEARCH { CHARTER_NOT_THIS, CHARTER_FOUND, CHARTER_WAIT };

// The search is run again once a missing petition record is in; a lost record ends it.
void OnCharterPetition(uint32_t, const uint64_t*, void*, bool found) {
  if (!found)
    return;
  // The player is fetched again because the answer can come after the one who asked is gone. The
  // search starts over from the first slot, so items moved in the meantime are found where they
  // are now.
  if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
    player->TurnInGuildCharter();
}

CHARTERSEARCH CheckCharter(CGItem_C* item) {
  int32_t petition = CharterPetition(item);
  if (!petition)
    return CHARTER_NOT_THIS;
  uint64_t guid = item->GetGUID();
  // One waiting search per petition: a second turn-in before the answer does not send twice.
  g_petitionCache.CancelCallback(petition, OnCharterPetition, nullptr);
  // Null means the record is not cached and OnCharterPetition is to be called when it comes. The
  // cancel above must stay before this call, or it would remove the very callback registered here.
  const CGPetition* record = g_petitionCache.GetRecord(petition, &guid, OnCharterPetition, nullptr);
  if (!record)
    return CHARTER_WAIT;
  // A cached petition that is not a guild charter does not end the search; the next slot is tried.
  return record->IsCharter() ? CHARTER_FOUND : CHARTER_NOT_THIS;
}

void SendTurnIn(uint64_t item) {
  CDataStore msg;
  msg.Put(CMSG_TURN_IN_PETITION).Put(item);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// ---- handlers ----------------------------------------------------------------------------------------
// The registrar's offers; the window opens on a registrar whose first offer allows it.
int OnPetitionShowList(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t registrar = 0;
  uint8_t  count     = 0;
  msg->Get(registrar).Get(count);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // The announced count is held against the real length before any offer is read.
  if ((uint64_t)count * REGISTRAR_OFFER_BYTES > BytesLeft(msg))
    return PlayerRefuseMessage(id, msg, "offers past the body");
  // The offers go into a local array first, so a refused body leaves s_offers as it was. It starts
  // zeroed, so a count of 0 leaves the opening bit of the first offer clear and no window opens.
  uint32_t offers[REGISTRAR_OFFERS][GUILD_REGISTRAR_OFFER_VALUES] = {};
  uint32_t skipped[GUILD_REGISTRAR_OFFER_VALUES];
  for (uint32_t i = 0; i < count; ++i)
    msg->GetArray(i < REGISTRAR_OFFERS ? offers[i] : skipped, GUILD_REGISTRAR_OFFER_VALUES);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  // Copied even when the registrar is not present as a unit; the window's conditions are tested
  // after it.
  memcpy(s_offers, offers, sizeof s_offers);
  CGUnit_C* unit = PlayerUnitByGUID(registrar);
  if (unit && (unit->GetNPCFlags() & NPCFLAG_REGISTRAR) == NPCFLAG_REGISTRAR && (s_offers[0][4] & REGISTRAR_OFFER_OPENS))
    CGGuildRegistrarFrame::Open(registrar, s_offers[0]);
  return 1;
}

// A petition offered for signing, with the signers so far; nothing from an ignored player.
int OnPetitionShowSigners(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t item = 0, offerer = 0;
  uint32_t petition = 0;
  uint8_t  count    = 0;
  msg->Get(item).Get(offerer).Get(petition).Get(count);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // The count is one byte, so the product is at most 255 * 12 = 3060 and 32 bits are enough.
  if ((uint32_t)count * SIGNER_BYTES > BytesLeft(msg))
    return PlayerRefuseMessage(id, msg, "signers past the body");
  // 255 is the largest value of the one-byte count, so the loop cannot leave the arrays. Entries
  // past the count are not set, and the count must go along with the arrays.
  uint64_t signers[255];
  uint32_t values[255];
  for (uint32_t i = 0; i < count; ++i)
    msg->Get(signers[i]).Get(values[i]);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // The test for an ignored player comes after the whole body is read, so a malformed message is
  // refused whoever offered it.
  if (!PlayerActiveOrDrop(msg) || PlayerIsIgnored(offerer))
    return 1;
  // The petition is set before its signers, which are passed without naming the petition they
  // belong to.
  CGPetitionInfo::SetPetition(petition, item);
  CGPetitionInfo::SetSigners(count, signers, values);
  return 1;
}

int OnPetitionSignResults(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t result = 0;
  int      answer = 1;
  if (!PlayerReadResult(id, msg, &result, &answer))
    return answer;
  // Only a successful signature closes the petition window; after a refusal it stays open with the
  // error shown.
  switch (result) {
    case 0:
      CGGameUI::DisplayError(ERR_PETITION_SIGNED);
      CGScriptEvents::SignalEvent(EVENT_PETITION_CLOSED);
      break;
    case 1: CGGameUI::DisplayError(ERR_PETITION_ALREADY_SIGNED); break;
    case 2: CGGameUI::DisplayError(ERR_PETITION_IN_GUILD); break;
    case 3: CGGameUI::DisplayError(ERR_PETITION_CREATOR); break;
    default: ConsoleWrite("Petition error", 0); break;
  }
  return 1;
}

int OnTurnInPetitionResults(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t result = 0;
  int      answer = 1;
  if (!PlayerReadResult(id, msg, &result, &answer))
    return answer;
  // Success shows no error and just closes the registrar's window. Results without a case, 1 and 3
  // among them, go to the console.
  switch (result) {
    case 0: CGScriptEvents::SignalEvent(EVENT_GUILD_REGISTRAR_CLOSED); break;
    case 2: CGGameUI::DisplayError(ERR_PETITION_IN_GUILD); break;
    case 4: CGGameUI::DisplayError(ERR_PETITION_NOT_ENOUGH_SIGNATURES); break;
    default: ConsoleWrite("Petition error", 0); break;
  }
  return 1;
}

constexpr PLAYERHANDLER s_rows[] = {
  {SMSG_PETITION_SHOWLIST, OnPetitionShowList},
  {SMSG_PETITION_SHOW_SIGNERS, OnPetitionShowSigners},
  {SMSG_PETITION_SIGN_RESULTS, OnPetitionSignResults},
  {SMSG_TURN_IN_PETITION_RESULTS, OnTurnInPetitionResults},
};

}  // namespace

PLAYERHANDLERS PlayerPetitionHandlers() { return PlayerHandlerTable(s_rows); }

// ---- requests ------------------------------------------------------------------------------------------
void CGPlayer_C::BuyGuildCharter(uint64_t registrar, const CGPetition& request) {
  CDataStore msg;
  msg.Put(CMSG_PETITION_BUY).Put(registrar);
  // The petition writes its own fields straight after the registrar's GUID, so the layout of the
  // rest of the message is decided by CGPetition::Write.
  request.Write(&msg);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void CGPlayer_C::UseCharterItem(uint64_t itemGUID) {
  if (!itemGUID)
    return;
  CDataStore msg;
  msg.Put(CMSG_PETITION_SHOW_SIGNERS).Put(itemGUID);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// The backpack first, then each bag in its slot order; a petition record not yet cached stops the
// search until it arrives.
void CGPlayer_C::TurnInGuildCharter() {
  for (uint32_t slot = PACK_FIRST; slot <= PACK_LAST; ++slot) {
    CGItem_C* item = SlotItem(slot);
    // Each return ends the whole search, so at most one charter is sent even when the player
    // carries several. A waiting record stops it too, which keeps the slot order: a later charter
    // is not sent ahead of an undecided one.
    switch (item ? CheckCharter(item) : CHARTER_NOT_THIS) {
      case CHARTER_FOUND: return SendTurnIn(item->GetGUID());
      case CHARTER_WAIT:  return;
      case CHARTER_NOT_THIS: break;
    }
  }
  for (uint32_t slot = BAG_FIRST; slot <= BAG_LAST; ++slot) {
    CGItem_C* container = SlotItem(slot);
    // An empty slot or an item that is no container gives a null bag and a count of 0, so the
    // inner loop is skipped.
    CGBag*    bag       = container && container->IsA(TYPE_CONTAINER) ? container->GetBag() : nullptr;
    uint32_t  count     = bag ? bag->SlotCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
      CGItem_C* item = PlayerItemByGUID(bag->SlotGUID(i));
      switch (item ? CheckCharter(item) : CHARTER_NOT_THIS) {
        case CHARTER_FOUND: return SendTurnIn(item->GetGUID());
        case CHARTER_WAIT:  return;
        case CHARTER_NOT_THIS: break;
      }
    }
  }
  // Reached only when every slot was looked at and none held a charter or a record still to come,
  // so the error is not shown while an answer is pending.
  CGGameUI::DisplayError(ERR_NO_GUILD_CHARTER);
}
