/*
 * Draws the mouse cursor as an animated model, choosing its animation and the picture that hangs
 * from it. Initialize creates the shared state; before it and after Destroy, calls that set a type
 * or picture do nothing. The cursor type falls back to a rest type on Reset, while the grab state
 * goes with an icon quad attached to the cursor model at a link point. CGCursorSetFromObject picks
 * the type for an object from its kind, its distance or whether it can be used, or returns to the
 * rest type.
 */
#include "Ui/CGCursor.h"

#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "SoundInterface/SoundInterface.h"
#include "Base/Status.h"
#include "DB/DBClient/ClientDB.h"
#include "Frame/CSimpleTop.h"
#include "Os/OsGui.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "YStr.h"
#include "gx/CGxBuf.h"
#include "gx/GxApi.h"

namespace {

constexpr uint32_t MODEL_CREATE_SEQUENCENAMES = 0x02;

// The model's sequences by cursor type.
const char* const s_animationNames[NUM_CURSORTYPES] = {
    "Point",       "Cast",       "Buy",            "Attack",         "Interact",
    "Speak",       "RangedAttack", "Pickup",       "Taxi",           "UnablePoint",
    "UnableCast",  "UnableBuy",  "UnableAttack",   "UnableInteract", "UnableSpeak",
    "UnableRangedAttack", "UnablePickup", "UnableTaxi"};

// restType is what Reset goes back to. forcedType is the type set over it, or CURSOR_RESTING when
// none is.
struct CURSOR {
  HMODEL  model      = nullptr;
  int32_t grabState  = CURSORGRAB_NONE;
  int32_t restType   = CURSOR_POINT;
  int32_t forcedType = CURSOR_RESTING;
};

// Null outside the time between Initialize and Destroy. Animate, Play and Grab read it unchecked,
// so their callers must test it first.
CURSOR*  s_cursor;
int32_t  s_cursorType;
int32_t  s_defaultCursorType;
// Made when the first picture is shown and kept until Destroy; dropping a picture only detaches
// it.
HMODEL   s_cursorModel;                                   // the grab quad
uint32_t s_grabLinkPoint = CGCursor::DEFAULT_GRAB_LINKPOINT;

constexpr uint32_t GRAB_REPLACEABLE_ID = 1;
constexpr uint32_t GRAB_BLEND_MODE     = 2;
constexpr uint32_t GRAB_MATERIAL_FLAGS = 33;
constexpr float    GRAB_HALF_SIZE      = 0.0144f;
constexpr float    GRAB_DEPTH          = 0.01f;
constexpr size_t   ICON_PATH_CHARS     = 260;

constexpr float NPC_RANGE_SQ    = 30.864195f;   // 5.5555553 squared
constexpr float ATTACK_RANGE_SQ = 109.2025f;    // 10.45 squared
constexpr uint32_t UNIT_FLAG_CONTROLLING = 0x800;   // on the player: it controls another unit

void Animate(int32_t type) {
  // The model may be missing when its creation failed; the types are then still tracked, with
  // nothing to animate.
  if (s_cursor->model)
    ModelSetAnimation(s_cursor->model, (uint32_t)type, 0);
}

void Play(int32_t type) {
  s_cursor->forcedType = type;
  s_cursorType         = type;
  Animate(type);
}

// The interface's root draws the model in place of the system's arrow.
HMODEL CreateModel() {
  const char* name = ClientDBGetStringLookup(1);
  if (!name || !*name)
    return nullptr;
  MODELCREATEPARAMS params;
  params.flags         = MODEL_CREATE_SEQUENCENAMES;
  params.sequenceNames = s_animationNames;
  params.numSequences  = NUM_CURSORTYPES;
  CStatus status;
  HMODEL  model = ModelCreate(name, &params, &status);
  SysMessageAddStatus(&status, SYSMSG_UI);
  return model;
}

// The icon directory and the name: "%s%s%s", the separator only between two parts.
void IconPath(const char* name, char* path, size_t size) {
  const char* dir = ClientDBGetStringLookup(3);
  dir             = dir ? dir : "";
  name            = name ? name : "";
  YStrPrintf(path, size, "%s%s%s", dir, *dir && *name ? "\\" : "", name);
}

// Nothing draws the cursor without a device.
CTexture* LoadIcon(const char* path) {
  if (!path || !*path || !g_theGxDevicePtr)
    return nullptr;
  CStatus   status;
  CTexture* texture = TextureCreate(path, &status, CGxTexFlags(), 0);
  SysMessageAddStatus(&status, SYSMSG_UI);
  return texture;
}

// The quad takes the texture: made on first use, later its texture is replaced.
void PutOnQuad(CTexture* texture) {
  // The four corners are in triangle strip order, so indices 0 to 3 cover the square with two
  // triangles. It is 0.0288 wide, and v runs from 1 at the bottom to 0 at the top. The texture
  // goes in under GRAB_REPLACEABLE_ID, the same id by which later pictures replace it.
  if (!s_cursorModel) {
    const float h = GRAB_HALF_SIZE;
    const NQuillan::C3Vector positions[4] = {{-h, -h, GRAB_DEPTH}, {-h, h, GRAB_DEPTH}, {h, -h, GRAB_DEPTH},
                                             {h, h, GRAB_DEPTH}};
    const NQuillan::C3Vector normals[4]   = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const NQuillan::C2Vector uvs[4]       = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    const uint16_t           indices[4]   = {0, 1, 2, 3};
    s_cursorModel = ModelCreateCustom("CursorGrabSpell", 4, positions, normals, uvs, GxPrim_TriangleStrip, indices, 4,
                                      texture, GRAB_BLEND_MODE, GRAB_MATERIAL_FLAGS,
                                      NQuillan::CImVector(0xFFFFFFFFu), GRAB_REPLACEABLE_ID);
    YASSERT(s_cursorModel && "s_cursorModel");
  } else {
    ModelReplaceTexture(s_cursorModel, GRAB_REPLACEABLE_ID, texture, 0);
  }
}

void DetachQuad() {
  if (s_cursor && s_cursor->model)
    ModelDetachAll(s_cursor->model);
}

void AttachQuad() {
  if (!s_cursor || !s_cursor->model || !s_cursorModel)
    return;
  // Clears the link point first, so pictures do not pile up on the cursor. If the model lacks the
  // point or the attach fails, the error is reported and the picture stays off.
  ModelDetachAll(s_cursor->model);
  if (!ModelHasLinkPoint(s_cursor->model, s_grabLinkPoint) ||
      !ModelAttach(s_cursor->model, s_grabLinkPoint, s_cursorModel, 1.0f))
    SysMessageAdd("Cursor model missing necessary attachment point", SYSMSG_ERROR, SYSMSG_UI);
}

// An item's icon on the cursor; an empty name drops what the cursor shows.
void ShowItemIcon(const char* iconName) {
  DetachQuad();
  // Null is the sign that nothing is held. Any other name counts as a held item, even if its
  // picture cannot be loaded.
  if (!iconName) {
    CGCursor::SetGrabState(CURSORGRAB_NONE);
    return;
  }
  // Set before the texture is loaded, so a failed load leaves the state at item with no picture
  // attached.
  CGCursor::SetGrabState(CURSORGRAB_ITEM);
  char path[ICON_PATH_CHARS];
  IconPath(iconName, path, sizeof path);
  CTexture* texture = LoadIcon(path);
  if (!texture)
    return;
  PutOnQuad(texture);
  // The quad has the texture by now, so the handle from LoadIcon is given back here.
  HandleClose(texture);
  AttachQuad();
}

// Money and icons are refused while something is held.
int Grab(CTexture* texture, int32_t state) {
  // A failed load arrives here as null and leaves both the quad and the grab state alone.
  if (!texture)
    return 0;
  PutOnQuad(texture);
  HandleClose(texture);
  if (s_cursor->grabState != CURSORGRAB_NONE)
    return 0;
  CGCursor::SetGrabState(state);
  AttachQuad();
  return 1;
}

}  // namespace

