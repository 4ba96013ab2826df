// The player's server messages: spells and action buttons, item clocks, area triggers, rolls and
// the other small notices of the player's own state. Each handler reads its whole body into
// locals and checks it before anything changes; a body that is short or out of its bounds is
// refused (PlayerRefuseMessage).
#include "Object/ObjectClient/Player_CInt.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/ObjectClient/UnitSpellHooks.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGBankFrame.h"
#include "Ui/CGBuffFrame.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/WorldFrameHooks.h"
#include "Ui/CGPetInfo.h"
#include "Ui/CGReputationInfo.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/GameUIHooks.h"
#include "WorldClient/AreaList.h"
#include "YStr.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

// Turns the server's notices to the player into state and interface calls, and looks for area
// triggers around the player. A handler with a body wraps it in BODY, reads the fields in order,
// checks that they fit and then acts; a bad body ends in PlayerRefuseMessage. What arrives too
// early is kept: spells before the active player exists, timers before their item, rolls before
// the roller's name. LearnInitialSpells, ApplyItemTimers and the name callback take these up
// later. The state behind Notices outlives a message, so the two forget functions have to empty
// it.
void PlayerFormatText(char* out, size_t size, const char* token, const char* kinds, ...) {
  const char* text = FrameScript_GetText(token, -1, 0);
  va_list     args;
  va_start(args, kinds);
  // A token without a text is used as the format itself, so the line shows the token instead of
  // nothing.
  bool formatted = YStrVPrintfChecked(out, size, text ? text : token, kinds, args);
  va_end(args);
  if (!formatted)
    PlayerWarn("PLAYERTEXTFORMAT|%s", token);
}

// Returns 0, where a handled message returns 1, so a handler can return this call directly. The
// seek leaves no bytes of the bad body for the caller to find.
int PlayerRefuseMessage(uint32_t msgId, CDataStore* msg, const char* reason) {
  SysMessagePrintf(SYSMSG_ERROR, PLAYER_WARNING_CATEGORY, "PLAYERMSGERROR|%u|%s", msgId, reason);
  msg->Seek(msg->Size());
  return 0;
}

