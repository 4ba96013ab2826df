/*
 * Joins a game object's field block to a behaviour object, chosen by the type in its cached stats
 * record, which answers for use, animation, state and movement. The constructor hides the object
 * and starts loading its model, and PostInit asks for the stats. SetStats creates the behaviour
 * when they come, at once or through OnStatsArrived. Model and stats may arrive in either order,
 * so UpdateModelReady and SetStats both tell the behaviour of a ready model. Until there is a
 * behaviour, place and facing come from the fields. The lock functions match lock entries against
 * state, items and spells.
 */
#include "Object/ObjectClient/CGGameObject_C.h"

#include "Base/CDataStore.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Object/ObjectClient/GameObjectBehaviors.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Quillan/C4Quaternion.h"
#include "Services/SysMessage.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGItemTextFrame.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cmath>
#include <cstring>

using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CAaBox;

uint32_t g_debugDrawFlags;

namespace {

// Byte offset of GAMEOBJECT_STATE in the field block.
constexpr uint32_t STATE_OFFSET = (CGObjectData_Fields + GAMEOBJECT_STATE) * 4;

// Gives null for an unknown GUID and for an object of another type; the type test must come before
// the static_cast.
CGGameObject_C* FindGameObject(uint64_t guid) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_GAMEOBJECT) ? static_cast<CGGameObject_C*>(object) : nullptr;
}

int OnStateField(uint32_t, uint32_t, uint64_t guid, const void* oldBytes, uintptr_t) {
  CGGameObject_C* gameObj = FindGameObject(guid);
  YPARAMCHECK(gameObj, "gameObj");
  YPARAMCHECK(gameObj->m_baseObj, "gameObj->m_baseObj");
  uint32_t oldState;
  // The old value arrives as untyped bytes, so it is copied out; the new one is read from the
  // field block.
  memcpy(&oldState, oldBytes, sizeof oldState);
  gameObj->m_baseObj->OnStateChanged(oldState, gameObj->GetField(GAMEOBJECT_STATE));
  return 1;
}

void OnStatsArrived(uint32_t key, const uint64_t* guid, void*, bool) {
  CGGameObject_C* gameObj = guid ? FindGameObject(*guid) : nullptr;
  // The request carried a GUID because the object may have gone while it was pending. A behaviour
  // already in place means that a record was applied earlier, and it is not replaced.
  if (!gameObj || gameObj->m_baseObj)
    return;
  gameObj->SetStats(g_gameObjectCache.GetRecord((int32_t)key, guid, nullptr, nullptr));
}

void OnModelAnimEvent(const char* name, const C3Vector* position, void* param) {
  YPARAMCHECK(param, "param");
  // The parameter is the object's raw address, unlike the GUID of the state handler. The callbacks
  // must therefore be cleared before the object dies, which the destructor does first.
  CGGameObject_C* gameObj = static_cast<CGGameObject_C*>(param);
  YPARAMCHECK(gameObj->m_baseObj, "m_baseObj");
  gameObj->m_baseObj->OnAnimEvent(name ? name : "", position ? *position : C3Vector(0.0f));
}

int OnModelAnimDone(void* param) {
  YPARAMCHECK(param, "param");
  CGGameObject_C* gameObj = static_cast<CGGameObject_C*>(param);
  YPARAMCHECK(gameObj->m_baseObj, "m_baseObj");
  gameObj->m_baseObj->OnAnimDone();
  return 1;
}

// The box carried by the matrix: the carried centre, widened by the extent through |linear part|.
CAaBox TransformBox(const CAaBox& box, const C34Matrix& m) {
  C3Vector c = (box.min + box.max) * 0.5f, e = (box.max - box.min) * 0.5f;
  C3Vector center(c.x * m.a0 + c.y * m.b0 + c.z * m.c0 + m.d0, c.x * m.a1 + c.y * m.b1 + c.z * m.c1 + m.d1,
                  c.x * m.a2 + c.y * m.b2 + c.z * m.c2 + m.d2);
  // The absolute values keep each half-size from shrinking when an axis turns negative. With a
  // quarter turn about z (a1 = 1, b0 = -1), half-sizes of 1 by 2 become 2 by 1: x is 2 * |-1| and
  // y is 1 * |1|.
  C3Vector extent(e.x * fabsf(m.a0) + e.y * fabsf(m.b0) + e.z * fabsf(m.c0),
                  e.x * fabsf(m.a1) + e.y * fabsf(m.b1) + e.z * fabsf(m.c1),
                  e.x * fabsf(m.a2) + e.y * fabsf(m.b2) + e.z * fabsf(m.c2));
  return CAaBox(center - extent, center + extent);
}

