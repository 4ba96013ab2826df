/*
 * Encodes query answers and cache files, decodes the client's queries, and runs a service that
 * answers them through a Peer. The s_shapes table drives decoding, answer ids and handler
 * registration alike. An arriving query is decoded and recorded, then ignored, held or answered
 * from the stored bodies, depending on the mode. Held queries wait for Release, which falls back
 * to NotFoundAnswer. One mutex guards the service's changing state and is let go before anything
 * is sent.
 */
#include "world/queries/Queries.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace testpeer {

namespace {

// wideKey means a 64-bit key instead of 32 bits, and asker that a GUID follows it. Name queries
// are thus 8 bytes long, guild and quest queries 4, and the others 12.
struct QueryShape {
  uint32_t queryId, answerId;
  bool     wideKey, asker;
};

constexpr QueryShape s_shapes[] = {
    {CREATURE_QUERY, CREATURE_ANSWER, false, true},   {GAMEOBJECT_QUERY, GAMEOBJECT_ANSWER, false, true},
    {ITEM_QUERY, ITEM_ANSWER, false, true},           {NPC_TEXT_QUERY, NPC_TEXT_ANSWER, false, true},
    {NAME_QUERY, NAME_ANSWER, true, false},           {GUILD_QUERY, GUILD_ANSWER, false, false},
    {QUEST_QUERY, QUEST_ANSWER, false, false},        {PAGE_TEXT_QUERY, PAGE_TEXT_ANSWER, false, true},
    {PET_NAME_QUERY, PET_NAME_ANSWER, false, true},   {PETITION_QUERY, PETITION_ANSWER, false, true},
};

const QueryShape* ShapeOf(uint32_t queryId) {
  for (const QueryShape& s : s_shapes)
    if (s.queryId == queryId)
      return &s;
  return nullptr;
}

void PutNames(Writer& w, const Names& names) {
  for (const std::string& n : names)
    w.Str(n);
}

}  // namespace

uint32_t AnswerIdOf(uint32_t queryId) {
  const QueryShape* s = ShapeOf(queryId);
  return s ? s->answerId : 0;
}

// Fills a local Query and copies it out only on success, so a failure leaves `out` untouched. A
// body that is too short or too long is refused.
bool DecodeQuery(uint32_t id, const Bytes& body, Query* out) {
  const QueryShape* s = ShapeOf(id);
  if (!s)
    return false;
  Reader r(body);
  Query  q;
  q.id    = id;
  // A narrow key is widened with zeros, so an answer stored for such a query under a key above
  // 0xFFFFFFFF never matches.
  q.key   = s->wideKey ? r.U64() : r.U32();
  q.asker = s->asker;
  if (s->asker)
    q.guid = r.U64();
  if (!r.Ok() || !r.AtEnd())
    return false;
  *out = q;
  return true;
}

// ---- records ---------------------------------------------------------------------------------------
Bytes CreatureBytes(const CreatureRecord& r) {
  Writer w;
  PutNames(w, r.names);
  w.Str(r.subName).U32(r.flags).U32((uint32_t)r.type).U32((uint32_t)r.family);
  return w.Get();
}

Bytes GameObjectBytes(const GameObjectRecord& r) {
  Writer w;
  w.U32((uint32_t)r.type).U32((uint32_t)r.displayId);
  PutNames(w, r.names);
  for (int32_t d : r.data)
    w.U32((uint32_t)d);
  return w.Get();
}

// The wire order by slot: two runs of pairs, triples and sextets interleave their arrays.
Bytes ItemBytes(const ItemRecord& r) {
  Writer w;
  auto   slot = [&](uint32_t i) { w.U32(r.slots[i]); };
  slot(0), slot(1);
  // The names stand in place of slots 2 to 5, and the description below in place of slot 96; those
  // slots are not read here.
  PutNames(w, r.names);
  for (uint32_t i = 6; i <= 20; ++i)
    slot(i);
  // Goes out as 21, 31, 22, 32 and so on up to 30, 40.
  for (uint32_t i = 0; i < 10; ++i)
    slot(21 + i), slot(31 + i);
  // Goes out as 41, 46, 51, then 42, 47, 52, up to 45, 50, 55.
  for (uint32_t i = 0; i < 5; ++i)
    slot(41 + i), slot(46 + i), slot(51 + i);
  for (uint32_t i = 56; i <= 64; ++i)
    slot(i);
  // The first round writes 65, 70, 75, 80, 85, 90 and the last 69, 74, 79, 84, 89, 94.
  for (uint32_t i = 0; i < 5; ++i)
    slot(65 + i), slot(70 + i), slot(75 + i), slot(80 + i), slot(85 + i), slot(90 + i);
  slot(95);
  w.Str(r.description);
  for (uint32_t i = 97; i <= 103; ++i)
    slot(i);
  return w.Get();
}

Bytes NpcTextBytes(const std::string& text, int32_t value) {
  return Writer().Str(text).U32((uint32_t)value).Get();
}

