/*
 * Turns the server's channel notices and member lists into chat lines, and script calls into
 * channel requests. The slot list changes only on the server's word: a join request is just sent,
 * and the slot appears when the matching notice arrives. Lines that need player names are printed
 * at once if the name cache has them; otherwise notices wait in s_pending and lists in their
 * channel's members. OnNameArrived then delivers whatever the answer completes. Shutdown cancels
 * the callbacks before it drops the waiting entries.
 */
#include "Ui/ChatChannels.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Services/SysMessage.h"
#include "Ui/CGChatFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "YStr.h"

#include <cinttypes>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Chat types of the channel lines
constexpr uint32_t CHAT_SYSTEM       = 9;
constexpr uint32_t CHAT_JOIN         = 14;
constexpr uint32_t CHAT_LEAVE        = 15;
constexpr uint32_t CHAT_LIST         = 16;
constexpr uint32_t CHAT_NOTICE       = 17;
constexpr uint32_t CHAT_NOTICE_USER  = 18;

constexpr uint32_t LINE_BYTES        = 256;   // a printed list line and its NUL
constexpr uint32_t MEMBER_BYTES      = 9;     // GUID and flags on the wire
constexpr uint32_t NOTICE_NAME_BYTES = 256;   // a player name field of a notice
// The longest key in s_notices, PLAYER_ALREADY_MEMBER, takes 22 bytes with its NUL; a longer key
// must still fit here, because waiting notices hold a copy.
constexpr uint32_t KEY_BYTES         = 32;

struct PENDINGUSERLIST {
  uint64_t guid;
  uint8_t  flags;
};

// One slot of s_channels. Leaving a channel empties its slot but does not erase it, since erasing
// would shift the numbers of the channels after it.
struct ChatChannel {
  uint32_t                     number = 0;   // slot + 1; 0 marks a free slot
  char                         name[CHATCHANNEL_NAME_BYTES] = {};
  std::vector<PENDINGUSERLIST> members;      // a list answer waiting to be printed
  // Taken from the latest member list answer; MemberMark reads the moderated bit from it.
  uint8_t                      flags = 0;
};

// A notice line waiting for the names of its GUIDs.
struct PENDINGNOTICE {
  // The texts are held by value because the notice outlives the message handler whose buffers they
  // came from. A GUID of 0 means that the notice has no such player.
  uint32_t type;
  char     key[KEY_BYTES];
  uint64_t guid;
  uint64_t secondGUID;
  char     channel[CHATCHANNEL_NAME_BYTES];
};

// What each notice carries after the channel name.
enum NOTICEFIELDS : uint8_t { FIELDS_NONE, FIELDS_GUID, FIELDS_TWO_GUIDS, FIELDS_NAME, FIELDS_OPTIONAL_TEXT, FIELDS_MODE };

struct NOTICEROW {
  const char*  key;
  NOTICEFIELDS fields;
  uint32_t     type;
};

