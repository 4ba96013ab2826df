// Vendor, quest-giver and trainer messages: the NPC's wares, its quest dialog pages and service
// list, handed to the merchant, quest and trainer windows, and the quest progress notices. Each
// handler reads its body into locals and checks it before anything changes; lists longer than
// their room keep the room's worth and read the rest.
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Game/Loot.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGQuestFrame.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// ---- message ids and game errors ----------------------------------------------------------------------
constexpr uint32_t SMSG_LIST_INVENTORY        = 367;
constexpr uint32_t SMSG_SELL_ITEM             = 369;
constexpr uint32_t SMSG_BUY_ITEM              = 372;
constexpr uint32_t SMSG_BUY_FAILED            = 373;
constexpr uint32_t SMSG_QUESTGIVER_STATUS     = 383;
constexpr uint32_t SMSG_QUESTGIVER_QUEST_LIST = 385;
constexpr uint32_t SMSG_QUESTGIVER_QUEST_DETAILS = 388;
constexpr uint32_t SMSG_QUESTGIVER_REQUEST_ITEMS = 391;
constexpr uint32_t SMSG_QUESTGIVER_OFFER_REWARD  = 393;
constexpr uint32_t SMSG_QUESTGIVER_QUEST_INVALID = 395;
constexpr uint32_t SMSG_QUESTGIVER_QUEST_COMPLETE = 397;
constexpr uint32_t SMSG_QUESTGIVER_QUEST_FAILED  = 398;
constexpr uint32_t SMSG_QUESTLOG_FULL         = 401;
constexpr uint32_t SMSG_QUESTUPDATE_FAILED    = 402;
constexpr uint32_t SMSG_QUESTUPDATE_COMPLETE  = 403;
constexpr uint32_t SMSG_QUESTUPDATE_ADD_KILL  = 404;
constexpr uint32_t SMSG_QUESTUPDATE_ADD_ITEM  = 405;
constexpr uint32_t SMSG_QUEST_CONFIRM_ACCEPT  = 407;
constexpr uint32_t SMSG_TRAINER_LIST          = 419;
constexpr uint32_t SMSG_TRAINER_BUY_FAILED    = 422;

// These numbers go to CGGameUI::DisplayError. The name endings match the arguments passed at the
// call sites below: _S takes a string, _I an integer, _SII a string followed by two integers. A
// new call has to keep to that order.
constexpr uint32_t GERR_INV_FULL                 = 0;
constexpr uint32_t GERR_ITEM_MAX_COUNT           = 12;
constexpr uint32_t GERR_ITEM_NOT_FOUND           = 17;
constexpr uint32_t GERR_NOT_OWNER                = 22;
constexpr uint32_t GERR_VENDOR_NOT_INTERESTED    = 28;
constexpr uint32_t GERR_VENDOR_HATES_YOU         = 29;
constexpr uint32_t GERR_VENDOR_SOLD_OUT          = 30;
constexpr uint32_t GERR_VENDOR_TOO_FAR           = 31;
constexpr uint32_t GERR_NOT_ENOUGH_MONEY         = 32;
constexpr uint32_t GERR_QUEST_COMPLETE_S         = 124;
constexpr uint32_t GERR_QUEST_FAILED_S           = 125;
constexpr uint32_t GERR_QUEST_FAILED_BAG_FULL_S  = 126;
constexpr uint32_t GERR_QUEST_FAILED_MAX_COUNT_S = 127;
constexpr uint32_t GERR_QUEST_FAILED_LOW_LEVEL   = 128;
constexpr uint32_t GERR_QUEST_FAILED_MISSING_ITEMS = 129;
constexpr uint32_t GERR_QUEST_REWARD_EXP_I       = 130;
constexpr uint32_t GERR_QUEST_REWARD_ITEM_S      = 131;
constexpr uint32_t GERR_QUEST_REWARD_MONEY_S     = 132;
constexpr uint32_t GERR_QUEST_LOG_FULL           = 134;
constexpr uint32_t GERR_QUEST_OBJECTIVE_COMPLETE_S = 222;
constexpr uint32_t GERR_QUEST_UNKNOWN_COMPLETE   = 223;
constexpr uint32_t GERR_QUEST_ADD_KILL_SII       = 224;
constexpr uint32_t GERR_QUEST_ADD_FOUND_SII      = 225;
constexpr uint32_t GERR_QUEST_ADD_ITEM_SII       = 226;

// ---- sizes ----------------------------------------------------------------------------------------------
constexpr uint32_t VENDOR_ENTRY_BYTES   = 28;
// Up to 32 quests of a greeting are kept in the module state, but the dialog is given at most 8 of
// them.
constexpr uint32_t QUEST_GREETING_ROOM  = 32;
constexpr uint32_t QUEST_GREETING_SHOWN = 8;    // the quest dialog's room for titles
// Three uint32 words: item, count and display.
constexpr uint32_t QUEST_ITEM_BYTES     = 12;
// This also sizes the arrays of QUESTITEMS, so the reward and required rooms below may equal it
// but not exceed it.
constexpr uint32_t QUEST_CHOICE_ROOM    = 6;
constexpr uint32_t QUEST_REWARD_ROOM    = 4;
constexpr uint32_t QUEST_REQUIRED_ROOM  = 6;
constexpr uint32_t QUEST_TITLE_BYTES    = 64;
constexpr uint32_t QUEST_TEXT_BYTES     = 1024;
constexpr uint32_t QUEST_OBJECTIVE_BYTES = 512;
constexpr uint32_t EMOTE_BYTES          = 8;
// The quest log is 16 entries of 6 words in the player's fields, and the first word of an entry
// holds the quest id.
constexpr uint32_t QUEST_LOG_ENTRIES    = 16;
constexpr uint32_t QUEST_LOG_ENTRY_WORDS = 6;
constexpr uint32_t COIN_NAME_CHARS      = 32;
constexpr uint32_t COIN_TEXT_CHARS      = 64;

