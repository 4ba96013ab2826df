#include "Ui/CGCursor.h"

#include "Object/ObjectClient/CGGameObject_C.h"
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

namespace {

constexpr uint32_t MODEL_CREATE_SEQUENCENAMES = 0x02;

// The model's sequences by cursor type.
const char* const s_animationNames[NUM_CURSORTYPES] = {
    "Point",       "Cast",       "Buy",            "Attack",         "Interact",
    "Speak",       "RangedAttack", "Pickup",       "Taxi",           "UnablePoint",
    "UnableCast",  "UnableBuy",  "UnableAttack",   "UnableInteract", "UnableSpeak",
    "UnableRangedAttack", "UnablePickup", "UnableTaxi"};

struct CURSOR {
  HMODEL  model      = nullptr;
  int32_t grabState  = CURSORGRAB_NONE;
  int32_t restType   = CURSOR_POINT;
  int32_t forcedType = CURSOR_RESTING;
};

CURSOR* s_cursor;
int32_t s_cursorType;
int32_t s_defaultCursorType;

constexpr float NPC_RANGE_SQ    = 30.864195f;   // 5.5555553 squared
constexpr float ATTACK_RANGE_SQ = 109.2025f;    // 10.45 squared
constexpr uint32_t UNIT_FLAG_CONTROLLING = 0x800;   // on the player: it controls another unit

void Animate(int32_t type) {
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

}  // namespace

void CGCursor::Initialize() {
  Destroy();
  s_cursor            = new CURSOR();
  s_cursorType        = CURSOR_POINT;
  s_defaultCursorType = CURSOR_POINT;
  s_cursor->model     = CreateModel();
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
    if (CSimpleTop::s_instance && CSimpleTop::s_instance->m_cursor == model)
      CSimpleTop::s_instance->SetCursor(nullptr);
    HandleClose(model);
    OsGuiShowCursor(1);
  }
  delete s_cursor;
  s_cursor = nullptr;
}

int32_t CGCursor::SetCursorType(int32_t type) {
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
  int32_t old = s_cursor->restType, cur = s_cursorType;
  s_cursor->restType  = type;
  s_defaultCursorType = type;
  Reset(true);
  if (cur != old && cur != old + CURSOR_UNABLE_OFFSET)
    SetCursorType(cur);
}

void CGCursor::Reset(bool force) {
  if (!s_cursor || (s_cursor->restType == CURSOR_CAST && !force))
    return;
  s_cursorType         = s_cursor->restType;
  s_cursor->forcedType = CURSOR_RESTING;
  Animate(s_cursor->restType);
}

const char* CGCursor::MoneyIconName(uint32_t copper) {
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
  if (old == state || (old != CURSORGRAB_ICON && state != CURSORGRAB_ICON))
    return;
  if (state == CURSORGRAB_ITEM || state == CURSORGRAB_ICON)
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORGRABOBJECT");
  else if (state == CURSORGRAB_NONE)
    SoundInterfacePlayUISound("INTERFACESOUND_CURSORDROPOBJECT");
}

int32_t CGCursor::GetGrabState() { return s_cursor ? s_cursor->grabState : CURSORGRAB_NONE; }

int CGCursor::SetMoneyIcon(uint32_t) {
  if (!s_cursor || s_cursor->grabState != CURSORGRAB_NONE)
    return 0;
  SetGrabState(CURSORGRAB_MONEY);
  return 1;
}

int CGCursor::SetIcon(const char* texturePath) {
  if (!s_cursor || !texturePath || !*texturePath || s_cursor->grabState != CURSORGRAB_NONE)
    return 0;
  SetGrabState(CURSORGRAB_ICON);
  return 1;
}

void CGCursor::ClearMoney() {
  if (s_cursor && s_cursor->grabState == CURSORGRAB_MONEY)
    SetGrabState(CURSORGRAB_NONE);
}

void CGCursor::ClearIcon() {
  if (s_cursor && s_cursor->grabState == CURSORGRAB_ICON)
    SetGrabState(CURSORGRAB_NONE);
}

int CGCursor::IsIconShown() { return s_cursor && s_cursor->grabState == CURSORGRAB_ICON; }

// ---- the cursor over an object ---------------------------------------------------------------------------
namespace {

float DistanceSq(CGObject_C* a, CGObject_C* b) {
  NQuillan::C3Vector p, q;
  a->GetPosition(&p);
  b->GetPosition(&q);
  NQuillan::C3Vector d = p - q;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

void Show(int32_t type, bool inRange) { CGCursor::SetCursorType(inRange ? type : type + CURSOR_UNABLE_OFFSET); }

bool NpcCursor(CGUnit_C* unit, bool inRange) {
  uint32_t flags = (unit->UnitWord(UF_BYTES_1) >> 8) & 0xFF;
  for (uint32_t bit = 1; bit <= 0x80; bit <<= 1) {
    if (!(flags & bit))
      continue;
    switch (bit) {
      case 0x01: Show(CURSOR_PICKUP, inRange); return true;
      case 0x02: {
        uint32_t status = unit->GetQuestGiverStatus();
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
  return false;
}

void UnitCursor(CGPlayer_C* player, CGUnit_C* unit) {
  float d2 = DistanceSq(player, unit);
  if (player->GetUnitFlags() & UNIT_FLAG_CONTROLLING) {
    CGUnit_C* controlled = player->GetControlledUnit();
    if (controlled && !unit->IsDead() && !controlled->IsDead() && !(controlled->GetUnitFlags() & UNIT_FLAG_MOUNTED) &&
        CGUnit_C::CanAttack(controlled, unit))
      CGCursor::SetCursorType(CURSOR_ATTACK);
    else
      CGCursor::Reset(false);
    return;
  }
  if (!unit->IsDead() && CGUnit_C::IsInteractiveNPC(unit, player) && NpcCursor(unit, !(d2 > NPC_RANGE_SQ)))
    return;
  if (unit->IsLootableCorpse(OsGetAsyncTimeMs())) {
    CGCursor::SetCursorType(player->CanLootUnit(unit) ? CURSOR_PICKUP : CURSOR_UNABLEPICKUP);
    return;
  }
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
  if (!player || !object)
    return CGCursor::Reset(false);
  if (object->IsA(TYPE_ITEM))
    return (void)CGCursor::SetCursorType(CURSOR_PICKUP);
  if (object->IsA(TYPE_UNIT))
    return UnitCursor(player, static_cast<CGUnit_C*>(object));
  if (object->IsA(TYPE_GAMEOBJECT)) {
    CGGameObject_C* go = static_cast<CGGameObject_C*>(object);
    uint32_t        error = 0;
    if (go->ShowUseCursor())
      CGCursor::SetCursorType(go->CanUseNow(&error) ? CURSOR_INTERACT : CURSOR_UNABLEINTERACT);
    else
      CGCursor::Reset(false);
    return;
  }
  CGCursor::Reset(false);
}