// Lock entries of other kinds are passed over by FindLockKey and do not count as an obstacle.
bool IsBlockingKind(int32_t kind) { return kind == LOCK_KEY_ITEM || kind == LOCK_KEY_SKILL; }

bool OpensLockType(const SpellRec* spell, int32_t effect, int32_t lockType) {
  return spell->m_Effect[effect] == SPELL_EFFECT_OPEN_LOCK && spell->m_EffectMiscValue[effect] == lockType;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------
CGGameObject_C::CGGameObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_gameObj(nullptr), m_baseObj(nullptr), m_stats(nullptr),
      m_worldMatrix(), m_worldBounds(C3Vector(0.0f), C3Vector(0.0f)), m_collision(false), m_stateHandler(false),
      m_timeOffset(0), m_linearValid(false), m_linearScale(0.0f), m_linearRotation{} {
  CGGameObject_C::SetFieldPointers(fieldBlock);
  const C3Vector& p = create.move.position;
  float           f[4] = {p.x, p.y, p.z, create.move.facing};
  // One copy fills four words in a row, so the layout must keep y, z and facing directly behind
  // GAMEOBJECT_POS_X.
  memcpy(&m_gameObj->words[GAMEOBJECT_POS_X], f, sizeof f);
  // The record carries the server's time when it has one; without it the local clock holds.
  if (create.move.timeStamp)
    m_timeOffset = (int32_t)(create.move.timeStamp - time);
  // Stays hidden until OnBehaviorReset shows it, as its type is not known before the stats arrive.
  ClntObjMgrHideObject(GetGUID());
  LoadModelAndStand(GetModelFileName());
}

CGGameObject_C::~CGGameObject_C() {
  ClearModelCallbacks();
  // The unknown behaviour is a stand-by recognised by its address and is not owned here, so it
  // must not be deleted.
  if (m_baseObj != GameObjectUnknownBehavior())
    delete m_baseObj;
  m_baseObj = nullptr;
}

void CGGameObject_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  // The GAMEOBJECT_ indices count from here and not from the start of the block, which is why
  // STATE_OFFSET adds CGObjectData_Fields itself.
  m_gameObj = reinterpret_cast<CGGameObjectData*>(reinterpret_cast<uint8_t*>(fieldBlock) + CGObjectData_Fields * 4);
}

void CGGameObject_C::PostInit(const CClientObjCreate& create) {
  CGObject_C::PostInit(create);
  RequestStats();
}

void CGGameObject_C::RequestStats() {
  uint64_t guid = GetGUID();
  // A record that is returned now is applied now; otherwise OnStatsArrived takes over when it
  // comes.
  if (GameObjectStats_C* stats = g_gameObjectCache.GetRecord((int32_t)m_obj->entry, &guid, OnStatsArrived, nullptr))
    SetStats(stats);
}

void CGGameObject_C::SetStats(GameObjectStats_C* stats) {
  if (!stats) {
    YErrReportError(YERR_INVALID_PARAMETER, __FILE__, __LINE__, "stats", 1, 1);
    return;
  }
  InstallStateHandler();
  m_stats = stats;
  // A second record replaces the behaviour, so the old one is released first; deleting null on the
  // first call does nothing.
  if (m_baseObj != GameObjectUnknownBehavior())
    delete m_baseObj;
  m_baseObj = GameObjectCreateBehavior(this, stats->m_type);
  if (m_baseObj == GameObjectUnknownBehavior())
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "BADBASEGAMEOBJECT|%d", stats->m_type);
  // The reset comes before OnModelLoaded, so the behaviour is set up by the time it hears of the
  // model.
  m_baseObj->Reset();
  // A model that became ready while the record was awaited gets its state table now.
  if (IsModelReady() && m_baseObj->m_owner)
    m_baseObj->OnModelLoaded();
}