// ---- module state -----------------------------------------------------------------------------------------
struct NPCSTATE {
  // The merchant window is opened on this copy, whose storage outlives the handler that filled it.
  MERCHANTGOODS goods[MERCHANT_MAX_GOODS];
  uint64_t      questGiver;
  // The three quest arrays run in parallel: index i in each belongs to the same quest, in the
  // order the message listed them. An entry past the end of the last list is 0.
  uint32_t      questIds[QUEST_GREETING_ROOM];
  uint32_t      questStatus[QUEST_GREETING_ROOM];
  uint32_t      questIcons[QUEST_GREETING_ROOM];
  // Quest id of the last shared-quest offer, written once that message has been read whole.
  uint32_t      sharedQuest;
};
// The state is a function-local static, so it is built zeroed on the first call and lives until
// the program ends.
NPCSTATE& Npc() {
  static NPCSTATE s_state;
  return s_state;
}

// ---- reading ------------------------------------------------------------------------------------------------
uint32_t BytesLeft(CDataStore* msg) { return msg->IsValid() ? msg->Size() - msg->Tell() : 0; }

// A counted list of fixed-size entries must fit in what the body has left.
bool CountFits(CDataStore* msg, uint64_t count, uint32_t entryBytes) {
  // The count is 64 bits wide, so the product cannot wrap: 4294967295 entries of 12 bytes stay a
  // huge number instead of a small one that would pass. Validity is tested separately because
  // BytesLeft answers 0 for an invalid body, and a count of 0 would otherwise fit. Callers size
  // vectors from the count only after this check, which ties the allocation to the bytes really
  // present.
  return msg->IsValid() && count * entryBytes <= BytesLeft(msg);
}

// A handled body is read to its end, bytes past its fields included.
int Consumed(CDataStore* msg, int handled) {
  // A result of 0 is passed on with the read position left where it was; any other result moves it
  // to the end, so a handler may stop reading early.
  if (handled)
    msg->Seek(msg->Size());
  return handled;
}

// The active player, or the body skipped: the handler then answers 0.
CGPlayer_C* ActiveOrSkip(CDataStore* msg) {
  // The skip happens before any field is read, so without an active player no message state or
  // window changes.
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    msg->Seek(msg->Size());
  return player;
}

// One item list as parallel arrays, in the shape the quest window's setters take. It is zeroed on
// construction, so slots past the kept count read as 0.
struct QUESTITEMS {
  uint32_t count = 0;                     // kept
  uint32_t items[QUEST_CHOICE_ROOM] = {};
  uint32_t counts[QUEST_CHOICE_ROOM] = {};
  uint32_t displays[QUEST_CHOICE_ROOM] = {};
};

// A uint32 count and {item, count, display} entries, of which `room` are kept.
bool ReadQuestItems(CDataStore* msg, uint32_t room, QUESTITEMS* out) {
  // The room must not exceed QUEST_CHOICE_ROOM, since it is the sole bound on writes into the
  // arrays of out.
  uint32_t count = 0;
  msg->Get(count);
  if (!CountFits(msg, count, QUEST_ITEM_BYTES))
    return false;
  // The loop runs over the full count, not the room, because more fields follow the list in the
  // body. With 8 entries and a room of 6, entries 6 and 7 are read and dropped, and the next read
  // starts at the right place.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t item = 0, n = 0, display = 0;
    msg->Get(item).Get(n).Get(display);
    if (i < room) {
      out->items[i] = item, out->counts[i] = n, out->displays[i] = display;
      out->count = i + 1;
    }
  }
  if (count > room)
    PlayerWarn("QUESTITEMS|%u|%u", count, room);
  return msg->IsValid();
}

// A uint32 count and emote pairs, the emote first when emoteFirst is set.
bool ReadEmotes(CDataStore* msg, bool emoteFirst, std::vector<QUESTGIVEREMOTENODE>* out) {
  uint32_t count = 0;
  msg->Get(count);
  if (!CountFits(msg, count, EMOTE_BYTES))
    return false;
  // The count has just been checked against the body, so the vector holds no more nodes than there
  // are 8-byte pairs left to read.
  out->resize(count);
  for (QUESTGIVEREMOTENODE& node : *out) {
    // The two callers need different orders: the details page sends the emote before the delay,
    // the reward page the delay before the emote.
    if (emoteFirst)
      msg->Get(node.emote).Get(node.delay);
    else
      msg->Get(node.delay).Get(node.emote);
  }
  return msg->IsValid();
}

// The nodes belong to the calling handler, as a local or a vector, and are gone once it returns.
// When the GUID finds no unit the emotes are dropped and the dialog still goes ahead.
void PlayEmotes(uint64_t npc, const QUESTGIVEREMOTENODE* nodes, uint32_t count) {
  if (CGUnit_C* unit = PlayerUnitByGUID(npc))
    unit->SetEmoteQueue(nodes, count);
}

// No callback is given, so a record that is not there comes back as null and nothing in this code
// is called again for it. Handlers that want a later answer call GetRecord themselves with a
// callback.
const QuestCache* CachedQuest(uint32_t questId) {
  return g_questCache.GetRecord((int32_t)questId, nullptr, nullptr, nullptr);
}

// Null when the item has no record yet; the caller has to supply a text of its own.
const char* CachedItemName(uint32_t itemId) {
  const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)itemId, nullptr, nullptr, nullptr);
  return record ? record->GetName() : nullptr;
}

void UnknownQuest(uint32_t questId) { ConsolePrintf("Unkown questID (%d) in QuestUpdate", 0, (int)questId); }

// ---- vendor -------------------------------------------------------------------------------------------------
void MarkAvailable(uint64_t vendor, uint32_t merchantSlot, int32_t count) {
  // The stored goods carry no vendor of their own, so the callers first compare the message's
  // vendor with the last one listed. The stored copy and the window are updated together to keep
  // them in step.
  for (MERCHANTGOODS& entry : Npc().goods)
    if (entry.merchantSlot == merchantSlot)
      entry.available = count;
  CGMerchantFrame::UpdateAvailable(merchantSlot, count, vendor);
}

