// Sound debug commands: the ping sound, the reverb Room shortcut and the reverb records of outdoor
// areas and indoor map-object groups, edited property by property and dumped to text files.
#include "SoundInterface/SoundDebug.h"
#include "SoundInterface/SoundHooks.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"
#include "SoundInterface/SoundReverb.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Event/EvtApi.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "YStr.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using NQuillan::C3Vector;

namespace {

// ---- the ping --------------------------------------------------------------------------------------
constexpr uint32_t PING_MIN_INTERVAL = 100;

// Zero means the ping is off: PingIdle then does nothing, and shutdown resets it.
int32_t  s_pingEntry    = 0;
uint32_t s_pingInterval = 0;
// Fixed when the command runs. The ping stays there and does not follow the player.
C3Vector s_pingPosition;
uint32_t s_pingLast     = 0;
bool     s_pingDue      = true;   // no ping since the command: the next pass plays

void Print(const char* text) { ConsoleWrite(text, 0); }

// Plays the chosen entry once per interval while the active player's object can be found. The
// return value is 1 on each path, whether or not a ping was played.
int PingIdle(const void*, void*) {
  if (!s_pingEntry || !SoundHooks().ObjectPtr(SoundHooks().ActivePlayer()))
    return 1;
  uint32_t now = OsGetAsyncTimeMs();
  // The signed difference keeps the test right when the 32-bit millisecond counter wraps. With a
  // last ping at 0xFFFFFFF0 and an interval of 100, the next is due at 84; at 50 the difference is
  // -34, so it waits.
  if (!s_pingDue && (int32_t)(now - (s_pingLast + s_pingInterval)) < 0)
    return 1;
  SoundInterfacePlaySound(s_pingEntry, &s_pingPosition, -1, 1.0f);
  // The next interval counts from this pass and not from the due time, so a long frame does not
  // cause a burst of late pings.
  s_pingLast = now;
  s_pingDue  = false;
  return 1;
}

// Takes an entry and an interval in milliseconds. Empty arguments change nothing, and entry 0
// turns the ping off but still stores the interval.
int Command_PingSound(const char*, const char* arguments) {
  if (!arguments || !*arguments)
    return 1;
  s_pingDue = true;
  // Seeded with the present settings because sscanf leaves a variable alone when its number is
  // missing: an entry typed alone keeps the former interval.
  int32_t entry    = s_pingEntry;
  int32_t interval = (int32_t)s_pingInterval;
  sscanf(arguments, "%d %d", &entry, &interval);
  s_pingEntry    = entry;
  s_pingInterval = (uint32_t)interval;
  if (!s_pingEntry) {
    Print("Disabling ping sound");
    return 1;
  }
  // Raises short intervals to the minimum: 40 becomes 100, and so does the initial 0 when no
  // interval was ever given.
  if (s_pingInterval <= PING_MIN_INTERVAL)
    s_pingInterval = PING_MIN_INTERVAL;
  if (CGObject_C* player = SoundHooks().ObjectPtr(SoundHooks().ActivePlayer())) {
    SoundHooks().ObjectPosition(player, &s_pingPosition);
    // Lifts the source two units above the position the object reports.
    s_pingPosition.z += 2.0f;
  } else {
    // With no player object the listener's place is stored instead, but PingIdle stays silent
    // until a player can be found.
    s_pingPosition = Sound::GetListenerPosition();
  }
  ConsolePrintf("Ping sound %d set for interval of %d milliseconds", 0, s_pingEntry, (int32_t)s_pingInterval);
  return 1;
}

int Command_RoomType(const char*, const char* arguments) {
  int32_t room = arguments && *arguments ? (int32_t)strtol(arguments, nullptr, 10) : 0;
  // The unsigned comparison catches 0 to 25 alone. A typed 10 or a missing argument becomes 25,
  // while -1000 is huge as unsigned and passes through unchanged.
  if ((uint32_t)room <= 25)
    room = 25;
  SoundInterfaceSetReverbRoom(room);
  return 1;
}

// ---- reverb records --------------------------------------------------------------------------------
struct CHUNKRECORD {
  // All zero in a new record; the values are filled in one at a time by Command_SetChunkProperty.
  SOUNDREVERBPROPERTIES properties = {};
  uint32_t              mapId      = 0;    // outdoor
  uint32_t              area       = 0;    // outdoor: the world's area value
  std::string           fileName;          // indoor: the map object's file, without its folder
  std::string           groupName;         // indoor
};

// Records are appended and not removed one by one, so an index stays valid until shutdown empties
// the set. In an empty set current is 0, which equals the size, so a range test on current also
// catches emptiness.
struct CHUNKSET {
  std::vector<CHUNKRECORD> records;
  uint32_t                 current = 0;
};

CHUNKSET s_outdoor;
CHUNKSET s_indoor;
// Chooses the set that every record command works on, through Set(). Switching leaves the records
// of the other set in place.
bool     s_indoorSet      = false;
// Map given at the latest outdoor registration; Command_CreateChunk copies it into new outdoor
// records.
uint32_t s_outdoorMapId   = 0;
bool     s_chunkCommands  = false;

CHUNKSET& Set() { return s_indoorSet ? s_indoor : s_outdoor; }

// Describes one field of the reverb properties by byte offset, so that showing, setting and
// dumping can share a single table.
struct PROPERTY {
  const char* name;
  bool        isInt;
  size_t      offset;
};

// The field name serves as both the printed label and the offsetof member, so the two cannot drift
// apart. The isInt value is not checked against the field and must match its real type.
#define REVERB_PROPERTY(name, isInt) {#name, isInt, offsetof(SOUNDREVERBPROPERTIES, name)}
// The order matters twice: a property's number at the console is its index plus one, and the dump
// writes its values in this order. Moving a row changes both.
const PROPERTY s_properties[SOUNDDEBUG_PROPERTIES] = {
  REVERB_PROPERTY(Environment, true),        REVERB_PROPERTY(DecayTime, false),
  REVERB_PROPERTY(EnvSize, false),           REVERB_PROPERTY(EnvDiffusion, false),
  REVERB_PROPERTY(Room, true),               REVERB_PROPERTY(RoomHF, true),
  REVERB_PROPERTY(DecayHFRatio, false),      REVERB_PROPERTY(Reflections, true),
  REVERB_PROPERTY(ReflectionsDelay, false),  REVERB_PROPERTY(Reverb, true),
  REVERB_PROPERTY(ReverbDelay, false),       REVERB_PROPERTY(RoomRolloffFactor, false),
  REVERB_PROPERTY(AirAbsorptionHF, false),   REVERB_PROPERTY(RoomLF, true),
  REVERB_PROPERTY(DecayLFRatio, false),      REVERB_PROPERTY(EchoTime, false),
  REVERB_PROPERTY(EchoDepth, false),         REVERB_PROPERTY(ModulationTime, false),
  REVERB_PROPERTY(ModulationDepth, false),   REVERB_PROPERTY(HFReference, false),
  REVERB_PROPERTY(LFReference, false),       REVERB_PROPERTY(Environment, true),
};
#undef REVERB_PROPERTY

// Reads or writes the field in place through its offset. It is valid only for rows with isInt set;
// FloatAt serves the others.
int32_t& IntAt(SOUNDREVERBPROPERTIES& p, const PROPERTY& d) {
  return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&p) + d.offset);
}
float& FloatAt(SOUNDREVERBPROPERTIES& p, const PROPERTY& d) {
  return *reinterpret_cast<float*>(reinterpret_cast<char*>(&p) + d.offset);
}

