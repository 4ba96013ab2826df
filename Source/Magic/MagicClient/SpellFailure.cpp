/*
 * Turns the reason of a failed cast into an error ID, a localised text, a combat log line and,
 * where it applies, the end of the cast. Spell_C_ReportFailure drives this: a reason for which a
 * name is found puts it into the text and returns early, and the plain path goes on to EndCast.
 * Reagents and totems need an item record that may not be in the cache yet; the item callback then
 * finishes the message. Tables, cache and UI are reached through globals, and no state is kept
 * here.
 */
#include "Magic/MagicClient/SpellFailure.h"

#include "Magic/MagicClient/MagicClientInt.h"
#include "Magic/MagicClient/Spell_C.h"
#include "Magic/MagicClient/SpellCastInt.h"
#include "Magic/MagicClient/SpellTargeting.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundCombat.h"
#include "Ui/CGGameUI.h"
#include "YStr.h"

#include <cstring>

namespace {

constexpr uint32_t EVENT_SPELLCAST_FAILED        = 317;
constexpr uint32_t EVENT_SPELLCAST_INTERRUPTED   = 318;
constexpr uint32_t EVENT_UPDATE_SHAPESHIFT_FORMS = 370;

constexpr uint32_t ERROR_SPELL_FAILED_S = 39;
constexpr uint32_t ERROR_ITEM_COOLDOWN  = 40;
constexpr uint32_t ERROR_TOTEMS         = 190;
constexpr uint32_t ERROR_REAGENTS       = 191;

// These three lengths leave out the terminator; the buffers are declared one larger.
constexpr size_t TEXT_CHARS        = 127;   // the reason's localised text
constexpr size_t MESSAGE_CHARS     = 255;   // the text with a name inserted
constexpr size_t FORM_NAMES_CHARS  = 511;   // shapeshift form names joined with ", "

constexpr uint32_t ITEM_CLASS_PROJECTILE = 6;
constexpr uint32_t ITEM_CLASS_QUIVER     = 11;

// Indexed directly by the reason, so the order is part of the meaning: an entry put in the middle
// would shift every later text. The numbers in ErrorOfReason are positions in this table too.
const char* const s_failureKeys[SPELL_FAILED_NUM_REASONS] = {
    "SPELL_FAILED_AFFECTING_COMBAT", "SPELL_FAILED_ALREADY_HAVE_CHARM", "SPELL_FAILED_ALREADY_HAVE_SUMMON",
    "SPELL_FAILED_ALREADY_OPEN", "SPELL_FAILED_AURA_BOUNCED", "SPELL_FAILED_BAD_IMPLICIT_TARGETS",
    "SPELL_FAILED_BAD_TARGETS", "SPELL_FAILED_CANT_BE_CHARMED", "SPELL_FAILED_CANT_STEALTH",
    "SPELL_FAILED_CASTER_AURASTATE", "SPELL_FAILED_CASTER_DEAD", "SPELL_FAILED_DONT_REPORT",
    "SPELL_FAILED_EQUIPPED_ITEM", "SPELL_FAILED_EQUIPPED_ITEM_CLASS", "SPELL_FAILED_ERROR",
    "SPELL_FAILED_FIZZLE", "SPELL_FAILED_HUNGER_SATIATED", "SPELL_FAILED_INTERRUPTED",
    "SPELL_FAILED_INTERRUPTED_COMBAT", "SPELL_FAILED_ITEM_ALREADY_ENCHANTED", "SPELL_FAILED_ITEM_NOT_FOUND",
    "SPELL_FAILED_ITEM_NOT_READY", "SPELL_FAILED_LEVEL_REQUIREMENT", "SPELL_FAILED_LINE_OF_SIGHT",
    "SPELL_FAILED_LOWLEVEL", "SPELL_FAILED_LOW_CASTLEVEL", "SPELL_FAILED_MOVING",
    "SPELL_FAILED_NEED_AMMO", "SPELL_FAILED_NEED_AMMO_POUCH", "SPELL_FAILED_NEED_EXOTIC_AMMO",
    "SPELL_FAILED_NOPATH", "SPELL_FAILED_NOTSTANDING", "SPELL_FAILED_NOT_BEHIND",
    "SPELL_FAILED_NOT_BEHIND_OR_SIDE", "SPELL_FAILED_NOT_HERE", "SPELL_FAILED_NOT_KNOWN",
    "SPELL_FAILED_NOT_MOUNTED", "SPELL_FAILED_NOT_READY", "SPELL_FAILED_NOT_SHAPESHIFT",
    "SPELL_FAILED_NOT_TRADING", "SPELL_FAILED_NO_AMMO", "SPELL_FAILED_NO_CHARGES_REMAIN",
    "SPELL_FAILED_NO_ENDURANCE", "SPELL_FAILED_NO_PET", "SPELL_FAILED_NO_POWER",
    "SPELL_FAILED_ONLY_ABOVEWATER", "SPELL_FAILED_ONLY_DAYTIME", "SPELL_FAILED_ONLY_INDOORS",
    "SPELL_FAILED_ONLY_MOUNTED", "SPELL_FAILED_ONLY_NIGHTTIME", "SPELL_FAILED_ONLY_OUTDOORS",
    "SPELL_FAILED_ONLY_SHAPESHIFT", "SPELL_FAILED_ONLY_STEALTHED", "SPELL_FAILED_ONLY_UNDERWATER",
    "SPELL_FAILED_OUT_OF_RANGE", "SPELL_FAILED_PACIFIED", "SPELL_FAILED_REAGENTS",
    "SPELL_FAILED_REQUIRES_SPELL_FOCUS", "SPELL_FAILED_SILENCED", "SPELL_FAILED_SPELL_IN_PROGRESS",
    "SPELL_FAILED_SPELL_LEARNED", "SPELL_FAILED_SPELL_UNAVAILABLE", "SPELL_FAILED_STUNNED",
    "SPELL_FAILED_TARGETS_DEAD", "SPELL_FAILED_TARGET_AFFECTING_COMBAT", "SPELL_FAILED_TARGET_AURASTATE",
    "SPELL_FAILED_TARGET_ENEMY", "SPELL_FAILED_TARGET_ENRAGED", "SPELL_FAILED_TARGET_FRIENDLY",
    "SPELL_FAILED_TARGET_IS_PLAYER", "SPELL_FAILED_TARGET_NOT_DEAD", "SPELL_FAILED_TARGET_NOT_IN_PARTY",
    "SPELL_FAILED_TARGET_NO_POCKETS", "SPELL_FAILED_THIRST_SATIATED", "SPELL_FAILED_TOO_CLOSE",
    "SPELL_FAILED_TOTEMS", "SPELL_FAILED_TRY_AGAIN", "SPELL_FAILED_UNIT_NOT_ATSIDE",
    "SPELL_FAILED_UNIT_NOT_BEHIND", "SPELL_FAILED_UNIT_NOT_INFRONT", "SPELL_FAILED_NO_MOUNTS_ALLOWED",
    "SPELL_FAILED_CHEST_IN_USE", "SPELL_FAILED_NO_COMBO_POINTS", "SPELL_FAILED_TARGET_NOT_PLAYER",
    "SPELL_FAILED_TARGET_DUELING", "SPELL_FAILED_NOTUNSHEATHED", "SPELL_FAILED_NOT_FISHABLE",
};

// The cooldown error of reason 37 by the spell's cooldown category.
uint32_t CooldownError(const SpellRec* spell) {
  switch (spell->m_Column2) {
  case 4:
  case 9:
    return 41;
  case 10:
  case 11:
    return 42;
  default:
    return (spell->m_Attributes & 0x10) ? 44 : 43;
  }
}

// Index 37 is SPELL_FAILED_NOT_READY, 56 SPELL_FAILED_REAGENTS and 75 SPELL_FAILED_TOTEMS. Reasons
// not listed share error 39. `spell` is dereferenced for some reasons, so it must not be null.
uint32_t ErrorOfReason(const SpellRec* spell, uint32_t reason) {
  switch (reason) {
  case 5:  return 168;
  case 6:  return (spell->m_AttributesExB & 0x10) ? 287 : 142;
  case 12: return 192;
  case 13: return 193;
  case 16: return 149;
  case 21: return ERROR_ITEM_COOLDOWN;
  case 27: return 279;
  case 37: return CooldownError(spell);
  case 44: return Spell_C_GetPowerError(spell);
  case 51: return 194;
  case 54: return 277;
  case 56: return ERROR_REAGENTS;
  case 73: return 154;
  case 75: return ERROR_TOTEMS;
  case 85: return 291;
  default: return ERROR_SPELL_FAILED_S;
  }
}

bool IsPetSpell(const SpellRec* spell) {
  // Only the first effect slot is looked at: effect 57 is enough alone, effect 36 counts only
  // together with implicit target 5.
  return spell->m_Effect[0] == 57 || (spell->m_Effect[0] == 36 && spell->m_ImplicitTargetA[0] == 5);
}

// The localised text of key (at most 127 characters) into text[128].
void LocalText(const char* key, char* text) { YStrCopy(text, FrameScript_GetText(key, -1, 0), TEXT_CHARS + 1); }

void ShowError(uint32_t errorId, const char* text) { CGGameUI::DisplayError(errorId, text); }

// The text with name put in for its one string; any other conversion leaves it as it stands.
void InsertName(const char* text, const char* name, char* out) {
  // The format is localised data and not a literal, so its conversions are checked against "s"
  // before the name goes in.
  if (!YStrPrintfChecked(out, MESSAGE_CHARS + 1, text, "s", name ? name : ""))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "spell failure text \"%s\" does not take one name", text);
}