namespace {

// ---- constants ------------------------------------------------------------------------------------------
constexpr uint32_t MSG_AREATRIGGER          = 180;
constexpr uint32_t CHAT_TYPE_SYSTEM         = 9;
constexpr uint32_t SOUND_DEATHBIND          = 1141;
constexpr uint32_t NUM_REPUTATION_FACTIONS  = 64;   // MAX_REPUTATION_FACTIONS
constexpr uint32_t NUM_AURA_SLOTS           = 56;
constexpr uint32_t NUM_PET_ACTIONS          = 10;
constexpr uint32_t NUM_COMBAT_DEBUG_FLAGS   = 18;
constexpr uint32_t MAX_WAITING_ROLLS        = 64;
constexpr uint32_t UF_BYTES_0_WORD          = UF_BYTES_0;
// Top bit of a cooldown time. RestoreCooldown strips it from both times and passes the category's
// bit on as a flag: 0x80000BB8 becomes 3000 with the flag at 1.
constexpr uint32_t COOLDOWN_HELD            = 0x80000000u;
// Leaving needs more distance than entering, so a player on the edge does not report again at each
// check. With radius 10, entry is below 10 and the trigger is held below 11.
constexpr float    AREATRIGGER_LEAVE_SCALE  = 1.1f;
constexpr uint32_t TEXT_CHARS               = 512;

// Script events of the notices (index in the game's event table).
constexpr uint32_t EVENT_PLAYER_LEVEL_UP    = 195;
constexpr uint32_t EVENT_MIRROR_TIMER_START = 346;
constexpr uint32_t EVENT_MIRROR_TIMER_PAUSE = 347;
constexpr uint32_t EVENT_MIRROR_TIMER_STOP  = 348;

// Game errors of the notices.
constexpr uint32_t ERR_KILLED_BY_S          = 115;
constexpr uint32_t ERR_INSPECT_S            = 136;
constexpr uint32_t ERR_INVALID_PETNAME      = 221;
// First of three consecutive errors; OnBankSlotResult adds a result of 0 to 2 to it.
constexpr uint32_t ERR_BANKSLOT_FAILED_TOO_MANY = 230;
constexpr uint32_t ERR_DEATHBINDALREADYBOUND = 283;
constexpr uint32_t ERR_ZONE_EXPLORED        = 285;
constexpr uint32_t ERR_ZONE_EXPLORED_XP     = 286;
constexpr uint32_t ERR_FISH_NOT_HOOKED      = 289;
constexpr uint32_t ERR_FISH_ESCAPED         = 290;
constexpr uint32_t INVENTORY_RESULT_LEVEL   = 1;
constexpr uint32_t INVENTORY_RESULT_BAGTYPE = 15;

// ---- module state of the notices ----------------------------------------------------------------------
struct INITIALSPELL {
  // Two 16-bit fields, the same four bytes as in the body. The value is signed and goes to
  // OnSpellLearned unchanged.
  uint16_t spell;
  int16_t  value;
};
struct WAITINGROLL {
  // The roller is the key: the lines of one roller wait together for a single name answer.
  uint64_t roller;
  uint32_t minimum, maximum, roll;
};
struct NOTICES {
  std::vector<INITIALSPELL> initialSpells;   // from 285/286/287 before the active player exists
  std::vector<int32_t>      petSpells;       // the pet's spell book of 364
  std::vector<WAITINGROLL>  waitingRolls;    // roll lines whose roller's name is being asked for
  uint32_t                  areaTrigger = 0; // the trigger the player stands in, 0 none
};
NOTICES& Notices() {
  // Built at the first call, so it does not depend on the order in which static objects of
  // different files are set up.
  static NOTICES s_notices;
  return s_notices;
}

// ---- reading a body ------------------------------------------------------------------------------------
// Reads fields in order; the first one that the bytes left cannot hold fails the body, and every
// field after it reads 0.
class BODY {
public:
  // The store is borrowed, not owned, and its position moves with every successful Get. Code that
  // hands the same body on has to seek back first.
  explicit BODY(CDataStore* msg) : m_msg(msg) {}
  template <class T>
  T Get() {
    T value{};
    // The size is tested before the store is touched, so a short body cannot push the store past
    // its end. Handlers can therefore read all fields in a row and test Ok once.
    if (!m_ok || Left() < sizeof(T))
      m_ok = false;
    else
      m_msg->Get(value);
    return value;
  }
  float Float() {
    float value = Get<float>();
    // Kept apart from m_ok so that a body of the right length with a NaN or an infinity can be
    // refused for its own reason.
    m_finite = m_finite && std::isfinite(value);
    return value;
  }
  // The comparison stops the unsigned subtraction from wrapping to a huge number if the position
  // lies behind the end.
  uint32_t Left() const { return m_msg->Tell() <= m_msg->Size() ? m_msg->Size() - m_msg->Tell() : 0; }
  // Room for count records of size bytes each.
  bool     Holds(uint32_t count, uint32_t size) { return m_ok = m_ok && (uint64_t)count * size <= Left(); }
  bool     Ok() const     { return m_ok; }
  bool     Finite() const { return m_finite; }
private:
  CDataStore* m_msg;
  // Goes from true to false and not back. Holds clears it too, and multiplies in 64 bits:
  // 0x40000000 records of 4 bytes would wrap to 0 in 32 bits and seem to fit.
  bool        m_ok     = true;
  bool        m_finite = true;
};

constexpr char SHORT_BODY[] = "short body";

// ---- what the notices show -----------------------------------------------------------------------------
// The interface's call tap records a script event with its arguments ("MIRROR_TIMER_STOP(\"BREATH\")").
void Signal(const char* name, const char* format, ...) {
  // Builds the text of the arguments for the tap by walking the format itself. "%s%d" with BREATH
  // and 1 gives "BREATH", 1 with the quotes kept; characters between the conversions are ignored.
  char    tap[TEXT_CHARS] = "";
  size_t  used = 0;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  for (const char* f = format; *f && used < sizeof tap; ++f) {
    if (*f != '%' || !f[1])
      continue;
    const char* sep = used ? ", " : "";
    int         n   = 0;
    // The type taken by va_arg must match what the caller passed, or the arguments after it are
    // read wrongly. Any letter other than s, u and f is read as an int.
    switch (*++f) {
      case 's': n = snprintf(tap + used, sizeof tap - used, "%s\"%s\"", sep, va_arg(copy, const char*)); break;
      case 'u': n = snprintf(tap + used, sizeof tap - used, "%s%u", sep, va_arg(copy, unsigned)); break;
      case 'f': n = snprintf(tap + used, sizeof tap - used, "%s%g", sep, va_arg(copy, double)); break;
      default:  n = snprintf(tap + used, sizeof tap - used, "%s%d", sep, va_arg(copy, int)); break;
    }
    // snprintf reports the untruncated length, so used is capped at the last byte. The space left
    // then stays at least 1 and a long argument cuts the text instead of overrunning it.
    used = n > 0 ? std::min(sizeof tap - 1, used + (size_t)n) : used;
  }
  va_end(copy);
  GameUITapCall("%s(%s)", name, tap);
  va_end(args);
}

// The tap and the script event: the arguments go to the script event as they are given.
template <class... A>
void SignalEvent(uint32_t event, const char* name, const char* format, A... args) {
  // The tap is recorded even when the script events are not active. One format serves both calls,
  // so it has to match the argument types exactly.
  Signal(name, format, args...);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, format, args...);
}

void SystemChat(const char* text) { CGChatFrame::AddChatMessage(text, CHAT_TYPE_SYSTEM, "", 0, "", "", ""); }

CGPlayer_C* Active() { return CGPlayer_C::GetActivePtr(); }

void RestoreCooldown(int32_t spell, int32_t item, int32_t category, uint32_t cooldown, uint32_t categoryCooldown,
                     uint32_t list) {
  // The handlers pass list 0 for the player's own cooldowns and 1 for those of the pet.
  UnitSpellHooks().RestoreCooldown(spell, item, category, (int32_t)(cooldown & ~COOLDOWN_HELD),
                                   (int32_t)(categoryCooldown & ~COOLDOWN_HELD),
                                   (categoryCooldown & COOLDOWN_HELD) ? 1 : 0, list);
}

// ---- 27, 35: the game master's switches -----------------------------------------------------------------
void PrintForceFlags(const char* title, uint32_t flags) {
  ConsoleWrite(title, 0);
  // Bit i belongs to name i, and the shift binds tighter than the mask: flags of 5 print entries 0
  // and 2 as on.
  for (uint32_t i = 0; i < NUM_COMBAT_DEBUG_FLAGS; ++i)
    ConsolePrintf("[%d] %s: %s", 0, (int)i, PlayerCombatDebugFlagName(i), (flags >> i & 1) ? "on" : "off");
}

int OnForceFlags(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  // Reads in separate declarators run from left to right, which matches the order of the body. As
  // arguments of one call their order would not be fixed.
  uint32_t own = body.Get<uint32_t>(), victim = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  PrintForceFlags("Self force flags:", own);
  PrintForceFlags("Victim force flags:", victim);
  return 1;
}

