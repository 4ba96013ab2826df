// Impact effects and death holds. A caster queues the impacts of its cast until the model's release
// event; each queued impact holds its victim's death. A held unit keeps showing its last health
// and shows the death when the last hold goes. Every add and release is logged per unit (the last
// LOG_LINES lines) for the dump of the console commands.
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitInt.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/CGPlayer_C.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "YLog.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

// Cap per unit. The 257th line pushes out the oldest, so a dump shows at most 256 lines plus the
// truncation note.
constexpr uint32_t LOG_LINES        = 256;
constexpr size_t   LOG_LINE_BYTES   = 512;
// Leaves room for the CR LF that DumpLine appends: 1022 + 2 = 1024 characters at most per buffered
// line.
constexpr size_t   DUMP_LINE_CHARS  = 1022;
constexpr uint32_t UNITEVENT_HEALTH = 16;
constexpr uint32_t DYNFLAG_LOOTABLE = 0x1;

// A plain value: copying or destroying one touches no hold. QueueImpact takes one hold on the
// victim for each desc it stores, and DestroyImpact must be called once for each desc taken out,
// or the victim's count stays up and its death is not shown. Units are kept by GUID, not by
// pointer, because either may be gone by the time the desc is used.
struct IMPACTEFFECTDESC {
  uint64_t                 victim;
  uint64_t                 caster;
  const SpellVisualKitRec* impactKit;
  uint32_t                 spell;
};

// Gives null for a zero GUID, for an object the manager doesn't find and for an object that isn't
// a unit, so callers need only one check.
CGUnit_C* UnitOf(uint64_t guid) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

const char* const s_queueNames[ANIMQUEUE_NUMTYPES] = {
    "ANIMQUEUE_NONE",       "ANIMQUEUE_ATTACK",         "ANIMQUEUE_WOUND",         "ANIMQUEUE_SITDOWN",
    "ANIMQUEUE_SITUP",      "ANIMQUEUE_SLEEPDOWN",      "ANIMQUEUE_SLEEPUP",       "ANIMQUEUE_SITCHAIR",
    "ANIMQUEUE_SITCHAIRUP", "ANIMQUEUE_SITCHAIRLOW",    "ANIMQUEUE_SITCHAIRMEDIUM", "ANIMQUEUE_SITCHAIRHIGH",
    "ANIMQUEUE_DEAD",       "ANIMQUEUE_KNEELDOWN",      "ANIMQUEUE_KNEELUP",
};

}  // namespace

// Joins two roles of one unit: the log lines concern holds placed on it, while the impacts are
// those it has queued on its victims. Holds() allocates it on first use and ReleaseDeathHolds
// deletes it.
struct UNITDEATHHOLDS {
  std::deque<std::string>       lines;
  std::string                   truncatedNote;   // set once lines were dropped
  std::vector<IMPACTEFFECTDESC> impacts;         // this unit's, as caster
  // Time of the latest release that found health at 0. The clearing after the last hold leaves it
  // alone.
  uint32_t                      zeroHealthTick = 0;
};

