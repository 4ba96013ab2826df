// The cache template: one query per key however many callers wait, callbacks in call order,
// not-found answers, cancelling, invalidating, re-entrant callbacks and the growth of the table.
// Queries are recorded by a test Send, callbacks by a recorder; answers come from the test
// peer's encoders.
#include "DB/DBClient/DBCaches.h"

#include "Base/CDataStore.h"
#include "world/queries/Queries.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testpeer::Bytes;

// The page cache is keyed by a 32-bit number and the name cache by a whole 64-bit GUID, so the
// same template is tried with both sorts of key.
typedef DBCache<PageTextCache_C, int32_t, HASHKEY_INT> TESTCACHE;
typedef DBCache<NameCache, uint64_t, CHashKeyGUID>     TESTNAMECACHE;

struct Sent {
  uint32_t id;
  // The message after its four-byte id, copied because the message belongs to the cache that sent
  // it.
  Bytes    body;
};

struct Call {
  // For a cache keyed by GUID this holds only the low half, so it cannot tell two such GUIDs
  // apart.
  uint32_t key;
  uint64_t guid;
  // Tells the waiting callers apart, since most of them share the one Recorder function.
  void*    param;
  bool     found;
};

// Kept at file level because the send function and the callbacks are plain functions that can
// capture nothing. The fixture empties these before each test.
std::vector<Sent> s_sent;
std::vector<Call> s_calls;
std::function<void(const Call&)> s_onCall;   // what a callback does besides being recorded

// Stands in for the network and splits a query into id and body. A page query for key 5 is 4 bytes
// of id, 4 of key and 8 of GUID, so the body kept is 12 bytes.
void RecordSend(CDataStore* msg) {
  const void* data = nullptr;
  msg->GetBufferParams(&data, nullptr, nullptr);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t       id;
  memcpy(&id, bytes, 4);
  s_sent.push_back({id, Bytes(bytes + 4, bytes + msg->Size())});
}
// Nothing has to be routed to a handler, since the tests pass their answers straight to the cache.
void NoSet(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
constexpr DBCACHESERVICES s_services = {RecordSend, NoSet, NoClear};

// Records first and only then runs s_onCall, so calls caused from inside it appear later in the
// list. It hands on its local copy because such calls may grow s_calls and move its elements. The
// GUID is read through the pointer, so each lookup that passes Recorder also passes a GUID.
void Recorder(uint32_t key, const uint64_t* guid, void* param, bool found) {
  Call call = {key, *guid, param, found};
  s_calls.push_back(call);
  if (s_onCall)
    s_onCall(call);
}
void Other(uint32_t, const uint64_t*, void*, bool) { ADD_FAILURE() << "a withdrawn callback ran"; }

// Turns a small number into a callback parameter. It is only compared, never read through.
void* P(uintptr_t n) { return reinterpret_cast<void*>(n); }

PageTextCache_C Page(const char* text) {
  PageTextCache_C page;
  strcpy(page.m_text, text);
  return page;
}

// A finalised store over the bytes (the message after its id).
struct Msg {
  explicit Msg(const Bytes& body) {
    store.PutData(body.data(), (uint32_t)body.size());
    store.Finalize();
  }
  CDataStore store;
};

class DBCacheTest : public ::testing::Test {
protected:
  // m_cache is built before this body runs, so a cache can be constructed while no services are
  // set; they are needed only once it sends.
  DBCacheTest() {
    s_sent.clear();
    s_calls.clear();
    s_onCall = nullptr;
    DBCacheSetServices(&s_services);
  }
  // This body runs before m_cache is destroyed. The function in s_onCall refers to locals of a
  // test that has already returned, so it must be dropped first.
  ~DBCacheTest() override {
    s_onCall = nullptr;
    DBCacheSetServices(nullptr);
  }
  TESTCACHE m_cache{DBCacheTag("QPTX"), "test.qdb", 90, true, false};
};

TEST_F(DBCacheTest, KeyZeroAndLookupsWithoutACallbackSendNothing) {
  uint64_t guid = 0x42;
  // Key 0 never becomes a query, even with a callback, and the callback is not called either.
  EXPECT_EQ(m_cache.GetRecord(0, &guid, Recorder, P(1)), nullptr);
  EXPECT_EQ(m_cache.GetRecord(0, nullptr, nullptr, nullptr), nullptr);
  // Without a callback nobody would hear the answer, so this is a pure look: null, no query and no
  // entry.
  EXPECT_EQ(m_cache.GetRecord(5, &guid, nullptr, nullptr), nullptr);
  EXPECT_TRUE(s_sent.empty());
  EXPECT_EQ(m_cache.EntryCount(), 0u);
  EXPECT_EQ(m_cache.GetRecord(5, &guid, Recorder, P(1)), nullptr);
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(s_sent[0].id, 90u);
  EXPECT_EQ(s_sent[0].body, testpeer::Writer().U32(5).U64(0x42).Get()) << "key, then the asker's GUID";
}

TEST_F(DBCacheTest, ThreeCallersShareOneQueryAndAreCalledInOrder) {
  uint64_t guids[3] = {0x10, 0x20, 0x30};
  for (uintptr_t i = 0; i < 3; ++i)
    EXPECT_EQ(m_cache.GetRecord(7, &guids[i], Recorder, P(i + 1)), nullptr);
  EXPECT_EQ(s_sent.size(), 1u);
  m_cache.StoreRecord(Page("seven"), 7);
  ASSERT_EQ(s_calls.size(), 3u);
  // The order of the callbacks follows the order of the lookups, not the keys or the parameters.
  for (uintptr_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s_calls[i].param, P(i + 1));
    EXPECT_EQ(s_calls[i].guid, guids[i]) << "each callback gets its own GUID copy";
    EXPECT_EQ(s_calls[i].key, 7u);
    EXPECT_TRUE(s_calls[i].found);
  }
  PageTextCache_C* page = m_cache.GetRecord(7, &guids[0], Other, P(9));
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->m_text, "seven");
  EXPECT_EQ(m_cache.GetRecord(7, nullptr, nullptr, nullptr), page);
  EXPECT_EQ(s_calls.size(), 3u) << "a callback given with a valid record is never called";
  EXPECT_EQ(s_sent.size(), 1u);
}