int OnGodMode(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY    body(msg);
  uint8_t enabled = body.Get<uint8_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  ConsoleWrite(enabled ? "Godmode enabled" : "Godmode disabled", 0);
  return 1;
}

// ---- 237 cinematic, 246 emote ---------------------------------------------------------------------------------
int OnCinematic(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t cinematic = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Before the world is in, the post-init timer starts it where the loading screen would go.
  if (PlayerIsCharacterLoggedIn())
    CGGameUI::StartCinematic(cinematic);
  else
    PlayerSetPendingCinematic(cinematic);
  return 1;
}

int OnEmote(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t emote = body.Get<uint32_t>();
  uint64_t guid  = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  CGUnit_C* unit = PlayerUnitByGUID(guid);
  // A unit that is not found, or whose stand state is 3, plays nothing, and the message still
  // counts as handled.
  if (unit && unit->GetStandState() != 3)
    unit->PlayEmoteById((int32_t)emote);
  return 1;
}

// ---- 261 inventory change failure, 262 bag open, 264 inspect --------------------------------------------------
int OnInventoryChangeFailure(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY    body(msg);
  uint8_t result = body.Get<uint8_t>();
  // A failed read also gives 0, so Ok has to be tested with it; otherwise an empty body would pass
  // for result 0, whose body ends after this byte.
  if (body.Ok() && result == 0)
    return 1;
  // The level is in the body for this one result. Reading it in other cases, or leaving it out
  // here, would shift both guids and the slot by four bytes.
  uint32_t level = result == INVENTORY_RESULT_LEVEL ? body.Get<uint32_t>() : 0;
  uint64_t item1 = body.Get<uint64_t>(), item2 = body.Get<uint64_t>();
  uint8_t  slot  = body.Get<uint8_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  uint32_t error = InventoryResultToGameError(result);
  if (result == INVENTORY_RESULT_LEVEL) {
    CGGameUI::DisplayError(error, level);
  } else if (result == INVENTORY_RESULT_BAGTYPE) {
    CGPlayer_C* player = Active();
    // The player's method gets the first chance to show an error for the bag slot; the general one
    // is shown when it declines or no player exists.
    if (!player || !player->ShowWrongBagTypeError(slot))
      CGGameUI::DisplayError(error);
  } else {
    CGGameUI::DisplayError(error);
  }
  // The items are unlocked whatever error was shown; a guid of 0 means there is none.
  if (item1)
    CGGameUI::UnlockItem(item1);
  if (item2)
    CGGameUI::UnlockItem(item2);
  return 1;
}

int OnOpenBag(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t bag = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  CGContainerFrame::OpenBag(bag);
  return 1;
}

int OnInspect(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t guid = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  CGUnit_C*   unit = PlayerUnitByGUID(guid);
  const char* name = unit ? unit->GetName() : nullptr;
  // Without a known unit or with an empty name no line appears, since the error text takes the
  // name as its argument.
  if (name && name[0])
    CGGameUI::DisplayError(ERR_INSPECT_S, name);
  return 1;
}

// ---- 277-279 reputation ------------------------------------------------------------------------------------
// The reputation window reads the body itself, once it is known to be whole and in bounds.
int HandFactionMessage(uint32_t id, CDataStore* msg, uint32_t start) {
  // BODY has already moved the store while checking, so the window gets it back at the first byte.
  msg->Seek(start);
  switch (id) {
    case 277: CGReputationInfo::OnInitialFactions(msg); break;
    case 278: CGReputationInfo::OnFactionVisible(msg); break;
    default:  CGReputationInfo::OnStandingChanged(msg); break;
  }
  return 1;
}

// The count must be exactly 64, which makes the body 4 + 64 * 5 = 324 bytes. All of them are known
// to be there before the window reads.
int OnInitialFactions(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t start = msg->Tell();
  BODY     body(msg);
  uint32_t count = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  if (count != NUM_REPUTATION_FACTIONS)
    return PlayerRefuseMessage(id, msg, "faction count");
  if (!body.Holds(count, 5))
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  HandFactionMessage(id, msg, start);
  // Sets the position from the checked size, so it does not depend on how far the window read.
  msg->Seek(start + 4 + count * 5);
  return 1;
}

int OnFaction(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t start = msg->Tell();
  BODY     body(msg);
  uint32_t index = body.Get<uint32_t>();
  // Message 279 has a second word. It is read here only to prove that it is present; the window
  // reads it again.
  if (id == 279)
    body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  if (index >= NUM_REPUTATION_FACTIONS)
    return PlayerRefuseMessage(id, msg, "faction index");
  uint32_t end = msg->Tell();
  HandFactionMessage(id, msg, start);
  msg->Seek(end);
  return 1;
}

// ---- 282 proficiency, 284 action buttons ------------------------------------------------------------------------
int OnProficiency(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint8_t  itemClass = body.Get<uint8_t>();
  uint32_t mask      = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Checked before the class reaches PlayerSetItemProficiency, so a class outside the range
  // changes nothing.
  if (itemClass >= PLAYER_PROFICIENCY_CLASSES)
    return PlayerRefuseMessage(id, msg, "item class");
  PlayerSetItemProficiency(itemClass, mask);
  ConsolePrintf("Proficiency in item class %d set to %08x", 0, (int)itemClass, mask);
  CGPaperDollInfoFrame::UpdateSkills();
  return 1;
}

// The buttons go into a local array first and are copied only when the body is whole, so a short
// one leaves the stored set untouched. There is no count in the body; it has to hold
// PLAYER_NUM_BUTTONS words.
int OnActionButtons(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t buttons[PLAYER_NUM_BUTTONS];
  for (uint32_t& button : buttons)
    button = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  memcpy(PlayerState().actionButtons, buttons, sizeof buttons);
  return 1;
}

