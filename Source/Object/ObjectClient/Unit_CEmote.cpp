// Emotes on the upper body (ANIM_STATE_EMOTE): checked plays, the talk gestures of chat, the
// timed emote list of a quest giver, and the console's forced raw animations. Main thread only.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSound.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Console/ConsoleClient.h"
#include "Model/Model.h"
#include "Os/Time.h"
#include "YErr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t STANDSTATE_SLEEP       = 3;
constexpr uint32_t EMOTE_FLAG_NOT_ON_UNIT = 0x2;
constexpr uint32_t EMOTE_FLAG_SHEATHE     = 0x800;
constexpr uint32_t SHEATHE_REASON_TALK    = 6;
constexpr uint32_t TALKANIM_NUMTALKANIMS  = 5;
constexpr size_t   FORCEANIM_WORD_CHARS   = 127;

struct FORCEDANIM {
  const char* name;
  uint32_t    animation;
  bool        critical;
  int32_t     soundType;   // -1 none
  bool        forced;      // the sound ignores its chance
};

const FORCEDANIM s_forcedAnims[] = {
    {"stand", ANIM_STAND, false, -1, false},
    {"death", ANIM_DEATH, false, (int32_t)UNITSOUND_DEATH, false},
    {"walk", ANIM_WALK, false, -1, false},
    {"run", ANIM_RUN, false, -1, false},
    {"attackunarmed", ANIM_ATTACKUNARMED, false, (int32_t)UNITSOUND_ATTACK, true},
    {"wound", ANIM_COMBATWOUND, false, (int32_t)UNITSOUND_WOUND, true},
    {"attackunarmedcrit", ANIM_ATTACKUNARMED, true, (int32_t)UNITSOUND_CRITICAL, true},
    {"woundcrit", ANIM_COMBATWOUND, true, (int32_t)UNITSOUND_CRITICALWOUND, true},
};

uint32_t Now() { return OsGetAsyncTimeMs(); }

// The next word of text (cut at 127 characters) into word; the text after it, null at the end.
const char* NextWord(const char* text, char (&word)[FORCEANIM_WORD_CHARS + 1]) {
  while (*text == ' ' || *text == '\t')
    ++text;
  if (!*text)
    return nullptr;
  size_t n = 0;
  while (*text && *text != ' ' && *text != '\t') {
    if (n < FORCEANIM_WORD_CHARS)
      word[n++] = *text;
    ++text;
  }
  word[n] = 0;
  return text;
}

}  // namespace

// ---- emotes --------------------------------------------------------------------------------------
int CGUnit_C::PlayEmoteById(int32_t emote, uint32_t requestFlags) {
  const EmotesRec* record = g_emotesDB.GetRecord(emote);
  if (!record || GetStandState() == STANDSTATE_SLEEP || (record->m_Flags & EMOTE_FLAG_NOT_ON_UNIT) ||
      (m_movement.m_moveFlags & MOVEFLAG_SWIMMING))
    return 0;
  return PlayEmote(emote, requestFlags);
}

void CGUnit_C::PlayTalkAnim(uint32_t slot) {
  if (!YASSERTTEXT(slot < TALKANIM_NUMTALKANIMS, "talkAnim < TALKANIM_NUMTALKANIMS"))
    return;
  const EmotesRec* record = GetTalkAnim(slot);
  if (!record || (m_movement.m_moveFlags & MOVEFLAG_SWIMMING))
    return;
  if (PlayEmote(record->m_ID, 0) && (record->m_Flags & EMOTE_FLAG_SHEATHE))
    SetSheatheReason(SHEATHE_REASON_TALK, 1, 1);
}

// ---- the quest giver's emote list ------------------------------------------------------------------
void CGUnit_C::SetEmoteQueue(const QUESTGIVEREMOTENODE* nodes, uint32_t count) {
  m_emoteQueue.SetCount(0);
  // A stack: the first node given is pushed last and plays first.
  for (uint32_t i = count; i-- > 0;) {
    const QUESTGIVEREMOTENODE& node   = nodes[i];
    const EmotesRec*           record = node.emote ? g_emotesDB.GetRecord((int32_t)node.emote) : nullptr;
    if (!record || record->m_EmoteKind != 0)
      continue;
    uint32_t n = m_emoteQueue.Count();
    m_emoteQueue.SetCount(n + 1);
    m_emoteQueue[n] = node;
  }
  if (m_emoteQueue.Count())
    m_emoteQueue[m_emoteQueue.Count() - 1].delay += Now();
}

void CGUnit_C::UpdateEmoteQueue() {
  uint32_t count = m_emoteQueue.Count();
  if (!count || m_torsoState == ANIM_STATE_EMOTE)
    return;
  uint32_t now = Now();
  QUESTGIVEREMOTENODE top = m_emoteQueue[count - 1];
  if ((int32_t)(now - top.delay) < 0)
    return;
  m_emoteQueue.SetCount(count - 1);
  // A refused emote lets the next one start counting now; a played one makes it wait for the end
  // of the emote (UpdateTorsoFromKits adds the tick then).
  if (!PlayEmoteById((int32_t)top.emote, 0) && m_emoteQueue.Count())
    m_emoteQueue[m_emoteQueue.Count() - 1].delay += now;
}

// ---- forced animations -----------------------------------------------------------------------------
void CGUnit_C::PlayForcedAnim(const char* text) {
  if (!text || !*text)
    return;
  char        name[FORCEANIM_WORD_CHARS + 1];
  char        variationText[FORCEANIM_WORD_CHARS + 1];
  char        extra[FORCEANIM_WORD_CHARS + 1];
  const char* rest = NextWord(text, name);
  if (!rest)
    return;
  const FORCEDANIM* row = nullptr;
  for (const FORCEDANIM& r : s_forcedAnims)
    if (strcmp(r.name, name) == 0)
      row = &r;
  if (!row)
    return;
  uint32_t variation = 0;
  if ((rest = NextWord(rest, variationText)) != nullptr) {
    variation = (uint32_t)strtoul(variationText, nullptr, 10);
    if (NextWord(rest, extra)) {
      char message[FORCEANIM_WORD_CHARS * 2 + 64];
      snprintf(message, sizeof message, "Error, unknown forceanim command, string is %s", text);
      ConsoleWrite(message, 0);
      return;
    }
  }
  if (!YASSERTTEXT(m_model, "GetObjectModel()"))
    return;
  if (variation >= ModelGetNumAnimationVariations(m_model, row->animation))
    return;
  m_animFlags |= UNITANIM_FORCED;
  if (row->critical)
    m_animFlags |= UNITANIM_FORCED_CRITICAL;
  else
    m_animFlags &= ~UNITANIM_FORCED_CRITICAL;
  ModelSetAnimationVariation(m_model, row->animation, variation, 0);
  if (row->soundType >= 0)
    PlaySoundType((uint32_t)row->soundType, row->forced);
}

void CGUnit_C::ClearForcedAnim() {
  m_animFlags &= ~(UNITANIM_FORCED | UNITANIM_FORCED_CRITICAL);
  PlayBaseAnim(UNITPLAY_RESTART);
}

// The console's "forceanim" and "resetanim" on the target.
void PlayerUnitPlayForcedAnim(CGUnit_C* unit, const char* command) { unit->PlayForcedAnim(command); }
void PlayerUnitClearForcedAnim(CGUnit_C* unit) { unit->ClearForcedAnim(); }
