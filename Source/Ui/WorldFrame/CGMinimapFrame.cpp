/*
 * Draws the map around the player and answers hovering over it. All minimap frames share one
 * static state block, which must be set up with a map id before drawing. A draw updates terrain
 * quads, indoor state and party records, projects the points of interest, places rim arrows and,
 * at intervals, collects blips from the visible objects. Mouse moves test the positions left by
 * the last draw to choose a tooltip. Pings are kept in world coordinates and leave as a script
 * event with coordinates relative to the view.
 */
#include "Ui/CGMinimapFrame.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleModel.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/XMLTree.h"
#include "Game/GameClient/Minimap.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Os/Time.h"
#include "Services/Camera.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"
#include "Ui/ScriptArgs.h"
#include "YErr.h"
#include "YLog.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

constexpr float    LANDMARK_SCALE   = 0.4f;
constexpr float    PARTY_SCALE      = 0.133f;
// Rim arrows sit on a circle around (0.048, 0.048) in model units. The radius is 0.0456, so
// positions run from 0.0024 to 0.0936 on both axes.
constexpr float    RIM_CENTER       = 0.048f;
constexpr float    RIM_RADIUS       = 0.95f * 0.048f;
constexpr float    MODEL_OFFSET     = 0.003f;
constexpr float    PLAYER_OFFSET    = 0.001f;
constexpr float    MODEL_SIZE       = 0.1f;
// The hit box of a rim arrow, measured from the model's position: 0.015 to the right, and from
// 0.001 to 0.016 upward.
constexpr float    ARROW_BOX        = 0.015f;
constexpr float    ARROW_BOX_BOTTOM = 0.001f;
constexpr float    ARROW_BOX_TOP    = 0.016f;
constexpr float    TOOLTIP_PADDING  = 0.015f;
constexpr float    SCREEN_WIDTH     = 0.8f;
constexpr float    INDOOR_CELL_SIZE = 10.0f;
constexpr uint32_t PARTY_SLOTS      = 4;

// The icon cell and display scale of each blip list, in draw and hover order.
struct BLIPLISTKIND {
  uint32_t cell;
  float    scale;
};
// The index is the list number in s_unit.blips. A list added without a row here would get cell 0
// and scale 0, so its blips would have no size.
constexpr BLIPLISTKIND s_blipKinds[MINIMAP_BLIP_LISTS] = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {4, 1.3f}};

// State shared by all minimap frames. Static storage starts the texture handles as null and the
// initialized flag as false, which Render and Shutdown rely on before the first Initialize.
struct MINIMAPUNIT {
  bool                          initialized;
  HTEXTURE                      maskTexture;
  HTEXTURE                      iconTexture;
  HTEXTURE                      blipTexture;
  C2Vector                      iconCoords[MINIMAP_ICONS][4];
  std::vector<POIINFO>          pois;
  std::vector<POIDIRECTIONDATA> distantPOIs;
  std::vector<OBJINFO>          blips[MINIMAP_BLIP_LISTS];
  MinimapPartyInfo              party[MINIMAP_NUM_BLIPS];
  MinimapQuadData               quads[MAX_QUADDATA];
  MinimapIndoorState            indoor;
  C2Vector                      ping;
  // Index of the landmark arrow under the mouse, -1 for none. A mouse move sets it, and the next
  // PlaceRimModels reads and clears it.
  int32_t                       hoveredLandmark = -1;
  int32_t                       hoveredParty    = -1;
  // True while the hover text belongs to a point of interest or a blip. HideModel then leaves the
  // tooltip up when a rim arrow disappears.
  bool                          tooltipShowsPoint;
};

MINIMAPUNIT s_unit;

FrameScript_MethodHash s_methodHash;
FrameScript_Class      s_scriptClass = {"Minimap", &s_methodHash, nullptr};

// The minimap's own methods, then a frame's.
const FrameScript_Class* MinimapClass() {
  // The base class is looked up on first use, not in the static initializer above, and kept for
  // later calls.
  if (!s_scriptClass.base)
    s_scriptClass.base = FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME);
  return &s_scriptClass;
}

CGPlayer_C* ActivePlayer() { return CGPlayer_C::GetActivePtr(); }

C3Vector PlayerPosition(CGPlayer_C* player) {
  C3Vector position;
  player->GetPosition(&position);
  return position;
}

// The icon sheet is a grid of four columns whose cells are a quarter of the texture wide and high.
// Icon 5 has column 1 and row 1, so u and v both run from 0.25 to 0.5. The first two corners take
// the larger v because DrawSquare starts with the lower edge on screen.
void BuildIconCoords() {
  constexpr float cell = 32.0f / 128.0f;
  for (uint32_t i = 0; i < MINIMAP_ICONS; ++i) {
    const float col = (float)(i % 4), row = (float)(i / 4);
    s_unit.iconCoords[i][0] = C2Vector(col * cell, (row + 1) * cell);
    s_unit.iconCoords[i][1] = C2Vector((col + 1) * cell, (row + 1) * cell);
    s_unit.iconCoords[i][2] = C2Vector(col * cell, row * cell);
    s_unit.iconCoords[i][3] = C2Vector((col + 1) * cell, row * cell);
  }
}

