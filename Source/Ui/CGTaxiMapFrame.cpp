/*
 * Keeps the state of one open taxi map, offers it to scripts by slot number and sends the chosen
 * flight to the server. Open stores the flight master and start node, fills the slot list from the
 * node table and then signals the window; Close undoes this, and leaving the world goes through it
 * too. A nonzero flight master is what marks the map as open. The slot count is zero whenever the
 * map is closed, so script functions that take a slot find none then. Textures, paths, costs and
 * node types come through the installed hooks.
 */
#include "Ui/CGTaxiMapFrame.h"

#include "Base/CDataStore.h"
#include "Base/Handle.h"
#include "DB/DBClient/ClientDB.h"
#include "Frame/CSimpleModel.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"

#include <cinttypes>

namespace {

constexpr uint32_t MSG_ACTIVATE_TAXI               = 415;
constexpr uint32_t EVENT_TAXIMAP_OPENED            = 283;
constexpr uint32_t EVENT_TAXIMAP_CLOSED            = 284;
constexpr uint32_t ERR_TAXISAMENODE                = 155;
constexpr uint32_t ERR_TAXINOSUCHPATH              = 156;
constexpr uint32_t ERR_TAXIPLAYERALREADYMOUNTED    = 163;
constexpr uint32_t UNIT_FLAG_TAXI_BLOCKED          = 0x2000 | 0x1000;
constexpr const char* INVALID_SLOT                 = "Invalid taxi node slot";

// Indexed by the kind the NodeType hook returns, so the order must match its values 0 to 3.
const char* const s_nodeTypes[] = {"NONE", "CURRENT", "REACHABLE", "DISTANT"};

TAXIMAPFRAMEHOOKS s_hooks;
uint64_t s_flightMaster;
// Close leaves this value in place; it means something only while a flight master is set.
uint32_t s_startNode;
uint32_t s_count;
// Only the first s_count entries are valid; the rest may hold nodes of an earlier map.
TaxiNode s_nodes[TAXIMAP_SLOTS];

// The slot a script names (1-based), raising "Invalid taxi node slot" when there is none.
const TaxiNode& Slot(lua_State* L, const char* usage) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  uint32_t slot;
  // Reading the slot below relies on FrameScript_Error not returning, since a refused index gives
  // nothing to read.
  if (!ScriptArgIndex(L, 1, s_count, &slot))
    FrameScript_Error("%s", INVALID_SLOT);
  return s_nodes[slot];
}

// Rebuilds the list from nothing, packing the accepted nodes in ascending id order. With mask 0x5,
// nodes 1 and 3 are candidates; if both are on the map and inside the rectangle they take indexes
// 0 and 1, which scripts call slots 1 and 2. Slot numbers are therefore not node ids and can
// change with each fill.
void FillSlots(uint32_t mapId, uint64_t mask, const float rect[4]) {
  float minY = rect[0], minX = rect[1], maxY = rect[2], maxX = rect[3];
  float side = maxX - minX, sideY = maxY - minY;
  s_count    = 0;
  // A square without a side holds no node.
  if (!(side > 0) || !(sideY > 0))
    return;
  // Ids start at 1 and stop at 64, which keeps the shift by id - 1 within the 64 bits of the mask.
  for (uint32_t id = 1; id <= TAXIMAP_SLOTS && s_count < TAXIMAP_SLOTS; ++id) {
    const TaxiNodesRec* node = g_taxiNodesDB.GetRecord((int32_t)id);
    if (!node || (uint32_t)node->m_MapID != mapId || !(mask >> (id - 1) & 1))
      continue;
    if (node->m_X < minX || node->m_X > maxX || node->m_Y < minY || node->m_Y > maxY)
      continue;
    s_nodes[s_count++] = TaxiNode{id, (maxY - node->m_Y) / side, (node->m_X - minX) / sideY};
  }
}

