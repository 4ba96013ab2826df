// OsIME: the input method as the edit box sees it. The window system's input method draws its own
// candidates; this layer keeps the composition and result strings it reports, gates composition
// events by an enable count, and answers the edit box's queries in UTF-8 with positions in
// UTF-16 units of the composition string.
#pragma once

#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OSIME_TEXT_BYTES      = 512;    // composition and result strings, NUL included
constexpr uint32_t OSIME_CANDIDATE_BYTES = 1024;

enum OSIMELANGUAGE { OSIME_LANG_NONE = 0, OSIME_LANG_JAPANESE = 1, OSIME_LANG_KOREAN = 2, OSIME_LANG_CHINESE = 3 };

struct OsIMECandidate {
  char              text[OSIME_CANDIDATE_BYTES];
};

// ---- interface -------------------------------------------------------------------------------
void      OsIMEInitialize          ();
void      OsIMEDestroy             ();
void      OsIMEEnable              (int flag);
uint32_t  OsIMEGetEnableCount      ();
int       OsIMEGetOpenLanguage     ();            // while composing, from the locale; else 0
int       OsIMEGetCompositionString(char* buffer, uint32_t size);
int       OsIMEGetResultString     (char* buffer, uint32_t size);
int       OsIMEGetCompositionClause(int32_t* start, int32_t* end, int32_t* cursor);
// Candidates are drawn by the system here: the array is emptied and false returned.
int       OsIMEGetCandidateList    (uint32_t listMask, int32_t* pageSize, int32_t* count,
                                    int32_t* selection, TYGrowableArray<OsIMECandidate>* candidates);
// The language of a locale name such as "ja_JP.UTF-8".
int       OsIMELanguageFromLocale  (const char* locale);
