// The world's console commands.
#include "WorldClient/WorldCommands.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Os/Time.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/World.h"
#include "YLog.h"
#include "YStr.h"

#include <cstdio>
#include <cstring>

namespace {

void Say(const char* text) { ConsoleWrite(text, CONSOLE_COLOR_DEFAULT); }

// Toggles a render flag and says which way it went.
int Toggle(uint32_t flag, const char* on, const char* off) {
  // The flag is flipped first, so the test on the next line sees the new state and picks the text
  // for what now holds.
  CWorld::renderFlags ^= flag;
  Say((CWorld::renderFlags & flag) ? on : off);
  return 1;
}

// Returns false for null, empty or non-numeric text and leaves value as it was, so callers set
// their fallback before the call. Text after the number is ignored: "12abc" gives 12.
bool ReadInt(const char* arguments, int* value) { return arguments && sscanf(arguments, "%d", value) == 1; }

int ShowDetailDoodads(const char*, const char*) {
  return Toggle(WRF_DETAILDOODADS, "Detail doodads enabled.", "Detail doodads disabled.");
}

int MaxLod(const char*, const char* arguments) {
  int value = 0;
  ReadInt(arguments, &value);
  // The result is 2 or 3 whatever is typed: 0 and 1 are raised to 2, 2 and 3 are kept, and
  // anything else, such as 7 or -1, becomes 3. Unreadable input leaves value at 0 and so sets 2.
  CWorld::maxLod = value == 0 || value == 1 ? 2 : value == 2 || value == 3 ? (uint32_t)value : 3;
  return 1;
}

int ShowCull(const char*, const char*) {
  return Toggle(WRF_CULLING, "Terrain culling enabled.", "Terrain culling disabled.");
}

int SetShadow(const char*, const char* arguments) {
  float v[4];
  // With fewer than four numbers ok is false and the loop below does not read v, which is then
  // partly unset. The range test accepts both ends, 0 and 1, and refuses NaN.
  bool  ok = arguments && sscanf(arguments, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) == 4;
  for (uint32_t i = 0; ok && i < 4; ++i)
    ok = v[i] >= 0.0f && v[i] <= 1.0f;
  if (!ok) {
    Say("Color values must be in range (0.0,1.0).");
    return 1;
  }
  uint32_t b[4];
  for (uint32_t i = 0; i < 4; ++i)
    b[i] = (uint32_t)(v[i] * 255.0f);
  // The first number lands in the top byte and the fourth in the lowest. Input "1 0.5 0 1" gives
  // 255, 127 (127.5 cut off), 0 and 255, packed as 0xFF7F00FF.
  CWorld::SetShadowColor(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  return 1;
}

// One flag chooses between two lighting modes, so both texts say "enabled".
int MapObjLightMode(const char*, const char*) {
  return Toggle(WRF_MAPOBJVERTEXLIGHT, "MapObj vertex light enabled.", "MapObj lightmaps enabled.");
}

int WaterShow(const char*, const char*) { return Toggle(WRF_WATER, "Water enabled", "Water disabled"); }

int WaterMaxLod(const char*, const char* arguments) {
  int value = 0;
  ReadInt(arguments, &value);
  // Clamps to 0 .. 4, so 12 becomes 4 and -3 becomes 0. Unreadable input also sets 0 rather than
  // keeping the old value, unlike StoreInt.
  CWorld::waterMaxLod = value < 0 ? 0 : value > 4 ? 4 : (uint32_t)value;
  return 1;
}

// Stores the number without a range check and leaves the target alone when none can be read.
int StoreInt(const char* arguments, uint32_t* target) {
  int value = 0;
  if (ReadInt(arguments, &value))
    *target = (uint32_t)value;
  return 1;
}

int WaterWaves(const char*, const char* arguments)    { return StoreInt(arguments, &CWorld::waterWaves); }
int WaterSpecular(const char*, const char* arguments) { return StoreInt(arguments, &CWorld::waterSpecular); }
int WaterRipples(const char*, const char* arguments)  { return StoreInt(arguments, &CWorld::waterRipples); }

int WaterParticulates(const char*, const char*) {
  return Toggle(WRF_PARTICULATES, "Particulates enabled", "Particulates disabled");
}

int ShowShadow(const char*, const char*) {
  return Toggle(WRF_SHADOWS, "Terrain shadow enabled.", "Terrain shadow disabled.");
}

int ShowLowDetail(const char*, const char*) {
  return Toggle(WRF_LOWDETAIL, "Terrain low detail enabled.", "Terrain low detail disabled.");
}

int ShowSimpleDoodads(const char*, const char*) {
  // This switch is a variable of its own and not a bit in renderFlags, so Toggle cannot serve it.
  CWorld::simpleDoodads = !CWorld::simpleDoodads;
  Say(CWorld::simpleDoodads ? "Simple doodads enabled." : "Simple doodads disabled.");
  return 1;
}

int DetailDoodadAlpha(const char*, const char* arguments) {
  int value = -1;
  if (!ReadInt(arguments, &value) || value < 0 || value > 255) {
    Say("Alpha ref range 0 - 255.");
    return 1;
  }
  CWorld::detailDoodadAlphaRef = (uint32_t)value;
  return 1;
}

// A log name is a bare file name: the log stays in the logs folder.
bool BareName(const char* name) {
  // An empty name is refused too, which is how OpenTextureLog notices a missing argument.
  return name && *name && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

// Returns 0, after a message, when the name is refused. Otherwise the caller owns the log and has
// to close it, as both texture commands do.
HYLOG OpenTextureLog(const char* arguments) {
  // Starts empty so that a null or blank argument fails BareName. The scan takes one word of at
  // most 127 characters, which leaves room for the terminator.
  char name[128] = "";
  if (arguments)
    sscanf(arguments, "%127s", name);
  if (!BareName(name)) {
    Say("Must specify log file name.");
    return 0;
  }
  char stamp[64];
  OsGetTimeStampString(stamp, sizeof(stamp));
  char file[256];
  // The longest result fits: 127 for the name, 1 for the underscore, 63 for the stamp and 4 for
  // the extension make 195 characters.
  snprintf(file, sizeof(file), "%s_%s.log", name, stamp);
  HYLOG log = 0;
  YLogCreate(file, YLOG_OPENNOW, &log);
  return log;
}

int EnumTextures(const char*, const char* arguments) {
  HYLOG log = OpenTextureLog(arguments);
  if (!log)
    return 0;
  TextureEnumTextures(log);
  // Divides bytes by 1024 * 1024, so 3145728 bytes print as 3.00.
  YLogWrite(log, "Terrain Texture in Mbytes:\t\t%.2f", (double)CMap::ComputeTextureMemory() / (1024.0 * 1024.0));
  YLogClose(log);
  return 1;
}

int EnumTextureGxCache(const char*, const char* arguments) {
  HYLOG log = OpenTextureLog(arguments);
  if (!log)
    return 0;
  TextureEnumGxCache(log);
  YLogClose(log);
  return 1;
}

struct WorldCommand {
  const char*        name;
  COMMANDHANDLERPROC handler;
  uint32_t           category;
};

// Registering and unregistering both walk this table, so a new row is enough to add a command and
// have it removed again. Two names may share a handler: waterShow and showWater flip the same
// flag.
const WorldCommand s_commands[] = {
    {"showDetailDoodads", ShowDetailDoodads, CATEGORY_GRAPHICS},
    {"maxLOD", MaxLod, CATEGORY_GRAPHICS},
    {"showCull", ShowCull, CATEGORY_GRAPHICS},
    {"setShadow", SetShadow, CATEGORY_GRAPHICS},
    {"mapObjLightMode", MapObjLightMode, CATEGORY_GRAPHICS},
    {"waterShow", WaterShow, CATEGORY_GRAPHICS},
    {"showWater", WaterShow, CATEGORY_GRAPHICS},
    {"waterMaxLOD", WaterMaxLod, CATEGORY_GRAPHICS},
    {"waterWaves", WaterWaves, CATEGORY_GRAPHICS},
    {"waterSpecular", WaterSpecular, CATEGORY_GRAPHICS},
    {"waterRipples", WaterRipples, CATEGORY_GRAPHICS},
    {"waterParticulates", WaterParticulates, CATEGORY_GRAPHICS},
    {"showShadow", ShowShadow, CATEGORY_GRAPHICS},
    {"showLowDetail", ShowLowDetail, CATEGORY_GRAPHICS},
    {"showSimpleDoodads", ShowSimpleDoodads, CATEGORY_GRAPHICS},
    {"detailDoodadAlpha", DetailDoodadAlpha, CATEGORY_GRAPHICS},
    {"enumTextures", EnumTextures, CATEGORY_DEBUG},
    {"enumTextureGxCache", EnumTextureGxCache, CATEGORY_DEBUG},
};

}  // namespace

void WorldRegisterCommands() {
  for (const WorldCommand& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, c.category, nullptr);
}

void WorldUnregisterCommands() {
  for (const WorldCommand& c : s_commands)
    ConsoleCommandUnregister(c.name);
}