// Asks the server to fly from the start node to node.
void ActivateTaxi(uint32_t node) {
  CDataStore msg;
  msg.Put(MSG_ACTIVATE_TAXI).Put(s_flightMaster).Put(s_startNode).Put(node);
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// ---- script functions ------------------------------------------------------------------------------
int Script_SetTaxiMap(lua_State* L) {
  CSimpleTexture* texture = dynamic_cast<CSimpleTexture*>(FrameScript_GetObjectThis(L, nullptr));
  if (!texture)
    FrameScript_Error("Usage: SetTaxiMap(texture)");
  texture->SetTexture(s_hooks.Texture ? s_hooks.Texture() : (HTEXTURE) nullptr);
  return 0;
}

int Script_SetTaxiRoute(lua_State*) {
  CSimpleModel* frame = dynamic_cast<CSimpleModel*>(SimpleFrameRegistry_GetFrame("TaxiRouteMap", 0));
  NQuillan::CRect rect;
  // A frame that already has a model keeps it, so repeated calls build no second route.
  if (!frame || frame->m_model || !frame->GetRect(&rect))
    return 0;
  // The hook gets the size with the frame's scale divided out: a width of 300 at scale 1.5 is
  // passed as 200. A scale of zero or less counts as 1, which avoids dividing by zero.
  float scale = frame->GetScale() > 0 ? frame->GetScale() : 1.0f;
  if (HMODEL model = s_hooks.Route ? s_hooks.Route(frame->GetWidth() / scale, frame->GetHeight() / scale) : nullptr) {
    frame->SetModel(model);
    // The hook gave this function ownership of the model, so its handle is closed here, after
    // SetModel has used it.
    HandleClose(model);
  }
  return 0;
}

int Script_NumTaxiNodes(lua_State* L) {
  lua_pushnumber(L, s_count);
  return 1;
}

int Script_TaxiNodeName(lua_State* L) {
  const TaxiNode&     slot = Slot(L, "Usage: TaxiNodeName(slot)");
  const TaxiNodesRec* node = g_taxiNodesDB.GetRecord((int32_t)slot.nodeId);
  lua_pushstring(L, node && node->m_Name.Get() ? node->m_Name.Get() : "");
  return 1;
}

int Script_TaxiNodePosition(lua_State* L) {
  const TaxiNode& slot = Slot(L, "Usage: TaxiNodeTaxiNodeLocation(slot)");
  lua_pushnumber(L, slot.x);
  lua_pushnumber(L, slot.y);
  return 2;
}

int Script_TaxiNodeCost(lua_State* L) {
  const TaxiNode& slot = Slot(L, "Usage: TaxiNodeCost(slot)");
  // The price is for the path from the start node to this one; without a hook it reads 0.
  lua_pushnumber(L, s_hooks.PathCost ? s_hooks.PathCost((int32_t)s_startNode, (int32_t)slot.nodeId) : 0);
  return 1;
}

int Script_TakeTaxiNode(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: TakeTaxiNode(slot)");
  const GAMEUIHOOKS& h = GameUIHooks();
  uint32_t           slot;
  uint64_t           guid   = h.ActivePlayer ? h.ActivePlayer() : 0;
  CGObject_C*        player = guid && h.ObjectPtr ? h.ObjectPtr(guid) : nullptr;
  // Unlike the functions that go through Slot, a number outside the list is ignored here without a
  // script error.
  if (!player || !ScriptArgIndex(L, 1, s_count, &slot))
    return 0;
  uint32_t node = s_nodes[slot].nodeId;
  // The checks run in order and only the first failure is shown; either of the two flag bits is
  // enough to refuse. A missing HasPath hook counts as no path, so no request is sent.
  if (h.UnitFlags && (h.UnitFlags(player) & UNIT_FLAG_TAXI_BLOCKED))
    CGGameUI::DisplayError(ERR_TAXIPLAYERALREADYMOUNTED);
  else if (node == s_startNode)
    CGGameUI::DisplayError(ERR_TAXISAMENODE);
  else if (!s_hooks.HasPath || !s_hooks.HasPath((int32_t)s_startNode, (int32_t)node))
    CGGameUI::DisplayError(ERR_TAXINOSUCHPATH);
  else
    ActivateTaxi(node);
  return 0;
}

int Script_CloseTaxiMap(lua_State*) {
  CGTaxiMapFrame::Close();
  return 0;
}

int Script_TaxiGetTexCoords(lua_State* L) {
  float tc[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  if (s_hooks.TexCoords)
    s_hooks.TexCoords(&tc[0], &tc[1], &tc[2], &tc[3]);
  for (float v : tc)
    lua_pushnumber(L, v);
  return 4;
}

int Script_TaxiNodeGetType(lua_State* L) {
  const TaxiNode& slot = Slot(L, "Usage: TaxiNodeGetType(slot)");
  uint32_t        kind = s_hooks.NodeType ? s_hooks.NodeType((int32_t)slot.nodeId) : 0;
  // A kind of 4 or more reads as NONE instead of running past the table.
  lua_pushstring(L, s_nodeTypes[kind < 4 ? kind : 0]);
  return 1;
}

struct FUNCTIONROW {
  const char*   name;
  lua_CFunction function;
};
// Builds the script name and the function from one word: ROW(TakeTaxiNode) gives "TakeTaxiNode"
// and Script_TakeTaxiNode. TAXIMAP_FUNCTIONS must equal the number of rows, as a larger value
// would leave null rows to be registered.
#define ROW(name) {#name, Script_##name}
const FUNCTIONROW s_functions[TAXIMAP_FUNCTIONS] = {
    ROW(SetTaxiMap),   ROW(SetTaxiRoute), ROW(NumTaxiNodes), ROW(TaxiNodeName),     ROW(TaxiNodePosition),
    ROW(TaxiNodeCost), ROW(TakeTaxiNode), ROW(CloseTaxiMap), ROW(TaxiGetTexCoords), ROW(TaxiNodeGetType),
};
#undef ROW

}  // namespace

// The table is copied, so the caller's struct need not outlive the call.
void CGTaxiMapFrame::SetHooks(const TAXIMAPFRAMEHOOKS* hooks) { s_hooks = hooks ? *hooks : TAXIMAPFRAMEHOOKS{}; }

// Clears the state without an event or any change to the interaction NPC; the hooks stay
// installed.
void CGTaxiMapFrame::Initialize() {
  s_flightMaster = 0;
  s_startNode    = 0;
  s_count        = 0;
}

void CGTaxiMapFrame::OnLeaveWorld() { Close(); }

void CGTaxiMapFrame::RegisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_RegisterFunction(row.name, row.function);
}