// The status is local and dropped, so a caller learns of a failed load from the handle alone.
HTEXTURE LoadUnitTexture(const char* file) {
  CStatus status;
  return TextureCreate(file, &status, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0), 0);
}

// Skips a null handle and nulls the one it closes, so Shutdown also works after an Initialize that
// returned before loading textures.
void ReleaseTexture(HTEXTURE* texture) {
  if (*texture)
    HandleClose(*texture);
  *texture = nullptr;
}

// A textured square of corners (-s, -s), (s, -s), (-s, s), (s, s) around a point, white.
void DrawSquare(C2Vector at, float half, const C2Vector coords[4]) {
  // The strip forms the triangles 0-1-2 and 1-2-3, so corners and texture coordinates must both
  // keep this zigzag order.
  static const uint16_t indices[4] = {0, 1, 2, 3};
  const C3Vector normal(0.0f, 0.0f, 1.0f);
  const CImVector white(0xFFFFFFFFu);
  C3Vector corners[4] = {C3Vector(at.x - half, at.y - half, 0.0f), C3Vector(at.x + half, at.y - half, 0.0f),
                         C3Vector(at.x - half, at.y + half, 0.0f), C3Vector(at.x + half, at.y + half, 0.0f)};
  // The normal and the colour have stride 0, so the four vertices share one value. The pointers
  // refer to locals and the caller's table, so the draw must come before the unlock and both
  // before returning.
  GxPrimLockVertexPtrs(4, corners, sizeof(C3Vector), &normal, 0, &white, 0, nullptr, 0, coords, sizeof(C2Vector),
                       nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
  GxPrimUnlockVertexPtrs();
}

// The edges count as inside, and x0 and y0 must be the smaller bounds.
bool InBox(float mx, float my, float x0, float y0, float x1, float y1) {
  return mx >= x0 && mx <= x1 && my >= y0 && my <= y1;
}

// A live object's own name goes first, then the name cache, which needs no live object. An empty
// name counts as missing in both places. Null tells HoverText to try the next blip under the
// mouse.
const char* ObjectName(uint64_t guid) {
  if (CGObject_C* object = ClntObjMgrGetObjectPtr(guid))
    if (const char* name = object->GetName(); name && *name)
      return name;
  const NameCache* cached = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
  return cached && *cached->m_name ? cached->m_name : nullptr;
}

// ---- script methods --------------------------------------------------------------------------------
CGMinimapFrame* This(lua_State* L) {
  return static_cast<CGMinimapFrame*>(FrameScript_GetObjectThis(L, MinimapClass()));
}

int Script_GetZoomLevels(lua_State* L) {
  lua_pushnumber(L, MinimapGetZoomLevels());
  return 1;
}

int Script_GetZoom(lua_State* L) {
  lua_pushnumber(L, MinimapGetZoom());
  return 1;
}

int Script_SetZoom(lua_State* L) {
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetZoom(level)");
  // A negative level becomes 0 before the cast; -1 would otherwise turn into 4294967295. The upper
  // limit is left to MinimapSetZoom.
  const int32_t level = ScriptArgInt(L, 2);
  MinimapSetZoom(level < 0 ? 0u : (uint32_t)level);
  return 0;
}

int Script_PingLocation(lua_State* L) {
  CGPlayer_C* player = ActivePlayer();
  if (!player)
    return 0;
  float ox = 0.0f, oy = 0.0f;
  // Argument 1 is the minimap itself, so the offsets are arguments 2 and 3. Without both numbers
  // the ping lands on the player's own position.
  if (lua_isnumber(L, 2) && lua_isnumber(L, 3)) {
    CGMinimapFrame* frame  = This(L);
    const double    radius = MinimapGetViewRadius();
    const double    width = frame->GetWidth(), height = frame->GetHeight();
    // A frame without extent gives no offset rather than a division by zero.
    if (width > 0.0 && height > 0.0) {
      // Pixels become screen units (0.8 across 1024), then a share of the frame, then world units
      // across the view's diameter. With a width of 0.1 and a radius of 100, an offset of 64 gives
      // 0.05, half the width, and so 100 units, the edge of the view.
      ox = (float)(lua_tonumber(L, 2) * 0.8 / 1024.0 / width * 2.0 * radius);
      oy = (float)(lua_tonumber(L, 3) * 0.8 / 1024.0 / height * 2.0 * radius);
    }
  }
  const C3Vector position = PlayerPosition(player);
  // Up on the map is world +x and right is world -y, so the vertical offset is added to x and the
  // horizontal one subtracted from y.
  const float    wx = position.x + oy, wy = position.y - ox;
  // With a party member in slot 0 the ping goes out as a message, and nothing is stored or
  // signalled here. Without one, the event is raised directly below.
  if (CGPartyFrame::GetMemberGUID(0)) {
    CDataStore msg;
    msg.Put(MSG_MINIMAP_PING);
    msg.Put(wx);
    msg.Put(wy);
    msg.Finalize();
    GameUIHooks().Send(&msg);
    return 0;
  }
  CGMinimapFrame::OnMinimapPing(player->GetGUID(), wx, wy);
  return 0;
}

// The ping is converted from world coordinates on each call, so its place on the map shifts as the
// player walks or zooms. With a radius of 100, a ping 50 units further along world x gives y =
// 0.25; 0.5 is the edge. Without a player or a view radius both results are 0.
int Script_GetPingPosition(lua_State* L) {
  CGPlayer_C* player = ActivePlayer();
  double      x = 0.0, y = 0.0;
  if (player) {
    const C3Vector position = PlayerPosition(player);
    const double   diameter = 2.0 * MinimapGetViewRadius();
    if (diameter > 0.0) {
      x = -((double)s_unit.ping.y - position.y) / diameter;
      y = ((double)s_unit.ping.x - position.x) / diameter;
    }
  }
  lua_pushnumber(L, x);
  lua_pushnumber(L, y);
  return 2;
}

const FrameScript_Method s_methods[] = {
    {"GetZoomLevels", Script_GetZoomLevels},   {"GetZoom", Script_GetZoom},
    {"SetZoom", Script_SetZoom},               {"PingLocation", Script_PingLocation},
    {"GetPingPosition", Script_GetPingPosition},
};

}  // namespace

