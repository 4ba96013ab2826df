// CGGameObject_C: the client class of object type 5: doors, chests, chairs, traps, books,
// transports and every other thing the server places in the world. Besides the base object it
// has its block of update fields, the query-cache record of its entry (the type id, name and ten
// data values) and one behaviour chosen by the record's type, to which it forwards most
// type-specific questions. It stays hidden until that record is known.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/CAaBox.h"

#include "stpl.h"

#include <cstdint>
#include <cstring>

class CDataStore;
class CGGameObjectBase;
class CGItem_C;
class CGUnit_C;
class CMapBaseObj;
struct GameObjectStats_C;
struct LockRec;
struct SpellRec;

// ---- fields (indices in the GAMEOBJECT block) ------------------------------------------------------
enum GAMEOBJECT_FIELD : uint32_t {
  GAMEOBJECT_DISPLAYID, GAMEOBJECT_FLAGS, GAMEOBJECT_ROTATION, GAMEOBJECT_STATE = 6, GAMEOBJECT_TIMESTAMP,
  GAMEOBJECT_POS_X, GAMEOBJECT_POS_Y, GAMEOBJECT_POS_Z, GAMEOBJECT_FACING, GAMEOBJECT_DYN_FLAGS,
  GAMEOBJECT_FACTION,
};

constexpr uint32_t GO_FLAG_IN_USE      = 0x1;
constexpr uint32_t GO_FLAG_LOCKED      = 0x2;
constexpr uint32_t GO_FLAG_INTERACT    = 0x4;   // usable only while GAMEOBJECT_DYN_FLAGS bit 0x1
constexpr uint32_t GO_DYNFLAG_ACTIVATE = 0x1;

// Game errors that game objects report.
constexpr uint32_t ERR_PLAYER_DEAD                    = 113;
constexpr uint32_t ERR_CHEST_IN_USE                   = 197;
constexpr uint32_t ERR_USE_CANT_OPEN                  = 198;
constexpr uint32_t ERR_USE_LOCKED                     = 199;
constexpr uint32_t ERR_USE_LOCKED_WITH_ITEM_S         = 200;
constexpr uint32_t ERR_USE_LOCKED_WITH_SPELL_S        = 201;
constexpr uint32_t ERR_USE_LOCKED_WITH_SPELL_KNOWN_SI = 202;
constexpr uint32_t ERR_USE_TOO_FAR                    = 203;
constexpr uint32_t ERR_USE_OBJECT_MOVING              = 205;
constexpr uint32_t ERR_USE_DESTROYED                  = 207;

// Messages.
constexpr uint32_t CMSG_GAMEOBJ_USE            = 177;
constexpr uint32_t SMSG_GAMEOBJECT_CUSTOM_ANIM = 179;
constexpr uint32_t SMSG_GAMEOBJECT_PAGETEXT    = 464;

// Lock entry kinds and spell effects that open locks.
constexpr int32_t LOCK_KEY_ITEM         = 1;
constexpr int32_t LOCK_KEY_SKILL        = 2;
constexpr int32_t SPELL_EFFECT_OPEN_LOCK      = 33;
constexpr int32_t SPELL_EFFECT_OPEN_LOCK_ITEM = 59;

struct CGGameObjectData {
  uint32_t          words[14];
};
static_assert(sizeof(CGGameObjectData) == CGGameObjectData_Fields * 4);

// What FindLockKey found: the opening spell, its points, the entry's required skill, the key
// item and the lock entry (0..3) of the last candidate.
struct GAMEOBJECTLOCKKEY {
  int32_t           spell         = 0;
  int32_t           skill         = 0;
  int32_t           requiredSkill = 0;
  CGItem_C*         item          = nullptr;
  int32_t           entry         = -1;
};

// Debug-draw switches of the client; bit 0x80 shows game objects' collision meshes.
constexpr uint32_t DEBUGDRAW_GAMEOBJECT_COLLISION = 0x80;
extern uint32_t g_debugDrawFlags;

