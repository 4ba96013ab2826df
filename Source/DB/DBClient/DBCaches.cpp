/*
 * Defines the query caches and routes server answers into them. At start-up the entry limit is set
 * and the caches are loaded; registering the handlers then makes DBCacheHandleMessage the target
 * of every answer id. It hands a message either to the cache's own HandleResponse or to a handler
 * here that decodes the record and reports it as stored, not found or failed. At shutdown all
 * caches are saved first and cleared afterwards.
 */
#include "DB/DBClient/DBCaches.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"

#include <cstdlib>

#include <climits>

// Constructed in table order before main runs, without allocating; destroyed in reverse.
CREATURECACHE   g_creatureCache  (DBCacheTag("QMOB"), "creaturecache.qdb", CMSG_CREATURE_QUERY, true, true);
GAMEOBJECTCACHE g_gameObjectCache(DBCacheTag("QGOB"), "gameobjectcache.qdb", CMSG_GAMEOBJECT_QUERY, true, true);
ITEMCACHE       g_itemStatsCache (DBCacheTag("QIDB"), "itemcache.qdb", CMSG_ITEM_QUERY, true, true);
NPCTEXTCACHE    g_npcTextCache   (DBCacheTag("QNPC"), "npccache.qdb", CMSG_NPC_TEXT_QUERY, true, true);
NAMECACHE       g_nameCache      (DBCacheTag("QNAM"), "namecache.qdb", CMSG_NAME_QUERY, false, false);
GUILDCACHE      g_guildInfoCache (DBCacheTag("QGLD"), "guildcache.qdb", CMSG_GUILD_QUERY, false, false);
QUESTCACHE      g_questCache     (DBCacheTag("QQST"), "questcache.qdb", CMSG_QUEST_QUERY, false, true);
PAGETEXTCACHE   g_pageTextCache  (DBCacheTag("QPTX"), "pagetextcache.qdb", CMSG_PAGE_TEXT_QUERY, true, true);
PETNAMECACHE    g_petNameCache   (DBCacheTag("QPNM"), "petnamecache.qdb", CMSG_PET_NAME_QUERY, true, false);
PETITIONCACHE   g_petitionCache  (DBCacheTag("QPTN"), "petitioncache.qdb", CMSG_PETITION_QUERY, true, false);