// ---- 285-287 spells ---------------------------------------------------------------------------------------------
struct COOLDOWN {
  // Takes 2 + 2 + 2 + 4 + 4 = 14 bytes in the body, the size given to Holds. The struct in memory
  // is usually padded, so sizeof must not stand in for it.
  uint16_t spell, item, category;
  uint32_t cooldown, categoryCooldown;
};

int OnInitialSpells(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  // This byte is read to get past it; its value is not used.
  body.Get<uint8_t>();
  uint16_t count = body.Get<uint16_t>();
  // The room is checked before the vector is sized, so a false count costs no allocation. It also
  // catches a failed read of the count, because Holds stays false once a field is missing.
  if (!body.Holds(count, 4))
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  std::vector<INITIALSPELL> spells(count);
  for (INITIALSPELL& s : spells) {
    s.spell = body.Get<uint16_t>();
    s.value = body.Get<int16_t>();
  }
  uint16_t cooldownCount = body.Get<uint16_t>();
  if (!body.Holds(cooldownCount, 14))
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  std::vector<COOLDOWN> cooldowns(cooldownCount);
  for (COOLDOWN& c : cooldowns) {
    c.spell            = body.Get<uint16_t>();
    c.item             = body.Get<uint16_t>();
    c.category         = body.Get<uint16_t>();
    c.cooldown         = body.Get<uint32_t>();
    c.categoryCooldown = body.Get<uint32_t>();
  }
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // The new list replaces the waiting one rather than adding to it. The spells are not learned
  // here; LearnInitialSpells does that once there is an active player.
  Notices().initialSpells.swap(spells);
  for (const COOLDOWN& c : cooldowns)
    RestoreCooldown(c.spell, c.item, c.category, c.cooldown, c.categoryCooldown, 0);
  return 1;
}

int OnSpellLearned(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint16_t spell = body.Get<uint16_t>();
  int16_t  value = body.Get<int16_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // With no active player the spell joins the waiting list and is learned with the rest. The third
  // argument is 1 here and 0 in LearnInitialSpells.
  if (CGPlayer_C* player = Active())
    player->OnSpellLearned(spell, value, 1, 1);
  else
    Notices().initialSpells.push_back({spell, value});
  return 1;
}

int OnSpellSuperseded(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint16_t oldSpell = body.Get<uint16_t>(), newSpell = body.Get<uint16_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // The action bar and the spell book swap the spell in place before the player drops the old one,
  // so the new one takes over its positions.
  CGActionBarFrame::ReplaceSpell(oldSpell, newSpell);
  CGSpellBookFrame::ReplaceSpell(oldSpell, newSpell);
  if (CGPlayer_C* player = Active()) {
    player->OnSpellRemoved(oldSpell);
    // The spell book has taken the new rank in the old one's place.
    player->OnSpellLearned(newSpell, 0, 0, 0);
    return 1;
  }
  // Without a player the waiting list is edited instead. The first match gets the new spell and
  // keeps its value; if the old spell is not listed, the new one is appended with value 0.
  for (INITIALSPELL& s : Notices().initialSpells)
    if (s.spell == oldSpell) {
      s.spell = newSpell;
      return 1;
    }
  Notices().initialSpells.push_back({newSpell, 0});
  return 1;
}

// ---- 298 aura time, 321 combat mode, 323/324 heals -----------------------------------------------------------
int OnAuraDuration(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint8_t  slot = body.Get<uint8_t>();
  uint32_t ms   = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Slots run from 0 to 55; the bound is tested before the frame is given the slot.
  if (slot >= NUM_AURA_SLOTS)
    return PlayerRefuseMessage(id, msg, "aura slot");
  CGBuffFrame::SetExpiry(slot, ms);
  return 1;
}

int OnCancelCombat(void*, uint32_t, uint32_t, CDataStore*) {
  if (Active())
    CGPlayer_C::SetCombatMode(0);
  return 1;
}

int OnHealSelf(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t amount = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // This message names no target, so the active player's guid fills in; 0 means there is none and
  // the heal is not shown.
  if (uint64_t player = CGPlayer_C::GetActive())
    CGGameUI::OnHeal(player, amount);
  return 1;
}

int OnHealOther(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t guid   = body.Get<uint64_t>();
  uint32_t amount = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  CGGameUI::OnHeal(guid, amount);
  return 1;
}

// ---- 330/331/424 bind point ----------------------------------------------------------------------------------
int OnBindPoint(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t map = body.Get<uint32_t>(), area = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  char name[TEXT_CHARS];
  // The second word packs two numbers: 0x000C0057 splits into 12 and 87. When no name is found the
  // line is left out, and the message still counts as handled.
  if (!AreaListGetAreaName((int32_t)map, (int32_t)(area >> 16), (int32_t)(area & 0xFFFF), name, sizeof name, false))
    return 1;
  char text[TEXT_CHARS];
  PlayerFormatText(text, sizeof text, "BIND_ZONE_DISPLAY", "s", name);
  SystemChat(text);
  return 1;
}

int OnBinderConfirm(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t binder = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Stored for later use outside this handler. The chat line takes no argument, hence the empty
  // kinds string.
  PlayerState().binder = binder;
  SoundInterfacePlaySound((int32_t)SOUND_DEATHBIND, nullptr, -1, 1.0f);
  char text[TEXT_CHARS];
  PlayerFormatText(text, sizeof text, "DEATHBIND_SUCCESSFUL", "");
  SystemChat(text);
  return 1;
}

