// NPCText: a text an NPC says, filled by the server's answers and the cache file alone.
#pragma once

#include "Object/NameForms.h"

#include <cstdint>

class CDataStore;

constexpr uint32_t NPCTEXT_CHARS = 1024;   // at most 1023 characters and the NUL

struct NPCText {
  static constexpr uint32_t FILE_RECORD_SIZE = 8;
  static constexpr uint32_t FILE_VERSION     = 6;

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;

  CRecordString         m_text;
  int32_t               m_value = 0;
};
