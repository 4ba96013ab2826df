// Party and guild: the invitations, answers and leader changes the player sends, and the server's
// party lists, member states, results and guild events turned into the party frame's state, script
// events, game errors and system chat lines. Every handler reads its whole body before it changes
// anything; a body cut short or out of its bounds is refused once (PlayerRefuseMessage).
#include "Object/ObjectClient/Player_CInt.h"

#include "Console/ConsoleClient.h"
#include "FrameScript/FrameScript.h"
#include "DB/DBClient/DBCaches.h"
#include "Net/NetClient/QDataStore.h"
#include "Object/NameCache.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTabardFrame.h"
#include "Ui/PartyFrame.h"
#include "YStr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- messages --------------------------------------------------------------------------------------------
constexpr uint32_t CMSG_GROUP_INVITE          = 110;
constexpr uint32_t SMSG_GROUP_INVITE          = 111;
constexpr uint32_t SMSG_GROUP_CANCEL          = 113;
constexpr uint32_t CMSG_GROUP_ACCEPT          = 114;
constexpr uint32_t CMSG_GROUP_DECLINE         = 115;
constexpr uint32_t SMSG_GROUP_DECLINE         = 116;
constexpr uint32_t CMSG_GROUP_UNINVITE        = 117;
constexpr uint32_t CMSG_GROUP_UNINVITE_GUID   = 118;
constexpr uint32_t SMSG_GROUP_UNINVITE        = 119;
constexpr uint32_t CMSG_GROUP_SET_LEADER      = 120;
constexpr uint32_t SMSG_GROUP_SET_LEADER      = 121;
constexpr uint32_t CMSG_LOOT_METHOD           = 122;
constexpr uint32_t CMSG_GROUP_DISBAND         = 123;
constexpr uint32_t SMSG_GROUP_DESTROYED       = 124;
constexpr uint32_t SMSG_GROUP_LIST            = 125;
constexpr uint32_t SMSG_PARTY_MEMBER_STATS    = 126;
constexpr uint32_t SMSG_PARTY_COMMAND_RESULT  = 127;
constexpr uint32_t SMSG_GUILD_INVITE          = 131;
constexpr uint32_t CMSG_GUILD_ACCEPT          = 132;
constexpr uint32_t CMSG_GUILD_DECLINE         = 133;
constexpr uint32_t SMSG_GUILD_DECLINE         = 134;
constexpr uint32_t SMSG_GUILD_INFO            = 136;
constexpr uint32_t SMSG_GUILD_ROSTER          = 138;
constexpr uint32_t SMSG_GUILD_EVENT           = 146;
constexpr uint32_t SMSG_GUILD_COMMAND_RESULT  = 147;
constexpr uint32_t MSG_SAVE_GUILD_EMBLEM      = 482;
constexpr uint32_t MSG_TABARDVENDOR_ACTIVATE  = 483;

