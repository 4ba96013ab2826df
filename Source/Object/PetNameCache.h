// PetNameCache: a pet's name and the stamp that tells a stale record, keyed by the pet number.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t PETNAME_CHARS = 48;   // at most 47 characters and the NUL

struct PetNameCache {
  static constexpr uint32_t FILE_RECORD_SIZE = 56;
  static constexpr uint32_t FILE_VERSION     = 1;

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;

  int32_t               m_petNumber             = 0;
  char                  m_name[PETNAME_CHARS]   = {};
  int32_t               m_stamp                 = 0;   // differs from the unit's: the record is stale
};
