/*
 * Brings received chat lines and text emotes to the scripts as events, and sends what scripts say.
 * A line whose sender's name is unknown, or that comes while s_held is set, waits in s_pending;
 * NameArrived and OnEnterWorld take it out again. AddChatMessage then garbles it by language
 * skill, numbers its channel, masks filtered words, signals the event and writes the log. Text
 * emotes have a queue of their own and end in BuildTextEmote. Initialize loads the word lists and
 * patterns; each hook in s_hooks may be unset and is tested before it is called.
 */
#include "Ui/CGChatFrame.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGGameUI.h"
#include "Ui/ChatChannels.h"
#include "Ui/GameUIHooks.h"
#include "Ui/QuestTextParser.h"
#include "Ui/ScriptArgs.h"
#include "YLog.h"
#include "YStr.h"

#include <pcre2posix.h>

#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---- tables --------------------------------------------------------------------------------------
constexpr uint32_t    CHAT_EVENT_FIRST     = 217;   // types 0..24
constexpr uint32_t    CHAT_EVENT_COMBAT    = 338;   // types 25..29
constexpr uint32_t    LANGUAGE_LIST_EVENT  = 242;
constexpr uint32_t    ERR_CHAT_WHILE_DEAD  = 215;
constexpr uint32_t    MAX_GARBLE_LETTERS   = 18;
constexpr uint32_t    MAX_WORD_CHARS       = 256;
constexpr uint32_t    SENDER_CHARS         = 48;
constexpr uint32_t    CHANNEL_CHARS        = 128;
constexpr uint32_t    TEXT_CHARS           = 512;
constexpr uint32_t    TYPEMASK_UNIT        = 0x09;
constexpr uint32_t    UNIT_FLAG_NO_TALK    = 0x4000000;
constexpr uint8_t     PLAYER_AWAY          = 0x04;
constexpr uint8_t     PLAYER_BUSY          = 0x08;
// Eight characters, to match the "& 7" that moves s_maskPos round.
constexpr const char  MASK_CHARS[]         = "!@#$%^&*";

// The log prefix key of each type; null for none.
const char* const s_logPrefix[NUM_CHAT_TYPES] = {
    "CHAT_SAY_GET", "CHAT_PARTY_GET", "CHAT_GUILD_GET", "CHAT_OFFICER_GET", "CHAT_YELL_GET",
    "CHAT_WHISPER_GET", "CHAT_WHISPER_INFORM_GET", "CHAT_EMOTE_GET", nullptr, "CHAT_SYSTEM_GET",
    "CHAT_SAY_GET", "CHAT_YELL_GET",
};

struct SENDTYPE {
  const char* name;
  uint32_t    type;
};
// The types a script can send, matched without regard to case; another name is an error in
// SendChatMessage.
const SENDTYPE s_sendTypes[] = {
    {"SAY", CHATTYPE_SAY},     {"PARTY", CHATTYPE_PARTY},     {"GUILD", CHATTYPE_GUILD},
    {"OFFICER", CHATTYPE_OFFICER}, {"YELL", CHATTYPE_YELL},   {"WHISPER", CHATTYPE_WHISPER},
    {"EMOTE", CHATTYPE_EMOTE}, {"CHANNEL", CHATTYPE_CHANNEL}, {"AFK", CHATTYPE_AFK},
    {"DND", CHATTYPE_DND},
};

// ---- state ---------------------------------------------------------------------------------------
struct PENDINGCHAT {
  uint32_t    type       = 0;
  uint64_t    sender     = 0;
  std::string text;
  uint32_t    language   = 0;
  // The line needs no name any more and waits just for the world to be entered.
  bool        ready      = false;
  uint64_t    second     = 0;
  char        channel[CHANNEL_CHARS] = {};
  char        tag[5]     = {};
};

// The target is kept as the name that came in the message, empty when the emote is aimed at
// nobody; ready means the same as for a chat line.
struct PENDINGTEXTEMOTE {
  uint64_t    sender     = 0;
  uint32_t    emote      = 0;
  std::string target;
  bool        ready      = false;
};

CHATFRAMEHOOKS                                     s_hooks;
// Set outside the world, and from the start, so lines that arrive before the first OnEnterWorld
// are queued.
bool                                               s_held        = true;
bool                                               s_filter      = true;
// Runs on from one masked word to the next and from line to line.
uint32_t                                           s_maskPos     = 0;
bool                                               s_logging     = false;
HYLOG                                              s_log         = 0;
// The words are pointers into the rows of g_languageWordsDB, not copies, so those rows must
// outlive the lists. The length takes the low 8 bits of the key: language 7 and length 5 give 7 *
// 256 + 5 = 1797.
std::unordered_map<uint32_t, std::vector<const char*>> s_wordLists;   // (language << 8 | length)
std::vector<regex_t>                               s_patterns;
std::deque<PENDINGCHAT>                            s_pending;
std::deque<PENDINGTEXTEMOTE>                       s_pendingEmotes;

uint32_t WordListKey(uint32_t language, uint32_t length) { return language << 8 | length; }
const char* Safe(const char* text) { return text ? text : ""; }

// Text of an interface string key, copied; "" when unknown.
std::string Text(const char* key) { return Safe(FrameScript_GetText(key, -1, 0)); }

// Null for language 0 or an unknown one, but "" for a row without a name; callers test for null or
// wrap the result in Safe.
const char* LanguageName(uint32_t language) {
  const LanguagesRec* row = language ? g_languagesDB.GetRecord((int32_t)language) : nullptr;
  return row ? Safe(row->m_Name.Get()) : nullptr;
}

