// CGPetition: a petition or guild charter, keyed by its id.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PETITION_TITLE_CHARS = 256;
constexpr uint32_t PETITION_BODY_CHARS  = 4096;
constexpr uint32_t PETITION_VALUES      = 8;
// Both the size of m_texts and the largest count Read accepts.
constexpr uint32_t PETITION_MAX_TEXTS   = 10;
constexpr uint32_t PETITION_TEXT_CHARS  = 64;
constexpr int32_t  PETITION_FLAG_CHARTER = 0x1;   // in value 0

// ---- CGPetition ------------------------------------------------------------------------------
struct CGPetition {
  // Equals the in-memory size when m_creator is 8-byte aligned: the fields end at 5060 and tail
  // padding rounds that up to 5064.
  static constexpr uint32_t FILE_RECORD_SIZE = 5064;
  static constexpr uint32_t FILE_VERSION     = 1;

  // False (unchanged) when the store fails or the text count is outside 0..10.
  bool                  Read (CDataStore* store);
  void                  Write(CDataStore* store) const;
  // Tests bit 0 alone, so a first value of 3 is a charter and 2 is not.
  bool                  IsCharter() const              { return (m_values[0] & PETITION_FLAG_CHARTER) != 0; }

  int32_t               m_id                                        = 0;
  uint64_t              m_creator                                   = 0;
  char                  m_title[PETITION_TITLE_CHARS]               = {};
  char                  m_body[PETITION_BODY_CHARS]                 = {};
  int32_t               m_values[PETITION_VALUES]                   = {};
  uint16_t              m_value13                                   = 0;
  int32_t               m_value14                                   = 0;
  int32_t               m_value15                                   = 0;
  // Rows of m_texts in use. Only these go through the store, so code that adds or drops a text
  // must update it too.
  int32_t               m_textCount                                 = 0;
  // Rows at or past m_textCount are not written, and are empty after a successful Read.
  char                  m_texts[PETITION_MAX_TEXTS][PETITION_TEXT_CHARS] = {};
  uint32_t              m_value18                                   = 0;
};