void CGCursor::SetGrabLinkPoint(uint32_t id) { s_grabLinkPoint = id; }
HOBJECT CGCursor::GetGrabModel() { return s_cursorModel; }

void CGCursor::Initialize() {
  // Makes a repeated call start afresh instead of leaving the earlier models behind.
  Destroy();
  s_cursor            = new CURSOR();
  s_cursorType        = CURSOR_POINT;
  s_defaultCursorType = CURSOR_POINT;
  s_cursor->model     = CreateModel();
  // Without a model the system's arrow stays visible, but s_cursor is kept and the cursor types
  // are still recorded.
  if (!s_cursor->model)
    return;
  if (CSimpleTop::s_instance)
    CSimpleTop::s_instance->SetCursor(s_cursor->model);
  OsGuiShowCursor(0);
  Animate(s_cursor->restType);
}

void CGCursor::Destroy() {
  if (!s_cursor)
    return;
  if (HMODEL model = s_cursor->model) {
    // The root lets go of the model only if it still shows this one; a cursor set by someone else
    // stays. This happens before the handle is closed.
    if (CSimpleTop::s_instance && CSimpleTop::s_instance->m_cursor == model)
      CSimpleTop::s_instance->SetCursor(nullptr);
    ModelDetachAll(model);
    HandleClose(model);
    // Balances the hiding in Initialize, which likewise happens only when there is a model.
    OsGuiShowCursor(1);
  }
  delete s_cursor;
  s_cursor = nullptr;
  if (s_cursorModel)
    HandleClose(s_cursorModel);
  // Must become null, as PutOnQuad decides by it whether to build a new quad.
  s_cursorModel = nullptr;
}

