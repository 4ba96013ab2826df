// The player module's start-up and shut-down, world entry and exit, the per-frame zone update,
// window deactivation, and the player's console commands (most build one message).
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Net/NetClient/QDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Ui/CGGameUI.h"
#include "WorldClient/AreaList.h"
#include "YLog.h"
#include "YStr.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

namespace {

constexpr uint32_t AREATRIGGER_MS       = 100;
// Counted in PlayerIdle calls, not in milliseconds.
constexpr uint32_t ZONE_UPDATE_EVERY    = 10;
constexpr uint32_t NUM_COMBAT_DEBUG_FLAGS = 18;
constexpr uint32_t ITEM_CLASS_WEAPON    = 2;
constexpr uint32_t SPELL_ATTR_PASSIVE_PROFICIENCY = 0x40;
constexpr int32_t  SPELL_EFFECT_DEFENSE = 26;

// The message files' handler tables, installed together.
PLAYERHANDLERS (*const s_handlerTables[])() = {
  PlayerMessageHandlers, PlayerNpcHandlers, PlayerLootHandlers, PlayerActionHandlers, PlayerPetitionHandlers,
  PlayerPartyHandlers,
};
// The unit module's start-up installs these; the player's shut-down takes them down.
constexpr uint32_t s_unitHandlerIds[] = {223, 225, 227, 229};

// The position in this list is the flag number that ForceAction sends, so reordering the names
// changes what a number means to the server.
const char* const s_combatDebugFlags[NUM_COMBAT_DEBUG_FLAGS] = {
  "ALWAYSBLOCK", "ALWAYSPARRY", "ALWAYSDODGE", "ALWAYSCRIT", "ALWAYSSPELLCRIT", "ALWAYSPROC", "ALWAYSCOMBATSTUN",
  "ALWAYSHIT", "ALWAYSSPELLHIT", "ALWAYSMISS", "ALWAYSSPELLMISS", "ALWAYSATTEMPTDUALWIELD", "ALWAYSSPELLINTERRUPT",
  "NEVERSPELLINTERRUPT", "ALWAYSIMMUNE", "DEBUGCOMBAT_NEVERDODGEMELEE", "DEBUGCOMBAT_NEVERPARRYMELEE",
  "DEBUGCOMBAT_NEVERBLOCKMELEE",
};

// ---- sending ---------------------------------------------------------------------------------------------
void Send(QDataStore& msg) {
  // The message is finalized once all fields are in; callers must not add to it after this.
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

void SendId(uint32_t id) {
  QDataStore msg;
  msg.Put(id);
  Send(msg);
}

void SendText(uint32_t id, const char* text) {
  QDataStore msg;
  msg.Put(id).Put(text ? text : "");
  Send(msg);
}

// Skips leading white space and turns null into an empty string, so the commands can read the
// first character without a test. The result points into the caller's text, and trailing spaces
// stay. The cast matters because isspace is undefined for negative char values.
const char* Args(const char* arguments) {
  while (arguments && isspace((unsigned char)*arguments))
    ++arguments;
  return arguments ? arguments : "";
}

// ---- the commands ----------------------------------------------------------------------------------------------
int CmdBootMe(const char*, const char*)   { SendId(1); return 1; }
// The handlers return 1 on every path, bad input included; problems are reported as console text
// instead.
int CmdInvite(const char*, const char* a) { CGPlayer_C::InviteByName(Args(a)); return 1; }
int CmdAccept(const char*, const char*)   { CGPlayer_C::AcceptGroup(); return 1; }
int CmdDecline(const char*, const char*)  { CGPlayer_C::DeclineGroup(); return 1; }
int CmdDisband(const char*, const char*)  { CGPlayer_C::LeaveParty(); return 1; }
int CmdNewLeader(const char*, const char* a) { CGPlayer_C::PromoteByName(Args(a)); return 1; }
int CmdUninvite(const char*, const char* a)  { CGPlayer_C::UninviteByName(Args(a)); return 1; }
int CmdUndressMe(const char*, const char*)   { CGPlayer_C::Undress(); return 1; }
int CmdLevelUp(const char*, const char*)     { SendId(39); return 1; }
int CmdTaxiShowNodes(const char*, const char*) { SendId(410); return 1; }
int CmdCombatDebugShowFlags(const char*, const char*) { SendId(26); return 1; }

int CmdRepopMe(const char*, const char*) {
  if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
    player->RepopMe();
  return 1;
}

int CmdWho(const char*, const char* a) {
  PlayerSendWho(Args(a));
  return 1;
}

int CmdBuy(const char*, const char* a) {
  // Item 0 is treated as a missing argument.
  int32_t item = YStrToInt(Args(a));
  if (!item) {
    ConsoleWrite("Usage: buy <muid>, where <muid> is the item id", 0);
    return 1;
  }
  // Set through PlayerSetLastVendor and zeroed by PlayerEnterWorld, so a vendor from before the
  // last world entry cannot be used.
  uint64_t vendor = PlayerState().lastVendor;
  if (!vendor) {
    ConsoleWrite("Must click a vendor first", 0);
    return 1;
  }
  if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
    player->BuyItem(vendor, (uint32_t)item, 1, 1);
  return 1;
}

int CmdGodMode(const char*, const char* a) {
  QDataStore msg;
  // The casts fix the width of each field on the wire: four bytes for the id, one for the switch.
  // Any nonzero number is sent as 1.
  msg.Put((uint32_t)34).Put((uint8_t)(YStrToInt(Args(a)) ? 1 : 0));
  Send(msg);
  return 1;
}

// "<level> <faction name>": the first faction in table order with a reputation index whose name
// begins with the given name. An empty name matches nothing (it would match every faction).
int CmdSetFaction(const char*, const char* a) {
  static const char usage[] = "Unknown faction (usage: setfaction <level> <faction name>)";
  const char* text = Args(a);
  // The level must come first; a name alone gets the usage text instead of being read as some
  // level. Empty text fails here too, as its first character is the terminator.
  if (!isdigit((unsigned char)text[0]) && text[0] != '-') {
    ConsoleWrite(usage, 0);
    return 1;
  }
  int32_t level = YStrToInt(text);
  // Steps over the number and the spaces to reach the name. For "3 Iron" the level is 3, the text
  // now starts at "Iron" and the length is 4, so the first faction beginning with those four
  // letters matches, whatever their case.
  while (*text && (isdigit((unsigned char)*text) || isspace((unsigned char)*text) || *text == '-'))
    ++text;
  size_t  length  = strlen(text);
  int32_t faction = 0;
  for (int32_t i = 0; length && !faction && i < g_factionDB.GetNumRecords(); ++i) {
    const FactionRec* rec  = g_factionDB.GetRecordByIndex(i);
    const char*       name = rec && rec->m_reputationIndex >= 0 ? rec->m_Name.Get() : nullptr;
    if (name && YStrCmpI(name, text, length) == 0)
      faction = rec->m_ID;
  }
  // Covers both no match and an empty name, since ID 0 doubles as "not found".
  if (!faction) {
    ConsoleWrite(usage, 0);
    return 1;
  }
  QDataStore msg;
  msg.Put((uint32_t)281).Put((uint32_t)faction).Put((uint32_t)level);
  Send(msg);
  return 1;
}

int AnswerResurrect(uint8_t accept) {
  CGPlayer_C::ResurrectResponse(accept);
  return 1;
}
int CmdAcceptRes(const char*, const char*)  { return AnswerResurrect(1); }
int CmdDeclineRes(const char*, const char*) { return AnswerResurrect(0); }

int CmdPet(const char*, const char*) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return 1;
  // A charmed unit takes precedence over a summoned one; with neither, the line shows zero.
  uint64_t pet = player->UnitGUID(UF_CHARM);
  ConsolePrintf("Current pet: 0x%016" PRIX64 "\n", 0, pet ? pet : player->UnitGUID(UF_SUMMON));
  return 1;
}

int CmdGuildCreate(const char*, const char* a) {
  const char* name = Args(a);
  if (!name[0]) {
    ConsoleWrite("You must specify a guild name!", 3);
    return 1;
  }
  SendText(129, name);
  return 1;
}

int CmdTogglePVP(const char*, const char*) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return 1;
  // The flag is read before sending and its opposite is requested. The console text announces the
  // requested state at once, without waiting for the server's answer.
  bool on = player->PlayerFlags() & PLAYER_FLAG_PVP;
  QDataStore msg;
  msg.Put((uint32_t)48).Put((uint8_t)!on);
  Send(msg);
  ConsoleWrite(on ? "PVP Disabled" : "PVP Enabled", 0);
  return 1;
}