// ---- 334 resurrection offer ----------------------------------------------------------------------------------
void OnOffererName(uint32_t, const uint64_t* guid, void*, bool found) {
  PLAYERSTATE& state = PlayerState();
  // The name may come after another offer has replaced this one, so an answer for anyone but the
  // current offerer is ignored.
  if (!guid || state.resurrectOfferer != *guid)
    return;
  const NameCache* record = found ? g_nameCache.GetRecord(*guid, nullptr, nullptr, nullptr) : nullptr;
  if (!record) {
    // Without a name no request can be shown, so the offer is forgotten.
    state.resurrectOfferer = 0;
    return;
  }
  if (CGPlayer_C* player = Active())
    player->ShowResurrectRequest(record->m_name);
}

int OnResurrectRequest(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t offerer = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Has to happen before the name is asked for, because OnOffererName compares against it.
  PlayerSetResurrectOfferer(offerer);
  // One question per offerer is enough: a repeated offer does not queue a second answer.
  g_nameCache.CancelCallback(offerer, OnOffererName, nullptr);
  // With a cached record the request is shown right here. Otherwise OnOffererName shows it when
  // the name arrives.
  const NameCache* record = g_nameCache.GetRecord(offerer, &offerer, OnOffererName, nullptr);
  if (record)
    if (CGPlayer_C* player = Active())
      player->ShowResurrectRequest(record->m_name);
  return 1;
}

// ---- 345 item push -----------------------------------------------------------------------------------------
int OnItemPush(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t receiver = body.Get<uint64_t>();
  uint32_t pushed = body.Get<uint32_t>(), show = body.Get<uint32_t>();
  uint8_t  bag    = body.Get<uint8_t>();
  uint32_t item   = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // The call takes its arguments in another order than the body: the receiver is first in the body
  // and third here.
  CGGameUI::OnItemPushResult(bag, item, receiver, pushed, show);
  return 1;
}

// ---- 364 pet spells -------------------------------------------------------------------------------------------
struct PETCOOLDOWN {
  // Takes 2 + 2 + 4 + 4 = 12 bytes in the body. It has no item field, so OnPetSpells passes 0 for
  // the item.
  uint16_t spell, category;
  uint32_t cooldown, categoryCooldown;
};

// Everything is read into locals first, then the old pet's data is cleared and the new is put in.
// A guid of 0 ends the body there and so just clears the bar and the spells.
int OnPetSpells(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t pet   = body.Get<uint64_t>();
  uint32_t value = 0, mode = 0;
  uint32_t actions[NUM_PET_ACTIONS] = {};
  std::vector<int32_t>     spells;
  std::vector<PETCOOLDOWN> cooldowns;
  if (pet) {
    value = body.Get<uint32_t>();
    mode  = body.Get<uint32_t>();
    for (uint32_t& action : actions)
      action = body.Get<uint32_t>();
    uint8_t count = body.Get<uint8_t>();
    // The count is one byte, so the spells take at most 255 * 2 = 510 bytes.
    if (!body.Holds(count, 2))
      return PlayerRefuseMessage(id, msg, SHORT_BODY);
    spells.resize(count);
    for (int32_t& spell : spells)
      spell = body.Get<uint16_t>();
    uint8_t cooldownCount = body.Get<uint8_t>();
    if (!body.Holds(cooldownCount, 12))
      return PlayerRefuseMessage(id, msg, SHORT_BODY);
    cooldowns.resize(cooldownCount);
    for (PETCOOLDOWN& c : cooldowns) {
      c.spell            = body.Get<uint16_t>();
      c.category         = body.Get<uint16_t>();
      c.cooldown         = body.Get<uint32_t>();
      c.categoryCooldown = body.Get<uint32_t>();
    }
  }
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // From here on state changes, so no refusal may follow. Clearing comes first, or actions and
  // spells of the previous pet would remain beside the new ones.
  CGPetInfo::ClearActions();
  CGSpellBookFrame::ClearPetSpells();
  std::vector<int32_t>& list = Notices().petSpells;
  list.clear();
  if (pet) {
    CGPetInfo::SetModeAndOrders(mode);
    for (uint32_t slot = 0; slot < NUM_PET_ACTIONS; ++slot)
      CGPetInfo::SetActionSlot(slot, actions[slot], 0);
    for (int32_t spell : spells) {
      // Spells past the limit are dropped from the list and the book alike, so PlayerPetSpellKnown
      // agrees with what the book was given.
      if (list.size() >= PLAYER_MAX_PET_SPELLS)
        break;
      list.push_back(spell);
      CGSpellBookFrame::AddPetSpell(spell);
    }
    for (const PETCOOLDOWN& c : cooldowns)
      RestoreCooldown(c.spell, 0, c.category, c.cooldown, c.categoryCooldown, 1);
  }
  // Sent after the list is complete, so that a listener does not see it half filled.
  CGSpellBookFrame::SignalSpellsChanged();
  CGPetInfo::SetPet(pet ? value : 0, pet);
  CGGameUI::UpdateTrainerServices();
  return 1;
}

// ---- 363, 424, 428, 441, 442: errors alone ----------------------------------------------------------------------
int ErrorOf(uint32_t id) {
  // The default stands for 442, the remaining message that the table sends to OnError. A new row
  // for OnError needs its own case here.
  switch (id) {
    case 363: return ERR_INVALID_PETNAME;
    case 424: return ERR_DEATHBINDALREADYBOUND;
    case 441: return ERR_FISH_NOT_HOOKED;
    default:  return ERR_FISH_ESCAPED;
  }
}