uint64_t ActivePlayer() { return GameUIHooks().ActivePlayer(); }

// Looks without a callback, unlike AskName, whose answer comes to NameArrived.
const NameCache* KnownName(uint64_t guid) { return g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr); }

void NameArrived(uint32_t, const uint64_t* guid, void*, bool found);
void AskName(uint64_t guid) { g_nameCache.GetRecord(guid, &guid, NameArrived, nullptr); }

// A data format filled with up to two strings; a text whose conversions match none of the
// argument counts is shown as it stands, with one warning.
void FormatData(char* buffer, size_t size, const char* format, const char* a, const char* b, int count) {
  // Indexed by the number of strings taken. Trying from count downwards lets a text use fewer: "%s
  // waves." with count 2 fails "ss", matches "s" and leaves b out. It never tries more than count,
  // so a null b is not printed.
  static const char* const kinds[] = {"", "s", "ss"};
  for (int n = count; n >= 0; --n) {
    if (YStrFormatMatches(format, kinds[n])) {
      YStrPrintfChecked(buffer, size, format, kinds[n], a, b);
      return;
    }
  }
  ConsolePrint("Chat: the text \"%s\" does not take its arguments; shown as it stands", format);
  YStrCopy(buffer, format, size);
}

// ---- garbling and the filter ---------------------------------------------------------------------
void BuildWordLists() {
  s_wordLists.clear();
  for (int32_t i = 0; i < g_languageWordsDB.GetNumRecords(); ++i) {
    const LanguageWordsRec* row  = g_languageWordsDB.GetRecordByIndex(i);
    size_t                  size = strlen(Safe(row->m_Word));
    // A longer word would not fit the 8 length bits of the key and would spill into the language.
    if (size && size <= 255)
      s_wordLists[WordListKey((uint32_t)row->m_LanguageID, (uint32_t)size)].push_back(row->m_Word);
  }
}

// Adds to s_patterns without clearing it, so Initialize calls FreePatterns first. A pattern that
// does not compile is reported and skipped, and the others still work.
void CompilePatterns() {
  for (int32_t i = 0; i < g_namesProfanityDB.GetNumRecords(); ++i) {
    const char* text = g_namesProfanityDB.GetRecordByIndex(i)->m_Name;
    regex_t     pattern;
    if (!text || regcomp(&pattern, text, REG_EXTENDED | REG_ICASE) != 0) {
      ConsolePrint("Chat: the filter pattern \"%s\" does not compile", Safe(text));
      continue;
    }
    // The copy in the vector takes over what regcomp allocated; FreePatterns releases it there, so
    // the local one must not be freed as well.
    s_patterns.push_back(pattern);
  }
}

void FreePatterns() {
  for (regex_t& pattern : s_patterns)
    regfree(&pattern);
  s_patterns.clear();
}

// Overwrites in place, one mask character per byte, with end excluded: four bytes from position 0
// become "!@#$", and the next masked word starts with "%".
void Mask(char* text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    text[i]   = MASK_CHARS[s_maskPos];
    s_maskPos = (s_maskPos + 1) & 7;
  }
}

// Masks every match of every pattern; an empty match moves on one byte. Masking keeps the length,
// so each search is given the rest of the text by its end instead of measuring it again.
void FilterText(char* text) {
  size_t length = strlen(text);
  // The patterns run one after the other on the same buffer, so a later one sees what the earlier
  // ones have masked.
  for (regex_t& pattern : s_patterns) {
    size_t pos = 0;
    while (pos <= length) {
      regmatch_t match;
      match.rm_so = 0;
      match.rm_eo = (regoff_t)(length - pos);
      // REG_STARTEND takes the range from match, and the offsets come back relative to text + pos.
      // REG_NOTBOL keeps "^" from matching where a later search merely resumes.
      if (regexec(&pattern, text + pos, 1, &match, REG_STARTEND | (pos ? REG_NOTBOL : 0)) != 0)
        break;
      size_t begin = pos + (size_t)match.rm_so, end = pos + (size_t)match.rm_eo;
      Mask(text, begin, end);
      // An empty match at 1 moves pos to 2; without that step the same match would be found for
      // ever. One at the very end makes pos length + 1, which ends the loop.
      pos = end > begin ? end : end + 1;
    }
  }
}

// Falls back to shorter words when a length has none: 20 letters try 18, then 17, down to 1. Null
// means the language has no words to use, and the word is then left as it is.
const std::vector<const char*>* FindWordList(uint32_t language, uint32_t length) {
  for (uint32_t l = length < MAX_GARBLE_LETTERS ? length : MAX_GARBLE_LETTERS; l >= 1; --l) {
    auto it = s_wordLists.find(WordListKey(language, l));
    if (it != s_wordLists.end() && !it->second.empty())
      return &it->second;
  }
  return nullptr;
}

// Letters as the "C" locale has them: A..Z and a..z; bytes of 0x80 and above are no letters.
inline bool IsUpper(char c) { return (unsigned char)(c - 'A') < 26; }
// Setting bit 0x20 folds upper case onto lower case. The neighbours stay out: '@' becomes 0x60,
// which wraps to 255, and '[' becomes 0x7B, which gives 26.
inline bool IsLetter(char c) { return (unsigned char)((c | 0x20) - 'a') < 26; }
inline char ToUpper(char c) { return (unsigned char)(c - 'a') < 26 ? (char)(c - 0x20) : c; }
inline char ToLower(char c) { return IsUpper(c) ? (char)(c + 0x20) : c; }