// Has one byte more than NameAnswer, the closing value6; the two are not interchangeable.
Bytes NameBytes(uint64_t guid, const std::string& name, uint32_t race, uint32_t gender, uint32_t value5,
                uint8_t value6) {
  return Writer().U64(guid).Str(name).U32(race).U32(gender).U32(value5).U8(value6).Get();
}

Bytes GuildBytes(uint32_t id, const std::string& name, const std::array<int32_t, 5>& tabard) {
  Writer w;
  w.U32(id).Str(name);
  for (int32_t t : tabard)
    w.U32((uint32_t)t);
  return w.Get();
}

Bytes QuestBytes(const QuestRecord& r) {
  Writer w;
  for (int32_t h : r.head)
    w.U32((uint32_t)h);
  for (auto [id, count] : r.rewards)
    w.U32((uint32_t)id).U32((uint32_t)count);
  for (auto [id, count] : r.choices)
    w.U32((uint32_t)id).U32((uint32_t)count);
  w.U32((uint32_t)r.value29).U32(FloatBits(r.x)).U32(FloatBits(r.y)).U32((uint32_t)r.priority);
  w.Str(r.title).Str(r.textA).Str(r.textB).Str(r.eventText);
  for (const QuestRecord::Objective& o : r.objectives)
    w.U32((uint32_t)o.target).U32((uint32_t)o.targetCount).U32((uint32_t)o.itemId).U32((uint32_t)o.itemCount).Str(o.text);
  return w.Get();
}

Bytes PageTextBytes(const std::string& text, int32_t nextPage) {
  return Writer().Str(text).U32((uint32_t)nextPage).Get();
}

Bytes PetNameBytes(int32_t number, const std::string& name, int32_t stamp) {
  return Writer().U32((uint32_t)number).Str(name).U32((uint32_t)stamp).Get();
}

Bytes PetitionBytes(const PetitionRecord& r) {
  Writer w;
  w.U32((uint32_t)r.id).U64(r.creator).Str(r.title).Str(r.body);
  for (int32_t v : r.values)
    w.U32((uint32_t)v);
  // Only -2 stands for the real number of texts. Other values, -1 included, are sent as given,
  // while the texts are still all written.
  int32_t count = r.textCount == -2 ? (int32_t)r.texts.size() : r.textCount;
  w.U16(r.value13).U32((uint32_t)r.value14).U32((uint32_t)r.value15).U32((uint32_t)count);
  for (const std::string& t : r.texts)
    w.Str(t);
  w.U32(r.value18);
  return w.Get();
}

// ---- answers ---------------------------------------------------------------------------------------
Bytes Found(uint32_t key, const Bytes& record) {
  return Writer().U32(key).Raw(record).Get();
}

Bytes NotFound(uint32_t key) {
  return Writer().U32(key | NOT_FOUND_BIT).Get();
}

Bytes Counted(const std::vector<Bytes>& answers, int count) {
  Writer w;
  // A negative count means the real number. Only the low byte is kept, so 300 answers would
  // announce 44.
  w.U8((uint8_t)(count < 0 ? answers.size() : (size_t)count));
  for (const Bytes& a : answers)
    w.Raw(a);
  return w.Get();
}

Bytes NameAnswer(uint64_t guid, const std::string& name, uint32_t race, uint32_t gender, uint32_t value5) {
  return Writer().U64(guid).Str(name).U32(race).U32(gender).U32(value5).Get();
}

// Name, guild, quest, pet name and petition queries are refused with a nearly empty record, the
// rest with the marked key from NotFound. The name answer keeps the full 64-bit key; the others
// use its low 32 bits.
std::pair<uint32_t, Bytes> NotFoundAnswer(uint32_t queryId, uint64_t key) {
  uint32_t k = (uint32_t)key;
  switch (queryId) {
    case NAME_QUERY:     return {NAME_ANSWER, NameAnswer(key, "")};
    case GUILD_QUERY:    return {GUILD_ANSWER, GuildBytes(k, "", {-1, -1, -1, -1, -1})};
    case QUEST_QUERY: {
      QuestRecord q;
      q.head[0] = (int32_t)k;
      return {QUEST_ANSWER, QuestBytes(q)};
    }
    case PET_NAME_QUERY: return {PET_NAME_ANSWER, PetNameBytes((int32_t)k, "", 0)};
    case PETITION_QUERY: {
      PetitionRecord p;
      // The refusal shows in the negated id: key 7 goes out as -7, or 0xFFFFFFF9.
      p.id = -(int32_t)k;
      return {PETITION_ANSWER, PetitionBytes(p)};
    }
    default:             return {AnswerIdOf(queryId), NotFound(k)};
  }
}