int CmdCinematic(const char*, const char* a) {
  QDataStore msg;
  msg.Put((uint32_t)235).Put((uint32_t)YStrToInt(Args(a)));
  Send(msg);
  return 1;
}

// Shared by the four force commands: msgId picks between messages 24 and 25, and on is fixed by
// the command used. With no argument it lists the flag numbers and names.
int ForceAction(const char* command, const char* a, uint32_t msgId, uint32_t on) {
  const char* text = Args(a);
  if (!text[0]) {
    ConsolePrintf("usage: %s [x] [0|1] where [x] is one of:", 0, command);
    for (uint32_t i = 0; i < NUM_COMBAT_DEBUG_FLAGS; ++i)
      ConsolePrintf("  %d   %s", 0, (int)i, s_combatDebugFlags[i]);
    return 1;
  }
  // Converting to unsigned lets one comparison reject both ends: -1 becomes 4294967295, which is
  // above 17 like any number that is too large.
  uint32_t flag = (uint32_t)YStrToInt(text);
  if (flag >= NUM_COMBAT_DEBUG_FLAGS) {
    ConsoleWrite("invalid argument", 0);
    return 1;
  }
  QDataStore msg;
  msg.Put(msgId).Put(flag).Put(on);
  Send(msg);
  return 1;
}
int CmdForceOn(const char* c, const char* a)       { return ForceAction(c, a, 24, 1); }
int CmdForceOff(const char* c, const char* a)      { return ForceAction(c, a, 24, 0); }
int CmdForceOtherOn(const char* c, const char* a)  { return ForceAction(c, a, 25, 1); }
int CmdForceOtherOff(const char* c, const char* a) { return ForceAction(c, a, 25, 0); }

