// The player module's shared state and helpers: the statics of the module (one each) and the
// look-ups every player file makes. Shared by the player's own files only.
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Net/NetClient/NetClient.h"
#include "ObjectMgrClient/ObjMgrClient.h"

#include <cstdint>
#include <vector>

// Script events the player raises (index in the game's event table).
constexpr uint32_t EVENT_UNIT_INVENTORY_CHANGED = 183;
constexpr uint32_t EVENT_PLAYER_PET_CHANGED     = 192;
constexpr uint32_t EVENT_ACTIONBAR_UPDATE_STATE = 205;
constexpr uint32_t EVENT_UNIT_ATTACK            = 310;
constexpr uint32_t EVENT_UNIT_DEFENSE           = 311;
constexpr uint32_t EVENT_PLAYER_GUILD_UPDATE    = 324;
constexpr uint32_t EVENT_PLAYERBANKSLOTS_CHANGED = 326;
constexpr uint32_t EVENT_TABARD_CANSAVE_CHANGED = 359;
constexpr uint32_t UNITEVENT_FACTION            = 27;

// Game errors the player shows.
constexpr uint32_t GERR_SKILL_GAINED_S     = 46;
constexpr uint32_t GERR_SKILL_UP_SI        = 47;
constexpr uint32_t GERR_QUEST_ACCEPTED_S   = 123;

// The model file of a player whose display the data lacks (no such file: the placeholder cube).
constexpr char     PLAYER_NO_MODEL_NAME[]  = "NoName";

// Warnings about bad game data go to this system-message category.
constexpr uint32_t PLAYER_WARNING_CATEGORY = 16;

struct PLAYERSTATE {
  int                   visible = 1;                       // the show-player switch
  uint32_t              itemProficiency[PLAYER_PROFICIENCY_CLASSES] = {};
  uint32_t              actionButtons[PLAYER_NUM_BUTTONS] = {};
  std::vector<uint32_t> guildArrivals;                     // guild ids whose record came in
  size_t                arrivalsSeen = 0;                  // of them at the last idle call
  std::vector<uint32_t> weaponProficiency;                 // spell id by weapon subclass
  uint32_t              defenseProficiency = 0;
  uint32_t              idleCounter = 0;
  int                   showBounds = 0;
  uint64_t              resurrectOfferer = 0;
  uint64_t              binder = 0;
  uint64_t              lastVendor = 0;
  uint64_t              pendingItem = 0;
  int                   markedPositionSet = 0;
  uint32_t              pendingCinematic = 0;
  uint32_t              areaTriggerTimer = 0;
  uint32_t              postInitTimer = 0;
  uint64_t              activeWatchers = 0;                // who holds the active-player set
  TYHashTable<ITEMEXPIRATION, CHashKeyGUID> itemExpirations;
  int                   initialized = 0;
  // ---- n79: vendor, quest giver, trainer and tabard designer
  uint64_t              trainer = 0;                       // the trainer asked for last
  uint64_t              tabardNPC = 0;                     // the designer the tabard frame shows
};
PLAYERSTATE&            PlayerState();

// The object of a GUID when it is of that type, else null.
CGPlayer_C*             PlayerByGUID(uint64_t guid);
CGUnit_C*               PlayerUnitByGUID(uint64_t guid);
CGItem_C*               PlayerItemByGUID(uint64_t guid);
// A GUID from two field words, low first.
inline uint64_t         PlayerGUIDAt(const uint32_t* words) { return (uint64_t)words[1] << 32 | words[0]; }
// One warning of bad game data (the player goes on with its fallback).
void                    PlayerWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether the unit moves itself: it moves a charmed unit, or nobody charms it and its flags let it.
bool                    PlayerMovesItself(const CGUnit_C* unit);
void                    PlayerKillPostInitTimer();
void                    PlayerClearItemExpirations();
// The client services' calls (PLAYERCLIENTHOOKS); nothing without them.
void                    PlayerSendWho(const char* filter);
uint32_t                PlayerTradeGetMoney();
void                    PlayerTradeRemoveMoney(uint32_t amount);
// ---- a79: player actions, item actions, charters ----
// The player is on the ignore list (false without the client's hooks).
bool                    PlayerIsIgnored(uint64_t guid);
// The active player, or null with the rest of the body dropped (the handler then answers 1).
CGPlayer_C*             PlayerActiveOrDrop(CDataStore* msg);
// A body of one result word, read for the active player: true with the result; false with the
// handler's answer in *answer (0 for a short body, reported; 1 without an active player).
bool                    PlayerReadResult(uint32_t msgId, CDataStore* msg, uint32_t* result, int* answer);
// The taxi map of the node prepared for the window (rect: its square of the world); 0 without it.
int                     PlayerTaxiMapLoad(uint32_t node, float rect[4], uint64_t reachable, uint64_t known);