// ---- the unit ----------------------------------------------------------------------------------------
CSimpleFrame* CGMinimapFrame::Create(CSimpleFrame* parent) { return new CGMinimapFrame(parent); }

// Sets up the map layer and the icon table even without a device, so IsInitialized can be true
// while the textures are null. Render tests the mask texture for that case.
void CGMinimapFrame::Initialize(uint32_t mapId) {
  if (s_unit.initialized)   // entered again without leaving: the old state goes first
    Shutdown();
  s_unit.initialized = true;
  MinimapInitialize((int32_t)mapId);
  s_unit.indoor.cellSize = INDOOR_CELL_SIZE;
  BuildIconCoords();
  // Without a device (programs and tests that never open a window) there is nothing to draw with.
  if (!g_theGxDevicePtr)
    return;
  s_unit.maskTexture = LoadUnitTexture("Textures\\MinimapMask");
  YASSERTTEXT(s_unit.maskTexture, "s_minimapMaskTexture");
  s_unit.iconTexture = LoadUnitTexture("Interface\\Minimap\\POIIcons");
  YASSERTTEXT(s_unit.iconTexture, "s_iconTexture");
  s_unit.blipTexture = LoadUnitTexture("Interface\\Minimap\\ObjectIcons");
  YASSERTTEXT(s_unit.blipTexture, "s_blipTexture");
  CreateRenderTarget();
}

void CGMinimapFrame::Shutdown() {
  if (!s_unit.initialized)
    return;
  MinimapShutdown();
  // The quads live in static storage and outlast a map, so their textures are released and their
  // flags and grid positions reset before another map uses them.
  for (MinimapQuadData& quad : s_unit.quads) {
    ReleaseTexture(&quad.texture);
    quad.flags = 0;
    quad.gridX = quad.gridY = -1;
  }
  ReleaseTexture(&s_unit.maskTexture);
  ReleaseTexture(&s_unit.iconTexture);
  ReleaseTexture(&s_unit.blipTexture);
  DestroyRenderTarget();
  s_unit.pois.clear();
  s_unit.distantPOIs.clear();
  for (std::vector<OBJINFO>& list : s_unit.blips)
    list.clear();
  s_unit.initialized = false;
}

bool CGMinimapFrame::IsInitialized() { return s_unit.initialized; }

// Clears the table first, so registering twice does not leave a method in it two times.
void CGMinimapFrame::RegisterScriptMethods() {
  FrameScript_UnregisterMethods(&s_methodHash);
  FrameScript_RegisterMethods(s_methods, sizeof s_methods / sizeof s_methods[0], &s_methodHash);
}

void CGMinimapFrame::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methodHash); }

const FrameScript_Method* CGMinimapFrame::GetScriptMethods(uint32_t* count) {
  *count = sizeof s_methods / sizeof s_methods[0];
  return s_methods;
}

// Takes a ping in world coordinates, keeps it, and tells the scripts who pinged and where on the
// map. Infinite or NaN coordinates are dropped, since they would pass through the arithmetic into
// the event.
void CGMinimapFrame::OnMinimapPing(uint64_t guid, float x, float y) {
  CGPlayer_C* player = ActivePlayer();
  if (!player || !std::isfinite(x) || !std::isfinite(y))
    return;
  char token[16] = "player";
  if (guid != player->GetGUID()) {
    uint32_t slot = 0;
    // The slot gives the unit token, counted from 1: a match in slot 2 becomes party3. An empty
    // slot reads as 0, so guid 0 could match one here and is refused after the loop.
    while (slot < PARTY_SLOTS && CGPartyFrame::GetMemberGUID((int32_t)slot) != guid)
      ++slot;
    // Only the player and the party members ping.
    if (!guid || slot == PARTY_SLOTS)
      return;
    YStrPrintf(token, sizeof token, "party%u", slot + 1);
  }
  // Stored before the event goes out, so a handler that calls GetPingPosition gets this ping and
  // not the last one.
  s_unit.ping                = C2Vector(x, y);
  const C3Vector position    = PlayerPosition(player);
  const double   diameter    = 2.0 * MinimapGetViewRadius();
  const double   px          = diameter > 0.0 ? -((double)y - position.y) / diameter : 0.0;
  const double   py          = diameter > 0.0 ? ((double)x - position.x) / diameter : 0.0;
  FrameScript_SignalEventArgs(EVENT_MINIMAP_PING, "%s%f%f", token, px, py);
}