// The forced animations and death holds are the units' (Standins/PlayerUnitStandin.cpp).
int CmdForceAnim(const char*, const char* a) {
  CGUnit_C* target = PlayerUnitByGUID(CGGameUI::GetTargetGUID());
  if (!target) {
    ConsoleWrite("Error, unable to get locked target", 0);
    return 1;
  }
  PlayerUnitPlayForcedAnim(target, Args(a));
  return 1;
}

int CmdResetAnim(const char*, const char*) {
  if (CGUnit_C* target = PlayerUnitByGUID(CGGameUI::GetTargetGUID()))
    PlayerUnitClearForcedAnim(target);
  return 1;
}

// Enumeration callback; param is the address of the log handle in CmdDumpDeathHoldLogs. Objects
// that are not units are passed over, still returning 1.
int WriteDeathHolds(void* param, uint64_t guid) {
  if (CGUnit_C* unit = PlayerUnitByGUID(guid))
    PlayerUnitLogDeathHolds(unit, *static_cast<HYLOG*>(param));
  return 1;
}

int CmdDumpDeathHoldLogs(const char*, const char*) {
  if (!CGPlayer_C::GetActivePtr())
    return 1;
  // The callback gets a pointer to this local handle, so the log is closed only after the
  // enumeration has returned.
  HYLOG log = 0;
  if (!YLogCreate("DeathHoldGeneralLog.txt", 0, &log))
    return 1;
  ClntObjMgrEnumVisibleObjects(WriteDeathHolds, &log);
  YLogClose(log);
  return 1;
}

struct PLAYERCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
  const char*        help;
};

