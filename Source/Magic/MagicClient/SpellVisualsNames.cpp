// The spell visuals' start-up tables: aura names by aura type, the kits' animation names turned
// into animation indices, the precast transitions, the fishing-line tables and the lightning
// manager.
#include "Magic/MagicClient/SpellVisuals.h"
#include "Magic/MagicClient/SpellVisualObjects.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Services/Lightning.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YStr.h"
#include "stpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 200 steps of 0.005 carry the parameter from 0 to 1 over the 201 points.
constexpr float FISHING_LINE_STEP = 0.005f;
constexpr float PI                = 3.14159265f;

// Indexed by aura type. It holds pointers into the loaded rows, not copies, and is empty before
// the start-up and after the shutdown.
TYGrowableArray<const SpellAuraNamesRec*> s_auraNames;
TYGrowableArray<int32_t>                  s_precastTransitions;   // by animation index; -1 none
float                                     s_fishingLineSag[FISHING_LINE_POINTS];
uint16_t                                  s_fishingLineIndices[FISHING_LINE_POINTS];
CLightningManager*                        s_lightningManager;
bool                                      s_started;
// The kits' field 2 is rewritten in the loaded rows, so it is translated once per loaded table.
bool                                      s_kitsTranslated;

// The index of the first animation of that name, case-sensitive; -1 when none.
int32_t AnimationIndex(const char* name) {
  // A null name ends the loop at once and gives -1.
  for (uint32_t i = 0; name && i < NUM_OBJECTANIMATIONS; ++i)
    if (!YStrCmp(name, g_objectAnimNames[i], YSTR_NOBOUND))
      return (int32_t)i;
  return -1;
}

void InitAuraNames() {
  s_auraNames.SetCount(SPELL_NUM_AURA_TYPES);
  for (uint32_t i = 0; i < SPELL_NUM_AURA_TYPES; ++i)
    s_auraNames[i] = nullptr;
  // Each type's slot must still be null when its row arrives, so a repeated type trips the
  // assertion.
  for (int32_t r = g_spellAuraNamesDB.GetNumRecords() - 1; r >= 0; --r) {
    const SpellAuraNamesRec* row    = g_spellAuraNamesDB.GetRecordByIndex(r);
    uint32_t                 enumID = (uint32_t)row->m_EnumID;
    // A negative id turns into a large unsigned number, so this one comparison rejects both ends
    // of the range.
    if (enumID >= SPELL_NUM_AURA_TYPES)
      continue;
    if (YASSERTTEXT(!s_auraNames[enumID], "!s_auraNames[enumID]"))
      s_auraNames[enumID] = row;
  }
  // Runs after all rows are placed: a type whose slot is still null had no row.
  for (int32_t i = (int32_t)SPELL_NUM_AURA_TYPES - 1; i >= 0; --i)
    YASSERTTEXT(s_auraNames[(uint32_t)i], "s_auraNames[i]");
}

bool                                      s_fishingLineBuilt;

// Both tables are filled in one pass. The droop is the negative half wave of a sine: point 0 gives
// 0, point 100 (t about 0.5) about -1, and point 200 about 0 again.
void InitFishingLine() {
  s_fishingLineBuilt = true;
  float t = 0.0f;
  for (uint32_t i = 0; i < FISHING_LINE_POINTS; ++i) {
    // t is a running sum, so rounding can carry it slightly past 1; the clamp keeps the last point
    // at the end of the curve.
    s_fishingLineSag[i]     = -std::sin(PI * std::clamp(t, 0.0f, 1.0f));
    s_fishingLineIndices[i] = (uint16_t)i;
    t += FISHING_LINE_STEP;
  }
}