// Reads the whole list into a local array, then replaces the stored goods, remembers the vendor
// and opens the window. A refused message leaves the previous vendor's goods and GUID untouched.
int OnVendorList(CDataStore* msg) {
  uint64_t vendor = 0;
  uint8_t  count  = 0, reason = 0;
  msg->Get(vendor).Get(count);
  if (!CountFits(msg, count, VENDOR_ENTRY_BYTES))
    return PlayerRefuseMessage(SMSG_LIST_INVENTORY, msg, "vendor list past the body");
  // Zeroed so that the full-size copy further down also clears rows left from a longer, earlier
  // list.
  MERCHANTGOODS goods[MERCHANT_MAX_GOODS] = {};
  for (uint32_t i = 0; i < count; ++i) {
    MERCHANTGOODS e = {};
    msg->Get(e.merchantSlot).Get(e.itemId).Get(e.displayId).Get(e.available).Get(e.price).Get(e.unused)
        .Get(e.stackCount);
    if (i < MERCHANT_MAX_GOODS)
      goods[i] = e;
  }
  // The reason byte is present only when the list is empty. It has to be read before the validity
  // check so that a missing byte is refused too.
  if (!count)
    msg->Get(reason);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_LIST_INVENTORY, msg, "cut short");
  uint32_t kept = count < MERCHANT_MAX_GOODS ? count : MERCHANT_MAX_GOODS;
  if (count > MERCHANT_MAX_GOODS)
    PlayerWarn("VENDORLIST|%u|%u", (uint32_t)count, MERCHANT_MAX_GOODS);
  memcpy(Npc().goods, goods, sizeof goods);
  // Later stock changes and failed purchases are matched against this GUID, so it must change
  // together with the goods.
  PlayerSetLastVendor(vendor);
  static const char* const s_reasons[] = {"Vendor has no inventory", "I don't think he likes you very much",
                                          "You are too far away", "Vendor is dead", "You can't shop while dead."};
  // Reasons 0 to 4 have a console text; a larger one prints nothing.
  if (!count && reason < sizeof s_reasons / sizeof s_reasons[0])
    ConsoleWrite(s_reasons[reason], 0);
  // An empty list with reason 0 still opens an empty window. An empty list with another reason
  // does not open it, for example reason 2, which just prints that the player is too far away.
  if (count || !reason)
    CGMerchantFrame::Open(Npc().goods, kept, vendor);
  return 1;
}

int OnSellResult(CDataStore* msg) {
  uint64_t vendor = 0, item = 0;
  uint8_t  result = 0;
  msg->Get(vendor).Get(item).Get(result);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_SELL_ITEM, msg, "cut short");
  // Result 0 is a sale that went through: no error to show and no item to unlock here.
  if (!result)
    return 1;
  // Results start at 1, so the table is indexed by result minus one: result 2 picks
  // GERR_VENDOR_NOT_INTERESTED.
  static const uint32_t s_errors[] = {GERR_ITEM_NOT_FOUND, GERR_VENDOR_NOT_INTERESTED, GERR_VENDOR_HATES_YOU,
                                      GERR_NOT_OWNER};
  if (result <= 4)
    CGGameUI::DisplayError(s_errors[result - 1]);
  // The unlock does not depend on the error being known: a result above 4 shows no error but still
  // frees the item. A GUID of 0 names no item and is passed over.
  if (item)
    CGGameUI::UnlockItem(item);
  return 1;
}

int OnAvailableChanged(CDataStore* msg) {
  uint64_t vendor = 0;
  uint32_t merchantSlot = 0, available = 0;
  msg->Get(vendor).Get(merchantSlot).Get(available);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_BUY_ITEM, msg, "cut short");
  // A change for a vendor other than the last one listed would land on the wrong goods, since
  // slots are matched by number alone. It is ignored and still counts as handled.
  if (vendor == PlayerState().lastVendor)
    MarkAvailable(vendor, merchantSlot, (int32_t)available);
  return 1;
}

int OnBuyFailed(CDataStore* msg) {
  uint64_t vendor = 0;
  uint32_t merchantSlot = 0;
  uint8_t  count = 0, result = 0;
  msg->Get(vendor).Get(merchantSlot).Get(count).Get(result);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_BUY_FAILED, msg, "cut short");
  // Result 1 means the stock has run out, so the slot drops to 0 available. Result 7 shows the
  // same error but leaves the count alone.
  if (result == 1 && vendor == PlayerState().lastVendor)
    MarkAvailable(vendor, merchantSlot, 0);
  struct FAILURE {
    int32_t     error;   // -1: none
    const char* text;
  };
  // The row number is the result code, so rows may not be reordered or removed. The error goes to
  // the screen and the text to the console; row 6 has console text only.
  static const FAILURE s_failures[] = {
      {GERR_ITEM_NOT_FOUND, ""},                                        // 0
      {GERR_VENDOR_SOLD_OUT, "Sold out."},                              // 1
      {GERR_NOT_ENOUGH_MONEY, "Not enough money"},                      // 2
      {GERR_ITEM_NOT_FOUND, "Item creation failed."},                   // 3
      {GERR_VENDOR_HATES_YOU, "Merchant doesn't like you."},            // 4
      {GERR_VENDOR_TOO_FAR, "You are too far away."},                   // 5
      {-1, "Your inventory is full."},                                  // 6
      {GERR_VENDOR_SOLD_OUT, "Sold out."},                              // 7
      {GERR_ITEM_MAX_COUNT, "You already have the maximum number allowed."},   // 8
      {GERR_ITEM_NOT_FOUND, ""},                                        // 9
      {GERR_ITEM_NOT_FOUND, ""},                                        // 10
      {GERR_ITEM_NOT_FOUND, "Vendor error."},                           // 11
  };
  // Codes past the table, 12 and up, fall back to row 0: item not found, with an empty text.
  const FAILURE& failure = result < sizeof s_failures / sizeof s_failures[0] ? s_failures[result] : s_failures[0];
  if (failure.error >= 0)
    CGGameUI::DisplayError((uint32_t)failure.error);
  ConsolePrintf("Buy %d of %d failed: %s", 0, (int)count, (int)merchantSlot, failure.text);
  return 1;
}

int VendorDispatch(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  if (!ActiveOrSkip(msg))
    return 0;
  switch (msgId) {
  case SMSG_LIST_INVENTORY: return Consumed(msg, OnVendorList(msg));
  case SMSG_SELL_ITEM:      return Consumed(msg, OnSellResult(msg));
  case SMSG_BUY_ITEM:       return Consumed(msg, OnAvailableChanged(msg));
  // The default stands for SMSG_BUY_FAILED, the one other id that the table at the end routes
  // here. A further vendor id would need its own case.
  default:                  return Consumed(msg, OnBuyFailed(msg));
  }
}