int32_t CGCursor::SetCursorType(int32_t type) {
  // The return value is the type asked for, even when it is refused, so it does not tell what the
  // cursor shows; GetCursorType does.
  if (!s_cursor || type < 0 || type >= NUM_CURSORTYPES)
    return type;
  // While a spell waits for a target only the two cast types show.
  if (s_cursor->restType == CURSOR_CAST && type != CURSOR_CAST && type != CURSOR_UNABLECAST)
    return type;
  Play(type);
  return type;
}

int32_t CGCursor::GetCursorType()        { return s_cursorType; }
int32_t CGCursor::GetDefaultCursorType() { return s_defaultCursorType; }

void CGCursor::SetDefaultCursorType(int32_t type) {
  if (!s_cursor || type < 0 || type >= NUM_CURSORTYPES)
    return;
  // Read before Reset overwrites them, to tell below whether the cursor was showing something
  // other than its old rest type.
  int32_t old = s_cursor->restType, cur = s_cursorType;
  s_cursor->restType  = type;
  s_defaultCursorType = type;
  Reset(true);
  // A type set over the old rest type is put back; the old rest type and its unable form are not.
  // With rest Point, shown Attack and new rest Buy, Attack returns. If the new rest is Cast,
  // SetCursorType refuses Attack and Cast stays.
  if (cur != old && cur != old + CURSOR_UNABLE_OFFSET)
    SetCursorType(cur);
}

void CGCursor::Reset(bool force) {
  // While a spell waits for its target, an ordinary reset is ignored; only SetDefaultCursorType
  // forces one.
  if (!s_cursor || (s_cursor->restType == CURSOR_CAST && !force))
    return;
  s_cursorType         = s_cursor->restType;
  s_cursor->forcedType = CURSOR_RESTING;
  Animate(s_cursor->restType);
}

const char* CGCursor::MoneyIconName(uint32_t copper) {
  // Each limit belongs to the next step up: 9 copper gives the first name, 10 the second. 2550 is
  // not below 1000 but is below 10000, so it gives INV_Misc_Coin_04.
  if (copper < 10)
    return "INV_Misc_Coin_05";
  if (copper < 100)
    return "INV_Misc_Coin_06";
  if (copper < 1000)
    return "INV_Misc_Coin_03";
  if (copper < 10000)
    return "INV_Misc_Coin_04";
  if (copper < 100000)
    return "INV_Misc_Coin_01";
  return "INV_Misc_Coin_02";
}

