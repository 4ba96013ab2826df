// The test peer's side of the query caches: strict decoders of the ten queries, encoders of the
// records and of the eleven answers (each with its not-found form), a writer of cache files, and
// a service that answers queries from per-cache tables now, later (held until Release) or never.
// Written from the wire and file layouts alone; nothing here is shared with the client.
#pragma once

#include "TestPeer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testpeer {

// ---- message ids -------------------------------------------------------------------------------
constexpr uint32_t NAME_QUERY       = 80,  NAME_ANSWER       = 81;
constexpr uint32_t PET_NAME_QUERY   = 82,  PET_NAME_ANSWER   = 83;
constexpr uint32_t GUILD_QUERY      = 84,  GUILD_ANSWER      = 85;
constexpr uint32_t ITEM_QUERY       = 86,  ITEM_ANSWER       = 88, ITEM_ANSWERS = 89;
constexpr uint32_t PAGE_TEXT_QUERY  = 90,  PAGE_TEXT_ANSWER  = 91;
constexpr uint32_t QUEST_QUERY      = 92,  QUEST_ANSWER      = 93;
constexpr uint32_t GAMEOBJECT_QUERY = 94,  GAMEOBJECT_ANSWER = 95;
constexpr uint32_t CREATURE_QUERY   = 96,  CREATURE_ANSWER   = 97;
constexpr uint32_t NPC_TEXT_QUERY   = 376, NPC_TEXT_ANSWER   = 377;
constexpr uint32_t PETITION_QUERY   = 439, PETITION_ANSWER   = 440;
constexpr uint32_t NOT_FOUND_BIT    = 0x80000000;

// ---- queries -------------------------------------------------------------------------------------
struct Query {
  uint32_t id    = 0;
  uint64_t key   = 0;     // 32-bit keys widened; the GUID for names
  uint64_t guid  = 0;     // the asker, where the query carries one
  bool     asker = false;
};

// The answer id of a query id, 0 for another id.
uint32_t AnswerIdOf  (uint32_t queryId);
// Exactly the fields of that query (u32 key then u64 GUID for 96, 94, 86, 376, 90, 82, 439; u32
// alone for 84 and 92; u64 alone for 80); false otherwise.
bool     DecodeQuery (uint32_t id, const Bytes& body, Query* out);

// ---- records ---------------------------------------------------------------------------------------
using Names = std::array<std::string, 4>;

struct CreatureRecord {
  Names       names;
  std::string subName;
  uint32_t    flags = 0;
  int32_t     type = 0, family = 0;
};

struct GameObjectRecord {
  int32_t                type = 0, displayId = 0;
  Names                  names;
  std::array<int32_t, 10> data{};
};

// By slot number: 2-5 are the names and 96 the description, which their own members hold.
struct ItemRecord {
  std::array<uint32_t, 104> slots{};
  Names                     names;
  std::string               description;
};

struct QuestRecord {
  std::array<int32_t, 8> head{};
  std::array<std::pair<int32_t, int32_t>, 4> rewards{};
  std::array<std::pair<int32_t, int32_t>, 6> choices{};
  int32_t     value29 = 0;
  float       x = 0, y = 0;
  int32_t     priority = 0;
  std::string title, textA, textB, eventText;
  struct Objective {
    int32_t     target = 0, targetCount = 0, itemId = 0, itemCount = 0;
    std::string text;
  };
  std::array<Objective, 4> objectives{};
};

struct PetitionRecord {
  int32_t                  id = 0;
  uint64_t                 creator = 0;
  std::string              title, body;
  std::array<int32_t, 8>   values{};
  uint16_t                 value13 = 0;
  int32_t                  value14 = 0, value15 = 0;
  int32_t                  textCount = -2;    // -2: the size of texts
  std::vector<std::string> texts;
  uint32_t                 value18 = 0;
};

// The record bytes (what follows the key in an answer, and a cache file entry's record).
Bytes CreatureBytes  (const CreatureRecord& r);
Bytes GameObjectBytes(const GameObjectRecord& r);
Bytes ItemBytes      (const ItemRecord& r);
Bytes NpcTextBytes   (const std::string& text, int32_t value);
Bytes NameBytes      (uint64_t guid, const std::string& name, uint32_t race, uint32_t gender, uint32_t value5,
                      uint8_t value6);   // the file form, with value 6
Bytes GuildBytes     (uint32_t id, const std::string& name, const std::array<int32_t, 5>& tabard);
Bytes QuestBytes     (const QuestRecord& r);
Bytes PageTextBytes  (const std::string& text, int32_t nextPage);
Bytes PetNameBytes   (int32_t number, const std::string& name, int32_t stamp);
Bytes PetitionBytes  (const PetitionRecord& r);

// ---- answers ---------------------------------------------------------------------------------------
// The standard form (97, 95, 88, 377, 91): the key, then the record; not found: key | bit 31.
Bytes Found          (uint32_t key, const Bytes& record);
Bytes NotFound       (uint32_t key);
// 89: an 8-bit count (given, or the number of answers) and the answers one after the other.
Bytes Counted        (const std::vector<Bytes>& answers, int count = -1);
// 81: the GUID, the name, race, gender and value 5; an empty name is not found.
Bytes NameAnswer     (uint64_t guid, const std::string& name, uint32_t race = 1, uint32_t gender = 0,
                      uint32_t value5 = 0);
// The not-found answer of a query: (answer id, body).
std::pair<uint32_t, Bytes> NotFoundAnswer(uint32_t queryId, uint64_t key);

// ---- cache files -------------------------------------------------------------------------------------
struct QdbEntry {
  uint64_t key;
  Bytes    record;
  int64_t  size = -1;    // the size field; -1: the record's size
};
// The header (tag characters reversed: the tag as a number, first character on top), the
// entries with 4-byte keys (8 with wideKeys) and the end marker.
Bytes QdbFile        (const std::string& tag, uint32_t build, uint32_t recordSize, uint32_t version,
                      const std::vector<QdbEntry>& entries, bool wideKeys = false, bool endMarker = true);
bool  WriteBytes     (const std::string& path, const Bytes& bytes);

// ---- QueryService ----------------------------------------------------------------------------------
class QueryService {
public:
  enum class Mode { Now, Held, Never };

  // Installs handlers of the ten query ids on peer (which must outlive it).
  explicit          QueryService(Peer& peer);
                    ~QueryService();

  // The answer to a query of queryId for key (answer id and body); unknown keys are held.
  void              SetAnswer(uint32_t queryId, uint64_t key, uint32_t answerId, const Bytes& body);
  void              SetName  (uint64_t guid, const std::string& name);
  void              Forget   (uint32_t queryId, uint64_t key);
  // Now (default): known keys are answered at once. Held: every query waits for Release.
  // Never: nothing is answered.
  void              SetMode  (Mode mode);
  // Answers every held query: its set answer, else its not-found form.
  void              Release  ();
  size_t            Held     ();
  std::vector<Query> Queries ();        // every well-formed query, in arrival order
  uint32_t          BadQueries();       // queries that did not decode

  struct Impl;
private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace testpeer
