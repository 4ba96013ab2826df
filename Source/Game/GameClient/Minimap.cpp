#include "Game/GameClient/Minimap.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"
#include "stpl.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr const char* kMinimapDir  = "Textures\\Minimap";
constexpr uint32_t    DIRTY_BIT    = 0x1;
constexpr uint32_t    DEFAULT_ZOOM = 3;

// Outdoor chunks across the view and indoor cell sizes (yards), by zoom level.
constexpr int32_t s_chunksPerSizeAtZoom[NUM_ZOOMS] = {14, 12, 10, 8, 6, 4};
constexpr float   s_indoorCellSize[NUM_ZOOMS]      = {150.0f, 120.0f, 90.0f, 60.0f, 40.0f, 25.0f};
constexpr float   CHUNK_SIZE                       = 33.333332f;

// ---- the texture index ---------------------------------------------------------------------------
struct MINIMAPMD5NAME : public TYHashObject<MINIMAPMD5NAME, HASHKEY_STRI> {
  char value[MINIMAP_VALUE_CHARS];
};

TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI>& Index() {
  static TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI> s_index;
  return s_index;
}

// ---- the view's state ----------------------------------------------------------------------------
struct MINIMAPSTATE {
  uint32_t outdoorZoom = DEFAULT_ZOOM;
  uint32_t indoorZoom  = DEFAULT_ZOOM;
  bool     indoor      = false;
  uint32_t flags       = 0;
  float    lastPos[3]  = {0.0f, 0.0f, 0.0f};
  int32_t  lastMapId   = -1;
  int32_t  lastGroup   = -1;
};

MINIMAPSTATE s_state;

// A translated name names a file inside the minimap folder: no "..", no absolute or drive name.
bool IsRelativeName(const char* name) {
  if (!name[0] || name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
    return false;
  for (const char* p = name; (p = strstr(p, "..")) != nullptr; ++p)
    if ((p == name || p[-1] == '\\' || p[-1] == '/') && (!p[2] || p[2] == '\\' || p[2] == '/'))
      return false;
  return true;
}

void AddIndexLine(char* line) {
  if (!strncmp(line, "dir:", 4))
    return;
  char* tab = strchr(line, '\t');
  if (!tab)
    return;
  *tab = 0;
  TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI>& index = Index();
  uint32_t        hash  = YStrHashI(line);
  MINIMAPMD5NAME* entry = index.Find(hash, line);
  if (!entry)
    entry = index.New(hash, line);
  YStrCopy(entry->value, tab + 1, sizeof entry->value);
}

// The zoom a console variable holds, through the same bound as MinimapSetZoom.
uint32_t ZoomFromVariable(const char* name) {
  const CVar* var = CVarLookup(name);
  if (!var)
    return DEFAULT_ZOOM;
  int32_t v = var->m_intValue;
  return v < 0 ? 0u : (uint32_t)v >= NUM_ZOOMS ? NUM_ZOOMS - 1 : (uint32_t)v;
}

}  // namespace

// ---- texture index ---------------------------------------------------------------------------------
void MinimapLoadTextureIndex() {
  char path[MINIMAP_LINE_CHARS];
  YStrPrintf(path, sizeof path, "%s\\md5translate.txt", kMinimapDir);
  void*    data = nullptr;
  uint32_t size = 0;
  if (!YFileLoadFile(path, &data, &size, 1, nullptr) || !data)
    return;
  const char* cursor = static_cast<const char*>(data);
  char        line[MINIMAP_LINE_CHARS];
  while (YStrTokenize(&cursor, line, sizeof line, "\r\n", nullptr))
    AddIndexLine(line);
  YFileUnloadFile(data);
}

void MinimapTranslateTextureName(const char* name, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  buffer[0] = 0;
  const MINIMAPMD5NAME* entry = name ? Index().Find(YStrHashI(name), name) : nullptr;
  if (!entry || !IsRelativeName(entry->value)) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "No minimap texture: \"%s\"", name ? name : "");
    return;
  }
  YStrPrintf(buffer, size, "%s\\%s", kMinimapDir, entry->value);
}

