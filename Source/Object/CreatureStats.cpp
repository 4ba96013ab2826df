/*
 * Manages a creature record that owns its sub-name string: Read parses into locals and commits
 * them once the store proves valid, and Write puts the fields in the order Read takes them.
 */
#include "Object/CreatureStats.h"

#include "Base/CDataStore.h"

// The assignment hands m_subName to RecordSetString as the old string, so it must be null and not
// indeterminate here.
CreatureStats_C::CreatureStats_C(const CreatureStats_C& other) : m_subName(nullptr) {
  *this = other;
}

CreatureStats_C& CreatureStats_C::operator=(const CreatureStats_C& other) {
  // Without this, RecordSetString would get the same string as both target and source.
  if (this == &other)
    return *this;
  m_names = other.m_names;
  RecordSetString(&m_subName, other.m_subName);
  m_flags          = other.m_flags;
  m_creatureType   = other.m_creatureType;
  m_creatureFamily = other.m_creatureFamily;
  return *this;
}

CreatureStats_C::~CreatureStats_C() {
  RecordFreeString(&m_subName);
}

bool CreatureStats_C::Read(CDataStore* store) {
  CNameForms names;
  char       subName[NAMEFORMS_CHARS];
  uint32_t   flags = 0;
  int32_t    type = 0, family = 0;
  if (!names.Read(store))
    return false;
  store->GetString(subName, sizeof subName);
  store->Get(flags).Get(type).Get(family);
  if (!store->IsValid())
    return false;
  m_names = static_cast<CNameForms&&>(names);
  RecordSetString(&m_subName, subName);
  m_flags          = flags;
  m_creatureType   = type;
  m_creatureFamily = family;
  return true;
}

void CreatureStats_C::Write(CDataStore* store) const {
  m_names.Write(store);
  store->Put(GetSubName()).Put(m_flags).Put(m_creatureType).Put(m_creatureFamily);
}