// ---- quest giver: dialog pages ------------------------------------------------------------------------------
int OnQuestGiverStatus(CDataStore* msg) {
  uint64_t npc    = 0;
  uint32_t status = 0;
  msg->Get(npc).Get(status);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_STATUS, msg, "cut short");
  // Only units carry a quest-giver mark; another object is ignored.
  CGUnit_C* unit = PlayerUnitByGUID(npc);
  // A unit without the quest-giver flag is passed over as well. The message still counts as
  // handled, because an NPC that is not known here is no error in the body.
  if (unit && (unit->GetNPCFlags() & NPCFLAG_QUESTGIVER))
    unit->SetQuestGiverStatus(status);
  return 1;
}

// One quest as read, held apart from the module state so that a list cut short halfway leaves the
// previous greeting whole.
struct GREETINGQUEST {
  uint32_t questId, status, icon;
  char     title[QUEST_TITLE_BYTES];
};

// Reads the greeting, one emote and the quest list, then fills the module state and the dialog.
// Nothing is stored or shown until the last entry has been read and the body is still valid.
int OnQuestList(CDataStore* msg) {
  uint64_t            npc = 0;
  char                greeting[QUEST_TEXT_BYTES];
  QUESTGIVEREMOTENODE emote = {};
  uint8_t             count = 0;
  msg->Get(npc);
  if (!PlayerReadText(msg, greeting, sizeof greeting))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_LIST, msg, "greeting cut short");
  msg->Get(emote.delay).Get(emote.emote).Get(count);
  // Sized to the smaller of the count and 32, which is why the store below tests i against the
  // same limit.
  std::vector<GREETINGQUEST> quests(count < QUEST_GREETING_ROOM ? count : QUEST_GREETING_ROOM);
  for (uint32_t i = 0; i < count; ++i) {
    GREETINGQUEST q = {};
    msg->Get(q.questId).Get(q.status).Get(q.icon);
    if (!PlayerReadText(msg, q.title, sizeof q.title))
      return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_LIST, msg, "quest entry cut short");
    if (i < QUEST_GREETING_ROOM)
      quests[i] = q;
  }
  // This catches a body that ended in the emote or the count, where the loop had no entry to fail
  // on.
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_LIST, msg, "cut short");
  if (count > QUEST_GREETING_ROOM)
    PlayerWarn("QUESTGREETING|%u|%u", (uint32_t)count, QUEST_GREETING_ROOM);

  NPCSTATE& state = Npc();
  // The arrays are cleared first so that a shorter list does not leave quests of the previous NPC
  // behind it.
  memset(state.questIds, 0, sizeof state.questIds);
  memset(state.questStatus, 0, sizeof state.questStatus);
  memset(state.questIcons, 0, sizeof state.questIcons);
  state.questGiver = npc;
  // The first argument differs for each page: 0 greeting, 1 details, 2 required items, 3 reward.
  // The greeting belongs to no single quest, hence quest id 0.
  CGQuestFrame::SetDialogText(0, greeting, npc, 0);
  // Counts the titles given to the dialog, active and available together. With 10 quests, all 10
  // go into the state, the first 8 get a title, and the last two are stored without one.
  uint32_t shown = 0;
  for (uint32_t i = 0; i < quests.size(); ++i) {
    const GREETINGQUEST& q = quests[i];
    state.questIds[i] = q.questId, state.questStatus[i] = q.status, state.questIcons[i] = q.icon;
    // Status 3 and 4 put the quest among the active ones. Any other status makes it available, and
    // status 0 is then passed on as a flag of its own.
    bool active = q.status == 3 || q.status == 4;
    // The dialog holds 8 titles of either kind.
    if (shown >= QUEST_GREETING_SHOWN)
      continue;
    if (active)
      CGQuestFrame::AddActiveQuest(q.questId, q.title, q.icon);
    else
      CGQuestFrame::AddAvailableQuest(q.questId, q.title, q.icon, q.status == 0);
    ++shown;
  }
  PlayEmotes(npc, &emote, 1);
  CGQuestFrame::ShowGreeting();
  return 1;
}

// The body runs: texts, flag, choices, rewards, money, emotes. The window is touched only after
// the last of these has been read.
int OnQuestDetails(CDataStore* msg) {
  uint64_t npc = 0;
  uint32_t questId = 0, flag = 0, money = 0;
  char     title[QUEST_TITLE_BYTES], details[QUEST_TEXT_BYTES], objectives[QUEST_OBJECTIVE_BYTES];
  msg->Get(npc).Get(questId);
  if (!PlayerReadText(msg, title, sizeof title) || !PlayerReadText(msg, details, sizeof details) ||
      !PlayerReadText(msg, objectives, sizeof objectives))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_DETAILS, msg, "text cut short");
  msg->Get(flag);
  QUESTITEMS                       choices, rewards;
  std::vector<QUESTGIVEREMOTENODE> emotes;
  if (!ReadQuestItems(msg, QUEST_CHOICE_ROOM, &choices) || !ReadQuestItems(msg, QUEST_REWARD_ROOM, &rewards))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_DETAILS, msg, "item list past the body");
  msg->Get(money);
  // The emote list comes last and its reader checks validity, so this also covers the money read
  // just before it.
  if (!ReadEmotes(msg, true, &emotes))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_DETAILS, msg, "emote list past the body");
  PlayEmotes(npc, emotes.data(), (uint32_t)emotes.size());
  CGQuestFrame::SetDialogText(1, details, npc, questId);
  CGQuestFrame::SetObjectiveText(objectives);
  CGQuestFrame::SetRewards(title, choices.items, choices.displays, choices.counts, choices.count, rewards.items,
                           rewards.displays, rewards.counts, rewards.count, money, flag);
  return 1;
}