TEST_F(DBCacheTest, AnswersFoundNotFoundAndUnasked) {
  uint64_t guid = 1;
  m_cache.GetRecord(2, &guid, Recorder, P(2));
  m_cache.GetRecord(4, &guid, Recorder, P(4));
  Msg none(testpeer::Counted({}));
  // With false the message starts with a count and holds that many answers. With true, as for the
  // single answer further down, it is one answer without a count.
  EXPECT_TRUE(m_cache.HandleResponse(&none.store, false));
  EXPECT_EQ(m_cache.EntryCount(), 2u) << "a count of 0 changes nothing";
  EXPECT_TRUE(s_calls.empty());

  Msg three(testpeer::Counted({testpeer::Found(1, testpeer::PageTextBytes("one", 0)), testpeer::NotFound(2),
                               testpeer::Found(3, testpeer::PageTextBytes("three", 0))}));
  EXPECT_TRUE(m_cache.HandleResponse(&three.store, false));
  EXPECT_TRUE(three.store.IsRead());
  // Three answers but one callback: only key 2 had a caller waiting, and keys 1 and 3 are stored
  // in silence.
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].key, 2u);
  EXPECT_FALSE(s_calls[0].found);
  // A not-found answer removes the entry and is not remembered, so the key can be asked for again.
  EXPECT_EQ(m_cache.Entry(2), nullptr);
  ASSERT_NE(m_cache.GetRecord(1, nullptr, nullptr, nullptr), nullptr) << "unasked answers are stored";
  EXPECT_STREQ(m_cache.GetRecord(3, nullptr, nullptr, nullptr)->m_text, "three");

  // Not found for a pending key: found = false, and the next call asks again.
  Msg missing(testpeer::NotFound(4));
  EXPECT_TRUE(m_cache.HandleResponse(&missing.store, true));
  EXPECT_FALSE(s_calls.back().found);
  EXPECT_EQ(s_calls.back().key, 4u);
  size_t sent = s_sent.size();
  m_cache.GetRecord(4, &guid, Recorder, P(4));
  EXPECT_EQ(s_sent.size(), sent + 1);
}