void CGCursor::SetGrabState(int32_t state) {
  if (!s_cursor)
    return;
  int32_t old = s_cursor->grabState;
  s_cursor->grabState = state;
  // A sound needs a real change with CURSORGRAB_ICON on one side. Nothing to icon plays the grab
  // sound and icon to nothing the drop sound; picking up or dropping an item or money is silent
  // here.
  if (old == state || (old != CURSORGRAB_ICON && state != CURSORGRAB_ICON))
    return;
  if (state == CURSORGRAB_ITEM || state == CURSORGRAB_ICON)
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORGRABOBJECT");
  else if (state == CURSORGRAB_NONE)
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORDROPOBJECT");
}

int32_t CGCursor::GetGrabState() { return s_cursor ? s_cursor->grabState : CURSORGRAB_NONE; }

int CGCursor::SetMoneyIcon(uint32_t copper) {
  if (!s_cursor)
    return 0;
  char path[ICON_PATH_CHARS];
  IconPath(MoneyIconName(copper), path, sizeof path);
  return Grab(LoadIcon(path), CURSORGRAB_MONEY);
}

int CGCursor::SetIcon(const char* texturePath) {
  if (!s_cursor)
    return 0;
  return Grab(LoadIcon(texturePath), CURSORGRAB_ICON);
}

void CGCursor::SetItem(CGObject_C* item) {
  if (!s_cursor)
    return;
  // Null and objects that are not items both end up as null, which drops the current picture.
  CGItem_C* it = item && item->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(item) : nullptr;
  ShowItemIcon(it ? it->GetInventoryIcon() : nullptr);
}

void CGCursor::SetItemById(uint32_t displayId) {
  if (!s_cursor)
    return;
  const ItemDisplayInfoRec* row = displayId ? g_itemDisplayInfoDB.GetRecord((int32_t)displayId) : nullptr;
  // A missing row drops the picture. A row without an icon name passes a non-null name, so the
  // cursor still counts as holding an item.
  ShowItemIcon(row ? (row->m_InventoryIcon ? row->m_InventoryIcon : "") : nullptr);
}

void CGCursor::ClearMoney() {
  // Touches only its own state, so clearing money leaves a held item or icon in place.
  if (s_cursor && s_cursor->grabState == CURSORGRAB_MONEY) {
    DetachQuad();
    SetGrabState(CURSORGRAB_NONE);
  }
}

// The game interface drops an item's icon through here too, so an item (state 1) goes as well:
// kept, it would stay on the cursor and refuse every later grab.
void CGCursor::ClearIcon() {
  if (s_cursor && (s_cursor->grabState == CURSORGRAB_ICON || s_cursor->grabState == CURSORGRAB_ITEM)) {
    DetachQuad();
    SetGrabState(CURSORGRAB_NONE);
  }
}

int CGCursor::IsIconShown() { return s_cursor && s_cursor->grabState == CURSORGRAB_ICON; }

