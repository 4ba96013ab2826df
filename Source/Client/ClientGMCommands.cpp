// The game masters' console commands. Each sends one message; the server decides whether the
// character may use it. Registered and removed with the debug commands.
#include "Client/ClientDebugCommands.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Net/NetClient/QDataStore.h"
#include "QorServices/ClientServices.h"
#include "Ui/CGGameUI.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "YStr.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr uint32_t CMSG_GM_INVIS       = 471;
constexpr uint32_t CMSG_GM_BINDPLAYER  = 473;
constexpr uint32_t CMSG_GM_SUMMON      = 474;
constexpr uint32_t CMSG_GM_SHOWLABEL   = 480;
constexpr uint32_t CMSG_GM_SETSECURITY = 490;
constexpr uint32_t CMSG_GM_NUKE        = 491;

// Gives a pointer into the caller's text, or "" for null. Only leading white space goes: "off "
// with a blank after it does not match "off" in the commands below.
const char* Trimmed(const char* text) {
  text = text ? text : "";
  // The cast matters: isspace is undefined for a negative char, which a byte above 127 may be.
  while (isspace((unsigned char)*text))
    ++text;
  return text;
}

void Send(QDataStore& msg) {
  msg.Finalize();
  ClientServices::Send(&msg);
}

void SendUInt(uint32_t id, uint32_t value) {
  QDataStore msg;
  msg.Put(id).Put(value);
  Send(msg);
}

void SendText(uint32_t id, const char* text) {
  QDataStore msg;
  msg.Put(id).Put(text);
  Send(msg);
}

// Watching and invisibility go together. "off" in any case ends both, a name watches that player,
// and no argument watches the locked target. A player called "Off" can therefore not be watched by
// name.
int CmdGhost(const char*, const char* arguments) {
  const char* name = Trimmed(arguments);
  if (strcasecmp(name, "off") == 0) {
    SendUInt(CMSG_GM_INVIS, 0);
    PlayerGMWatchStop();
  } else if (name[0]) {
    SendUInt(CMSG_GM_INVIS, 1);
    PlayerGMWatchByName(name);
  } else {
    SendUInt(CMSG_GM_INVIS, 1);
    PlayerGMWatchByGUID(CGGameUI::GetLockedTarget());
  }
  return 1;
}

// Anything but "off" turns invisibility on, an empty argument included. Unlike CmdGhost it leaves
// a running watch alone.
int CmdInvis(const char*, const char* arguments) {
  SendUInt(CMSG_GM_INVIS, strcasecmp(Trimmed(arguments), "off") == 0 ? 0 : 1);
  return 1;
}

// The byte after the message id tells which form follows: 1 and a name, or 0 and the locked
// target's GUID. Its cast keeps it one byte wide, so changing it would shift what follows.
int CmdBindPlayer(const char*, const char* arguments) {
  const char* name = Trimmed(arguments);
  QDataStore  msg;
  msg.Put(CMSG_GM_BINDPLAYER);
  if (name[0])
    msg.Put((uint8_t)1).Put(name);
  else
    msg.Put((uint8_t)0).Put(CGGameUI::GetLockedTarget());
  Send(msg);
  return 1;
}

// The text is not checked here: without an argument an empty name is sent.
int CmdSummon(const char*, const char* arguments) {
  SendText(CMSG_GM_SUMMON, Trimmed(arguments));
  return 1;
}

int CmdShowLabel(const char*, const char* arguments) {
  QDataStore msg;
  msg.Put(CMSG_GM_SHOWLABEL).Put((int32_t)YStrToInt(Trimmed(arguments)));
  Send(msg);
  return 1;
}

// "name group": the name ends at the first white space and keeps at most 49 characters.
int CmdSetSecurity(const char*, const char* arguments) {
  const char* at = Trimmed(arguments);
  char        name[CLIENTDEBUG_GM_NAME];
  size_t      length = 0;
  while (at[length] && !isspace((unsigned char)at[length]))
    ++length;
  // The size counts the terminator: "Bob 3" has length 3, so 4 bytes are asked for and "Bob" is
  // kept. A longer name is cut to the array.
  YStrCopy(name, at, std::min(sizeof(name), length + 1));
  // Reads on from the whole name's end, not the cut copy's, so a name that is too long still
  // leaves the group in place. strtol skips the blanks itself and gives 0 when no number follows.
  int32_t group = (int32_t)strtol(at + length, nullptr, 10);
  ConsolePrintf("Setting '%s' to security group %d", 0, name, group);
  QDataStore msg;
  msg.Put(CMSG_GM_SETSECURITY).Put(name).Put((uint32_t)group);
  Send(msg);
  return 1;
}

int CmdNuke(const char*, const char* arguments) {
  SendText(CMSG_GM_NUKE, Trimmed(arguments));
  return 1;
}

struct GMCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
  const char*        help;
};

// Registering and unregistering both walk this table, so a new command needs only its row here.
const GMCOMMAND s_gmCommands[] = {
    {"ghost", CmdGhost, "Watch a player"},
    {"invis", CmdInvis, "Go GM Invis"},
    {"bindplayer", CmdBindPlayer, "Bind another player to their current loc"},
    {"summon", CmdSummon, "Summon a named player to your location"},
    {"showlabel", CmdShowLabel, "Toggle showing 'GM' label to other players"},
    {"setsecurity", CmdSetSecurity, "Set another character's security group"},
    {"nuke", CmdNuke, "Nuke a player (forcibly remove from server completely)"},
};

}  // namespace

void ClientRegisterGMCommands() {
  for (const GMCOMMAND& c : s_gmCommands)
    ConsoleCommandRegister(c.name, c.handler, CLIENTDEBUG_GM_CATEGORY, c.help);
}

void ClientUnregisterGMCommands() {
  for (const GMCOMMAND& c : s_gmCommands)
    ConsoleCommandUnregister(c.name);
}
