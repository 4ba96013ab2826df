// The debug and game-master commands with a command line from the input (the first byte picks
// the command, the rest are its arguments), and the memory dump's line reader. No line a user
// types may crash the client; the dump's file names stay out of the fuzzer's way (no "mem"
// runs with a name).
#include "Client/ClientDebugCommands.h"
#include "Console/ConsoleCommand.h"
#include "FuzzLibrary.h"
#include "Net/NetClient/QDataStore.h"

#include <cstdint>
#include <string>

namespace {

const char* const s_commands[] = {
    "loc", "dloc", "facing", "dfacing", "showbounds", "tloc", "TerminalVelocity", "ci", "cm", "cgo", "pet", "dm",
    "attackme", "targetattack", "speed", "walkspeed", "swimspeed", "turnspeed", "port", "worldport", "money",
    "save", "deathbind", "db", "drawlog", "animlog", "showplayer", "motionBlend", "beastmaster", "sendevent",
    "recharge", "level", "petlevel", "clearquest", "flagquest", "TaxiClearAllNodes", "TaxiEnableAllNodes",
    "ChangeCellZone", "played", "lootMethod", "finishquest", "cameratarget", "questquery", "questaccept",
    "questcomplete", "questcancel", "reclaim", "buyspell", "sellitem", "buyitem", "buyiteminslot", "ghost", "invis",
    "bindplayer", "summon", "showlabel", "setsecurity", "nuke"};

void Start() {
  FuzzStartLibrary();
  QDataStoreInitPools();
  ConsoleCommandInitialize();
  ClientRegisterDebugCommands();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  uint32_t    pick = data[0];
  if (pick == 255) {
    uint32_t numbers[3];
    ClientParseMemLine(rest.c_str(), numbers);
    ClientMemFileNameValid(rest.c_str());
    return 0;
  }
  std::string line = std::string(s_commands[pick % (sizeof s_commands / sizeof s_commands[0])]) + " " + rest;
  // One line: a newline would start another command.
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == ';' || c == 0)
      c = ' ';
  ConsoleCommandExecute(line.c_str(), 0);
  return 0;
}