// Builds the one-line label of a record in the active set. The index must be in range, as it is
// not checked here. Outdoors the area splits into two halves: map 0 with area 2097201 (32 * 65536
// + 49) reads "c0z32s49".
std::string ShortForm(uint32_t index) {
  const CHUNKSET&    set     = Set();
  const CHUNKRECORD& r       = set.records[index];
  const char*        current = index == set.current ? "[CURRENT]" : "";
  char               line[512];
  if (s_indoorSet)
    YStrPrintf(line, sizeof line, "[%03d]   \"%s_%s\" %s", (int)index, r.fileName.c_str(), r.groupName.c_str(),
               current);
  else
    YStrPrintf(line, sizeof line, "[%03d]   %d \"c%dz%ds%d\" %s", (int)index, (int)r.area, (int)r.mapId,
               (int)(r.area >> 16), (int)(r.area & 0xFFFF), current);
  return line;
}

int Command_ListChunks(const char*, const char*) {
  const CHUNKSET& set = Set();
  for (uint32_t i = 0; i < set.records.size(); ++i)
    Print(ShortForm(i).c_str());
  ConsolePrintf("listed %d entries", 0, (int)set.records.size());
  return 1;
}

// Adds a zeroed record for the place where the player stands and makes it current. The place must
// suit the active set, so the indoor set refuses a player outdoors and the other way round.
int Command_CreateChunk(const char*, const char*) {
  CGObject_C* player = SoundHooks().ObjectPtr(SoundHooks().ActivePlayer());
  if (!player) {
    Print("Error, can't locate current player!");
    return 1;
  }
  CMapEntity* entity = SoundHooks().ObjectEntity(player);
  if (!entity) {
    Print("Error, can't locate current player's worldobject!");
    return 1;
  }
  bool        inside = SoundHooks().WorldIsEntityInMapObj(entity);
  // Holds just the identifying fields; it is compared with the existing records and appended if
  // none matches.
  CHUNKRECORD key;
  if (!s_indoorSet) {
    if (inside) {
      Print("Error, you don't seem to be outdoors!");
      return 1;
    }
    C3Vector position;
    SoundHooks().ObjectPosition(player, &position);
    // The map comes from the registration call, since the hooks used here supply only the area.
    key.mapId = s_outdoorMapId;
    key.area  = SoundHooks().WorldGetAreaId(position.x, position.y);
  } else {
    if (!inside) {
      Print("Error, you don't seem to be indoors!");
      return 1;
    }
    const char* file = nullptr;
    if (!SoundHooks().WorldMapObjFileName(entity, &file) || !file || !*file) {
      OsOutputDebugString("SndDebugCreateChunk: the map object has no file name\n");
      return 1;
    }
    // Keeps what follows the last backslash, so "World\Inn.wmo" is stored as "Inn.wmo". A name
    // without a backslash is kept whole.
    const char* slash = YStrRChr(file, '\\');
    key.fileName  = std::string(slash ? slash + 1 : file).substr(0, SOUNDDEBUG_NAMECHARS);
    // The group is the camera's, whereas the file name comes from the player's entity. Both are
    // cut to the same length.
    key.groupName = std::string(SoundHooks().WorldCameraGroupName()).substr(0, SOUNDDEBUG_NAMECHARS);
  }
  CHUNKSET& set = Set();
  for (uint32_t i = 0; i < set.records.size(); ++i) {
    const CHUNKRECORD& r    = set.records[i];
    // Indoor names match without regard to case; outdoor records need both map and area to be
    // equal.
    bool               same = s_indoorSet ? !YStrCmpI(r.fileName.c_str(), key.fileName.c_str(), YSTR_NOBOUND) &&
                                                !YStrCmpI(r.groupName.c_str(), key.groupName.c_str(), YSTR_NOBOUND)
                                          : r.mapId == key.mapId && r.area == key.area;
    // One place has one record. A repeat prints the existing one and leaves current as it was.
    if (same) {
      Print(ShortForm(i).c_str());
      return 1;
    }
  }
  set.records.push_back(key);
  set.current = (uint32_t)set.records.size() - 1;
  Print("Created:");
  Print(ShortForm(set.current).c_str());
  return 1;
}