void MinimapGetAreaTextureName(MinimapArea area, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  buffer[0] = 0;
  int32_t       mapId = s_state.lastMapId;
  const MapRec* map   = mapId >= 0 && mapId <= g_mapDB.GetMaxID() ? g_mapDB.GetRecord(mapId) : nullptr;
  if (!map || !map->m_Directory || !map->m_Directory[0]) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "NOCONTINENTNAME|%d", mapId);
    return;
  }
  char name[MINIMAP_LINE_CHARS];
  YStrPrintf(name, sizeof name, "%s\\map%d_%d.pxp", map->m_Directory, area.x, area.y);
  MinimapTranslateTextureName(name, buffer, size);
}

void MinimapIndoorTextureName(const char* mapObjName, int32_t group, int32_t x, int32_t y, char* buffer,
                              size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  YStrPrintf(buffer, size, "%s_%03d_%02d_%02d.pxp", mapObjName ? mapObjName : "", group, x, y);
}

HTEXTURE MinimapLoadTexture(const char* path) {
  if (!path || !path[0])
    return nullptr;
  CStatus status;   // its entries are not reported
  return TextureCreate(path, &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), 0);
}

uint32_t MinimapTextureIndexCount() {
  uint32_t count = 0;
  for (const MINIMAPMD5NAME* e = Index().Head(); e; e = Index().Next(e))
    ++count;
  return count;
}

// ---- life --------------------------------------------------------------------------------------------
int MinimapInitialize(int32_t mapId) {
  s_state.lastMapId   = mapId;
  s_state.outdoorZoom = ZoomFromVariable("minimapZoom");
  s_state.indoorZoom  = ZoomFromVariable("minimapInsideZoom");
  FrameScript_SignalEvent(EVENT_MINIMAP_UPDATE_ZOOM);
  MinimapLoadTextureIndex();
  return 1;
}

void MinimapShutdown() {
  for (float& p : s_state.lastPos)
    p = FLT_MAX;
  s_state.lastMapId = -1;
  s_state.lastGroup = -1;
  s_state.flags    &= ~DIRTY_BIT;
  Index().Clear();
}

// ---- zoom ------------------------------------------------------------------------------------------
void MinimapSetZoom(uint32_t level) {
  if (level >= NUM_ZOOMS)
    level = NUM_ZOOMS - 1;
  uint32_t& zoom = s_state.indoor ? s_state.indoorZoom : s_state.outdoorZoom;
  if (zoom == level)
    return;
  zoom           = level;
  s_state.flags |= DIRTY_BIT;
  CVar* var      = CVarLookup(s_state.indoor ? "minimapInsideZoom" : "minimapZoom");
  if (!var)
    return;
  char text[16];
  YStrPrintf(text, sizeof text, "%d", (int)level);
  var->Set(text, true, false, false);
}

uint32_t MinimapGetZoom() { return s_state.indoor ? s_state.indoorZoom : s_state.outdoorZoom; }
uint32_t MinimapGetZoomLevels() { return NUM_ZOOMS; }

float MinimapGetViewRadius() {
  if (s_state.indoor)
    return s_indoorCellSize[s_state.indoorZoom];
  return (float)(s_chunksPerSizeAtZoom[s_state.outdoorZoom] * 0.5 * CHUNK_SIZE);
}

float MinimapGetViewRadiusChecked() {
  YPARAMCHECK(s_state.outdoorZoom < NUM_ZOOMS, "s_currentZoom < NUM_ZOOMS");
  return MinimapGetViewRadius();
}

int32_t MinimapGetMapId() { return s_state.lastMapId; }
void    MinimapSetMapId(int32_t mapId) { s_state.lastMapId = mapId; }
bool    MinimapIsIndoors() { return s_state.indoor; }
bool    MinimapIsDirty() { return (s_state.flags & DIRTY_BIT) != 0; }