int OnRequestItems(CDataStore* msg) {
  uint64_t            npc = 0;
  uint32_t            questId = 0, money = 0, a = 0, b = 0, c = 0;
  QUESTGIVEREMOTENODE emote = {};
  char                title[QUEST_TITLE_BYTES], text[QUEST_TEXT_BYTES];
  msg->Get(npc).Get(questId);
  if (!PlayerReadText(msg, title, sizeof title) || !PlayerReadText(msg, text, sizeof text))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_REQUEST_ITEMS, msg, "text cut short");
  msg->Get(emote.delay).Get(emote.emote).Get(money);
  QUESTITEMS items;
  if (!ReadQuestItems(msg, QUEST_REQUIRED_ROOM, &items))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_REQUEST_ITEMS, msg, "item list past the body");
  // Three separate words follow the item list. The quest window is told the quest can be completed
  // only if all three are non-zero; with 1, 1 and 0 it is not.
  msg->Get(a).Get(b).Get(c);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_REQUEST_ITEMS, msg, "cut short");
  CGQuestFrame::SetDialogText(2, text, npc, questId);
  CGQuestFrame::SetProgress(title, items.items, items.counts, items.displays, items.count, a && b && c, money);
  PlayEmotes(npc, &emote, 1);
  return 1;
}

// Carries nearly the same fields as the details page in another order: the emotes come before the
// item lists, delay first, and the money is last. The money is therefore followed by a validity
// check of its own.
int OnOfferReward(CDataStore* msg) {
  uint64_t npc = 0;
  uint32_t questId = 0, flag = 0, money = 0;
  char     title[QUEST_TITLE_BYTES], text[QUEST_TEXT_BYTES];
  msg->Get(npc).Get(questId);
  if (!PlayerReadText(msg, title, sizeof title) || !PlayerReadText(msg, text, sizeof text))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_OFFER_REWARD, msg, "text cut short");
  msg->Get(flag);
  std::vector<QUESTGIVEREMOTENODE> emotes;
  QUESTITEMS                       choices, rewards;
  if (!ReadEmotes(msg, false, &emotes))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_OFFER_REWARD, msg, "emote list past the body");
  if (!ReadQuestItems(msg, QUEST_CHOICE_ROOM, &choices) || !ReadQuestItems(msg, QUEST_REWARD_ROOM, &rewards))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_OFFER_REWARD, msg, "item list past the body");
  msg->Get(money);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_OFFER_REWARD, msg, "cut short");
  PlayEmotes(npc, emotes.data(), (uint32_t)emotes.size());
  CGQuestFrame::SetDialogText(3, text, npc, questId);
  CGQuestFrame::SetRewards(title, choices.items, choices.displays, choices.counts, choices.count, rewards.items,
                           rewards.displays, rewards.counts, rewards.count, money, flag);
  return 1;
}

int OnQuestInvalid(CDataStore* msg) {
  uint32_t reason = 0;
  msg->Get(reason);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_INVALID, msg, "cut short");
  // Reasons 1 and 15 have an error line on screen; the rest share one console text. The dialog is
  // closed whatever the reason.
  if (reason == 1)
    CGGameUI::DisplayError(GERR_QUEST_FAILED_LOW_LEVEL);
  else if (reason == 15)
    CGGameUI::DisplayError(GERR_QUEST_FAILED_MISSING_ITEMS);
  else
    ConsoleWrite("Invalid quest!", 0);
  CGQuestFrame::Close();
  return 1;
}

// ---- quest giver: completion and failure ----------------------------------------------------------------------
// "1 SILVER, 50 COPPER": the non-zero coins, gold first, with their localised names.
void CoinText(uint32_t copper, char* out, uint32_t size) {
  // One amount per coin type, with the most valuable type at the highest index. The loop counts
  // down to put gold first, and its index is signed so that it can pass 0 and end.
  uint32_t coins[MAX_CURRENCY_TYPES] = {};
  LootSplitMoney(copper, coins);
  // An amount of 0 leaves an empty string, as no coin adds to it.
  out[0]        = 0;
  size_t length = 0;
  for (int32_t d = MAX_CURRENCY_TYPES - 1; d >= 0; --d) {
    if (!coins[d])
      continue;
    char name[COIN_NAME_CHARS];
    snprintf(name, sizeof name, "%s", FrameScript_GetText(LootCoinName(d), -1, 0));
    // Each piece is appended at length, with a comma before all but the first. For 1 silver and 50
    // copper, "1 SILVER" writes 8 characters and ", 50 COPPER" adds 11, so length ends at 19.
    int n = snprintf(out + length, size - length, "%s%u %s", length ? ", " : "", coins[d], name);
    // snprintf returns the length it wanted, so a value that reaches the remaining room means the
    // piece was cut. Stopping here keeps length below size, and the next subtraction cannot wrap.
    // The cut text stays terminated.
    if (n < 0 || (size_t)n >= size - length)
      break;
    length += (size_t)n;
  }
}

// Declared ahead because the callback and the function refer to each other.
void ShowRewardItem(uint32_t itemId);

// Runs when the item record arrives and starts the display again, this time with the record at
// hand. A record that was not found ends the matter without a line.
void OnRewardItemRecord(uint32_t itemId, const uint64_t*, void*, bool found) {
  if (found)
    ShowRewardItem(itemId);
}

void ShowRewardItem(uint32_t itemId) {
  // A cached item is shown at once; otherwise the callback shows it later, so reward lines may
  // appear after the dialog has closed.
  const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)itemId, nullptr, OnRewardItemRecord, nullptr);
  if (record)
    CGGameUI::DisplayError(GERR_QUEST_REWARD_ITEM_S, record->GetName());
}

// The quest's own line, and the quest givers' marks again for a quest whose word 1 is 0.
void ShowQuestComplete(const QuestCache* quest) {
  // A non-zero word 5 of the record's head suppresses the completion line; the title is not shown
  // then.
  if (!quest->m_head[5])
    CGGameUI::DisplayError(GERR_QUEST_COMPLETE_S, quest->m_title);
  if (!quest->m_head[1])
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
      player->QueryAllQuestGiverStatus();
}

// The late path of OnQuestComplete, for a quest whose record was not cached. The active player is
// looked up again in ShowQuestComplete, since there may be none by the time the record arrives.
void OnCompletedQuestRecord(uint32_t questId, const uint64_t*, void*, bool found) {
  if (const QuestCache* quest = found ? CachedQuest(questId) : nullptr)
    ShowQuestComplete(quest);
}

