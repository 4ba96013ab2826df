/*
 * Moves number, name and stamp in one fixed order; Read assigns its temporary only once the store
 * proves valid.
 */
#include "Object/PetNameCache.h"

#include "Base/CDataStore.h"

bool PetNameCache::Read(CDataStore* store) {
  PetNameCache r;
  store->Get(r.m_petNumber).GetString(r.m_name, sizeof r.m_name).Get(r.m_stamp);
  if (!store->IsValid())
    return false;
  *this = r;
  return true;
}

void PetNameCache::Write(CDataStore* store) const {
  store->Put(m_petNumber).Put(m_name).Put(m_stamp);
}
