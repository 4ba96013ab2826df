// TSet: the keyword set of one text block. Records which item keywords were seen, catches
// repeated ones and reports the required ones that never came.
#pragma once

#include <cstdint>

class CStatus;

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t TSET_MAX_ENTRIES = 64;

// ---- TSet ------------------------------------------------------------------------------------
class TSet {
public:
                        TSet() : m_count(0) {}

  // A 65th entry is a programming error (fatal).
  void                  Register(int32_t token, int required, int duplicatesAllowed);
  // 0 when the token was seen before and may not repeat (nothing changes); else marks it, 1.
  // An unregistered token gives 1.
  int                   Mark(int32_t token);
  // Asking about an unregistered token is a programming error (fatal).
  int                   Found(int32_t token) const;
  int                   NotFound(int32_t token) const;
  // "Error: Expected \"%s\"\n" (severity 3) for each required entry not found, in registration
  // order. The reader's flags are not touched: a missing item alone fails no block.
  void                  ReportMissing(CStatus* status) const;
  int32_t               Count() const       { return m_count; }

private:
  struct ENTRY {
    int32_t             token;
    int32_t             required;
    int32_t             duplicatesAllowed;
    int32_t             found;
  };
  const ENTRY*          Find(int32_t token) const;

  ENTRY                 m_entries[TSET_MAX_ENTRIES];
  int32_t               m_count;
};
