// Loot and money messages: the loot response and its slot table, the release and slot messages,
// the money lines in the chat frame, the money request, the pending loot and the looting state
// of the base animation.
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/UnitInt.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Game/Loot.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/Movement/Movement.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGLootFrame.h"
#include "YErr.h"
#include "YStr.h"

#include <cstring>

namespace {

// Handles the loot messages of the active player and keeps the contents of the open loot in one
// slot table. SetPendingLoot records which object was asked for; the response is matched against
// that guid, and an accepted one stores the loot guid and the entries before the interface opens
// the window. From then on slot removals, the release and the money request do nothing unless the
// loot guid is set. The animation methods read the same two guids to decide whether the looting
// state applies. Money notices take a separate path, through the coin text to a system line in the
// chat.
constexpr uint32_t CMSG_LOOT_MONEY          = 337;
constexpr uint32_t CMSG_LOOT_RELEASE        = 338;
constexpr uint32_t SMSG_LOOT_RESPONSE       = 339;
constexpr uint32_t SMSG_LOOT_RELEASE        = 340;
constexpr uint32_t SMSG_LOOT_REMOVED        = 341;
constexpr uint32_t SMSG_LOOT_MONEY_NOTIFY   = 342;
constexpr uint32_t SMSG_LOOT_ITEM_NOTIFY    = 343;
constexpr uint32_t SMSG_LOOT_CLEAR_MONEY    = 344;
constexpr uint32_t SMSG_LOOT_MONEY_SPLIT    = 450;

constexpr uint32_t GERR_LOOT_LOCKED         = 116;
constexpr uint32_t GERR_LOOT_TOO_FAR        = 117;
constexpr uint32_t GERR_LOOT_DIDNT_KILL     = 118;
constexpr uint32_t GERR_LOOT_BAD_FACING     = 119;
constexpr uint32_t GERR_LOOT_NOTSTANDING    = 120;
constexpr uint32_t GERR_LOOT_STUNNED        = 121;

constexpr uint32_t CHAT_MSG_SYSTEM          = 9;
constexpr uint32_t UNIT_FIELD_COMBATREACH_W = 143;   // floats of the unit section
constexpr uint32_t UNIT_FIELD_WEAPONREACH_W = 144;
constexpr uint32_t UNIT_FLAG_NOT_LOOTABLE   = 0x40000;
constexpr uint32_t LOOT_ITEM_TEXT_CHARS     = 64 + 1;
constexpr uint32_t LOOT_FORMAT_CHARS        = 128;
constexpr uint32_t LOOT_LINE_CHARS          = 256;
// Bytes of one entry of the loot response: slot, item id, count, display id.
constexpr uint32_t LOOT_ENTRY_BYTES         = 1 + 4 + 4 + 4;

// OnLootResponse refills this table, OnLootRemoved zeroes a row and GetLootSlotField reads it. A
// release leaves the rows as they are, so m_lootGUID, not the table, tells whether loot is open.
uint32_t s_lootSlots[MAX_LOOT_ITEMS][3];   // item id, display id, count

// Columns of s_lootSlots, and the field numbers GetLootSlotField accepts. The body sends the count
// before the display id, so the columns are not in wire order.
enum : uint32_t { LOOTSLOT_ITEM, LOOTSLOT_DISPLAY, LOOTSLOT_COUNT };

// A loot handler acts for the active player only; without it the body is passed over. Bytes
// behind a handled body are passed over too.
typedef int (*LOOTHANDLER)(CGPlayer_C* player, uint32_t msgId, CDataStore* msg);
// The handler is a template argument, so every instance is a plain function that fits a table row,
// while the handler itself gets a typed player.
template <LOOTHANDLER handler>
int ForActivePlayer(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, CGPlayer_C::GetActive());
  // The type test has to come before the cast. Without a player the result is 1, so the message
  // counts as handled and not as refused.
  int         result = object && object->IsA(TYPE_PLAYER) ? handler(static_cast<CGPlayer_C*>(object), msgId, msg) : 1;
  // A refusal returns 0 and PlayerRefuseMessage has then moved to the end already.
  if (result)
    msg->Seek(msg->Size());
  return result;
}

