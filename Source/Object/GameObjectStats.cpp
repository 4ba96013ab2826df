/*
 * Carries a game-object record to and from a store as type, display id, names and data words; Read
 * keeps everything in locals until the last word has been checked.
 */
#include "Object/GameObjectStats.h"

#include "Base/CDataStore.h"

#include <cstring>

bool GameObjectStats_C::Read(CDataStore* store) {
  int32_t    type = 0, displayId = 0, data[GAMEOBJECTSTATS_DATA] = {};
  CNameForms names;
  store->Get(type).Get(displayId);
  if (!store->IsValid() || !names.Read(store))
    return false;
  for (int32_t& d : data)
    store->Get(d);
  if (!store->IsValid())
    return false;
  m_type      = type;
  m_displayId = displayId;
  m_names     = static_cast<CNameForms&&>(names);
  // Both arrays have GAMEOBJECTSTATS_DATA elements, so the size matches.
  memcpy(m_data, data, sizeof m_data);
  return true;
}

void GameObjectStats_C::Write(CDataStore* store) const {
  store->Put(m_type).Put(m_displayId);
  m_names.Write(store);
  for (int32_t d : m_data)
    store->Put(d);
}