// The notice byte of the message is the index into this table, so the row order is the wire
// protocol: byte 7 is PASSWORD_CHANGED and reads one GUID. The fields column decides what
// OnChannelNotice reads after the channel name.
const NOTICEROW s_notices[] = {
    {"", FIELDS_GUID, CHAT_JOIN},
    {"", FIELDS_GUID, CHAT_LEAVE},
    {"YOU_JOINED", FIELDS_OPTIONAL_TEXT, CHAT_NOTICE},
    {"YOU_LEFT", FIELDS_NONE, CHAT_NOTICE},
    {"WRONG_PASSWORD", FIELDS_NONE, CHAT_NOTICE},
    {"NOT_MEMBER", FIELDS_NONE, CHAT_NOTICE},
    {"NOT_MODERATOR", FIELDS_NONE, CHAT_NOTICE},
    {"PASSWORD_CHANGED", FIELDS_GUID, CHAT_NOTICE_USER},
    {"OWNER_CHANGED", FIELDS_GUID, CHAT_NOTICE_USER},
    {"PLAYER_NOT_FOUND", FIELDS_NAME, CHAT_NOTICE_USER},
    {"NOT_OWNER", FIELDS_NONE, CHAT_NOTICE},
    {"CHANNEL_OWNER", FIELDS_NAME, CHAT_NOTICE_USER},
    {"", FIELDS_MODE, CHAT_NOTICE_USER},
    {"ANNOUNCEMENTS_ON", FIELDS_GUID, CHAT_NOTICE_USER},
    {"ANNOUNCEMENTS_OFF", FIELDS_GUID, CHAT_NOTICE_USER},
    {"MODERATION_ON", FIELDS_GUID, CHAT_NOTICE_USER},
    {"MODERATION_OFF", FIELDS_GUID, CHAT_NOTICE_USER},
    {"MUTED", FIELDS_NONE, CHAT_NOTICE},
    {"PLAYER_KICKED", FIELDS_TWO_GUIDS, CHAT_NOTICE_USER},
    {"BANNED", FIELDS_NONE, CHAT_NOTICE},
    {"PLAYER_BANNED", FIELDS_TWO_GUIDS, CHAT_NOTICE_USER},
    {"PLAYER_UNBANNED", FIELDS_TWO_GUIDS, CHAT_NOTICE_USER},
    {"PLAYER_NOT_BANNED", FIELDS_NAME, CHAT_NOTICE_USER},
    {"PLAYER_ALREADY_MEMBER", FIELDS_GUID, CHAT_NOTICE_USER},
    {"INVITE", FIELDS_GUID, CHAT_NOTICE_USER},
    {"INVITE_WRONG_FACTION", FIELDS_NONE, CHAT_NOTICE_USER},
    {"WRONG_FACTION", FIELDS_NONE, CHAT_NOTICE_USER},
};
// Row indexes of the notices that OnChannelNotice treats specially; they must follow any change in
// the order of s_notices.
constexpr uint8_t NOTICE_JOINED = 0, NOTICE_LEFT = 1, NOTICE_YOU_JOINED = 2, NOTICE_YOU_LEFT = 3, NOTICE_MODE = 12;
constexpr uint32_t NOTICE_COUNT = sizeof s_notices / sizeof s_notices[0];

// Grows only in JoinSlot, which can move the elements, so a ChatChannel pointer must not be kept
// across a join.
std::vector<ChatChannel>  s_channels;
// Oldest notice first; QueueForNames drops from the front when the queue is full.
std::deque<PENDINGNOTICE> s_pending;

void Warn(const char* format, const char* text) {
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL, format, text);
}

// Free slots are skipped by their number, and a null or empty name matches nothing.
ChatChannel* FindChannel(const char* name) {
  if (!name || !*name)
    return nullptr;
  for (ChatChannel& c : s_channels)
    if (c.number && !YStrCmpI(c.name, name, YSTR_NOBOUND))
      return &c;
  return nullptr;
}

// The tap prints missing strings as empty, while the chat frame receives the null pointers
// unchanged.
void AddLine(const char* text, uint32_t type, const char* sender, const char* channel, const char* second) {
  GameUITapCall("ChatChannelLine(%u, \"%s\", \"%s\", \"%s\", \"%s\")", type, text, sender ? sender : "",
                channel ? channel : "", second ? second : "");
  CGChatFrame::AddChatMessage(text, type, sender, 0, channel, second, nullptr);
}

