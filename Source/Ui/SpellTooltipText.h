// SpellTooltipText: sentences for a spell's effects, auras and targets and for an item
// enchantment's effects, built from localised key texts (the interface's global strings). The
// game tooltip's buff text and the class trainer's service descriptions use them. A key's text is
// taken in the variant the verbosity picks; a text that does not take the numbers and names given
// is shown as it stands, with one warning. Records a build names that are not cached (created
// items, summoned creatures, game objects) are asked for with the spell's pseudo GUID; their name
// stays empty and the build answers 0 until they arrive. Code: Source/Ui/WorldFrame. Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

struct SpellRec;
struct SpellItemEnchantmentRec;

// ---- constants -------------------------------------------------------------------------------
// Verbosity: which variant of a key is used.
constexpr int      SPELLTEXT_GENERIC = 0;   // "%s_GEN", without numbers
constexpr int      SPELLTEXT_PLAIN   = 1;   // the key itself
constexpr int      SPELLTEXT_VERBOSE = 2;   // "%s_VERBOSE"

constexpr uint32_t SPELLTEXT_EFFECT_TYPES = 64;   // effect types with a key table entry
constexpr int32_t  SPELLTEXT_AURA_FIRST   = 2;    // aura types with texts
constexpr int32_t  SPELLTEXT_AURA_LAST    = 87;

inline constexpr char SPELLTEXT_MISSING_INFO[] = "Missing tooltip info! Please inform Pellam";

// ---- builders: out is always terminated (empty for no text); 1 when complete, 0 when a record
// ---- it names is still being asked for --------------------------------------------------------
// Effect 0..2 of the spell; an effect that applies an aura is described by the aura builder.
// level and pet go to the effect-points computation.
int SpellTooltipDescribeEffect     (char* out, size_t size, const SpellRec* spell, uint32_t effect,
                                    uint32_t level, int32_t pet, int verbosity);
int SpellTooltipDescribeAura       (char* out, size_t size, const SpellRec* spell, uint32_t effect,
                                    uint32_t level, int32_t pet, int verbosity);
// Slot 0..2 of the enchantment.
int SpellTooltipDescribeEnchantment(char* out, size_t size, const SpellItemEnchantmentRec* enchantment,
                                    uint32_t slot, int verbosity);
// Who or what effect 0..2 of the spell strikes.
int SpellTooltipDescribeTargets    (char* out, size_t size, const SpellRec* spell, uint32_t effect);