int Command_SetCurrentChunk(const char*, const char* arguments) {
  if (!arguments || !*arguments) {
    Print("Error, this command needs a parameter, use \"ShowCurrentChunk\" to list chunks.");
    return 1;
  }
  CHUNKSET&     set   = Set();
  // Kept as unsigned long until the range test, so that a large number is not narrowed into a
  // valid index. Text without digits reads as 0.
  unsigned long index = strtoul(arguments, nullptr, 10);
  if (index >= set.records.size()) {
    Print("Error, invalid chunk # specified!");
    return 1;
  }
  set.current = (uint32_t)index;
  ConsolePrintf("Current chunk set to %d", 0, (int)index);
  return 1;
}

int Command_ShowCurrentChunk(const char*, const char*) {
  CHUNKSET& set = Set();
  if (set.records.empty()) {
    Print("No chunks created, use \"SndDebugCreateChunk\" to create a chunk for your current position");
    return 1;
  }
  if (set.current >= set.records.size()) {
    Print("Error, the current chunk is greater than the number of chunks..something is wrong!");
    return 1;
  }
  Print(ShortForm(set.current).c_str());
  SOUNDREVERBPROPERTIES& p = set.records[set.current].properties;
  // Prints numbers from 1, the same numbers that Command_SetChunkProperty accepts.
  for (uint32_t n = 0; n < SOUNDDEBUG_PROPERTIES; ++n) {
    const PROPERTY& d = s_properties[n];
    if (d.isInt)
      ConsolePrintf("[%02d]: \"%s\": %d", 0, (int)n + 1, d.name, IntAt(p, d));
    else
      ConsolePrintf("[%02d]: \"%s\": %g", 0, (int)n + 1, d.name, (double)FloatAt(p, d));
  }
  return 1;
}