// A null second leaves that field out of the message altogether.
void Send(uint32_t id, const char* first, const char* second) {
  CDataStore msg;
  msg.Put(id).Put(first);
  if (second)
    msg.Put(second);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// ---- names -----------------------------------------------------------------------------------
void OnNameArrived(uint32_t key, const uint64_t* guid, void* param, bool found);

// The cached name of guid, or null; null also asks the cache (the answer runs OnNameArrived).
const char* KnownName(uint64_t guid) {
  // Passes no callback, so a miss here does not register OnNameArrived; QueryName and
  // QueueForNames do that.
  const NameCache* record = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
  return record ? record->m_name : nullptr;
}

// Returns null after asking even if the answer comes back inside the call, so callers must treat
// null as not known yet and leave the rest to OnNameArrived.
const char* QueryName(uint64_t guid) {
  if (const char* name = KnownName(guid))
    return name;
  g_nameCache.GetRecord(guid, &guid, OnNameArrived, nullptr);
  return nullptr;
}

// GUID 0 marks an unused field, so it never counts as waiting; otherwise an answer for 0 would
// match every notice with a single GUID.
bool Waits(const PENDINGNOTICE& p, uint64_t guid) { return guid && (p.guid == guid || p.secondGUID == guid); }

bool AnyPendingWaits(uint64_t guid) {
  for (const PENDINGNOTICE& p : s_pending)
    if (Waits(p, guid))
      return true;
  return false;
}

// Lets QueueForNames keep a callback that a member list still depends on when the dropped notice
// was the only one waiting for that player.
bool AnyMemberWaits(uint64_t guid) {
  for (const ChatChannel& c : s_channels)
    for (const PENDINGUSERLIST& m : c.members)
      if (m.guid == guid)
        return true;
  return false;
}

// Asks once per GUID: a later notice for the same player rides on the first callback.
void QueueForNames(const PENDINGNOTICE& notice) {
  if (s_pending.size() >= CHATCHANNEL_MAX_PENDING) {
    // Copied because pop_front destroys the element, and its key and GUIDs are still needed below.
    PENDINGNOTICE dropped = s_pending.front();
    s_pending.pop_front();
    Warn("Channel notice \"%s\" dropped: too many notices wait for names", dropped.key);
    for (uint64_t g : {dropped.guid, dropped.secondGUID})
      if (g && !AnyPendingWaits(g) && !AnyMemberWaits(g))
        g_nameCache.CancelCallback(g, OnNameArrived, nullptr);
  }
  // Decided before the push: once queued, the notice itself would count as waiting and nobody
  // would be asked. When both GUIDs are the same player, only the first one asks.
  bool ask[2] = {notice.guid && !AnyPendingWaits(notice.guid),
                 notice.secondGUID && notice.secondGUID != notice.guid && !AnyPendingWaits(notice.secondGUID)};
  // Queued before asking: an answer may come back inside the query.
  s_pending.push_back(notice);
  uint64_t guids[2] = {notice.guid, notice.secondGUID};
  for (uint32_t i = 0; i < 2; ++i)
    if (ask[i] && !KnownName(guids[i]))
      g_nameCache.GetRecord(guids[i], &guids[i], OnNameArrived, nullptr);
}

// ---- member lists ----------------------------------------------------------------------------
char MemberMark(uint8_t memberFlags, uint8_t channelFlags) {
  // The first match wins, so an owner who is also a moderator (flags 0x03) gets '*' and not '@'.
  if (memberFlags & CHANNELMEMBER_OWNER)
    return '*';
  if (memberFlags & CHANNELMEMBER_MODERATOR)
    return '@';
  // In a moderated channel (flags 0x02) a member with flags 0x00 gets '#', and one with the voiced
  // bit 0x04 gets a blank.
  if ((channelFlags & CHANNEL_MODERATED) && !(memberFlags & CHANNELMEMBER_VOICED))
    return '#';
  return ' ';
}

// Prints the list when every member's name is known, in lines under 256 characters.
void TryPrintMembers(ChatChannel& channel) {
  // An empty list means nothing is waiting, which is also the state after printing, so repeated
  // calls do not print a list twice.
  if (channel.members.empty())
    return;
  for (const PENDINGUSERLIST& m : channel.members)
    if (!KnownName(m.guid))
      return;
  char   line[LINE_BYTES] = "";
  size_t length           = 0;
  for (size_t i = 0; i < channel.members.size(); ++i) {
    const PENDINGUSERLIST& m = channel.members[i];
    char entry[59];
    // The bound is one less than the size of entry, which keeps a byte free for the comma appended
    // below.
    YStrPrintf(entry, 58, "%c%s", MemberMark(m.flags, channel.flags), KnownName(m.guid));
    if (i + 1 < channel.members.size())
      YStrAppend(entry, ",", sizeof entry);
    size_t entryLength = strlen(entry);
    // Flushes before the line would fill its buffer: 200 characters plus an entry of 55 still fit
    // with the NUL, plus 56 they do not. The test of length avoids sending an empty line first.
    if (length && length + entryLength >= LINE_BYTES) {
      AddLine(line, CHAT_LIST, nullptr, channel.name, nullptr);
      line[0] = 0;
      length  = 0;
    }
    YStrAppend(line, entry, sizeof line);
    length = strlen(line);
  }
  if (length)
    AddLine(line, CHAT_LIST, nullptr, channel.name, nullptr);
  channel.members.clear();
}

// One answer can complete several lists, since a player may be a member of more than one channel.
void TryPrintAllMembers() {
  for (ChatChannel& c : s_channels)
    TryPrintMembers(c);
}

// A name that the cache cannot give leaves its notices undeliverable and its list members
// unprintable: both are dropped so the rest of a list still shows.
void ForgetUnknown(uint64_t guid) {
  // An answered GUID of 0 removes nothing: Waits refuses it, and OnChannelList stores no member
  // with it.
  for (auto it = s_pending.begin(); it != s_pending.end();)
    it = Waits(*it, guid) ? s_pending.erase(it) : it + 1;
  for (ChatChannel& c : s_channels)
    std::erase_if(c.members, [guid](const PENDINGUSERLIST& m) { return m.guid == guid; });
}

void OnNameArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  uint64_t answered = guid ? *guid : 0;
  // Needs both the flag and a readable record, because the delivery below prints the name from the
  // cache.
  if (!found || !KnownName(answered))
    ForgetUnknown(answered);
  // Delivering adds lines, which may run scripts; the list is walked by position.
  for (size_t i = 0; i < s_pending.size();) {
    PENDINGNOTICE& p = s_pending[i];
    // An empty string means that no name is needed, null that one is still missing. A notice for
    // players A and B therefore stays queued when A is answered but B is unknown.
    const char* first  = p.guid ? KnownName(p.guid) : "";
    const char* second = p.secondGUID ? KnownName(p.secondGUID) : "";
    if (!Waits(p, answered) || !first || !second) {
      ++i;
      continue;
    }
    // The copy is needed because erase invalidates p. Erasing before AddLine keeps a nested call
    // from delivering the same notice again, and i stays put because the next notice moves into
    // its place.
    PENDINGNOTICE ready = p;
    s_pending.erase(s_pending.begin() + (ptrdiff_t)i);
    AddLine(ready.key, ready.type, first, ready.channel, second);
  }
  TryPrintAllMembers();
}

