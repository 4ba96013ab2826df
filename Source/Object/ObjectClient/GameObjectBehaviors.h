// GameObjectBehaviors: the behaviour that every game object owns, chosen by the type id of its
// query record. It answers whether the player may use the object now, what use does, where the
// object is, and how its model animates and sounds as GAMEOBJECT_STATE changes. The animated
// base maps each state change to one of 11 animation states, with fallbacks for models that
// lack an animation. The moving kinds (types 11 and 15) are in GameObjectTransports.
#pragma once

#include "Object/GameObject/GameObjectSeats.h"
#include "Quillan/C3Vector.h"
#include "SoundInterface/SoundInterface.h"

#include <cstdint>

class CGGameObject_C;
class CMapBaseObj;
class CMovement;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t NUM_GAMEOBJECT_ANIMSTATES = 11;
// Default reach in world units, used by types that don't pass their own.
constexpr float    GAMEOBJECT_RANGE          = 5.0f;
// Reach to a single seat; the chair uses it in place of m_range.
constexpr float    CHAIR_REACH               = 3.0f;

enum GAMEOBJECT_ANIMSTATE : uint32_t {
  GOANIM_CLOSED, GOANIM_OPENING, GOANIM_OPEN, GOANIM_CLOSING, GOANIM_CUSTOM0, GOANIM_CUSTOM1, GOANIM_CUSTOM2,
  GOANIM_CUSTOM3, GOANIM_CUSTOMANIM1, GOANIM_CUSTOMANIM2, GOANIM_CUSTOMANIM3,
};

// One row of the state table: the animation the state plays (of the object animation table).
struct GAMEOBJECTANIMINFO {
  // Empty for the last three states, so the status text is blank while those play.
  const char*       statusText;
  uint32_t          animation;
  // This and toEnd apply only when another state's animation is standing in; the state's own
  // animation plays forward from its start.
  bool              reverse;      // played at speed -1
  bool              toEnd;        // started at the sequence's end
  // Set where a missing animation is simply not played, instead of being replaced.
  bool              noFallback;
};
extern const GAMEOBJECTANIMINFO s_stateAnimInfo[NUM_GAMEOBJECT_ANIMSTATES];

// ---- CGGameObjectBase --------------------------------------------------------------------------------
class CGGameObjectBase {
public:
                        // The owner must not be null and has to outlive the behaviour, which keeps
                        // the plain pointer.
                        CGGameObjectBase(CGGameObject_C* owner, float range = GAMEOBJECT_RANGE);
  virtual               ~CGGameObjectBase();

  // Slots 1-23
  virtual int           CanHighlight();
  virtual int           ShowUseCursor();
  // Doesn't look at distance or at the player's life, so an object out of reach can still be
  // highlighted.
  virtual int           CanUse();
  // When it returns 0 the reason is in *error, except for the unknown type, which leaves it
  // unwritten; callers should initialise it.
  virtual int           CanUseNow(uint32_t* error);
  virtual int           Use(uint64_t user);
  virtual void          OnStateChanged(uint32_t oldState, uint32_t newState);
  // The event's name: a four-character tag and its argument.
  virtual void          OnAnimEvent(const char* event, const NQuillan::C3Vector& position);
  virtual void          OnAnimDone();
  virtual const char*   GetStatusText();
  // For the animated types anim must be 0..3; the plain base ignores the call.
  virtual void          PlayCustomAnim(uint32_t anim);
  virtual void          GetPosition(NQuillan::C3Vector* out);
  virtual float         GetFacing();
  virtual void          AddPassenger(CMovement* mover);
  // Zero in the base, for objects that stand still.
  virtual void          GetVelocity(NQuillan::C3Vector* out);
  virtual int           ContainsPoint(const NQuillan::C3Vector& point);
  // Brings the behaviour in line with the owner's current fields. Chairs get their seats and map
  // objects their world object here, so it has to run before those are of use.
  virtual void          Reset();
  virtual void          OnReenable();
  virtual void          OnDisable(int keep);
  virtual void          OnRefresh();
  virtual void          UpdateTime(uint32_t now, float elapsed);
  // To be called once the owner's model is ready; the animated base then learns which animations
  // exist and plays the state stored so far.
  virtual void          OnModelLoaded();
  virtual void          OnInteractStart();
  virtual void          OnInteractEnd();

  float                 Range() const              { return m_range; }
  // The squared distance from the active player's world position to the object; false without
  // an active player.
  bool                  PlayerDistanceSquared(float* out);