// ---- game errors -----------------------------------------------------------------------------------------
constexpr uint32_t ERR_INVITE_PLAYER_S        = 51;
constexpr uint32_t ERR_INVITED_TO_GROUP_S     = 52;
constexpr uint32_t ERR_ALREADY_IN_GROUP_S     = 53;
constexpr uint32_t ERR_NEW_LEADER_S           = 55;
constexpr uint32_t ERR_NEW_LEADER_YOU         = 56;
constexpr uint32_t ERR_LEFT_GROUP_S           = 57;
constexpr uint32_t ERR_LEFT_GROUP_YOU         = 58;
constexpr uint32_t ERR_GROUP_DISBANDED        = 59;
constexpr uint32_t ERR_DECLINE_GROUP_S        = 60;
constexpr uint32_t ERR_JOINED_GROUP_S         = 61;
constexpr uint32_t ERR_UNINVITE_YOU           = 62;
constexpr uint32_t ERR_BAD_PLAYER_NAME_S      = 63;
constexpr uint32_t ERR_NOT_IN_GROUP           = 64;
constexpr uint32_t ERR_TARGET_NOT_IN_GROUP_S  = 65;
constexpr uint32_t ERR_GROUP_FULL             = 66;
constexpr uint32_t ERR_NOT_LEADER             = 67;
constexpr uint32_t ERR_GUILD_CREATE_S         = 69;
constexpr uint32_t ERR_GUILD_INVITE_S         = 70;
constexpr uint32_t ERR_INVITED_TO_GUILD_SS    = 71;
constexpr uint32_t ERR_ALREADY_IN_GUILD_S     = 72;
constexpr uint32_t ERR_ALREADY_INVITED_TO_GUILD_S = 73;
constexpr uint32_t ERR_INVITED_TO_GUILD       = 74;
constexpr uint32_t ERR_ALREADY_IN_GUILD       = 75;
constexpr uint32_t ERR_GUILD_DECLINE_S        = 77;
constexpr uint32_t ERR_GUILD_PERMISSIONS      = 78;
constexpr uint32_t ERR_GUILD_FOUNDER_S        = 80;
constexpr uint32_t ERR_GUILD_QUIT_S           = 83;
constexpr uint32_t ERR_GUILD_PLAYER_NOT_FOUND_S = 92;
constexpr uint32_t ERR_GUILD_PLAYER_NOT_IN_GUILD_S = 93;
constexpr uint32_t ERR_GUILD_PLAYER_NOT_IN_GUILD = 94;
constexpr uint32_t ERR_GUILD_INTERNAL         = 98;
constexpr uint32_t ERR_GUILD_NOT_ALLIED       = 102;
constexpr uint32_t ERR_GUILD_LEADER_LEAVE     = 103;
constexpr uint32_t ERR_GUILD_NAME_INVALID     = 104;
constexpr uint32_t ERR_GUILD_NAME_EXISTS_S    = 105;
constexpr uint32_t ERR_PLAYER_WRONG_FACTION   = 229;
constexpr uint32_t ERR_GUILDEMBLEM_SUCCESS    = 270;
constexpr uint32_t ERR_IGNORING_YOU_S         = 288;
// The results 0 to 6 map onto consecutive errors from ERR_GUILDEMBLEM_SUCCESS on, so result 3
// shows error 273. This count is the exclusive upper bound that OnSaveGuildEmblem tests before it
// adds.
constexpr uint32_t GUILDEMBLEM_RESULTS        = 7;

// Guild events 0..8 to their errors; another event is an internal error.
constexpr uint32_t s_guildEventErrors[] = {81, 82, 91, 79, 84, 85, 99, 100, 101};
// This event also has an entry in the table above (error 91), but OnGuildEvent drops it when its
// text is empty.
constexpr uint32_t GUILD_EVENT_MOTD          = 2;

// ---- script events (index in the game's event table) --------------------------------------------------------
constexpr uint32_t UNITEVENT_HEALTH          = 16;
constexpr uint32_t UNITEVENT_POWER1          = 17;   // UNIT_MANA; + power type
constexpr uint32_t UNITEVENT_MAXHEALTH       = 21;
constexpr uint32_t UNITEVENT_MAXPOWER1       = 22;   // UNIT_MAXMANA; + power type
// The bound keeps the sums inside their own ranges: type 3 gives 17 + 3 = 20 and 22 + 3 = 25,
// while type 4 would give 21, which is UNITEVENT_MAXHEALTH.
constexpr uint32_t NUM_POWER_EVENTS          = 4;    // mana, rage, focus, energy
constexpr uint32_t EVENT_PARTY_MEMBERS_CHANGED = 209;

// ---- buffers ------------------------------------------------------------------------------------------------
constexpr uint32_t NAME_CHARS                = 48;
constexpr uint32_t GUILD_CHARS               = 96;
constexpr uint32_t LIST_NAME_CHARS           = 32;
constexpr uint32_t RANK_CHARS                = 32;
constexpr uint32_t EVENT_TEXT_CHARS          = 256;
constexpr uint32_t LINE_CHARS                = 512;
constexpr uint32_t PARTY_SLOTS               = 4;
constexpr uint32_t GUILD_RANKS               = 5;
// The two minimum sizes let a handler test the announced count against the bytes left before it
// allocates a vector of that many entries. They must follow the read loops if an entry ever gains
// a field.
constexpr uint32_t LIST_ENTRY_MIN_BYTES      = 1 + 8 + 1;   // empty name, GUID, online
constexpr uint32_t ROSTER_ENTRY_MIN_BYTES    = 1 + 4;       // empty name, rank
constexpr uint32_t CHAT_TYPE_SYSTEM          = 9;

// The test comes before the subtraction because both values are unsigned: a read position past the
// end would otherwise wrap to a huge remainder and let any count through.
uint32_t BytesLeft(CDataStore* msg) { return msg->Tell() <= msg->Size() ? msg->Size() - msg->Tell() : 0; }

void SendId(uint32_t id) {
  QDataStore msg;
  msg.Put(id);
  PlayerSend(msg);
}

