/*
 * Decides whether the active player can use a game object, carries out the use, and drives the
 * object's model and sounds from GAMEOBJECT_STATE. GameObjectCreateBehavior picks a class by type
 * id; the object then calls it through virtual methods. CanUse is the broad test behind highlight
 * and cursor, CanUseNow adds life, lock and distance and names the error, and Use expects
 * CanUseNow to have passed. In the animated classes a state change becomes an animation state,
 * SetAnimState stores and plays it, and OnAnimDone moves transitions on to their resting pose.
 * OnModelLoaded has to run before fallback animations can be chosen.
 */
#include "Object/ObjectClient/GameObjectBehaviors.h"

#include "Base/CDataStore.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Net/NetClient/QDataStore.h"
#include "Os/OsSound.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/GameObjectTransports.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGItemTextFrame.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "WorldClient/World.h"
#include "YErr.h"

#include <cstring>

using NQuillan::C3Vector;

const GAMEOBJECTANIMINFO s_stateAnimInfo[NUM_GAMEOBJECT_ANIMSTATES] = {
  {"Closed", 1, true, false, false},   {"Opening", 2, false, false, true}, {"Open", 3, false, true, false},
  {"Closing", 4, true, true, false},   {"Custom0", 5, false, false, true}, {"Custom1", 6, false, true, false},
  {"Custom2", 7, true, true, false},   {"Custom3", 8, false, false, true}, {"", 9, false, false, true},
  {"", 10, false, false, true},        {"", 11, false, false, true},
};

