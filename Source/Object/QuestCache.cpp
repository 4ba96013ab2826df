/*
 * Moves a quest record through a data store and counts its reward and choice pairs. Read keeps the
 * pairs as received, gaps included, and assigns its temporary only if the store is still valid.
 * Write uses the same field order but closes the gaps, so the counts can grow after a round trip.
 */
#include "Object/QuestCache.h"

#include "Base/CDataStore.h"

#include <cstring>

namespace {

// Item ids 5, 0, 7, 0 give 1: the pair behind the gap is not counted.
uint32_t LeadingPairs(const QuestCache::ITEMPAIR* pairs, uint32_t count) {
  uint32_t n = 0;
  while (n < count && pairs[n].m_itemId)
    ++n;
  return n;
}

void WriteCompacted(CDataStore* store, const QuestCache::ITEMPAIR* pairs, uint32_t count) {
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (pairs[i].m_itemId) {
      store->Put(pairs[i].m_itemId).Put(pairs[i].m_count);
      ++written;
    }
  // Zero pairs fill the places left by gaps, keeping the list's length fixed: ids 5, 0, 7, 0 go
  // out as 5, 7, 0, 0.
  for (; written < count; ++written)
    store->Put((int32_t)0).Put((int32_t)0);
}

}  // namespace

QuestCache::QuestCache() {
  // The members have no initialisers of their own, so this must come before the counts are set to
  // 1.
  memset(this, 0, sizeof *this);
  for (ITEMPAIR& p : m_rewards)
    p.m_count = 1;
  for (ITEMPAIR& p : m_choices)
    p.m_count = 1;
}

bool QuestCache::Read(CDataStore* store) {
  QuestCache r;
  for (int32_t& v : r.m_head)
    store->Get(v);
  for (ITEMPAIR& p : r.m_rewards)
    store->Get(p.m_itemId).Get(p.m_count);
  for (ITEMPAIR& p : r.m_choices)
    store->Get(p.m_itemId).Get(p.m_count);
  store->Get(r.m_value29).Get(r.m_pointX).Get(r.m_pointY).Get(r.m_pointPriority);
  store->GetString(r.m_title, sizeof r.m_title).GetString(r.m_textA, sizeof r.m_textA);
  store->GetString(r.m_textB, sizeof r.m_textB).GetString(r.m_eventText, sizeof r.m_eventText);
  for (OBJECTIVE& o : r.m_objectives) {
    store->Get(o.m_target).Get(o.m_targetCount).Get(o.m_itemId).Get(o.m_itemCount);
    store->GetString(o.m_text, sizeof o.m_text);
  }
  if (!store->IsValid())
    return false;
  *this = r;
  return true;
}

void QuestCache::Write(CDataStore* store) const {
  for (int32_t v : m_head)
    store->Put(v);
  WriteCompacted(store, m_rewards, QUEST_REWARDS);
  WriteCompacted(store, m_choices, QUEST_CHOICES);
  store->Put(m_value29).Put(m_pointX).Put(m_pointY).Put(m_pointPriority);
  store->Put(m_title).Put(m_textA).Put(m_textB).Put(m_eventText);
  for (const OBJECTIVE& o : m_objectives)
    store->Put(o.m_target).Put(o.m_targetCount).Put(o.m_itemId).Put(o.m_itemCount).Put(o.m_text);
}

uint32_t QuestCache::GetNumRewards() const { return LeadingPairs(m_rewards, QUEST_REWARDS); }
uint32_t QuestCache::GetNumChoices() const { return LeadingPairs(m_choices, QUEST_CHOICES); }

// Masks as unsigned because the flag is bit 31: 0x80000005 gives entry 5 and true, plain 5 gives 5
// and false. The pointer must not be null.
int32_t QuestCache::ObjectiveEntry(int32_t target, bool* isGameObject) {
  *isGameObject = ((uint32_t)target & QUEST_TARGET_GAMEOBJECT) != 0;
  return (int32_t)((uint32_t)target & ~QUEST_TARGET_GAMEOBJECT);
}