void CGTaxiMapFrame::UnregisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_UnregisterFunction(row.name);
}

int CGTaxiMapFrame::CloseInteraction(uint64_t npc) {
  // The zero test keeps an npc of 0 from matching a closed map and being reported as closed.
  if (!s_flightMaster || s_flightMaster != npc)
    return 0;
  Close();
  return 1;
}

void CGTaxiMapFrame::Open(uint64_t flightMaster, uint32_t startNode, uint64_t mask1, uint64_t mask2,
                          const float rect[4]) {
  if (!flightMaster) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "Taxi map: a node list without a flight master is ignored");
    return;
  }
  // A repeated list for the same master and start node is dropped, even if its masks or rectangle
  // differ.
  if (s_flightMaster == flightMaster && s_startNode == startNode)
    return;
  // The old master must be closed before the new one becomes the interaction NPC. The same master
  // with another start node skips this and is refilled in place, with no close event.
  if (s_flightMaster && s_flightMaster != flightMaster)
    Close();
  CGGameUI::SetInteractNPC(flightMaster, GAMEUI_INTERACT_RANGE);
  s_flightMaster           = flightMaster;
  s_startNode              = startNode;
  const TaxiNodesRec* start = g_taxiNodesDB.GetRecord((int32_t)startNode);
  if (!start) {
    s_count = 0;
    // The master is already set at this point, so Close can end the interaction; scripts get the
    // closed event without an opened one.
    Close();
    return;
  }
  FillSlots((uint32_t)start->m_MapID, mask1 | mask2, rect);
  // Signalled last, so that handlers already find the new slots.
  CGScriptEvents::SignalEvent(EVENT_TAXIMAP_OPENED);
}

void CGTaxiMapFrame::Close() {
  if (!s_flightMaster)
    return;
  uint64_t master = s_flightMaster;
  // Cleared before the calls below, so a Close reached from either of them returns at once and the
  // event is not repeated.
  s_flightMaster  = 0;
  s_count         = 0;
  CGGameUI::ClearInteractNPC(master);
  CGScriptEvents::SignalEvent(EVENT_TAXIMAP_CLOSED);
}

uint64_t        CGTaxiMapFrame::GetFlightMaster() { return s_flightMaster; }
uint32_t        CGTaxiMapFrame::GetStartNode() { return s_startNode; }
uint32_t        CGTaxiMapFrame::GetNumNodes() { return s_count; }
// Counts from 0, unlike the script slots. The pointer leads into the shared list, whose entries
// the next fill overwrites.
const TaxiNode* CGTaxiMapFrame::GetNode(uint32_t slot) { return slot < s_count ? &s_nodes[slot] : nullptr; }
