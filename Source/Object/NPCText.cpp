/*
 * Reads and writes one text with its number, keeping the old record unless both fields arrive
 * whole.
 */
#include "Object/NPCText.h"

#include "Base/CDataStore.h"

bool NPCText::Read(CDataStore* store) {
  char    text[NPCTEXT_CHARS];
  int32_t value = 0;
  store->GetString(text, sizeof text);
  store->Get(value);
  if (!store->IsValid())
    return false;
  m_text.Set(text);
  m_value = value;
  return true;
}

void NPCText::Write(CDataStore* store) const {
  store->Put(m_text.Get()).Put(m_value);
}