int OnError(void*, uint32_t id, uint32_t, CDataStore*) {
  CGGameUI::DisplayError((uint32_t)ErrorOf(id));
  return 1;
}

int OnBankSlotResult(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t result = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Results 0, 1 and 2 become errors 230, 231 and 232; higher ones are ignored, since the numbers
  // after that are not part of the group.
  if (result < 3)
    CGGameUI::DisplayError(ERR_BANKSLOT_FAILED_TOO_MANY + result);
  return 1;
}

int OnShowBank(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t banker = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  CGGameUI::Target(banker);
  CGBankFrame::Open(banker);
  return 1;
}

// ---- 453 level up, 454 minimap ping -------------------------------------------------------------------------------
int OnLevelUp(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t level = body.Get<uint32_t>(), a = body.Get<uint32_t>(), b = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // The race is read from the player's unit data, so without an active player no event is sent.
  CGPlayer_C* player = Active();
  if (!player)
    return 1;
  uint32_t race = player->UnitWord(UF_BYTES_0_WORD) & 0xFF;
  // The division drops the remainder before the product: level 27 gives 10 + 2 * 5 = 20, and level
  // 30 gives 25.
  int      t0   = (int)(10 + level / 10 * 5);
  // The value is 2 when the race byte is 1 and the level divides by 5, as at level 25, and 1
  // otherwise.
  int      t1   = 1 + (race == 1 && level % 5 == 0 ? 1 : 0);
  SignalEvent(EVENT_PLAYER_LEVEL_UP, "PLAYER_LEVEL_UP", "%d%d%d%d%d", (int)level, (int)a, (int)b, t0, t1);
  return 1;
}

int OnMinimapPing(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t pinger = body.Get<uint64_t>();
  float    x = body.Float(), y = body.Float();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Tested after the length, because missing coordinates read as 0 and would pass as finite.
  if (!body.Finite())
    return PlayerRefuseMessage(id, msg, "not finite");
  WorldFrameHooks().MinimapPing(pinger, x, y);
  return 1;
}

// ---- 458-460 mirror timers -------------------------------------------------------------------------------------
const char* TimerName(uint32_t type) {
  static const char* const s_names[] = {"EXHAUSTION", "BREATH", "FEIGNDEATH"};
  // The type comes straight from the body, so it is bounded before the lookup; 3 and above give
  // "UNKNOWN" and the event is still sent.
  return type < 3 ? s_names[type] : "UNKNOWN";
}

int OnMirrorTimerStart(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t type = body.Get<uint32_t>();
  uint32_t v1 = body.Get<uint32_t>(), v2 = body.Get<uint32_t>(), v3 = body.Get<uint32_t>();
  uint8_t  paused = body.Get<uint8_t>();
  uint32_t spell  = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  const char*     name   = TimerName(type);
  // The cast turns numbers from 0x80000000 up into negative ones, so neither these nor 0 reach the
  // spell table.
  const SpellRec* record = (int32_t)spell > 0 ? g_spellDB.GetRecord((int32_t)spell) : nullptr;
  const char*     label  = record ? record->m_Name.Get() : nullptr;
  // The label falls back in steps: the spell's name, then the text of a token such as
  // BREATH_LABEL, then an empty string.
  if (!label) {
    char token[64];
    YStrPrintf(token, sizeof token, "%s_LABEL", name);
    label = FrameScript_GetText(token, -1, 0);
    // The label is passed to a %s conversion, which must not get a null pointer.
    label = label ? label : "";
  }
  SignalEvent(EVENT_MIRROR_TIMER_START, "MIRROR_TIMER_START", "%s%d%d%d%d%s", name, (int)v1, (int)v2, (int)v3, (int)paused, label);
  return 1;
}

int OnMirrorTimerPause(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t type   = body.Get<uint32_t>();
  uint8_t  paused = body.Get<uint8_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  SignalEvent(EVENT_MIRROR_TIMER_PAUSE, "MIRROR_TIMER_PAUSE", "%s%d", TimerName(type), (int)paused);
  return 1;
}

int OnMirrorTimerStop(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t type = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  SignalEvent(EVENT_MIRROR_TIMER_STOP, "MIRROR_TIMER_STOP", "%s", TimerName(type));
  return 1;
}

// ---- 475/476 item timers -----------------------------------------------------------------------------------------
int OnItemDuration(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t guid    = body.Get<uint64_t>();
  uint32_t seconds = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // An item that exists gets its time directly. Otherwise the time waits in a record under the
  // item's guid until ApplyItemTimers finds it.
  if (CGItem_C* item = PlayerItemByGUID(guid)) {
    item->SetDurationTimeLeft((int32_t)seconds);
    return 1;
  }
  // The result is used without a test, so with true the function has to deliver a record.
  // ApplyItemTimers passes false and does test for null.
  PlayerFindItemExpiration(guid, true)->duration = seconds;
  return 1;
}

int OnEnchantmentTime(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint64_t guid    = body.Get<uint64_t>();
  uint32_t slot    = body.Get<uint32_t>();
  uint32_t seconds = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  // Checked ahead of both branches because the slot indexes enchantTimes in the waiting record.
  if (slot >= ITEM_EXPIRATION_ENCHANTMENTS)
    return PlayerRefuseMessage(id, msg, "enchantment slot");
  if (CGItem_C* item = PlayerItemByGUID(guid)) {
    item->SetEnchantmentTimeLeft(slot, (int32_t)seconds);
    return 1;
  }
  PlayerFindItemExpiration(guid, true)->enchantTimes[slot] = seconds;
  return 1;
}