// The translated text; the terminator is written once, by Finish.
struct OUTPUT {
  char*  buffer;
  size_t size;
  size_t used = 0;
  void   Put(char c) {
    // The last byte is kept for the terminator: a size of 4 takes 3 characters and drops the rest.
    // The size must be at least 1, which TranslateText checks.
    if (used + 1 < size)
      buffer[used++] = c;
  }
  void   Finish() { buffer[used] = 0; }
};

// The word lists of one text's language by word length, each looked up once per text.
struct WORDLISTS {
  uint32_t                        language;
  const std::vector<const char*>* lists[MAX_GARBLE_LETTERS + 1] = {};
  // Tells a length that was looked up and has no list from one not yet looked up, since both are
  // null in lists.
  bool                            known[MAX_GARBLE_LETTERS + 1] = {};
  const std::vector<const char*>* For(size_t length) {
    uint32_t key = length < MAX_GARBLE_LETTERS ? (uint32_t)length : MAX_GARBLE_LETTERS;
    if (!known[key])
      lists[key] = FindWordList(language, key), known[key] = true;
    return lists[key];
  }
};

// The length must not pass MAX_WORD_CHARS, the room in copy; TranslateText cuts longer words
// before calling.
void AppendWord(OUTPUT& out, WORDLISTS& words, uint32_t comprehension, const char* word, size_t length) {
  char copy[MAX_WORD_CHARS + 1];
  memcpy(copy, word, length);
  copy[length] = 0;
  uint32_t                        hash = YStrHash(copy, 0, 0);
  // The word's own hash decides, so the same word is treated alike every time at the same skill.
  // With comprehension 100, remainders 0..99 stay plain and 100..299 are garbled; with 0 every
  // remainder is.
  const std::vector<const char*>* list = comprehension <= hash % 300 ? words.For(length) : nullptr;
  if (!list) {
    for (size_t i = 0; i < length; ++i)
      out.Put(copy[i]);
    return;
  }
  const char* other = (*list)[hash % list->size()];
  // The case is carried over letter by letter: "Hello" with "gorum" gives "Gorum". The replacement
  // can end sooner than the word when FindWordList fell back to a shorter length.
  for (size_t i = 0; other[i] && i < length; ++i)
    out.Put(IsUpper(copy[i]) ? ToUpper(other[i]) : ToLower(other[i]));
}

// ---- showing lines -------------------------------------------------------------------------------
void WriteLog(const char* text, uint32_t type, const char* sender, uint32_t language) {
  char prefix[112] = {};
  // Types past the first twelve, and the one null among those, are logged without a prefix.
  if (type < NUM_CHAT_TYPES && s_logPrefix[type]) {
    char key[32];
    YStrCopy(key, Text(s_logPrefix[type]).c_str(), sizeof key);
    // The system text is used as it stands; the other prefixes are formats that take the sender's
    // name.
    if (type == CHATTYPE_SYSTEM)
      YStrCopy(prefix, key, sizeof prefix);
    else
      FormatData(prefix, sizeof prefix, key, Safe(sender), nullptr, 1);
  }
  const char* languageName = LanguageName(language);
  // The language is named in the log when it differs from the player's default one.
  if (language && ActivePlayer() && s_hooks.DefaultLanguage && (int32_t)language != s_hooks.DefaultLanguage() &&
      languageName) {
    char tagged[32];
    YStrPrintf(tagged, sizeof tagged, "[%s] ", languageName);
    YStrAppend(prefix, tagged, sizeof prefix);
  }
  char line[352];
  YStrPrintf(line, sizeof line, "%s%s", prefix, text);
  // The line goes in as an argument, so a percent sign in chat is not read as a conversion.
  YLogWrite(s_log, "%s", line);
}

const char* TagText(uint8_t tag) {
  switch (tag) {
    case 1: return "AFK";
    case 2: return "DND";
    case 3: return "GM";
    default: return "";
  }
}

// Laugh, question, exclamation or plain talk for a say, party or yell line of a unit in view.
void PlayTalk(uint64_t guid, uint32_t type, const char* text, bool testFlags) {
  if (type != CHATTYPE_SAY && type != CHATTYPE_PARTY && type != CHATTYPE_YELL)
    return;
  CGObject_C* unit = GameUIHooks().ObjectPtr(guid);
  if (!unit || !(GameUIHooks().ObjectTypeMask(unit) & 0x08) || !s_hooks.PlayTalkAnimation)
    return;
  // A line just received is tested for this flag; lines delivered from the queue are not.
  if (testFlags && (GameUIHooks().UnitFlags(unit) & UNIT_FLAG_NO_TALK))
    return;
  // The keys must be numbered without a gap, as the first missing one ends the search. The whole
  // text has to equal a laugh word; containing one is not enough.
  for (int n = 1; n < 100; ++n) {
    char key[24];
    YStrPrintf(key, sizeof key, "LAUGH_WORD%d", n);
    std::string word = Text(key);
    if (word.empty())
      break;
    if (!YStrCmpI(word.c_str(), text, (size_t)-1)) {
      s_hooks.PlayTalkAnimation(unit, 4);
      return;
    }
  }
  size_t length = strlen(text);
  // The last byte alone decides: "What?!" counts as an exclamation. A party line that is no laugh
  // plays nothing, as the choices below are for yell and say.
  char   last   = length ? text[length - 1] : 0;
  if (type == CHATTYPE_YELL)
    s_hooks.PlayTalkAnimation(unit, 3);
  else if (type == CHATTYPE_SAY)
    s_hooks.PlayTalkAnimation(unit, last == '?' ? 1 : last == '!' ? 2 : 0);
}