// Shows the completion line, experience, money, listed items and the chosen item in that order,
// then closes the dialog and asks for the quest givers' marks. If the quest record is missing, the
// title line and the marks are left to the callback and the rest goes ahead now.
int OnQuestComplete(CGPlayer_C* player, CDataStore* msg) {
  uint32_t questId = 0, unread = 0, experience = 0, money = 0, count = 0;
  msg->Get(questId).Get(unread).Get(experience).Get(money).Get(count);
  // Each entry is 8 bytes, an item id and a count. The item's count is read to keep the position
  // right, but the reward line shows the name alone.
  if (!CountFits(msg, count, 8))
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_COMPLETE, msg, "item list past the body");
  std::vector<uint32_t> items(count);
  for (uint32_t& item : items) {
    uint32_t itemCount = 0;
    msg->Get(item).Get(itemCount);
  }
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_COMPLETE, msg, "cut short");
  const QuestCache* quest = g_questCache.GetRecord((int32_t)questId, nullptr, OnCompletedQuestRecord, nullptr);
  if (quest && !quest->m_head[5])
    CGGameUI::DisplayError(GERR_QUEST_COMPLETE_S, quest->m_title);
  // Read as signed, so a value with the top bit set counts as negative and shows no experience.
  if ((int32_t)experience > 0) {
    CGGameUI::DisplayError(GERR_QUEST_REWARD_EXP_I, (int32_t)experience);
    player->AddExperienceText((int32_t)experience);
  }
  if (money) {
    char text[COIN_TEXT_CHARS];
    CoinText(money, text, sizeof text);
    CGGameUI::DisplayError(GERR_QUEST_REWARD_MONEY_S, (const char*)text);
  }
  for (uint32_t item : items)
    ShowRewardItem(item);
  // The item the player picked is held by the quest window. It is cleared once shown, or the next
  // completed quest would report it again.
  if (uint32_t chosen = CGQuestFrame::GetRewardChoice()) {
    ShowRewardItem(chosen);
    CGQuestFrame::ClearRewardChoice();
  }
  CGQuestFrame::Close();
  // The same test as in ShowQuestComplete, done here after the dialog has closed. A quest that was
  // not cached skips it because the callback makes the query.
  if (quest && !quest->m_head[1])
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
      player->QueryAllQuestGiverStatus();
  return 1;
}

void ShowQuestFailed(const QuestCache* quest, uint32_t reason) {
  // Reasons 4 and 48 both mean a full inventory and give two lines: the quest's failure and the
  // general inventory error. Reason 16 is the item limit, and other values get the plain failure
  // line.
  if (reason == 4 || reason == 48) {
    CGGameUI::DisplayError(GERR_QUEST_FAILED_BAG_FULL_S, quest->m_title);
    CGGameUI::DisplayError(GERR_INV_FULL);
  } else if (reason == 16) {
    CGGameUI::DisplayError(GERR_QUEST_FAILED_MAX_COUNT_S, quest->m_title);
  } else {
    CGGameUI::DisplayError(GERR_QUEST_FAILED_S, quest->m_title);
  }
}

// The reason travels inside the pointer itself, so there is no allocation to free and nothing that
// could expire before the record arrives.
void OnFailedQuestRecord(uint32_t questId, const uint64_t*, void* param, bool found) {
  if (const QuestCache* quest = found ? CachedQuest(questId) : nullptr)
    ShowQuestFailed(quest, (uint32_t)(uintptr_t)param);
}

int OnQuestFailed(CDataStore* msg) {
  uint32_t questId = 0, reason = 0;
  msg->Get(questId).Get(reason);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTGIVER_QUEST_FAILED, msg, "cut short");
  void* param = reinterpret_cast<void*>((uintptr_t)reason);
  if (const QuestCache* quest = g_questCache.GetRecord((int32_t)questId, nullptr, OnFailedQuestRecord, param))
    ShowQuestFailed(quest, reason);
  // The dialog closes at once, even when the failure line still waits for the quest record.
  CGQuestFrame::Close();
  return 1;
}

int QuestGiverDispatch(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  CGPlayer_C* player = ActiveOrSkip(msg);
  if (!player)
    return 0;
  switch (msgId) {
  case SMSG_QUESTGIVER_STATUS:         return Consumed(msg, OnQuestGiverStatus(msg));
  case SMSG_QUESTGIVER_QUEST_LIST:     return Consumed(msg, OnQuestList(msg));
  case SMSG_QUESTGIVER_QUEST_DETAILS:  return Consumed(msg, OnQuestDetails(msg));
  case SMSG_QUESTGIVER_REQUEST_ITEMS:  return Consumed(msg, OnRequestItems(msg));
  case SMSG_QUESTGIVER_OFFER_REWARD:   return Consumed(msg, OnOfferReward(msg));
  case SMSG_QUESTGIVER_QUEST_INVALID:  return Consumed(msg, OnQuestInvalid(msg));
  case SMSG_QUESTGIVER_QUEST_COMPLETE: return Consumed(msg, OnQuestComplete(player, msg));
  case SMSG_QUESTGIVER_QUEST_FAILED:   return Consumed(msg, OnQuestFailed(msg));
  // Reached by SMSG_QUESTLOG_FULL, the remaining id routed here. No field of its body is read;
  // Consumed skips to the end.
  default:
    CGGameUI::DisplayError(GERR_QUEST_LOG_FULL);
    return Consumed(msg, 1);
  }
}

// ---- quest updates --------------------------------------------------------------------------------------------
int OnQuestUpdateFailed(CDataStore* msg) {
  uint32_t questId = 0;
  msg->Get(questId);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTUPDATE_FAILED, msg, "cut short");
  if (const QuestCache* quest = CachedQuest(questId))
    CGGameUI::DisplayError(GERR_QUEST_FAILED_S, quest->m_title);
  else
    UnknownQuest(questId);
  return 1;
}

int OnQuestUpdateComplete(CDataStore* msg) {
  uint32_t questId = 0;
  msg->Get(questId);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTUPDATE_COMPLETE, msg, "cut short");
  const QuestCache* quest = CachedQuest(questId);
  // Three outcomes: an unknown quest goes to the console, a quest with an event text shows that
  // text, and one with an empty text gets the general completion line.
  if (!quest)
    UnknownQuest(questId);
  else if (quest->m_eventText[0])
    CGGameUI::DisplayError(GERR_QUEST_OBJECTIVE_COMPLETE_S, quest->m_eventText);
  else
    CGGameUI::DisplayError(GERR_QUEST_UNKNOWN_COMPLETE);
  return 1;
}