namespace {

// The largest int32, passed as a start time to begin a sequence at its end.
constexpr int32_t SEQUENCE_END = 0x7FFFFFFF;

// The active player with its unit fields, null when there is none.
CGUnit_C* ActivePlayer() {
  // A zero GUID means no active player. The object lookup can still come back null for a nonzero
  // GUID, so both are tested before the cast.
  uint64_t guid = ClntObjMgrGetActivePlayer();
  if (!guid)
    return nullptr;
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Health is read as signed, so a negative value counts as dead, as does a null player.
bool IsAlive(CGUnit_C* player) { return player && (int32_t)player->m_data[UNIT_FIELD_HEALTH] > 0; }

C3Vector PlayerWorldPosition(CGUnit_C* player) {
  C3Vector position;
  player->GetMovement()->LocalToWorld(&position);
  return position;
}

// Left squared to spare a root; callers compare it with a squared reach.
float DistanceSquared(const C3Vector& a, const C3Vector& b) {
  C3Vector d = a - b;
  return C3Vector::Dot(d, d);
}

// The opcode goes first, then the 64-bit GUID, and the message is finalized before it is sent.
void SendUse(uint64_t guid) {
  QDataStore msg;
  msg.Put(CMSG_GAMEOBJ_USE);
  msg.Put(guid);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

// True only when the box has extent on all three axes; an empty or flat box, say with min.z equal
// to max.z, fails.
bool IsProperBox(const NQuillan::CAaBox& box) {
  return box.min.x < box.max.x && box.min.y < box.max.y && box.min.z < box.max.z;
}

}  // namespace

// ---- CGGameObjectBase --------------------------------------------------------------------------------
CGGameObjectBase::CGGameObjectBase(CGGameObject_C* owner, float range) : m_owner(owner), m_range(range) {
  YPARAMCHECK(m_owner, "m_owner");
}

CGGameObjectBase::~CGGameObjectBase() = default;

// Highlight and cursor both go through the virtual CanUse, so a type that overrides CanUse alone
// changes all three answers.
int CGGameObjectBase::CanHighlight() { return CanUse(); }
int CGGameObjectBase::ShowUseCursor() { return CanUse(); }

int CGGameObjectBase::CanUse() {
  CGUnit_C* player = ActivePlayer();
  if (!player)
    return 0;
  // Reaction 1 (hostile) bars use, except for traps, which skip the reaction test.
  if (m_owner->GetType() != GAMEOBJECT_TYPE_TRAP && m_owner->ReactionTo(player) == 1)
    return 0;
  uint32_t flags = m_owner->GetField(GAMEOBJECT_FLAGS);
  if (flags & GO_FLAG_IN_USE)
    return 0;
  // An object flagged GO_FLAG_INTERACT is usable only while its dynamic flags carry
  // GO_DYNFLAG_ACTIVATE; without the first flag the dynamic flags don't matter.
  if ((flags & GO_FLAG_INTERACT) && !(m_owner->GetField(GAMEOBJECT_DYN_FLAGS) & GO_DYNFLAG_ACTIVATE))
    return 0;
  return 1;
}

bool CGGameObjectBase::PlayerDistanceSquared(float* out) {
  CGUnit_C* player = ActivePlayer();
  if (!player)
    return false;
  C3Vector position;
  m_owner->CopyPosition(&position);
  *out = DistanceSquared(PlayerWorldPosition(player), position);
  return true;
}

// Tests run in a fixed order, so the first failure decides the error: a dead player far from a
// locked object gets ERR_PLAYER_DEAD. On success *error is left untouched.
int CGGameObjectBase::CanUseNow(uint32_t* error) {
  CGUnit_C* player = ActivePlayer();
  if (!IsAlive(player)) {
    *error = ERR_PLAYER_DEAD;
    return 0;
  }
  if (m_owner->GetField(GAMEOBJECT_FLAGS) & GO_FLAG_LOCKED) {
    *error = ERR_USE_LOCKED;
    return 0;
  }
  float             reach = m_range;
  GAMEOBJECTLOCKKEY key;
  // A zero result from FindLockKey means the object can be opened, by key.spell if that is set. In
  // that case the spell's own range replaces m_range. The destroyed test (state 2) is reached only
  // when no such spell applies.
  if (!m_owner->FindLockKey(&key) && key.spell) {
    float minRange = 0.0f;
    SpellHooks().GetSpellRange(key.spell, &minRange, &reach);
  } else if (m_owner->GetField(GAMEOBJECT_STATE) == 2) {
    *error = ERR_USE_DESTROYED;
    return 0;
  }
  float distance = 0.0f;
  // The result can be ignored because a living active player was already found above.
  PlayerDistanceSquared(&distance);
  // Both sides are squared and the limit is inclusive: with a reach of 5, an offset of (3, 4, 0)
  // gives 25 <= 25 and passes.
  if (distance <= reach * reach)
    return 1;
  *error = ERR_USE_TOO_FAR;
  return 0;
}

// Returns 1 when a spell cast or a use message was started, and 0 when the lock stopped it and at
// most an error was shown. The user argument is ignored; the active player is the one who acts.
int CGGameObjectBase::Use(uint64_t) {
  uint32_t error = 0;
  YPARAMCHECK(CanUseNow(&error), "CanUseNow()");
  GAMEOBJECTLOCKKEY key;
  if (!m_owner->FindLockKey(&key)) {
    // An opening spell takes the place of the use message: the cast is begun first, then this
    // object is given as its target.
    if (key.spell) {
      SpellHooks().CastSpell(key.spell, key.item);
      SpellHooks().TargetObject(m_owner);
    } else {
      SendUse(m_owner->GetGUID());
    }
    return 1;
  }
  const LockRec* lock = m_owner->GetLock();
  YPARAMCHECK(lock, "lock");
  // From here the lock could not be opened. Only the lock's first entry (index 0) is used to
  // choose the message.
  if (m_owner->CheckLockAction(lock->m_Action[0])) {
    switch (lock->m_Type[0]) {
      case LOCK_KEY_ITEM: {
        // The key's name comes from its item record; nothing is shown while none is cached.
        const ItemStats_C* stats = g_itemStatsCache.GetRecord((uint32_t)lock->m_Index[0], nullptr, nullptr, nullptr);
        if (stats)
          CGGameUI::DisplayError(ERR_USE_LOCKED_WITH_ITEM_S, stats->GetName());
        break;
      }
      case LOCK_KEY_SKILL: {
        const LockTypeRec* type = g_lockTypeDB.GetRecord(lock->m_Index[0]);
        const char*        name = type && type->m_Name.Get() ? type->m_Name.Get() : "UNKNOWN";
        // With a spell in hand the player knows the skill, so the message also gives the required
        // skill value; otherwise it only names the lock type.
        if (key.spell)
          CGGameUI::DisplayError(ERR_USE_LOCKED_WITH_SPELL_KNOWN_SI, name, lock->m_Skill[0]);
        else
          CGGameUI::DisplayError(ERR_USE_LOCKED_WITH_SPELL_S, name);
        break;
      }
      default: CGGameUI::DisplayError(ERR_USE_CANT_OPEN); break;
    }
  } else if (m_owner->GetType() == GAMEOBJECT_TYPE_CHEST && m_owner->GetField(GAMEOBJECT_STATE) == 0) {
    // A chest in state 0 is already open, which is reported only when the lock action check above
    // did not match.
    CGGameUI::DisplayError(ERR_CHEST_IN_USE);
  }
  return 0;
}

void        CGGameObjectBase::OnStateChanged(uint32_t, uint32_t) {}
void        CGGameObjectBase::OnAnimEvent(const char*, const C3Vector&) {}
void        CGGameObjectBase::OnAnimDone() {}
const char* CGGameObjectBase::GetStatusText() { return ""; }
void        CGGameObjectBase::PlayCustomAnim(uint32_t) {}

void CGGameObjectBase::GetPosition(C3Vector* out) {
  *out = C3Vector(m_owner->GetFloatField(GAMEOBJECT_POS_X), m_owner->GetFloatField(GAMEOBJECT_POS_Y),
                  m_owner->GetFloatField(GAMEOBJECT_POS_Z));
}

float CGGameObjectBase::GetFacing() { return m_owner->GetFloatField(GAMEOBJECT_FACING); }
void  CGGameObjectBase::AddPassenger(CMovement*) {}
void  CGGameObjectBase::GetVelocity(C3Vector* out) { *out = C3Vector(0.0f); }
int   CGGameObjectBase::ContainsPoint(const C3Vector&) { return 0; }
// Hands the reset to the owner. Overrides that call this do so before their own work.
void  CGGameObjectBase::Reset() { m_owner->OnBehaviorReset(); }
void  CGGameObjectBase::OnReenable() {}
void  CGGameObjectBase::OnDisable(int) {}
void  CGGameObjectBase::OnRefresh() {}
void  CGGameObjectBase::UpdateTime(uint32_t, float) {}
void  CGGameObjectBase::OnModelLoaded() {}
void  CGGameObjectBase::OnInteractStart() {}
void  CGGameObjectBase::OnInteractEnd() {}

// ---- CGGameObjectAnimBase ---------------------------------------------------------------------------
CGGameObjectAnimBase::CGGameObjectAnimBase(CGGameObject_C* owner, float range)
    : CGGameObjectBase(owner, range), m_animState(GOANIM_CLOSED), m_fallback{}, m_loopSound(nullptr), m_animMask(0) {}

// The loop has no end of its own, so its handle must be released before the behaviour goes away.
CGGameObjectAnimBase::~CGGameObjectAnimBase() { StopLoopSound(); }

void CGGameObjectAnimBase::StopLoopSound() { Sound::Release(&m_loopSound); }

// Turns a pair of GAMEOBJECT_STATE values into an animation state. A real change between
// neighbours gives a transition, such as 1 to 0 for GOANIM_OPENING; equal values give the resting
// pose: 0 open, 1 closed, 2 custom1. Any other new state stops the loop sound but keeps the
// current animation state.
void CGGameObjectAnimBase::OnStateChanged(uint32_t oldState, uint32_t newState) {
  StopLoopSound();
  uint32_t state;
  switch (newState) {
    case 0:  state = oldState == 1 ? GOANIM_OPENING : GOANIM_OPEN; break;
    case 1:  state = oldState == 0 ? GOANIM_CLOSING : oldState == 2 ? GOANIM_CUSTOM2 : GOANIM_CLOSED; break;
    case 2:  state = oldState == 1 ? GOANIM_CUSTOM0 : GOANIM_CUSTOM1; break;
    default: return;
  }
  SetAnimState(state);
}

void CGGameObjectAnimBase::Reset() {
  CGGameObjectBase::Reset();
  uint32_t state = m_owner->GetField(GAMEOBJECT_STATE);
  // Passing the same value twice skips the transition, so an object that resets while closed
  // doesn't play its closing animation.
  OnStateChanged(state, state);
}

// The state is stored even when the model isn't ready; OnModelLoaded calls this again with the
// stored state, so a change that came too early is still played.
void CGGameObjectAnimBase::SetAnimState(uint32_t state) {
  YPARAMCHECK(state < NUM_GAMEOBJECT_ANIMSTATES,
              "newState < (sizeof(s_stateAnimInfo) / sizeof(s_stateAnimInfo[0]))");
  m_animState = state;
  if (m_owner->m_model && m_owner->IsModelReady())
    PlayStateAnim();
}

void CGGameObjectAnimBase::PlayStateAnim() {
  HMODEL model = m_owner->m_model;
  YPARAMCHECK(model, "model");
  const GAMEOBJECTANIMINFO& info = s_stateAnimInfo[m_animState];
  if (m_fallback[m_animState]) {
    uint32_t fallback = m_animState < GOANIM_CUSTOM0 ? GOANIM_OPENING : GOANIM_CUSTOM0;
    if (!ModelHasAnimation(model, s_stateAnimInfo[fallback].animation)) {
      ModelSetRandomAnimation(model, 0, 4);
      ModelSetSpeed(model, 1.0f, 0);
      return;
    }
    ModelSetRandomAnimation(model, s_stateAnimInfo[fallback].animation, 4);
    ModelSetSpeed(model, info.reverse ? -1.0f : 1.0f, 0);
    if (info.toEnd)
      ModelSetAnimationTime(model, SEQUENCE_END, 0);
    return;
  }
  // Reached for states without a fallback; if the animation is missing, the model keeps what it is
  // playing.
  if (!ModelHasAnimation(model, info.animation))
    return;
  ModelSetRandomAnimation(model, info.animation, 4);
  ModelSetSpeed(model, 1.0f, 0);
}

void CGGameObjectAnimBase::OnModelLoaded() {
  HMODEL model = m_owner->m_model;
  m_animMask   = 0;
  // Rebuilds both tables for the new model. For one that has only animation 2, m_animMask becomes
  // 0x2 and the fallback is set for states 0, 2, 3, 5 and 6. A null model counts as having no
  // animations.
  for (uint32_t s = 0; s < NUM_GAMEOBJECT_ANIMSTATES; ++s) {
    if (model && ModelHasAnimation(model, s_stateAnimInfo[s].animation)) {
      m_animMask |= 1u << s;
      m_fallback[s] = 0;
    } else {
      m_fallback[s] = !s_stateAnimInfo[s].noFallback;
    }
  }
  // Must follow the loop, since playing the state reads m_fallback. The call is virtual, so a door
  // sets its collision here, and the next line then overwrites it from the bounds.
  SetAnimState(m_animState);
  m_owner->SetCollision(IsProperBox(m_owner->WorldBounds()));
}

// Transitions advance to their resting state, custom animations return to the pose of the current
// GAMEOBJECT_STATE, and resting states are played again unless their pose is held.
void CGGameObjectAnimBase::OnAnimDone() {
  // Holding the pose: the fallback was played in place of a state whose partner state the
  // model does have.
  bool holds = false;
  switch (m_animState) {
    case GOANIM_OPENING: SetAnimState(GOANIM_OPEN); return;
    case GOANIM_CLOSING:
    case GOANIM_CUSTOM2: SetAnimState(GOANIM_CLOSED); return;
    case GOANIM_CUSTOM0: SetAnimState(GOANIM_CUSTOM1); return;
    case GOANIM_CLOSED:
    case GOANIM_OPEN:    holds = m_fallback[m_animState] && (m_animMask & (1u << GOANIM_OPENING)); break;
    case GOANIM_CUSTOM1: holds = m_fallback[m_animState] && (m_animMask & (1u << GOANIM_CUSTOM0)); break;
    case GOANIM_CUSTOM3:
    case GOANIM_CUSTOMANIM1:
    case GOANIM_CUSTOMANIM2:
    case GOANIM_CUSTOMANIM3: {
      uint32_t state = m_owner->GetField(GAMEOBJECT_STATE);
      OnStateChanged(state, state);
      return;
    }
    default:
      YErrReportErrorFmt(YERR_ASSERTION, __FILE__, __LINE__, 1, 1, "Unhandled anim state: (%d)", (int)m_animState);
      return;
  }
  if (!holds && m_owner->m_model && m_owner->IsModelReady())
    PlayStateAnim();
}

const char* CGGameObjectAnimBase::GetStatusText() { return s_stateAnimInfo[m_animState].statusText; }

void CGGameObjectAnimBase::PlayCustomAnim(uint32_t anim) {
  YPARAMCHECK(anim < 4, "anim < 4");
  // Maps 0..3 to states 7..10, the last four rows of the table.
  SetAnimState(GOANIM_CUSTOM3 + anim);
}

void CGGameObjectAnimBase::OnDisable(int) { StopLoopSound(); }

void CGGameObjectAnimBase::OnAnimEvent(const char* event, const C3Vector& position) {
  // Guards the reads of event[3] and event + 4; with exactly four characters the argument is an
  // empty string.
  if (strlen(event) < 4)
    return;
  if (!strncmp(event, "$GO", 3) && event[3] >= '0' && event[3] <= '5')
    PlayDisplaySound((uint32_t)(event[3] - '0'), position);
  else if (!strncmp(event, "$GC", 3) && event[3] >= '0' && event[3] <= '3')
    PlayDisplaySound(6 + (uint32_t)(event[3] - '0'), position);
  else if (!strncmp(event, "$SND", 4))
    PlayEffectSound(event + 4, position);
  else if (!strncmp(event, "$SHK", 4))
    PlayEffectCameraShake(event + 4, position);
}

// Events $GO0 to $GO5 give index 0..5 and $GC0 to $GC3 give 6..9, so $GC2 plays m_Sound[8]. A
// missing display row or a zero sound id plays nothing.
void CGGameObjectAnimBase::PlayDisplaySound(uint32_t index, const C3Vector& position) {
  const GameObjectDisplayInfoRec* display =
      g_gameObjectDisplayInfoDB.GetRecord((int32_t)m_owner->GetField(GAMEOBJECT_DISPLAYID));
  int32_t soundId = display ? display->m_Sound[index] : 0;
  bool    looping = false;
  if (!soundId || !SoundInterfaceIsLoopingUnitSound(soundId, &looping))
    return;
  if (!looping) {
    SoundInterfacePlaySound(soundId, &position, -1, 1.0f);
    return;
  }
  // Only one loop is kept per object, so the old one is released before its handle is replaced.
  StopLoopSound();
  m_loopSound = SoundInterfacePlayPositionalSound(soundId, position, 1);
}

// ---- the types ---------------------------------------------------------------------------------------
int CGGameObjectDoor::CanUseNow(uint32_t* error) {
  // An auto-closing door can't be used while it rests in its activated pose: open normally, closed
  // for a door that starts open. Other states go on to the common tests.
  if (m_owner->GetProperty(GOPROP_AUTOCLOSE)) {
    uint32_t activated = m_owner->GetProperty(GOPROP_STARTOPEN) ? GOANIM_CLOSED : GOANIM_OPEN;
    if (m_animState == activated) {
      *error = ERR_USE_OBJECT_MOVING;
      return 0;
    }
  }
  return CGGameObjectAnimBase::CanUseNow(error);
}

void CGGameObjectDoor::SetAnimState(uint32_t state) {
  CGGameObjectAnimBase::SetAnimState(state);
  // Collision ends as soon as the opening starts and comes back only when OnAnimDone has moved the
  // closing door to GOANIM_CLOSED.
  m_owner->SetCollision(m_animState == GOANIM_CLOSED);
}

// A door blocks only while closed, also once its model has loaded.
void CGGameObjectDoor::OnModelLoaded() {
  CGGameObjectAnimBase::OnModelLoaded();
  // The base call has just set collision from the bounds alone, so the closed test is applied on
  // top; a closed door with an empty box still doesn't block.
  m_owner->SetCollision(m_owner->GetCollision() && m_animState == GOANIM_CLOSED);
}

int CGGameObjectGeneric::CanHighlight() { return m_owner->GetProperty(GOPROP_HIGHLIGHT) != 0; }

uint32_t CGGameObjectChair::GetNumSlots() const {
  // Read as signed so that a negative property is raised to 1 instead of turning into a huge
  // count.
  int32_t slots = m_owner->GetProperty(GOPROP_CHAIRSLOTS);
  return slots < 1 ? 1 : slots > (int32_t)MAX_CHAIR_SLOTS ? MAX_CHAIR_SLOTS : (uint32_t)slots;
}

void CGGameObjectChair::Reset() {
  CGGameObjectBase::Reset();
  m_numSlots = GetNumSlots();
  // Seats are kept in world space and computed only here, so a later change of the world matrix
  // needs another Reset.
  GameObjectGetSeatPositions(m_owner->WorldMatrix(), m_numSlots, m_slots);
}

int CGGameObjectChair::CanUseNow(uint32_t* error) {
  CGUnit_C* player = ActivePlayer();
  if (!IsAlive(player)) {
    *error = ERR_PLAYER_DEAD;
    return 0;
  }
  C3Vector position = PlayerWorldPosition(player);
  // The player must be closer than 3 to some seat, not to the object's origin; exactly 3 is too
  // far. Before the first Reset there are no seats, so the answer is too far.
  for (uint32_t i = m_numSlots; i-- > 0;)
    if (DistanceSquared(position, m_slots[i]) < CHAIR_REACH * CHAIR_REACH)
      return 1;
  *error = ERR_USE_TOO_FAR;
  return 0;
}

// Opens the text window directly, with no lock handling and no use message sent from here.
int CGGameObjectText::Use(uint64_t) {
  CGItemTextFrame::OpenItemText(m_owner->GetGUID(), 0);
  return 1;
}

void CGGameObjectText::Reset() {
  CGGameObjectAnimBase::Reset();
  // If the window is showing this object's text, it is reopened with GUID 0 so it no longer refers
  // to an object being reset.
  if (CGItemTextFrame::GetItemTextGUID() == m_owner->GetGUID())
    CGItemTextFrame::OpenItemText(0, 0);
}

CGGameObjectAreaDamage::CGGameObjectAreaDamage(CGGameObject_C* owner) : CGGameObjectAnimBase(owner, 0.0f) {
  owner->SetCollision(false);
}

CGGameObjectMapObject::CGGameObjectMapObject(CGGameObject_C* owner) : CGGameObjectBase(owner) {
  owner->SetCollision(false);
}

CGGameObjectMapObject::~CGGameObjectMapObject() { DestroyMapObject(); }

// Replaces the map object with a new one. The base Reset isn't called, so the owner gets no
// OnBehaviorReset from here.
void CGGameObjectMapObject::Reset() {
  DestroyMapObject();
  CreateMapObject();
}

void CGGameObjectMapObject::CreateMapObject() {
  if (m_mapObject)
    return;
  bool moving = m_owner->GetType() == GAMEOBJECT_TYPE_MO_TRANSPORT;
  // Only the moving type passes its GUID along; a static map object passes 0.
  m_mapObject = m_owner->CreateMapObject(moving ? m_owner->GetGUID() : 0);
}

void CGGameObjectMapObject::DestroyMapObject() {
  // Clearing the pointer afterwards lets Reset and the destructor both call this without
  // destroying the same object twice.
  if (!m_mapObject)
    return;
  CWorld::DestroyObjectDef(m_mapObject);
  m_mapObject = nullptr;
}

int CGGameObjectFishingNode::CanUse() {
  CGUnit_C* player = ActivePlayer();
  if (!player)
    return 0;
  // The GUID is spread over two 32-bit fields, low word first: words 5 and 1 give 0x100000005.
  // Only the player channelling on this very node may use it.
  uint64_t channel = (uint64_t)player->m_data[UNIT_FIELD_CHANNEL_OBJECT + 1] << 32 |
                     player->m_data[UNIT_FIELD_CHANNEL_OBJECT];
  return channel == m_owner->GetGUID() && CGGameObjectBase::CanUse();
}

// ---- creation ----------------------------------------------------------------------------------------
CGGameObjectUnknown* GameObjectUnknownBehavior() {
  // Built on the first call and shared by all objects of unknown type, so it must hold no
  // per-object state.
  static CGGameObjectUnknown s_unknown;
  return &s_unknown;
}

// Known types get a new instance that the caller must delete. The default result is a static
// object and must not be deleted, so compare with GameObjectUnknownBehavior() before freeing.
CGGameObjectBase* GameObjectCreateBehavior(CGGameObject_C* owner, int32_t type) {
  switch (type) {
    case GAMEOBJECT_TYPE_DOOR:         return new CGGameObjectDoor(owner);
    case GAMEOBJECT_TYPE_BUTTON:       return new CGGameObjectButton(owner);
    case GAMEOBJECT_TYPE_QUESTGIVER:   return new CGGameObjectQuestGiver(owner);
    case GAMEOBJECT_TYPE_CHEST:        return new CGGameObjectChest(owner);
    case GAMEOBJECT_TYPE_BINDER:       return new CGGameObjectBinder(owner);
    case GAMEOBJECT_TYPE_GENERIC:      return new CGGameObjectGeneric(owner);
    case GAMEOBJECT_TYPE_TRAP:         return new CGGameObjectTrap(owner);
    case GAMEOBJECT_TYPE_CHAIR:        return new CGGameObjectChair(owner);
    case GAMEOBJECT_TYPE_SPELL_FOCUS:  return new CGGameObjectSpellFocus(owner);
    case GAMEOBJECT_TYPE_TEXT:         return new CGGameObjectText(owner);
    case GAMEOBJECT_TYPE_GOOBER:       return new CGGameObjectGoober(owner);
    case GAMEOBJECT_TYPE_TRANSPORT:    return new CGGameObjectTransport(owner);
    case GAMEOBJECT_TYPE_AREADAMAGE:   return new CGGameObjectAreaDamage(owner);
    case GAMEOBJECT_TYPE_CAMERA:       return new CGGameObjectCamera(owner);
    case GAMEOBJECT_TYPE_MAP_OBJECT:   return new CGGameObjectMapObject(owner);
    case GAMEOBJECT_TYPE_MO_TRANSPORT: return new CGGameObjectMOTransport(owner);
    case GAMEOBJECT_TYPE_DUEL_FLAG:    return new CGGameObjectDuelFlag(owner);
    case GAMEOBJECT_TYPE_FISHINGNODE:  return new CGGameObjectFishingNode(owner);
    case GAMEOBJECT_TYPE_RITUAL:       return new CGGameObjectRitual(owner);
    default:                           return GameObjectUnknownBehavior();
  }
}