TEST_F(DBCacheTest, CancellingAndInvalidating) {
  uint64_t guid = 1;
  // The only callback withdrawn: still pending, no second query, the answer makes it valid.
  m_cache.GetRecord(5, &guid, Other, P(1));
  m_cache.CancelCallback(5, Other, P(1));
  // Cancelling removes the callback and not the entry. The query is still on its way, and the next
  // caller joins it instead of sending another.
  ASSERT_NE(m_cache.Entry(5), nullptr);
  m_cache.GetRecord(5, &guid, Recorder, P(2));
  EXPECT_EQ(s_sent.size(), 1u);
  m_cache.StoreRecord(Page("five"), 5);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].param, P(2));

  // Invalidating a valid record asks again.
  m_cache.Invalidate(5);
  EXPECT_EQ(m_cache.GetRecord(5, nullptr, nullptr, nullptr), nullptr);
  m_cache.GetRecord(5, &guid, Recorder, P(3));
  EXPECT_EQ(s_sent.size(), 2u);

  // One function with two parameters: cancelling one keeps the other.
  m_cache.GetRecord(6, &guid, Recorder, P(10));
  m_cache.GetRecord(6, &guid, Recorder, P(11));
  // A callback is identified by key, function and parameter together.
  m_cache.CancelCallback(6, Recorder, P(10));
  s_calls.clear();
  m_cache.StoreRecord(Page("six"), 6);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].param, P(11));
}

TEST_F(DBCacheTest, NameGuidsSharingALowHalfStayApart) {
  TESTNAMECACHE names(DBCacheTag("QNAM"), "names.qdb", 80, false, false);
  // Both have the low half 5 and differ only in the high half, 1 against 2. Hashing or comparing
  // the low half alone would merge them.
  uint64_t      a = 0x0000000100000005ull, b = 0x0000000200000005ull;
  names.GetRecord(a, &a, Recorder, P(1));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(s_sent[0].body, testpeer::Writer().U64(a).Get()) << "the GUID alone";
  NameCache ra, rb;
  strcpy(ra.m_name, "Ann");
  strcpy(rb.m_name, "Bob");
  // The answer for b comes first, so the callback waiting on a would be called too early, and a
  // second entry lost, if the two shared one.
  names.StoreRecord(rb, b);
  names.StoreRecord(ra, a);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].key, 5u) << "the GUID's low half";
  EXPECT_STREQ(names.GetRecord(a, nullptr, nullptr, nullptr)->m_name, "Ann");
  EXPECT_STREQ(names.GetRecord(b, nullptr, nullptr, nullptr)->m_name, "Bob");
}

TEST_F(DBCacheTest, LookingWithoutACallbackAllocatesNothing) {
  uint64_t allocs = 0, frees = 0, after = 0;
  TESTCACHE fresh(DBCacheTag("QPTX"), "fresh.qdb", 90, true, false);   // a constructed cache holds nothing
  m_cache.StoreRecord(Page("here"), 3);
  YMemGetCallCounts(&allocs, &frees);
  // Covers key 0, the stored key 3 and 98 misses in m_cache, and a cache whose table was never
  // filled.
  for (int32_t key = 0; key < 100; ++key) {
    m_cache.GetRecord(key, nullptr, nullptr, nullptr);
    fresh.GetRecord(key, nullptr, nullptr, nullptr);
  }
  YMemGetCallCounts(&after, &frees);
  EXPECT_EQ(after, allocs);
  EXPECT_TRUE(s_sent.empty());
}

TEST_F(DBCacheTest, ARecordKeepsItsAddressWhileTheTableGrows) {
  m_cache.StoreRecord(Page("first"), 1);
  PageTextCache_C* first = m_cache.GetRecord(1, nullptr, nullptr, nullptr);
  // Growing the table may move its index but not the records, because callers keep the pointers
  // that GetRecord gives them.
  for (int32_t key = 2; key <= 10001; ++key)
    m_cache.StoreRecord(Page("more"), key);
  EXPECT_EQ(m_cache.GetRecord(1, nullptr, nullptr, nullptr), first);
  EXPECT_STREQ(first->m_text, "first");
  EXPECT_STREQ(m_cache.GetRecord(10001, nullptr, nullptr, nullptr)->m_text, "more");
  EXPECT_EQ(m_cache.EntryCount(), 10001u);
}