// A null text goes out as an empty string, so the message keeps its string field whatever the
// caller passes.
void SendText(uint32_t id, const char* text) {
  QDataStore msg;
  msg.Put(id).Put(text ? text : "");
  PlayerSend(msg);
}

void SystemChat(const char* text) { CGChatFrame::AddChatMessage(text, CHAT_TYPE_SYSTEM, "", 0, "", "", ""); }

// The handlers of one string: the name read into a buffer of NAME_CHARS, or the body refused.
bool ReadName(uint32_t id, CDataStore* msg, char* name, int* answer) {
  if (!PlayerReadText(msg, name, NAME_CHARS)) {
    *answer = PlayerRefuseMessage(id, msg, "short");
    return false;
  }
  *answer = 1;
  // A whole name without an active player also gives false, but with the answer already set to 1.
  // The caller then returns the same value as after real work, and shows nothing.
  return PlayerActiveOrDrop(msg) != nullptr;
}

// The bodies of 127 and 147: an operation, a name and a result, read for the active player.
bool ReadCommandResult(uint32_t id, CDataStore* msg, uint32_t* operation, char* name, uint32_t size, uint32_t* result,
                       int* answer) {
  // The result is fetched only once the operation and the name are in, as its place in the body
  // depends on the name's length. The caller gives the buffer size because party results carry a
  // shorter name than guild results.
  msg->Get(*operation);
  bool read = msg->IsValid() && PlayerReadText(msg, name, size);
  if (read)
    msg->Get(*result);
  // A failed name and a failed last number end in the same refusal. The outputs may be partly
  // filled by then, so a caller must not use them after false.
  if (!read || !msg->IsValid()) {
    *answer = PlayerRefuseMessage(id, msg, "short");
    return false;
  }
  *answer = 1;
  return PlayerActiveOrDrop(msg) != nullptr;
}

// Members and leader are cleared together so that no leader outlives the member list. Being
// removed, a disbanded group and a confirmed leave all come through here.
void ForgetParty() {
  CGGameUI::ClearParty();
  CGGameUI::SetPartyLeader(0);
}

// ---- party messages ---------------------------------------------------------------------------------------
int OnGroupInvite(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char inviter[NAME_CHARS];
  int  answer;
  if (!ReadName(id, msg, inviter, &answer))
    return answer;
  // The request reaches the interface before the error line is shown. Nothing is sent here: the
  // answer leaves later through AcceptGroup or DeclineGroup.
  CGGameUI::OnPartyInviteRequest(inviter);
  CGGameUI::DisplayError(ERR_INVITED_TO_GROUP_S, inviter);
  return 1;
}

int OnGroupCancel(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char inviter[NAME_CHARS];
  int  answer;
  if (!ReadName(id, msg, inviter, &answer))
    return answer;
  ConsolePrint("%s cancels the group invitation.", inviter);
  CGGameUI::OnPartyInviteCancel();
  return 1;
}

int OnGroupDecline(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char name[NAME_CHARS];
  int  answer;
  if (!ReadName(id, msg, name, &answer))
    return answer;
  CGGameUI::DisplayError(ERR_DECLINE_GROUP_S, name);
  return 1;
}

// No field is read from the body; the handler needs only an active player. The same holds for
// OnGroupDestroyed, which differs just in the error it shows.
int OnGroupUninvite(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (!PlayerActiveOrDrop(msg))
    return 1;
  ForgetParty();
  CGGameUI::DisplayError(ERR_UNINVITE_YOU);
  return 1;
}

// This only announces the change. The stored leader is set by OnGroupList, from the first entry of
// the list.
int OnGroupSetLeader(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char name[NAME_CHARS];
  int  answer;
  if (!ReadName(id, msg, name, &answer))
    return answer;
  // The active player is used without a null test because ReadName gives true only when there is
  // one. Its name may still be null, and then the message names the new leader like anyone else.
  const char* own = CGPlayer_C::GetActivePtr()->GetName();
  if (own && !YStrCmpI(name, own, NAME_CHARS))
    CGGameUI::DisplayError(ERR_NEW_LEADER_YOU);
  else
    CGGameUI::DisplayError(ERR_NEW_LEADER_S, name);
  return 1;
}

int OnGroupDestroyed(void*, uint32_t, uint32_t, CDataStore* msg) {
  if (!PlayerActiveOrDrop(msg))
    return 1;
  ForgetParty();
  CGGameUI::DisplayError(ERR_GROUP_DISBANDED);
  return 1;
}

