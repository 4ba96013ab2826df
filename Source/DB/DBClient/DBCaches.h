// DBCaches: the ten query caches, their start-up and shut-down, and the answer handlers.
#pragma once

#include "DB/DBClient/DBCache.h"
#include "Object/CreatureStats.h"
#include "Object/GameObjectStats.h"
#include "Object/GuildStats.h"
#include "Object/ItemStats.h"
#include "Object/NPCText.h"
#include "Object/NameCache.h"
#include "Object/PageTextCache.h"
#include "Object/PetNameCache.h"
#include "Object/Petition.h"
#include "Object/QuestCache.h"

#include <cstdint>

// ---- message ids -------------------------------------------------------------------------------
constexpr uint32_t CMSG_NAME_QUERY            = 80;
constexpr uint32_t SMSG_NAME_QUERY_RESPONSE   = 81;
constexpr uint32_t CMSG_PET_NAME_QUERY        = 82;
constexpr uint32_t SMSG_PET_NAME_QUERY_RESPONSE = 83;
constexpr uint32_t CMSG_GUILD_QUERY           = 84;
constexpr uint32_t SMSG_GUILD_QUERY_RESPONSE  = 85;
constexpr uint32_t CMSG_ITEM_QUERY            = 86;
constexpr uint32_t SMSG_ITEM_QUERY_SINGLE     = 88;
constexpr uint32_t SMSG_ITEM_QUERY_MULTIPLE   = 89;
constexpr uint32_t CMSG_PAGE_TEXT_QUERY       = 90;
constexpr uint32_t SMSG_PAGE_TEXT_QUERY_RESPONSE = 91;
constexpr uint32_t CMSG_QUEST_QUERY           = 92;
constexpr uint32_t SMSG_QUEST_QUERY_RESPONSE  = 93;
constexpr uint32_t CMSG_GAMEOBJECT_QUERY      = 94;
constexpr uint32_t SMSG_GAMEOBJECT_QUERY_RESPONSE = 95;
constexpr uint32_t CMSG_CREATURE_QUERY        = 96;
constexpr uint32_t SMSG_CREATURE_QUERY_RESPONSE = 97;
constexpr uint32_t CMSG_NPC_TEXT_QUERY        = 376;
constexpr uint32_t SMSG_NPC_TEXT_UPDATE       = 377;
constexpr uint32_t CMSG_PETITION_QUERY        = 439;
constexpr uint32_t SMSG_PETITION_QUERY_RESPONSE = 440;

constexpr uint32_t NAMECACHE_NOSAVE_MASK = 0xF0000000;   // of a GUID's high half
constexpr uint32_t NAMECACHE_NOSAVE_BITS = 0x90000000;   // names never written to a file

// ---- the caches, in construction order -----------------------------------------------------------
typedef DBCache<CreatureStats_C, int32_t, HASHKEY_INT>   CREATURECACHE;
typedef DBCache<GameObjectStats_C, int32_t, HASHKEY_INT> GAMEOBJECTCACHE;
typedef DBCache<ItemStats_C, int32_t, HASHKEY_INT>       ITEMCACHE;
typedef DBCache<NPCText, int32_t, HASHKEY_INT>           NPCTEXTCACHE;
typedef DBCache<NameCache, uint64_t, CHashKeyGUID>       NAMECACHE;
typedef DBCache<GuildStats_C, int32_t, HASHKEY_INT>      GUILDCACHE;
typedef DBCache<QuestCache, int32_t, HASHKEY_INT>        QUESTCACHE;
typedef DBCache<PageTextCache_C, int32_t, HASHKEY_INT>   PAGETEXTCACHE;
typedef DBCache<PetNameCache, int32_t, HASHKEY_INT>      PETNAMECACHE;
typedef DBCache<CGPetition, int32_t, HASHKEY_INT>        PETITIONCACHE;

extern CREATURECACHE   g_creatureCache;
extern GAMEOBJECTCACHE g_gameObjectCache;
extern ITEMCACHE       g_itemStatsCache;
extern NPCTEXTCACHE    g_npcTextCache;
extern NAMECACHE       g_nameCache;
extern GUILDCACHE      g_guildInfoCache;
extern QUESTCACHE      g_questCache;
extern PAGETEXTCACHE   g_pageTextCache;
extern PETNAMECACHE    g_petNameCache;
extern PETITIONCACHE   g_petitionCache;

// ---- life ----------------------------------------------------------------------------------------
// Loads the persistent caches' files, in table order (game start-up, before any query).
void DBCacheLoadAll();
// Installs (removes) the eleven answer handlers: 97, 95, 88, 89, 377, 81, 85, 93, 91, 83, 440.
void DBCacheRegisterHandlers();
void DBCacheUnregisterHandlers();
// Saves the six persistent caches and clears all ten, petitions first (process shutdown, while
// the library still runs). True when every save succeeded.
bool DBCacheSaveAll();
// The entry limit of every cache.
void DBCacheSetEntryLimit(uint32_t limit);

// ---- answer handlers -------------------------------------------------------------------------------
int  DBCacheHandleMessage(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