bool StillWaitedFor(uint64_t guid);

// The oldest entry goes when the list is full; a name nobody waits for any more is no longer
// asked for.
template <class T>
void PushBounded(std::deque<T>& list, T&& entry, const char* what) {
  if (list.size() >= CHAT_PENDING_LIMIT) {
    ConsolePrint("Chat: too many waiting %s; the oldest is dropped", what);
    // Read before pop_front destroys the entry. The test below runs after it, so that the dropped
    // entry does not count as still waiting.
    uint64_t guid = list.front().sender;
    list.pop_front();
    if (guid && !StillWaitedFor(guid))
      g_nameCache.CancelCallback(guid, NameArrived, nullptr);
  }
  // The new entry's name is asked for after this call, so the cancelling above cannot take back
  // that request.
  list.push_back(std::move(entry));
}

void QueueLine(uint32_t type, uint64_t sender, const char* text, uint32_t language, bool ready, uint64_t second,
               const char* channel, const char* tag) {
  // Everything is copied, because callers pass buffers on their stack.
  PENDINGCHAT entry;
  entry.type     = type;
  entry.sender   = sender;
  entry.text     = text;
  entry.language = language;
  entry.ready    = ready;
  entry.second   = second;
  YStrCopy(entry.channel, Safe(channel), sizeof entry.channel);
  YStrCopy(entry.tag, Safe(tag), sizeof entry.tag);
  PushBounded(s_pending, std::move(entry), "chat lines");
}

bool StillWaitedFor(uint64_t guid) {
  for (const PENDINGCHAT& e : s_pending)
    if (e.sender == guid || e.second == guid)
      return true;
  for (const PENDINGTEXTEMOTE& e : s_pendingEmotes)
    if (e.sender == guid)
      return true;
  return false;
}

// "" for GUID 0 or an unknown name. Otherwise the pointer is into the name cache, not a copy.
const char* NameOf(uint64_t guid) {
  const NameCache* name = guid ? KnownName(guid) : nullptr;
  return name ? name->m_name : "";
}

// ---- text emotes ---------------------------------------------------------------------------------
void BuildTextEmote(uint64_t sender, uint32_t emoteId, const char* target) {
  uint64_t             self   = ActivePlayer();
  const NameCache*     name   = KnownName(sender);
  const EmotesTextRec* emote  = g_emotesTextDB.GetRecord((int32_t)emoteId);
  if (!self || !name || !emote)
    return;
  const NameCache* selfName = KnownName(self);
  // The index of the text: 2 when the player did the emote, 1 when it is aimed at the player, 0
  // between others; 4 is added for no target and 8 for gender 1.
  uint32_t         kind     = 0;
  if (sender == self)
    kind = 2;
  else if (selfName && !strcmp(target, selfName->m_name))
    kind = 1;
  if (!*target)
    kind |= 4;
  uint32_t       female     = name->m_gender == 1 ? 8 : 0;
  // From the closest text to the most general. An emote between two others by a sender of gender 1
  // tries 8, 0, 12 and 4: first without the gender, then as if there were no target.
  const uint32_t choices[]  = {kind | female, kind, kind | 4 | female, kind | 4};
  const char*    format     = nullptr;
  for (uint32_t choice : choices) {
    const EmotesTextDataRec* data = g_emotesTextDataDB.GetRecord(emote->m_EmoteText[choice & 15]);
    if (data && data->m_Text.Get() && *data->m_Text.Get()) {
      format = data->m_Text.Get();
      break;
    }
  }
  if (!format)
    return;
  char text[CHAT_LINE_BYTES];
  // The player's own emote takes the target's name, one aimed at the player takes the sender's,
  // and the rest take both. A text for no target uses fewer strings, which FormatData allows.
  if (kind & 2)
    FormatData(text, sizeof text, format, target, nullptr, 1);
  else if (kind & 1)
    FormatData(text, sizeof text, format, name->m_name, nullptr, 1);
  else
    FormatData(text, sizeof text, format, name->m_name, target, 2);
  // Goes straight to the event, so an emote is not garbled, filtered or logged.
  CGChatFrame::SignalChatEvent(text, CHATTYPE_TEXT_EMOTE, name->m_name, 0, nullptr, nullptr, nullptr);
}

// ---- a name answer -------------------------------------------------------------------------------
void DeliverPending(const PENDINGCHAT& entry) {
  PlayTalk(entry.sender, entry.type, entry.text.c_str(), false);
  char expanded[TEXT_CHARS];
  // The entry has left the queue by now, so a text that still cannot be expanded is dropped.
  if (!QuestTextParserExpand(entry.text.c_str(), expanded, sizeof expanded, entry.sender, 0))
    return;
  CGChatFrame::AddChatMessage(expanded, entry.type, NameOf(entry.sender), entry.language, entry.channel,
                              NameOf(entry.second), entry.tag);
}