void LogAndShow(CGPlayer_C* player, int32_t spell, uint32_t errorId, const char* text) {
  // The log line needs a player object; the error is displayed without one as well.
  if (player)
    CombatLogSpellFailed(player, (uint32_t)spell, text);
  ShowError(errorId, text);
}

const char* SubClassName(const ItemSubClassRec* row) { return row ? row->m_displayName.Get() : nullptr; }

// The subclass of a 32-bit mask bit; an index outside 0..31 names none.
const ItemSubClassRec* SubClassOfBit(int32_t itemClass, int32_t bit) {
  // Guards the shift below, which is undefined for a negative count and for 32 or more.
  if (bit < 0 || bit > 31)
    return nullptr;
  return Spell_C_FindItemSubClass(itemClass, 1u << bit);
}

// Names of the shapeshift forms whose bit is set in mask, joined with ", ".
void FormNames(uint32_t mask, char* out, size_t size) {
  // Terminated up front, so the appends have an end to find and a mask without matches gives an
  // empty text.
  out[0]      = 0;
  int32_t rows = g_spellShapeshiftFormDB.GetNumRecords();
  // Bit j stands for the row at index j, not for a form ID: mask 0x5 joins the names of rows 0 and
  // 2. Rows from 32 on have no bit.
  for (int32_t j = 0; j < rows && j < 32; ++j) {
    if (!(mask & (1u << j)))
      continue;
    const char* name = g_spellShapeshiftFormDB.GetRecordByIndex(j)->m_Name.Get();
    if (!name || !*name)
      continue;
    // The separator goes in front of each name but the first, so skipped rows leave no stray
    // comma.
    if (out[0])
      YStrAppend(out, ", ", size);
    YStrAppend(out, name, size);
  }
}

