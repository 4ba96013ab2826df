// CGChatFrame: every line of chat the player says or reads. It sends the player's chat (149),
// receives chat lines (150) and text emotes (248), garbles speech in languages the player does not
// know, masks filtered words, raises each line as its CHAT_MSG_ script event and, when asked,
// appends it to "QORChatLog.txt". Lines that wait for a sender's name, or arrive while chat is
// held (the loading screen), are kept in arrival order. The channels (153, 155, rows 7..24 of the
// script table) are ChatChannels'. What chat needs of the player and the units comes through
// CHATFRAMEHOOKS, installed by the client. Main thread only.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstddef>
#include <cstdint>

class CDataStore;
class CGObject_C;
struct EmotesTextRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_CHAT_TYPES        = 30;
constexpr uint32_t CHAT_PENDING_LIMIT    = 256;   // pending lines and pending text emotes, each
constexpr uint32_t CHAT_LINE_BYTES       = 256;   // a shown line, terminator included
constexpr uint32_t CHAT_MESSAGE_ID       = 149;   // sent
constexpr uint32_t CHAT_LINE_MESSAGE_ID  = 150;   // received
constexpr uint32_t CHAT_EMOTE_MESSAGE_ID = 248;
constexpr uint32_t CHAT_NOTICE_MESSAGE_ID = 153;
constexpr uint32_t CHAT_LIST_MESSAGE_ID  = 155;
constexpr const char* CHAT_LOG_FILE      = "QORChatLog.txt";

enum : uint32_t {
  CHATTYPE_SAY = 0, CHATTYPE_PARTY, CHATTYPE_GUILD, CHATTYPE_OFFICER, CHATTYPE_YELL, CHATTYPE_WHISPER,
  CHATTYPE_WHISPER_INFORM, CHATTYPE_EMOTE, CHATTYPE_TEXT_EMOTE, CHATTYPE_SYSTEM, CHATTYPE_MONSTER_SAY,
  CHATTYPE_MONSTER_YELL, CHATTYPE_MONSTER_EMOTE, CHATTYPE_CHANNEL, CHATTYPE_CHANNEL_JOIN,
  CHATTYPE_CHANNEL_LEAVE, CHATTYPE_CHANNEL_LIST, CHATTYPE_CHANNEL_NOTICE, CHATTYPE_CHANNEL_NOTICE_USER,
  CHATTYPE_AFK, CHATTYPE_DND, CHATTYPE_COMBAT_LOG, CHATTYPE_IGNORED, CHATTYPE_SKILL, CHATTYPE_LOOT,
};

// ---- types -----------------------------------------------------------------------------------
struct CHATSCRIPTROW {
  const char*   name;
  lua_CFunction function;
};

// The active player's and the units' answers; a null member answers "none".
struct CHATFRAMEHOOKS {
  // The player's skill in the language; false when it is not known.
  bool          (*KnowsLanguage)    (uint32_t language, uint32_t* skill);
  int32_t       (*DefaultLanguage)  ();
  void          (*DoEmote)          (const EmotesTextRec* emote, uint64_t target);
  uint32_t      (*PlayerHealth)     ();
  uint32_t      (*PlayerBytes2)     ();   // the first byte of PLAYER_BYTES_2: 0x04 away, 0x08 busy
  void          (*PlayTalkAnimation)(CGObject_C* unit, uint32_t kind);   // 0..4
};

// ---- interface -------------------------------------------------------------------------------
namespace CGChatFrame {
void        SetHooks                  (const CHATFRAMEHOOKS* hooks);   // null: none

void        Initialize                ();
void        Shutdown                  ();
void        OnEnterWorld              ();
void        OnLeaveWorld              ();
void        RegisterScriptFunctions   ();
void        UnregisterScriptFunctions ();
// The profanityFilter console variable's value.
void        SetFilter                 (int on);

// The chat messages of the world (150, 248, 153, 155), positioned after the id; 1.
int         OnChatMessage             (uint32_t msgId, CDataStore* msg);
// Shows a line: garbled, filtered, raised as its event and logged. Null strings count as empty.
void        AddChatMessage            (const char* text, uint32_t chatType, const char* senderName,
                                       uint32_t languageId, const char* channelName, const char* secondName,
                                       const char* tag);
// Raises the type's event as it stands (types 0..29; others nothing).
void        SignalChatEvent           (const char* text, uint32_t chatType, const char* senderName,
                                       uint32_t languageId, const char* channelText, const char* secondName,
                                       const char* tag);
// The text as a listener with that comprehension hears it; keepTags copies <...> runs unchanged.
void        TranslateText             (uint32_t languageId, uint32_t comprehension, const char* text,
                                       char* buffer, size_t size, int keepTags);
void        SignalLanguageListChanged ();

// Owned by the spell book: the spell that teaches a language, 0 when none.
int32_t     GetLanguageSpell          (uint32_t language);

// 153 and 155, ChatChannels'.
int         OnChannelNotice           (CDataStore* msg);
int         OnChannelList             (CDataStore* msg);

// For tests: the pending lines and text emotes waiting now, the mask position and the hold.
uint32_t    PendingLineCount          ();
uint32_t    PendingEmoteCount         ();
int         IsHeld                    ();
}  // namespace CGChatFrame