namespace {

UNITDEATHHOLDS& Holds(CGUnit_C* unit) {
  if (!unit->m_deathHolds)
    unit->m_deathHolds = new UNITDEATHHOLDS;
  return *unit->m_deathHolds;
}

// The number in parentheses is the count before the caller changes it: a first add logs (0) and
// its release logs (1). Text beyond 511 characters is cut by snprintf.
void LogLine(CGUnit_C* unit, const char* tag, uint64_t other, const char* reason, const char* file, int line) {
  char text[LOG_LINE_BYTES];
  snprintf(text, sizeof text, "[%s 0x%016" PRIX64 " (%d)]: %s (%s:%d)", tag, other, (int)unit->m_deathHoldCount,
           reason ? reason : "", file ? file : "", line);
  UNITDEATHHOLDS& holds = Holds(unit);
  if (holds.lines.size() >= LOG_LINES) {
    holds.lines.pop_front();
    // Written at the first drop only, so the note keeps the count of that moment until the log is
    // cleared.
    if (holds.truncatedNote.empty()) {
      char note[LOG_LINE_BYTES];
      snprintf(note, sizeof note, "[DDGEN 0x%016" PRIX64 " (%d)]: log truncated (%s:%d)", unit->GetGUID(),
               (int)unit->m_deathHoldCount, __FILE__, __LINE__);
      holds.truncatedNote = note;
    }
  }
  holds.lines.emplace_back(text);
}

// One dump line, cut at DUMP_LINE_CHARS and ended by CR LF.
void DumpLine(int console, std::string* buffer, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DumpLine(int console, std::string* buffer, const char* format, ...) {
  char    text[DUMP_LINE_CHARS + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The console gets the bare text; the line ending goes only to the buffer, where
  // PlayerUnitLogDeathHolds splits on it.
  if (console)
    ConsoleWrite(text, 0);
  if (buffer) {
    buffer->append(text);
    buffer->append("\r\n");
  }
}

// The desc goes: its known victim's hold is released.
void DestroyImpact(const IMPACTEFFECTDESC& desc) {
  // A victim that no longer resolves is skipped; its count went with it.
  if (CGUnit_C* victim = UnitOf(desc.victim))
    victim->ReleaseDeathHold(desc.caster, "~IMPACTEFFECTDESC", __FILE__, __LINE__);
}

}  // namespace

// ---- holds ------------------------------------------------------------------------------------------------
void CGUnit_C::AddDeathHold(uint64_t other, const char* reason, const char* file, int line) {
  LogLine(this, "DDADD", other, reason, file, line);
  ++m_deathHoldCount;
}

void CGUnit_C::NoteDeathHold(uint64_t other, const char* reason, const char* file, int line) {
  LogLine(this, "DDGEN", other, reason, file, line);
}

void CGUnit_C::ReleaseDeathHold(uint64_t other, const char* reason, const char* file, int line) {
  LogLine(this, "DDDEL", other, reason, file, line);
  // A release without a matching add is logged but must not go on, as the decrement would take the
  // count below zero.
  if (!m_deathHoldCount)
    return;
  const int32_t health = GetHealth();
  m_lastHealth         = health;
  CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_HEALTH);
  --m_deathHoldCount;
  if (health == 0)
    Holds(this).zeroHealthTick = OsGetAsyncTimeMs();
  // With two holds, the first release stops here at count 1; the second reaches 0 and goes on to
  // the death.
  if (m_deathHoldCount)
    return;
  // The log covers one run of holds, from the first add to the last release. Queued impacts stay,
  // since they belong to this unit's own casts.
  Holds(this).lines.clear();
  Holds(this).truncatedNote.clear();
  if (health > 0)
    return;
  // A unit already flagged dead doesn't go through OnDeath again, but still reaches the loot check
  // below.
  if (!(m_animFlags & UNITANIM_DEAD)) {
    OnDeath();
    if (CGGameUI::GetTargetGUID() == GetGUID())
      CGGameUI::ClearTarget();
  }
  if (UnitWord(UF_DYNAMIC_FLAGS) & DYNFLAG_LOOTABLE)
    ShowLootableCorpseEffect();
}

// While a hold is out the shown health is left as it is, and no event is sent.
void CGUnit_C::OnHealthShown() {
  if (m_deathHoldCount)
    return;
  m_lastHealth = GetHealth();
  CGScriptEvents::SignalUnitEvent(GetGUID(), UNITEVENT_HEALTH);
}

uint32_t CGUnit_C::DeathHoldLogLines() const {
  if (!m_deathHolds)
    return 0;
  return (uint32_t)m_deathHolds->lines.size() + (m_deathHolds->truncatedNote.empty() ? 0 : 1);
}

// ---- impacts ------------------------------------------------------------------------------------------------
void CGUnit_C::QueueImpact(uint32_t spell, CGUnit_C* victim, const SpellVisualKitRec* kit, int now) {
  // These cases take no hold, so nothing has to be released for them.
  if (!victim || !kit || SpellHooks().AppliesAura36Or56(g_spellDB.GetRecord((int32_t)spell)))
    return;
  // An immediate impact plays within this call and needs neither a queue entry nor a hold.
  if (now) {
    victim->PlayImpactKit(spell, kit);
    return;
  }
  IMPACTEFFECTDESC desc = {victim->GetGUID(), GetGUID(), kit, spell};
  // The hold goes on the victim, the desc into the caster's list. A unit that hits itself has
  // both.
  victim->AddDeathHold(desc.caster, "IMPACTEFFECTDESC::Set", __FILE__, __LINE__);
  Holds(this).impacts.push_back(desc);
}

// Runs until the list is empty, so impacts queued during playback are played too. The pointer is
// tested again on each pass because the calls in the body may change it.
void CGUnit_C::PlayQueuedImpacts() {
  // Playing may queue or release further impacts: each desc is taken off the list first.
  while (m_deathHolds && !m_deathHolds->impacts.empty()) {
    IMPACTEFFECTDESC desc = m_deathHolds->impacts.front();
    m_deathHolds->impacts.erase(m_deathHolds->impacts.begin());
    if (CGUnit_C* victim = UnitOf(desc.victim))
      victim->PlayImpactKit(desc.spell, desc.impactKit);
    // Released after the kit has played: if this was the last hold, the death follows the impact
    // instead of preceding it.
    DestroyImpact(desc);
  }
}

// Drops the queue without playing it. The holds are still released, so a victim at zero health can
// die here.
void CGUnit_C::DestroyImpactEffects() {
  while (m_deathHolds && !m_deathHolds->impacts.empty()) {
    IMPACTEFFECTDESC desc = m_deathHolds->impacts.front();
    m_deathHolds->impacts.erase(m_deathHolds->impacts.begin());
    DestroyImpact(desc);
  }
}

void CGUnit_C::ReleaseDeathHolds() {
  // A unit that goes releases no hold on itself: only its victims are told.
  if (m_deathHolds) {
    std::vector<IMPACTEFFECTDESC>& impacts = m_deathHolds->impacts;
    const uint64_t                 self    = GetGUID();
    // Impacts on itself are dropped without a release, which could otherwise run OnDeath on the
    // unit being taken down. With victims A, self, B, only A and B remain for the call below.
    impacts.erase(std::remove_if(impacts.begin(), impacts.end(),
                                 [self](const IMPACTEFFECTDESC& d) { return d.victim == self; }),
                  impacts.end());
  }
  DestroyImpactEffects();
  delete m_deathHolds;
  // Cleared so that later calls see no record instead of freed memory.
  m_deathHolds = nullptr;
}

uint32_t CGUnit_C::QueuedImpactCount() const { return m_deathHolds ? (uint32_t)m_deathHolds->impacts.size() : 0; }

void CGUnit_C::PlayImpactKit(uint32_t spell, const SpellVisualKitRec* kit) {
  if (!kit) {
    YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 0, "impactKit");
    return;
  }
  // Head, chest and base effects of the kit as one-shot effects.
  static const uint32_t s_points[3][2] = {{0, 1}, {1, 6}, {2, 0}};
  for (const auto& point : s_points)
    if (const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord(kit->m_Effect[point[0]]))
      UnitEffectAttach(row, this, point[1], 0, 1, 0);
  NQuillan::C3Vector position;
  GetPosition(&position);
  if (kit->m_Column18)
    SpellHooks().PlayCameraShakes((uint32_t)kit->m_Column18, position);
  PlayImpactKitAnim(kit);
  if (kit->m_SoundID > 0)
    SoundInterfacePlaySound(kit->m_SoundID, &position, -1, 1.0f);
  AddImpactSpellEffect(spell, kit);
}