void SendWithGUID(uint32_t id, uint64_t guid) {
  QDataStore msg;
  msg.Put(id).Put(guid);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

float UnitFloat(const CGUnit_C* unit, uint32_t word) {
  // The unit section is read as integer words, so the bytes are copied and not converted:
  // 0x3F800000 becomes 1.0, where a cast would give 1065353216.
  uint32_t bits = unit->UnitWord(word);
  float    value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

// ---- 339 ---------------------------------------------------------------------------------------------
struct LOOTENTRY {
  // Alignment normally pads this struct to 16 bytes while an entry takes 13 in the body, so
  // entries are read field by field and not as a block.
  uint8_t  slot;
  uint32_t item, count, display;
};

// The error byte has its own numbering, unrelated to the game errors. A code without a case, such
// as 7, gets the general error of the default.
void ShowLootError(uint8_t error) {
  switch (error) {
    case 4:  CGGameUI::DisplayError(GERR_LOOT_TOO_FAR); break;
    case 5:  CGGameUI::DisplayError(GERR_LOOT_BAD_FACING); break;
    case 6:  CGGameUI::DisplayError(GERR_LOOT_LOCKED); break;
    case 8:  CGGameUI::DisplayError(GERR_LOOT_NOTSTANDING); break;
    case 9:  CGGameUI::DisplayError(GERR_LOOT_STUNNED); break;
    default: CGGameUI::DisplayError(GERR_LOOT_DIDNT_KILL); break;
  }
}

// The whole body is read and checked before anything changes: an entry count is bound by the
// bytes left, and every entry is read (slots past the table are dropped when stored).
int OnLootResponse(CGPlayer_C* player, uint32_t msgId, CDataStore* msg) {
  uint64_t guid  = 0;
  uint8_t  type  = 0, count = 0, error = 0;
  uint32_t money = 0;
  // The count is a single byte, so 255 is the most a body can announce and the read loop stays
  // inside the array.
  LOOTENTRY entries[255];
  msg->Get(guid).Get(type);
  // Type 0 is a refusal: one error byte follows in place of the money and the entries, and count
  // stays 0.
  if (type) {
    msg->Get(money).Get(count);
    // Validity is tested first because the bytes left mean nothing after a failed read. Three
    // entries need 39 bytes; with 38 left the body is refused before the loop.
    if (msg->IsValid() && (uint64_t)count * LOOT_ENTRY_BYTES > msg->Size() - msg->Tell())
      return PlayerRefuseMessage(msgId, msg, "loot entries past the body");
    for (uint32_t i = 0; i < count && msg->IsValid(); ++i)
      msg->Get(entries[i].slot).Get(entries[i].item).Get(entries[i].count).Get(entries[i].display);
  } else {
    msg->Get(error);
  }
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "loot response cut short");

  uint64_t pending = player->m_pendingLootGUID;
  if (!pending || pending != guid) {
    // A response passes when its guid is the pending one, or when nothing is pending and the type
    // is 2 or 3. With another guid pending it is turned away whatever its type.
    if (pending || (type != 2 && type != 3)) {
      // Loot nobody asked for is released at once.
      if (type)
        SendWithGUID(CMSG_LOOT_RELEASE, guid);
      player->m_pendingLootGUID = 0;
      return 1;
    }
  }
  // A refusal gets this far only when its guid matches the pending one, so the error shown belongs
  // to the player's own request.
  if (!type) {
    ShowLootError(error);
    player->m_pendingLootGUID = 0;
    if (player->GetCurrentBaseAnimState() == ANIM_STATE_LOOTBEGIN)
      player->SetBaseAnimState(ANIM_STATE_NONE);   // the next choice of the base state replaces it
    return 1;
  }
  if (!ClntObjMgrObjectPtr(__FILE__, __LINE__, guid)) {
    CGGameUI::DisplayError(GERR_LOOT_DIDNT_KILL);
    return 1;
  }
  player->m_lootGUID = guid;
  // Cleared before the fill, or a slot that the new loot does not list would still show the item
  // of the previous one.
  memset(s_lootSlots, 0, sizeof s_lootSlots);
  for (uint32_t i = 0; i < count; ++i) {
    const LOOTENTRY& e = entries[i];
    // The slot comes from the body and indexes the table, so this bound guards the writes below.
    if (e.slot >= MAX_LOOT_ITEMS)
      continue;
    s_lootSlots[e.slot][LOOTSLOT_ITEM]    = e.item;
    s_lootSlots[e.slot][LOOTSLOT_COUNT]   = e.count;
    s_lootSlots[e.slot][LOOTSLOT_DISPLAY] = e.display;
  }
  // Called last, so that the interface finds the guid and the table already filled.
  CGGameUI::BeginLoot(guid, money, type);
  return 1;
}

// ---- 340, 341, 343, 344 ------------------------------------------------------------------------------
int OnLootRelease(CGPlayer_C* player, uint32_t msgId, CDataStore* msg) {
  uint64_t guid     = 0;
  uint8_t  released = 0;
  msg->Get(guid).Get(released);
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "loot release cut short");
  // A release counts only when its flag is set and it names the loot that is open; a late one for
  // an earlier object must not close the current window.
  if (!released || !guid || guid != player->m_lootGUID)
    return 1;
  // Cleared before the animation changes, so that GetLootAnimState no longer sees an open loot.
  player->m_lootGUID = 0;
  if (player->GetCurrentBaseAnimState() == ANIM_STATE_LOOTBEGIN)
    player->SetBaseAnim(ANIM_STATE_LOOTEND, 0);
  player->m_flags &= ~PLAYERFLAG_LOOT_RELEASED;
  CGGameUI::CloseLoot(0, 0);
  return 1;
}