C2Vector CGMinimapFrame::GetPingPosition() { return s_unit.ping; }

// Hands out the live list, which RebuildBlips clears and refills. The list number is not checked
// and must be below MINIMAP_BLIP_LISTS.
std::vector<OBJINFO>&       CGMinimapFrame::GetBlips(uint32_t list) { return s_unit.blips[list]; }
std::vector<POIINFO>&       CGMinimapFrame::GetPOIs() { return s_unit.pois; }
MinimapPartyInfo*           CGMinimapFrame::GetPartyInfo() { return s_unit.party; }
MinimapQuadData*            CGMinimapFrame::GetQuads() { return s_unit.quads; }
MinimapIndoorState*         CGMinimapFrame::GetIndoorState() { return &s_unit.indoor; }
HTEXTURE                    CGMinimapFrame::MaskTexture() { return s_unit.maskTexture; }

// ---- construction and loading --------------------------------------------------------------------------
CGMinimapFrame::CGMinimapFrame(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_tooltip(nullptr), m_tooltipText(nullptr), m_landmarkModels{}, m_partyModels{},
      m_playerModel(nullptr), m_playerFacing(-10000.0f), m_lastBlipRefresh(0), m_playerPlaced(false) {
  EnableEvent(SIMPLE_EVENT_MOUSE, -1);
}

// The models are children: the frame tree deletes them.
CGMinimapFrame::~CGMinimapFrame() = default;

const FrameScript_Class* CGMinimapFrame::GetScriptClass() { return MinimapClass(); }

bool CGMinimapFrame::LoadXML(const XMLNode* node, CStatus* status) {
  if (!CSimpleFrame::LoadXML(node, status))
    return false;
  // Creates a child model centred on the frame with a small offset. A missing attribute still
  // yields a model, just without a file, so the model pointers are set whatever the XML holds.
  auto makeModel = [&](const char* attribute, float offset) {
    CSimpleModel* model = new CSimpleModel(this);
    model->SetPoint(FRAMEPOINT_CENTER, this, FRAMEPOINT_CENTER, offset, offset, true);
    if (const char* file = node->GetAttributeByName(attribute); file && *file)
      model->SetModel(file, nullptr, status);
    return model;
  };
  for (CSimpleModel*& model : m_landmarkModels) {
    model = makeModel("minimapLandmarkModel", MODEL_OFFSET);
    model->SetWidth(MODEL_SIZE);
    model->SetHeight(MODEL_SIZE);
    // Stays hidden until PlaceRimModels has an entry for it.
    model->Hide();
  }
  for (CSimpleModel*& model : m_partyModels) {
    model = makeModel("minimapPartyMemberModel", MODEL_OFFSET);
    model->SetWidth(MODEL_SIZE);
    model->SetHeight(MODEL_SIZE);
    model->Hide();
  }
  m_playerModel  = makeModel("minimapPlayerModel", PLAYER_OFFSET);
  m_playerPlaced = false;
  // A model that is still loading has to wait: OnFrameUpdate tests again until it can be placed.
  if (m_playerModel->m_model && ModelIsLoaded(m_playerModel->m_model, 0))
    PlacePlayerModel();

  // The interface files can be replaced: without the tooltip the minimap just has no hover text.
  char name[256];
  // The tooltip is found by name: a frame named Minimap looks for MinimapTooltip and
  // MinimapTooltipText. Both must be registered by now, as the lookup is not repeated later.
  YStrPrintf(name, sizeof name, "%sTooltip", m_name ? m_name : "");
  m_tooltip = SimpleFrameRegistry_GetFrame(name, m_nameContext);
  YStrPrintf(name, sizeof name, "%sTooltipText", m_name ? m_name : "");
  m_tooltipText = m_tooltip ? static_cast<CSimpleFontString*>(SimpleFrameRegistry_GetFontString(name, m_nameContext))
                            : nullptr;
  // Both pointers are kept or neither, so ShowTooltip needs to test just m_tooltip before it uses
  // the font string.
  if (!m_tooltip || !m_tooltipText) {
    status->Append(1, "Minimap %s: no frame %sTooltip with a font string %sTooltipText, hover texts are off",
                   m_name ? m_name : "", m_name ? m_name : "", m_name ? m_name : "");
    m_tooltip     = nullptr;
    m_tooltipText = nullptr;
  }
  return true;
}

// Puts the model at the middle of its own extent. The flag stops OnFrameUpdate from doing this
// again.
void CGMinimapFrame::PlacePlayerModel() {
  m_playerModel->m_position = C3Vector(m_playerModel->GetWidth() * 0.5f, m_playerModel->GetHeight() * 0.5f, 0.0f);
  m_playerPlaced            = true;
}

void CGMinimapFrame::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  if (m_playerModel && !m_playerPlaced && m_playerModel->m_model && ModelIsLoaded(m_playerModel->m_model, 0))
    PlacePlayerModel();
  if (CGPlayer_C* player = ActivePlayer()) {
    m_playerFacing = player->GetFacing();
    if (m_playerModel)
      m_playerModel->m_facing = m_playerFacing;
  }
}