// One entry as it is read from the list, held until the whole body has proved readable. The name
// buffer is smaller than NAME_CHARS, so its own size must be passed to the reader.
struct PARTYENTRY {
  char     name[LIST_NAME_CHARS];
  uint64_t guid;
  uint8_t  online;
};

// An empty slot holds 0 and is skipped, so a GUID of 0 never counts as remembered.
bool Remembered(const uint64_t (&slots)[PARTY_SLOTS], uint64_t guid) {
  for (uint64_t g : slots)
    if (g && g == guid)
      return true;
  return false;
}

// The server sends the whole party each time, not a change. The handler parses it into a local
// list, notes the old slots, rebuilds the party from the list, and finds who joined or left by
// comparing the two.
int OnGroupList(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t count = 0;
  msg->Get(count);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // The product is taken in 64 bits: a count of 429496730 times 10 is 4294967300, which in 32 bits
  // would wrap to 4 and pass the test. With an honest count of 3, at least 30 bytes must remain.
  if ((uint64_t)count * LIST_ENTRY_MIN_BYTES > BytesLeft(msg))
    return PlayerRefuseMessage(id, msg, "entries past the body");
  std::vector<PARTYENTRY> list(count);
  for (PARTYENTRY& e : list) {
    if (!PlayerReadText(msg, e.name, sizeof e.name))
      return PlayerRefuseMessage(id, msg, "short");
    // The GUID and the online byte are not tested here; the single IsValid test after the loot
    // fields covers them for all entries.
    msg->Get(e.guid).Get(e.online);
  }
  uint8_t  lootMethod = 0;
  uint64_t lootMaster = 0;
  // The loot fields follow only a list with entries. Reading them after an empty list would run
  // past its end and refuse a valid message.
  if (count)
    msg->Get(lootMethod).Get(lootMaster);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;

  // The old slots must be copied before ClearParty, since they are the only record of who was in
  // the party. Without them neither the joined nor the left lines could be worked out.
  uint64_t self = CGPlayer_C::GetActive();
  uint64_t remembered[PARTY_SLOTS];
  bool     hadParty = false;
  for (uint32_t i = 0; i < PARTY_SLOTS; ++i) {
    remembered[i] = CGGameUI::GetPartyMemberGUID((int32_t)i);
    hadParty     |= remembered[i] != 0;
  }
  CGGameUI::ClearParty();
  // Joined lines appear when there was a party already or when the player heads the list. With no
  // party before, the list self, A announces A, but A, self, B announces nobody: the player is the
  // one who came in.
  bool     selfFirst = count && list[0].guid == self;
  uint32_t slot      = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PARTYENTRY& e = list[i];
    ConsoleWrite(e.name, 0);
    // The player is in the server's list but takes no member slot, so slot runs apart from i. For
    // A, self, B the slots are A in 0 and B in 1.
    if (e.guid == self) {
      if (i == 0)
        CGGameUI::SetPartyLeader(self);
      continue;
    }
    if ((hadParty || selfFirst) && !Remembered(remembered, e.guid))
      CGGameUI::DisplayError(ERR_JOINED_GROUP_S, e.name);
    // Entries past the four member slots are outside what the frame holds.
    if (slot < PARTY_SLOTS) {
      // The slot number advances only for a member really added, which keeps the filled slots
      // without gaps. The online state goes to the party frame, which is told by GUID and not by
      // slot.
      CGGameUI::AddPartyMember((int32_t)slot++, e.guid);
      CGPartyFrame::AddMember(e.guid, e.online);
    }
    // The first entry is the leader. This stands outside the slot test, and the branch for the
    // player above does the same for itself before it skips the rest.
    if (i == 0)
      CGGameUI::SetPartyLeader(e.guid);
  }
  // Whoever was remembered but is missing from the new list has left. With A and B before and
  // self, A now, B is reported; an empty list reports every old member whose name is cached.
  for (uint64_t gone : remembered) {
    if (!gone || gone == self)
      continue;
    bool kept = false;
    for (const PARTYENTRY& e : list)
      kept |= e.guid == gone;
    if (kept)
      continue;
    // No callback is given, so a name that is not cached is not waited for and that member leaves
    // without a line.
    if (const NameCache* name = g_nameCache.GetRecord(gone, nullptr, nullptr, nullptr))
      CGGameUI::DisplayError(ERR_LEFT_GROUP_S, name->m_name);
  }
  // With an empty list both loot values are still their initial zeros, not something the server
  // sent, so the stored method is left alone.
  if (count)
    CGGameUI::SetLootMethod(lootMethod, lootMaster);
  return 1;
}