int OnLootRemoved(CGPlayer_C* player, uint32_t msgId, CDataStore* msg) {
  uint8_t slot = 0;
  msg->Get(slot);
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "loot slot cut short");
  if (slot >= MAX_LOOT_ITEMS || !player->m_lootGUID || !ClntObjMgrObjectPtr(__FILE__, __LINE__, player->m_lootGUID))
    return 1;
  // The row is emptied before the frame is told, so a read through GetLootSlotField from there
  // gives zeros.
  memset(s_lootSlots[slot], 0, sizeof s_lootSlots[slot]);
  CGLootFrame::ClearSlot(slot);
  return 1;
}

int OnLootItemNotify(CGPlayer_C*, uint32_t msgId, CDataStore* msg) {
  uint64_t guid = 0;
  uint8_t  a = 0, b = 0;
  uint32_t value = 0;
  char     text[LOOT_ITEM_TEXT_CHARS];
  msg->Get(guid).Get(a).Get(b).Get(value).GetString(text, sizeof text);
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "loot item notice cut short or its text too long");
  return 1;
}

int OnLootClearMoney(CGPlayer_C*, uint32_t, CDataStore*) {
  CGLootFrame::OnMoneyTaken();
  return 1;
}

// ---- money lines: 342, 450 ------------------------------------------------------------------------------
// The localised format of token with the arguments of kinds, into out; a format whose conversions
// do not match is shown as it stands, with a warning.
void FormatLine(char* out, size_t size, const char* token, const char* kinds, ...) {
  char format[LOOT_FORMAT_CHARS];
  YStrCopy(format, FrameScript_GetText(token, -1, 0), sizeof format);
  va_list args;
  va_start(args, kinds);
  // kinds has one letter for each argument, such as "sss" for three strings, and the format is
  // checked against it, so a localised text cannot take arguments that were not passed.
  if (!YStrVPrintfChecked(out, size, format, kinds, args))
    PlayerWarn("PLAYERBADFORMAT|%s", token);
  va_end(args);
}

void AddSystemLine(const char* text) { CGChatFrame::AddChatMessage(text, CHAT_MSG_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr); }

