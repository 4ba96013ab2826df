// QuestCache: one quest as the quest log shows it, keyed by the quest id (head value 0). The
// reward and choice lists end at their first pair with item id 0; the writer compacts them.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t QUEST_HEAD_VALUES     = 8;
constexpr uint32_t QUEST_REWARDS         = 4;
constexpr uint32_t QUEST_CHOICES         = 6;
constexpr uint32_t QUEST_OBJECTIVES      = 4;
constexpr uint32_t QUEST_TITLE_CHARS     = 128;
constexpr uint32_t QUEST_TEXT_CHARS      = 1024;
constexpr uint32_t QUEST_EVENT_CHARS     = 128;
constexpr uint32_t QUEST_OBJECTIVE_CHARS = 64;
constexpr uint32_t QUEST_TARGET_GAMEOBJECT = 0x80000000;   // an objective target naming a game object

// ---- QuestCache ------------------------------------------------------------------------------
struct QuestCache {
  static constexpr uint32_t FILE_RECORD_SIZE = 2752;
  static constexpr uint32_t FILE_VERSION     = 3;

  struct ITEMPAIR {
    int32_t             m_itemId;
    int32_t             m_count;
  };
  struct OBJECTIVE {
    int32_t             m_target;        // a creature entry, or a game object's with bit 31
    int32_t             m_targetCount;
    int32_t             m_itemId;
    int32_t             m_itemCount;
    char                m_text[QUEST_OBJECTIVE_CHARS];
  };

                        QuestCache();

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;

  int32_t               GetQuestId() const             { return m_head[0]; }
  uint32_t              GetNumRewards() const;
  uint32_t              GetNumChoices() const;
  // The entry an objective's target names; *isGameObject says of which kind.
  static int32_t        ObjectiveEntry(int32_t target, bool* isGameObject);

  int32_t               m_head[QUEST_HEAD_VALUES];
  ITEMPAIR              m_rewards[QUEST_REWARDS];
  ITEMPAIR              m_choices[QUEST_CHOICES];
  int32_t               m_value29;
  float                 m_pointX;
  float                 m_pointY;
  int32_t               m_pointPriority;
  char                  m_title[QUEST_TITLE_CHARS];    // empty: the server knows no such quest
  char                  m_textA[QUEST_TEXT_CHARS];
  char                  m_textB[QUEST_TEXT_CHARS];
  char                  m_eventText[QUEST_EVENT_CHARS];
  OBJECTIVE             m_objectives[QUEST_OBJECTIVES];
};