// ---- projection and blips -------------------------------------------------------------------------------
C2Vector CGMinimapFrame::Project(float wx, float wy, const C3Vector& player, float radius, float scale) {
  // The player sits at (g, g) from the frame's corner, and the view radius spans g. With scale 1
  // and radius 100, g is 0.054: a point 50 further along world x lands at y = 0.081, and one 50
  // further along world y at x = 0.027. The radius divides, so it must not be 0.
  const double g = 0.054 * scale;
  return C2Vector((float)(g - ((double)wy - player.y) * g / radius), (float)(g + ((double)wx - player.x) * g / radius));
}

namespace {

// A unit's own fields follow the six of every object in its field block.
constexpr uint32_t UNIT_DATA_WORDS = 6;

// The low word comes first. The cast precedes the shift because shifting a 32-bit word by 32 is
// undefined.
uint64_t FieldGUID(const uint32_t* words, uint32_t at) { return (uint64_t)words[at + 1] << 32 | words[at]; }

}  // namespace

// Runs for the visible objects with the context from RebuildBlips. It returns 1 on every path, so
// a skipped object does not end the enumeration.
int CGMinimapFrame::AddBlip(void* param, uint64_t guid) {
  const MINIMAPBLIPCONTEXT& c = *static_cast<const MINIMAPBLIPCONTEXT*>(param);
  if (guid == c.player)
    return 1;
  // The type and fields come from the object's entry, which the lookup reads anyway: of each
  // record the rule then touches only the lines of the position and the fields it reads.
  uint32_t        typeMask = 0;
  const uint32_t* fields   = nullptr;
  CGObject_C*     object   = ClntObjMgrGetObjectPtrFields(guid, &typeMask, &fields);
  if (!object)
    return 1;
  // Only units and game objects take blips: the rest leave before their position is read.
  const bool isUnit = (typeMask & TYPE_UNIT) != 0;
  if (!isUnit && !(typeMask & TYPE_GAMEOBJECT))
    return 1;
  // A unit's position straight from its movement (no class below CGUnit_C places it otherwise):
  // the record's first line, its table of methods, stays out of the cache.
  C3Vector position;
  if (isUnit)
    static_cast<CGUnit_C*>(object)->GetMovement()->LocalToWorld(&position);
  else
    object->GetPosition(&position);
  // Squares of floats are exact in double: an object at exactly R stays inside.
  const double dx = (double)position.x - c.position.x, dy = (double)position.y - c.position.y,
               dz = (double)position.z - c.position.z;
  // Height counts too, so an object far above or below is left out even when it is near on the
  // map. With radius 100, offsets of 60, 80 and 0 compare 10000 with 10000, and the object stays.
  if (dx * dx + dy * dy + dz * dz > (double)c.radius * c.radius)
    return 1;
  CGPlayer_C* player = static_cast<CGPlayer_C*>(c.playerObject);
  uint32_t    list   = MINIMAP_BLIP_LISTS;
  if (!isUnit) {
    // Game objects get a blip only as resources the player is tracking.
    if (!player || !player->IsTrackedResource(static_cast<CGGameObject_C*>(object)))
      return 1;
    list = MINIMAPBLIP_GAMEOBJECTS;
  } else {
    // RebuildBlips adds party members from their own records, so taking them here as well would
    // double their blips.
    if ((typeMask & TYPE_PLAYER) && CGGameUI::IsPlayerOrPartyMember(guid))
      return 1;
    const uint32_t* words = fields + UNIT_DATA_WORDS;
    // The charmer goes before the summoner, so a summoned unit under someone else's charm does not
    // count as its summoner's pet.
    uint64_t        owner = FieldGUID(words, UF_CHARMEDBY);
    if (!owner)
      owner = FieldGUID(words, UF_SUMMONEDBY);
    // The player's own creatures appear without tracking and whatever their health. Other units
    // need health above 0 and must match the player's creature tracking.
    if (owner && owner == c.player)
      list = MINIMAPBLIP_PETS;
    else if ((int32_t)words[UF_HEALTH] > 0 && player && player->IsTrackedCreature(static_cast<CGUnit_C*>(object)))
      list = MINIMAPBLIP_UNITS;
    else
      return 1;
  }
  const C2Vector at = Project(position.x, position.y, c.position, c.radius, c.scale);
  c.lists[list].push_back(OBJINFO{guid, at.x, at.y});
  return 1;
}