// ---- the joined list -------------------------------------------------------------------------
void JoinSlot(const char* name) {
  if (FindChannel(name))
    return;   // a repeated join keeps its number
  // The lowest free slot is reused: after channel 2 of 1, 2 and 3 is left, the next join becomes 2
  // and channel 3 keeps its number.
  for (size_t i = 0; i < s_channels.size(); ++i)
    if (!s_channels[i].number) {
      s_channels[i].number = (uint32_t)i + 1;
      YStrCopy(s_channels[i].name, name, sizeof s_channels[i].name);
      return;
    }
  // Reached only when no slot is free, so the limit counts channels that are really joined.
  if (s_channels.size() >= CHATCHANNEL_MAX_SLOTS) {
    Warn("Channel \"%s\" not numbered: every channel slot is taken", name);
    return;
  }
  ChatChannel& c = s_channels.emplace_back();
  // The size already includes the new element, so it equals the slot index + 1.
  c.number       = (uint32_t)s_channels.size();
  YStrCopy(c.name, name, sizeof c.name);
}

void LeaveSlot(const char* name) {
  ChatChannel* c = FindChannel(name);
  if (!c)
    return;
  c->number  = 0;
  c->name[0] = 0;
  c->flags   = 0;
  // Drops a list still waiting for names, so a late answer cannot print it under the channel that
  // takes this slot next.
  c->members.clear();
}