// ---- 489 zone explored -------------------------------------------------------------------------------------------
int OnZoneExplored(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY     body(msg);
  uint32_t area = body.Get<uint32_t>(), experience = body.Get<uint32_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  const AreaTableRec* record = experience >= 1 ? g_areaTableDB.GetRecord((int32_t)area) : nullptr;
  if (!record)
    return 1;
  // The name goes into both messages as a string, so a missing one is replaced by an empty text.
  const char* name = record->m_AreaName.Get();
  name = name ? name : "";
  CGGameUI::DisplayError(ERR_ZONE_EXPLORED, name);
  CGGameUI::DisplayError(ERR_ZONE_EXPLORED_XP, name, experience);
  return 1;
}

// ---- 492 random roll ------------------------------------------------------------------------------------------------
void ShowRoll(const char* name, const WAITINGROLL& roll) {
  char text[TEXT_CHARS];
  // The text takes the roll before the bounds, while the body and WAITINGROLL hold the bounds
  // first; the four arguments have to follow "sddd".
  PlayerFormatText(text, sizeof text, "RANDOM_ROLL_RESULT", "sddd", name, (int)roll.roll, (int)roll.minimum, (int)roll.maximum);
  SystemChat(text);
}

// The roller's name came (or will not): its waiting lines are shown in order, or dropped.
void OnRollerName(uint32_t, const uint64_t* guid, void*, bool found) {
  if (!guid)
    return;
  // Stays null when the name could not be had; the waiting lines are then taken out of the list
  // below but not shown.
  const NameCache*          record = found ? g_nameCache.GetRecord(*guid, nullptr, nullptr, nullptr) : nullptr;
  std::vector<WAITINGROLL>& rolls  = Notices().waitingRolls;
  std::vector<WAITINGROLL>  shown;
  // Walks the list by iterator because erase returns the next valid one; advancing after an erase
  // would skip a line. The matches keep their order and have left the list before the chat is
  // called.
  for (auto it = rolls.begin(); it != rolls.end();) {
    if (it->roller != *guid) {
      ++it;
      continue;
    }
    shown.push_back(*it);
    it = rolls.erase(it);
  }
  if (record)
    for (const WAITINGROLL& roll : shown)
      ShowRoll(record->m_name, roll);
}

int OnRandomRoll(void*, uint32_t id, uint32_t, CDataStore* msg) {
  BODY        body(msg);
  WAITINGROLL roll;
  roll.minimum = body.Get<uint32_t>();
  roll.maximum = body.Get<uint32_t>();
  roll.roll    = body.Get<uint32_t>();
  roll.roller  = body.Get<uint64_t>();
  if (!body.Ok())
    return PlayerRefuseMessage(id, msg, SHORT_BODY);
  std::vector<WAITINGROLL>& rolls = Notices().waitingRolls;
  bool asked = false;
  // If this roller already has a line waiting, a question is under way. The new roll then queues
  // behind it, which keeps the lines in order and avoids a second callback.
  for (const WAITINGROLL& w : rolls)
    asked = asked || w.roller == roll.roller;
  if (!asked) {
    uint64_t guid = roll.roller;
    // A cached name shows the roll at once and nothing is stored; otherwise OnRollerName is left
    // to show it.
    if (const NameCache* record = g_nameCache.GetRecord(guid, &guid, OnRollerName, nullptr)) {
      ShowRoll(record->m_name, roll);
      return 1;
    }
  }
  // Keeps the list at 64 at most, even if names do not arrive. A 65th roll pushes out the oldest
  // one, which is then not shown.
  if (rolls.size() >= MAX_WAITING_ROLLS) {
    PlayerWarn("PLAYERROLLSWAITING|0x%016" PRIX64, rolls.front().roller);
    rolls.erase(rolls.begin());
  }
  rolls.push_back(roll);
  return 1;
}

// ---- the table --------------------------------------------------------------------------------------------------
constexpr PLAYERHANDLER s_rows[] = {
  {27, OnForceFlags},        {35, OnGodMode},           {237, OnCinematic},        {246, OnEmote},
  {261, OnInventoryChangeFailure}, {262, OnOpenBag},    {264, OnInspect},          {277, OnInitialFactions},
  {278, OnFaction},          {279, OnFaction},          {282, OnProficiency},      {284, OnActionButtons},
  {285, OnInitialSpells},    {286, OnSpellLearned},     {287, OnSpellSuperseded},  {298, OnAuraDuration},
  {321, OnCancelCombat},     {323, OnHealSelf},         {324, OnHealOther},        {330, OnBindPoint},
  {331, OnBinderConfirm},    {334, OnResurrectRequest}, {345, OnItemPush},         {363, OnError},
  {364, OnPetSpells},        {424, OnError},            {426, OnShowBank},         {428, OnBankSlotResult},
  {441, OnError},            {442, OnError},            {453, OnLevelUp},          {454, OnMinimapPing},
  {458, OnMirrorTimerStart}, {459, OnMirrorTimerPause}, {460, OnMirrorTimerStop},  {475, OnItemDuration},
  {476, OnEnchantmentTime},  {489, OnZoneExplored},     {492, OnRandomRoll},
};

}  // namespace

// Rows may share a handler: OnFaction serves 278 and 279, and OnError serves four ids, so these
// two rely on the id they are given.
PLAYERHANDLERS PlayerMessageHandlers() { return PlayerHandlerTable(s_rows); }

// ---- initial spells, action buttons, pet spells ----------------------------------------------------------------
void CGPlayer_C::LearnInitialSpells() {
  CGPlayer_C* player = Active();
  if (!player)
    return;
  // The book is emptied before the spells are learned, so a second run does not start from the
  // entries of the first.
  CGSpellBookFrame::Reset();
  // A copy: learning may reach code that changes the list.
  std::vector<INITIALSPELL> spells = Notices().initialSpells;
  // The waiting list is not emptied by this; PlayerForgetInitialSpells does that.
  for (const INITIALSPELL& s : spells)
    player->OnSpellLearned(s.spell, s.value, 0, 1);
}