// Several name rows may share an id; a kit takes the first of them whose name is a known
// animation. With id 7 in rows 2 and 5, row 2 unknown and row 5 at index 12, the kit gets 12 and
// row 2 is warned about once, however many kits use it.
void TranslateKitAnimations() {
  const int32_t        names = std::max(g_spellVisualAnimNameDB.GetNumRecords(), 0);
  std::vector<int32_t> unfound((size_t)names, -1);   // the id of a row some kit named in vain
  for (int32_t k = 0, n = g_spellVisualKitDB.GetNumRecords(); k < n; ++k) {
    SpellVisualKitRec* kit  = g_spellVisualKitDB.GetRecordByIndex(k);
    const int32_t      id   = kit->m_AnimID;
    int32_t            anim = -1;
    for (int32_t r = 0; id > 0 && anim < 0 && r < names; ++r) {
      const SpellVisualAnimNameRec* row = g_spellVisualAnimNameDB.GetRecordByIndex(r);
      if (row->m_AnimID != id)
        continue;
      unfound[(size_t)r] = id;
      anim               = AnimationIndex(row->m_Name);
      if (anim >= 0)
        unfound[(size_t)r] = -1;
    }
    // The id is overwritten by its index, so a second pass over the same rows would look indices
    // up as ids. Ids of 0 or below end as -1.
    kit->m_AnimID = anim;
  }
  for (int32_t r = names - 1; r >= 0; --r)
    if (unfound[(size_t)r] != -1)
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Anim name not found in AnimCompiles for id %d",
                       unfound[(size_t)r]);
}

void InitPrecastTransitions() {
  s_precastTransitions.SetCount(NUM_OBJECTANIMATIONS);
  for (uint32_t i = 0; i < NUM_OBJECTANIMATIONS; ++i)
    s_precastTransitions[i] = -1;
  // Walking from the last row down lets the lowest row win when several start from the same
  // animation, provided its second name is known.
  for (int32_t r = g_spellVisualPrecastTransitionsDB.GetNumRecords() - 1; r >= 0; --r) {
    const SpellVisualPrecastTransitionsRec* row = g_spellVisualPrecastTransitionsDB.GetRecordByIndex(r);
    if (!YASSERTTEXT(row, "rec"))
      continue;
    const char* from = row->m_PrecastAnimName;
    const char* to   = row->m_TransitionAnimName;
    if (!from || !*from || !to || !*to)
      continue;
    int32_t first = AnimationIndex(from);
    if (first < 0)
      continue;
    int32_t second = AnimationIndex(to);
    if (second >= 0)
      s_precastTransitions[(uint32_t)first] = second;
  }
}

}  // namespace

void SpellVisualsInitAnimNames() {
  if (s_started)
    return;
  InitAuraNames();
  InitFishingLine();
  // Guarded apart from s_started, because the shutdown clears that flag while the kit rows still
  // hold indices.
  if (!s_kitsTranslated) {
    TranslateKitAnimations();
    s_kitsTranslated = true;
  }
  InitPrecastTransitions();
  s_lightningManager = new CLightningManager;
  s_started          = true;
}

void SpellVisualsShutdown() {
  // The visual objects go first, while the lightning manager still exists.
  SpellVisualObjectsShutdown();
  delete s_lightningManager;
  s_lightningManager = nullptr;
  s_auraNames.Clear();
  s_precastTransitions.Clear();
  s_started = false;
}

// Call it only after a real reload; otherwise the next start-up would read indices as name ids.
void SpellVisualsKitTableReloaded() { s_kitsTranslated = false; }

int32_t SpellVisualsGetPrecastTransition(int32_t animation) {
  // The table is empty outside start-up and shutdown, so every index then gives -1.
  if (animation < 0 || (uint32_t)animation >= s_precastTransitions.Count())
    return -1;
  return s_precastTransitions[(uint32_t)animation];
}

namespace {
const SpellAuraNamesRec* AuraRow(int32_t auraType) {
  // Type -1 becomes 4294967295 and fails the comparison; with an empty table every type does.
  return (uint32_t)auraType < s_auraNames.Count() ? s_auraNames[(uint32_t)auraType] : nullptr;
}
}  // namespace

const char* SpellAuraEffectName(int32_t auraType) {
  const SpellAuraNamesRec* row = AuraRow(auraType);
  return row ? row->m_Name[0] : SPELL_INVALID_AURA_EFFECT;
}

const char* SpellAuraEffectEnumName(int32_t auraType) {
  const SpellAuraNamesRec* row = AuraRow(auraType);
  return row ? row->m_EnumName : SPELL_INVALID_AURA_EFFECT;
}

CLightningManager* SpellVisualsLightningManager() { return s_lightningManager; }
// Pure arithmetic: a line drawn before the start-up finds the tables built on first use.
const float* FishingLineSag() {
  if (!s_fishingLineBuilt)
    InitFishingLine();
  return s_fishingLineSag;
}
const uint16_t* FishingLineIndices() {
  if (!s_fishingLineBuilt)
    InitFishingLine();
  return s_fishingLineIndices;
}