// The answer's found flag is not used; the cache is asked instead. One answer can release several
// lines and emotes, the lines first.
void NameArrived(uint32_t, const uint64_t* guidPtr, void*, bool) {
  uint64_t guid = guidPtr ? *guidPtr : 0;
  for (auto it = s_pending.begin(); it != s_pending.end();) {
    if (it->ready || (it->sender != guid && it->second != guid)) {
      ++it;
      continue;
    }
    // The answer came but the cache has no such name, so the line is dropped and does not wait for
    // ever.
    if (!KnownName(guid)) {
      it = s_pending.erase(it);
      continue;
    }
    bool waiting = (it->sender && !KnownName(it->sender)) || (it->second && !KnownName(it->second));
    if (waiting) {
      ++it;
      continue;
    }
    // Outside the world the line is just marked; OnEnterWorld shows it.
    if (s_held) {
      it->ready = true;
      ++it;
      continue;
    }
    // Moved out and erased first, so the line is no longer in the queue while its delivery runs.
    PENDINGCHAT entry = std::move(*it);
    it                = s_pending.erase(it);
    DeliverPending(entry);
  }
  for (auto it = s_pendingEmotes.begin(); it != s_pendingEmotes.end();) {
    if (it->ready || it->sender != guid) {
      ++it;
      continue;
    }
    if (KnownName(guid) && s_held) {
      it->ready = true;
      ++it;
      continue;
    }
    // Removed whether or not the name was found; without a name the emote is not shown.
    PENDINGTEXTEMOTE entry = std::move(*it);
    it                     = s_pendingEmotes.erase(it);
    if (KnownName(guid))
      BuildTextEmote(entry.sender, entry.emote, entry.target.c_str());
  }
}

// ---- messages received ---------------------------------------------------------------------------
int OnLine(CDataStore* msg) {
  uint8_t  type     = 0;
  uint32_t language = 0;
  msg->Get(type).Get(language);
  // The type is not used until the read is known to have succeeded, since it selects the layout of
  // the rest.
  if (!msg->IsValid())
    return 1;
  if (type >= NUM_CHAT_TYPES) {
    ConsolePrint("Chat: a line of unknown type %u is dropped", type);
    return 1;
  }
  char     sender[SENDER_CHARS] = {}, channel[CHANNEL_CHARS] = {}, text[TEXT_CHARS] = {};
  uint64_t guid = 0;
  uint8_t  tag  = 0;
  // These types carry the speaker's name in the message; for the others it comes from the name
  // cache by GUID.
  bool     monster = type >= CHATTYPE_MONSTER_SAY && type <= CHATTYPE_MONSTER_EMOTE;
  if (monster) {
    msg->GetString(sender, sizeof sender).Get(guid).GetString(text, sizeof text).Get(tag);
    // The byte has to be read for the message to end exactly, but these lines show no tag.
    tag = 0;
  } else {
    if (type == CHATTYPE_CHANNEL)
      msg->GetString(channel, sizeof channel);
    msg->Get(guid).GetString(text, sizeof text).Get(tag);
  }
  // Only a message read exactly to its end is shown.
  if (!msg->IsValid() || msg->Tell() != msg->Size())
    return 1;
  const char* tagText = TagText(tag);
  if (monster) {
    char expanded[TEXT_CHARS];
    // If the expansion fails while the speaker's name is unknown, the raw text waits for that
    // name. If it fails with the name known, or with no GUID, the line is dropped.
    if (!QuestTextParserExpand(text, expanded, sizeof expanded, guid, 0)) {
      if (guid && !KnownName(guid)) {
        QueueLine(type, guid, text, language, false, 0, nullptr, nullptr);
        AskName(guid);
      }
      return 1;
    }
    if (s_held) {
      // Queued as expanded and ready, so it waits for nothing but the world.
      QueueLine(type, guid, expanded, language, true, 0, nullptr, nullptr);
      return 1;
    }
    CGChatFrame::AddChatMessage(expanded, type, sender, language, channel, nullptr, tagText);
    return 1;
  }
  // GUID 0 means no sender, so there is no name to wait for. The line is queued before the name is
  // asked for, so that NameArrived finds it in the list.
  if (guid && !KnownName(guid)) {
    QueueLine(type, guid, text, language, false, 0, channel, tagText);
    AskName(guid);
    return 1;
  }
  PlayTalk(guid, type, text, true);
  if (s_held) {
    QueueLine(type, guid, text, language, true, 0, channel, tagText);
    return 1;
  }
  CGChatFrame::AddChatMessage(text, type, NameOf(guid), language, channel, nullptr, tagText);
  return 1;
}

int OnTextEmoteMessage(CDataStore* msg) {
  uint64_t sender = 0;
  uint32_t emote  = 0;
  char     target[CHANNEL_CHARS] = {};
  msg->Get(sender).Get(emote).GetString(target, sizeof target);
  if (!msg->IsValid())
    return 1;
  bool known = KnownName(sender) != nullptr;
  if (known && !s_held) {
    BuildTextEmote(sender, emote, target);
    return 1;
  }
  PENDINGTEXTEMOTE entry;
  entry.sender = sender;
  entry.emote  = emote;
  entry.target = target;
  // A known sender gets here only while lines are held, so that emote waits just for the world.
  entry.ready  = known;
  PushBounded(s_pendingEmotes, std::move(entry), "text emotes");
  if (!known)
    AskName(sender);
  return 1;
}