// SetStats and Reenable both call this, and the flag keeps the handler from being registered
// twice. It watches the four bytes of the state word for this GUID.
void CGGameObject_C::InstallStateHandler() {
  if (m_stateHandler)
    return;
  ClntObjMgrAddMirrorHandler(STATE_OFFSET, 4, GetGUID(), OnStateField, 0, 0);
  m_stateHandler = true;
}

void CGGameObject_C::RemoveStateHandler() {
  if (!m_stateHandler)
    return;
  // Offset, function, GUID and parameter repeat those of the registration; a change to one call
  // needs the same change in the other.
  ClntObjMgrRemoveMirrorHandler(STATE_OFFSET, OnStateField, GetGUID(), 0);
  m_stateHandler = false;
}

void CGGameObject_C::ClearModelCallbacks() {
  if (!m_model)
    return;
  ModelSetAnimEventCallback(m_model, nullptr, nullptr, 0);
  ModelSetAnimDoneCallback(m_model, nullptr, nullptr);
}

// ---- slots -------------------------------------------------------------------------------------------
void CGGameObject_C::Disable(int shutdown) {
  if (m_baseObj) {
    // The behaviour hears of it first, while its handler, callbacks and entity are still in place.
    // The fade-out gets the object and its current alpha before the entity is removed. The
    // behaviour itself is kept for Reenable.
    m_baseObj->OnDisable(shutdown);
    RemoveStateHandler();
    ClearModelCallbacks();
    WorldFrameHooks().AddFadeOutObject(this, nullptr, m_alpha);
    RemoveWorldEntity();
  }
  CGObject_C::Disable(shutdown);
}

void CGGameObject_C::Reenable() {
  // Still without stats: the object goes back to being hidden, and the steps below wait for
  // OnBehaviorReset.
  if (!m_baseObj)
    ClntObjMgrHideObject(GetGUID());
  CGObject_C::Reenable();
  if (!m_baseObj)
    return;
  m_baseObj->OnReenable();
  // From here on this puts back what Disable took away: the state handler, the world entity and
  // the model callbacks.
  InstallStateHandler();
  if (m_model && !m_entity)
    CreateWorldEntity();
  PlaceWorldEntity();
  if (m_model) {
    ModelSetAnimEventCallback(m_model, OnModelAnimEvent, this, 0);
    ModelSetAnimDoneCallback(m_model, OnModelAnimDone, this);
  }
}

void CGGameObject_C::OnReactivated() {
  CGObject_C::OnReactivated();
  // Without a behaviour the stats have not been applied yet, so they are asked for again.
  if (m_baseObj)
    m_baseObj->OnRefresh();
  else
    RequestStats();
}

void CGGameObject_C::GetPosition(C3Vector* out) {
  // A behaviour bound to an owner decides the position, so it can differ from the one in the
  // fields. The other methods that test m_owner follow the same rule.
  if (m_baseObj && m_baseObj->m_owner) {
    m_baseObj->GetPosition(out);
    return;
  }
  *out = C3Vector(GetFloatField(GAMEOBJECT_POS_X), GetFloatField(GAMEOBJECT_POS_Y), GetFloatField(GAMEOBJECT_POS_Z));
}

C3Vector* CGGameObject_C::CopyPosition(C3Vector* out) {
  GetPosition(out);
  return out;
}

float CGGameObject_C::GetFacing() {
  if (m_baseObj && m_baseObj->m_owner)
    return m_baseObj->GetFacing();
  return GetFloatField(GAMEOBJECT_FACING);
}