  // Not owned. Null only in the shared unknown behaviour.
  CGGameObject_C*       m_owner;
  // The reach for CanUseNow, unless an opening spell brings its own range.
  float                 m_range;

protected:
  // The shared unknown-type behaviour has no owner.
  struct Ownerless {};
  // Skips the owner check of the public constructor; the tag type is protected, so only derived
  // classes can build an ownerless behaviour.
  explicit              CGGameObjectBase(Ownerless) : m_owner(nullptr), m_range(GAMEOBJECT_RANGE) {}
};

// ---- CGGameObjectAnimBase ---------------------------------------------------------------------------
class CGGameObjectAnimBase : public CGGameObjectBase {
public:
                        CGGameObjectAnimBase(CGGameObject_C* owner, float range = GAMEOBJECT_RANGE);
                        ~CGGameObjectAnimBase() override;

  void                  OnStateChanged(uint32_t oldState, uint32_t newState) override;
  void                  OnAnimEvent(const char* event, const NQuillan::C3Vector& position) override;
  void                  OnAnimDone() override;
  const char*           GetStatusText() override;
  void                  PlayCustomAnim(uint32_t anim) override;
  void                  Reset() override;
  void                  OnDisable(int keep) override;
  void                  OnModelLoaded() override;
  // Slot 24
  virtual void          SetAnimState(uint32_t state);

  uint32_t              AnimState() const          { return m_animState; }
  // The state isn't range-checked and must be below NUM_GAMEOBJECT_ANIMSTATES. Before the model
  // has loaded the answer is false for every state.
  bool                  UsesFallback(uint32_t state) const { return m_fallback[state] != 0; }
  uint32_t              AnimMask() const           { return m_animMask; }
  void                  StopLoopSound();

protected:
  // Needs a model that is ready; the callers test this first.
  void                  PlayStateAnim();
  // Sound `index` (0-9) of the display row at the position.
  void                  PlayDisplaySound(uint32_t index, const NQuillan::C3Vector& position);

  // Stays below NUM_GAMEOBJECT_ANIMSTATES, since it indexes the tables without a further check. It
  // starts as GOANIM_CLOSED.
  uint32_t              m_animState;
  uint8_t               m_fallback[NUM_GAMEOBJECT_ANIMSTATES];
  // The one looping sound, null at first. It is released on a state change, on disable, when a new
  // loop starts and on destruction.
  Sound*                m_loopSound;
  uint32_t              m_animMask;      // a bit per state whose animation the model has
};

// ---- the types ---------------------------------------------------------------------------------------
class CGGameObjectDoor : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectDoor(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
  int                   CanUseNow(uint32_t* error) override;
  void                  SetAnimState(uint32_t state) override;
  void                  OnModelLoaded() override;
};

class CGGameObjectButton : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectButton(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
};

// Opens while the player interacts and closes afterwards, whatever GAMEOBJECT_STATE says;
// OnAnimDone carries each transition on to open or closed.
class CGGameObjectQuestGiver : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectQuestGiver(CGGameObject_C* owner) : CGGameObjectAnimBase(owner, 5.5555553f) {}
  void                  OnInteractStart() override  { SetAnimState(GOANIM_OPENING); }
  void                  OnInteractEnd() override    { SetAnimState(GOANIM_CLOSING); }
};

class CGGameObjectChest : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectChest(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
};

class CGGameObjectBinder : public CGGameObjectBase {
public:
  // Twice the default reach: the squared distance may be up to 100 instead of 25.
  explicit              CGGameObjectBinder(CGGameObject_C* owner) : CGGameObjectBase(owner, 10.0f) {}
};

class CGGameObjectGeneric : public CGGameObjectBase {
public:
  explicit              CGGameObjectGeneric(CGGameObject_C* owner) : CGGameObjectBase(owner) {}
  // Highlighting depends on a property here, because CanUse is 0 and the base would never
  // highlight it.
  int                   CanHighlight() override;
  int                   CanUse() override          { return 0; }
};

// Uses the common animated behaviour; its one exception, being usable despite a hostile reaction,
// is a type test in CGGameObjectBase::CanUse.
class CGGameObjectTrap : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectTrap(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
};