// Without a creature record there is no name to show, and the credit passes without a line.
void ShowKill(int32_t creature, uint32_t count, uint32_t required) {
  const CreatureStats_C* stats = g_creatureCache.GetRecord(creature, nullptr, nullptr, nullptr);
  if (stats)
    CGGameUI::DisplayError(GERR_QUEST_ADD_KILL_SII, stats->GetName(), count, required);
}

int OnQuestUpdateAddKill(CDataStore* msg) {
  uint32_t questId = 0, count = 0, required = 0;
  int32_t  entry = 0;
  uint64_t victim = 0;
  msg->Get(questId).Get(entry).Get(count).Get(required).Get(victim);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTUPDATE_ADD_KILL, msg, "cut short");
  const QuestCache* quest = CachedQuest(questId);
  if (!quest) {
    UnknownQuest(questId);
    return 1;
  }
  // A negative entry has its top bit set and stands for a game object; clearing that bit gives the
  // object's number. 0x80000064, for example, becomes 100.
  if (entry < 0) {
    int32_t object = entry & 0x7FFFFFFF;
    for (const QuestCache::OBJECTIVE& objective : quest->m_objectives) {
      bool isGameObject = false;
      // Both tests are needed, because a creature objective may carry the same number as the
      // object.
      if (QuestCache::ObjectiveEntry(objective.m_target, &isGameObject) == object && isGameObject) {
        CGGameUI::DisplayError(GERR_QUEST_ADD_FOUND_SII, objective.m_text, count, required);
        return 1;
      }
    }
    // No objective matched, so the object's own name replaces the objective text, provided its
    // record is cached.
    if (const GameObjectStats_C* stats = g_gameObjectCache.GetRecord(object, nullptr, nullptr, nullptr))
      CGGameUI::DisplayError(GERR_QUEST_ADD_FOUND_SII, stats->GetName(), count, required);
    return 1;
  }
  // The credit shows over the victim when it is a unit of that creature; the server may name
  // another one, whose credit then goes to the error line.
  CGUnit_C* unit = PlayerUnitByGUID(victim);
  if (unit && unit->m_creatureStats && (int32_t)unit->m_obj->entry == entry)
    unit->SetKillCredit((int32_t)count, (int32_t)required);
  else
    ShowKill(entry, count, required);
  return 1;
}

// Stops at the first quest of the log that needs the item and reported it.
bool ShowItemProgress(CGPlayer_C* player, const QuestCache* quest, uint32_t itemId, uint32_t count) {
  bool reported = false;
  for (const QuestCache::OBJECTIVE& objective : quest->m_objectives) {
    // An objective with an item id of 0 or below asks for no item. The sign is tested before the
    // cast, which would turn a negative id into a large positive one.
    if (objective.m_itemId <= 0 || (uint32_t)objective.m_itemId != itemId)
      continue;
    // The bag's count is taken as the number before this gain, and the message's count is added to
    // it below.
    uint32_t owned    = player->m_bag.CountItems((int32_t)itemId, 0);
    uint32_t required = (uint32_t)(objective.m_itemCount > 0 ? objective.m_itemCount : 0);
    // An objective already filled is passed over, so a further item of that kind brings no line
    // and the search can move on to another quest.
    if (owned >= required)
      continue;
    // The total is capped at the requirement: 3 owned plus 2 gained of 10 shows 5, and 9 plus 4
    // shows 10. The comparison is made in 64 bits so that a large count cannot wrap to a small
    // total; the 32-bit sum is used only when it is below the requirement.
    uint64_t    shown = (uint64_t)owned + count < required ? owned + count : required;
    const char* name  = CachedItemName(itemId);
    CGGameUI::DisplayError(GERR_QUEST_ADD_ITEM_SII, name ? name : "", (uint32_t)shown, required);
    // The loop goes on after a report, so a quest with two open objectives for the same item gives
    // two lines.
    reported = true;
  }
  return reported;
}

void OnItemProgressRecord(uint32_t questId, const uint64_t*, void* param, bool found) {
  CGPlayer_C*       player = CGPlayer_C::GetActivePtr();
  const QuestCache* quest  = found ? CachedQuest(questId) : nullptr;
  // Undoes the packing of OnQuestUpdateAddItem: the item id is in the low 32 bits and the count in
  // the high 32.
  uintptr_t         packed = (uintptr_t)param;
  if (player && quest)
    ShowItemProgress(player, quest, (uint32_t)(packed & 0xFFFFFFFF), (uint32_t)((uint64_t)packed >> 32));
}

int OnQuestUpdateAddItem(CDataStore* msg) {
  uint32_t itemId = 0, count = 0;
  msg->Get(itemId).Get(count);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUESTUPDATE_ADD_ITEM, msg, "cut short");
  // Quest updates are dispatched without a check for an active player, so this handler makes its
  // own: the quest log and the bag are the player's.
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return 1;
  // Item and count share one pointer-sized value for the callback. With 64-bit pointers, count 2
  // and item 100 become 0x0000000200000064.
  void* param = reinterpret_cast<void*>((uintptr_t)((uint64_t)count << 32 | itemId));
  for (uint32_t i = 0; i < QUEST_LOG_ENTRIES; ++i) {
    // Steps to the first word of each entry: entry 2 starts 12 words after the first. An id of 0
    // or below marks an entry without a quest.
    int32_t questId = (int32_t)player->PlayerWord(PF_QUEST_LOG_1_1 + i * QUEST_LOG_ENTRY_WORDS);
    if (questId <= 0)
      continue;
    // A quest that is not cached does not stop the walk; its callback reports the progress when
    // the record arrives. The walk ends early only when a cached quest showed a line.
    const QuestCache* quest = g_questCache.GetRecord(questId, nullptr, OnItemProgressRecord, param);
    if (quest && ShowItemProgress(player, quest, itemId, count))
      break;
  }
  return 1;
}