uint64_t RequestGUID(int32_t spell) {
  // The spell sits in the low half under a fixed high half: spell 133 gives 0xB000000000000085.
  // The widening to 64 bits has to happen before the shift.
  return (uint64_t)(spell < 0 ? 0xFFFFFFFFu : 0xB0000000u) << 32 | (uint32_t)spell;
}

// A spell still waiting for its target was never sent: its failure ends nothing.
void EndCast(int32_t spell, uint32_t reason) {
  // Cancels only when the failed spell is the current one and no longer waits for a target. Other
  // failures signal an event, and only while nothing is being cast, so they leave a running cast
  // alone.
  if (spell && spell == Spell_C_GetCurrentSpell() && spell != Spell_C_GetTargetingSpell()) {
    Spell_C_CancelSpell(1, 1, reason);
    return;
  }
  if (!Spell_C_IsCasting())
    SpellSignalEvent(reason == SPELL_FAILED_INTERRUPTED || reason == SPELL_FAILED_INTERRUPTED_COMBAT
                                ? EVENT_SPELLCAST_INTERRUPTED
                                : EVENT_SPELLCAST_FAILED);
}

}  // namespace

uint32_t Spell_C_GetPowerError(const SpellRec* spell) {
  // Power types 0 to 3 map to errors 260 to 263, so type 3 gives 260 + 3 = 263. Type -2 has its
  // own error, and the rest fall back to 39, which Spell_C_ReportFailure tests for.
  if (spell->m_PowerType >= 0 && spell->m_PowerType <= 3)
    return 260 + (uint32_t)spell->m_PowerType;
  return spell->m_PowerType == -2 ? 264 : ERROR_SPELL_FAILED_S;
}