// ---- CGGameObject_C ----------------------------------------------------------------------------------
class CGGameObject_C final : public CGObject_C {
public:
                        CGGameObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGGameObject_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);
  // The query record became known (null is reported and ignored).
  void                  SetStats(GameObjectStats_C* stats);

  // Slots of CGObject_C
  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  void                  OnReactivated() override;
  void                  GetPosition(NQuillan::C3Vector* out) override;
  NQuillan::C3Vector*   CopyPosition(NQuillan::C3Vector* out) override;
  float                 GetFacing() override;
  const char*           GetModelFileName() override;
  int                   UpdateModelReady() override;
  NQuillan::C34Matrix*  GetWorldMatrix(NQuillan::C34Matrix* out) override;
  void                  DrawExtras(const NQuillan::C34Matrix& mat, const NQuillan::C3Vector& camera,
                                   const NQuillan::C3Vector& direction) override;
  int                   IsPickable() override;
  int                   HasCollision() override;
  int                   CanInteract() override;
  int                   UsesFloatingTooltip() override;
  void                  OnRightClick() override;
  NQuillan::C34Matrix*  GetOrientationMatrix(NQuillan::C34Matrix* out) override;
  const char*           GetName() override;
  uint32_t              GetPageTextId(void* callback) override;
  // Slots 38 and 39
  virtual NQuillan::C3Vector* GetVelocity(NQuillan::C3Vector* out);
  virtual int           ContainsPoint(const NQuillan::C3Vector& point);

  // The record and its data
  int32_t               GetType() const;            // -1 without a record
  const char*           GetTypeName() const;        // "UNKNOWN" without a valid type
  bool                  IsTransport() const;        // types 11 and 15; false without a record
  int32_t               GetData(int32_t index) const;
  int32_t               GetProperty(int32_t propId) const;
  // The display row's model name: null for display 0, "NoName" for a missing row.
  const char*           GetDisplayModelName();
  const char*           GetStatusText();
  // 3 for faction 0, else the faction's reaction to the unit (1 hostile).
  int                   ReactionTo(CGUnit_C* unit);
  CMapBaseObj*          CreateMapObject(uint64_t ownerGUID);
  LockRec*              GetLock();
  uint32_t              GetField(uint32_t index) const  { return m_gameObj->words[index]; }
  float                 GetFloatField(uint32_t index) const {
    float f;
    memcpy(&f, &m_gameObj->words[index], sizeof f);
    return f;
  }

  // Locks
  bool                  CheckLockAction(int32_t action) const;
  bool                  CanSpellOpen(const SpellRec* spell, CGObject_C* target);
  // True while the lock still blocks the active player; key receives the last candidate.
  bool                  FindLockKey(GAMEOBJECTLOCKKEY* key);

  // Use and interaction, through the behaviour
  int                   ShowUseCursor();
  int                   CanUse();
  int                   CanUseNow(uint32_t* error);
  void                  OnInteractStart();
  void                  OnInteractEnd();
  void                  PlayCustomAnim(uint32_t anim);

  // The behaviours' hooks
  void                  RefreshTransform();
  // The same for the position the behaviour answers (a moving transport's). Transports refresh
  // every frame with the same rotation and scale: the linear part is kept and only the
  // translation and bounds are written.
  void                  RefreshTransform(const NQuillan::C3Vector& position) {
    float rotation[4];
    memcpy(rotation, &m_gameObj->words[GAMEOBJECT_ROTATION], sizeof rotation);
    float scale = GetScale();
    if (!m_linearValid || memcmp(rotation, m_linearRotation, sizeof rotation) || scale != m_linearScale)
      RebuildLinear(rotation, scale);
    NQuillan::C34Matrix& m = m_worldMatrix;
    m.d0 = position.x, m.d1 = position.y, m.d2 = position.z;
    if (m_model)
      RefreshModelBounds();
    else
      m_worldBounds = NQuillan::CAaBox(position, position);   // zero bounds carried to the position
  }
  void                  OnBehaviorReset();
  void                  SetCollision(bool on);
  bool                  GetCollision() const        { return m_collision; }
  const NQuillan::C34Matrix& WorldMatrix() const    { return m_worldMatrix; }
  const NQuillan::CAaBox& WorldBounds() const       { return m_worldBounds; }
  // Server time minus the local tick count at creation, in ms.
  int32_t               TimeOffset() const          { return m_timeOffset; }
  // The tick count plus the time offset.
  uint32_t              SyncedTime(uint32_t tickCount) const { return tickCount + (uint32_t)m_timeOffset; }

  CGGameObjectData*     m_gameObj;
  TYLink<CGGameObject_C> m_transportLink;
  CGGameObjectBase*     m_baseObj;
  GameObjectStats_C*    m_stats;

private:
  void                  RequestStats();
  void                  InstallStateHandler();
  void                  RemoveStateHandler();
  void                  ClearModelCallbacks();
  void                  RebuildLinear(const float rotation[4], float scale);
  void                  RefreshModelBounds();

  NQuillan::C34Matrix   m_worldMatrix;
  NQuillan::CAaBox      m_worldBounds;
  bool                  m_collision;
  bool                  m_stateHandler;
  int32_t               m_timeOffset;
  // While set, the linear part of m_worldMatrix is made from m_linearRotation and m_linearScale
  // (only RebuildLinear writes it).
  bool                  m_linearValid;
  float                 m_linearScale;
  float                 m_linearRotation[4];
};

// ---- the game objects' messages --------------------------------------------------------------------
// Installs the handlers of messages 464 and 179 (entering the world), removes them (leaving it).
void GameObject_C_Initialize();
void GameObject_C_Shutdown();
int  GameObjectHandlePageText  (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
int  GameObjectHandleCustomAnim(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