const char* CGGameObject_C::GetModelFileName() {
  const char* name = GetDisplayModelName();
  if (!name)
    return "";
  const char* dot = strrchr(name, '.');
  // A name ending in .qmo, in upper or lower case, gives an empty string here: "hall.qmo" becomes
  // "". CreateMapObject uses GetDisplayModelName instead and gets the full name.
  if (dot && !YStrCmpI(dot, ".qmo", YSTR_NOBOUND))
    return "";
  return name;
}

int CGGameObject_C::UpdateModelReady() {
  if (!CGObject_C::UpdateModelReady())
    return 0;
  CAaBox box(C3Vector(0.0f), C3Vector(0.0f));
  ModelGetCollisionBounds(m_model, &box);
  m_worldBounds = TransformBox(box, m_worldMatrix);
  // If the stats are still awaited there is nobody to tell, and SetStats makes this call later.
  if (m_baseObj && m_baseObj->m_owner)
    m_baseObj->OnModelLoaded();
  return 1;
}

C34Matrix* CGGameObject_C::GetWorldMatrix(C34Matrix* out) { return GetOrientationMatrix(out); }

void CGGameObject_C::DrawExtras(const C34Matrix&, const C3Vector&, const C3Vector&) {
  // Passes the bit on whether set or not, so clearing the flag turns the display off again.
  if (m_model)
    ModelShowCollision(m_model, (g_debugDrawFlags & DEBUGDRAW_GAMEOBJECT_COLLISION) != 0);
}

// An object with collision can be picked even when it offers no interaction.
int CGGameObject_C::IsPickable() { return m_collision ? 1 : CanInteract(); }
int CGGameObject_C::HasCollision() { return m_collision; }
int CGGameObject_C::CanInteract() { return m_baseObj ? m_baseObj->CanHighlight() : 0; }
int CGGameObject_C::UsesFloatingTooltip() { return GetProperty(GOPROP_FLOATINGTOOLTIP) != 0; }

void CGGameObject_C::OnRightClick() {
  if (!m_baseObj || !m_baseObj->CanUse())
    return;
  uint32_t error = 0;
  // CanUse failing above ends the click silently, while a refusal here brings an error code that
  // is shown to the player.
  if (m_baseObj->CanUseNow(&error))
    m_baseObj->Use(ClntObjMgrGetActivePlayer());
  else
    CGGameUI::DisplayError(error);
}

C34Matrix* CGGameObject_C::GetOrientationMatrix(C34Matrix* out) {
  *out = m_worldMatrix;
  return out;
}

// Empty until the stats arrive.
const char* CGGameObject_C::GetName() { return m_stats ? m_stats->GetName() : ""; }
uint32_t    CGGameObject_C::GetPageTextId(void*) { return (uint32_t)GetProperty(GOPROP_PAGEID); }

C3Vector* CGGameObject_C::GetVelocity(C3Vector* out) {
  *out = C3Vector(0.0f);
  if (m_baseObj && m_baseObj->m_owner)
    m_baseObj->GetVelocity(out);
  return out;
}

int CGGameObject_C::ContainsPoint(const C3Vector& point) {
  return m_baseObj && m_baseObj->m_owner ? m_baseObj->ContainsPoint(point) : 0;
}

// ---- the record ----------------------------------------------------------------------------------------
int32_t CGGameObject_C::GetType() const { return m_stats ? m_stats->m_type : -1; }

const char* CGGameObject_C::GetTypeName() const {
  int32_t type = GetType();
  return type >= 0 && type < NUM_GAMEOBJECT_TYPE ? GameObjectTypeName(type) : "UNKNOWN";
}

bool CGGameObject_C::IsTransport() const {
  int32_t type = GetType();
  return type == GAMEOBJECT_TYPE_TRANSPORT || type == GAMEOBJECT_TYPE_MO_TRANSPORT;
}

int32_t CGGameObject_C::GetData(int32_t index) const {
  // Covers missing stats and also a negative index, so GetProperty can pass on the result of
  // GameObjectPropIndex unchecked.
  if (!m_stats || index < 0 || index >= MAX_GAMEOBJECT_PROPS)
    return 0;
  return m_stats->m_data[index];
}

