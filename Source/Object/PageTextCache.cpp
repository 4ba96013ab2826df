/*
 * Text and next-page id pass in the same order both ways; reading fills a temporary, so failure
 * changes nothing.
 */
#include "Object/PageTextCache.h"

#include "Base/CDataStore.h"

bool PageTextCache_C::Read(CDataStore* store) {
  PageTextCache_C r;
  store->GetString(r.m_text, sizeof r.m_text).Get(r.m_nextPage);
  if (!store->IsValid())
    return false;
  *this = r;
  return true;
}

void PageTextCache_C::Write(CDataStore* store) const {
  store->Put(m_text).Put(m_nextPage);
}