namespace {

// The same ids as the cases in DBCacheHandleMessage: an id added to only one of the two is either
// never delivered or answered with 0.
constexpr uint32_t s_answerIds[] = {
    SMSG_CREATURE_QUERY_RESPONSE, SMSG_GAMEOBJECT_QUERY_RESPONSE, SMSG_ITEM_QUERY_SINGLE,
    SMSG_ITEM_QUERY_MULTIPLE,     SMSG_NPC_TEXT_UPDATE,           SMSG_NAME_QUERY_RESPONSE,
    SMSG_GUILD_QUERY_RESPONSE,    SMSG_QUEST_QUERY_RESPONSE,      SMSG_PAGE_TEXT_QUERY_RESPONSE,
    SMSG_PET_NAME_QUERY_RESPONSE, SMSG_PETITION_QUERY_RESPONSE,
};

// Reads the 32-bit key at the start of an answer without consuming it; false when it is not there.
bool PeekKey(CDataStore* msg, uint32_t* key) {
  // The position is restored only after a good read, so that the record's own Read starts at the
  // key again.
  uint32_t at = msg->Tell();
  msg->Get(*key);
  bool read = msg->IsValid();
  if (read)
    msg->Seek(at);
  return read;
}

int HandleName(CDataStore* msg) {
  NameCache record;
  msg->Get(record.m_guid);
  // Without a complete GUID there is no key to report a failure for, so the message is just
  // refused.
  if (!msg->IsValid())
    return 0;
  msg->GetString(record.m_name, sizeof record.m_name);
  msg->Get(record.m_race).Get(record.m_gender).Get(record.m_value5);
  // Here the GUID is known, so a truncated answer can be reported against it. The record is not
  // stored.
  if (!msg->IsValid()) {
    g_nameCache.AnswerFailed(record.m_guid);
    return 0;
  }
  if (!record.m_name[0]) {
    g_nameCache.RecordNotFound(record.m_guid);
    return 1;
  }
  g_nameCache.StoreRecord(record, record.m_guid);
  // Tests the top four bits of the GUID's high half: 0x90000012 masks to 0x90000000 and matches,
  // 0xA0000012 does not. The mark goes on the record stored just above.
  if (((uint32_t)(record.m_guid >> 32) & NAMECACHE_NOSAVE_MASK) == NAMECACHE_NOSAVE_BITS)
    g_nameCache.SetNoSave(record.m_guid);
  return 1;
}

// The guild, quest and pet-name answers: a record whose first field is its key, not found when
// its text is empty. The record starts as the class makes it (a quest's pair counts 1).
template <class CACHE, class T>
int HandleTextAnswer(CACHE& cache, CDataStore* msg, const char* (*textOf)(const T&)) {
  uint32_t key = 0;
  T        record;
  if (!PeekKey(msg, &key))
    return 0;
  // The key was read separately beforehand, so a record that breaks off halfway can still be
  // reported as failed under it.
  if (!record.Read(msg)) {
    cache.AnswerFailed((int32_t)key);
    return 0;
  }
  if (textOf(record)[0])
    cache.StoreRecord(record, (int32_t)key);
  else
    cache.RecordNotFound((int32_t)key);
  return 1;
}

const char* GuildName(const GuildStats_C& r) { return r.m_name; }
const char* QuestTitle(const QuestCache& r) { return r.m_title; }
const char* PetName(const PetNameCache& r) { return r.m_name; }

// Above 0: found; below: not found for the negated id (in 64 bits; INT32_MIN names no petition).
int32_t PetitionKey(int32_t id) {
  // The negation of INT32_MIN is 2147483648, which does not fit the 32-bit key; 0 is returned in
  // its place. An id of -42 becomes 42.
  if (id == INT32_MIN)
    return 0;
  return (int32_t)(id < 0 ? -(int64_t)id : id);
}

int HandlePetition(CDataStore* msg) {
  uint32_t   raw = 0;
  CGPetition record;
  if (!PeekKey(msg, &raw))
    return 0;
  int32_t key = PetitionKey((int32_t)raw);
  if (!record.Read(msg)) {
    g_petitionCache.AnswerFailed(key);
    return 0;
  }
  // The sign of the id carries the outcome: a positive one stores the record under it, while -42
  // reports key 42 as not found. Zero counts as not found too.
  if (record.m_id > 0)
    g_petitionCache.StoreRecord(record, record.m_id);
  else
    g_petitionCache.RecordNotFound(key);
  return 1;
}

}  // namespace

// Returns 1 or 0 from the handlers below, and 0 for an id it does not know. The two item messages
// share one cache and differ only in the flag passed to HandleResponse.
int DBCacheHandleMessage(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  switch (msgId) {
    case SMSG_CREATURE_QUERY_RESPONSE:   return g_creatureCache.HandleResponse(msg, true);
    case SMSG_GAMEOBJECT_QUERY_RESPONSE: return g_gameObjectCache.HandleResponse(msg, true);
    case SMSG_ITEM_QUERY_SINGLE:         return g_itemStatsCache.HandleResponse(msg, true);
    case SMSG_ITEM_QUERY_MULTIPLE:       return g_itemStatsCache.HandleResponse(msg, false);
    case SMSG_NPC_TEXT_UPDATE:           return g_npcTextCache.HandleResponse(msg, true);
    case SMSG_PAGE_TEXT_QUERY_RESPONSE:  return g_pageTextCache.HandleResponse(msg, true);
    case SMSG_NAME_QUERY_RESPONSE:       return HandleName(msg);
    case SMSG_GUILD_QUERY_RESPONSE:      return HandleTextAnswer(g_guildInfoCache, msg, GuildName);
    case SMSG_QUEST_QUERY_RESPONSE:      return HandleTextAnswer(g_questCache, msg, QuestTitle);
    case SMSG_PET_NAME_QUERY_RESPONSE:   return HandleTextAnswer(g_petNameCache, msg, PetName);
    case SMSG_PETITION_QUERY_RESPONSE:   return HandlePetition(msg);
    default:                             return 0;
  }
}