// Takes a property number and a value for the current record. For example, "5 -1000" sets Room,
// the fifth row of the table. A missing value counts as 0, and a missing number is reported as
// unknown.
int Command_SetChunkProperty(const char*, const char* arguments) {
  CHUNKSET& set = Set();
  if (set.current >= set.records.size()) {
    Print("Error: the current chunk is invalid, contact Norl");
    return 1;
  }
  int   number = 0;
  float value  = 0.0f;
  if (arguments)
    sscanf(arguments, "%d %f", &number, &value);
  SOUNDREVERBPROPERTIES& p = set.records[set.current].properties;
  if (number >= 1 && number <= (int)SOUNDDEBUG_PROPERTIES) {
    const PROPERTY& d = s_properties[number - 1];
    // The value is parsed as a float for both kinds, so integer properties are converted before
    // they are stored.
    if (d.isInt)
      IntAt(p, d) = SoundInterfaceWhole(value);
    else
      FloatAt(p, d) = value;
  } else {
    ConsolePrintf(s_indoorSet ? "Error, unregonized property %d!" : "Error, unrecognized property %d!", 0, number);
  }
  // Hands over the whole record, not just the edited field, with the same record for both
  // arguments.
  SoundInterfaceSetReverbProperties(p, p);
  return 1;
}

// Writes the active set as text: the record count, then for each record its name and one line per
// property in table order, without labels.
int Command_DumpChunks(const char*, const char*) {
  CHUNKSET& set = Set();
  if (set.records.empty()) {
    Print("Error, no chunk info found!");
    return 1;
  }
  FILE* out = nullptr;
  // Tries the numbers 00 to 99 and stops at the first name that can be opened for writing.
  for (int n = 0; n < 100 && !out; ++n) {
    char name[64];
    YStrPrintf(name, sizeof name, s_indoorSet ? "SndEAXChunkInfo_INDOORS_%02d.txt" : "SndEAXChunkInfo_OUTDOORS_%02d.txt",
               n);
    out = fopen(name, "w");
  }
  if (!out) {
    Print("Error, cannot create output file!");
    return 1;
  }
  fprintf(out, "%d\n", (int)set.records.size());
  for (CHUNKRECORD& r : set.records) {
    if (s_indoorSet)
      fprintf(out, "%s_%s\n", r.fileName.c_str(), r.groupName.c_str());
    else
      fprintf(out, "c%dz%ds%d\n", (int)r.mapId, (int)(r.area >> 16), (int)(r.area & 0xFFFF));
    for (const PROPERTY& d : s_properties) {
      if (d.isInt)
        fprintf(out, "%d\n", IntAt(r.properties, d));
      else
        fprintf(out, "%0.4f\n", (double)FloatAt(r.properties, d));
    }
  }
  fclose(out);
  return 1;
}

struct CHUNKCOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
};

// Registration and removal both walk this table, so a command added here is handled by both.
const CHUNKCOMMAND s_chunkCommandTable[] = {
  {"SndDebugListChunks", Command_ListChunks},           {"SndDebugCreateChunk", Command_CreateChunk},
  {"SndDebugSetCurrentChunk", Command_SetCurrentChunk}, {"SndDebugSetChunkProperty", Command_SetChunkProperty},
  {"SndDebugShowCurrentChunk", Command_ShowCurrentChunk}, {"SndDebugDumpChunks", Command_DumpChunks},
};

void UnregisterChunkCommands() {
  for (const CHUNKCOMMAND& c : s_chunkCommandTable)
    ConsoleCommandUnregister(c.name);
  s_chunkCommands = false;
}

}  // namespace

void SoundDebugInitialize() {
  ConsoleCommandRegister("SndDebugPingSound", Command_PingSound, 0, nullptr);
  ConsoleCommandRegister("SndDebugRoomType", Command_RoomType, 0, nullptr);
  EventRegister(EVENT_ID_IDLE, PingIdle);
}

// Empties both record sets and clears the ping entry, so a later direct call of SoundDebugPingIdle
// plays nothing.
void SoundDebugShutdown() {
  ConsoleCommandUnregister("SndDebugPingSound");
  ConsoleCommandUnregister("SndDebugRoomType");
  if (s_chunkCommands)
    UnregisterChunkCommands();
  s_outdoor = CHUNKSET();
  s_indoor  = CHUNKSET();
  s_pingEntry = 0;
  EventUnregister(EVENT_ID_IDLE, PingIdle);
}

// Can be called again to switch sets: the commands are removed and registered anew, while their
// handlers find the set through s_indoorSet. For the indoor set mapId is ignored and the outdoor
// map is kept.
void SoundDebugRegisterChunkCommands(int indoor, uint32_t mapId) {
  SoundInterfaceTapCall("SoundDebugRegisterChunkCommands(%d, %u)", indoor, mapId);
  UnregisterChunkCommands();
  s_indoorSet = indoor != 0;
  if (!s_indoorSet)
    s_outdoorMapId = mapId;
  for (const CHUNKCOMMAND& c : s_chunkCommandTable)
    ConsoleCommandRegister(c.name, c.handler, 0, nullptr);
  s_chunkCommands = true;
}

// Gives code outside this unit access to the handler, which has internal linkage.
int SoundDebugPingIdle(const void* data, void* param) { return PingIdle(data, param); }