// ---- notices ---------------------------------------------------------------------------------
void ShowModeChange(const char* channel, uint64_t guid, uint8_t oldFlags, uint8_t newFlags) {
  // A missing name is still asked for, so that a later mode change of the same player can find it
  // in the cache.
  const char* name = guid ? QueryName(guid) : nullptr;
  if (!name)
    return;   // the notice is not shown; the answer only completes waiting lists
  static const struct {
    uint8_t     bit;
    const char* set;
    const char* unset;
  } s_modes[] = {{CHANNELMEMBER_MODERATOR, "SET_MODERATOR", "UNSET_MODERATOR"},
                 {CHANNELMEMBER_VOICED, "SET_VOICE", "UNSET_VOICE"}};
  // Each changed bit gives its own line: old flags 0x02 and new flags 0x04 give UNSET_MODERATOR,
  // then SET_VOICE. A change of the owner bit alone gives none.
  for (const auto& mode : s_modes) {
    bool was = oldFlags & mode.bit, is = newFlags & mode.bit;
    if (was != is)
      AddLine(is ? mode.set : mode.unset, CHAT_NOTICE_USER, name, channel, nullptr);
  }
}

// The line of a notice with GUIDs, now when their names are known, else when they arrive.
void ShowWithNames(const NOTICEROW& row, const char* channel, uint64_t guid, uint64_t secondGUID) {
  // An absent GUID counts as a known empty name, so a notice with one player waits for that one
  // only.
  const char* first  = guid ? KnownName(guid) : "";
  const char* second = secondGUID ? KnownName(secondGUID) : "";
  if (first && second) {
    AddLine(row.key, row.type, first, channel, second);
    return;
  }
  PENDINGNOTICE p = {};
  p.type          = row.type;
  YStrCopy(p.key, row.key, sizeof p.key);
  p.guid       = guid;
  p.secondGUID = secondGUID;
  YStrCopy(p.channel, channel, sizeof p.channel);
  QueueForNames(p);
}

// A usage text naming the function; raised before anything with a destructor exists.
[[noreturn]] void Usage(const char* format, const char* function) {
  char text[128];
  YStrPrintf(text, sizeof text, format, function);
  // The finished text goes in as an argument, so it is not read as a format a second time.
  FrameScript_Error("%s", text);
}

}  // namespace

// ---- look-ups ----------------------------------------------------------------------------------
uint32_t ChatChannelNumber(const char* name) {
  const ChatChannel* c = FindChannel(name);
  return c ? c->number : 0;
}

const char* ChatChannelName(uint32_t number) {
  // A free slot has number 0 and fails the last comparison, so a left channel gives null even
  // though its slot still exists. The bounds test must come first, as it guards the index.
  if (number < 1 || number > s_channels.size() || s_channels[number - 1].number != number)
    return nullptr;
  return s_channels[number - 1].name;
}

uint32_t ChatChannelSlotCount() { return (uint32_t)s_channels.size(); }

void ChatChannelsShutdown() {
  // The callbacks are cancelled while the entries still hold their GUIDs; after the clears there
  // would be no record of whom to cancel.
  for (const PENDINGNOTICE& p : s_pending)
    for (uint64_t g : {p.guid, p.secondGUID})
      if (g)
        g_nameCache.CancelCallback(g, OnNameArrived, nullptr);
  for (const ChatChannel& c : s_channels)
    for (const PENDINGUSERLIST& m : c.members)
      g_nameCache.CancelCallback(m.guid, OnNameArrived, nullptr);
  s_pending.clear();
  s_channels.clear();
}