// Judges reach by its seats instead of the object's origin, and doesn't test the locked flag or
// the destroyed state.
class CGGameObjectChair : public CGGameObjectBase {
public:
  explicit              CGGameObjectChair(CGGameObject_C* owner) : CGGameObjectBase(owner) {}
  void                  Reset() override;
  int                   CanUseNow(uint32_t* error) override;
  // The property chairslots, kept to 1..5.
  uint32_t              GetNumSlots() const;
  const NQuillan::C3Vector& Slot(uint32_t i) const { return m_slots[i]; }

private:
  // Room for five seats; GetNumSlots limits the count so that filling the array can't run past it.
  NQuillan::C3Vector    m_slots[5];
  // Zero until Reset, and Slot(i) is meaningful only for i below it.
  uint32_t              m_numSlots = 0;
};

// Can be highlighted but not used; the use cursor follows CanUse and stays off.
class CGGameObjectSpellFocus : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectSpellFocus(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
  int                   CanHighlight() override    { return 1; }
  int                   CanUse() override          { return 0; }
};

class CGGameObjectText : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectText(CGGameObject_C* owner) : CGGameObjectAnimBase(owner, 5.5555553f) {}
  int                   Use(uint64_t user) override;
  void                  Reset() override;
  void                  OnInteractStart() override  { SetAnimState(GOANIM_OPENING); }
  void                  OnInteractEnd() override    { SetAnimState(GOANIM_CLOSING); }
};

class CGGameObjectGoober : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectGoober(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
};

class CGGameObjectAreaDamage : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectAreaDamage(CGGameObject_C* owner);
  // Empty on purpose of collision: the base version would switch it back on from the model's
  // bounds after the constructor turned it off. The fallback table therefore stays zero, and only
  // animations the model itself has are played.
  void                  OnModelLoaded() override   {}
};

class CGGameObjectCamera : public CGGameObjectBase {
public:
  explicit              CGGameObjectCamera(CGGameObject_C* owner) : CGGameObjectBase(owner) {}
};

// Stands for a map object placed in the world instead of an animated model, and owns it from Reset
// until the next Reset or destruction. The owner's own collision is turned off.
class CGGameObjectMapObject : public CGGameObjectBase {
public:
  explicit              CGGameObjectMapObject(CGGameObject_C* owner);
                        ~CGGameObjectMapObject() override;
  int                   CanHighlight() override    { return 0; }
  int                   CanUse() override          { return 0; }
  void                  Reset() override;

  // Null before the first Reset.
  CMapBaseObj*          MapObject() const          { return m_mapObject; }

protected:
  void                  CreateMapObject();
  void                  DestroyMapObject();

  CMapBaseObj*          m_mapObject = nullptr;
};

class CGGameObjectDuelFlag : public CGGameObjectBase {
public:
  explicit              CGGameObjectDuelFlag(CGGameObject_C* owner) : CGGameObjectBase(owner) {}
  int                   CanHighlight() override    { return 1; }
  int                   CanUse() override          { return 0; }
};

class CGGameObjectFishingNode : public CGGameObjectAnimBase {
public:
  // A wide reach of 100, since the real limit is CanUse: the player must be channelling on this
  // node.
  explicit              CGGameObjectFishingNode(CGGameObject_C* owner) : CGGameObjectAnimBase(owner, 100.0f) {}
  int                   CanUse() override;
};

class CGGameObjectRitual : public CGGameObjectAnimBase {
public:
  explicit              CGGameObjectRitual(CGGameObject_C* owner) : CGGameObjectAnimBase(owner) {}
  // Skips the life, lock and distance tests and leaves the error unwritten; Use still handles a
  // lock.
  int                   CanUseNow(uint32_t*) override { return 1; }
};

// Inert: cannot be used, "Unknown Object Type", and a reset does nothing. One shared instance.
class CGGameObjectUnknown : public CGGameObjectBase {
public:
                        CGGameObjectUnknown() : CGGameObjectBase(Ownerless{}) {}
  // The base highlight and cursor answers call this, so they are 0 too, and none of these
  // overrides reads the null owner.
  int                   CanUse() override          { return 0; }
  int                   CanUseNow(uint32_t*) override { return 0; }
  const char*           GetStatusText() override   { return "Unknown Object Type"; }
  void                  Reset() override           {}
};

// ---- creation ----------------------------------------------------------------------------------------
// The behaviour of the type (owned by the caller), or the shared unknown one for another id.
CGGameObjectBase*    GameObjectCreateBehavior (CGGameObject_C* owner, int32_t type);
// Returns the same instance on each call, so the pointer can be compared to recognise an unknown
// type.
CGGameObjectUnknown* GameObjectUnknownBehavior();