// Takes the count from the caller but stops at PLAYER_NUM_BUTTONS as well. The player's spells
// must be learned before this runs, or spell buttons are skipped as unknown.
void CGPlayer_C::PlaceActionButtons(const uint32_t* buttons, uint32_t count) {
  CGPlayer_C* player = Active();
  if (!player || !buttons)
    return;
  for (uint32_t slot = 0; slot < count && slot < PLAYER_NUM_BUTTONS; ++slot) {
    // A spell action (no kind bits) is placed only when the player knows the spell.
    int32_t value = (int32_t)buttons[slot];
    // The sign test looks at the top bit: 0x80000005 is negative and is placed unchecked, while
    // 133 is placed only if spell 133 is known. A skipped slot is not cleared here.
    if (value >= 0 && !player->IsSpellKnown(value))
      continue;
    CGActionBarFrame::InitSlot(slot, buttons[slot]);
  }
}

// Answers from the list of the last pet message, which is empty without a pet.
bool PlayerPetSpellKnown(int32_t spell) {
  for (int32_t known : Notices().petSpells)
    if (known == spell)
      return true;
  return false;
}

// Swapping with an empty vector also gives the memory back, which clear would not have to do.
void PlayerForgetInitialSpells() { std::vector<INITIALSPELL>().swap(Notices().initialSpells); }

// Leaves the initial spells alone, as they have their own function above. With the area trigger at
// 0, a player still standing in one will report it again at the next check.
void PlayerForgetNotices() {
  NOTICES& notices = Notices();
  std::vector<int32_t>().swap(notices.petSpells);
  std::vector<WAITINGROLL>().swap(notices.waitingRolls);
  notices.areaTrigger = 0;
  PlayerClearItemExpirations();
}

// ---- item timers ------------------------------------------------------------------------------------------------
// The item arrived after its timers: they start now, once.
void CGPlayer_C::ApplyItemTimers(CGItem_C* item) {
  // A null item or one without a waiting record is left as it is, so this can be called for every
  // item that arrives.
  ITEMEXPIRATION* record = item ? PlayerFindItemExpiration(item->GetGUID(), false) : nullptr;
  if (!record)
    return;
  item->SetDurationTimeLeft((int32_t)record->duration);
  // The enchantment times are all written, including slots for which no message came; those get
  // what the record holds.
  for (uint32_t slot = 0; slot < ITEM_EXPIRATION_ENCHANTMENTS; ++slot)
    item->SetEnchantmentTimeLeft(slot, (int32_t)record->enchantTimes[slot]);
  // Deleted after use, or a later call for the same item would set the old times again.
  PlayerDeleteItemExpiration(record);
}

// ---- the opening object -------------------------------------------------------------------------------------------
void CGPlayer_C::SetOpeningObject(uint64_t guid, int opening) { m_openingObject = opening ? guid : 0; }

// ---- area triggers -----------------------------------------------------------------------------------------------
namespace {
// Works in double and returns the square, so callers compare with a squared radius and no root is
// needed.
float SquaredDistance(const NQuillan::C3Vector& p, const AreaTriggerRec* row) {
  double dx = (double)p.x - row->m_Pos[0], dy = (double)p.y - row->m_Pos[1], dz = (double)p.z - row->m_Pos[2];
  return (float)(dx * dx + dy * dy + dz * dz);
}
}  // namespace

// Every 100 ms (the timer of PlayerInitialize): the first trigger of the table that the player
// stands in is reported once, and again only after the player went 10 % beyond its radius.
void PlayerCheckAreaTriggers() {
  CGPlayer_C* player = Active();
  if (!player)
    return;
  NQuillan::C3Vector position;
  player->GetPosition(&position);
  // Comparisons with a NaN are false, so without this the current trigger would look left and be
  // reported again later.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    return;
  int32_t  map     = (int32_t)player->GetMapID();
  NOTICES& notices = Notices();
  if (notices.areaTrigger) {
    const AreaTriggerRec* row = g_areaTriggerDB.GetRecord((int32_t)notices.areaTrigger);
    if (row && row->m_ContinentID == map) {
      float reach = row->m_Radius * AREATRIGGER_LEAVE_SCALE;
      // While the current trigger holds, the table is not searched, so an overlapping trigger
      // waits until this one is left.
      if (SquaredDistance(position, row) < reach * reach)
        return;
    }
    // Reached when the player has gone far enough, is on another map or the row no longer exists.
    // The search below may find a new trigger in the same call.
    notices.areaTrigger = 0;
  }
  for (int32_t i = 0; i < g_areaTriggerDB.GetNumRecords(); ++i) {
    const AreaTriggerRec* row = g_areaTriggerDB.GetRecordByIndex(i);
    // The comparison is strict, so a trigger of radius 0 does not fire. Where triggers overlap,
    // the earlier row wins.
    if (!row || row->m_ContinentID != map || !(SquaredDistance(position, row) < row->m_Radius * row->m_Radius))
      continue;
    QDataStore msg;
    msg.Put(MSG_AREATRIGGER).Put((uint32_t)row->m_ID);
    msg.Finalize();
    ClntObjMgrServices().Send(&msg);
    // Remembered so that the next checks stop at the hold test above; without it the message would
    // go out at each check.
    notices.areaTrigger = (uint32_t)row->m_ID;
    return;
  }
}