int OnQuestConfirmAccept(CDataStore* msg) {
  uint32_t questId = 0;
  uint64_t sharer  = 0;
  char     title[QUEST_TEXT_BYTES];
  msg->Get(questId);
  if (!PlayerReadText(msg, title, sizeof title))
    return PlayerRefuseMessage(SMSG_QUEST_CONFIRM_ACCEPT, msg, "title cut short");
  msg->Get(sharer);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_QUEST_CONFIRM_ACCEPT, msg, "cut short");
  // Stored after the final check, so a message cut short leaves the previous offer's id in place.
  Npc().sharedQuest = questId;
  // The dialog asks for an unknown sharer's name and asks the player once it is known.
  CGQuestFrame::OfferSharedQuest(questId, title, sharer);
  return 1;
}

// The quest updates need no active player.
int QuestUpdateDispatch(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  switch (msgId) {
  case SMSG_QUESTUPDATE_FAILED:   return Consumed(msg, OnQuestUpdateFailed(msg));
  case SMSG_QUESTUPDATE_COMPLETE: return Consumed(msg, OnQuestUpdateComplete(msg));
  case SMSG_QUESTUPDATE_ADD_KILL: return Consumed(msg, OnQuestUpdateAddKill(msg));
  case SMSG_QUESTUPDATE_ADD_ITEM: return Consumed(msg, OnQuestUpdateAddItem(msg));
  // The default is SMSG_QUEST_CONFIRM_ACCEPT, the last id the table routes here.
  default:                        return Consumed(msg, OnQuestConfirmAccept(msg));
  }
}

// ---- trainer ----------------------------------------------------------------------------------------------------
int OnTrainerList(CDataStore* msg) {
  // Reads the services and the greeting after them, then hands both to the trainer window if the
  // message is for the current trainer.
  uint64_t trainer = 0;
  uint32_t type = 0, count = 0;
  msg->Get(trainer).Get(type).Get(count);
  // Checked before the vector is sized, since the count is a full uint32 from the body.
  if (!CountFits(msg, (uint64_t)count, TRAINER_SERVICE_BYTES))
    return PlayerRefuseMessage(SMSG_TRAINER_LIST, msg, "service list past the body");
  std::vector<TRAINERSERVICE> services(count);
  for (TRAINERSERVICE& s : services) {
    msg->Get(s.spellId).Get(s.state).Get(s.moneyCost).Get(s.pointCost[0]).Get(s.pointCost[1]).Get(s.levelReq);
    msg->Get(s.skillReq).Get(s.skillRankReq).Get(s.stepReq);
    msg->Get(s.abilityReq[0]).Get(s.abilityReq[1]).Get(s.abilityReq[2]);
  }
  char greeting[TRAINER_GREETING_CHARS];
  if (!PlayerReadText(msg, greeting, sizeof greeting))
    return PlayerRefuseMessage(SMSG_TRAINER_LIST, msg, "greeting cut short");
  // A list from a trainer other than the one the player state holds, or from GUID 0, is dropped.
  // It counts as handled because the body itself was well formed.
  if (!trainer || trainer != PlayerState().trainer)
    return 1;
  // The window is told the trainer before it receives that trainer's services.
  CGClassTrainerFrame::SetTrainer(type, trainer);
  CGClassTrainerFrame::SetServiceList(services.data(), count, greeting);
  return 1;
}

int OnTrainerBuyFailed(CDataStore* msg) {
  uint64_t trainer = 0;
  uint32_t service = 0, error = 0;
  msg->Get(trainer).Get(service).Get(error);
  if (!msg->IsValid())
    return PlayerRefuseMessage(SMSG_TRAINER_BUY_FAILED, msg, "cut short");
  // Indexed by the error code from 0, and each text takes the service number as its one argument.
  // Error 3 and above print nothing.
  static const char* const s_errors[] = {"Trainer service %d unavailable", "Not enough money for trainer service %d",
                                         "Not enough skill points for trainer service %d"};
  if (error < sizeof s_errors / sizeof s_errors[0])
    ConsolePrintf(s_errors[error], 0, (int)service);
  return 1;
}

int TrainerDispatch(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  if (!ActiveOrSkip(msg))
    return 0;
  // The table routes two ids here, so whatever is not the list is a failed purchase.
  return Consumed(msg, msgId == SMSG_TRAINER_LIST ? OnTrainerList(msg) : OnTrainerBuyFailed(msg));
}

// Binds each message id to its dispatcher. Several dispatchers treat their last id as the default,
// so a new row also needs a case there, or its body would be read by the wrong handler.
constexpr PLAYERHANDLER s_rows[] = {
  {SMSG_LIST_INVENTORY, VendorDispatch},
  {SMSG_SELL_ITEM, VendorDispatch},
  {SMSG_BUY_ITEM, VendorDispatch},
  {SMSG_BUY_FAILED, VendorDispatch},
  {SMSG_QUESTGIVER_STATUS, QuestGiverDispatch},
  {SMSG_QUESTGIVER_QUEST_LIST, QuestGiverDispatch},
  {SMSG_QUESTGIVER_QUEST_DETAILS, QuestGiverDispatch},
  {SMSG_QUESTGIVER_REQUEST_ITEMS, QuestGiverDispatch},
  {SMSG_QUESTGIVER_OFFER_REWARD, QuestGiverDispatch},
  {SMSG_QUESTGIVER_QUEST_INVALID, QuestGiverDispatch},
  {SMSG_QUESTGIVER_QUEST_COMPLETE, QuestGiverDispatch},
  {SMSG_QUESTGIVER_QUEST_FAILED, QuestGiverDispatch},
  {SMSG_QUESTLOG_FULL, QuestGiverDispatch},
  {SMSG_QUESTUPDATE_FAILED, QuestUpdateDispatch},
  {SMSG_QUESTUPDATE_COMPLETE, QuestUpdateDispatch},
  {SMSG_QUESTUPDATE_ADD_KILL, QuestUpdateDispatch},
  {SMSG_QUESTUPDATE_ADD_ITEM, QuestUpdateDispatch},
  {SMSG_QUEST_CONFIRM_ACCEPT, QuestUpdateDispatch},
  {SMSG_TRAINER_LIST, TrainerDispatch},
  {SMSG_TRAINER_BUY_FAILED, TrainerDispatch},
};

}  // namespace

// The rows have static storage, so the returned table may go on referring to them after this call.
PLAYERHANDLERS PlayerNpcHandlers() { return PlayerHandlerTable(s_rows); }