int OnLootMoneyNotify(CGPlayer_C*, uint32_t msgId, CDataStore* msg) {
  uint32_t money = 0;
  msg->Get(money);
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "loot money cut short");
  if (!money)
    return 1;
  char coins[PLAYER_COIN_TEXT_CHARS], line[LOOT_LINE_CHARS];
  PlayerCoinText(money, coins, sizeof coins);
  FormatLine(line, sizeof line, "LOOT_MONEY_SPLIT", "s", coins);
  AddSystemLine(line);
  return 1;
}

int OnLootMoneySplit(CGPlayer_C*, uint32_t msgId, CDataStore* msg) {
  uint64_t guid  = 0;
  uint32_t share = 0, total = 0;
  msg->Get(guid).Get(share).Get(total);
  if (!msg->IsValid())
    return PlayerRefuseMessage(msgId, msg, "money split cut short");
  if (!share || !total)
    return 1;
  // No callback is given, so without a cached name the line is dropped and not shown later. This
  // comes before the test for the own guid, so the player's own line needs the record too.
  const NameCache* name = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
  if (!name)
    return 1;
  char shareText[PLAYER_COIN_TEXT_CHARS], totalText[PLAYER_COIN_TEXT_CHARS], line[LOOT_LINE_CHARS];
  PlayerCoinText(share, shareText, sizeof shareText);
  PlayerCoinText(total, totalText, sizeof totalText);
  // The player's own line takes the share alone; the line for others takes name, share and total,
  // in that order.
  if (guid == CGPlayer_C::GetActive())
    FormatLine(line, sizeof line, "SPLIT_MONEY_SPLIT_SELF", "s", shareText);
  else
    FormatLine(line, sizeof line, "SPLIT_MONEY_SPLIT", "sss", name->m_name, shareText, totalText);
  AddSystemLine(line);
  return 1;
}

constexpr PLAYERHANDLER s_rows[] = {
  {SMSG_LOOT_RESPONSE,     ForActivePlayer<OnLootResponse>},
  {SMSG_LOOT_RELEASE,      ForActivePlayer<OnLootRelease>},
  {SMSG_LOOT_REMOVED,      ForActivePlayer<OnLootRemoved>},
  {SMSG_LOOT_MONEY_NOTIFY, ForActivePlayer<OnLootMoneyNotify>},
  {SMSG_LOOT_ITEM_NOTIFY,  ForActivePlayer<OnLootItemNotify>},
  {SMSG_LOOT_CLEAR_MONEY,  ForActivePlayer<OnLootClearMoney>},
  {SMSG_LOOT_MONEY_SPLIT,  ForActivePlayer<OnLootMoneySplit>},
};

}  // namespace

PLAYERHANDLERS PlayerLootHandlers() { return PlayerHandlerTable(s_rows); }

// Largest coin first: "1 GOLD, 2 SILVER, 3 COPPER"; nothing for no money.
void PlayerCoinText(uint32_t copper, char* out, size_t size) {
  if (!size)
    return;
  // Terminated before anything else, so zero copper leaves an empty string.
  out[0] = '\0';
  uint32_t coins[MAX_CURRENCY_TYPES];
  LootSplitMoney(copper, coins);
  size_t used = 0;
  // Runs from the highest index down and skips coins of zero. With coins {3, 0, 1} it writes index
  // 2, then a comma and index 0.
  for (int32_t d = MAX_CURRENCY_TYPES - 1; d >= 0; --d) {
    if (!coins[d])
      continue;
    char name[PLAYER_COIN_NAME_CHARS];
    YStrCopy(name, FrameScript_GetText(LootCoinName(d), -1, 0), sizeof name);
    int n = snprintf(out + used, size - used, used ? ", %d %s" : "%d %s", (int)coins[d], name);
    // snprintf returns the length it wanted. Stopping here keeps used below size, so size - used
    // cannot wrap round.
    if (n < 0 || (size_t)n >= size - used)
      return;   // cut at the buffer, terminated
    used += (size_t)n;
  }
}

