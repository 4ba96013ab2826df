/*
 * Reads and writes one player's record in a fixed field order, filling a temporary first so that a
 * failed read changes nothing.
 */
#include "Object/NameCache.h"

#include "Base/CDataStore.h"

bool NameCache::Read(CDataStore* store) {
  NameCache r;
  store->Get(r.m_guid).GetString(r.m_name, sizeof r.m_name);
  store->Get(r.m_race).Get(r.m_gender).Get(r.m_value5).Get(r.m_value6);
  if (!store->IsValid())
    return false;
  *this = r;
  return true;
}

void NameCache::Write(CDataStore* store) const {
  store->Put(m_guid).Put(m_name).Put(m_race).Put(m_gender).Put(m_value5).Put(m_value6);
}