// ---- messages ----------------------------------------------------------------------------------
int CGChatFrame::OnChannelNotice(CDataStore* msg) {
  uint8_t  notice = 0;
  char     channel[CHATCHANNEL_NAME_BYTES];
  char     text[NOTICE_NAME_BYTES] = "";
  uint64_t guid = 0, secondGUID = 0;
  uint8_t  oldFlags = 0, newFlags = 0;
  msg->Get(notice).GetString(channel, sizeof channel);
  // A notice byte past the table has no row: only its channel name is read, and the message
  // becomes a plain system line further down.
  const NOTICEROW* row = notice < NOTICE_COUNT ? &s_notices[notice] : nullptr;
  switch (row ? row->fields : FIELDS_NONE) {
  case FIELDS_NONE:
    break;
  case FIELDS_GUID:
    msg->Get(guid);
    break;
  case FIELDS_TWO_GUIDS:
    msg->Get(guid).Get(secondGUID);
    break;
  case FIELDS_NAME:
    msg->GetString(text, sizeof text);
    break;
  case FIELDS_OPTIONAL_TEXT:
    // The text may be missing from the message, so it is read only when bytes remain; reading past
    // the end would make the whole notice invalid.
    if (msg->IsValid() && msg->Tell() < msg->Size())
      msg->GetString(text, sizeof text);
    break;
  case FIELDS_MODE:
    msg->Get(guid).Get(oldFlags).Get(newFlags);
    break;
  }
  // One check covers all the reads above, and no slot or chat line is touched before it.
  if (!msg->IsValid()) {
    Warn("Channel notice refused: %s", "the message ends inside its fields");
    return 1;
  }
  if (!row) {
    AddLine("", CHAT_SYSTEM, nullptr, channel, nullptr);
    return 1;
  }
  // Other players' joins and leaves are shown only for channels that hold a slot here.
  if ((notice == NOTICE_JOINED || notice == NOTICE_LEFT) && !FindChannel(channel))
    return 1;
  // Handled apart from the other rows because one mode notice can give no line, one or two.
  if (notice == NOTICE_MODE) {
    ShowModeChange(channel, guid, oldFlags, newFlags);
    return 1;
  }
  // The slot is taken before the line is added, so a script that runs on the line can already look
  // up the channel's number.
  if (notice == NOTICE_YOU_JOINED && *channel)
    JoinSlot(channel);
  if (row->fields == FIELDS_GUID || row->fields == FIELDS_TWO_GUIDS)
    ShowWithNames(*row, channel, guid, secondGUID);
  else
    AddLine(row->key, row->type, text, channel, nullptr);
  if (notice == NOTICE_YOU_JOINED && *text)
    AddLine(text, CHAT_NOTICE, nullptr, channel, nullptr);
  // The slot is freed only after the line has gone out, so scripts that react to it still find the
  // number.
  if (notice == NOTICE_YOU_LEFT)
    LeaveSlot(channel);
  return 1;
}

int CGChatFrame::OnChannelList(CDataStore* msg) {
  char     name[CHATCHANNEL_NAME_BYTES];
  uint8_t  flags = 0;
  uint32_t count = 0;
  msg->GetString(name, sizeof name).Get(flags).Get(count);
  if (!msg->IsValid()) {
    Warn("Channel member list refused: %s", "the message ends inside its head");
    return 1;
  }
  ChatChannel* channel = FindChannel(name);
  if (!channel)
    return 1;
  // Dividing the remaining bytes avoids the overflow that count * 9 could have: 27 bytes left
  // allow at most 3 members. The check also has to precede reserve, which would otherwise allocate
  // for whatever count the message claims.
  if (count > (msg->Size() - msg->Tell()) / MEMBER_BYTES) {
    Warn("Channel member list of \"%s\" refused: more members than the message holds", name);
    return 1;
  }
  // Stored before any printing, since the member marks depend on it.
  channel->flags = flags;
  // A new answer replaces a list still waiting for names: it would print twice otherwise.
  channel->members.clear();
  channel->members.reserve(count);
  std::vector<uint64_t> unknown;
  for (uint32_t i = 0; i < count; ++i) {
    PENDINGUSERLIST m = {};
    msg->Get(m.guid).Get(m.flags);
    if (!m.guid)
      continue;   // no player has GUID 0
    channel->members.push_back(m);
    if (!KnownName(m.guid))
      unknown.push_back(m.guid);
  }
  // An answer may arrive inside a query and change the list: the GUIDs are a copy.
  for (uint64_t guid : unknown)
    QueryName(guid);
  // Prints at once when every name was cached. If an answer inside a query already printed the
  // list, it is empty by now and nothing happens.
  TryPrintMembers(*channel);
  return 1;
}