// Rebuilds the lists from nothing: visible objects through AddBlip, then party members. Party
// blips come from the records that MinimapUpdateBlips filled, so they do not depend on the member
// being a visible object.
void CGMinimapFrame::RebuildBlips(CGObject_C* player, const C3Vector& position, float radius, float scale) {
  for (std::vector<OBJINFO>& list : s_unit.blips)
    list.clear();
  MINIMAPBLIPCONTEXT context = {player->GetGUID(), player, position, radius, scale, s_unit.blips};
  ClntObjMgrEnumVisibleObjects(AddBlip, &context);
  for (const MinimapPartyInfo& member : s_unit.party) {
    if (!member.onMap)
      continue;
    const C2Vector at = Project(member.x, member.y, position, radius, scale);
    s_unit.blips[MINIMAPBLIP_PARTY].push_back(OBJINFO{member.guid, at.x, at.y});
  }
}

// ---- drawing -------------------------------------------------------------------------------------------
void CGMinimapFrame::RenderDrawLayer(CRenderBatch* batch, uint32_t layer) {
  CSimpleFrame::RenderDrawLayer(batch, layer);
  // Queues the drawing instead of doing it here, so it runs when the batch gets to this place in
  // the artwork layer. The frame must live until the batch has been drawn.
  if (layer == DRAWLAYER_ARTWORK)
    batch->AddCallback(RenderMinimap, this);
}

void CGMinimapFrame::RenderMinimap(void* param) { static_cast<CGMinimapFrame*>(param)->Render(); }

void CGMinimapFrame::Render() {
  CRect rect;
  CGPlayer_C* player = ActivePlayer();
  // These exits come before any device state is touched, so they have nothing to restore.
  if (!s_unit.maskTexture || !(m_flags & LAYOUTFLAG_RECT_VALID) || !s_unit.initialized || !player ||
      !GetRect(&rect) || rect.r <= rect.l || rect.b <= rect.t)
    return;
  C44Matrix projection, view;
  float     saved[6];
  // The transforms are saved by hand and the render states by GxRsPush. Both are put back at the
  // end, so a return added in between would leave them changed for whatever is drawn next.
  GxXformProjection(projection);
  GxXformView(view);
  GxXformViewport(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4], &saved[5]);
  CameraSetupScreenProjection(rect, C2Vector(rect.l, rect.t));
  // The viewport takes fractions of the screen, which is 0.8 by 0.6 units: a left edge at 0.4
  // becomes 0.5.
  GxXformSetViewport(rect.l / 0.8f, rect.r / 0.8f, rect.t / 0.6f, rect.b / 0.6f, 0.0f, 1.0f);
  GxSceneClear(2);

  const C3Vector position = PlayerPosition(player);
  const float    scale    = GetScale();
  C2Vector       center;
  float          radius  = 0.0f;
  // MinimapUpdate fills the quads, the indoor state, the centre and the radius, and tells whether
  // the view changed. The quads are clipped again only after a change, and only outdoors.
  const bool     changed = MinimapUpdate(player->m_entity, (int32_t)player->GetMapID(), position, &center, &radius,
                                         s_unit.quads, &s_unit.indoor);
  const bool     indoors = s_unit.indoor.inside != 0;
  if (changed && !indoors && YASSERTTEXT(radius >= 0.0f, "radius >= 0.0f"))
    ClipQuads(center, radius, scale);

  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_DepthWrite, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxVertexShaderSelect(0);

  // Depth testing is off, so the order of drawing decides what covers what: terrain, then points
  // of interest, then blips.
  DrawTerrain();
  const float viewRadius = MinimapGetViewRadius();
  DrawPOIs(position, viewRadius, scale);
  // The distant points and party records must be current before PlaceRimModels reads them, and the
  // party records also before RebuildBlips.
  MinimapBuildDistantPOIs(&s_unit.distantPOIs);
  MinimapUpdateBlips(s_unit.party);
  PlaceRimModels(indoors, scale);

  const uint32_t now = OsGetAsyncTimeMs();
  // Between refreshes the blips keep their old places. The unsigned difference survives the
  // clock's wrap: 5 minus 0xFFFFFFF6 is 15 ms.
  if (changed || !m_lastBlipRefresh || now - m_lastBlipRefresh > MINIMAP_BLIP_REFRESH_MS) {
    // 0 means not yet refreshed, so a clock reading of 0 is stored as 1.
    m_lastBlipRefresh = now ? now : 1;
    RebuildBlips(player, position, viewRadius, scale);
  }
  DrawBlips();

  GxRsPop();
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxXformSetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