// Fills the party frame's record of one member from a message of fixed layout, then signals the
// unit events. A member the frame has no record for is ignored without a refusal.
int OnPartyMemberStats(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t member = 0;
  uint32_t w[12]  = {};
  uint8_t  powerType = 0;
  float    x = 0.0f, y = 0.0f, z = 0.0f;
  // The order of the calls is the order of the body, not of the indices: the power type comes
  // between w[1] and w[3], and w[5] is read last of the whole numbers. Reordering them would shift
  // every later field.
  msg->Get(member).Get(w[0]).Get(w[1]).Get(powerType).Get(w[3]).Get(w[4]).Get(w[6]).Get(w[7]).Get(w[8]).Get(w[5]);
  msg->Get(x).Get(y).Get(z);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // NaN and infinity are turned away before anything is stored, so positions taken from the record
  // by other code are finite when they come from here.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    return PlayerRefuseMessage(id, msg, "position not finite");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  CGPartyMemberInfo* info = CGPartyFrame::GetPartyMemberInfo(member);
  if (!info)
    return 1;
  // The comparison must be made before the record is overwritten below; afterwards both sides
  // would be equal and the party event would never fire.
  bool maxPowerChanged = info->maxPower != w[4];
  info->health    = w[0];
  info->maxHealth = w[1];
  info->powerType = powerType;
  info->power     = w[3];
  info->maxPower  = w[4];
  info->classId   = w[5];
  info->level     = w[6];
  info->mapId     = w[7];
  info->value     = w[8];
  info->x = x, info->y = y, info->z = z;
  // The events come after every field is stored, so a script that reads the member in response
  // sees one complete new state.
  CGScriptEvents::SignalUnitEvent(member, UNITEVENT_HEALTH);
  CGScriptEvents::SignalUnitEvent(member, UNITEVENT_MAXHEALTH);
  // A power type past the four powers would name another unit event.
  if (powerType < NUM_POWER_EVENTS) {
    // Type 1 signals 17 + 1 = 18 for the power and 22 + 1 = 23 for its maximum.
    CGScriptEvents::SignalUnitEvent(member, UNITEVENT_POWER1 + powerType);
    CGScriptEvents::SignalUnitEvent(member, UNITEVENT_MAXPOWER1 + powerType);
  }
  if (maxPowerChanged)
    CGScriptEvents::SignalEvent(EVENT_PARTY_MEMBERS_CHANGED);
  return 1;
}

// The operation matters only for result 0; the other results choose their error by themselves. An
// unknown result is read and then passed over in silence.
int OnPartyCommandResult(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t operation = 0, result = 0;
  char     name[NAME_CHARS];
  int      answer;
  if (!ReadCommandResult(id, msg, &operation, name, sizeof name, &result, &answer))
    return answer;
  switch (result) {
    case 0:
      if (operation == 0)
        CGGameUI::DisplayError(ERR_INVITE_PLAYER_S, name);
      else if (operation == 2) {
        // The party is cleared here, on the server's confirmation, and not when LeaveParty sends
        // its request. A leave that fails therefore keeps the party on screen.
        ForgetParty();
        CGGameUI::DisplayError(ERR_LEFT_GROUP_YOU);
      }
      break;
    case 1: CGGameUI::DisplayError(ERR_BAD_PLAYER_NAME_S, name); break;
    case 2: CGGameUI::DisplayError(ERR_TARGET_NOT_IN_GROUP_S, name); break;
    case 3: CGGameUI::DisplayError(ERR_GROUP_FULL); break;
    case 4: CGGameUI::DisplayError(ERR_ALREADY_IN_GROUP_S, name); break;
    case 5: CGGameUI::DisplayError(ERR_NOT_IN_GROUP); break;
    case 6: CGGameUI::DisplayError(ERR_NOT_LEADER); break;
    case 7: CGGameUI::DisplayError(ERR_PLAYER_WRONG_FACTION); break;
    case 8: CGGameUI::DisplayError(ERR_IGNORING_YOU_S, name); break;
    default: break;
  }
  return 1;
}

// ---- guild messages -----------------------------------------------------------------------------------------
int OnGuildInvite(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char inviter[NAME_CHARS], guild[GUILD_CHARS];
  // The guild's name follows the inviter's, so the second read is tried only when the first
  // succeeded.
  if (!PlayerReadText(msg, inviter, sizeof inviter) || !PlayerReadText(msg, guild, sizeof guild))
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  CGGameUI::OnGuildInviteRequest(inviter, guild);
  CGGameUI::DisplayError(ERR_INVITED_TO_GUILD_SS, inviter, guild);
  return 1;
}