NPCText Npc(int32_t value) {
  NPCText text;
  text.m_value = value;
  return text;
}

// Entries of removed keys are reused for new ones: a reused entry starts pending and empty,
// and the entries that stayed keep their addresses and records; an emptied cache fills again.
// Run on a cache of large entries (blocks of their own) and one of small ones (the table's
// chunks).
template <class CACHE, class MAKE, class VALUE>
void CheckReuse(CACHE& cache, MAKE make, VALUE value) {
  // Indexed by key, so place 0 stays unused. Only the even keys are filled in.
  std::vector<decltype(cache.GetRecord(1, nullptr, nullptr, nullptr))> kept(41, nullptr);
  for (int32_t key = 1; key <= 40; ++key)
    cache.StoreRecord(make(key), key);
  for (int32_t key = 2; key <= 40; key += 2)
    kept[key] = cache.GetRecord(key, nullptr, nullptr, nullptr);
  // Removes the 20 odd keys and leaves 20 even ones, so freed entries lie between entries in use.
  for (int32_t key = 1; key <= 40; key += 2)
    cache.Invalidate(key);
  EXPECT_EQ(cache.EntryCount(), 20u);
  uint64_t guid = 9;
  // Asks for 30 new keys where 20 entries were freed, so both reused and new entries are checked.
  for (int32_t key = 101; key <= 130; ++key) {
    cache.GetRecord(key, &guid, Recorder, P(key));
    const auto* entry = cache.Entry(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->m_valid) << key;
    EXPECT_EQ(entry->m_deferred, nullptr) << key;
    // Exactly one callback: there is a head and nothing follows it. A second would be left over
    // from the entry's former key.
    EXPECT_TRUE(entry->m_callbacks.Head() && !entry->m_callbacks.Next(entry->m_callbacks.Head())) << key;
    EXPECT_EQ(cache.GetRecord(key, nullptr, nullptr, nullptr), nullptr) << key;
  }
  for (int32_t key = 1; key <= 40; ++key) {
    if (key % 2) {
      EXPECT_EQ(cache.Entry(key), nullptr) << key;
      continue;
    }
    EXPECT_EQ(cache.GetRecord(key, nullptr, nullptr, nullptr), kept[key]) << key;
    EXPECT_EQ(value(*kept[key]), key) << key;
  }
  cache.StoreRecord(make(117), 117);
  EXPECT_EQ(value(*cache.GetRecord(117, nullptr, nullptr, nullptr)), 117);
  // Most of the new keys are still waiting for an answer here, so Clear has to release pending
  // entries as well as filled ones.
  cache.Clear();
  EXPECT_EQ(cache.EntryCount(), 0u);
  cache.StoreRecord(make(7), 7);
  EXPECT_EQ(value(*cache.GetRecord(7, nullptr, nullptr, nullptr)), 7);
  cache.Clear();
}

TEST_F(DBCacheTest, RemovedEntriesAreReusedCleanly) {
  CheckReuse(
      m_cache, [](int32_t key) { return Page(std::to_string(key).c_str()); },
      [](const PageTextCache_C& page) { return atoi(page.m_text); });
  NPCTEXTCACHE small(DBCacheTag("QNPC"), "small.qdb", 376, true, false);
  CheckReuse(small, Npc, [](const NPCText& text) { return text.m_value; });
  s_calls.clear();
}

TEST_F(DBCacheTest, UnaskedAnswersPastTheLimitAreDropped) {
  m_cache.SetEntryLimit(2);
  uint64_t guid = 1;
  m_cache.StoreRecord(Page("a"), 1);
  m_cache.StoreRecord(Page("b"), 2);
  m_cache.StoreRecord(Page("c"), 3);
  EXPECT_EQ(m_cache.GetRecord(3, nullptr, nullptr, nullptr), nullptr);
  // Goes past the limit of 2 on purpose, since the limit holds back only answers that nobody asked
  // for.
  m_cache.GetRecord(4, &guid, Recorder, P(4));   // asked keys are always kept
  m_cache.StoreRecord(Page("d"), 4);
  EXPECT_NE(m_cache.GetRecord(4, nullptr, nullptr, nullptr), nullptr);
  m_cache.StoreRecord(Page("b2"), 2);
  EXPECT_STREQ(m_cache.GetRecord(2, nullptr, nullptr, nullptr)->m_text, "b2") << "known keys take new answers";
}

