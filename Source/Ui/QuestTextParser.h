// QuestTextParser: expands the dollar tokens of quest texts ($N name, $R race, $C class, $G
// male:female; $B a line break) and of spell descriptions ($S points, $D duration, $L
// singular:plural ...). The result is always terminated and cut at the buffer's size; an unknown
// token stays as "$" and its letter and the expansion answers 0. What it needs of the units and
// the spell values comes through QUESTTEXTHOOKS, installed by the client. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CGObject_C;
struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t QUESTTEXT_MAX_DEPTH = 8;   // gender choices expanded inside a chosen text

// ---- types -----------------------------------------------------------------------------------
// A null member answers "none".
struct QUESTTEXTHOOKS {
  const char*   (*UnitName)          (CGObject_C* unit);   // the name shown; null when not known
  uint32_t      (*UnitBytes0)        (CGObject_C* unit);   // race, class, gender: bytes 0, 1, 2
  uint32_t      (*CasterLevel)       (int32_t spellId, int32_t pet);
  int32_t       (*PowerCost)         (int32_t spellId, int32_t pet);
  int32_t       (*PowerCostPerSecond)(int32_t spellId, int32_t pet);
  void          (*EffectPoints)      (const SpellRec* spell, uint32_t effect, int32_t* minPoints,
                                      int32_t* maxPoints, uint32_t level, int32_t pet);
};

// ---- interface -------------------------------------------------------------------------------
void QuestTextParserSetHooks    (const QUESTTEXTHOOKS* hooks);   // null: none
// 1 when every token was known. guid is the one the text speaks to (a unit in view, else a
// player of the name cache). restoreCursor is kept for callers; every expansion has its own.
int  QuestTextParserExpand      (const char* text, char* buffer, size_t size, uint64_t guid, int restoreCursor);
// The spell's description at the player's (or, with isPet, the pet's) caster level.
int  QuestTextParserExpandSpell (const SpellRec* spell, char* buffer, size_t size, int isPet);
