// What the spell tooltip (TooltipSpell.cpp) and the spell text builders (SpellTooltipText.cpp)
// share: the record names they ask the query caches for, and the checked formatting of the
// localised texts. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- names from the query caches ---------------------------------------------------------------
// The cached name, or null after asking for the record with the spell's pseudo GUID; the reply
// counts towards the rebuild of the spell the tooltip shows (when it is that spell).
const char* SpellTooltipItemName      (int32_t spellId, int32_t item);
const char* SpellTooltipCreatureName  (int32_t spellId, int32_t creature);
const char* SpellTooltipGameObjectName(int32_t spellId, int32_t gameObject);
// Withdraws the replies still awaited (a new spell build, the interface's unload).
void        SpellTooltipCancelQueries ();

// ---- texts -------------------------------------------------------------------------------------
// The localised text of key copied into buffer; "" when there is none.
void        SpellTooltipGlobalText    (const char* key, char* buffer, size_t size);
// The text of key, or the key itself when it has none.
void        SpellTooltipTextOrKey     (const char* key, char* buffer, size_t size);
// format (a localised text) with the arguments that kinds names (YStrPrintfChecked); a text that
// does not take them is copied as it stands and one warning names it. False then.
bool        SpellTooltipFormat        (char* out, size_t size, const char* format, const char* kinds, ...);