// PlayerInitialize and PlayerShutdown both walk this table, so a command added here is also
// unregistered.
constexpr PLAYERCOMMAND s_commands[] = {
  {"bootme", CmdBootMe, CATEGORY_DEBUG, "Tell server to forcefully boot us"},
  {"invite", CmdInvite, CATEGORY_GAME, "Invite a player to join your group"},
  {"accept", CmdAccept, CATEGORY_GAME, "Accept a group invitation"},
  {"decline", CmdDecline, CATEGORY_GAME, "Decline a group invitation"},
  {"disband", CmdDisband, CATEGORY_GAME, "Leave your group"},
  {"newleader", CmdNewLeader, CATEGORY_GAME, "Set a new group leader"},
  {"uninvite", CmdUninvite, CATEGORY_GAME, "Kick out a member of your group"},
  {"repopme", CmdRepopMe, CATEGORY_GAME, "Repops you when you're dead"},
  {"who", CmdWho, CATEGORY_GAME, "Display who else is on the server"},
  {"buy", CmdBuy, CATEGORY_GAME, "Buy an item from the last vendor queried"},
  {"undressme", CmdUndressMe, CATEGORY_GAME, "Removes all worn inventory items"},
  {"godmode", CmdGodMode, CATEGORY_GAME, "prevents melee damage by monsters"},
  {"levelup", CmdLevelUp, CATEGORY_DEBUG, "raise one level"},
  {"setfaction", CmdSetFaction, CATEGORY_DEBUG, "set your reputation with a faction"},
  {"acceptres", CmdAcceptRes, CATEGORY_GAME, "Accept resurrect request"},
  {"declineres", CmdDeclineRes, CATEGORY_GAME, "Decline resurrect request"},
  {"pet", CmdPet, CATEGORY_DEBUG, "Displays GUID of pet"},
  {"TaxiShowNodes", CmdTaxiShowNodes, CATEGORY_DEBUG, "show all available taxi nodes"},
  {"guildcreate", CmdGuildCreate, CATEGORY_GAME, "Create a guild. Usage: 'guildcreate <guild name>'"},
  {"TogglePVP", CmdTogglePVP, CATEGORY_GAME, "Enable or disable PVP for yourself"},
  {"cinematic", CmdCinematic, CATEGORY_DEBUG, "Start an in-game cinematic"},
  {"CombatDebugForceActionOn", CmdForceOn, CATEGORY_DEBUG, ""},
  {"CombatDebugForceActionOff", CmdForceOff, CATEGORY_DEBUG, ""},
  {"CombatDebugForceActionOtherOn", CmdForceOtherOn, CATEGORY_DEBUG, ""},
  {"CombatDebugForceActionOtherOff", CmdForceOtherOff, CATEGORY_DEBUG, ""},
  {"CombatDebugShowFlags", CmdCombatDebugShowFlags, CATEGORY_DEBUG, ""},
  {"forceanim", CmdForceAnim, CATEGORY_DEBUG, "Force a monster animation"},
  {"resetanim", CmdResetAnim, CATEGORY_DEBUG, "Force a monster animation"},
  {"DumpDeathHoldLogs", CmdDumpDeathHoldLogs, CATEGORY_DEBUG, ""},
};
// Adding or removing a command stops the build until this count is changed as well.
static_assert(sizeof s_commands / sizeof s_commands[0] == 29);

void AreaTriggerTimer(const EvtIdleData*, void*) {
  // Each run arms the next one. Doing so before the check means the stored id already names the
  // live timer while the triggers are tested.
  PlayerState().areaTriggerTimer = EventSetTimer(AREATRIGGER_MS, AreaTriggerTimer, nullptr);
  PlayerCheckAreaTriggers();
}

}  // namespace

// Joins the rows of the handler tables in the order of s_handlerTables. Start-up and shut-down
// both use this list, so the ids that get set are the ones that get cleared.
std::vector<PLAYERHANDLER> PlayerAllHandlers() {
  std::vector<PLAYERHANDLER> all;
  for (auto table : s_handlerTables) {
    PLAYERHANDLERS rows = table();
    all.insert(all.end(), rows.rows, rows.rows + rows.count);
  }
  return all;
}