// ---- server messages -------------------------------------------------------------------------------------
// One row of a message file's handler table; PlayerInitialize installs every table, PlayerShutdown
// takes them down.
struct PLAYERHANDLER {
  uint32_t        msgId;
  MESSAGE_HANDLER handler;
};
struct PLAYERHANDLERS {
  const PLAYERHANDLER* rows;
  size_t               count;
};
template <size_t N>
constexpr PLAYERHANDLERS PlayerHandlerTable(const PLAYERHANDLER (&rows)[N]) { return {rows, N}; }
PLAYERHANDLERS          PlayerMessageHandlers();   // PlayerMessages_C.cpp
PLAYERHANDLERS          PlayerNpcHandlers();       // PlayerNpc_C.cpp
PLAYERHANDLERS          PlayerLootHandlers();      // PlayerLoot_C.cpp
PLAYERHANDLERS          PlayerActionHandlers();    // PlayerActions_C.cpp
PLAYERHANDLERS          PlayerPetitionHandlers();  // PlayerPetition_C.cpp
PLAYERHANDLERS          PlayerPartyHandlers();     // PlayerParty_C.cpp
// Every row of those tables, in their order (PlayerCommands_C.cpp).
std::vector<PLAYERHANDLER> PlayerAllHandlers();
// A body cut short or out of its bounds: one "PLAYERMSGERROR|%u|%s" system message (id, reason),
// the read position at the end of the body so nothing more is taken from it, and 0 for the
// dispatcher. A handler reads its whole body into locals and checks it before it changes anything.
int                     PlayerRefuseMessage(uint32_t msgId, CDataStore* msg, const char* reason);

// ---- n79: vendor, quest-giver and trainer messages, inventory and NPC actions
// A NUL-terminated string of the body, of which at most size - 1 bytes are kept (a longer one is
// cut, not refused); false when the body ends before its NUL.
bool                    PlayerReadText(CDataStore* msg, char* out, uint32_t size);
// The bag index on the wire of a container: 255 for the player's own inventory, else the
// inventory slot that holds it (255 when none does).
uint32_t                PlayerBagIndex(CGPlayer_C* player, uint64_t container);
void                    PlayerSend(CDataStore& msg);
// ---- l79: loot and money (PlayerLoot_C.cpp) ----------------------------------------------------------------
constexpr uint32_t      PLAYER_COIN_NAME_CHARS = 32;   // one coin's localised name
constexpr uint32_t      PLAYER_COIN_TEXT_CHARS = 64;   // "1 GOLD, 2 SILVER, 3 COPPER"
// The coins of an amount, largest first ("%d %s", then ", %d %s"), from the localised coin names;
// cut at the buffer. Empty for no money.
void                    PlayerCoinText(uint32_t copper, char* out, size_t size);

void                    PlayerGMInitialize();
void                    PlayerGMShutdown();

// ---- m79: the player's notices (PlayerMessages_C.cpp) ----------------------------------------------------
// A localised text formatted against the argument kinds given (YStrPrintfChecked); a text whose
// conversions do not match them is shown as it stands, with a warning naming the token.
void                    PlayerFormatText(char* out, size_t size, const char* token, const char* kinds, ...);
// The name of combat debug flag 0..17 (PlayerCommands_C.cpp), null past them.
const char*             PlayerCombatDebugFlagName(uint32_t flag);
// The connection's in-world state (PLAYERCLIENTHOOKS), 0 without the hooks.
int                     PlayerIsCharacterLoggedIn();
// Leaving the world: the initial spells, the pet spell list, the waiting roll lines and the item
// timers of items not yet seen are dropped.
void                    PlayerForgetNotices();
// The item timers of a GUID, made on first use when create is set (the oldest record goes when
// PLAYER_MAX_ITEM_EXPIRATIONS are held); PlayerDeleteItemExpiration frees one.
constexpr uint32_t      PLAYER_MAX_ITEM_EXPIRATIONS = 1024;
ITEMEXPIRATION*         PlayerFindItemExpiration(uint64_t item, bool create);
void                    PlayerDeleteItemExpiration(ITEMEXPIRATION* record);