const char* Spell_C_GetFailureKey(uint32_t reason) {
  return reason < SPELL_FAILED_NUM_REASONS ? s_failureKeys[reason] : "SPELL_FAILED_UNKNOWN";
}

const ItemSubClassRec* Spell_C_FindItemSubClass(int32_t itemClass, uint32_t subClassMask) {
  for (int32_t i = 0; i < g_itemSubClassDB.GetNumRecords(); ++i) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(i);
    // The conversion to unsigned makes a negative subclass ID fail the < 32 test, which has to
    // come before the shift. With several bits in the mask the first row in table order wins.
    if (row->m_classID == itemClass && (uint32_t)row->m_subClassID < 32 && (subClassMask & (1u << row->m_subClassID)))
      return row;
  }
  return nullptr;
}

// The meaning of a1 and a2 depends on the reason: item class and subclass mask for an equipped
// item class, a subclass bit for the ammo reasons, an item ID for reagents and totems, a focus ID
// for a spell focus.
void Spell_C_ReportFailure(int32_t spell, uint32_t reason, int32_t a1, int32_t a2) {
  SpellSignalEvent(EVENT_UPDATE_SHAPESHIFT_FORMS);

  const SpellRec* row     = g_spellDB.GetRecord(spell);
  CGPlayer_C*     player  = SpellActivePlayer();
  uint32_t        errorId = ERROR_SPELL_FAILED_S;
  bool            pet     = false;
  // An unknown spell is still reported, with error 39 and without the school sound.
  if (row) {
    SoundInterfacePlaySpellSchoolSound((uint32_t)spell, player);
    errorId = ErrorOfReason(row, reason);
    pet     = IsPetSpell(row);
  }
  if (player)
    player->OnSpellCastStart(row, reason);
  // The event, the sound and the player's notification have already happened; only text, log line
  // and end of cast are left out.
  if (reason == SPELL_FAILED_DONT_REPORT)
    return;

  const char* key = Spell_C_GetFailureKey(reason);
  char        text[TEXT_CHARS + 1] = "";
  // Pet spells first try a key of their own, such as SPELL_FAILED_NOT_READY_PET. If that leaves
  // the text empty, the plain key is used.
  if (pet) {
    char petKey[64];
    YStrPrintf(petKey, sizeof petKey, "%s_PET", key);
    LocalText(petKey, text);
  }
  if (!text[0])
    LocalText(key, text);

  // Reasons that name something: shown with the name, without the end of the cast.
  char                   message[MESSAGE_CHARS + 1];
  const ItemSubClassRec* subClass = nullptr;
  const char*            name     = nullptr;
  switch (reason) {
  case SPELL_FAILED_EQUIPPED_ITEM_CLASS:
    subClass = Spell_C_FindItemSubClass(a1, (uint32_t)a2);
    name     = SubClassName(subClass);
    break;
  case SPELL_FAILED_NEED_AMMO:
  case SPELL_FAILED_NEED_AMMO_POUCH:
    name = SubClassName(SubClassOfBit(ITEM_CLASS_QUIVER, a1));
    break;
  case SPELL_FAILED_NEED_EXOTIC_AMMO:
    name = SubClassName(SubClassOfBit(ITEM_CLASS_PROJECTILE, a1));
    break;
  case SPELL_FAILED_ONLY_SHAPESHIFT: {
    // Without a row or a single form name there is nothing to list, so the reason ends here with
    // no message.
    if (!row)
      return;
    char forms[FORM_NAMES_CHARS + 1];
    FormNames(row->m_ShapeshiftMask, forms, sizeof forms);
    if (!forms[0])
      return;
    InsertName(text, forms, message);
    LogAndShow(player, spell, errorId, message);
    return;
  }
  case SPELL_FAILED_REAGENTS:
  case SPELL_FAILED_TOTEMS: {
    uint64_t           guid   = RequestGUID(spell);
    // The reason travels to the callback as its pointer parameter and is converted back there; the
    // spell goes along only inside the request GUID.
    const ItemStats_C* record = g_itemStatsCache.GetRecord(a1, &guid, Spell_C_ReportFailureItemCallback,
                                                           (void*)(uintptr_t)reason);
    if (!record)
      return;   // the cache's answer shows it
    name = record->GetName();
    break;
  }
  case SPELL_FAILED_REQUIRES_SPELL_FOCUS: {
    const SpellFocusObjectRec* focus = g_spellFocusObjectDB.GetRecord(a1);
    name = focus ? focus->m_Name.Get() : nullptr;
    break;
  }
  default:
    break;
  }
  // When the lookup gave no name, the reason carries on as a plain one and also reaches the end of
  // the cast.
  if (name) {
    InsertName(text, name, message);
    LogAndShow(player, spell, errorId, message);
    return;
  }

  if (reason == SPELL_FAILED_NO_POWER) {
    // A power type without an error of its own has only the reason's text to show.
    if (errorId == ERROR_SPELL_FAILED_S) {
      LogAndShow(player, spell, errorId, text);
      return;
    }
    // Has to come before the log line, which takes its text from the error just displayed.
    CGGameUI::DisplayError(errorId);
    if (player)
      CombatLogSpellFailed(player, (uint32_t)spell, CGGameUI::GetLastErrorText());
    return;
  }
  LogAndShow(player, spell, errorId, text);
  EndCast(spell, reason);
}

// Only displays the message: the plain key is used even for a pet spell, and no combat log line is
// written. The final flag is ignored, as the cache is asked again for the record.
void Spell_C_ReportFailureItemCallback(uint32_t itemId, const uint64_t*, void* param, bool) {
  uint32_t reason = (uint32_t)(uintptr_t)param;
  char     text[TEXT_CHARS + 1];
  LocalText(Spell_C_GetFailureKey(reason), text);
  uint32_t errorId = reason == SPELL_FAILED_REAGENTS ? ERROR_REAGENTS
                     : reason == SPELL_FAILED_TOTEMS ? ERROR_TOTEMS
                                                     : ERROR_SPELL_FAILED_S;
  // Passes no callback, so this lookup cannot lead back here; without a record the message names
  // the item UNKNOWN.
  const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)itemId, nullptr, nullptr, nullptr);
  char               message[MESSAGE_CHARS + 1];
  InsertName(text, record ? record->GetName() : "UNKNOWN", message);
  ShowError(errorId, message);
}
