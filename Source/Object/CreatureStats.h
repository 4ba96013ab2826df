// CreatureStats_C: the server's description of one creature entry, as the creature cache holds
// it and as its answer and cache file carry it.
#pragma once

#include "Object/NameForms.h"

#include <cstdint>

class CDataStore;

constexpr uint32_t CREATURE_FLAG_NO_CURSOR = 0x200;   // the world ignores the cursor over it

struct CreatureStats_C {
  static constexpr uint32_t FILE_RECORD_SIZE = 32;   // declared in the cache file's header
  static constexpr uint32_t FILE_VERSION     = 1;

                        CreatureStats_C()                      : m_subName(nullptr), m_flags(0), m_creatureType(0), m_creatureFamily(0) {}
                        CreatureStats_C(const CreatureStats_C& other);
  CreatureStats_C&      operator=(const CreatureStats_C& other);
                        ~CreatureStats_C();

  // False (the record unchanged) when the store fails: short, or a text without its NUL
  // within 256 bytes.
  bool                  Read (CDataStore* store);
  void                  Write(CDataStore* store) const;
  const char*           GetName() const                        { return m_names.Get(0); }
  const char*           GetSubName() const                     { return m_subName ? m_subName : ""; }

  CNameForms            m_names;
  char*                 m_subName;          // owned, also when empty
  uint32_t              m_flags;
  int32_t               m_creatureType;     // 1 and up; 0: none
  int32_t               m_creatureFamily;
};
