// PageTextCache_C: one page of readable text and the id of the page after it.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t PAGETEXT_CHARS = 500;   // at most 499 characters and the NUL

struct PageTextCache_C {
  static constexpr uint32_t FILE_RECORD_SIZE = 504;
  static constexpr uint32_t FILE_VERSION     = 1;

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;

  char                  m_text[PAGETEXT_CHARS]  = {};
  int32_t               m_nextPage              = 0;
};