// ---- start-up and shut-down ------------------------------------------------------------------------------
void PlayerInitialize() {
  for (const PLAYERHANDLER& row : PlayerAllHandlers())
    ClntObjMgrServices().SetMessageHandler(row.msgId, row.handler, nullptr);
  PlayerGMInitialize();
  for (const PLAYERCOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, c.help);
  PLAYERSTATE& state = PlayerState();
  memset(state.itemProficiency, 0, sizeof state.itemProficiency);
  state.visible = 1;
  // MaxDistance in the combat code looks this variable up by name and asserts that it exists, so
  // the name must match there.
  CVarRegister("CombatModeMaxDistance", "Specifies the range outside of which combat mode is impossible", 0, "30.0f",
               nullptr, CATEGORY_COMBAT, false, nullptr);
  CVarRegister("UnitNameRenderOwn", "Toggles rendering of local player's nameplate", 0, "0", nullptr,
               CATEGORY_GRAPHICS, false, nullptr);
  state.resurrectOfferer = 0;
  // A second start-up without a shut-down would otherwise leave two area-trigger timers running,
  // with only the newer id known.
  if (state.areaTriggerTimer)
    EventKillTimer(state.areaTriggerTimer, reinterpret_cast<const void*>(AreaTriggerTimer), "AreaTriggerCheck");
  state.areaTriggerTimer = EventSetTimer(AREATRIGGER_MS, AreaTriggerTimer, nullptr);
  PlayerClearGuildArrivals();
  state.initialized = 1;
}

void PlayerShutdown() {
  for (const PLAYERHANDLER& row : PlayerAllHandlers())
    ClntObjMgrServices().ClearMessageHandler(row.msgId);
  for (uint32_t id : s_unitHandlerIds)
    ClntObjMgrServices().ClearMessageHandler(id);
  PlayerGMShutdown();
  for (const PLAYERCOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  if (ClntObjMgrGetMode() != 1)
    CGPlayer_C::KillCombatTimers();
  PLAYERSTATE& state = PlayerState();
  if (state.areaTriggerTimer)
    EventKillTimer(state.areaTriggerTimer, reinterpret_cast<const void*>(AreaTriggerTimer), "AreaTriggerCheck");
  // Zeroed so that a later PlayerInitialize does not try to kill a timer that is already gone.
  state.areaTriggerTimer = 0;
  PlayerKillPostInitTimer();
  PlayerClearGuildArrivals();
  PlayerClearItemExpirations();
  state.initialized = 0;
}

// ---- world entry and exit ------------------------------------------------------------------------------------
// The weapon-proficiency spells: per weapon subclass the passive spell that equips it, and the
// passive defence spell. A table without weapon subclasses keeps what was there.
void PlayerEnterWorld() {
  PLAYERSTATE& state      = PlayerState();
  // These belong to the previous stay in the world and are dropped before the early return below,
  // so they are reset even when the spell tables are not rebuilt.
  state.lastVendor        = 0;
  state.trainer           = 0;
  state.tabardNPC         = 0;
  state.pendingItem       = 0;
  state.markedPositionSet = 0;
  // The highest weapon subclass number sets the table size: if it is 20, the table gets 21
  // entries, 0 to 20.
  int32_t largest = -1;
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    if (row && row->m_classID == (int32_t)ITEM_CLASS_WEAPON && row->m_subClassID > largest)
      largest = row->m_subClassID;
  }
  // Subclasses are matched against bits of a 32-bit mask, so a number above 31 could not be
  // represented. In that case too the earlier tables stay as they are.
  if (largest < 0 || largest > 31)
    return;
  state.weaponProficiency.assign((size_t)largest + 1, 0u);
  state.defenseProficiency = 0;
  bool defenseFound        = false;
  // The walk runs from the last row to the first, and this decides between duplicates. A weapon
  // entry is overwritten by each later match, so the spell with the lowest row index wins; the
  // defence spell is taken once, so there the highest row index wins.
  for (int32_t i = g_spellDB.GetNumRecords() - 1; i >= 0; --i) {
    const SpellRec* spell = g_spellDB.GetRecordByIndex(i);
    if (!spell || !((uint32_t)spell->m_Attributes & SPELL_ATTR_PASSIVE_PROFICIENCY))
      continue;
    if (!defenseFound && spell->m_Effect[0] == SPELL_EFFECT_DEFENSE) {
      state.defenseProficiency = (uint32_t)spell->m_ID;
      defenseFound             = true;
    }
    uint32_t mask = spell->m_EquippedItemSubClassMask;
    // Only a mask with exactly one bit names a single subclass. 0x80 & 0x7F is 0, so it passes and
    // gives bit 7; 0x82 & 0x81 is 0x80, so it is skipped. Zero must be rejected first, as
    // __builtin_ctz is undefined for it.
    if (spell->m_EquippedItemClass != (int32_t)ITEM_CLASS_WEAPON || !mask || (mask & (mask - 1)))
      continue;
    uint32_t bit = (uint32_t)__builtin_ctz(mask);
    // Bits beyond the largest known subclass have no entry and are ignored.
    if (bit < state.weaponProficiency.size())
      state.weaponProficiency[bit] = (uint32_t)spell->m_ID;
  }
}