namespace {

// The setting "dbCacheEntryLimit": at least one entry per cache.
bool OnEntryLimit(CVar*, const char*, const char* value, void*) {
  // Text without a leading number parses as 0 and is refused together with 0 and negative values.
  long limit = strtol(value, nullptr, 10);
  if (limit < 1)
    return false;
  DBCacheSetEntryLimit((uint32_t)(limit > (long)UINT32_MAX ? UINT32_MAX : limit));
  return true;
}

}  // namespace

void DBCacheLoadAll() {
  CVar* limit = CVarRegister("dbCacheEntryLimit", "Records each query cache keeps of answers it did not ask for", 0,
                             "262144", OnEntryLimit, CATEGORY_NET, false, nullptr);
  // Applied before the first Load, so the limit is already in force while the files are read in.
  if (limit && limit->m_intValue > 0)
    DBCacheSetEntryLimit((uint32_t)limit->m_intValue);
  g_creatureCache.Load();
  g_gameObjectCache.Load();
  g_itemStatsCache.Load();
  g_npcTextCache.Load();
  g_nameCache.Load();
  g_guildInfoCache.Load();
  g_questCache.Load();
  g_pageTextCache.Load();
  g_petNameCache.Load();
  g_petitionCache.Load();
}

void DBCacheRegisterHandlers() {
  for (uint32_t id : s_answerIds)
    DBCacheServices().SetMessageHandler(id, DBCacheHandleMessage, nullptr);
}

// The same services must still be installed here, or the handlers stay registered with the old
// ones.
void DBCacheUnregisterHandlers() {
  for (uint32_t id : s_answerIds)
    DBCacheServices().ClearMessageHandler(id);
}

bool DBCacheSaveAll() {
  bool saved = g_creatureCache.Save();
  // Save stands to the left of && so that it runs even after an earlier failure. With the operands
  // swapped, one failed cache would keep all later ones from being saved.
  saved      = g_gameObjectCache.Save() && saved;
  saved      = g_itemStatsCache.Save() && saved;
  saved      = g_npcTextCache.Save() && saved;
  saved      = g_nameCache.Save() && saved;
  saved      = g_guildInfoCache.Save() && saved;
  saved      = g_questCache.Save() && saved;
  saved      = g_pageTextCache.Save() && saved;
  saved      = g_petNameCache.Save() && saved;
  saved      = g_petitionCache.Save() && saved;
  // Clearing starts only after the last save and runs in reverse table order. It happens even when
  // a save failed, so the result is the caller's only sign that records were lost.
  g_petitionCache.Clear();
  g_petNameCache.Clear();
  g_pageTextCache.Clear();
  g_questCache.Clear();
  g_guildInfoCache.Clear();
  g_nameCache.Clear();
  g_npcTextCache.Clear();
  g_itemStatsCache.Clear();
  g_gameObjectCache.Clear();
  g_creatureCache.Clear();
  return saved;
}

// Reached both from DBCacheLoadAll and from the setting's callback, so a change at run time
// touches every cache. A new cache has to be added here as well as in the load and save lists.
void DBCacheSetEntryLimit(uint32_t limit) {
  g_creatureCache.SetEntryLimit(limit);
  g_gameObjectCache.SetEntryLimit(limit);
  g_itemStatsCache.SetEntryLimit(limit);
  g_npcTextCache.SetEntryLimit(limit);
  g_nameCache.SetEntryLimit(limit);
  g_guildInfoCache.SetEntryLimit(limit);
  g_questCache.SetEntryLimit(limit);
  g_pageTextCache.SetEntryLimit(limit);
  g_petNameCache.SetEntryLimit(limit);
  g_petitionCache.SetEntryLimit(limit);
}