// ---- the cursor over an object ---------------------------------------------------------------------------
namespace {

// Stays squared, as the range constants are too, which saves a square root. An offset of (3, 4, 0)
// gives 25, within both ranges.
float DistanceSq(CGObject_C* a, CGObject_C* b) {
  NQuillan::C3Vector p, q;
  a->GetPosition(&p);
  b->GetPosition(&q);
  NQuillan::C3Vector d = p - q;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The second half of the animation table repeats the first in the same order, so one offset leads
// from a type to its unable form: Buy is entry 2, UnableBuy entry 11.
void Show(int32_t type, bool inRange) { CGCursor::SetCursorType(inRange ? type : type + CURSOR_UNABLE_OFFSET); }

bool NpcCursor(CGUnit_C* unit, bool inRange) {
  // Takes the second lowest byte of the word: 0x2300 gives 0x23.
  uint32_t flags = (unit->UnitWord(UF_BYTES_1) >> 8) & 0xFF;
  // The lowest set bit that yields a cursor wins, so 0x23 shows Pickup although 0x20 alone would
  // show Buy.
  for (uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
    if (!(flags & bit))
      continue;
    switch (bit) {
      case 0x01: Show(CURSOR_PICKUP, inRange); return true;
      case 0x02: {
        uint32_t status = unit->GetQuestGiverStatus();
        // This continue goes on with the loop, not just out of the switch: with flags 0x22 and
        // status 0, the next bit tried is 0x20 and Buy is shown.
        if (status == 0 || status == 2)
          continue;
        Show(CURSOR_SPEAK, inRange);
        return true;
      }
      case 0x04: Show(CURSOR_TAXI, inRange); return true;
      case 0x10: Show(CURSOR_INTERACT, inRange); return true;
      case 0x20: Show(CURSOR_BUY, inRange); return true;
      default:   Show(CURSOR_SPEAK, inRange); return true;
    }
  }
  // No bit gave a cursor, so UnitCursor goes on to its loot and attack tests.
  return false;
}

void UnitCursor(CGPlayer_C* player, CGUnit_C* unit) {
  float d2 = DistanceSq(player, unit);
  // While the player controls another unit, that unit decides: Attack or the rest type, with no
  // regard to distance, NPC services or loot.
  if (player->GetUnitFlags() & UNIT_FLAG_CONTROLLING) {
    CGUnit_C* controlled = player->GetControlledUnit();
    if (controlled && !unit->IsDead() && !controlled->IsDead() && !(controlled->GetUnitFlags() & UNIT_FLAG_MOUNTED) &&
        CGUnit_C::CanAttack(controlled, unit))
      CGCursor::SetCursorType(CURSOR_ATTACK);
    else
      CGCursor::Reset(false);
    return;
  }
  // NpcCursor has to stand last, because it sets the cursor itself as soon as it finds a match. A
  // distance exactly at the limit counts as in range.
  if (!unit->IsDead() && CGUnit_C::IsInteractiveNPC(unit, player) && NpcCursor(unit, !(d2 > NPC_RANGE_SQ)))
    return;
  if (unit->IsLootableCorpse(OsGetAsyncTimeMs())) {
    CGCursor::SetCursorType(player->CanLoot(unit) ? CURSOR_PICKUP : CURSOR_UNABLEPICKUP);
    return;
  }
  // A dead or mounted player gets no attack cursor, not even the unable one; distance matters only
  // after these tests.
  if (!player->IsDead() && !(player->GetUnitFlags() & UNIT_FLAG_MOUNTED) && !unit->IsDead() &&
      CGUnit_C::CanAttack(player, unit)) {
    CGCursor::SetCursorType(d2 <= ATTACK_RANGE_SQ ? CURSOR_ATTACK : CURSOR_UNABLEATTACK);
    return;
  }
  CGCursor::Reset(false);
}

}  // namespace

void CGCursorSetFromObject(CGObject_C* object) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  // With nothing under the cursor or no active player, the rest type returns, unless a waiting
  // spell holds the cursor.
  if (!player || !object)
    return CGCursor::Reset(false);
  if (object->IsA(TYPE_ITEM))
    return (void)CGCursor::SetCursorType(CURSOR_PICKUP);
  if (object->IsA(TYPE_UNIT))
    return UnitCursor(player, static_cast<CGUnit_C*>(object));
  if (object->IsA(TYPE_GAMEOBJECT)) {
    CGGameObject_C* go = static_cast<CGGameObject_C*>(object);
    uint32_t        error = 0;
    // ShowUseCursor decides whether the object changes the cursor at all; CanUseNow then only
    // chooses between Interact and its unable form.
    if (go->ShowUseCursor())
      CGCursor::SetCursorType(go->CanUseNow(&error) ? CURSOR_INTERACT : CURSOR_UNABLEINTERACT);
    else
      CGCursor::Reset(false);
    return;
  }
  CGCursor::Reset(false);
}