// ---- script functions --------------------------------------------------------------------------
namespace {

// The channel argument: a number n > 0 is joined channel n (null when none), anything else a name.
const char* ChannelArgument(lua_State* L, int index) {
  const char* text = lua_tostring(L, index);
  // For example, \"2\" gives the name in slot 2, or null if that slot is free, and the callers
  // then send nothing.
  int32_t     n    = YStrToInt(text);
  if (n <= 0)
    return text;
  return ChatChannelName((uint32_t)n);
}

int SendOne(lua_State* L, uint32_t id, const char* function) {
  // lua_isstring also accepts numbers, so scripts can pass a channel number directly.
  if (!lua_isstring(L, 1))
    Usage("Usage: %s(\"channel\")", function);
  if (const char* channel = ChannelArgument(L, 1))
    Send(id, channel, nullptr);
  return 0;
}

int SendTwo(lua_State* L, uint32_t id, const char* function) {
  if (!lua_isstring(L, 1) || !lua_isstring(L, 2))
    Usage("Usage: %s(\"channel\", \"name\")", function);
  // Only the channel goes through ChannelArgument; the second argument is sent as text, even if it
  // looks like a number.
  if (const char* channel = ChannelArgument(L, 1))
    Send(id, channel, lua_tostring(L, 2));
  return 0;
}

int Script_JoinChannelByName(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: JoinChannelByName(\"name\")");
  // The name is sent as given and is not resolved as a channel number, since the channel has no
  // slot yet. JoinSlot runs only when the server answers with YOU_JOINED.
  Send(CMSG_JOIN_CHANNEL, lua_tostring(L, 1), lua_isstring(L, 2) ? lua_tostring(L, 2) : "");
  return 0;
}

int Script_ListChannels(lua_State*) {
  char line[LINE_BYTES] = "";
  for (const ChatChannel& c : s_channels) {
    if (!c.number)
      continue;
    // The longest entry is \"[255. \" with a name of 127 characters and \"] \", which makes 135
    // characters and a NUL.
    char entry[138];
    YStrPrintf(entry, sizeof entry, "[%d. %s] ", (int)c.number, c.name);
    // A single entry always fits an empty line, so this never sends an empty one. Two of the
    // longest entries would need 270 characters, so the second starts a new line.
    if (strlen(line) + strlen(entry) >= LINE_BYTES) {
      AddLine(line, CHAT_LIST, nullptr, nullptr, nullptr);
      line[0] = 0;
    }
    YStrAppend(line, entry, sizeof line);
  }
  AddLine(line, CHAT_LIST, nullptr, nullptr, nullptr);
  return 0;
}

int Script_SetChannelPassword(lua_State* L) {
  if (!lua_isstring(L, 1) || !lua_isstring(L, 2))
    FrameScript_Error("Usage: SetChannelPassword(\"name\", \"password\")");
  if (const char* channel = ChannelArgument(L, 1))
    Send(CMSG_CHANNEL_PASSWORD, channel, lua_tostring(L, 2));
  return 0;
}

int Script_GetChannelName(lua_State* L) {
  // Tests the exact type, because lua_isstring would accept numbers too. A string \"2\" is
  // therefore looked up as a channel name, not as slot 2.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    int32_t     n    = ScriptArgInt(L, 1);
    const char* name = n > 0 ? ChatChannelName((uint32_t)n) : nullptr;
    // A joined number returns itself and the name; any other number returns 0 and nil.
    lua_pushnumber(L, name ? n : 0);
    if (name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
    return 2;
  }
  if (lua_type(L, 1) != LUA_TSTRING)
    FrameScript_Error("Usage: GetChannelName([channelIndex] or [channelName])");
  uint32_t number = ChatChannelNumber(lua_tostring(L, 1));
  lua_pushnumber(L, number);
  // A joined name returns its number and nil; an unknown one returns 0 and the argument itself.
  if (number)
    lua_pushnil(L);
  else
    lua_pushvalue(L, 1);
  return 2;
}

// The name given to SendOne or SendTwo appears only in the usage error, so it should match the
// name registered in the table below.
int Script_LeaveChannelByName(lua_State* L)         { return SendOne(L, CMSG_LEAVE_CHANNEL, "LeaveChannelByName"); }
int Script_ListChannelByName(lua_State* L)          { return SendOne(L, CMSG_CHANNEL_LIST, "ListChannelByName"); }
int Script_DisplayChannelOwner(lua_State* L)        { return SendOne(L, CMSG_CHANNEL_OWNER, "DisplayChannelOwner"); }
int Script_ChannelToggleAnnouncements(lua_State* L) { return SendOne(L, CMSG_CHANNEL_ANNOUNCEMENTS, "ChannelToggleAnnouncements"); }
int Script_ChannelModerate(lua_State* L)            { return SendOne(L, CMSG_CHANNEL_MODERATE, "ChannelModerate"); }
int Script_SetChannelOwner(lua_State* L)            { return SendTwo(L, CMSG_CHANNEL_SET_OWNER, "SetChannelOwner"); }
int Script_ChannelModerator(lua_State* L)           { return SendTwo(L, CMSG_CHANNEL_MODERATOR, "ChannelModerator"); }
int Script_ChannelUnmoderator(lua_State* L)         { return SendTwo(L, CMSG_CHANNEL_UNMODERATOR, "ChannelUnmoderator"); }
int Script_ChannelMute(lua_State* L)                { return SendTwo(L, CMSG_CHANNEL_MUTE, "ChannelMute"); }
int Script_ChannelUnmute(lua_State* L)              { return SendTwo(L, CMSG_CHANNEL_UNMUTE, "ChannelUnmute"); }
int Script_ChannelInvite(lua_State* L)              { return SendTwo(L, CMSG_CHANNEL_INVITE, "ChannelInvite"); }
int Script_ChannelKick(lua_State* L)                { return SendTwo(L, CMSG_CHANNEL_KICK, "ChannelKick"); }
int Script_ChannelBan(lua_State* L)                 { return SendTwo(L, CMSG_CHANNEL_BAN, "ChannelBan"); }
int Script_ChannelUnban(lua_State* L)               { return SendTwo(L, CMSG_CHANNEL_UNBAN, "ChannelUnban"); }

}  // namespace

