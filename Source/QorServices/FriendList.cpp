/*
 * Keeps the player's friends and ignores, and the last who results, and connects them to the
 * server, the console and the script functions. Requests go out as messages and leave the lists
 * unchanged; server replies come in through HandleMessage and change the entries, which are then
 * sorted and announced with a script event. Entries are held by GUID, and names come from the name
 * cache: a name not yet cached is recorded as a pending look-up, and OnName completes it, sorts
 * once the last pending one of its kind has arrived, and shows the message held back for it.
 * Initialize must run before replies can arrive, and Destroy undoes its registrations and cancels
 * open look-ups before the list is freed. The who state lives in file statics outside the list
 * object.
 */
#include "QorServices/FriendList.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML_Util.h"
#include "Net/NetClient/QDataStore.h"
#include "QorServices/ClientServices.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGChatFrame.h"
#include "YMem.h"
#include "YStr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

static_assert(sizeof(uintptr_t) >= 8, "a look-up's parameter packs a 32-bit generation above its kind and error");

namespace {

// ---- state ---------------------------------------------------------------------------------------
FriendList* s_list;
// Bumped by Destroy: a name-cache answer for a list that no longer exists carries an old value.
uint32_t    s_generation = 1;

// The first s_numWho entries are valid. s_totalWho is the match count the server reports and may
// be larger than what is stored.
WHORESULT   s_who[WHO_MAX_RESULTS];
uint32_t    s_numWho;
uint32_t    s_totalWho;
// Nonzero sends every who reply to the UI event; zero lets a reply of at most three results print
// to chat.
int         s_whoToUI;
// Sort keys by priority, the first being the strongest. Each key stands here exactly once, which
// SetDefaultWhoSort sets up and SortWho keeps by only moving entries.
WHOSORT     s_whoSort[WHO_NUM_SORT_KEYS];
bool        s_whoSortSet;

// Initialize and Destroy both walk this array, so an id added here is installed and cleared
// together. HandleMessage needs a branch for it as well.
const uint32_t s_handledIds[] = {SMSG_WHO, SMSG_WHOIS, SMSG_RWHOIS, SMSG_FRIEND_LIST, SMSG_FRIEND_STATUS,
                                 SMSG_IGNORE_LIST};

// ---- friend status results ----------------------------------------------------------------------------
enum LOOKUPKIND : uint32_t { LOOKUP_FRIEND = 1, LOOKUP_IGNORE = 2 };

// One row per status result. A row that is not named is shown at once and changes no list; a named
// one goes through LookUp and may have to wait for the name.
struct STATUSROW {
  uint32_t error;
  bool     named;   // the error takes the player's name, which the name cache gives
};

// Indexed by the result of 104; any other result shows ERR_FRIEND_ERROR.
const STATUSROW s_statusRows[] = {
  {ERR_FRIEND_DB_ERROR, false},  {ERR_FRIEND_LIST_FULL, false},     {ERR_FRIEND_ONLINE_S, true},
  {ERR_FRIEND_OFFLINE_S, true},  {ERR_FRIEND_NOT_FOUND, false},     {ERR_FRIEND_REMOVED_S, true},
  {ERR_FRIEND_ADDED_S, true},    {ERR_FRIEND_ADDED_S, true},        {ERR_FRIEND_ALREADY_S, true},
  {ERR_FRIEND_SELF, false},      {ERR_FRIEND_WRONG_FACTION, false}, {ERR_IGNORE_FULL, false},
  {ERR_IGNORE_SELF, false},      {ERR_IGNORE_NOT_FOUND, false},     {ERR_IGNORE_ALREADY_S, true},
  {ERR_IGNORE_ADDED_S, true},    {ERR_IGNORE_REMOVED_S, true},
};
// These values are indexes into s_statusRows, so the two must change together. For example, row 5
// is ERR_FRIEND_REMOVED_S and row 16 is ERR_IGNORE_REMOVED_S.
constexpr uint8_t FRIEND_ONLINE      = 2;
constexpr uint8_t FRIEND_OFFLINE     = 3;
constexpr uint8_t FRIEND_REMOVED     = 5;
constexpr uint8_t FRIEND_ADDED_ONLINE  = 6;
constexpr uint8_t FRIEND_ADDED_OFFLINE = 7;
constexpr uint8_t FRIEND_ALREADY     = 8;
constexpr uint8_t IGNORE_ALREADY     = 14;
constexpr uint8_t IGNORE_ADDED       = 15;
constexpr uint8_t IGNORE_REMOVED     = 16;

// ---- look-up parameters: generation, kind and deferred error in one pointer-sized value --------------
void* PackLookUp(uint32_t kind, uint32_t error) {
  // The error must fit in 16 bits or it would spill into the kind. With generation 1,
  // LOOKUP_IGNORE and error 0 the value is 0x0000000100020000. It doubles as the look-up's
  // identity, since OnName and CancelLookUps use it together with the GUID.
  return reinterpret_cast<void*>(((uintptr_t)s_generation << 32) | ((uintptr_t)kind << 16) | error);
}
uint32_t LookUpGeneration(void* param) { return (uint32_t)((uintptr_t)param >> 32); }
uint32_t LookUpKind(void* param)       { return (uint32_t)(((uintptr_t)param >> 16) & 0xFFFF); }
uint32_t LookUpError(void* param)      { return (uint32_t)((uintptr_t)param & 0xFFFF); }

// Entry point for the name cache's answers. The generation is checked as well as s_list, because a
// new list may exist by the time an answer for the old one arrives.
void NameArrived(uint32_t, const uint64_t* guid, void* param, bool found) {
  if (!s_list || !guid || LookUpGeneration(param) != s_generation)
    return;
  s_list->OnName(*guid, LookUpKind(param), LookUpError(param), found, param);
}

// Asks without a callback, so a name that is missing gives null and is not followed up. The text
// belongs to the cache; code here that keeps a friend's name duplicates it.
const char* CachedName(uint64_t guid) {
  NameCache* record = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
  return record ? record->m_name : nullptr;
}

// ---- texts -----------------------------------------------------------------------------------------------
// A localised text copied out of the script state (its own text lasts only until the next call).
void CopyText(const char* key, char* buffer, size_t size) {
  YStrCopy(buffer, FrameScript_GetText(key, -1, 0), size);
}

// The text shown for anything without a name, with the plain word as a fallback when the localised
// string is empty. It must stay free of a destructor, because script functions keep one alive
// across Lua calls.
struct UNKNOWNTEXT {
  char text[64];
  UNKNOWNTEXT() {
    CopyText("UNKNOWN", text, sizeof text);
    if (!text[0])
      YStrCopy(text, "UNKNOWN", sizeof text);
  }
};

// Reduces the result to -1, 0 or 1, so CompareWho can negate it for a descending key without
// overflow.
int CompareI(const char* a, const char* b) {
  int c = YStrCmpI(a, b, YSTR_NOBOUND);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Turns a missing localised string into "", so callers can search and compare it. The name
// functions below keep null for a missing record, which callers replace with the unknown text or
// treat as not comparable.
const char* Text(const DBLOCSTRING& s) {
  const char* text = s.Get();
  return text ? text : "";
}

const char* RaceName(uint32_t id) {
  const ChrRacesRec* r = g_chrRacesDB.GetRecord((int32_t)id);
  return r ? Text(r->m_Name) : nullptr;
}

const char* ClassName(uint32_t id) {
  const ChrClassesRec* r = g_chrClassesDB.GetRecord((int32_t)id);
  return r ? Text(r->m_Name) : nullptr;
}

const char* AreaName(uint32_t id) {
  const AreaTableRec* r = g_areaTableDB.GetRecord((int32_t)id);
  return r ? Text(r->m_AreaName) : nullptr;
}

// A sub-area shows the name of its parent, found through the parent's packed area number.
const char* FriendAreaName(uint32_t id) {
  const AreaTableRec* r = g_areaTableDB.GetRecord((int32_t)id);
  if (!r)
    return nullptr;
  // Zero marks a top-level area, which shows its own name.
  if (!r->m_ParentAreaNumber)
    return Text(r->m_AreaName);
  // The parent is matched by m_AreaNumber and not by record id, so it takes a scan of the table
  // instead of a GetRecord call.
  for (int32_t i = 0; i < g_areaTableDB.GetNumRecords(); ++i) {
    const AreaTableRec* parent = g_areaTableDB.GetRecordByIndex(i);
    if (parent->m_AreaNumber == r->m_ParentAreaNumber)
      return Text(parent->m_AreaName);
  }
  // With no parent record in the table, the sub-area's own name is the fallback.
  return Text(r->m_AreaName);
}

// ---- sending ----------------------------------------------------------------------------------------------
void SendEmpty(uint32_t id) {
  QDataStore msg;
  msg.Put(id);
  msg.Finalize();
  ClientServices::Send(&msg);
}

void SendName(uint32_t id, const char* name) {
  QDataStore msg;
  msg.Put(id);
  // Console handlers may pass null arguments, which are sent as an empty string.
  msg.Put(name ? name : "");
  msg.Finalize();
  ClientServices::Send(&msg);
}

void SendGuid(uint32_t id, uint64_t guid) {
  QDataStore msg;
  msg.Put(id);
  msg.Put(guid);
  msg.Finalize();
  ClientServices::Send(&msg);
}

// ---- who filter ----------------------------------------------------------------------------------------------
bool IsSpace(char c) { return isspace((unsigned char)c) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Removes one surrounding pair in place. "Foo Bar" with its quotes is 9 characters; the 7 inner
// ones move to the front and word[7] becomes the terminator. The opening and closing quote need
// not be the same character, and a lone quote is left as it is.
void StripQuotes(char* word) {
  size_t length = strlen(word);
  if (length < 2 || !IsQuote(word[0]) || !IsQuote(word[length - 1]))
    return;
  memmove(word, word + 1, length - 2);
  word[length - 2] = 0;
}

// A number of decimal digits, held at 0xFFFFFFFF; *end is set behind the digits.
uint32_t ParseNumber(const char* text, const char** end) {
  uint64_t value = 0;
  while (IsDigit(*text)) {
    // Clamping at every digit keeps value * 10 + 9 far below the 64-bit limit, however many digits
    // follow.
    value = std::min<uint64_t>(value * 10 + (uint64_t)(*text - '0'), 0xFFFFFFFFu);
    ++text;
  }
  *end = text;
  return (uint32_t)value;
}

// The tag prefixes come from localised strings, so they are read anew for each filter that
// ParseWho handles.
struct WHOTAGS {
  char name[64], guild[64], zone[64], race[64], cls[64];
  WHOTAGS() {
    CopyText("WHO_TAG_NAME", name, sizeof name);
    CopyText("WHO_TAG_GUILD", guild, sizeof guild);
    CopyText("WHO_TAG_ZONE", zone, sizeof zone);
    CopyText("WHO_TAG_RACE", race, sizeof race);
    CopyText("WHO_TAG_CLASS", cls, sizeof cls);
  }
};

// The rest of word behind tag, or null when word does not start with it. A tag without text
// (its string not loaded) matches nothing.
char* TagRest(char* word, const char* tag) {
  size_t length = strlen(tag);
  // The length test makes sure that word + length still lies inside the word. If a tag's text were
  // z-, the word z-"Foo Bar" would yield Foo Bar, because the quotes behind the tag are stripped
  // too.
  if (!length || YStrCmpI(word, tag, length) != 0 || strlen(word) < length)
    return nullptr;
  StripQuotes(word + length);
  return word + length;
}

// The flags remember that a tag was used even if it matched nothing, so that such a filter finds
// no one instead of everyone.
struct WHOPARSE {
  WHOREQUEST* request;
  bool        zoneTag;
  bool        raceTag;
  bool        classTag;
};

// Adds each top-level area whose name contains part, ignoring case, until WHO_MAX_ZONES is
// reached. Several zone tags add to the same array.
void AddZones(WHOPARSE* p, const char* part) {
  p->zoneTag = true;
  WHOREQUEST* r = p->request;
  for (int32_t i = 0; i < g_areaTableDB.GetNumRecords() && r->numZones < WHO_MAX_ZONES; ++i) {
    const AreaTableRec* area = g_areaTableDB.GetRecordByIndex(i);
    if (!area->m_ParentAreaNumber && YStrStrI(Text(area->m_AreaName), part))
      r->zones[r->numZones++] = (uint32_t)area->m_ID;
  }
}

template <class T>
void AddMaskBits(const QorClientDB<T>& table, bool* tagSeen, uint32_t* mask, const char* part) {
  // The mask starts with all bits set, meaning no restriction. The first tag clears it and later
  // tags only add bits, so two race tags accept either race, and a tag that matches no record
  // leaves 0.
  if (!*tagSeen) {
    *tagSeen = true;
    *mask    = 0;
  }
  for (int32_t i = 0; i < table.GetNumRecords(); ++i) {
    const T* record = table.GetRecordByIndex(i);
    // The bit number is the record id: id 4 sets 0x10. The & 31 keeps the shift within 32 bits, as
    // a larger shift would be undefined.
    if (YStrStrI(Text(record->m_Name), part))
      *mask |= 1u << (record->m_ID & 31);
  }
}

// Reads a level range and reports whether the word was one. 10 gives 10 to 10, 10- gives 10 to
// 100, 10-20 gives 10 to 20, and -20 changes only the maximum. Characters behind the number are
// ignored, so a word that starts with a digit never becomes a search word.
bool ParseLevels(WHOREQUEST* r, const char* word) {
  const char* end = word;
  if (IsDigit(word[0])) {
    r->minLevel = r->maxLevel = ParseNumber(word, &end);
    if (*end == '-') {
      r->maxLevel = 100;
      if (IsDigit(end[1]))
        r->maxLevel = ParseNumber(end + 1, &end);
    }
    return true;
  }
  if (word[0] == '-' && IsDigit(word[1])) {
    r->maxLevel = ParseNumber(word + 1, &end);
    return true;
  }
  return false;
}

// Sorts one word of the filter into the request. Tags are tried first, then levels, and what is
// left becomes a search word. A repeated name or guild tag replaces the earlier one. It adds at
// most one search word and does not check for room itself: ParseWho's loop condition guarantees a
// free slot.
void ApplyWord(WHOPARSE* p, const WHOTAGS& tags, char* word) {
  WHOREQUEST* r = p->request;
  StripQuotes(word);
  if (char* rest = TagRest(word, tags.name))
    YStrCopy(r->name, rest, sizeof r->name);
  else if (char* rest = TagRest(word, tags.guild))
    YStrCopy(r->guild, rest, sizeof r->guild);
  else if (char* rest = TagRest(word, tags.zone))
    AddZones(p, rest);
  else if (char* rest = TagRest(word, tags.race))
    AddMaskBits(g_chrRacesDB, &p->raceTag, &r->raceMask, rest);
  else if (char* rest = TagRest(word, tags.cls))
    AddMaskBits(g_chrClassesDB, &p->classTag, &r->classMask, rest);
  else if (!ParseLevels(r, word))
    YStrCopy(r->words[r->numWords++], word, sizeof r->words[0]);
}

// ---- who results ---------------------------------------------------------------------------------------------
int CompareWhoKey(const WHORESULT& a, const WHORESULT& b, uint32_t key) {
  const char* na = nullptr;
  const char* nb = nullptr;
  switch (key) {
    case WHOSORT_ZONE:  na = AreaName(a.zone), nb = AreaName(b.zone); break;
    case WHOSORT_CLASS: na = ClassName(a.classId), nb = ClassName(b.classId); break;
    case WHOSORT_RACE:  na = RaceName(a.raceId), nb = RaceName(b.raceId); break;
    case WHOSORT_LEVEL: return a.level < b.level ? -1 : a.level > b.level ? 1 : 0;
    case WHOSORT_GROUP: return a.group > b.group ? -1 : a.group < b.group ? 1 : 0;
    case WHOSORT_NAME:  return CompareI(a.name, b.name);
    case WHOSORT_GUILD: return CompareI(a.guild, b.guild);
    default:            return 0;
  }
  // When either record is missing the key counts as equal, and the next key in s_whoSort decides.
  return na && nb ? CompareI(na, nb) : 0;
}

// The first key that tells the two apart decides, so the keys behind it only break ties. Results
// equal in all keys keep their order, since the sort is stable.
int CompareWho(const WHORESULT& a, const WHORESULT& b) {
  for (const WHOSORT& s : s_whoSort) {
    int c = CompareWhoKey(a, b, s.key);
    if (c)
      return s.descending ? -c : c;
  }
  return 0;
}

// Insertion sort: stable, and sound whatever the comparison (a key skipped for a missing record
// need not order consistently).
template <class T, class LESS>
void InsertionSort(T* items, size_t count, LESS less) {
  for (size_t i = 1; i < count; ++i) {
    T item = items[i];
    size_t j = i;
    // less must be false for equal items: the shift then stops at an equal neighbour and leaves it
    // in front, which is what makes the sort stable.
    for (; j > 0 && less(item, items[j - 1]); --j)
      items[j] = items[j - 1];
    items[j] = item;
  }
}

void SortWhoResults() {
  InsertionSort(s_who, s_numWho, [](const WHORESULT& a, const WHORESULT& b) { return CompareWho(a, b) < 0; });
}

void SetDefaultWhoSort() {
  // Runs once. Later calls must not reset an order that SortWho has already changed.
  if (s_whoSortSet)
    return;
  // The keys are taken to be the numbers 0 to WHO_NUM_SORT_KEYS - 1, first as the strongest and
  // all ascending.
  for (uint32_t i = 0; i < WHO_NUM_SORT_KEYS; ++i)
    s_whoSort[i] = {i, 0};
  s_whoSortSet = true;
}

void PrintWhoLine(const WHORESULT& w, const UNKNOWNTEXT& unknown) {
  const char* race = RaceName(w.raceId);
  const char* cls  = ClassName(w.classId);
  const char* zone = AreaName(w.zone);
  char        format[256];
  char        line[512];
  race = race ? race : unknown.text;
  cls  = cls ? cls : unknown.text;
  zone = zone ? zone : unknown.text;
  if (w.guild[0]) {
    CopyText("WHO_LIST_GUILD_FORMAT", format, sizeof format);
    // The type string names the arguments in order, here name, level, race, class, guild and zone.
    // The format is localised text, so the type string and the arguments must be changed together.
    YStrPrintfChecked(line, sizeof line, format, "sdssss", w.name, (int)w.level, race, cls, w.guild, zone);
  } else {
    CopyText("WHO_LIST_FORMAT", format, sizeof format);
    YStrPrintfChecked(line, sizeof line, format, "sdsss", w.name, (int)w.level, race, cls, zone);
  }
  CGChatFrame::AddChatMessage(line, CHAT_TYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
}

void PrintWhoCount(uint32_t count) {
  char format[256];
  char line[256];
  // The count is passed along for the choice of text and is held at the largest int, as the
  // parameter is signed. If that gives no text, the string is asked for again without a count.
  YStrCopy(format, FrameScript_GetText("WHO_NUM_RESULTS", (int)std::min<uint32_t>(count, 0x7FFFFFFF), 0),
           sizeof format);
  if (!format[0])
    CopyText("WHO_NUM_RESULTS", format, sizeof format);
  YStrPrintfChecked(line, sizeof line, format, "d", (int)count);
  CGChatFrame::AddChatMessage(line, CHAT_TYPE_SYSTEM, nullptr, 0, nullptr, nullptr, nullptr);
}

// Clears the result first, then reads the fields in message order. The validity test at the end
// covers all the reads before it, so w is only usable when this returns true.
bool ReadWhoResult(CDataStore* msg, WHORESULT* w) {
  memset(w, 0, sizeof *w);
  msg->GetString(w->name, sizeof w->name);
  msg->GetString(w->guild, sizeof w->guild);
  msg->Get(w->level).Get(w->classId).Get(w->raceId).Get(w->zone).Get(w->group);
  return msg->IsValid();
}

// Replaces the stored results with the reply. A reply goes to chat only when s_whoToUI is off and
// count is at most 3: with 0 results just the count line appears, with 4 the UI event is signalled
// instead.
void HandleWho(CDataStore* msg) {
  uint32_t count = 0;
  uint32_t total = 0;
  msg->Get(count).Get(total);
  if (!msg->IsValid())
    return;
  bool        toChat = !s_whoToUI && count <= 3;
  UNKNOWNTEXT unknown;
  s_numWho   = 0;
  s_totalWho = total;
  // Each result takes at least 22 bytes, so a read error ends a count the message cannot hold.
  for (uint32_t i = 0; i < count; ++i) {
    WHORESULT w;
    if (!ReadWhoResult(msg, &w))
      return;
    // Results beyond the array are still read but not kept, while s_totalWho keeps the server's
    // figure.
    if (s_numWho < WHO_MAX_RESULTS)
      s_who[s_numWho++] = w;
    // Lines are printed while reading, so chat shows the server's order and not the sort order.
    if (toChat)
      PrintWhoLine(w, unknown);
  }
  SortWhoResults();
  if (toChat)
    PrintWhoCount(count);
  else
    FrameScript_SignalEvent(EVENT_WHO_LIST_UPDATE);
}

// ---- account look-ups ------------------------------------------------------------------------------------------
void HandleWhoIs(CDataStore* msg) {
  char text[WHOIS_TEXT_BYTES];
  msg->GetString(text, sizeof text);
  if (msg->IsValid())
    ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
}

// Prints the accounts found, each with its characters. A negative account count means the look-up
// failed and 0 means nothing was found. Validity is tested after each group of reads, so counts
// larger than the message holds end the loops early.
void HandleRWhoIs(CDataStore* msg) {
  int32_t accounts = 0;
  msg->Get(accounts);
  if (!msg->IsValid())
    return;
  if (accounts < 0) {
    ConsolePrintf("RWhoIs failed\n", CONSOLE_COLOR_ERROR);
    return;
  }
  if (accounts == 0) {
    ConsolePrintf("Not found\n", CONSOLE_COLOR_WARNING);
    return;
  }
  for (int32_t a = 0; a < accounts; ++a) {
    char     name[WHOIS_TEXT_BYTES];
    uint32_t characters = 0;
    uint32_t highlighted = 0;
    msg->GetString(name, sizeof name);
    msg->Get(characters).Get(highlighted);
    if (!msg->IsValid())
      return;
    ConsolePrintf("Account: %s\n", CONSOLE_COLOR_DEFAULT, name);
    for (uint32_t c = 0; c < characters; ++c) {
      msg->GetString(name, sizeof name);
      if (!msg->IsValid())
        return;
      // highlighted is a 0-based index into this account's characters; a value of characters or
      // more highlights none.
      ConsolePrintf("  %s\n", c == highlighted ? CONSOLE_COLOR_WARNING : CONSOLE_COLOR_DEFAULT, name);
    }
  }
}

// ---- console commands --------------------------------------------------------------------------------------------
int FriendsCommand(const char*, const char*) {
  SendEmpty(CMSG_FRIEND_LIST);
  return 1;
}

int AddFriendCommand(const char*, const char* arguments) {
  SendName(CMSG_ADD_FRIEND, arguments);
  return 1;
}

// Declared ahead because the console command needs it; the script function RemoveFriend uses it
// too.
void RemoveFriendByName(const char* name);

int RemoveFriendCommand(const char*, const char* arguments) {
  RemoveFriendByName(arguments ? arguments : "");
  return 1;
}

int WhoIsCommand(const char*, const char* arguments) {
  SendName(CMSG_WHOIS, arguments);
  return 1;
}

int RWhoIsCommand(const char*, const char* arguments) {
  SendName(CMSG_RWHOIS, arguments);
  return 1;
}

struct COMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
  const char*        help;
};

const COMMAND s_commands[] = {
  {"friends", FriendsCommand, CATEGORY_GAME, nullptr},
  {"addfriend", AddFriendCommand, CATEGORY_GAME, nullptr},
  {"removefriend", RemoveFriendCommand, CATEGORY_GAME, nullptr},
  {"whois", WhoIsCommand, CATEGORY_DEBUG, "Ask the server to do an account/real name lookup on a character name"},
  {"rwhois", RWhoIsCommand, CATEGORY_DEBUG, "Ask the server to do an reverse lookup on an account's real name"},
};

// ---- list helpers for the script functions -------------------------------------------------------------------------
void RemoveFriendByName(const char* name) {
  // Only entries whose name has arrived can be matched. The local entry stays until the server's
  // status reply removes it. With no list or no match the not-found error is shown.
  FriendList* list = s_list;
  for (size_t i = 0; list && i < FRIENDLIST_MAX_FRIENDS; ++i) {
    const FRIEND& f = list->Friend(i);
    if (f.guid && f.name && !YStrCmpI(f.name, name, YSTR_NOBOUND)) {
      SendGuid(CMSG_DEL_FRIEND, f.guid);
      return;
    }
  }
  CGGameUI::DisplayError(ERR_FRIEND_NOT_FOUND);
}

// The listed ignore whose cached name is name, 0 when none.
uint64_t IgnoreByName(const char* name) {
  // An ignore entry holds only a GUID, so its name is taken from the cache each time. An entry
  // whose name is not cached cannot be found here.
  FriendList* list = s_list;
  for (size_t i = 0; list && i < FRIENDLIST_MAX_IGNORES; ++i) {
    uint64_t    guid   = list->Ignore(i);
    const char* cached = guid ? CachedName(guid) : nullptr;
    if (cached && !YStrCmpI(cached, name, YSTR_NOBOUND))
      return guid;
  }
  return 0;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------------------------------
FriendList::FriendList()
  : m_friends(), m_pendingFriendNames(0), m_selectedFriend(0), m_ignore(), m_pendingIgnoreNames(0),
    m_selectedIgnore(0) {}

// Frees only the entries' names. Open look-ups must be cancelled before, as Destroy does, since
// their callbacks would otherwise stay registered.
FriendList::~FriendList() { ClearFriends(); }

// Safe to repeat: with a list present nothing is registered a second time. The who sort order is
// prepared first, because a reply sorts by it.
void FriendList::Initialize() {
  SetDefaultWhoSort();
  if (s_list)
    return;
  s_list = new FriendList;
  for (uint32_t id : s_handledIds)
    ClientServices::SetMessageHandler(id, HandleMessage, s_list);
  for (const COMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, c.help);
}

void FriendList::Destroy() {
  if (!s_list)
    return;
  for (uint32_t id : s_handledIds)
    ClientServices::ClearMessageHandler(id);
  for (const COMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  FriendList* list = s_list;
  // The pointer is cleared and the generation raised before the look-ups are cancelled, so
  // NameArrived rejects an answer that comes during or after the teardown instead of reaching a
  // dying list.
  s_list = nullptr;
  ++s_generation;
  list->CancelLookUps();
  delete list;
}

FriendList* FriendList::Get() { return s_list; }

// The test for 0 is needed because free slots hold 0, and FindIgnore(0) would report the first
// free slot as a match.
bool FriendList::IsIgnored(uint64_t guid) { return guid && s_list && s_list->FindIgnore(guid) >= 0; }

// Counts up to the first free entry, so it is right only while used entries stand together at the
// front. SortFriends restores that after a removal has left a gap.
uint32_t FriendList::NumFriends() const {
  uint32_t n = 0;
  while (n < FRIENDLIST_MAX_FRIENDS && m_friends[n].guid)
    ++n;
  return n;
}

uint32_t FriendList::NumIgnores() const {
  uint32_t n = 0;
  while (n < FRIENDLIST_MAX_IGNORES && m_ignore[n])
    ++n;
  return n;
}

// ---- entries -----------------------------------------------------------------------------------------------------------
void FriendList::ClearFriends() {
  for (FRIEND& f : m_friends) {
    // Each entry owns its name, so it is freed before the entry is reset to an empty one with GUID
    // 0.
    if (f.name)
      YMEMFREE(f.name);
    f = FRIEND();
  }
}

// Returns the first match. Called with 0 it finds the first free entry, which AddFriend relies on.
FRIEND* FriendList::FindFriend(uint64_t guid) {
  for (FRIEND& f : m_friends)
    if (f.guid == guid)
      return &f;
  return nullptr;
}

// Returns the existing entry or takes a free one, so a GUID is not listed twice. Null means the
// list is full. A new entry has no name yet and counts as offline until the caller fills it in.
FRIEND* FriendList::AddFriend(uint64_t guid) {
  if (FRIEND* f = FindFriend(guid))
    return f;
  FRIEND* f = FindFriend(0);
  if (f)
    f->guid = guid;
  return f;
}

// Leaves a gap where the entry was; the sort that follows a status message closes it.
void FriendList::RemoveFriend(uint64_t guid) {
  FRIEND* f = FindFriend(guid);
  if (!f)
    return;
  if (f->name)
    YMEMFREE(f->name);
  *f = FRIEND();
}

// The slot of guid, or -1. As with friends, 0 finds the first free slot.
int FriendList::FindIgnore(uint64_t guid) const {
  for (size_t i = 0; i < FRIENDLIST_MAX_IGNORES; ++i)
    if (m_ignore[i] == guid)
      return (int)i;
  return -1;
}

// A GUID already listed changes nothing, and one that finds no free slot is dropped without a
// message.
void FriendList::AddIgnore(uint64_t guid) {
  if (FindIgnore(guid) >= 0)
    return;
  int slot = FindIgnore(0);
  if (slot >= 0)
    m_ignore[slot] = guid;
}

void FriendList::RemoveIgnore(uint64_t guid) {
  int slot = FindIgnore(guid);
  if (slot >= 0)
    m_ignore[slot] = 0;
}

void FriendList::SetFriendName(uint64_t guid, const char* name) {
  FRIEND* f = FindFriend(guid);
  if (!f)
    return;
  // The old name is freed before the new one is copied, so name must not point at the entry's own
  // text.
  if (f->name)
    YMEMFREE(f->name);
  f->name = YStrDup(name, __FILE__, __LINE__);
}

// ---- names ---------------------------------------------------------------------------------------------------------------
const char* FriendList::LookUp(uint64_t guid, uint32_t kind, uint32_t error) {
  void*       param  = PackLookUp(kind, error);
  NameCache*  record = g_nameCache.GetRecord(guid, &guid, NameArrived, param);
  if (record)
    return record->m_name;
  m_lookUps.push_back({guid, param});
  (kind == LOOKUP_FRIEND ? m_pendingFriendNames : m_pendingIgnoreNames)++;
  return nullptr;
}

void FriendList::OnName(uint64_t guid, uint32_t kind, uint32_t error, bool found, void* param) {
  // GUID and parameter together identify the look-up. An answer without a recorded entry is
  // ignored, so the pending counters drop only for look-ups that raised them.
  auto it = std::find_if(m_lookUps.begin(), m_lookUps.end(),
                         [&](const LOOKUP& l) { return l.guid == guid && l.param == param; });
  if (it == m_lookUps.end())
    return;
  m_lookUps.erase(it);
  const char* name = found ? CachedName(guid) : nullptr;
  if (kind == LOOKUP_FRIEND) {
    UNKNOWNTEXT unknown;
    // A friend without a name still gets the unknown text, so the entry is shown and takes part in
    // the sort. If the friend was removed meanwhile, SetFriendName finds no entry and does
    // nothing.
    SetFriendName(guid, name ? name : unknown.text);
  } else if (!name && FindIgnore(guid) >= 0) {
    // An ignored GUID for which no name was found is taken off the server's list. The local slot
    // is cleared when the status reply arrives.
    SendGuid(CMSG_DEL_IGNORE, guid);
  }
  int32_t& pending = kind == LOOKUP_FRIEND ? m_pendingFriendNames : m_pendingIgnoreNames;
  // Sorting waits for the last pending name of this kind, so loading a list with ten unknown names
  // causes one sort and one event, not ten.
  if (pending > 0 && --pending == 0)
    kind == LOOKUP_FRIEND ? SortFriends() : SortIgnores();
  // Look-ups made while loading a list carry error 0 and finish silently; those from a status
  // message carry the text that was waiting for the name.
  if (!error)
    return;
  if (name)
    CGGameUI::DisplayError(error, name);
  else
    CGGameUI::DisplayError(ERR_FRIEND_ERROR);
}

void FriendList::CancelLookUps() {
  for (const LOOKUP& l : m_lookUps)
    g_nameCache.CancelCallback(l.guid, NameArrived, l.param);
  m_lookUps.clear();
}

// ---- sorting ---------------------------------------------------------------------------------------------------------------
void FriendList::SortFriends() {
  // Order: used entries before free ones, online before offline, named before unnamed, then by
  // name without regard to case. The entries are moved whole, so each name pointer travels with
  // its GUID. Script indexes follow this order, so the event tells the UI to read the list again.
  InsertionSort(m_friends, FRIENDLIST_MAX_FRIENDS, [](const FRIEND& a, const FRIEND& b) {
    if (!a.guid != !b.guid)
      return a.guid != 0;
    if (a.online != b.online)
      return a.online > b.online;
    if (!a.name != !b.name)
      return a.name != nullptr;
    return a.name && CompareI(a.name, b.name) < 0;
  });
  FrameScript_SignalEvent(EVENT_FRIENDLIST_UPDATE);
}

void FriendList::SortIgnores() {
  // Used slots first, then those with a cached name in name order, then those without one. Packing
  // the zeros at the end is what NumIgnores depends on.
  InsertionSort(m_ignore, FRIENDLIST_MAX_IGNORES, [](uint64_t a, uint64_t b) {
    if (!a != !b)
      return a != 0;
    const char* na = a ? CachedName(a) : nullptr;
    const char* nb = b ? CachedName(b) : nullptr;
    if (!na != !nb)
      return na != nullptr;
    return na && CompareI(na, nb) < 0;
  });
  FrameScript_SignalEvent(EVENT_IGNORELIST_UPDATE);
}

// ---- messages -----------------------------------------------------------------------------------------------------------------
int FriendList::HandleMessage(void*, uint32_t msgId, uint32_t, CDataStore* msg) {
  switch (msgId) {
    case SMSG_WHO:    HandleWho(msg); return 1;
    case SMSG_WHOIS:  HandleWhoIs(msg); return 1;
    case SMSG_RWHOIS: HandleRWhoIs(msg); return 1;
    default:          break;
  }
  if (!s_list)
    return 0;
  if (msgId == SMSG_FRIEND_LIST)
    s_list->HandleFriendList(msg);
  else if (msgId == SMSG_FRIEND_STATUS)
    s_list->HandleFriendStatus(msg);
  else if (msgId == SMSG_IGNORE_LIST)
    s_list->HandleIgnoreList(msg);
  return 1;
}

// Replaces the whole friend list. Look-ups from an earlier list stay open; their answers update
// entries by GUID, so they do no harm to the new order.
void FriendList::HandleFriendList(CDataStore* msg) {
  ClearFriends();
  uint8_t count = 0;
  msg->Get(count);
  size_t stored = 0;
  for (uint32_t i = 0; i < count && i < FRIENDLIST_MAX_FRIENDS; ++i) {
    FRIEND f = FRIEND();
    msg->Get(f.guid).Get(f.online);
    // Area, level and class are in the message only for a friend who is online; reading them for
    // others would shift all the entries behind.
    if (f.online)
      msg->Get(f.area).Get(f.level).Get(f.classId);
    if (!msg->IsValid())
      break;
    // An entry with GUID 0 would read as free, so it is skipped and the stored ones stay packed.
    if (f.guid)
      m_friends[stored++] = f;
  }
  // Names are fetched after the message has been read in full. Known ones are duplicated here; the
  // others are filled in by OnName.
  for (size_t i = 0; i < stored; ++i)
    if (const char* name = LookUp(m_friends[i].guid, LOOKUP_FRIEND, 0))
      m_friends[i].name = YStrDup(name, __FILE__, __LINE__);
  // With names still pending, the sort and its event are left to OnName.
  if (!m_pendingFriendNames)
    SortFriends();
}

void FriendList::HandleIgnoreList(CDataStore* msg) {
  memset(m_ignore, 0, sizeof m_ignore);
  uint8_t count = 0;
  msg->Get(count);
  // The server may send more than the list holds: the rest is read and dropped.
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t guid = 0;
    msg->Get(guid);
    if (!msg->IsValid())
      break;
    if (guid)
      AddIgnore(guid);
  }
  // The returned names are not needed: SortIgnores reads the cache. The call is made so that
  // missing names are fetched before the list is sorted.
  for (uint64_t guid : m_ignore)
    if (guid)
      LookUp(guid, LOOKUP_IGNORE, 0);
  if (!m_pendingIgnoreNames)
    SortIgnores();
}

// Applies one change reported by the server and shows its message. The checks come first: a bad
// read, an unknown result, a result without a name and GUID 0 all return before a list is touched.
void FriendList::HandleFriendStatus(CDataStore* msg) {
  uint8_t  result = 0;
  uint64_t guid   = 0;
  uint32_t area = 0, level = 0, classId = 0;
  msg->Get(result).Get(guid);
  // Only these two results are followed by area, level and class.
  if (result == FRIEND_ONLINE || result == FRIEND_ADDED_ONLINE)
    msg->Get(area).Get(level).Get(classId);
  if (!msg->IsValid())
    return;
  if (result >= sizeof s_statusRows / sizeof s_statusRows[0]) {
    CGGameUI::DisplayError(ERR_FRIEND_ERROR);
    return;
  }
  const STATUSROW& row = s_statusRows[result];
  if (!row.named) {
    CGGameUI::DisplayError(row.error);
    return;
  }
  // GUID 0 marks a free entry and the name cache never answers for it.
  if (!guid) {
    CGGameUI::DisplayError(ERR_FRIEND_ERROR);
    return;
  }
  FRIEND* f = nullptr;
  switch (result) {
    case FRIEND_ONLINE:        f = FindFriend(guid); break;
    case FRIEND_OFFLINE:       f = FindFriend(guid); break;
    case FRIEND_REMOVED:       RemoveFriend(guid); break;
    case FRIEND_ADDED_ONLINE:
    case FRIEND_ADDED_OFFLINE:
    // A friend the server already lists but who is missing here is added, so the local list
    // catches up. The online state is left as it is.
    case FRIEND_ALREADY:       f = AddFriend(guid); break;
    case IGNORE_ADDED:         AddIgnore(guid); break;
    case IGNORE_REMOVED:       RemoveIgnore(guid); break;
    default:                   break;
  }
  if (f && (result == FRIEND_ONLINE || result == FRIEND_ADDED_ONLINE)) {
    f->area = area, f->level = level, f->classId = classId, f->online = 1;
  } else if (f && (result == FRIEND_OFFLINE || result == FRIEND_ADDED_OFFLINE)) {
    f->online = 0;
  }
  // Named results from 14 up concern ignores. Results 11 to 13 do too, but they are not named and
  // have returned above.
  bool        ignore = result >= IGNORE_ALREADY;
  const char* name   = LookUp(guid, ignore ? LOOKUP_IGNORE : LOOKUP_FRIEND, row.error);
  // The name is not cached yet: the list is already changed, and OnName will do the sorting and
  // show row.error.
  if (!name)
    return;
  // f is null for ignores and for a removed friend, whose name is needed only for the message.
  if (f && !f->name)
    SetFriendName(guid, name);
  // A name known at once re-sorts now, with any name still pending sorting last.
  ignore ? SortIgnores() : SortFriends();
  CGGameUI::DisplayError(row.error, name);
}

// ---- who -------------------------------------------------------------------------------------------------------------------------
void FriendList::ParseWho(const char* filter, WHOREQUEST* request) {
  memset(request, 0, sizeof *request);
  request->maxLevel  = 100;
  request->raceMask  = 0xFFFFFFFF;
  request->classMask = 0xFFFFFFFF;
  // The filter's first 127 characters, one space and the terminator.
  char text[WHO_FILTER_CHARS + 2];
  YStrCopy(text, filter ? filter : "", WHO_FILTER_CHARS + 1);
  // The added space ends the last word like the others. The copy stops short of the array's end,
  // so both the space and the terminator fit.
  size_t length = strlen(text);
  text[length]     = ' ';
  text[length + 1] = 0;

  WHOTAGS     tags;
  WHOPARSE    parse = {request, false, false, false};
  const char* p     = text;
  while (IsSpace(*p))
    ++p;
  // Ends with the filter's end or when the search words are full; tags behind that point are not
  // read either.
  while (*p && request->numWords < WHO_MAX_WORDS) {
    char   word[WHO_WORD_CHARS + 1];
    size_t chars  = 0;
    bool   quoted = false;
    // Spaces inside quotes belong to the word. Either quote character opens or closes, and an open
    // quote runs to the end of the text.
    for (; *p && (quoted || !IsSpace(*p)); ++p) {
      if (IsQuote(*p))
        quoted = !quoted;
      // A word that is too long is cut, but its remaining characters are still skipped, so they do
      // not turn into a second word.
      if (chars < WHO_WORD_CHARS)
        word[chars++] = *p;
    }
    word[chars] = 0;
    while (IsSpace(*p))
      ++p;
    if (chars)
      ApplyWord(&parse, tags, word);
  }
  if (parse.zoneTag && !request->numZones)
    request->numZones = 1;   // zones[0] is 0: a zone that matches nothing
}

// Writes the parsed request in the field order of the message. Each count stands before its array,
// so that the reader knows how many zones or words follow.
void FriendList::SendWho(const char* filter) {
  WHOREQUEST r;
  ParseWho(filter, &r);
  QDataStore msg;
  msg.Put(CMSG_WHO);
  msg.Put(r.minLevel).Put(r.maxLevel).Put(r.name).Put(r.guild).Put(r.raceMask).Put(r.classMask);
  msg.Put(r.numZones);
  for (uint32_t i = 0; i < r.numZones; ++i)
    msg.Put(r.zones[i]);
  msg.Put(r.numWords);
  for (uint32_t i = 0; i < r.numWords; ++i)
    msg.Put(r.words[i]);
  msg.Finalize();
  ClientServices::Send(&msg);
}

uint32_t         FriendList::NumWhoResults()   { return s_numWho; }
uint32_t         FriendList::TotalWhoMatches() { return s_totalWho; }
// An index outside the array gives entry 0, so the reference is valid whatever the index. Whether
// an entry holds a current result must be checked against NumWhoResults.
const WHORESULT& FriendList::WhoResult(size_t index) { return s_who[index < WHO_MAX_RESULTS ? index : 0]; }
const WHOSORT*   FriendList::WhoSortOrder() {
  SetDefaultWhoSort();
  return s_whoSort;
}

// Choosing the leading key again flips its direction; another key moves to the front and keeps its
// direction. An unknown key changes nothing.
void FriendList::SortWho(uint32_t key) {
  SetDefaultWhoSort();
  uint32_t at = 0;
  while (at < WHO_NUM_SORT_KEYS && s_whoSort[at].key != key)
    ++at;
  if (at == WHO_NUM_SORT_KEYS)
    return;
  if (at == 0) {
    s_whoSort[0].descending ^= 1;
  } else {
    WHOSORT moved = s_whoSort[at];
    // Moves the at entries in front of the chosen one back by one place. Choosing the key at
    // position 3 turns 0 1 2 3 into 3 0 1 2, so the earlier choices become the tie-breakers.
    memmove(s_whoSort + 1, s_whoSort, at * sizeof s_whoSort[0]);
    s_whoSort[0] = moved;
  }
  SortWhoResults();
}

// ---- script functions -------------------------------------------------------------------------------------------------------------
// Script errors leave through a long jump: no object with a destructor may live across
// FrameScript_Error or a Lua call that can raise one.
struct FriendListScript {
  static FriendList* List() { return s_list; }

  // A 1-based index argument as a 0-based index; -1 when out of 1..count.
  static int Index(lua_State* L, size_t count) {
    double n = lua_tonumber(L, 1);
    // Fractions are cut off: 2.7 gives index 1. The range is tested on the double, so huge values
    // and NaN give -1 before the conversion to int.
    return n >= 1 && n <= (double)count ? (int)n - 1 : -1;
  }

  static int GetNumFriends(lua_State* L) {
    lua_pushnumber(L, List() ? List()->NumFriends() : 0);
    return 1;
  }

  // Returns name, level, class, area, and 1 or nil for online. An index out of range still returns
  // five values, with placeholder texts and level 1.
  static int GetFriendInfo(lua_State* L) {
    if (!lua_isnumber(L, 1))
      FrameScript_Error("Usage: GetFriendInfo(index)");
    UNKNOWNTEXT   unknown;
    int           i = Index(L, FRIENDLIST_MAX_FRIENDS);
    const FRIEND* f = i >= 0 && List() ? &List()->Friend((size_t)i) : nullptr;
    if (!f) {
      lua_pushstring(L, unknown.text);
      lua_pushnumber(L, 1);
      lua_pushstring(L, unknown.text);
      lua_pushstring(L, unknown.text);
      lua_pushnil(L);
      return 5;
    }
    const char* cls  = ClassName(f->classId);
    const char* area = FriendAreaName(f->area);
    lua_pushstring(L, f->name ? f->name : unknown.text);
    lua_pushnumber(L, f->level);
    lua_pushstring(L, cls ? cls : unknown.text);
    lua_pushstring(L, area ? area : unknown.text);
    if (f->online)
      lua_pushnumber(L, 1);
    else
      lua_pushnil(L);
    return 5;
  }

  static int SetSelectedFriend(lua_State* L) {
    if (!lua_isnumber(L, 1))
      FrameScript_Error("Usage: SetSelectedFriend(index)");
    int i = Index(L, FRIENDLIST_MAX_FRIENDS);
    // The GUID is kept and not the index, so the selection stays on the same friend when the list
    // is sorted again. 0 means nothing is selected.
    if (List())
      List()->m_selectedFriend = i >= 0 ? List()->m_friends[i].guid : 0;
    return 0;
  }

  static int GetSelectedFriend(lua_State* L) {
    int index = 0;
    // Turns the selected GUID back into its present 1-based index, or 0 when it is no longer
    // listed. The test for a nonzero selection keeps it from matching a free entry.
    for (size_t i = 0; List() && List()->m_selectedFriend && i < FRIENDLIST_MAX_FRIENDS && !index; ++i)
      if (List()->m_friends[i].guid == List()->m_selectedFriend)
        index = (int)i + 1;
    lua_pushnumber(L, index);
    return 1;
  }

  static int AddFriend(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: AddFriend(\"name\")");
    SendName(CMSG_ADD_FRIEND, lua_tostring(L, 1));
    return 0;
  }

  static int RemoveFriend(lua_State* L) {
    // lua_isnumber also accepts a string that reads as a number, so such a string is taken as an
    // index and not as a name. The number test must therefore come before the string test.
    if (lua_isnumber(L, 1)) {
      int i = Index(L, FRIENDLIST_MAX_FRIENDS);
      if (i >= 0 && List() && List()->m_friends[i].guid)
        SendGuid(CMSG_DEL_FRIEND, List()->m_friends[i].guid);
      return 0;
    }
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: RemoveFriend([\"name\"] or [index])");
    RemoveFriendByName(lua_tostring(L, 1));
    return 0;
  }

  static int ShowFriends(lua_State*) {
    SendEmpty(CMSG_FRIEND_LIST);
    return 0;
  }

  static int GetNumIgnores(lua_State* L) {
    lua_pushnumber(L, List() ? List()->NumIgnores() : 0);
    return 1;
  }

  static int GetIgnoreName(lua_State* L) {
    if (!lua_isnumber(L, 1))
      FrameScript_Error("Usage: GetIgnoreName(index)");
    UNKNOWNTEXT unknown;
    int         i    = Index(L, FRIENDLIST_MAX_IGNORES);
    uint64_t    guid = i >= 0 && List() ? List()->m_ignore[i] : 0;
    const char* name = guid ? CachedName(guid) : nullptr;
    lua_pushstring(L, name ? name : unknown.text);
    return 1;
  }

  static int SetSelectedIgnore(lua_State* L) {
    if (!lua_isnumber(L, 1))
      FrameScript_Error("Usage: SetSelectedIgnore(index)");
    int i = Index(L, FRIENDLIST_MAX_IGNORES);
    if (List())
      List()->m_selectedIgnore = i >= 0 ? List()->m_ignore[i] : 0;
    return 0;
  }

  static int GetSelectedIgnore(lua_State* L) {
    int index = 0;
    // FindIgnore gives -1 for an entry that is gone, and adding 1 turns that into 0, the value for
    // no selection.
    if (List() && List()->m_selectedIgnore)
      index = List()->FindIgnore(List()->m_selectedIgnore) + 1;
    lua_pushnumber(L, index);
    return 1;
  }

  // Works as a toggle: a name found in the list is sent for removal by GUID, any other is sent for
  // adding by name.
  static int AddOrDelIgnore(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: AddOrDelIgnore(\"name\")");
    const char* name = lua_tostring(L, 1);
    uint64_t    guid = IgnoreByName(name);
    if (guid)
      SendGuid(CMSG_DEL_IGNORE, guid);
    else
      SendName(CMSG_ADD_IGNORE, name);
    return 0;
  }

  static int AddIgnore(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: AddIgnore(\"name\")");
    const char* name = lua_tostring(L, 1);
    // Saves a request for a name known to be listed. An entry without a cached name is not found
    // here, and the request goes to the server.
    if (IgnoreByName(name))
      CGGameUI::DisplayError(ERR_IGNORE_ALREADY_S, name);
    else
      SendName(CMSG_ADD_IGNORE, name);
    return 0;
  }

  static int DelIgnore(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: DelIgnore(\"name\")");
    uint64_t guid = IgnoreByName(lua_tostring(L, 1));
    if (guid)
      SendGuid(CMSG_DEL_IGNORE, guid);
    else
      CGGameUI::DisplayError(ERR_IGNORE_NOT_FOUND);
    return 0;
  }

  static int SendWho(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usage: SendWho(\"filter\")");
    FriendList::SendWho(lua_tostring(L, 1));
    return 0;
  }

  // Returns two numbers: the results stored here, which GetWhoInfo can read, and the total the
  // server reported.
  static int GetNumWhoResults(lua_State* L) {
    lua_pushnumber(L, s_numWho);
    lua_pushnumber(L, s_totalWho);
    return 2;
  }

  // Returns name, guild, level, race, class, zone and group. The out-of-range branch pushes the
  // same number of values, 2 + 1 + 4 = 7, so scripts can unpack both alike.
  static int GetWhoInfo(lua_State* L) {
    if (!lua_isnumber(L, 1))
      FrameScript_Error("Usage: GetWhoInfo(index)");
    int i = Index(L, s_numWho);
    if (i < 0) {
      lua_pushnil(L);
      lua_pushnil(L);
      lua_pushnumber(L, 0);
      for (int k = 0; k < 4; ++k)
        lua_pushnil(L);
      return 7;
    }
    static const char* const s_groupTexts[] = {"no", "yes", "looking"};
    UNKNOWNTEXT      unknown;
    const WHORESULT& w    = s_who[i];
    const char*      race = RaceName(w.raceId);
    const char*      cls  = ClassName(w.classId);
    const char*      zone = AreaName(w.zone);
    lua_pushstring(L, w.name);
    lua_pushstring(L, w.guild);
    lua_pushnumber(L, w.level);
    lua_pushstring(L, race ? race : unknown.text);
    lua_pushstring(L, cls ? cls : unknown.text);
    lua_pushstring(L, zone ? zone : unknown.text);
    // The group value indexes s_groupTexts; a value above 2 has no text and gives nil.
    if (w.group < 3)
      lua_pushstring(L, s_groupTexts[w.group]);
    else
      lua_pushnil(L);
    return 7;
  }

  static int SetWhoToUI(lua_State* L) {
    // The exact type is tested here, so the string "1" goes through StringToBOOL and is not taken
    // as a number. A missing argument or another type switches the setting off.
    if (lua_type(L, 1) == LUA_TNUMBER)
      s_whoToUI = (int)lua_tonumber(L, 1);
    else if (lua_type(L, 1) == LUA_TSTRING)
      s_whoToUI = StringToBOOL(lua_tostring(L, 1)) ? 1 : 0;
    else
      s_whoToUI = 0;
    return 0;
  }

  static int SortWho(lua_State* L) {
    if (!lua_isstring(L, 1))
      FrameScript_Error("Usgae: SortWho(\"type\")");
    struct KEYNAME {
      const char* name;
      uint32_t    key;
    };
    static const KEYNAME s_keys[] = {{"name", WHOSORT_NAME},   {"level", WHOSORT_LEVEL}, {"class", WHOSORT_CLASS},
                                     {"group", WHOSORT_GROUP}, {"race", WHOSORT_RACE},   {"zone", WHOSORT_ZONE},
                                     {"guild", WHOSORT_GUILD}};
    const char* text = lua_tostring(L, 1);
    // A text that matches none of the keys sorts by name. The comparison is case-sensitive.
    uint32_t    key  = WHOSORT_NAME;
    for (const KEYNAME& k : s_keys)
      if (!strcmp(text, k.name))
        key = k.key;
    FriendList::SortWho(key);
    // FriendList::SortWho only reorders the results, so the event is needed for the UI to show
    // them in the new order.
    FrameScript_SignalEvent(EVENT_WHO_LIST_UPDATE);
    return 0;
  }
};

namespace {

struct SCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};

// Registration and removal both walk this table, so an entry added here is handled by both. The
// assertion below must then be given the new count.
const SCRIPTFUNCTION s_scriptFunctions[] = {
  {"GetNumFriends", FriendListScript::GetNumFriends},
  {"GetFriendInfo", FriendListScript::GetFriendInfo},
  {"SetSelectedFriend", FriendListScript::SetSelectedFriend},
  {"GetSelectedFriend", FriendListScript::GetSelectedFriend},
  {"AddFriend", FriendListScript::AddFriend},
  {"RemoveFriend", FriendListScript::RemoveFriend},
  {"ShowFriends", FriendListScript::ShowFriends},
  {"GetNumIgnores", FriendListScript::GetNumIgnores},
  {"GetIgnoreName", FriendListScript::GetIgnoreName},
  {"SetSelectedIgnore", FriendListScript::SetSelectedIgnore},
  {"GetSelectedIgnore", FriendListScript::GetSelectedIgnore},
  {"AddOrDelIgnore", FriendListScript::AddOrDelIgnore},
  {"AddIgnore", FriendListScript::AddIgnore},
  {"DelIgnore", FriendListScript::DelIgnore},
  {"SendWho", FriendListScript::SendWho},
  {"GetNumWhoResults", FriendListScript::GetNumWhoResults},
  {"GetWhoInfo", FriendListScript::GetWhoInfo},
  {"SetWhoToUI", FriendListScript::SetWhoToUI},
  {"SortWho", FriendListScript::SortWho},
};
static_assert(sizeof s_scriptFunctions / sizeof s_scriptFunctions[0] == 19);

}  // namespace

void FriendList::RegisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_RegisterFunction(f.name, f.function);
}

void FriendList::UnregisterScriptFunctions() {
  for (const SCRIPTFUNCTION& f : s_scriptFunctions)
    FrameScript_UnregisterFunction(f.name);
}
