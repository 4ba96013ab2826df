/*
 * Maps event numbers to script names, resolves unit tokens to units and back, and turns replicated
 * field changes into script events. InitEventNames fills the shared name table, which also decides
 * which unit fields get a hook, so it has to run before InstallUnitHooks. A changed field reaches
 * one of the callbacks, which passes the GUID and an event number to SignalUnitEvent; that looks
 * up the tokens naming the GUID and raises the event once for each. Raising depends on one shared
 * flag set through SetActive, while hooks can be installed and removed whatever its state.
 */
#include "Ui/CGScriptEvents.h"

#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameUIHooks.h"
#include "YStr.h"

#include <cstring>

namespace {

// Type bits and the blocks the hooks watch.
constexpr uint32_t TYPEBIT_UNIT   = 0x08;
constexpr uint32_t TYPEBIT_PLAYER = 0x10;
// The block identifiers and the mask bits belong together: 1 << 3 is 0x08 and 1 << 4 is 0x10.
// FieldBase takes the identifier, ObjectTypeMask is tested against the bit.
constexpr uint32_t TYPEID_UNIT    = 3;
constexpr uint32_t TYPEID_PLAYER  = 4;
// Slots of 8 bytes from the start of the player block, one GUID each; the last, slot 22, begins at
// byte 176.
constexpr uint32_t INVENTORY_HOOKS = 23;
// Byte offsets inside the player block, unlike the unit events, which are numbered in 4-byte
// words.
constexpr uint32_t PLAYER_XP_OFFSET = 592;
constexpr uint32_t PLAYER_NEXT_LEVEL_XP_OFFSET = 596;

// Indexed by event number. A null entry below 178 also means that the field gets no hook.
const char* s_names[NUM_GAME_SCRIPT_EVENTS];
bool        s_active;
// Backing store for the pointers GetUnitTokens hands out; the next call that finds a token
// overwrites it.
char        s_tokens[GAMEUI_MAX_UNIT_TOKENS][GAMEUI_UNIT_TOKEN_CHARS];

// One name for an inclusive run of event numbers; a single field has first equal to last.
struct UNITEVENTNAME {
  uint32_t    first;
  uint32_t    last;
  const char* name;
};

// Numbers missing here stay null in s_names, so InstallUnitHooks skips those fields. The numbers
// are word positions in the unit block and have to stay below 178, where the general events begin.
const UNITEVENTNAME s_unitNames[] = {
    {12, 12, "UNIT_COMBO_TARGET"},   {16, 16, "UNIT_HEALTH"},         {17, 17, "UNIT_MANA"},
    {18, 18, "UNIT_RAGE"},           {19, 19, "UNIT_FOCUS"},          {20, 20, "UNIT_ENERGY"},
    {21, 21, "UNIT_MAXHEALTH"},      {22, 22, "UNIT_MAXMANA"},        {23, 23, "UNIT_MAXRAGE"},
    {24, 24, "UNIT_MAXFOCUS"},       {25, 25, "UNIT_MAXENERGY"},      {26, 26, "UNIT_LEVEL"},
    {27, 27, "UNIT_FACTION"},        {28, 28, "UNIT_DISPLAYPOWER"},   {29, 33, "UNIT_STATS"},
    {49, 49, "UNIT_MONEY"},          {113, 113, "UNIT_AURASTATE"},    {114, 119, "UNIT_DAMAGE_DONE_MODS"},
    {134, 135, "UNIT_ATTACK_SPEED"}, {136, 141, "UNIT_RESISTANCE"},   {147, 147, "UNIT_DAMAGE"},
    {148, 153, "UNIT_RESISTANCE_BUFF_MODS_POSITIVE"},                 {154, 159, "UNIT_RESISTANCE_BUFF_MODS_NEGATIVE"},
    {160, 165, "UNIT_RESISTANCE_ITEM_MODS"},                          {176, 176, "UNIT_COMBO_POINTS"},
};

// Position decides the number: entry i is event 178 + i, so entry 5 is 183, the value of
// GAMEUIEVENT_UNIT_INVENTORY_CHANGED. Inserting or removing a row shifts every later event; the
// null at 352 holds its place for that reason.
const char* const s_generalNames[NUM_GAME_SCRIPT_EVENTS - NUM_UNIT_FIELD_EVENTS] = {
    /* 178 */ "UNIT_COMBAT",
    /* 179 */ "UNIT_SPELLMISS",
    /* 180 */ "UNIT_NAME_UPDATE",
    /* 181 */ "UNIT_PORTRAIT_UPDATE",
    /* 182 */ "UNIT_MODEL_CHANGED",
    /* 183 */ "UNIT_INVENTORY_CHANGED",
    /* 184 */ "ITEM_LOCK_CHANGED",
    /* 185 */ "PLAYER_XP_UPDATE",
    /* 186 */ "PLAYER_REGEN_DISABLED",
    /* 187 */ "PLAYER_REGEN_ENABLED",
    /* 188 */ "PLAYER_AURAS_CHANGED",
    /* 189 */ "PLAYER_ENTER_COMBAT",
    /* 190 */ "PLAYER_LEAVE_COMBAT",
    /* 191 */ "PLAYER_TARGET_CHANGED",
    /* 192 */ "PLAYER_PET_CHANGED",
    /* 193 */ "PLAYER_CONTROL_LOST",
    /* 194 */ "PLAYER_CONTROL_GAINED",
    /* 195 */ "PLAYER_LEVEL_UP",
    /* 196 */ "ZONE_CHANGED",
    /* 197 */ "MINIMAP_ZONE_CHANGED",
    /* 198 */ "MINIMAP_UPDATE_ZOOM",
    /* 199 */ "SCREENSHOT_SUCCEEDED",
    /* 200 */ "SCREENSHOT_FAILED",
    /* 201 */ "ACTIONBAR_SHOWGRID",
    /* 202 */ "ACTIONBAR_HIDEGRID",
    /* 203 */ "ACTIONBAR_PAGE_CHANGED",
    /* 204 */ "ACTIONBAR_SLOT_CHANGED",
    /* 205 */ "ACTIONBAR_UPDATE_STATE",
    /* 206 */ "ACTIONBAR_UPDATE_USABLE",
    /* 207 */ "ACTIONBAR_UPDATE_COOLDOWN",
    /* 208 */ "UPDATE_BONUS_ACTIONBAR",
    /* 209 */ "PARTY_MEMBERS_CHANGED",
    /* 210 */ "PARTY_LEADER_CHANGED",
    /* 211 */ "PARTY_MEMBER_ENABLE",
    /* 212 */ "PARTY_MEMBER_DISABLE",
    /* 213 */ "PARTY_LOOT_METHOD_CHANGED",
    /* 214 */ "SYSMSG",
    /* 215 */ "UI_ERROR_MESSAGE",
    /* 216 */ "UI_INFO_MESSAGE",
    /* 217 */ "CHAT_MSG_SAY",
    /* 218 */ "CHAT_MSG_PARTY",
    /* 219 */ "CHAT_MSG_GUILD",
    /* 220 */ "CHAT_MSG_OFFICER",
    /* 221 */ "CHAT_MSG_YELL",
    /* 222 */ "CHAT_MSG_WHISPER",
    /* 223 */ "CHAT_MSG_WHISPER_INFORM",
    /* 224 */ "CHAT_MSG_EMOTE",
    /* 225 */ "CHAT_MSG_TEXT_EMOTE",
    /* 226 */ "CHAT_MSG_SYSTEM",
    /* 227 */ "CHAT_MSG_MONSTER_SAY",
    /* 228 */ "CHAT_MSG_MONSTER_YELL",
    /* 229 */ "CHAT_MSG_MONSTER_EMOTE",
    /* 230 */ "CHAT_MSG_CHANNEL",
    /* 231 */ "CHAT_MSG_CHANNEL_JOIN",
    /* 232 */ "CHAT_MSG_CHANNEL_LEAVE",
    /* 233 */ "CHAT_MSG_CHANNEL_LIST",
    /* 234 */ "CHAT_MSG_CHANNEL_NOTICE",
    /* 235 */ "CHAT_MSG_CHANNEL_NOTICE_USER",
    /* 236 */ "CHAT_MSG_AFK",
    /* 237 */ "CHAT_MSG_DND",
    /* 238 */ "CHAT_MSG_COMBAT_LOG",
    /* 239 */ "CHAT_MSG_IGNORED",
    /* 240 */ "CHAT_MSG_SKILL",
    /* 241 */ "CHAT_MSG_LOOT",
    /* 242 */ "LANGUAGE_LIST_CHANGED",
    /* 243 */ "TIME_PLAYED_MSG",
    /* 244 */ "SPELLS_CHANGED",
    /* 245 */ "CURRENT_SPELL_CAST_CHANGED",
    /* 246 */ "SPELL_UPDATE_COOLDOWN",
    /* 247 */ "CHARACTER_POINTS_CHANGED",
    /* 248 */ "SKILL_LINES_CHANGED",
    /* 249 */ "ITEM_PUSH",
    /* 250 */ "LOOT_OPENED",
    /* 251 */ "LOOT_SLOT_CLEARED",
    /* 252 */ "LOOT_CLOSED",
    /* 253 */ "PLAYER_ENTERING_WORLD",
    /* 254 */ "PLAYER_LEAVING_WORLD",
    /* 255 */ "PLAYER_ALIVE",
    /* 256 */ "PLAYER_DEAD",
    /* 257 */ "PLAYER_CAMPING",
    /* 258 */ "PLAYER_QUITING",
    /* 259 */ "PLAYER_STAND",
    /* 260 */ "PLAYER_SIT",
    /* 261 */ "RESURRECT_REQUEST",
    /* 262 */ "PARTY_INVITE_REQUEST",
    /* 263 */ "PARTY_INVITE_CANCEL",
    /* 264 */ "GUILD_INVITE_REQUEST",
    /* 265 */ "GUILD_INVITE_CANCEL",
    /* 266 */ "TRADE_REQUEST",
    /* 267 */ "TRADE_REQUEST_CANCEL",
    /* 268 */ "LOOT_BIND_CONFIRM",
    /* 269 */ "EQUIP_BIND_CONFIRM",
    /* 270 */ "AUTOEQUIP_BIND_CONFIRM",
    /* 271 */ "DELETE_ITEM_CONFIRM",
    /* 272 */ "CURSOR_UPDATE",
    /* 273 */ "ITEM_TEXT_BEGIN",
    /* 274 */ "ITEM_TEXT_TRANSLATION",
    /* 275 */ "ITEM_TEXT_READY",
    /* 276 */ "ITEM_TEXT_CLOSED",
    /* 277 */ "QUEST_GREETING",
    /* 278 */ "QUEST_DETAIL",
    /* 279 */ "QUEST_PROGRESS",
    /* 280 */ "QUEST_COMPLETE",
    /* 281 */ "QUEST_FINISHED",
    /* 282 */ "QUEST_ITEM_UPDATE",
    /* 283 */ "TAXIMAP_OPENED",
    /* 284 */ "TAXIMAP_CLOSED",
    /* 285 */ "QUEST_LOG_UPDATE",
    /* 286 */ "TRAINER_SHOW",
    /* 287 */ "TRAINER_UPDATE",
    /* 288 */ "TRAINER_CLOSED",
    /* 289 */ "CVAR_UPDATE",
    /* 290 */ "TRADE_SKILL_SHOW",
    /* 291 */ "TRADE_SKILL_UPDATE",
    /* 292 */ "TRADE_SKILL_CLOSE",
    /* 293 */ "MERCHANT_SHOW",
    /* 294 */ "MERCHANT_UPDATE",
    /* 295 */ "MERCHANT_CLOSED",
    /* 296 */ "TRADE_SHOW",
    /* 297 */ "TRADE_CLOSED",
    /* 298 */ "TRADE_UPDATE",
    /* 299 */ "TRADE_ACCEPT_UPDATE",
    /* 300 */ "TRADE_TARGET_ITEM_CHANGED",
    /* 301 */ "TRADE_PLAYER_ITEM_CHANGED",
    /* 302 */ "TRADE_MONEY_CHANGED",
    /* 303 */ "PLAYER_TRADE_MONEY",
    /* 304 */ "BAG_OPEN",
    /* 305 */ "BAG_UPDATE",
    /* 306 */ "BAG_CLOSED",
    /* 307 */ "BAG_UPDATE_COOLDOWN",
    /* 308 */ "SOULSTONE_RECEIVED",
    /* 309 */ "LOCALPLAYER_PET_RENAMED",
    /* 310 */ "UNIT_ATTACK",
    /* 311 */ "UNIT_DEFENSE",
    /* 312 */ "PET_ATTACK_START",
    /* 313 */ "PET_ATTACK_STOP",
    /* 314 */ "UPDATE_MOUSEOVER_UNIT",
    /* 315 */ "SPELLCAST_START",
    /* 316 */ "SPELLCAST_STOP",
    /* 317 */ "SPELLCAST_FAILED",
    /* 318 */ "SPELLCAST_INTERRUPTED",
    /* 319 */ "SPELLCAST_DELAYED",
    /* 320 */ "SPELLCAST_CHANNEL_START",
    /* 321 */ "SPELLCAST_CHANNEL_UPDATE",
    /* 322 */ "CLEAR_TOOLTIP",
    /* 323 */ "TOOLTIP_ADD_MONEY",
    /* 324 */ "PLAYER_GUILD_UPDATE",
    /* 325 */ "QUEST_ACCEPT_CONFIRM",
    /* 326 */ "PLAYERBANKSLOTS_CHANGED",
    /* 327 */ "BANKFRAME_OPENED",
    /* 328 */ "BANKFRAME_CLOSED",
    /* 329 */ "PLAYERBANKBAGSLOTS_CHANGED",
    /* 330 */ "FRIENDLIST_UPDATE",
    /* 331 */ "IGNORELIST_UPDATE",
    /* 332 */ "PLAYER_LOGOUT_FAILED",
    /* 333 */ "PET_BAR_UPDATE",
    /* 334 */ "PET_BAR_UPDATE_COOLDOWN",
    /* 335 */ "PET_BAR_SHOWGRID",
    /* 336 */ "PET_BAR_HIDEGRID",
    /* 337 */ "MINIMAP_PING",
    /* 338 */ "CHAT_MSG_COMBAT_LOG_ENEMY",
    /* 339 */ "CHAT_MSG_COMBAT_LOG_SELF",
    /* 340 */ "CHAT_MSG_COMBAT_LOG_PARTY",
    /* 341 */ "CHAT_MSG_COMBAT_LOG_ERROR",
    /* 342 */ "CHAT_MSG_COMBAT_LOG_MISC_INFO",
    /* 343 */ "CRAFT_SHOW",
    /* 344 */ "CRAFT_UPDATE",
    /* 345 */ "CRAFT_CLOSE",
    /* 346 */ "MIRROR_TIMER_START",
    /* 347 */ "MIRROR_TIMER_PAUSE",
    /* 348 */ "MIRROR_TIMER_STOP",
    /* 349 */ "WORLD_MAP_UPDATE",
    /* 350 */ "AUTOFOLLOW_BEGIN",
    /* 351 */ "AUTOFOLLOW_END",
    /* 352 */ nullptr,
    /* 353 */ "CINEMATIC_START",
    /* 354 */ "CINEMATIC_STOP",
    /* 355 */ "UPDATE_FACTION",
    /* 356 */ "CLOSE_WORLD_MAP",
    /* 357 */ "OPEN_TABARD_FRAME",
    /* 358 */ "CLOSE_TABARD_FRAME",
    /* 359 */ "TABARD_CANSAVE_CHANGED",
    /* 360 */ "SHOW_COMPARE_TOOLTIP",
    /* 361 */ "GUILD_REGISTRAR_SHOW",
    /* 362 */ "GUILD_REGISTRAR_CLOSED",
    /* 363 */ "DUEL_REQUESTED",
    /* 364 */ "DUEL_OUTOFBOUNDS",
    /* 365 */ "DUEL_INBOUNDS",
    /* 366 */ "DUEL_FINISHED",
    /* 367 */ "TUTORIAL_TRIGGER",
    /* 368 */ "PET_DISMISS_START",
    /* 369 */ "UPDATE_BINDINGS",
    /* 370 */ "UPDATE_SHAPESHIFT_FORMS",
    /* 371 */ "WHO_LIST_UPDATE",
    /* 372 */ "UPDATE_LFG",
    /* 373 */ "PETITION_SHOW",
    /* 374 */ "PETITION_CLOSED",
};

const GAMEUIHOOKS& H() { return GameUIHooks(); }

// A charmed unit takes precedence over a summoned one, so "pet" names the charm while both exist.
// A null player gives 0, which lets callers pass ObjectPtr's result unchecked.
uint64_t PetGUID(CGObject_C* player) {
  if (!player)
    return 0;
  uint64_t charm = H().UnitCharm(player);
  return charm ? charm : H().UnitSummon(player);
}

// "party" then one character: 1..4 name slots 0..3; -1 when the last character names none.
// The tokens are asked for on every unit function call: compared as ASCII without regard to case
// (the names are lower-case letters), so no locale is consulted.
bool TokenStartsWith(const char* token, const char* name) {
  // OR with 0x20 folds A..Z to lower case, so "PARTY3" starts with "party". A token that ends
  // early stops the loop too: its terminator becomes a space, which equals no letter, and nothing
  // is read past it.
  for (; *name; ++token, ++name)
    if ((*token | 0x20) != *name)
      return false;
  return true;
}
bool TokenIs(const char* token, const char* name) {
  // The character after the prefix is read only once the prefix has matched, so the index stays
  // within the string. "targets" fails for "target" because an 's' stands where the end should be.
  size_t length = strlen(name);
  return TokenStartsWith(token, name) && token[length] == '\0';
}
// Only the prefix counts, so "party5" is still a party token: lookups answer 0 or null for it and
// do not raise the unknown-unit error.
bool IsPartyToken(const char* token) { return TokenStartsWith(token, "party"); }
// "party3" gives '3' - '1' = 2. The token must not be empty, because the index is its length minus
// one; callers have matched "party" first.
int  PartySlot(const char* token) {
  char last = token[strlen(token) - 1];
  return last >= '1' && last <= '4' ? last - '1' : -1;
}

// An object without the unit bit is treated like no object at all, so a target or mouseover that
// is not a unit yields null.
CGObject_C* UnitOrNull(uint64_t guid) {
  CGObject_C* object = guid ? H().ObjectPtr(guid) : nullptr;
  return object && (H().ObjectTypeMask(object) & TYPEBIT_UNIT) ? object : nullptr;
}

// Returns the new count, or the old one when the four buffers are full; a fifth match is dropped,
// so the order of the tests in GetUnitTokens decides which tokens survive.
uint32_t AddToken(uint32_t count, const char* token) {
  if (count >= GAMEUI_MAX_UNIT_TOKENS)
    return count;
  YStrCopy(s_tokens[count], token, GAMEUI_UNIT_TOKEN_CHARS);
  return count + 1;
}

int32_t UnitBlockBase()   { return H().FieldBase(TYPEID_UNIT); }
int32_t PlayerBlockBase() { return H().FieldBase(TYPEID_PLAYER); }

}  // namespace