// ---- the dump ---------------------------------------------------------------------------------------------
void CGUnit_C::DumpDeathHolds(int console, std::string* buffer) {
  if (!console && !buffer)
    return;
  const uint64_t guid   = GetGUID();
  const char*    suffix = "";
  // The local player is tested first, so a player targeting itself is marked as the player.
  if (guid == ClntObjMgrGetActivePlayer())
    suffix = " (Local Player)";
  else if (CGUnit_C* player = UnitOf(ClntObjMgrGetActivePlayer()); player && player->GetTargetGUID() == guid)
    suffix = " (Local Player's Target)";
  const char* name = GetName();
  DumpLine(console, buffer, "======================================");
  DumpLine(console, buffer, "Death Holds for unit %s%s (0x%016" PRIX64 ")", name ? name : "", suffix, guid);
  NQuillan::C3Vector position;
  GetPosition(&position);
  DumpLine(console, buffer, "Unit at %g, %g, %g", position.x, position.y, position.z);
  DumpLine(console, buffer, "Current Torso Anim State: %d", (int)m_torsoState);
  DumpLine(console, buffer, "Current Torso Anim: %d", (int)m_torsoAnim);
  DumpLine(console, buffer, "Current Base Anim State: %d", (int)m_baseState);
  DumpLine(console, buffer, "Current Base Anim: %d", (int)m_baseAnim);
  // The count is of holds on this unit. At zero the dump ends here, without the animation and
  // impact lists.
  if (!m_deathHoldCount) {
    DumpLine(console, buffer, "No outstanding death holds.");
    return;
  }
  if (m_deathHolds) {
    // Comes first because it stands for lines older than those kept.
    if (!m_deathHolds->truncatedNote.empty())
      DumpLine(console, buffer, "%s", m_deathHolds->truncatedNote.c_str());
    for (const std::string& line : m_deathHolds->lines)
      DumpLine(console, buffer, "%s", line.c_str());
  }
  if (m_animQueue) {
    DumpLine(console, buffer, "The following anims are queued:");
    for (const ANIMQUEUENODE* node = m_animQueue; node; node = node->next) {
      // Guards the name table against a type beyond its end.
      if (node->type < ANIMQUEUE_NUMTYPES)
        DumpLine(console, buffer, "%s", s_queueNames[node->type]);
      else
        DumpLine(console, buffer, "Unknown queue type: %d", (int)node->type);
    }
  } else {
    DumpLine(console, buffer, "No anims queued");
  }
  // These are impacts this unit cast, not the ones holding it. A nonzero count also proves
  // m_deathHolds is set.
  if (QueuedImpactCount()) {
    DumpLine(console, buffer, "The following impact effects are queued:");
    for (const IMPACTEFFECTDESC& desc : m_deathHolds->impacts) {
      CGUnit_C*   victim     = UnitOf(desc.victim);
      const char* victimName = victim && victim->GetName() ? victim->GetName() : "UNKNOWNVICTIM";
      DumpLine(console, buffer, "victim %s (%016" PRIX64 ") : spellvisual %d\n", victimName, desc.victim,
               desc.impactKit ? (int)desc.impactKit->m_ID : 0);
    }
  } else {
    DumpLine(console, buffer, "No impact effects are queued:");
  }
}

// The player's "DumpDeathHoldLogs": every visible unit's dump into the log.
void PlayerUnitLogDeathHolds(CGUnit_C* unit, uint32_t log) {
  std::string text;
  unit->DumpDeathHolds(0, &text);
  size_t start = 0;
  // For "a\r\nb\r\n" start goes 0, 3, 6 and stops at the size, so the final CR LF yields no empty
  // log line.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    YLogWrite(log, "%s", text.substr(start, end - start).c_str());
    start = end + 2;
  }
}