void CGMinimapFrame::DrawPOIs(const C3Vector& player, float radius, float scale) {
  bool changed = false;
  const std::vector<const AreaPOIRec*>& list = MinimapGetPOIs(&changed);
  // The entries are rebuilt when the list changes, but their positions are projected on each call
  // because the player moves.
  if (changed) {
    s_unit.pois.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      s_unit.pois[i] = POIINFO{(uint32_t)list[i]->m_Icon, {}, C2Vector(), list[i]->m_Name.Get()};
  }
  // The loop indexes both lists with one counter, so their lengths must match. They can differ
  // once Shutdown has emptied the entries and no change has been reported since.
  if (s_unit.pois.size() != list.size())
    return;
  for (size_t i = 0; i < s_unit.pois.size(); ++i) {
    POIINFO& poi = s_unit.pois[i];
    // An icon number outside the table has no texture coordinates. A negative number became a
    // large one in the cast and is caught here as well.
    if (poi.icon >= MINIMAP_ICONS)
      continue;
    const C2Vector at = Project(list[i]->m_Pos[0], list[i]->m_Pos[1], player, radius, scale);
    const float    s  = MINIMAP_POI_HALFSIZE;
    poi.corners[0] = C3Vector(at.x - s, at.y - s, 0.0f);
    poi.corners[1] = C3Vector(at.x + s, at.y - s, 0.0f);
    poi.corners[2] = C3Vector(at.x - s, at.y + s, 0.0f);
    poi.corners[3] = C3Vector(at.x + s, at.y + s, 0.0f);
    poi.center     = at;
  }
  DrawPOIIcons();
}

void CGMinimapFrame::DrawPOIIcons() {
  CGxTex* texture = TextureGetGxTex(s_unit.iconTexture, 0, nullptr);
  if (!texture)
    return;
  GxRsSet(GxRs_Texture0, texture);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  for (const POIINFO& poi : s_unit.pois)
    if (poi.icon < MINIMAP_ICONS)
      DrawSquare(poi.center, MINIMAP_POI_HALFSIZE, s_unit.iconCoords[poi.icon]);
}

// The tooltip goes with the arrow it describes: it is hidden when the mouse was on this arrow and
// no point or blip has taken over the text.
void CGMinimapFrame::HideModel(CSimpleModel* model, int32_t index, int32_t* hovered) {
  if (model->IsShown())
    model->Hide();
  if (*hovered == index && !s_unit.tooltipShowsPoint)
    HideTooltip();
}

void CGMinimapFrame::PlaceRimModels(bool indoors, float) {
  auto rim = [](CSimpleModel* model, float angle, float modelScale) {
    // Angle 0 is the top, and the angle grows to the left: 0 gives (0.048, 0.0936) and a quarter
    // turn gives (0.0024, 0.048).
    model->m_position   = C3Vector(RIM_CENTER - RIM_RADIUS * std::sin(angle), RIM_CENTER + RIM_RADIUS * std::cos(angle), 0.0f);
    model->m_facing     = angle;
    model->m_modelScale = modelScale;
    if (!model->IsShown())
      model->Show();
  };
  // Indoors the landmark arrows disappear while the party arrows stay. Distant points beyond the
  // number of models get no arrow.
  const size_t distant = indoors ? 0 : s_unit.distantPOIs.size();
  for (uint32_t i = 0; i < MINIMAP_LANDMARK_MODELS; ++i) {
    if (!m_landmarkModels[i])
      continue;
    if (i < distant)
      rim(m_landmarkModels[i], s_unit.distantPOIs[i].angle, LANDMARK_SCALE);
    else
      HideModel(m_landmarkModels[i], (int32_t)i, &s_unit.hoveredLandmark);
  }
  for (uint32_t i = 0; i < MINIMAP_NUM_BLIPS; ++i) {
    if (!m_partyModels[i])
      continue;
    if (s_unit.party[i].distant)
      rim(m_partyModels[i], s_unit.party[i].angle, PARTY_SCALE);
    else
      HideModel(m_partyModels[i], (int32_t)i, &s_unit.hoveredParty);
  }
  // HideModel compares with these indices, so they are cleared after both loops. The next mouse
  // move sets them again.
  s_unit.hoveredLandmark = s_unit.hoveredParty = -1;
}

// Later lists are drawn over earlier ones. The blip sheet has the same cell layout as the icon
// sheet, so both use one coordinate table.
void CGMinimapFrame::DrawBlips() {
  CGxTex* texture = TextureGetGxTex(s_unit.blipTexture, 0, nullptr);
  if (!texture)
    return;
  GxRsSet(GxRs_Texture0, texture);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  for (uint32_t l = 0; l < MINIMAP_BLIP_LISTS; ++l) {
    const float half = MINIMAP_BLIP_HALFSIZE * s_blipKinds[l].scale;
    for (const OBJINFO& blip : s_unit.blips[l])
      DrawSquare(C2Vector(blip.x, blip.y), half, s_unit.iconCoords[s_blipKinds[l].cell]);
  }
}