// ---- script functions ----------------------------------------------------------------------------
void Send149(uint32_t type, uint32_t language, const char* target, const char* text) {
  CDataStore msg;
  // The layout is message id, type and language, then the target for a whisper or a channel, then
  // the text. The other types must leave the target out, or the fields would shift.
  msg.Put((uint32_t)CHAT_MESSAGE_ID).Put(type).Put(language);
  if (type == CHATTYPE_WHISPER || type == CHATTYPE_CHANNEL)
    msg.Put(target);
  msg.Put(text);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// On a miss *type is left unchanged. FindLanguage treats its result the same way.
bool FindSendType(const char* name, uint32_t* type) {
  for (const SENDTYPE& t : s_sendTypes)
    if (!YStrCmpI(name, t.name, (size_t)-1))
      return *type = t.type, true;
  return false;
}

bool FindLanguage(const char* name, uint32_t* language) {
  for (int32_t i = 0; i < g_languagesDB.GetNumRecords(); ++i) {
    const LanguagesRec* row = g_languagesDB.GetRecordByIndex(i);
    if (!YStrCmpI(Safe(row->m_Name.Get()), name, (size_t)-1))
      return *language = (uint32_t)row->m_ID, true;
  }
  return false;
}

// Without the hook no language counts as known.
bool Knows(uint32_t language) {
  uint32_t skill = 0;
  return s_hooks.KnowsLanguage && s_hooks.KnowsLanguage(language, &skill);
}

int Script_SendChatMessage(lua_State* L) {
  if (!ActivePlayer())
    return 0;
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: SendChatMessage(text [,type] [,language] [,targetPlayer])");
  uint32_t type = CHATTYPE_SAY;
  if (lua_isstring(L, 2) && !FindSendType(lua_tostring(L, 2), &type))
    FrameScript_Error("Unknown chat type");
  char text[CHAT_LINE_BYTES];
  YStrCopy(text, lua_tostring(L, 1), sizeof text);
  // Empty text is allowed for AFK and DND alone, where it clears the state or asks for the default
  // message.
  if (!*text && type != CHATTYPE_AFK && type != CHATTYPE_DND)
    return 0;
  uint32_t language = s_hooks.DefaultLanguage ? (uint32_t)s_hooks.DefaultLanguage() : 0;
  if (lua_isstring(L, 3) && !FindLanguage(lua_tostring(L, 3), &language))
    FrameScript_Error("Unknown language");
  char target[CHANNEL_CHARS] = {};
  if (lua_isstring(L, 4))
    YStrCopy(target, lua_tostring(L, 4), sizeof target);
  if (type == CHATTYPE_WHISPER && !*target)
    FrameScript_Error("Whisper message missing target player!");
  if (type == CHATTYPE_CHANNEL) {
    if (!*target)
      FrameScript_Error("Channel send missing channel number");
    // Scripts give a channel by number, but the message carries its name, so the target is
    // replaced here.
    const char* name = ChatChannelName((uint32_t)YStrToInt(target));
    if (!name)
      FrameScript_Error("Channel not found");
    YStrCopy(target, name, sizeof target);
  }
  if (type == CHATTYPE_AFK || type == CHATTYPE_DND) {
    bool        afk  = type == CHATTYPE_AFK;
    uint8_t     bit  = afk ? PLAYER_AWAY : PLAYER_BUSY;
    // The state bit decides: when it is off, an empty text becomes the default message and the
    // notice says marked; when it is on, the notice says cleared and the text is sent as given.
    bool        away = s_hooks.PlayerBytes2 && (s_hooks.PlayerBytes2() & bit);
    if (!away && !*text)
      YStrCopy(text, Text(afk ? "DEFAULT_AFK_MESSAGE" : "DEFAULT_DND_MESSAGE").c_str(), sizeof text);
    std::string notice = Text(away ? (afk ? "CLEARED_AFK" : "CLEARED_DND") : (afk ? "MARKED_AFK" : "MARKED_DND"));
    CGChatFrame::AddChatMessage(notice.c_str(), CHATTYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
  }
  bool dead = s_hooks.PlayerHealth && s_hooks.PlayerHealth() < 1;
  // The types a dead player may still use; the others show an error and are not sent. Without the
  // PlayerHealth hook the player counts as alive.
  bool mayTalkDead = type == CHATTYPE_WHISPER || type == CHATTYPE_PARTY || type == CHATTYPE_GUILD ||
                     type == CHATTYPE_OFFICER || type == CHATTYPE_CHANNEL;
  if (dead && !mayTalkDead) {
    CGGameUI::DisplayError(ERR_CHAT_WHILE_DEAD);
    return 0;
  }
  Send149(type, language, target, text);
  return 0;
}

int Script_GetNumLaguages(lua_State* L) {
  if (!ActivePlayer())
    return 0;
  int count = 0;
  for (int32_t i = 0; i < g_languagesDB.GetNumRecords(); ++i)
    count += Knows((uint32_t)g_languagesDB.GetRecordByIndex(i)->m_ID);
  lua_pushnumber(L, count);
  return 1;
}

int Script_GetLanguageByIndex(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetLanguageByIndex(index)");
  if (!ActivePlayer())
    return 0;
  int32_t index = ScriptArgInt(L, 1), count = 0;
  for (int32_t i = 0; i < g_languagesDB.GetNumRecords(); ++i) {
    const LanguagesRec* row = g_languagesDB.GetRecordByIndex(i);
    // Counts from 1 among the known languages, in the row order that GetNumLaguages counts: with
    // the third and seventh rows known, index 2 gives the seventh. An index of 0 or less matches
    // nothing.
    if (Knows((uint32_t)row->m_ID) && ++count == index) {
      lua_pushstring(L, Safe(row->m_Name.Get()));
      return 1;
    }
  }
  return 0;
}

int Script_GetDefaultLanguage(lua_State* L) {
  if (!ActivePlayer() || !s_hooks.DefaultLanguage)
    return 0;
  const char* name = LanguageName((uint32_t)s_hooks.DefaultLanguage());
  if (!name)
    return 0;
  lua_pushstring(L, name);
  return 1;
}

int Script_DoEmote(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: DoEmote(\"emote\"[, \"target\"])");
  const char*          token = lua_tostring(L, 1);
  const EmotesTextRec* emote = nullptr;
  // Runs from the last row to the first, so of two rows with the same name the later one wins.
  for (int32_t i = g_emotesTextDB.GetNumRecords() - 1; i >= 0 && !emote; --i) {
    const EmotesTextRec* row = g_emotesTextDB.GetRecordByIndex(i);
    if (!YStrCmpI(Safe(row->m_Name), token, (size_t)-1))
      emote = row;
  }
  if (!emote)
    return 0;
  // The current target is used unless a name that is not empty is given.
  uint64_t target = CGGameUI::GetTargetGUID();
  if (lua_isstring(L, 2) && *lua_tostring(L, 2))
    target = GameUIFindUnitByName(lua_tostring(L, 2), TYPEMASK_UNIT);
  if (ActivePlayer() && s_hooks.DoEmote)
    s_hooks.DoEmote(emote, target);
  return 0;
}

int Script_ChatFrameLog(lua_State* L) {
  // Without a number the function just reports whether logging is on.
  if (lua_isnumber(L, 1)) {
    s_logging = ScriptArgInt(L, 1) != 0;
    // An open log is closed whatever the new setting, so turning logging on twice reopens it and
    // does not leave a handle behind.
    if (s_log)
      YLogClose(s_log), s_log = 0;
    if (s_logging && YLogCreate(CHAT_LOG_FILE, 0, &s_log)) {
      ConsoleWrite("Chat logging enabled", 0);
    } else if (s_logging) {
      // Both are reset together, so the returned value tells the script that logging did not
      // start.
      s_log     = 0;
      s_logging = false;
      ConsoleWrite("Error creating chat log..logging disabled", 0);
    } else {
      ConsoleWrite("Chat logging disabled", 0);
    }
  }
  ScriptPushBool(L, s_logging);
  return 1;
}

const CHATSCRIPTROW s_chatFunctions[] = {
    {"SendChatMessage", Script_SendChatMessage},     {"GetNumLaguages", Script_GetNumLaguages},
    {"GetLanguageByIndex", Script_GetLanguageByIndex}, {"GetDefaultLanguage", Script_GetDefaultLanguage},
    {"DoEmote", Script_DoEmote},                     {"ChatFrameLog", Script_ChatFrameLog},
};

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
void CGChatFrame::SetHooks(const CHATFRAMEHOOKS* hooks) { s_hooks = hooks ? *hooks : CHATFRAMEHOOKS{}; }

void CGChatFrame::Initialize() {
  BuildWordLists();
  // A second call would otherwise add every pattern again.
  FreePatterns();
  CompilePatterns();
  CVar* filter = CVarLookup("profanityFilter");
  // The variable can only switch the filter off here; if it is missing or not 0, s_filter keeps
  // its value.
  if (filter && filter->m_intValue == 0)
    s_filter = false;
}

void CGChatFrame::Shutdown() {
  if (s_log)
    YLogClose(s_log), s_log = 0;
  s_wordLists.clear();
  FreePatterns();
  // Waiting lines and emotes are discarded, not shown.
  s_pending.clear();
  s_pendingEmotes.clear();
  ChatChannelsShutdown();
}

void CGChatFrame::OnLeaveWorld() { s_held = true; }

void CGChatFrame::OnEnterWorld() {
  // Cleared before the loop, so that an answer to a name asked for below delivers its line instead
  // of marking it ready again.
  s_held = false;
  for (auto it = s_pending.begin(); it != s_pending.end();) {
    // Lines still missing a name stay in the queue for NameArrived.
    if (!it->ready) {
      ++it;
      continue;
    }
    // The name may have left the cache since the line was marked, so the line goes back to waiting
    // and the name is asked for once more.
    it->ready = false;
    if (it->sender && !KnownName(it->sender)) {
      AskName(it->sender);
      ++it;
      continue;
    }
    PENDINGCHAT entry = std::move(*it);
    it                = s_pending.erase(it);
    PlayTalk(entry.sender, entry.type, entry.text.c_str(), false);
    AddChatMessage(entry.text.c_str(), entry.type, NameOf(entry.sender), entry.language, entry.channel, nullptr,
                   entry.tag);
  }
  for (auto it = s_pendingEmotes.begin(); it != s_pendingEmotes.end();) {
    if (!it->ready) {
      ++it;
      continue;
    }
    PENDINGTEXTEMOTE entry = std::move(*it);
    it                     = s_pendingEmotes.erase(it);
    BuildTextEmote(entry.sender, entry.emote, entry.target.c_str());
  }
}

void CGChatFrame::RegisterScriptFunctions() {
  // Two tables are registered, the one here and the channel functions; UnregisterScriptFunctions
  // walks the same two.
  for (const CHATSCRIPTROW& row : s_chatFunctions)
    FrameScript_RegisterFunction(row.name, row.function);
  for (const CHATSCRIPTROW& row : g_chatChannelFunctions)
    FrameScript_RegisterFunction(row.name, row.function);
}

void CGChatFrame::UnregisterScriptFunctions() {
  for (const CHATSCRIPTROW& row : s_chatFunctions)
    FrameScript_UnregisterFunction(row.name);
  for (const CHATSCRIPTROW& row : g_chatChannelFunctions)
    FrameScript_UnregisterFunction(row.name);
}

void CGChatFrame::SetFilter(int on) { s_filter = on != 0; }

// ---- lines ---------------------------------------------------------------------------------------
int CGChatFrame::OnChatMessage(uint32_t msgId, CDataStore* msg) {
  // 0 tells the caller that the message is none of these four.
  switch (msgId) {
    case CHAT_LINE_MESSAGE_ID:   return OnLine(msg);
    case CHAT_EMOTE_MESSAGE_ID:  return OnTextEmoteMessage(msg);
    case CHAT_NOTICE_MESSAGE_ID: return OnChannelNotice(msg);
    case CHAT_LIST_MESSAGE_ID:   return OnChannelList(msg);
    default:                     return 0;
  }
}

void CGChatFrame::AddChatMessage(const char* text, uint32_t chatType, const char* senderName, uint32_t languageId,
                                 const char* channelName, const char* secondName, const char* tag) {
  GameUITapCall("CGChatFrame::AddChatMessage(%u, \"%s\")", chatType, Safe(text));
  if (chatType >= NUM_CHAT_TYPES)
    return;
  // These types are shown as written, and neither the event nor the log names a language for them.
  if (chatType == CHATTYPE_EMOTE || chatType == CHATTYPE_SYSTEM || chatType == CHATTYPE_MONSTER_EMOTE)
    languageId = 0;
  // Holds the replacement text, since text points into it until the line is copied; it must not
  // move into the inner scope.
  std::string unknown;
  if (chatType == CHATTYPE_EMOTE && !*Safe(text))
    text = (unknown = Text("CHAT_EMOTE_UNKNOWN")).c_str();
  char line[CHAT_LINE_BYTES];
  if (languageId && *Safe(senderName)) {
    // Stays 0 without the hook, which garbles every word that has a list.
    uint32_t skill = 0;
    if (s_hooks.KnowsLanguage)
      s_hooks.KnowsLanguage(languageId, &skill);
    TranslateText(languageId, skill, Safe(text), line, sizeof line, 0);
  } else {
    YStrCopy(line, Safe(text), sizeof line);
  }
  char     channel[138] = {};
  // A channel with a number is shown as "2. Name"; with number 0 the name stands alone.
  uint32_t number       = *Safe(channelName) ? ChatChannelNumber(channelName) : 0;
  if (number)
    YStrPrintf(channel, sizeof channel, "%u. %s", number, channelName);
  else
    YStrCopy(channel, Safe(channelName), sizeof channel);
  // Runs after the translation, so it masks what will be displayed, and before the event and the
  // log, so both get the same text.
  if (s_filter)
    FilterText(line);
  SignalChatEvent(line, chatType, senderName, languageId, channel, secondName, tag);
  if (s_logging && s_log)
    WriteLog(line, chatType, senderName, languageId);
}

void CGChatFrame::SignalChatEvent(const char* text, uint32_t chatType, const char* senderName, uint32_t languageId,
                                  const char* channelText, const char* secondName, const char* tag) {
  if (chatType >= NUM_CHAT_TYPES)
    return;
  // Two ranges of event numbers: type 3 gives 217 + 3 = 220, and type 27 gives 338 + 2 = 340.
  uint32_t    event    = chatType < 25 ? CHAT_EVENT_FIRST + chatType : CHAT_EVENT_COMBAT + (chatType - 25);
  // Events reach the scripts only while the game interface has handed them its table.
  if (event >= FrameScript_GetNumScriptEvents())
    return;
  const char* language = LanguageName(languageId);
  // Six strings in a fixed order that script handlers rely on; missing ones go as "" so the places
  // do not shift.
  FrameScript_SignalEventArgs(event, "%s%s%s%s%s%s", Safe(text), Safe(senderName), Safe(language), Safe(channelText),
                              Safe(secondName), Safe(tag));
}

void CGChatFrame::TranslateText(uint32_t languageId, uint32_t comprehension, const char* text, char* buffer,
                                size_t size, int keepTags) {
  if (!size)
    return;
  buffer[0] = 0;
  // The remainder in AppendWord is at most 299, so from 300 on no word could be garbled and the
  // text is simply copied.
  if (!languageId || !ActivePlayer() || comprehension > 299) {
    YStrCopy(buffer, text, size);
    return;
  }
  OUTPUT    out{buffer, size};
  WORDLISTS words{languageId};
  for (const char* p = text; *p;) {
    // With keepTags, text from '<' to '>' is copied unchanged; a tag that is never closed runs to
    // the end of the text.
    if (keepTags && *p == '<') {
      while (*p && *p != '>')
        out.Put(*p++);
      if (*p)
        out.Put(*p++);
      continue;
    }
    if (!IsLetter(*p)) {
      out.Put(*p++);
      continue;
    }
    // A word is a run of letters, so "don't" is garbled as "don" and "t" with the apostrophe kept.
    const char* start = p;
    while (IsLetter(*p))
      ++p;
    // A word past 256 letters is garbled as its first 256.
    for (const char* w = start; w < p; w += MAX_WORD_CHARS) {
      // A run of 300 letters goes in pieces of 256 and 44, each hashed and replaced separately.
      size_t length = (size_t)(p - w) < MAX_WORD_CHARS ? (size_t)(p - w) : MAX_WORD_CHARS;
      AppendWord(out, words, comprehension, w, length);
    }
  }
  out.Finish();
}

void CGChatFrame::SignalLanguageListChanged() {
  // The same test as in SignalChatEvent: nothing is signalled before the event table reaches this
  // number.
  if (LANGUAGE_LIST_EVENT < FrameScript_GetNumScriptEvents())
    FrameScript_SignalEvent(LANGUAGE_LIST_EVENT);
}

// Counts the lines waiting for a name as well as those waiting for the world.
uint32_t CGChatFrame::PendingLineCount() { return (uint32_t)s_pending.size(); }
uint32_t CGChatFrame::PendingEmoteCount() { return (uint32_t)s_pendingEmotes.size(); }
int      CGChatFrame::IsHeld() { return s_held; }