// The size is fixed by the header: an extra row fails to compile, but a missing one leaves an
// empty row at the end, so the constant must change with the table.
const CHATSCRIPTROW g_chatChannelFunctions[CHATCHANNEL_FUNCTION_COUNT] = {
    {"JoinChannelByName", Script_JoinChannelByName},
    {"LeaveChannelByName", Script_LeaveChannelByName},
    {"ListChannelByName", Script_ListChannelByName},
    {"ListChannels", Script_ListChannels},
    {"SetChannelPassword", Script_SetChannelPassword},
    {"SetChannelOwner", Script_SetChannelOwner},
    {"DisplayChannelOwner", Script_DisplayChannelOwner},
    {"GetChannelName", Script_GetChannelName},
    {"ChannelModerator", Script_ChannelModerator},
    {"ChannelUnmoderator", Script_ChannelUnmoderator},
    {"ChannelMute", Script_ChannelMute},
    {"ChannelUnmute", Script_ChannelUnmute},
    {"ChannelInvite", Script_ChannelInvite},
    {"ChannelKick", Script_ChannelKick},
    {"ChannelBan", Script_ChannelBan},
    {"ChannelUnban", Script_ChannelUnban},
    {"ChannelToggleAnnouncements", Script_ChannelToggleAnnouncements},
    {"ChannelModerate", Script_ChannelModerate},
};