// The same property may sit at a different data index for each type, so the type is needed to find
// it. The result 0 stands both for a stored zero and for a type or property that is not there.
int32_t CGGameObject_C::GetProperty(int32_t propId) const {
  int32_t type = GetType();
  if (type < 0 || type >= NUM_GAMEOBJECT_TYPE || propId < 0)
    return 0;
  return GetData(GameObjectPropIndex(type, propId));
}

const char* CGGameObject_C::GetDisplayModelName() {
  int32_t displayId = (int32_t)GetField(GAMEOBJECT_DISPLAYID);
  // No display id gives null, while an id without a record logs a message and gives a placeholder
  // name. Callers have to be ready for both.
  if (!displayId)
    return nullptr;
  const GameObjectDisplayInfoRec* display = g_gameObjectDisplayInfoDB.GetRecord(displayId);
  if (!display) {
    SysMessagePrintf(SYSMSG_FATAL, SYSMSG_WORLD, "NOOBJECTFILENAME|%d|%d|Game", displayId, (int32_t)m_obj->entry);
    return "NoName";
  }
  return display->m_ModelName;
}

const char* CGGameObject_C::GetStatusText() {
  YPARAMCHECK(m_baseObj, "m_baseObj");
  return m_baseObj->GetStatusText();
}

int CGGameObject_C::ReactionTo(CGUnit_C* unit) {
  uint32_t faction = GetField(GAMEOBJECT_FACTION);
  // Without a faction the answer is 3, whichever unit asks.
  return faction ? CGUnit_C::GetReactionByTemplate(faction, unit) : 3;
}

CMapBaseObj* CGGameObject_C::CreateMapObject(uint64_t ownerGUID) {
  const char* name = GetDisplayModelName();
  if (!name)
    return nullptr;
  C3Vector position(GetFloatField(GAMEOBJECT_POS_X), GetFloatField(GAMEOBJECT_POS_Y), GetFloatField(GAMEOBJECT_POS_Z));
  // The owner's GUID is passed as two halves, low first: 0x100000005 goes as 5 and 1.
  return CWorld::CreateObjectDef(name, position, GetFacing(), 0, 1, (uint32_t)ownerGUID, (uint32_t)(ownerGUID >> 32));
}

LockRec* CGGameObject_C::GetLock() {
  int32_t lockId = GetProperty(GOPROP_OPEN);
  return lockId ? g_lockDB.GetRecord(lockId) : nullptr;
}

// ---- locks ---------------------------------------------------------------------------------------------
bool CGGameObject_C::CheckLockAction(int32_t action) const {
  // Tells whether a lock entry's action fits the present state. In state 1 with GO_FLAG_LOCKED
  // set, actions 1 and 3 fit while 0, 2 and 4 do not; an action outside 0 to 4 fits in every state
  // but 2.
  uint32_t state = GetField(GAMEOBJECT_STATE), flags = GetField(GAMEOBJECT_FLAGS);
  switch (action) {
    case 4:  return state == 2;
    case 0:  return state == 1 && !(flags & GO_FLAG_LOCKED);
    case 1:  return state == 1 && (flags & GO_FLAG_LOCKED);
    case 2:  return state == 0;
    case 3:  return state == 1;
    default: return state != 2;
  }
}

// One match among three spell effects and four lock entries is enough. Skill points are not
// compared here; FindLockKey does that.
bool CGGameObject_C::CanSpellOpen(const SpellRec* spell, CGObject_C* target) {
  const LockRec* lock = GetLock();
  if (!spell || !lock)
    return false;
  for (int32_t effect = 0; effect < 3; ++effect)
    for (int32_t i = 0; i < 4; ++i) {
      if (!CheckLockAction(lock->m_Action[i]))
        continue;
      if (lock->m_Type[i] == LOCK_KEY_SKILL && OpensLockType(spell, effect, lock->m_Index[i]))
        return true;
      // The other way in is a spell cast on the key itself: the target must be an item whose entry
      // is the one that the lock names.
      if (spell->m_Effect[effect] == SPELL_EFFECT_OPEN_LOCK_ITEM && lock->m_Type[i] == LOCK_KEY_ITEM && target &&
          target->IsA(TYPE_ITEM) && (int32_t)target->m_obj->entry == lock->m_Index[i])
        return true;
    }
  return false;
}

