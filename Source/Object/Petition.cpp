/*
 * Carries a petition to and from a data store in one shared field order, with a count ahead of the
 * variable list of texts. Read builds a temporary and assigns it last. Write clamps the count into
 * the range that Read accepts.
 */
#include "Object/Petition.h"

#include "Base/CDataStore.h"
#include "Object/NameForms.h"

bool CGPetition::Read(CDataStore* store) {
  CGPetition r;
  store->Get(r.m_id).Get(r.m_creator);
  store->GetString(r.m_title, sizeof r.m_title).GetString(r.m_body, sizeof r.m_body);
  for (int32_t& v : r.m_values)
    store->Get(v);
  store->Get(r.m_value13).Get(r.m_value14).Get(r.m_value15).Get(r.m_textCount);
  if (!store->IsValid())
    return false;
  if (r.m_textCount < 0 || r.m_textCount > (int32_t)PETITION_MAX_TEXTS) {
    RecordFailRead(store);
    return false;
  }
  // The check above keeps this index inside m_texts; rows past the count stay empty.
  for (int32_t i = 0; i < r.m_textCount; ++i)
    store->GetString(r.m_texts[i], PETITION_TEXT_CHARS);
  store->Get(r.m_value18);
  if (!store->IsValid())
    return false;
  *this = r;
  return true;
}

void CGPetition::Write(CDataStore* store) const {
  store->Put(m_id).Put(m_creator).Put(m_title).Put(m_body);
  for (int32_t v : m_values)
    store->Put(v);
  // A count of 12 goes out as 10 and -1 as 0, matching the texts that follow.
  int32_t count = m_textCount < 0 ? 0 : m_textCount > (int32_t)PETITION_MAX_TEXTS ? (int32_t)PETITION_MAX_TEXTS : m_textCount;
  store->Put(m_value13).Put(m_value14).Put(m_value15).Put(count);
  for (int32_t i = 0; i < count; ++i)
    store->Put(m_texts[i]);
  store->Put(m_value18);
}
