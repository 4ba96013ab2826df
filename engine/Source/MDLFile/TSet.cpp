/*
 * Keeps a small table of keywords for one block: they are registered first, marked as the parser
 * meets them, and checked for gaps at the end. Lookup is linear and takes the first entry with the
 * token.
 */
#include "MDLFile/TSet.h"

#include "MDLFile/MDLScanner.h"

#include "Base/Status.h"
#include "YErr.h"

void TSet::Register(int32_t token, int required, int duplicatesAllowed) {
  int32_t count = m_count;
  YASSERT(count != 64);
  // Stops a write past m_entries if execution gets beyond the assertion.
  if (count == TSET_MAX_ENTRIES)
    return;
  m_entries[count] = {token, required ? 1 : 0, duplicatesAllowed ? 1 : 0, 0};
  ++m_count;
}

const TSet::ENTRY* TSet::Find(int32_t token) const {
  for (int32_t i = 0; i < m_count; ++i)
    if (m_entries[i].token == token)
      return &m_entries[i];
  return nullptr;
}

int TSet::Mark(int32_t token) {
  // Mark itself is not const, so the entry may be written through the cast.
  ENTRY* entry = const_cast<ENTRY*>(Find(token));
  // Unregistered keywords pass here, which leaves the block's own switch to reject them.
  if (!entry)
    return 1;
  if (entry->found && !entry->duplicatesAllowed)
    return 0;
  entry->found = 1;
  return 1;
}

int TSet::Found(int32_t token) const {
  const ENTRY* entry = Find(token);
  if (!entry) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("TSet::Found: found unregistered token 0x%x", (unsigned)token);
  }
  return entry->found;
}

int TSet::NotFound(int32_t token) const {
  const ENTRY* entry = Find(token);
  if (!entry) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("TSet::NotFound: found unregistered token 0x%x", (unsigned)token);
  }
  return !entry->found;
}

void TSet::ReportMissing(CStatus* status) const {
  YPARAMCHECK(status, "status");
  for (int32_t i = 0; i < m_count; ++i)
    if (m_entries[i].required && !m_entries[i].found)
      status->Append(3, "Error: Expected \"%s\"\n", MDLTokenText(m_entries[i].token));
}