// Returns true when an item or skill entry bars the way and no sufficient key was found. False
// means that a key was found, that nothing bars the way, or that there is no player or lock, so
// the caller must look at the key to tell these apart.
bool CGGameObject_C::FindLockKey(GAMEOBJECTLOCKKEY* key) {
  *key = GAMEOBJECTLOCKKEY{};
  CGObject_C*    player = ClntObjMgrObjectPtr(__FILE__, __LINE__, ClntObjMgrGetActivePlayer());
  const LockRec* lock   = GetLock();
  if (!player || !player->IsA(TYPE_PLAYER) || !lock)
    return false;
  bool blocking = false;
  for (int32_t i = 0; i < 4; ++i) {
    int32_t kind = lock->m_Type[i];
    if (!IsBlockingKind(kind))
      continue;
    // Set before the action is tested, so an entry that does not fit the present state still
    // counts as blocking.
    blocking = true;
    if (!CheckLockAction(lock->m_Action[i]))
      continue;
    if (kind == LOCK_KEY_ITEM) {
      CGBag*    bag  = static_cast<CGBag*>(player->GetBag());
      CGItem_C* item = bag ? bag->FindItemByEntry((uint32_t)lock->m_Index[i]) : nullptr;
      if (item) {
        // A key without a use spell (or whose record is not cached yet) opens by message.
        key->spell = (int32_t)item->GetUseSpell();
        key->item  = item;
        key->entry = i;
        return false;
      }
      continue;
    }
    const CGPlayer_C* known = static_cast<const CGPlayer_C*>(player);
    // Passing 0 starts the walk, each id leads to the next, and a returned 0 ends it.
    for (int32_t id = known->EnumKnownSpells(0); id; id = known->EnumKnownSpells(id)) {
      const SpellRec* spell = g_spellDB.GetRecord(id);
      if (!spell)
        continue;
      for (int32_t effect = 0; effect < 3; ++effect) {
        if (!OpensLockType(spell, effect, lock->m_Index[i]))
          continue;
        int32_t points = 0;
        SpellHooks().GetEffectPoints(spell, (uint32_t)effect, &points, nullptr, 0, 0);
        // The key is filled in before the points are compared, so a spell that falls short is
        // still reported. With 50 points against 75 the search goes on and may end in true with
        // that spell in the key; a later spell with 80 overwrites it and returns false.
        key->spell         = spell->m_ID;
        key->skill         = points;
        key->requiredSkill = lock->m_Skill[i];
        key->entry         = i;
        if (points >= lock->m_Skill[i])
          return false;
      }
    }
  }
  return blocking;
}

// ---- use -----------------------------------------------------------------------------------------------
int CGGameObject_C::ShowUseCursor() {
  YPARAMCHECK(m_baseObj, "m_baseObj");
  return m_baseObj->ShowUseCursor();
}

int CGGameObject_C::CanUse() {
  YPARAMCHECK(m_baseObj, "m_baseObj");
  return m_baseObj->CanUse();
}

int CGGameObject_C::CanUseNow(uint32_t* error) {
  // CanUse has to hold before this is asked, the order that OnRightClick keeps.
  YPARAMCHECK(m_baseObj && m_baseObj->CanUse(), "m_baseObj && m_baseObj->CanUse()");
  return m_baseObj->CanUseNow(error);
}

void CGGameObject_C::OnInteractStart() {
  YPARAMCHECK(m_baseObj, "m_baseObj");
  m_baseObj->OnInteractStart();
}

void CGGameObject_C::OnInteractEnd() {
  YPARAMCHECK(m_baseObj, "m_baseObj");
  m_baseObj->OnInteractEnd();
}

void CGGameObject_C::PlayCustomAnim(uint32_t anim) {
  // A message may ask for an animation before the stats have arrived; it is then dropped quietly.
  if (m_baseObj)
    m_baseObj->PlayCustomAnim(anim);
}