namespace CGScriptEvents {

// Needed before InstallUnitHooks, since a null name means no hook. RemoveUnitHooks consults the
// same names, so the set of named fields must be the same at both times.
void InitEventNames() {
  GameUITapCall("CGScriptEvents::InitEventNames");
  memset(s_names, 0, sizeof s_names);
  // The upper bound is included: the row 29..33 writes five entries.
  for (const UNITEVENTNAME& row : s_unitNames)
    for (uint32_t n = row.first; n <= row.last; ++n)
      s_names[n] = row.name;
  for (uint32_t i = 0; i < NUM_GAME_SCRIPT_EVENTS - NUM_UNIT_FIELD_EVENTS; ++i)
    s_names[NUM_UNIT_FIELD_EVENTS + i] = s_generalNames[i];
}

// Points at the live table, so a later InitEventNames is seen through a pointer already handed
// out.
const char* const* GetEventNames() { return s_names; }
// Besides the two signal functions here, the spell book asks IsActive before raising its events.
// What is signalled while the flag is off is dropped, not queued.
void SetActive(bool active) { s_active = active; }
bool IsActive() { return s_active; }

// Token to GUID. For player, pet, target, party and npc the GUID is returned without asking
// whether its object is present or a unit, so a party member can have a GUID here and still give
// null from GetUnitObject.
uint64_t GetUnitGUID(const char* token) {
  uint64_t player = H().ActivePlayer();
  if (!player || !token || !*token)
    return 0;
  if (TokenIs(token, "player"))
    return player;
  if (TokenIs(token, "pet"))
    return PetGUID(H().ObjectPtr(player));
  if (TokenIs(token, "target"))
    return CGGameUI::GetTargetGUID();
  if (IsPartyToken(token)) {
    int slot = PartySlot(token);
    return slot < 0 ? 0 : CGGameUI::GetPartyMemberGUID(slot);
  }
  if (TokenIs(token, "npc"))
    return CGGameUI::GetInteractNPC();
  // The mouse may rest on something that is not a unit, so this token goes through the type test
  // and answers 0 for other objects.
  if (TokenIs(token, "mouseover"))
    return UnitOrNull(CGGameUI::GetMouseoverGUID()) ? CGGameUI::GetMouseoverGUID() : 0;
  // No return follows, so the function depends on FrameScript_Error leaving through the script
  // error.
  FrameScript_Error("Unknown unit name: %s", token);
}

// Token to object, with the same words as GetUnitGUID. Target, npc and mouseover must carry the
// unit bit; player, pet and party members are returned as ObjectPtr gives them.
CGObject_C* GetUnitObject(const char* token) {
  uint64_t player = H().ActivePlayer();
  if (!player || !token || !*token)
    return nullptr;
  if (TokenIs(token, "player"))
    return H().ObjectPtr(player);
  if (TokenIs(token, "pet")) {
    uint64_t pet = PetGUID(H().ObjectPtr(player));
    return pet ? H().ObjectPtr(pet) : nullptr;
  }
  if (IsPartyToken(token)) {
    int      slot = PartySlot(token);
    uint64_t guid = slot < 0 ? 0 : CGGameUI::GetPartyMemberGUID(slot);
    return guid ? H().ObjectPtr(guid) : nullptr;
  }
  if (TokenIs(token, "target"))
    return UnitOrNull(CGGameUI::GetTargetGUID());
  if (TokenIs(token, "npc"))
    return UnitOrNull(CGGameUI::GetInteractNPC());
  if (TokenIs(token, "mouseover"))
    return UnitOrNull(CGGameUI::GetMouseoverGUID());
  FrameScript_Error("Unknown unit name: %s", token);
}

// The reverse lookup: one GUID can match several tokens, so the tests are independent and not an
// else chain. A player who targets himself gets "player" and "target", count 2.
uint32_t GetUnitTokens(uint64_t guid, const char* tokens[GAMEUI_MAX_UNIT_TOKENS]) {
  uint64_t player = H().ActivePlayer();
  // A GUID of 0 has to be turned away here: PetGUID answers 0 when there is no pet, and the
  // comparison below would then call "nothing" the pet.
  if (!guid || !player)
    return 0;
  uint32_t count = 0;
  if (guid == player)
    count = AddToken(count, "player");
  if (guid == PetGUID(H().ObjectPtr(player)))
    count = AddToken(count, "pet");
  if (guid == CGGameUI::GetTargetGUID())
    count = AddToken(count, "target");
  // Slots are 0-based and tokens 1-based, so slot 1 becomes "party2". The search stops at the
  // first match, which keeps a GUID to one party token.
  for (int32_t slot = 0; slot < 4; ++slot) {
    if (CGGameUI::GetPartyMemberGUID(slot) != guid)
      continue;
    char party[GAMEUI_UNIT_TOKEN_CHARS];
    YStrPrintf(party, sizeof party, "party%d", slot + 1);
    count = AddToken(count, party);
    break;
  }
  if (guid == CGGameUI::GetInteractNPC())
    count = AddToken(count, "npc");
  if (guid == CGGameUI::GetMouseoverGUID())
    count = AddToken(count, "mouseover");
  // The caller receives pointers into s_tokens, not copies, so it must use or copy them before the
  // next lookup.
  for (uint32_t i = 0; i < count; ++i)
    tokens[i] = s_tokens[i];
  return count;
}

// The tokens are copied first: a handler may ask for tokens again.
void SignalUnitEvent(uint64_t guid, uint32_t event) {
  // The call is reported before the flag is tested, so it is also reported when no event goes out.
  GameUITapCall("CGScriptEvents::SignalUnitEvent(%llu, %u)", (unsigned long long)guid, event);
  if (!s_active)
    return;
  const char* found[GAMEUI_MAX_UNIT_TOKENS];
  uint32_t    count = GetUnitTokens(guid, found);
  char        tokens[GAMEUI_MAX_UNIT_TOKENS][GAMEUI_UNIT_TOKEN_CHARS];
  for (uint32_t i = 0; i < count; ++i)
    YStrCopy(tokens[i], found[i], GAMEUI_UNIT_TOKEN_CHARS);
  // A GUID that no token names has count 0 and raises nothing, so field changes of units the
  // interface does not track end here.
  for (uint32_t i = 0; i < count; ++i)
    FrameScript_SignalEventArgs(event, "%s", tokens[i]);
}

void SignalEvent(uint32_t event, const char* unitToken) {
  GameUITapCall("CGScriptEvents::SignalEvent(%u%s%s)", event, unitToken ? ", " : "", unitToken ? unitToken : "");
  if (!s_active)
    return;
  // The token travels as an argument of "%s", so its text is never read as a format.
  if (unitToken)
    FrameScript_SignalEventArgs(event, "%s", unitToken);
  else
    FrameScript_SignalEvent(event);
}

// The result is in bytes while n counts 4-byte words. For n = 114 the answer 24 covers six words,
// 114 to 119; a plain field such as 16 gets 4.
uint32_t UnitHookWidth(uint32_t n) {
  if (n == 0 || n == 10 || n == 134 || n == 135)
    return 8;
  if (n >= 29 && n <= 33)
    return 40;
  if ((n >= 114 && n <= 119) || (n >= 136 && n <= 141) || (n >= 148 && n <= 165))
    return 24;
  return 4;
}

// Hooks the named unit fields, then the inventory slots for a player, then the experience fields
// for the active player. Each part ends in a signal, so scripts get a first event without waiting
// for a change.
void InstallUnitHooks(CGObject_C* unit) {
  uint64_t guid = H().ObjectGUID(unit);
  int32_t  base = UnitBlockBase();
  for (uint32_t n = 0; n < NUM_UNIT_FIELD_EVENTS; ++n) {
    if (!s_names[n])
      continue;
    // Event number and field position are the same number: n = 16, UNIT_HEALTH, is watched at base
    // + 64.
    H().AddMirrorHandler(base + 4 * n, UnitHookWidth(n), guid, OnUnitFieldChanged);
    SignalUnitEvent(guid, n);
  }
  if (H().ObjectTypeMask(unit) & TYPEBIT_PLAYER) {
    for (uint32_t slot = 0; slot < INVENTORY_HOOKS; ++slot)
      H().AddMirrorHandler(PlayerBlockBase() + 8 * slot, 8, guid, OnInventorySlotChanged);
    // One event stands for all 23 slots, because it carries the unit and not the slot.
    SignalUnitEvent(guid, GAMEUIEVENT_UNIT_INVENTORY_CHANGED);
  }
  // Other players are done here; the experience fields are watched for the active player alone.
  if (guid != H().ActivePlayer())
    return;
  H().AddMirrorHandler(PlayerBlockBase() + PLAYER_XP_OFFSET, 4, guid, OnExperienceChanged);
  H().AddMirrorHandler(PlayerBlockBase() + PLAYER_NEXT_LEVEL_XP_OFFSET, 4, guid, OnExperienceChanged);
  SignalEvent(GAMEUIEVENT_PLAYER_XP_UPDATE);
}

// Mirrors InstallUnitHooks with the same offsets, callbacks and GUID, but raises nothing. It has
// to run while ActivePlayer still answers this unit's GUID, or the two experience handlers stay
// registered. A hook added to one function belongs in the other as well.
void RemoveUnitHooks(CGObject_C* unit) {
  uint64_t guid = H().ObjectGUID(unit);
  int32_t  base = UnitBlockBase();
  for (uint32_t n = 0; n < NUM_UNIT_FIELD_EVENTS; ++n)
    if (s_names[n])
      H().RemoveMirrorHandler(base + 4 * n, OnUnitFieldChanged, guid);
  if (H().ObjectTypeMask(unit) & TYPEBIT_PLAYER)
    for (uint32_t slot = 0; slot < INVENTORY_HOOKS; ++slot)
      H().RemoveMirrorHandler(PlayerBlockBase() + 8 * slot, OnInventorySlotChanged, guid);
  if (guid != H().ActivePlayer())
    return;
  H().RemoveMirrorHandler(PlayerBlockBase() + PLAYER_XP_OFFSET, OnExperienceChanged, guid);
  H().RemoveMirrorHandler(PlayerBlockBase() + PLAYER_NEXT_LEVEL_XP_OFFSET, OnExperienceChanged, guid);
}

// The offset is taken as bytes from the start of the unit block, so the division restores the
// event number: 64 / 4 = 16, UNIT_HEALTH.
int OnUnitFieldChanged(uint32_t offset, uint32_t, uint64_t guid, const void*, uintptr_t) {
  SignalUnitEvent(guid, offset / 4);
  return 1;
}

// Serves every hooked player, but item locks are touched for the active player alone. The slot
// comes from the offset, for example 176 / 8 = 22.
int OnInventorySlotChanged(uint32_t offset, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  if (guid == H().ActivePlayer()) {
    CGObject_C* player = H().ObjectPtr(guid);
    uint32_t    slot   = offset / 8;
    // The count is checked before the slot is read; a missing player object or a slot past the
    // count reads as 0, an empty slot.
    uint64_t    now    = player && slot < H().PlayerInventoryCount(player) ? H().PlayerInventoryGUID(player, slot) : 0;
    uint64_t    before = 0;
    // Without an old value, before stays 0, so a filled slot counts as changed. memcpy reads the 8
    // bytes whatever the alignment of the pointer.
    if (old)
      memcpy(&before, old, sizeof before);
    if (now != before)
      CGGameUI::UnlockItem(now);
  }
  // Raised even when the GUID in the slot is the same as before; the comparison above governs the
  // unlocking only.
  SignalUnitEvent(guid, GAMEUIEVENT_UNIT_INVENTORY_CHANGED);
  return 1;
}

// Both experience fields lead here. The GUID needs no test, since InstallUnitHooks registers this
// callback for the active player alone.
int OnExperienceChanged(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  SignalEvent(GAMEUIEVENT_PLAYER_XP_UPDATE);
  return 1;
}

}  // namespace CGScriptEvents