// ---- callbacks that change the cache while it delivers ------------------------------------------------
TEST_F(DBCacheTest, ACallbackCancelsALaterOneOfItsKey) {
  uint64_t guid = 1;
  m_cache.GetRecord(8, &guid, Recorder, P(1));
  m_cache.GetRecord(8, &guid, Other, P(2));
  // Withdraws the second callback while the first is running. The walk must take its next callback
  // from the live list, as Other fails the test if it is called.
  s_onCall = [&](const Call&) { m_cache.CancelCallback(8, Other, P(2)); };
  m_cache.StoreRecord(Page("eight"), 8);
  EXPECT_EQ(s_calls.size(), 1u);
}

TEST_F(DBCacheTest, InvalidatingTheOwnKeyDuringDeliveryWaitsForTheWalk) {
  uint64_t guid = 1;
  m_cache.GetRecord(9, &guid, Recorder, P(1));
  m_cache.GetRecord(9, &guid, Recorder, P(2));
  std::vector<std::string> seen;
  // Both callbacks invalidate the key, so a second request during the same walk must be harmless
  // too.
  s_onCall = [&](const Call&) {
    PageTextCache_C* page = m_cache.GetRecord(9, nullptr, nullptr, nullptr);
    seen.push_back(page ? page->m_text : "(none)");
    m_cache.Invalidate(9);
  };
  m_cache.StoreRecord(Page("nine"), 9);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_TRUE(s_calls[1].found);
  EXPECT_EQ(seen, (std::vector<std::string>{"nine", "nine"})) << "the record stays in place for the walk";
  EXPECT_EQ(m_cache.Entry(9), nullptr) << "removed once the walk ended";
}

TEST_F(DBCacheTest, AskingAgainDuringNotFoundStartsANewQuery) {
  uint64_t guid = 1;
  m_cache.GetRecord(11, &guid, Recorder, P(1));
  // Asks again only from the first, not-found call. The new callback gets P(2) and waits for the
  // new query instead of being called in the walk that is under way.
  s_onCall = [&](const Call& call) {
    if (!call.found && call.param == P(1))
      m_cache.GetRecord(11, &guid, Recorder, P(2));
  };
  m_cache.RecordNotFound(11);
  EXPECT_EQ(s_sent.size(), 2u);
  m_cache.StoreRecord(Page("eleven"), 11);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[1].param, P(2));
  EXPECT_TRUE(s_calls[1].found);
}

TEST_F(DBCacheTest, AnAnswerDuringDeliveryReplacesTheRecordAfterTheWalk) {
  uint64_t guid = 1;
  m_cache.GetRecord(12, &guid, Recorder, P(1));
  m_cache.GetRecord(12, &guid, Recorder, P(2));
  std::vector<std::string> seen;
  s_onCall = [&](const Call&) {
    seen.push_back(m_cache.GetRecord(12, nullptr, nullptr, nullptr)->m_text);
    // Stores the newer page once, from the first callback. The second still reads the older one,
    // so everyone who waited for an answer sees the same record.
    if (seen.size() == 1)
      m_cache.StoreRecord(Page("newer"), 12);
  };
  m_cache.StoreRecord(Page("older"), 12);
  // Two entries also show that putting the newer record in place calls nobody again.
  EXPECT_EQ(seen, (std::vector<std::string>{"older", "older"}));
  EXPECT_STREQ(m_cache.GetRecord(12, nullptr, nullptr, nullptr)->m_text, "newer");
}

TEST_F(DBCacheTest, ClearFreesWaitingCallbacksUncalled) {
  uint64_t guid = 1;
  // Key 13 is still waiting and uses Other, so any callback made by Clear fails the test.
  m_cache.GetRecord(13, &guid, Other, P(1));
  m_cache.StoreRecord(Page("x"), 14);
  m_cache.Clear();
  EXPECT_EQ(m_cache.EntryCount(), 0u);
  EXPECT_EQ(m_cache.GetRecord(14, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