// ---- the behaviours' hooks -------------------------------------------------------------------------------
void CGGameObject_C::RefreshTransform() {
  C3Vector position;
  CopyPosition(&position);
  RefreshTransform(position);
}

// A server that sends no rotation leaves the quaternion zero: no rotation, not a collapse.
void CGGameObject_C::RebuildLinear(const float rotation[4], float scale) {
  NQuillan::C4Quaternion q;
  q.Set(rotation[0], rotation[1], rotation[2], rotation[3]);
  // Written as a negated comparison so that NaN components are caught too: any comparison with NaN
  // is false, and the default quaternion is used.
  if (!(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-6f))
    q = NQuillan::C4Quaternion();
  C34Matrix linear;
  linear.Rotate(q);
  linear.Scale(scale);
  C34Matrix& m = m_worldMatrix;
  // Copies just the linear part, so the position in the d row is left as it was.
  m.a0 = linear.a0, m.a1 = linear.a1, m.a2 = linear.a2;
  m.b0 = linear.b0, m.b1 = linear.b1, m.b2 = linear.b2;
  m.c0 = linear.c0, m.c1 = linear.c1, m.c2 = linear.c2;
  // Stores the rotation as it was passed in, not the quaternion that may have replaced it,
  // together with the scale that the matrix was built from.
  memcpy(m_linearRotation, rotation, sizeof m_linearRotation);
  m_linearScale = scale;
  m_linearValid = true;
}

void CGGameObject_C::RefreshModelBounds() {
  CAaBox box(C3Vector(0.0f), C3Vector(0.0f));
  ModelGetCollisionBounds(m_model, &box);
  // Uses m_worldMatrix as it stands, so a changed matrix has to be in place before this is called.
  m_worldBounds = TransformBox(box, m_worldMatrix);
}

void CGGameObject_C::OnBehaviorReset() {
  // The transform is brought up to date before the object is shown and its entity placed. Showing
  // it undoes the hiding done in the constructor. An object without a model gets no entity and no
  // callbacks here.
  RefreshTransform();
  ClntObjMgrShowObject(GetGUID());
  if (!m_model)
    return;
  if (!m_entity)
    CreateWorldEntity();
  PlaceWorldEntity();
  ModelSetAnimEventCallback(m_model, OnModelAnimEvent, this, 0);
  ModelSetAnimDoneCallback(m_model, OnModelAnimDone, this);
}

void CGGameObject_C::SetCollision(bool on) { m_collision = on; }

// ---- messages --------------------------------------------------------------------------------------------
int GameObjectHandlePageText(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  msg->Get(guid);
  // A message cut short returns 0 before its GUID is used. A complete one returns 1 even when the
  // GUID names no game object here.
  if (!msg->IsValid())
    return 0;
  if (FindGameObject(guid))
    CGItemTextFrame::OpenItemText(guid, 0);
  return 1;
}

int GameObjectHandleCustomAnim(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint64_t guid = 0;
  uint32_t anim = 0;
  msg->Get(guid).Get(anim);
  if (!msg->IsValid())
    return 0;
  CGGameObject_C* gameObj = FindGameObject(guid);
  // Animations 0 to 3 are accepted; a higher number is ignored, yet the message still counts as
  // handled.
  if (gameObj && anim < 4)
    gameObj->PlayCustomAnim(anim);
  return 1;
}

void GameObject_C_Initialize() {
  ClntObjMgrServices().SetMessageHandler(SMSG_GAMEOBJECT_PAGETEXT, GameObjectHandlePageText, nullptr);
  ClntObjMgrServices().SetMessageHandler(SMSG_GAMEOBJECT_CUSTOM_ANIM, GameObjectHandleCustomAnim, nullptr);
}

void GameObject_C_Shutdown() {
  // Clears the same two messages that GameObject_C_Initialize registers; a handler added there
  // needs its line here.
  ClntObjMgrServices().ClearMessageHandler(SMSG_GAMEOBJECT_PAGETEXT);
  ClntObjMgrServices().ClearMessageHandler(SMSG_GAMEOBJECT_CUSTOM_ANIM);
}