// ---- CGPlayer_C ------------------------------------------------------------------------------------------
void CGPlayer_C::LootMoney() {
  // The request carries no guid, only the message id, so it is sent only while a loot is open.
  if (!m_lootGUID)
    return;
  QDataStore msg;
  msg.Put(CMSG_LOOT_MONEY);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// The guid set here is what OnLootResponse compares with, so it has to be set before the answer
// arrives; 0 drops the request. A torso in the precast state keeps its animation, but the guid is
// stored all the same.
void CGPlayer_C::SetPendingLoot(uint64_t guid, int playAnim) {
  m_pendingLootGUID = guid;
  if (playAnim && GetCurrentTorsoAnimState() != ANIM_STATE_SPELLPRECAST)
    SetBaseAnim(ANIM_STATE_LOOTBEGIN, 0);
}

bool CGPlayer_C::CanLoot(CGUnit_C* unit) {
  if (!YASSERTTEXT(unit, "unitPtr"))
    return false;
  // The factors come to 0.945. If the four reaches add up to 4.0, the limit is 5.3333 * 0.945,
  // about 5.04.
  double reach = ((double)UnitFloat(unit, UNIT_FIELD_WEAPONREACH_W) + UnitFloat(unit, UNIT_FIELD_COMBATREACH_W) +
                  UnitFloat(this, UNIT_FIELD_WEAPONREACH_W) + UnitFloat(this, UNIT_FIELD_COMBATREACH_W) + 1.3333334f) *
                 1.05 * 0.9;
  NQuillan::C3Vector at, there;
  GetPosition(&at);
  unit->GetPosition(&there);
  double dx = (double)there.x - at.x, dy = (double)there.y - at.y, dz = (double)there.z - at.z;
  // Squares are compared, which saves the root. A unit whose loot is already open, or a request
  // still pending, also gives false.
  return dx * dx + dy * dy + dz * dz <= reach * reach && unit->GetGUID() != m_lootGUID && !m_pendingLootGUID &&
         !IsDead() && !(m_movement.m_moveFlags & MOVEFLAG_FALLING) && !(GetUnitFlags() & UNIT_FLAG_NOT_LOOTABLE);
}

int32_t CGPlayer_C::GetLootAnimState() {
  if (!IsActive()) {
    // For other players the loot guids are not consulted; the unit flag decides, and the low eight
    // movement bits must be clear.
    bool still = (m_movement.m_moveFlags & 0xFF) == 0;
    return !(m_flags & PLAYERFLAG_LOOT_RELEASED) && (GetUnitFlags() & UNIT_FLAG_LOOTING) && still ? ANIM_STATE_LOOTBEGIN
                                                                                                    : ANIM_STATE_NONE;
  }
  if ((m_flags & PLAYERFLAG_LOOT_RELEASED) || (!m_lootGUID && !m_pendingLootGUID))
    return ANIM_STATE_NONE;
  const int32_t loot = State(ANIM_STATE_LOOTBEGIN).priority;
  // Only a strictly higher priority wins over looting; a state of equal priority does not.
  if (State(GetCurrentTorsoAnimState()).priority > loot || State(GetCurrentBaseAnimState()).priority > loot)
    return ANIM_STATE_NONE;
  // The open loot goes before the pending one. Looting an item takes no animation, while an object
  // that cannot be found still does.
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, m_lootGUID ? m_lootGUID : m_pendingLootGUID);
  return object && object->IsA(TYPE_ITEM) ? ANIM_STATE_NONE : ANIM_STATE_LOOTBEGIN;
}

// While either the own guid or the unit flag says looting, the base animation is left alone.
void CGPlayer_C::ResetIdleAnim() {
  if (!m_lootGUID && !(GetUnitFlags() & UNIT_FLAG_LOOTING))
    PlayBaseAnim(0);
}

uint64_t CGPlayer_C::GetFacingTargetGUID() { return m_lootGUID; }

// Returns 0 for a bad slot or field as well as for an empty slot, so callers cannot tell these
// apart.
uint32_t CGPlayer_C::GetLootSlotField(uint32_t slot, uint32_t field) {
  if (!YASSERTTEXT(slot < MAX_LOOT_ITEMS, "slot < MAX_LOOT_ITEMS") || field > LOOTSLOT_COUNT)
    return 0;
  return s_lootSlots[slot][field];
}