int OnGuildDecline(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char name[NAME_CHARS];
  int  answer;
  if (!ReadName(id, msg, name, &answer))
    return answer;
  CGGameUI::DisplayError(ERR_GUILD_DECLINE_S, name);
  return 1;
}

// Writes the heading line shared by the guild info and the roster. The type string has one letter
// for each argument, here a single string.
void GuildNameLine(const char* guild) {
  char line[LINE_CHARS];
  PlayerFormatText(line, sizeof line, "GUILD_NAME_TEMPLATE", "s", guild);
  SystemChat(line);
}

int OnGuildInfo(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char     guild[GUILD_CHARS];
  uint32_t g[5] = {};
  if (!PlayerReadText(msg, guild, sizeof guild))
    return PlayerRefuseMessage(id, msg, "short");
  msg->Get(g[0]).Get(g[1]).Get(g[2]).Get(g[3]).Get(g[4]);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  GuildNameLine(guild);
  char line[LINE_CHARS];
  // The first two numbers change places: values 5, 12, 2004 in the body are given to the template
  // as 12, 5, 2004. The template's text relies on this order.
  PlayerFormatText(line, sizeof line, "GUILD_INFO_TEMPLATE", "ddddd", (int)g[1], (int)g[0], (int)g[2], (int)g[3],
                   (int)g[4]);
  SystemChat(line);
  return 1;
}

struct ROSTERENTRY {
  char     name[NAME_CHARS];
  uint32_t rank;
};

int OnGuildRoster(void*, uint32_t id, uint32_t, CDataStore* msg) {
  char     guild[GUILD_CHARS];
  uint32_t count = 0, value = 0;
  if (!PlayerReadText(msg, guild, sizeof guild))
    return PlayerRefuseMessage(id, msg, "short");
  msg->Get(count).Get(value);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // Five bytes is the least a member can take, so a count of 3 needs 15 bytes left. Only then is
  // the vector made, which keeps its size tied to the real length of the body.
  if ((uint64_t)count * ROSTER_ENTRY_MIN_BYTES > BytesLeft(msg))
    return PlayerRefuseMessage(id, msg, "members past the body");
  std::vector<ROSTERENTRY> members(count);
  for (ROSTERENTRY& m : members) {
    if (!PlayerReadText(msg, m.name, sizeof m.name))
      return PlayerRefuseMessage(id, msg, "short");
    msg->Get(m.rank);
  }
  // This one test covers the rank numbers read in the loop, where only the names are tested at
  // once. No chat line is written before it, so a short roster never shows in part.
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  GuildNameLine(guild);
  char ranks[GUILD_RANKS][RANK_CHARS];
  // The texts for GUILD_RANK0_DESC to GUILD_RANK4_DESC are looked up once, before the member
  // lines, and copied into local buffers. A missing text leaves an empty string, so the member
  // line is still written without a rank.
  for (uint32_t r = 0; r < GUILD_RANKS; ++r) {
    char token[32];
    snprintf(token, sizeof token, "GUILD_RANK%u_DESC", r);
    const char* text = FrameScript_GetText(token, -1, 0);
    YStrCopy(ranks[r], text ? text : "", sizeof ranks[r]);
  }
  char line[LINE_CHARS];
  for (const ROSTERENTRY& m : members) {
    // A rank past the five named ones has no text.
    PlayerFormatText(line, sizeof line, "GUILD_MEMBER_TEMPLATE", "ss", m.name, m.rank < GUILD_RANKS ? ranks[m.rank] : "");
    SystemChat(line);
  }
  // The closing line carries the announced count, which equals the number of member lines above
  // it, and the second number of the header.
  PlayerFormatText(line, sizeof line, "GUILD_ROSTER_TEMPLATE", "dd", (int)count, (int)value);
  SystemChat(line);
  return 1;
}