// ---- cache files -------------------------------------------------------------------------------------
Bytes QdbFile(const std::string& tag, uint32_t build, uint32_t recordSize, uint32_t version,
              const std::vector<QdbEntry>& entries, bool wideKeys, bool endMarker) {
  Writer w;
  uint32_t number = 0;
  // The first character ends up highest: "ABCD" gives 0x41424344. A shorter tag leaves the upper
  // bytes zero, so "AB" gives 0x4142.
  for (size_t i = 0; i < 4 && i < tag.size(); ++i)
    number = number << 8 | (uint8_t)tag[i];
  w.U32(number).U32(build).U32(recordSize).U32(version);
  for (const QdbEntry& e : entries) {
    if (wideKeys)
      w.U64(e.key);
    else
      w.U32((uint32_t)e.key);
    // A negative size means the record's own length. Another value is written as given, and the
    // record still follows whole.
    w.U32((uint32_t)(e.size < 0 ? (int64_t)e.record.size() : e.size)).Raw(e.record);
  }
  // The marker is an entry with key 0 and size 0. Its key is as wide as the others, so it takes 12
  // bytes with wide keys and 8 without.
  if (endMarker) {
    if (wideKeys)
      w.U64(0);
    else
      w.U32(0);
    w.U32(0);
  }
  return w.Get();
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();   // an empty vector has no data
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may fail to reach the disk only then.
  return fclose(f) == 0 && ok;
}

// ---- QueryService ----------------------------------------------------------------------------------
struct QueryService::Impl {
  explicit Impl(Peer& p) : peer(p) {}

  struct Held {
    uint32_t session;
    Query    query;
  };

  // Held by reference and used again in the destructor, so the peer must outlive the service.
  Peer&                                                            peer;
  // Guards the members below.
  std::mutex                                                       lock;
  // From query id and key to answer id and body.
  std::map<std::pair<uint32_t, uint64_t>, std::pair<uint32_t, Bytes>> answers;
  std::vector<Held>                                                held;
  std::vector<Query>                                               queries;
  uint32_t                                                         bad = 0;
  Mode                                                             mode = Mode::Now;

  void OnQuery(const Message& m) {
    Query q;
    std::pair<uint32_t, Bytes> answer;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!DecodeQuery(m.id, m.body, &q)) {
        ++bad;
        return;
      }
      // Recorded before the mode is checked, so Queries() also lists those that get no answer.
      // Malformed ones only raise `bad`.
      queries.push_back(q);
      if (mode == Mode::Never)
        return;
      auto known = answers.find({q.id, q.key});
      // Even in Now mode a query without a stored answer is held, not refused. It then waits for
      // Release, even if SetAnswer supplies the body meanwhile.
      if (mode == Mode::Held || known == answers.end()) {
        held.push_back({m.session, q});
        return;
      }
      answer = known->second;
    }
    // Sends a copy made under the lock, so a SetAnswer or Forget at the same moment cannot change
    // the bytes.
    peer.SendTo(m.session, answer.first, answer.second);
  }
};

QueryService::QueryService(Peer& peer) : m_impl(new Impl(peer)) {
  Impl* impl = m_impl.get();
  // The handlers capture a bare Impl pointer, which is why the destructor must take them off
  // again.
  for (const QueryShape& s : s_shapes)
    peer.On(s.queryId, [impl](Peer&, const Message& m) { impl->OnQuery(m); });
}

QueryService::~QueryService() {
  // m_impl is still alive here, as members are destroyed only after the destructor's body.
  for (const QueryShape& s : s_shapes)
    m_impl->peer.On(s.queryId, nullptr);
}

// Replaces an earlier answer for the same pair. It sends nothing itself: queries already held get
// the new body at Release.
void QueryService::SetAnswer(uint32_t queryId, uint64_t key, uint32_t answerId, const Bytes& body) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->answers[{queryId, key}] = {answerId, body};
}

void QueryService::SetName(uint64_t guid, const std::string& name) {
  SetAnswer(NAME_QUERY, guid, NAME_ANSWER, NameAnswer(guid, name));
}

void QueryService::Forget(uint32_t queryId, uint64_t key) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->answers.erase({queryId, key});
}

// Affects later queries only; going back to Now leaves the held ones waiting.
void QueryService::SetMode(Mode mode) {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  m_impl->mode = mode;
}

// Answers held queries in order of arrival, whatever the mode, using the bodies stored at this
// moment.
void QueryService::Release() {
  std::vector<std::pair<uint32_t, std::pair<uint32_t, Bytes>>> out;
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    for (const Impl::Held& h : m_impl->held) {
      auto known = m_impl->answers.find({h.query.id, h.query.key});
      out.push_back({h.session, known != m_impl->answers.end() ? known->second : NotFoundAnswer(h.query.id, h.query.key)});
    }
    // Cleared under the same lock that copied the list, so a query arriving during the sends is
    // kept for the next Release.
    m_impl->held.clear();
  }
  for (auto& [session, answer] : out)
    m_impl->peer.SendTo(session, answer.first, answer.second);
}

size_t QueryService::Held() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->held.size();
}

// Returns a copy, which the caller can walk while new queries are being recorded.
std::vector<Query> QueryService::Queries() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->queries;
}

uint32_t QueryService::BadQueries() {
  std::lock_guard<std::mutex> guard(m_impl->lock);
  return m_impl->bad;
}

}  // namespace testpeer