// ---- hovering -------------------------------------------------------------------------------------------
bool CGMinimapFrame::HoverText(float mx, float my, const char** text) {
  CRect rect;
  if (!GetRect(&rect))
    return false;
  // The first hit wins, in the order points of interest, blips, landmark arrows, party arrows.
  // Stored positions are relative to the frame's corner, which is added before comparing with the
  // mouse.
  const float x0 = rect.l, y0 = rect.t, s = GetScale();
  for (const POIINFO& poi : s_unit.pois) {
    const float cx = x0 + poi.center.x, cy = y0 + poi.center.y, h = MINIMAP_POI_HALFSIZE;
    if (InBox(mx, my, cx - h, cy - h, cx + h, cy + h)) {
      *text                    = poi.name ? poi.name : "";
      s_unit.tooltipShowsPoint = true;
      return true;
    }
  }
  for (uint32_t l = 0; l < MINIMAP_BLIP_LISTS; ++l) {
    // The same half size as in DrawBlips, so the hit area matches the drawn square.
    const float h = MINIMAP_BLIP_HALFSIZE * s_blipKinds[l].scale;
    for (const OBJINFO& blip : s_unit.blips[l]) {
      const float cx = x0 + blip.x, cy = y0 + blip.y;
      if (!InBox(mx, my, cx - h, cy - h, cx + h, cy + h))
        continue;
      if (const char* name = ObjectName(blip.guid)) {
        *text                    = name;
        s_unit.tooltipShowsPoint = true;
        return true;
      }
    }
  }
  auto arrowHit = [&](CSimpleModel* model) {
    if (!model || !model->IsShown())
      return false;
    // An arrow's position is in unscaled model units and needs the frame's scale here, whereas
    // Project already scaled the points and blips above.
    const float ax = x0 + s * model->m_position.x, ay = y0 + s * model->m_position.y;
    return InBox(mx, my, ax, ay + ARROW_BOX_BOTTOM, ax + ARROW_BOX, ay + ARROW_BOX_TOP);
  };
  // The list can be shorter than the set of models, and its entry supplies the name, so both
  // limits apply.
  for (uint32_t i = 0; i < MINIMAP_LANDMARK_MODELS && i < s_unit.distantPOIs.size(); ++i) {
    if (arrowHit(m_landmarkModels[i])) {
      *text                  = s_unit.distantPOIs[i].name;
      s_unit.hoveredLandmark = (int32_t)i;
      return true;
    }
  }
  for (uint32_t j = 0; j < MINIMAP_NUM_BLIPS; ++j) {
    if (arrowHit(m_partyModels[j])) {
      *text               = s_unit.party[j].name;
      s_unit.hoveredParty = (int32_t)j;
      return true;
    }
  }
  return false;
}

void CGMinimapFrame::ShowTooltip(const char* text, float mx, float my) {
  if (!m_tooltip)
    return;
  const char* current = m_tooltipText->GetText();
  // Text and width are set again only when the text differs, ignoring case, which spares the work
  // while the mouse moves over one target.
  if (!current || YStrCmpI(current, text, (size_t)-1)) {
    m_tooltipText->SetText(text);
    m_tooltip->SetWidth(m_tooltipText->GetStringWidth() + TOOLTIP_PADDING);
  }
  const float s     = GetScale() > 0.0f ? GetScale() : 1.0f;
  // The tooltip is centred on the mouse, so x stops half its width before the right edge: a width
  // of 0.2 allows x up to 0.7.
  const float limit = SCREEN_WIDTH - m_tooltip->GetWidth() / 2.0f;
  const float x     = mx < limit ? mx : limit;
  if (CSimpleFrame* parent = SimpleFrameRegistry_GetFrame("UIParent", m_nameContext)) {
    // The old anchor is removed first, so that the new one alone places the tooltip. The offsets
    // are divided by the scale: 0.4 at scale 2 becomes 0.2.
    m_tooltip->ClearAllPoints(false);
    m_tooltip->SetPoint(FRAMEPOINT_BOTTOM, parent, FRAMEPOINT_BOTTOMLEFT, x / s, my / s, true);
  }
  m_tooltip->Show();
}

void CGMinimapFrame::HideTooltip() {
  if (m_tooltip)
    m_tooltip->Hide();
}

bool CGMinimapFrame::OnFrameMouseMove(const CSimpleMouseEvent& event) {
  // The last target is forgotten first, so the state matches what HoverText finds for this
  // position.
  s_unit.hoveredLandmark = s_unit.hoveredParty = -1;
  s_unit.tooltipShowsPoint = false;
  // Hovering does not affect the result: the base frame's answer is returned on both paths.
  const bool handled = CSimpleFrame::OnFrameMouseMove(event);
  CRect      rect;
  const float mx = event.x, my = event.y;
  if (!GetRect(&rect) || mx < rect.l || mx > rect.r || my < rect.t || my > rect.b) {
    HideTooltip();
    return handled;
  }
  const char* text = nullptr;
  if (HoverText(mx, my, &text))
    ShowTooltip(text, mx, my);
  else
    HideTooltip();
  return handled;
}

// The hover state is reset along with the tooltip, so a rim arrow hidden later finds no index to
// match.
void CGMinimapFrame::OnLeave() {
  HideTooltip();
  s_unit.tooltipShowsPoint = false;
  s_unit.hoveredLandmark = s_unit.hoveredParty = -1;
}