void PlayerLeaveWorld() {
  PlayerForgetInitialSpells();
  PlayerForgetNotices();
  PlayerForgetEquipConfirmations();
  // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
  // Until the next world entry PlayerWeaponProficiencySpell then returns 0 for every subclass.
  std::vector<uint32_t>().swap(PlayerState().weaponProficiency);
  PlayerState().binder = 0;
}

// Null for a number outside the table, so the caller must test the result before printing it.
const char* PlayerCombatDebugFlagName(uint32_t flag) {
  return flag < NUM_COMBAT_DEBUG_FLAGS ? s_combatDebugFlags[flag] : nullptr;
}

uint32_t PlayerWeaponProficiencySpell(uint32_t subClass) {
  const std::vector<uint32_t>& table = PlayerState().weaponProficiency;
  // Zero means no spell, either because the subclass is outside the table or because no spell row
  // matched it.
  return subClass < table.size() ? table[subClass] : 0;
}
uint32_t PlayerDefenseProficiencySpell() { return PlayerState().defenseProficiency; }

void PlayerSetPendingCinematic(uint32_t cinematic) { PlayerState().pendingCinematic = cinematic; }
void PlayerSetResurrectOfferer(uint64_t guid)      { PlayerState().resurrectOfferer = guid; }
void PlayerSetLastVendor(uint64_t guid)            { PlayerState().lastVendor = guid; }
void PlayerSetItemProficiency(uint32_t itemClass, uint32_t mask) {
  // A class outside the array is dropped without notice instead of writing past its end.
  if (itemClass < PLAYER_PROFICIENCY_CLASSES)
    PlayerState().itemProficiency[itemClass] = mask;
}

// ---- per frame ------------------------------------------------------------------------------------------------
// The guild arrivals of the frame before are dropped here while the world frame that empties the
// list after its render is not built: each arrival lives through one whole frame, and the list
// cannot grow without end.
void PlayerIdle(const EvtIdleData*) {
  PLAYERSTATE& state = PlayerState();
  std::vector<uint32_t>& arrivals = state.guildArrivals;
  // With 2 arrivals seen last frame and 5 in the list now, the first 2 go and the remaining 3
  // count as seen, to be dropped on the next call. The min guards against a list that was emptied
  // in between, where the old count would run past its end.
  arrivals.erase(arrivals.begin(), arrivals.begin() + (ptrdiff_t)std::min(state.arrivalsSeen, arrivals.size()));
  state.arrivalsSeen = arrivals.size();
  // The steps below run on every tenth call. The counter is reset before the player is looked up,
  // so a frame without a player also waits ten more calls.
  if (++state.idleCounter < ZONE_UPDATE_EVERY)
    return;
  state.idleCounter = 0;
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return;
  NQuillan::C3Vector position;
  player->GetPosition(&position);
  // The area list has to be brought to the player's position first; the ids read from it next are
  // then stored as the player's current zone and subzone.
  AreaListUpdate(position, (int32_t)ClntObjMgrGetMapID(), player->m_entity);
  AreaListCurrentIds(&player->m_zoneId, &player->m_subZoneId);
}

void PlayerOnFocusChanged(uint32_t active) {
  // Only losing focus matters: when the window becomes active the pointer stays null and the
  // function returns.
  CGPlayer_C* player = active ? nullptr : CGPlayer_C::GetActivePtr();
  if (!player || !PlayerMovesItself(player))
    return;
  // One time stamp serves both calls, so the move and the turn end at the same moment. Without
  // these stops a player running or turning when the window loses focus could carry on unattended.
  uint32_t now = OsGetAsyncTimeMs();
  player->m_movement.MoveStop(now);
  player->m_movement.TurnStop(now);
}