// An event carries its own number of strings. They fill the arguments of the error chosen by the
// event's number, and the error's text does the rest.
int OnGuildEvent(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint8_t event = 0, count = 0;
  msg->Get(event).Get(count);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  // The first two strings are kept; the rest are read past.
  char texts[2][EVENT_TEXT_CHARS] = {};
  char skipped[EVENT_TEXT_CHARS];
  // Strings past the second are read into the same scratch buffer, each over the last. They are
  // still checked, so a body that breaks off in a later string is refused whole.
  for (uint32_t i = 0; i < count; ++i)
    if (!PlayerReadText(msg, i < 2 ? texts[i] : skipped, EVENT_TEXT_CHARS))
      return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  // The buffers start zeroed, so a message of the day sent with no string at all is dropped here
  // just like one with an empty string.
  if (event == GUILD_EVENT_MOTD && !texts[0][0])
    return 1;
  // Event 2 gives error 91; event 9 is one past the table and gives ERR_GUILD_INTERNAL. The bound
  // comes from the table's size, so added entries are taken up without a change here.
  uint32_t error = event < sizeof s_guildEventErrors / sizeof s_guildEventErrors[0] ? s_guildEventErrors[event]
                                                                                  : ERR_GUILD_INTERNAL;
  // The number of strings sent picks the number of arguments, so the server must send as many as
  // the error's text uses.
  if (count == 1)
    CGGameUI::DisplayError(error, texts[0]);
  else if (count == 2)
    CGGameUI::DisplayError(error, texts[0], texts[1]);
  else
    CGGameUI::DisplayError(error);
  return 1;
}

// The name can be a guild's as well as a player's, hence the larger buffer. The command is
// consulted for result 0, to choose the success line, and for result 8.
int OnGuildCommandResult(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t command = 0, result = 0;
  char     name[GUILD_CHARS];
  int      answer;
  if (!ReadCommandResult(id, msg, &command, name, sizeof name, &result, &answer))
    return answer;
  switch (result) {
    case 0:
      switch (command) {
        case 0: CGGameUI::DisplayError(ERR_GUILD_CREATE_S, name); break;
        case 1: CGGameUI::DisplayError(ERR_GUILD_INVITE_S, name); break;
        case 2: CGGameUI::DisplayError(ERR_GUILD_QUIT_S, name); break;
        case 12: CGGameUI::DisplayError(ERR_GUILD_FOUNDER_S, name); break;
        default: break;
      }
      break;
    case 1: CGGameUI::DisplayError(ERR_GUILD_INTERNAL); break;
    case 2: CGGameUI::DisplayError(ERR_ALREADY_IN_GUILD); break;
    case 3: CGGameUI::DisplayError(ERR_ALREADY_IN_GUILD_S, name); break;
    case 4: CGGameUI::DisplayError(ERR_INVITED_TO_GUILD); break;
    case 5: CGGameUI::DisplayError(ERR_ALREADY_INVITED_TO_GUILD_S, name); break;
    case 6: CGGameUI::DisplayError(ERR_GUILD_NAME_INVALID); break;
    case 7: CGGameUI::DisplayError(ERR_GUILD_NAME_EXISTS_S, name); break;
    // The same refusal means two things: for command 2, quitting, it is the leader who may not
    // leave, and for the other commands a lack of rights.
    case 8: CGGameUI::DisplayError(command == 2 ? ERR_GUILD_LEADER_LEAVE : ERR_GUILD_PERMISSIONS); break;
    case 9: CGGameUI::DisplayError(ERR_GUILD_PLAYER_NOT_IN_GUILD); break;
    case 10: CGGameUI::DisplayError(ERR_GUILD_PLAYER_NOT_IN_GUILD_S, name); break;
    case 11: CGGameUI::DisplayError(ERR_GUILD_PLAYER_NOT_FOUND_S, name); break;
    case 12: CGGameUI::DisplayError(ERR_GUILD_NOT_ALLIED); break;
    default: break;
  }
  return 1;
}

int OnSaveGuildEmblem(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint32_t result = 0;
  int      answer = 1;
  if (!PlayerReadResult(id, msg, &result, &answer))
    return answer;
  // The test comes before the addition because the result is the server's number: 7 or more would
  // land on errors that belong to other features, so it shows nothing.
  if (result < GUILDEMBLEM_RESULTS)
    CGGameUI::DisplayError(ERR_GUILDEMBLEM_SUCCESS + result);
  return 1;
}

int OnTabardVendorActivate(void*, uint32_t id, uint32_t, CDataStore* msg) {
  uint64_t npc = 0;
  msg->Get(npc);
  if (!msg->IsValid())
    return PlayerRefuseMessage(id, msg, "short");
  if (!PlayerActiveOrDrop(msg))
    return 1;
  // The design the player saves goes to this NPC (SaveTabardDesign).
  PlayerState().tabardNPC = npc;
  // The NPC is stored before the frame opens, so it is in place for anything the opening sets off.
  CGTabardFrame::Open(npc);
  return 1;
}

constexpr PLAYERHANDLER s_rows[] = {
  {SMSG_GROUP_INVITE, OnGroupInvite},
  {SMSG_GROUP_CANCEL, OnGroupCancel},
  {SMSG_GROUP_DECLINE, OnGroupDecline},
  {SMSG_GROUP_UNINVITE, OnGroupUninvite},
  {SMSG_GROUP_SET_LEADER, OnGroupSetLeader},
  {SMSG_GROUP_DESTROYED, OnGroupDestroyed},
  {SMSG_GROUP_LIST, OnGroupList},
  {SMSG_PARTY_MEMBER_STATS, OnPartyMemberStats},
  {SMSG_PARTY_COMMAND_RESULT, OnPartyCommandResult},
  {SMSG_GUILD_INVITE, OnGuildInvite},
  {SMSG_GUILD_DECLINE, OnGuildDecline},
  {SMSG_GUILD_INFO, OnGuildInfo},
  {SMSG_GUILD_ROSTER, OnGuildRoster},
  {SMSG_GUILD_EVENT, OnGuildEvent},
  {SMSG_GUILD_COMMAND_RESULT, OnGuildCommandResult},
  {MSG_SAVE_GUILD_EMBLEM, OnSaveGuildEmblem},
  {MSG_TABARDVENDOR_ACTIVATE, OnTabardVendorActivate},
};
// A row added or removed must change this number too, or the build stops.
static_assert(sizeof s_rows / sizeof s_rows[0] == 17);

}  // namespace

PLAYERHANDLERS PlayerPartyHandlers() { return PlayerHandlerTable(s_rows); }

// ---- actions ------------------------------------------------------------------------------------------------
void CGPlayer_C::InviteToParty(uint64_t unit) {
  // The invitation goes by name, so the unit must be present as an object. For an unknown GUID
  // nothing is sent and no error is shown.
  if (CGUnit_C* object = PlayerUnitByGUID(unit))
    SendText(CMSG_GROUP_INVITE, object->GetName());
}

void CGPlayer_C::InviteByName(const char* name) { SendText(CMSG_GROUP_INVITE, name); }

// A unit that is present is removed by name. For one out of range there may be no name, so a
// second message carries the GUID instead.
void CGPlayer_C::UninviteFromParty(uint64_t unit) {
  if (CGUnit_C* object = PlayerUnitByGUID(unit)) {
    SendText(CMSG_GROUP_UNINVITE, object->GetName());
    return;
  }
  QDataStore msg;
  msg.Put(CMSG_GROUP_UNINVITE_GUID).Put(unit);
  PlayerSend(msg);
}

void CGPlayer_C::UninviteByName(const char* name) { SendText(CMSG_GROUP_UNINVITE, name); }

// The message takes only a name, so a unit that is not present is looked up in the name cache. If
// the name is not there either, the request is dropped silently.
void CGPlayer_C::PromoteToPartyLeader(uint64_t unit) {
  if (CGUnit_C* object = PlayerUnitByGUID(unit)) {
    SendText(CMSG_GROUP_SET_LEADER, object->GetName());
    return;
  }
  if (const NameCache* name = g_nameCache.GetRecord(unit, nullptr, nullptr, nullptr))
    SendText(CMSG_GROUP_SET_LEADER, name->m_name);
}

void CGPlayer_C::PromoteByName(const char* name) { SendText(CMSG_GROUP_SET_LEADER, name); }
void CGPlayer_C::AcceptGroup()  { SendId(CMSG_GROUP_ACCEPT); }
void CGPlayer_C::DeclineGroup() { SendId(CMSG_GROUP_DECLINE); }
// Only the request goes out; the local party stays until the server answers with operation 2 and
// result 0 in OnPartyCommandResult.
void CGPlayer_C::LeaveParty()   { SendId(CMSG_GROUP_DISBAND); }
void CGPlayer_C::AcceptGuild()  { SendId(CMSG_GUILD_ACCEPT); }
void CGPlayer_C::DeclineGuild() { SendId(CMSG_GUILD_DECLINE); }

// The choice is not stored locally. The interface takes the loot method from the next party list,
// so it shows what the server accepted.
void CGPlayer_C::SetLootMethod(uint32_t method, uint64_t lootMaster) {
  QDataStore msg;
  msg.Put(CMSG_LOOT_METHOD).Put(method).Put(lootMaster);
  PlayerSend(msg);
}
