// CGUnit_C: the client's mirror of a creature or character. It joins the unit's update fields
// (m_unit, the server's values), the embedded mover that places it, its display (model, skins,
// mount) and the animation state machine (base, torso and mount states). The object manager
// constructs, post-initialises, disables, re-enables and destroys it; the world frame drives it
// through the slots below. Other units are kept by GUID only. Main thread only.
//
// Operations of later features (combat, attachments, auras, names, sounds, messages) are declared
// here and answered by the stand-ins in Standins/Unit*Standin.cpp until they land.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"
#include "Object/ObjectClient/UnitCombat.h"
#include "DB/DBClient/ClientDB.h"
#include "Object/Movement/Movement.h"
#include "Quillan/CImVector.h"
#include "Base/CDataAllocator.h"
#include "Common/ComponentCore/CharGeoset.h"
#include "Common/ComponentCore/TexComponent.h"
#include "stpl.h"

#include <cstdint>
#include <string>

struct CGUnitData {
  uint32_t          words[CGUnitData_Fields];
};
static_assert(sizeof(CGUnitData) == CGUnitData_Fields * 4);
static_assert(sizeof(CGUnitData) == 712);

class CDataStore;
class CGNamePlateFrame;
class CGItem_C;
class CGPlayer_C;
class CStatus;
struct CreatureStats_C;
struct Sound;
struct ANIMQUEUENODE;
struct UNITSOUNDROUND;
struct BLOODSPLATNODE;
struct UNITDEATHHOLDS;     // Unit_CDeathHold.cpp
struct UNITSPELLEFFECTS;   // Unit_CAura.cpp
struct UNITMISSILELAUNCH;  // UnitEffects.h

// ---- fields of the unit section (dwords from m_unit) ----------------------------------------------
enum UNITFIELD : uint32_t {
  UF_CHARM            = 0,
  UF_SUMMON           = 2,
  UF_CHARMEDBY        = 4,
  UF_SUMMONEDBY       = 6,
  UF_CREATEDBY        = 8,
  UF_TARGET           = 10,
  UF_CHANNEL_OBJECT   = 14,
  UF_HEALTH           = 16,
  UF_MAXHEALTH        = 21,
  UF_LEVEL            = 26,
  UF_FACTIONTEMPLATE  = 27,
  UF_BYTES_0          = 28,
  UF_VIRTUAL_ITEM_SLOT_DISPLAY = 39,
  UF_VIRTUAL_ITEM_INFO = 42,
  UF_FLAGS            = 48,
  UF_AURA             = 50,
  UF_BASEATTACKTIME   = 134,   // main hand, off hand (ms)
  UF_RESISTANCES      = 136,
  UF_DISPLAYID        = 145,
  UF_MOUNTDISPLAYID   = 146,
  UF_RESISTANCEBUFFMODSPOSITIVE = 148,
  UF_RESISTANCEBUFFMODSNEGATIVE = 154,
  UF_BYTES_1          = 166,   // stand state, NPC flags, shapeshift form, sheath state
  UF_DYNAMIC_FLAGS    = 171,
  UF_EMOTE_STATE      = 172,
  UF_CHANNEL_SPELL    = 173,
  UF_MOD_CAST_SPEED   = 174,
};

// Player fields the reaction rules read (whole-block words).
constexpr uint32_t PLAYER_FIELD_DUEL_ARBITER = 184 + 142;
constexpr uint32_t PLAYER_FIELD_BYTES_2      = 184 + 342;
constexpr uint32_t PLAYER_FIELD_DUEL_TEAM    = 184 + 444;
constexpr uint32_t PLAYER_FIELD_FARSIGHT     = 184 + 140;

// UNIT_FIELD_FLAGS
constexpr uint32_t UNIT_FLAG_PVP             = 0x8;
constexpr uint32_t UNIT_FLAG_NOT_ATTACKABLE_PVP = 0x100;
constexpr uint32_t UNIT_FLAG_NOT_ATTACKABLE_NONPVP = 0x200;
constexpr uint32_t UNIT_FLAG_NOT_SELECTABLE  = 0x2;
constexpr uint32_t UNIT_FLAG_LOOTING         = 0x400;
constexpr uint32_t UNIT_FLAG_MOUNT_SHOWN     = 0x1000;
constexpr uint32_t UNIT_FLAG_MOUNTED         = 0x2000;
constexpr uint32_t UNIT_FLAG_KEEPS_TARGET_OUT = 0x20000;
constexpr uint32_t UNIT_FLAG_STUNNED         = 0x40000;
constexpr uint32_t UNIT_FLAG_MAINHAND_HIDDEN = 0x200000;
constexpr uint32_t UNIT_FLAGS_FADED          = 0x8000 | 0x10000;   // the display alpha is a third

// Display flags (m_displayFlags)
constexpr uint32_t UNITDISP_UNHIT            = 0x2;
constexpr uint32_t UNITDISP_INITIALISED      = 0x4;
constexpr uint32_t UNITDISP_MOUNTED          = 0x10;
constexpr uint32_t UNITDISP_ATTACH_AMMO      = 0x8;
constexpr uint32_t UNITDISP_REBUILD_ATTACH   = 0x40;
constexpr uint32_t UNITDISP_PENDING_XP       = 0x80;
constexpr uint32_t UNITDISP_READY            = 0x100;
constexpr uint32_t UNITDISP_BOW_DRAWN        = 0x400;
constexpr uint32_t UNITDISP_RANGED_AT_REST   = 0x800;     // the ranged weapon's finish animation ran
constexpr uint32_t UNITDISP_THROWN_AWAY      = 0x20000;   // the thrown weapon is off the model
constexpr uint32_t UNITDISP_NO_ATTACH29      = 0x1000;
constexpr uint32_t UNITDISP_BONE18           = 0x2000;
constexpr uint32_t UNITDISP_MOUNT_BONE18     = 0x4000;
constexpr uint32_t UNITDISP_BLEEDING         = 0x10000;
constexpr uint32_t UNITDISP_AMMO_ATTACHED    = 0x80000;
constexpr uint32_t UNITDISP_STAND_QUEUED     = 0x40000;

// NPC flags (UINT_FIELD_BYTES_1 byte 1)
constexpr uint32_t NPCFLAG_VENDOR            = 0x1;
constexpr uint32_t NPCFLAG_QUESTGIVER        = 0x2;
constexpr uint32_t NPCFLAG_FLIGHTMASTER      = 0x4;
constexpr uint32_t NPCFLAG_TRAINER           = 0x8;
constexpr uint32_t NPCFLAG_BINDER            = 0x10;
constexpr uint32_t NPCFLAG_BANKER            = 0x20;
constexpr uint32_t NPCFLAG_TABARDDESIGNER    = 0x40;
constexpr uint32_t NPCFLAG_PETITIONER        = 0x80;
constexpr uint32_t QUEST_GIVER_NUMITEMS      = 5;
constexpr uint32_t INTERACTICON_NUMITEMS     = 6;

// Animation flags (m_animFlags)
constexpr uint32_t UNITANIM_FORCED           = 0x1;
constexpr uint32_t UNITANIM_FORCED_CRITICAL  = 0x2;
constexpr uint32_t UNITANIM_HAS_WALKBACK     = 0x4;
constexpr uint32_t UNITANIM_HAS_RUNRIGHT     = 0x20;
constexpr uint32_t UNITANIM_HAS_RUNLEFT      = 0x40;
constexpr uint32_t UNITANIM_HAS_SWIMRIGHT    = 0x80;
constexpr uint32_t UNITANIM_HAS_SWIMLEFT     = 0x100;
constexpr uint32_t UNITANIM_HAS_SWIMBACK     = 0x200;
constexpr uint32_t UNITANIM_HAS_DROWN        = 0x400;
constexpr uint32_t UNITANIM_DEAD             = 0x2000;
constexpr uint32_t UNITANIM_LEVELUP_HELD     = 0x4000;
constexpr uint32_t UNITANIM_LEVELUP_PENDING  = 0x8000;
constexpr uint32_t UNITANIM_ANIMATED         = 0x20000;
constexpr uint32_t UNITANIM_HAS_STUN         = 0x80000;

// Play flags of SetBaseAnim and PlayBaseAnim
constexpr uint32_t UNITPLAY_AT_END           = 0x80;
constexpr uint32_t UNITPLAY_RESTART          = 0x100;

// Request flags of RequestTorsoState
constexpr uint32_t TORSO_WHOLE_BODY          = 0x1;
constexpr uint32_t TORSO_SPEED_UP_ONLY       = 0x10;
constexpr uint32_t TORSO_NO_SPEED            = 0x20;
constexpr uint32_t TORSO_FORCED              = 0x40;

constexpr uint32_t NUM_ANIMSTATES            = 64;
constexpr uint32_t UNIT_NUMSTANDSTATES       = 9;
constexpr uint32_t ANIMQUEUE_NUMTYPES        = 15;
constexpr uint32_t NUM_ANIMATIONROWS         = 154;
constexpr uint32_t UNIT_AURA_VISUALS         = 12;
constexpr uint32_t UNIT_RESISTANCE_SCHOOLS   = 6;
constexpr uint32_t UNIT_CAST_SHEATHE_MS      = 1000;
constexpr uint32_t UNIT_RANGED_STAND_MS      = 3000;
constexpr int32_t  INVALID_ANIM_STATE        = -1;

enum ANIMSTATE : int32_t {
  ANIM_STATE_NONE, ANIM_STATE_DEAD, ANIM_STATE_SPELL, ANIM_STATE_IDLE, ANIM_STATE_STOP, ANIM_STATE_WALK,
  ANIM_STATE_RUN, ANIM_STATE_WALK_BACKWARDS, ANIM_STATE_STRAFE_WALK_LEFT, ANIM_STATE_STRAFE_WALK_RIGHT,
  ANIM_STATE_STRAFE_RUN_LEFT, ANIM_STATE_STRAFE_RUN_RIGHT, ANIM_STATE_DIAG_WALK_LEFT, ANIM_STATE_DIAG_WALK_RIGHT,
  ANIM_STATE_DIAG_RUN_LEFT, ANIM_STATE_DIAG_RUN_RIGHT, ANIM_STATE_DIAG_BACKWARDS_LEFT,
  ANIM_STATE_DIAG_BACKWARDS_RIGHT, ANIM_STATE_TURNING_LEFT, ANIM_STATE_TURNING_RIGHT, ANIM_STATE_SWIM_IDLE,
  ANIM_STATE_SWIM, ANIM_STATE_SWIM_STRAFE_LEFT, ANIM_STATE_SWIM_STRAFE_RIGHT, ANIM_STATE_SWIM_BACKWARDS,
  ANIM_STATE_KNEEL, ANIM_STATE_RISE, ANIM_STATE_WOUND, ANIM_STATE_CRITICALWOUND, ANIM_STATE_STUN,
  ANIM_STATE_ATTACK_HIT, ANIM_STATE_ATTACK_READY, ANIM_STATE_ATTACK_MISS, ANIM_STATE_ATTACKOFF_HIT,
  ANIM_STATE_ATTACKOFF_MISS, ANIM_STATE_PARRY, ANIM_STATE_DODGE, ANIM_STATE_SPELLPRECAST, ANIM_STATE_SPELLCAST,
  ANIM_STATE_NPC_OBSOLETE, ANIM_STATE_BLOCK, ANIM_STATE_JUMPING, ANIM_STATE_JUMP_LANDING, ANIM_STATE_FALLING,
  ANIM_STATE_LOOTBEGIN, ANIM_STATE_LOOTEND, ANIM_STATE_EMOTE, ANIM_STATE_SPELLIMPACT, ANIM_STATE_MOUNTED,
  ANIM_STATE_SPECIALMOUNTANIM, ANIM_STATE_SITDOWN, ANIM_STATE_SITTING, ANIM_STATE_SITUP, ANIM_STATE_SLEEPDOWN,
  ANIM_STATE_SLEEPING, ANIM_STATE_SLEEPUP, ANIM_STATE_SITCHAIRLOW, ANIM_STATE_SITCHAIRMEDIUM,
  ANIM_STATE_SITCHAIRHIGH, ANIM_STATE_KNEELDOWN, ANIM_STATE_KNEELING, ANIM_STATE_KNEELUP,
  ANIM_STATE_CHANNELSPELL, ANIM_STATE_SPELLAURA,
};
static_assert(ANIM_STATE_SPELLAURA == 63);

enum ANIMQUEUETYPE : uint32_t {
  ANIMQUEUE_NONE, ANIMQUEUE_ATTACK, ANIMQUEUE_WOUND, ANIMQUEUE_SITDOWN, ANIMQUEUE_SITUP, ANIMQUEUE_SLEEPDOWN,
  ANIMQUEUE_SLEEPUP, ANIMQUEUE_SITCHAIR, ANIMQUEUE_SITCHAIRUP, ANIMQUEUE_SITCHAIRLOW, ANIMQUEUE_SITCHAIRMEDIUM,
  ANIMQUEUE_SITCHAIRHIGH, ANIMQUEUE_DEAD, ANIMQUEUE_KNEELDOWN, ANIMQUEUE_KNEELUP,
};

// Animation ids the unit code names.
enum UNITANIM : uint32_t {
  ANIM_STAND = 0, ANIM_DEATH = 1, ANIM_SPELL = 2, ANIM_STOP = 3, ANIM_WALK = 4, ANIM_RUN = 5, ANIM_DEAD = 6,
  ANIM_RISE = 7, ANIM_STANDWOUND = 8, ANIM_COMBATWOUND = 9, ANIM_COMBATCRITICAL = 10, ANIM_SHUFFLELEFT = 11,
  ANIM_SHUFFLERIGHT = 12, ANIM_WALKBACKWARDS = 13, ANIM_STUN = 14, ANIM_ATTACKUNARMED = 16, ANIM_ATTACK1H = 17,
  ANIM_ATTACK2HL = 19, ANIM_SHIELDBLOCK = 24, ANIM_DODGE = 30, ANIM_SPELLPRECAST = 31, ANIM_SPELLCAST = 32,
  ANIM_JUMPSTART = 37, ANIM_JUMP = 38, ANIM_JUMPEND = 39, ANIM_FALL = 40, ANIM_SWIMIDLE = 41, ANIM_SWIM = 42,
  ANIM_SWIMLEFT = 43, ANIM_SWIMRIGHT = 44, ANIM_SWIMBACKWARDS = 45, ANIM_ATTACKBOW = 46, ANIM_ATTACKRIFLE = 49,
  ANIM_LOOT = 50, ANIM_SPELLCASTDIRECTED = 53, ANIM_SPELLCASTOMNI = 54, ANIM_SPECIAL1H = 57, ANIM_SPECIAL2H = 58,
  ANIM_EMOTEUSESTANDING = 63, ANIM_MOUNT = 91, ANIM_RUNRIGHT = 92, ANIM_RUNLEFT = 93, ANIM_MOUNTSPECIAL = 94,
  ANIM_KICK = 95, ANIM_SITGROUNDDOWN = 96, ANIM_SITGROUND = 97, ANIM_SITGROUNDUP = 98, ANIM_SLEEPDOWN = 99,
  ANIM_SLEEP = 100, ANIM_SLEEPUP = 101, ANIM_SITCHAIRLOW = 102, ANIM_SITCHAIRMED = 103, ANIM_SITCHAIRHIGH = 104,
  ANIM_ATTACKTHROWN = 107, ANIM_HOLDBOW = 109, ANIM_KNEELSTART = 114, ANIM_KNEELLOOP = 115, ANIM_KNEELEND = 116,
  ANIM_SPECIALUNARMED = 118, ANIM_STEALTHWALK = 119, ANIM_STEALTHSTAND = 120, ANIM_DROWN = 131,
  ANIM_DROWNED = 132, UNITANIM_NONE = 135,
};

// Attach points and bones the unit code names.
constexpr uint32_t ATTACH_MOUNTMAIN   = 0;
constexpr uint32_t ATTACH_HANDRIGHT   = 1;
constexpr uint32_t ATTACHSLOT_MAINHAND = 2;
constexpr uint32_t ATTACHSLOT_RANGED   = 4;
constexpr uint32_t BONE_SPINELOW      = 4;

// A finished-sequence callback record: one per unit and animation, from its pool.
struct ANIMENDDATA {
  uint64_t          unit;
  uint32_t          animID;
  uint32_t          pad;
};
static_assert(sizeof(ANIMENDDATA) == 16);

// Finished animations waiting for the anim-end queue's flush.
struct ANIMENDQUEUEENTRY {
  uint64_t          unit;
  uint32_t          animID;
};

// A quest giver's timed emote. The queue is a stack: its last entry plays next, and only that
// entry's delay is ever turned into a due tick.
struct QUESTGIVEREMOTENODE {
  uint32_t          delay;      // milliseconds, or the due tick once it is the next
  uint32_t          emote;      // Emotes id
};

// One anim queue node: a stand transition, an attack (its round) or a wound (its reaction).
struct ANIMQUEUENODE {
  ANIMQUEUENODE*    next;
  uint32_t          type;
  uint32_t          attackFlags;                  // the round's hit flags (attack nodes)
  uint64_t          victim;                       // the round's victim (attack nodes)
  UNITCOMBATROUND   round;                        // attack nodes
  uint32_t          woundState, woundMod4, woundCritical, woundValue;   // wound nodes
};

struct ACTIVEATTACHMENTINFO;
class CGUnit_C : public CGObject_C {
public:
                        CGUnit_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGUnit_C() override;

  // ---- slots 0-37 (the object's names; the unit's own names in the comments) ----------------------
  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  void                  OnReactivated() override;                          //  2 Reset
  void                  GetPosition(NQuillan::C3Vector* out) override;      //  4
  NQuillan::C3Vector*   CopyPosition(NQuillan::C3Vector* out) override;     //  5 GetPositionCopy
  float                 GetFacing() override;                              //  6
  NQuillan::C3Vector*   GetUpVector(NQuillan::C3Vector* out) override;      //  8 GetRawPosition (ground normal)
  HMODEL                GetModel(int* special) override;                   //  9
  const char*           GetModelFileName() override;                       // 10
  int                   GetReactionColor(NQuillan::CImVector* out) override; // 11
  void                  RenderSelectionCircle() override;                  // 12 DrawSelectionCircle
  int                   UpdateModelReady() override;                       // 13 PreUpdate
  int                   UpdateAttachmentsReady() override;                 // 14 PreAnimate
  int                   OnFirstDrawReady() override;                       // 15 CheckModelReady
  void                  Animate(float value1, float value2) override;      // 16
  void                  UpdateFade(CGWorldFrame* frame) override;          // WorldUpdate
  void                  AfterTransform(CGWorldFrame* frame) override;      // UpdateBowString
  NQuillan::C34Matrix*  GetWorldMatrix(NQuillan::C34Matrix* out) override;
  int                   UpdateVisibility(uint32_t inView) override;        // CullTest
  void                  DrawExtras(const NQuillan::C34Matrix& mat, const NQuillan::C3Vector& camera,
                                   const NQuillan::C3Vector& direction) override;   // DrawFadingMount
  float                 GetRenderFacing() override;                        // 24
  void                  AnimationHook() override;                          // 25 PlaySpecialMountAnim
  int                   IsPickable() override;                             // 27 -> 1
  int                   HasCollision() override;                           // 28 -> 0
  void                  OnSelectionChanged() override;                     // 26 UpdateNamePosition
  int                   CanInteract() override;                            // 29 CanBeTargeted
  int                   TargetsOnClick() override;                         // 30 calls CanBeTargeted
  void                  OnLeftClick() override;                            // 32 OnClicked
  void                  OnRightClick() override;                           // 33 Interact
  int                   WantsFadeIn() override;                            // 35 IsSelectable
  const char*           GetName() override;                                // 36

  // ---- the unit's own slots, in table order (38 on) ------------------------------------------------
  virtual const char*   GetAFKText();
  virtual const char*   GetDNDText();
  virtual const char*   GetGMText();
  virtual uint64_t      GetLocalTargetGUID();
  virtual void          PlayCastSound();
  virtual void          OnSwimmingFlagChanged();
  virtual uint64_t      GetFacingTargetGUID();
  virtual void          AttackStop();
  virtual void          AttackStart(uint64_t victim);
  virtual void          OnAttackStopped(uint64_t victim, uint32_t face);
  virtual void          OnHealthZero();
  virtual void          OnDeath();
  virtual void          OnAttackNotification(uint64_t attacker);
  virtual void          OnAttackBadFacing(uint64_t victim);
  virtual void          OnAttackCancelled(uint64_t victim);
  virtual void          OnAttackOutOfRange(uint64_t victim);
  virtual void          OnAttackNotStanding(uint64_t victim);
  virtual void          OnAttacked(uint32_t victimState, uint64_t attacker);
  virtual void          OnHitResult(const UNITCOMBATROUND* round);
  virtual void          OnCombatLog(uint32_t kind, uint32_t amount);   // 488: exhaustion (0), breath (1)
  virtual int           QueueAnim(uint32_t type);                          // 58
  virtual void          ResolveQueuedAnim(ANIMQUEUENODE* node, int silent);
  virtual void          PlayQueuedAnim(ANIMQUEUENODE* node);
  virtual void          PlaySoundType(uint32_t soundType, int force = 0);
  virtual void          PlayCreatureFoley();
  virtual uint32_t      GetImpactMaterial();
  virtual const uint32_t* GetChestItemFields();
  virtual void          ShakeCamera();
  virtual void          ResetIdleAnim();                                   // 66
  virtual void          RestoreUnit();
  virtual void          PlayBaseAnim(uint32_t playFlags);
  virtual int           StartCastTimer(uint32_t spell, uint32_t ms, int sheathe); // 69
  virtual void          SetTorsoAnimState(int32_t state);                  // 70 records only
  virtual void          SetBaseAnimState(int32_t state);
  virtual uint32_t      GetWoundAnim();
  virtual void          OnFlagsChanged(uint32_t oldFlags);
  virtual const uint8_t* GetVirtualItemInfo(uint32_t slot);
  virtual uint32_t      GetVirtualItemDisplay(uint32_t slot);
  virtual int           IsNameShown(uint32_t renderMode);
  virtual int           ValidateTextureComponent();
  // Parts 0x1 the name, 0x2 the guild, 0x4 the sub-name, 0x8 the controller; the number written.
  virtual int           BuildNameText(uint32_t parts, char* buffer, uint32_t size);
  virtual void          EndForcedAnim();
  virtual float         GetMountScale();
  virtual void          OnMounted();
  virtual void          OnDismounted();
  virtual int           IsMountAllowed();
  virtual void          ReleaseDisplay();
  virtual void          BuildDisplay();
  virtual void          MarkPortraitDirty();
  virtual void          OnStandStateChanged(uint32_t oldState, uint32_t newState);
  virtual int           SetStandState(uint32_t state);
  virtual void          SendEmoteState(uint32_t emote);
  virtual int32_t       GetSpellLevelValue(const SpellRec* spell);         // 90
  virtual int           GetDefenseSkill(uint32_t* value, int32_t* bonus);
  virtual int           GetWeaponSkill(uint32_t hand, uint32_t* value, int32_t* bonus);   // hand 0 main, 1 off
  virtual void          OnLevelChanged();
  virtual float         GetBlockChance();
  virtual float         GetDodgeChance();
  virtual float         GetParryChance();
  virtual int32_t       GetSpellCastTime(const SpellRec* spell);
  virtual void          UpdateEnchantVisual();                             // 98
  virtual void          RemoveEnchantVisual();
  virtual void          SetEnchantVisual();
  virtual void          OnWeaponModeRequested(uint32_t mode);              // 101

  // ---- life, as the object manager calls it ------------------------------------------------------
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);
  void                  ApplyCreateMovement(uint32_t time, const CClientObjCreate& create, int activePlayer);
  void                  ApplyMovementRecord(uint32_t time, const CMovementStatus& status);
  void                  ApplyMovementUpdate(const CMovementStatus& status);
  void                  ReapplyMovement(const CClientObjCreate& create);
  // 0 when the count is above the unit section's 712 bytes.
  int                   CopyUnitFields(const void* source, uint32_t bytes);

  // ---- fields ----------------------------------------------------------------------------------
  uint32_t              UnitWord(uint32_t dword) const   { return m_unit->words[dword]; }
  uint64_t              UnitGUID(uint32_t dword) const   { return (uint64_t)m_unit->words[dword + 1] << 32 | m_unit->words[dword]; }
  int32_t               GetHealth() const                { return (int32_t)m_unit->words[UF_HEALTH]; }
  uint32_t              GetUnitFlags() const             { return m_unit->words[UF_FLAGS]; }
  uint32_t              GetStandState() const;           // a value of 9 or more counts as 0
  uint32_t              GetSheathState() const;          // a value of 3 or more counts as 0
  bool                  IsDead() const                   { return GetHealth() <= 0; }
  // 4 charmer (or summoner), 1 charm (or summon), 0 the unit itself, 3 other (a player: Player_C.cpp).
  virtual int           GetRelation(uint64_t guid) const;
  static int            GetRelationTo(const CGUnit_C* unit, uint64_t guid) { return unit->GetRelation(guid); }
  // School 0..5: resistance, at least 0, positive and negative buff modifiers; 0 for another.
  int                   GetResistance(uint32_t school, int32_t* value, int32_t* clamped, int32_t* positive,
                                      int32_t* negative) const;
  // Byte offset of a type's own fields in the block: 0, 24, 24, 144; -1 for another type.
  static int32_t        GetFieldBase(uint32_t typeId);
  static int            GetPositionOf(uint64_t guid, NQuillan::C3Vector* out);
  int                   IsLootableCorpse(uint32_t now) const;
  void                  AddPendingExperience(uint32_t amount);
  int                   GetLastAttackRound(void* out) const;
  int                   HasBadFacingRefusal() const      { return (m_roundFlags & 0x2) != 0; }
  CMovement*            GetMovement()                    { return &m_movement; }
  int                   IsCasting() const                { return m_castingSpell != 0; }
  bool                  HasBlood() const;
  void                  UpdateBleeding();

  // ---- active mover -------------------------------------------------------------------------------
  static uint64_t       GetActiveMover();
  // A previous mover that is still known stops at the current tick first.
  static void           SetActiveMover(uint64_t guid);

  // ---- cast timer ("SpellFizzleTimer") -------------------------------------------------------------
  int                   SetCastingSpell(uint32_t spell, int forced, int sheathe);
  void                  EndCastSheathe(uint32_t spell, int immediate);
  void                  StopCastTimer(uint32_t spell, uint32_t reason);
  void                  OnCastEnded(uint32_t reason);
  void                  DelayCastTimer(uint32_t delayMs);
  // ---- ranged stand ("RangedStandTimerHandler") ----------------------------------------------------
  void                  StartRangedStandTimer();
  void                  StopRangedStandTimer();
  void                  OnRangedStandTimer();
  void                  KillTimers();

  // ---- animation (Unit_CAnim.cpp) --------------------------------------------------------------------
  int32_t               ChooseBaseAnimState();
  void                  SetBaseAnim(int32_t state, uint32_t playFlags);
  int                   RequestTorsoState(int32_t state, uint32_t wantedMs, uint32_t requestFlags);
  void                  UpdateTorsoFromKits(uint32_t requestFlags);
  void                  SetCastAnimation(int32_t animation);
  int                   SetKitAnimation(int32_t animation, int32_t pendingKit, int32_t pendingSound,
                                        int32_t pendingShakes, int32_t* out);
  void                  PlayImpactKitAnim(const SpellVisualKitRec* kit);
  void                  SetSpellProcStandAnim(uint32_t index);
  void                  SetSpellProcWalkAnim(uint32_t index);
  int                   IsImmobileAnimState() const;
  // The cast time of the spell's cast-time record for this unit in 64 bits (false without a
  // record), and a time in the 32-bit range GetSpellCastTime answers (0 below 1).
  bool                  RecordCastTime(const SpellRec* spell, int64_t* ms);
  static int32_t        ClampCastTime(int64_t ms);
  int                   IsSeatedAnimState() const;
  void                  OnStandStateFieldChanged(uint32_t oldState, uint32_t newState);
  void                  NewWound();
  // The current emote becomes the id and plays as the torso state ANIM_STATE_EMOTE.
  int                   PlayEmote(int32_t emote, uint32_t requestFlags);
  // The animation of an emote from the emote tables; the stand animation without one.
  uint32_t              GetEmoteAnimation(int32_t emote);
  int32_t               GetCurrentBaseAnimState() const  { return m_baseState; }
  int32_t               GetCurrentTorsoAnimState() const { return m_torsoState; }
  uint32_t              GetCurrentTorsoAnim() const      { return m_torsoState ? m_torsoAnim : m_baseAnim; }
  // The animation of a state for this unit's model (the table's fallbacks applied).
  uint32_t              AnimationOfState(int32_t state);
  // The anim-end queue's records, last to first.
  void                  FlushAnimEndQueue();
  void                  OnAnimationFinished(uint32_t animID);
  void                  OnDeathFinished();
  void                  FlushAnimQueue();
  size_t                AnimQueueLength() const;
  // Playback speed of an animation wanted to last wantedMs (request flags 0x10 and 0x20).
  float                 TimedSpeed(uint32_t animID, uint32_t wantedMs, uint32_t requestFlags);
  float                 MoveSpeedFactor(int32_t state, uint32_t animID);

  // ---- display (Unit_CDisplay.cpp) -----------------------------------------------------------------
  void                  ResolveDisplayRecords();
  bool                  IsDisplayChanged(int* modelFlagChanged, int* oldModelFlag);
  void                  RefreshDisplay();
  void                  SetCollisionBox(HMODEL model, const char* modelPath);
  void                  RefreshModelInfo();
  void                  RefreshModelDataCopies();
  void                  BuildCharacterTextures();
  void                  ApplyDisplayExtraEquipment();
  // An error of the texture component's status is reported once with the creature's id, name
  // and position; the unit keeps its model without the failed piece.
  void                  ReportTextureComponentFault(const CStatus& status);
  void                  Mount();
  void                  Dismount(int keepState);
  void                  DropRider();
  void                  RefreshMountDisplay();
  void                  ShowMountWithoutRider();
  HMODEL                CreateMountModel();
  const CreatureModelDataRec* MountRecords(const CreatureDisplayInfoRec** display);
  void                  OnModelAnimEvent(const char* name, const NQuillan::C3Vector& position);
  void                  OnFootFall(const NQuillan::C3Vector& position, int left);
  HMODEL                GetModelCopy(uint32_t flags);
  void                  HookUnitModel(HMODEL model);
  void                  HookMountModel(HMODEL model);
  void                  UnhookModel(HMODEL model);
  // Skins of a creature display on replaceable textures 11 to 13, unless the model record keeps
  // the model's own. A skin the texture manager cannot create is skipped with a warning.
  static void           ApplyCreatureSkins(const CreatureDisplayInfoRec* display, HMODEL model,
                                           const CreatureModelDataRec* modelRecord);
  // The model of the unit's own body: the rider while mounted, else the object's.
  HMODEL                CharModel() const                { return (m_displayFlags & UNITDISP_MOUNTED) ? m_tempCharModel : m_model; }

  // ---- reactions (Unit_CReaction.cpp) ----------------------------------------------------------------
  static int            GetReaction(CGUnit_C* a, CGUnit_C* b);
  static int            GetReactionByTemplate(uint32_t factionTemplate, CGUnit_C* b);
  static int            GetFactionTemplate(CGUnit_C* unit);
  static bool           CanAssist(CGUnit_C* a, CGUnit_C* b);
  static bool           CanAttack(CGUnit_C* a, CGUnit_C* b);
  // Every plate and pooled plate frame is destroyed (the interface's frames go).
  static void           ReleaseNameplatePool();
  static bool           CanHelpPvP(CGUnit_C* a, CGUnit_C* b);
  static bool           IsSameFactionGroup(CGUnit_C* a, CGUnit_C* b);
  static bool           IsInteractiveNPC(CGUnit_C* npc, CGUnit_C* other);
  static NQuillan::CImVector s_pulseColor;

  // ---- sounds (UnitSound_C.cpp) ---------------------------------------------------------------------
  // The mount's sound record while the unit shows its mount, else its own.
  const CreatureSoundDataRec* GetSoundRecord() const;
  // The chance (percent, unless forced), then the type's shared gate, then the type's entry.
  void                  PlaySoundTypeAt(uint32_t soundType, int force, uint32_t chance);
  // Once at the unit's position raised on z; true when it played.
  bool                  PlayRaised(int32_t entry, float raise, int32_t fileIndex);
  // "$FDX" (type 6, never for the local player) and "$FD1" to "$FD4".
  void                  PlayEventSound(const char* name);
  void                  PlayFootstepSound(const NQuillan::C3Vector& position);
  bool                  IsInShallowLiquid();
  void                  PlayDeathThud();
  void                  PlayParrySound(uint32_t hand, const UNITSOUNDROUND* roundInfo, const NQuillan::C3Vector& position);
  void                  PlayImpactSound(uint64_t attackerGUID, uint32_t hand, uint32_t criticalFlags);
  // Attack-hit sound 0..3 ("$AH0" to "$AH3") of this unit as the attacker.
  int32_t               GetAttackHitSound(uint32_t index);
  void                  SetPendingHitSound(int32_t entry, const NQuillan::C3Vector& position);
  void                  PlaySoundAt(int32_t entry, const NQuillan::C3Vector& position);
  void                  PlaySplashSound();
  // Sound 0 greeting, 1 farewell, 2 annoyed, 3 click; false when nothing played.
  bool                  PlayNPCSound(uint32_t sound, uint32_t fileIndex);
  void                  StartSpellLoopSound(uint32_t soundEntry);
  void                  StopSpellLoopSound();
  void                  StartCreatureLoopSound();
  void                  StopCreatureLoopSound();
  // The sound record's NPC sounds and the creature loop follow the display.
  void                  RefreshSounds();

  // ---- emotes (Unit_CEmote.cpp) ---------------------------------------------------------------------
  // 0 when refused: no record, asleep, flag 0x2, swimming; else PlayEmote's answer.
  int                   PlayEmoteById(int32_t emote, uint32_t requestFlags = 0);
  void                  PlayTalkAnim(uint32_t slot);
  // Replaces the quest giver's emote list (emote 0 and types other than 0 are dropped).
  void                  SetEmoteQueue(const QUESTGIVEREMOTENODE* nodes, uint32_t count);
  void                  UpdateEmoteQueue();
  // "name [variation]" of the forced-animation table ("forceanim").
  void                  PlayForcedAnim(const char* text);
  void                  ClearForcedAnim();

  // ---- interaction (Unit_CInteract.cpp) --------------------------------------------------------------
  // The local player's use of the unit: pet attack in far sight, loot, NPC request or attack.
  void                  Interact();
  void                  SendNPCRequest(CGPlayer_C* player);
  uint32_t              GetNPCFlags() const;
  bool                  IsQuestNPC(CGPlayer_C* player);
  // The quest giver's status for the active player, 0 to 4.
  uint32_t              GetQuestGiverStatus();
  // A status of 5 or more is ignored with a warning.
  void                  SetQuestGiverStatus(uint32_t status);
  // Icon 0 none, 1 to 5 the interact-icon models.
  void                  ShowInteractIcon(uint32_t icon);
  void                  RemoveInteractIcon();
  void                  SetInteractIconVisible(int visible);
  uint32_t              InteractIconPoint();
  void                  OnNPCFlagsChanged(uint32_t oldFlags);
  // A pending credit is shown first; needed -1 is ignored.
  void                  SetKillCredit(int32_t count, int32_t needed);
  void                  ShowKillCredit();
  // The interface's watch of this unit: its field hooks exist while the count is above 0. The
  // add returns the count before it.
  uint32_t              AddEventWatch();
  void                  ReleaseEventWatch();
  uint32_t              GetEventWatchCount() const       { return m_eventWatchCount; }
  void                  SignalHealthEvent();

  // ---- spells of the unit (Unit_CSpell.cpp) -------------------------------------------------------
  // The caster's own checks of a cast in order; the first failure is reported before false.
  bool                  CanCastSpell(const SpellRec* spell, CGItem_C* item);
  // The creature type, 0 when the unit has none.
  int32_t               GetCreatureType();
  // The local player's known spells, or the local pet's spell list; false for any other unit.
  bool                  IsSpellKnown(int32_t spell);
  const SkillLineAbilityRec* FindSkillLineAbility(int32_t spell);
  // Follows the superseding spells (at most 64 links, never a spell twice) for a known one.
  bool                  KnowsHigherRank(int32_t spell);
  int32_t               GetSpellSkillLine(int32_t spell);
  bool                  IsLocalPet() const;
  // Health for a negative type, else power 1 to 4 (0 for another type).
  int32_t               GetPowerOfType(int32_t powerType) const;
  // A non-zero spell's precast stop waits; 0 carries out the one that waits.
  void                  DeferPrecastStop(uint32_t spell);
  // ---- movement sync (Unit_CMovement.cpp) ------------------------------------------------------------
  // The message id, then the 48-byte short form of this unit's mover (flags & 0xFAFF0BFF).
  void                  WriteMovementMessage(uint32_t msgId, CDataStore* msg);
  // Written and sent with `extraCount` floats appended; the facing and pitch become the last sent.
  void                  SendMovementMessage(uint32_t msgId, const float* extra = nullptr, uint32_t extraCount = 0);
  // The body after the GUID: the short form, then the action of the id at the time. 0 when the
  // body is refused (logged, read to its end).
  int                   HandleUnitMovement(uint32_t msgId, uint32_t time, CDataStore* msg);
  int                   HandleSplineMove(uint32_t time, CDataStore* msg);
  void                  KeepSampledCurve();
  // 223, 225, 227, 229 for the active mover (no GUID on the wire).
  static int            HandleForcedMove(uint32_t msgId, uint32_t time, CDataStore* msg);
  static void           StartHeartbeat();
  static void           StopHeartbeat();
  static bool           IsHeartbeatRunning();
  // Whether the input of this client moves the unit (the active mover, not under another's rule).
  bool                  IsMovedByThisClient();
  // The mover's news, by GUID (SMovementHooks); an unknown GUID does nothing.
  static void           OnMoverEvent(uint32_t opcode, uint64_t guid);
  static void           OnMoverFallStart(uint32_t time, uint64_t guid);
  static void           OnMoverHalted(uint64_t guid);
  static void           OnMoverMoving(uint64_t guid);
  static void           OnMoverLanded(uint32_t time, uint64_t guid);
  static void           OnMoverUpdate(uint32_t time, uint64_t guid);
  static void           OnMoverSplineStarted(uint64_t guid);
  static void           SendActiveMoverMessage(uint32_t msgId, uint64_t guid);

  // ---- input movement (Unit_CMovement.cpp): queued on the mover, announced when executed -----------
  void                  MoveStart(uint32_t time, int forward);
  void                  MoveStop(uint32_t time);
  void                  StrafeStart(uint32_t time, int left);
  void                  StrafeStop(uint32_t time);
  void                  TurnStart(uint32_t time, int left);
  void                  TurnStop(uint32_t time);
  void                  PitchStart(uint32_t time, int up);
  void                  PitchStop(uint32_t time);
  void                  SetWorldFacing(uint32_t time, float facing);
  void                  SetFacing(uint32_t time, float facing);
  void                  SetPitch(uint32_t time, float pitch);
  void                  Jump(uint32_t time);
  void                  SwimStart(uint32_t time);
  void                  SwimStop(uint32_t time);
  void                  SetRunMode(uint32_t time, int run);
  void                  ToggleRun(uint32_t time);
  // The mover's facing at once: no event, no message.
  void                  SetFacingLocal(float facing);
  // Speeds apply at once and are reported (msgId for run and swim: the acknowledgement id).
  void                  SetRunSpeed(uint32_t time, uint32_t msgId, float speed);
  void                  SetWalkSpeed(uint32_t time, float speed);
  void                  SetSwimSpeed(uint32_t time, uint32_t msgId, float speed);
  void                  SetAllSpeeds(uint32_t time, float speed);
  void                  SetTurnRate(uint32_t time, float rate);
  void                  RefreshPlaybackSpeed();

  // ---- tracking (Unit_CMovement.cpp; the active player only) -----------------------------------------
  static void           TrackTarget(uint64_t guid, uint32_t type, int keepFacing);
  static void           StopTracking(int keepFacing);
  static uint64_t       GetTrackedGUID(const CGUnit_C* unit);
  static uint32_t       GetTrackingType();
  static int            IsTrackingTurning();
  static void           StopTrackingOnInput(int keepLootWindow);
  // A face request that replaced another track is undone: the earlier track resumes.
  static void           RestorePlayerTracking(int unused);
  void                  UpdateTracking();

  // ---- facing (Unit_CFacing.cpp) ---------------------------------------------------------------------
  void                  ResetFacing(float facing);
  // Per frame: the target facing follows the mover (in halves for others), then the turn.
  void                  UpdateFacing();
  void                  UpdateTargetFacing();
  void                  UpdateTurn();
  int                   CanTurnInPlace();
  void                  ApplyStrafeTwist();
  void                  ClearStrafeTwist(int32_t previousState, int32_t newState);
  void                  UpdateLookAt();
  void                  LookAt(uint64_t guid);
  float                 GetTargetFacing() const          { return m_targetFacing; }
  float                 GetDisplayedFacing() const       { return m_displayedFacing; }

  // ---- names (Unit_CName.cpp) ----------------------------------------------------------------------
  const char*           GetSubName();
  void                  RefreshName();
  void                  CreateName();
  void                  ReleaseName();
  void                  UpdateNameColor();
  void                  UpdateNameText();
  void                  AddDamageText(int32_t amount, int critical, int own);
  void                  AddMissText(uint32_t kind);
  void                  AddVictimStateText(uint32_t victimState);
  void                  ShowMissText(uint32_t reason);
  void                  AddExperienceText(int32_t amount);
  // Flags 0x1 critical, 0x2 absorbed, 0x4 a melee swing's; only the local player's damage shows.
  void                  AddCombatText(int32_t amount, int own, uint32_t flags, uint64_t attacker, uint32_t spell);
  void                  UpdateWorldTexts(uint32_t now);
  // Miss kinds of victim states 1..9 and of miss reasons; -1 for none.
  static int32_t        MissKindOfVictimState(uint32_t state);
  static int32_t        MissKindOfReason(uint32_t reason);
  // Name plates: living creatures near the camera's followed object, sorted by their distance
  // from the screen centre each frame.
  static void           EnableNameplates(int on);
  static int            IsNameplatesEnabled();
  void                  UpdateNamePlate(CGWorldFrame* frame);
  void                  RemoveNamePlate();
  static void           SortNamePlates(CGWorldFrame* frame);
  static void           LayoutNamePlates(CGWorldFrame* frame);
  static void           DestroyNamePlates();
  static uint32_t       GetNamePlates(uint64_t* guids, uint32_t capacity);
  static uint32_t       GetPooledNamePlates();
  static CGNamePlateFrame* GetNamePlateFrame(uint64_t guid);   // null without a plate (tests)

  // ---- per frame (Unit_CFrame.cpp) ---------------------------------------------------------------------
  // Once a frame for every unit, before the world frame's render walk.
  void                  FrameUpdate(uint32_t frameTime);
  void                  UpdateBreath(uint32_t frameTime);
  // A blood decal when the next drop is due (the unit's blood record for the violence level).
  void                  DropBlood(uint32_t frameTime);
  void                  DrawFadingMount();
  static uint8_t        FadingMountAlpha(uint32_t elapsedMs, int fadingOut);
  // A blood decal due in 500 ms beside the unit (side 1 the left, else the right).
  void                  AddBloodSplat(int side);
  void                  LayDueBloodSplats(uint32_t now);
  void                  ClearBloodSplats();
  uint32_t              PendingBloodSplats() const;
  // The ammunition of the shot being cast (the spells module's spell start); none for 0.
  void                  SetAmmunition(uint32_t displayId, uint32_t inventoryType);
  void                  DetachAmmunition();
  // The string of a drawn bow, collected for the frame's one line-list draw.
  void                  UpdateBowString();
  static void           RenderBowStrings(const NQuillan::C3Vector& camera);
  static uint32_t       PendingBowStringIndices();
  static void           ClearBowStrings();
  // The kept spline path of the current target, for DebugTargetPath.
  void                  DrawDebugPath();
  // A breath puff now ("$BTH"), on the mount's model for mount 1.
  void                  PlayBreathEffect(int mount);
  // The pulse colour's green of the current target at the tick (0 to 128 and back each second).
  static uint8_t        PulseGreen(uint32_t now);
  static void           SeedFrameRandom(uint32_t seed);

  // ---- unit system (Unit_CSystem.cpp) ------------------------------------------------------------------
  static void           Initialize();
  static void           Shutdown();
  static void           FreeNodePools();
  void                  SetTargetGUID(uint64_t guid);
  uint64_t              GetTargetGUID() const            { return m_targetGUID; }
  void                  AddWatchers();
  void                  RemoveWatchers();
  void                  OnHealthChanged(int32_t oldHealth);
  void                  OnEntryChanged();
  // The target or its facing changed: the unit looks and turns anew.
  void                  OnTargetChanged();
  void                  StartMountFade();
  // The display alpha: full, a third while the unit is faded (UNIT_FLAGS_FADED).
  void                  RefreshAlpha();
  static HMODEL         GetInteractIconModel(uint32_t icon);       // icon 1..5
  static const EmotesRec* GetTalkAnim(uint32_t slot);              // slot 0..4
  // The animations hooked on a unit's own model (mount 0) or on a mount model.
  static const uint32_t* GetHookedAnims(int mount, uint32_t* count);
  static int            IsBreathShown();

  // ---- later features (stand-ins until they land) ----------------------------------------------------
  void                  OnItemEnchantmentsChanged(CGItem_C* item, const uint32_t* enchantments, uint32_t count);
  void                  RereadWeapons();
  void                  RefreshSheathing();
  void                  SetSheatheReason(uint32_t reason, int on, int forced);
  void                  RefreshWeaponAttachments();
  void                  SetAttachmentHidden(uint32_t slot, int hidden);
  void                  ReleaseAttachments();
  void                  MakeWeaponTrails();
  void                  OnDynamicFlagsChanged(uint32_t oldFlags);
  void                  OnChannelSpellChanged(uint32_t oldSpell);
  void                  ShowThrownWeapon(int forced);
  void                  StartRangedWeaponAnim(uint32_t durationMs);
  void                  OnRangedShotFinished();
  void                  OnThrownShotFinished();
  void                  OnSheathingFinished();
  void                  OnReloadFinished();
  void                  EndCombatPresentation();
  void                  OnCombatAnimFinished(uint32_t animID);
  void                  PlayQueuedImpacts();
  void                  ReleasePendingSpell(const NQuillan::C3Vector* position);
  void                  ReleasePendingSounds(const NQuillan::C3Vector* position);
  void                  PlayPendingSpellKit();
  void                  RemoveOneShotEffects(uint32_t spell);
  void                  RefreshAuraVisuals();
  void                  ReleaseChannelVisual();
  void                  ShowLootableCorpseEffect();
  void                  OnCombatEvent(const char* name, const NQuillan::C3Vector& position);
  void                  ShowPendingExperience();
  HMODEL                GetAttachmentModel(uint32_t slot);

  // ---- c80: melee requests (UnitCombat_C.cpp) ----------------------------------------------------------
  // 308 with the victim, unless a start is out or an attack runs and no stop was sent.
  void                  RequestMeleeStart(uint64_t victim);
  void                  StartAttackOn(CGUnit_C* victim);
  // Victim or start request: the melee record is busy.
  bool                  IsMeleeBusy() const              { return m_attackTarget || m_meleeStartRequested; }
  void                  ClearMeleeRecord();
  int32_t               m_meleeStartRequested = 0;    // 1 from 308 out until the server's answer
  int32_t               m_meleeStopSent = 0;          // 1 after a 309 went out
  UNITCOMBATRECORD      m_lastRound = {};             // valid while round flag 0x8 is set
  // ---- w80: melee presentation (UnitCombatPresent_C.cpp) ---------------------------------------------
  // Queued (animate 0) or swung (1); false when the round was not taken.
  int                   PlaySwing(const UNITCOMBATROUND* round, int animate);
  void                  ApplyRoundToVictim(const UNITCOMBATROUND* round, int playReaction);
  // The current round's result reaches its victim; the node is freed.
  void                  FinishCurrentRound();
  void                  SetVictimState(uint32_t state, uint32_t mod4, uint32_t critical, uint32_t value, int forced);
  uint32_t              ChooseAttackAnim(uint32_t hand);
  int32_t               ChooseKitAnim(uint32_t hand, const uint8_t* itemInfo);
  uint32_t              ChooseParryAnim();
  // Non-zero when the ready animation changed.
  int                   UpdateReadyAnim(int sheathed);
  void                  UpdateHandGrips(HMODEL model);
  // The cached record of a carried item arrived.
  void                  RefreshWeaponReadyAnim(uint32_t itemClass);
  void                  OnAttackAnimEnd();
  // The hand's info when its weapon is ready and a weapon; null otherwise.
  const uint8_t*        GetReadyWeaponInfo(uint32_t hand);
  const uint8_t*        GetSwingItemInfo(int offHand);
  // A parry without a weapon or a block without a shield shows as a plain miss (9).
  uint32_t              AdjustMissReason(uint32_t reason);
  static bool           IsHitReactionState(int32_t state);
  static bool           IsSwingState(int32_t state);
  // The local player's own round on this victim: its floating text.
  void                  ShowRoundText(const UNITCOMBATROUND* round);
  // The anim queue's attack and wound nodes: played (the node is taken) or resolved at once.
  void                  PlayQueuedCombat(ANIMQUEUENODE* node);
  void                  ResolveQueuedCombat(ANIMQUEUENODE* node);
  uint64_t              m_meleeDeathHold = 0;         // the victim this attacker holds a death on

  // ---- r80: the local player's death effect (UnitCombatPresent_C.cpp) --------------------------------
  void                  ReleaseDeathEffect();
  HMODEL                m_deathEffectModel = nullptr;   // attached at link point 19 of m_deathEffectParent
  HMODEL                m_deathEffectParent = nullptr;
  // ---- impacts and death holds (Unit_CDeathHold.cpp) ------------------------------------------------
  // Each hold keeps the pre-death health shown; the last release shows the death.
  void                  AddDeathHold(uint64_t other, const char* reason, const char* file, int line);
  void                  ReleaseDeathHold(uint64_t other, const char* reason, const char* file, int line);
  void                  NoteDeathHold(uint64_t other, const char* reason, const char* file, int line);
  void                  OnHealthShown();
  // An impact of this caster on the victim: at once, or held until PlayQueuedImpacts.
  void                  QueueImpact(uint32_t spell, CGUnit_C* victim, const SpellVisualKitRec* kit, int now);
  void                  PlayImpactKit(uint32_t spell, const SpellVisualKitRec* kit);
  uint32_t              QueuedImpactCount() const;
  // The queued impacts go without playing; their victims' holds are released.
  void                  DestroyImpactEffects();
  void                  ReleaseDeathHolds();
  // Lines ended by CR LF to the console and/or appended to the buffer.
  void                  DumpDeathHolds(int console, std::string* buffer);
  uint32_t              DeathHoldLogLines() const;

  // ---- timed spell effects (Unit_CAura.cpp) ------------------------------------------------------------
  // Aura slot, or -1 for the channel; false for a refused kind or without a model.
  bool                  AddKitSpellEffect(int32_t auraSlot, const SpellVisualKitRec* kit);
  bool                  AddImpactSpellEffect(uint32_t spell, const SpellVisualKitRec* kit);
  // The desc of the kit (null: the channel's) ends.
  void                  RemoveKitSpellEffect(const SpellVisualKitRec* kit);
  // Handler type 3 advances every desc by the elapsed seconds.
  void                  UpdateSpellEffects(uint32_t type, float elapsed);
  // The kind-2 factors' product, 0.75 .. 2.0.
  float                 GetSizeFactor();
  void                  ReleaseSpellEffects();
  uint32_t              SpellEffectCount(uint32_t kind) const;
  // The emissive sums (red, green, blue) of the kind-5 effects.
  void                  GetEmissiveSum(int32_t out[3]) const;

  // ---- sheathing and weapon mode (Unit_CAttach.cpp) -----------------------------------------------------
  // While any of the 9 reasons is set the hand weapons hang sheathed; a change of the empty mask
  // is deferred to ProcessDeferredSheathe (Animate).
  void                  ProcessDeferredSheathe();
  void                  SetSheatheReasonsFromState(int withSound);
  // The watcher of the sheath state byte.
  void                  OnSheathStateChanged();
  // Modes 0..2 go to the server (465: mode); a larger one is refused.
  void                  SetWeaponMode(uint32_t mode);
  // Whether the equipment display shows an inventory slot.
  int                   IsInventorySlotShown(uint32_t inventorySlot, int always) const;
  // Attachment records: one active and one previous (for a swap back) per attachment slot.
  // Returns the attachment slot, 0 for a zero inventory type, or a negative value.
  int32_t               SetAttachment(uint32_t inventorySlot, uint32_t displayID, uint32_t inventoryType,
                                      int sheathed, int keepPrevious, int skipAttach, int32_t sheathedLink,
                                      int hidden);
  bool                  AttachToModel(HMODEL model, int sheathed, uint32_t attachSlot);
  void                  SetAttachmentSheathed(uint32_t inventorySlot, int sheathed);
  void                  ReleaseAttachment(uint32_t inventorySlot, int keepAsPrevious, int now);
  void                  RebuildAttachments(HMODEL model);
  void                  AttachVirtualItem(uint32_t virtualSlot, int keepPrevious);
  void                  AttachAllVirtualItems();
  int                   IsWeaponReady(uint32_t hand) const;
  // The arms' sheathe or draw animations of a sheath-state change; the change settles when they
  // end ("$SHL", "$SHR" or their last frame), or at once when none can play.
  void                  StartSheatheAnims();
  void                  ResetSheatheAnims(int settle);
  int32_t               GetSheatheAnim(uint32_t hand) const { return hand < 2 ? m_sheatheAnims[hand] : -1; }
  // The paper-doll model: a copy of the unit's model carrying copies of its gear (not the ranged
  // weapon), made on first use. The caller gets a new reference, or a copy of it.
  HMODEL                GetPaperDollModel(int copyWanted);
  void                  ReleasePaperDollModel();
  // The unit's model was replaced: moving arms settle, a paper doll goes and UNIT_MODEL_CHANGED
  // tells its frame.
  void                  OnDisplayModelReplaced();
  // A model shown apart from the world: spell effects off its link points, full alpha, white,
  // no look-at on the head and spine.
  static void           ResetModelPresentation(HMODEL model);
  // The ranged weapon's own animations (sheath state 2 only; it rests at animation 0 otherwise).
  HMODEL                GetRangedWeaponModel();
  void                  FinishRangedWeaponAnim();
  void                  IdleRangedWeapon();
  void                  ResetRangedWeaponAnim();
  void                  HideThrownWeapon();
  // The release event of a ranged or thrown shot: the weapon leaves, or finishes its animation.
  void                  OnShotReleased();
  // A swing on each of the unit's weapon trails.
  void                  StartWeaponTrailSwings(uint32_t color, int32_t fadeRate, uint32_t durationMs);
  void                  MakeWeaponTrail(uint32_t attachSlot);
  void                  DestroyWeaponTrail(uint32_t attachSlot);
  void*                 GetWeaponTrail(uint32_t attachSlot) const { return attachSlot < 5 ? m_weaponTrails[attachSlot] : nullptr; }
  ACTIVEATTACHMENTINFO* m_attachments[5] = {};
  ACTIVEATTACHMENTINFO* m_prevAttachments[5] = {};
  void*                 m_weaponTrails[5] = {};
  int32_t               m_sheatheAnims[2] = {-1, -1};
  uint32_t              m_deferredSheatheReason = 0;
  uint32_t              m_deferredSheatheFlags = 0;   // 0x1 pending, 0x2 sheathe, 0x4 with sound

  // ---- auras (Unit_CAura.cpp) --------------------------------------------------------------------------
  // One field handler per aura slot while the unit's watchers are in.
  void                  RegisterAuraHandlers();
  void                  UnregisterAuraHandlers();
  void                  OnAuraSlotChanged(uint32_t slot, uint32_t previousSpell);
  // The slot's spell shows its cast kit at once and its state kit while the aura holds.
  void                  AddAuraVisual(uint32_t slot, int forced);
  void                  RemoveAuraVisual(uint32_t slot, uint32_t spell);
  int                   HasActiveAura(uint32_t slot) const;
  int                   HasChannelSpellEffect() const;
  // One visual per attach point: the spell of the larger visual priority keeps the point.
  void                  SetAuraVisual(uint32_t attach, int32_t kitEffect, uint32_t spell, int32_t priority,
                                      int persistent);
  // A model with an end animation plays it before it goes (an AuraDecayNode).
  void                  ClearAuraVisual(uint32_t attach);
  // Every visual of the spell (kitEffect 0), or of that kit effect.
  void                  ClearAuraVisualsOfSpell(uint32_t spell, int32_t kitEffect);
  void                  ApplyKitEffects(const SpellVisualKitRec* kit, const SpellRec* spell);
  // The winning state kit per attach point and the aura animation, over the active auras.
  void                  ChooseStateKits();
  // Each aura slot's spell gets its visual, then the state kits are chosen (post-initialisation).
  void                  AddAllAuraVisuals();
  // Per frame: the decays that ended are released and the shown visuals go on to their hold.
  void                  UpdateAuraVisuals();
  // The decay nodes of this unit end at once (Disable).
  void                  FinishAuraDecay();
  static uint32_t       AuraDecayCount();
  HMODEL                GetAuraVisualModel(uint32_t attach) const;
  uint32_t              GetAuraVisualSpell(uint32_t attach) const;
  void                  UpdateChannelObject();
  int                   HasChannelVisual() const;

  // ---- cast presentation (Unit_CAura.cpp) ---------------------------------------------------------------
  // The spell's visual, for attribute 0x2 completed by the ranged weapon's; null when neither exists.
  SpellVisualRec*       GetSpellVisual(const SpellRec* spell, SpellVisualRec* out);
  // The precast (0) or cast (1) kit of the spell's visual for this unit.
  const SpellVisualKitRec* GetSpellKit(uint32_t spell, uint32_t which);
  void                  ClearPendingKit();
  uint32_t              GetDeferredPrecastStop() const;
  // The cast's targets (appended) whose auras show at the release; the targets of the kind-0
  // effects (replaced).
  void                  SetCastTargets(uint32_t spell, const uint64_t* guids, uint32_t count);
  void                  SetChannelTargets(uint32_t spell, const uint64_t* guids, uint32_t count);
  uint32_t              GetCastTargets(uint64_t* out, uint32_t capacity, int channel) const;
  void                  ShowCastAuraVisuals();
  // Slots of the spell without an active aura get their visual, forced.
  void                  ShowAuraVisualsOfSpell(uint32_t spell);
  // The precast spell whose visual the unit holds; clearing a held one stops it.
  void                  SetPrecastVisual(uint32_t spell);
  // The cast of the spell ended: its precast visual is no longer held.
  void                  ForgetPrecastVisual(uint32_t spell);
  uint32_t              GetPrecastVisual() const;
  void                  EndSpellReadyHold(uint32_t spell, int flag);
  // One launch per target, held until the release event (at once when asked or with an idle torso).
  void                  SetPendingSpellRelease(const UNITMISSILELAUNCH* launches, uint32_t count,
                                               const SpellVisualRec* visual, int rangedShot, int releaseNow);
  void                  LaunchPendingMissiles(const NQuillan::C3Vector* position);
  uint32_t              PendingLaunchCount() const;

  // ---- members ---------------------------------------------------------------------------------
  CGUnitData*           m_unit;
  CMovement             m_movement;
  // What choosing and playing the base animation reads, kept together behind the movement's speeds.
  HMODEL                m_tempCharModel = nullptr;     // the rider while the mount is the object's model
  uint64_t              m_attackTarget = 0;
  ANIMQUEUENODE*        m_currentDamageInfo = nullptr;   // the round being swung (type 1, unlinked)
  UNITSPELLEFFECTS*     m_spellEffects = nullptr;
  UNITDEATHHOLDS*       m_deathHolds = nullptr;
  uint32_t              m_displayFlags = UNITDISP_UNHIT;
  uint32_t              m_animFlags = 0;
  int32_t               m_baseState = ANIM_STATE_IDLE;
  uint32_t              m_baseAnim = ANIM_STAND;
  int32_t               m_torsoState = ANIM_STATE_NONE;
  uint32_t              m_torsoAnim = UNITANIM_NONE;
  int32_t               m_mountState = ANIM_STATE_NONE;
  uint32_t              m_mountAnim = UNITANIM_NONE;
  int32_t               m_pendingKit = 0, m_pendingKitSound = 0, m_pendingKitShakes = 0;
  uint32_t              m_deathHoldCount = 0;
  float                 m_modelScale = 1.0f;
  uint32_t              m_rangedStandTimer = 0;
  uint32_t              m_sheatheReasons = 0;
  bool                  m_playerRules = false;        // a player, post-initialised: its own rules apply
  bool                  m_turnTwisted = true;         // spine or head may be turned by a twist
  bool                  m_launchesPending = false;    // missiles held for the release event
  uint64_t              m_createGUID;                 // from the create record
  char                  m_name[64] = {};
  const CreatureStats_C* m_creatureStats = nullptr;
  const CreatureDisplayInfoRec*      m_displayInfo      = nullptr;
  const CreatureDisplayInfoExtraRec* m_displayInfoExtra = nullptr;
  const CreatureModelDataRec*        m_modelData        = nullptr;
  const CreatureSoundDataRec*        m_soundData        = nullptr;
  const CreatureSoundDataRec*        m_mountSoundData   = nullptr;
  const UnitBloodLevelsRec*          m_bloodRec         = nullptr;
  HMODEL                m_builtHookedModel = nullptr;  // hooked by BuildDisplay and not unhooked since
  HMODEL                m_fadingPureMountModel = nullptr;
  HMODEL                m_paperDollModel = nullptr;
  ANIMENDDATA*          m_callbackList[NUM_OBJECTANIMATIONS] = {};
  ANIMENDQUEUEENTRY*    m_animEndQueue = nullptr;     // growable, chunk 16
  uint32_t              m_animEndCount = 0;
  uint32_t              m_animEndCapacity = 0;
  ANIMQUEUENODE*        m_animQueue = nullptr;        // oldest first
  uint32_t              m_roundFlags = 0;
  int32_t               m_readySequence = -1;
  int32_t               m_footprintKind = -1;
  uint32_t              m_groundMaterial = 0;
  float                 m_footprintWidth = 0.2777778f;
  float                 m_footprintLength = 0.2777778f;
  float                 m_footEffectScale = 1.0f;
  int32_t               m_mountFootprintKind = -1;
  float                 m_mountFootprintWidth = 0.2777778f;
  float                 m_mountFootprintLength = 0.2777778f;
  float                 m_mountFootEffectScale = 1.0f;
  int32_t               m_kitAnim = -1;
  int32_t               m_castAnim = -1;
  int32_t               m_pendingCastAnim = -1;       // applied by PreUpdate once the model is loaded
  int32_t               m_impactAnim = -1;
  int32_t               m_channelKitAuraSlot = -1;
  int32_t               m_pendingSpell = -1;
  uint32_t              m_castStartTick = 0;
  float                 m_lastSentFacing = -10.0f;
  float                 m_lastSentPitch = 3.4028235e38f;
  uint32_t              m_castingSpell = 0;
  uint32_t              m_spellFizzleTimer = 0;
  uint32_t              m_pendingExperience = 0;
  float                 m_displayedFacing = 0.0f;
  uint32_t              m_deadTick = 0;
  uint64_t              m_facingTarget = 0;
  uint32_t              m_woundStart = 0;
  uint32_t              m_currentWoundAnimDuration = 0;
  uint32_t              m_animStart = 0, m_animEnd = 0, m_animDuration = 0;
  int32_t               m_lastHealth = 0;
  uint32_t              m_raceValue = 0;
  int32_t               m_spellProcWalkAnim = ANIM_WALK;
  int32_t               m_spellProcStandAnim = ANIM_STAND;
  int32_t               m_sheatheTimerAnim = -1;      // torso animation of the deferred sheathe
  uint32_t              m_castSheatheDue = 0;         // tick at which sheathe reason 7 ends
  bool                  m_castSheatheArmed = false;
  int                   m_pulse = 0;                  // the selection pulse of the world update
  Sound*                m_spellLoopSound = nullptr;
  Sound*                m_creatureLoopSound = nullptr;
  int32_t               m_creatureLoopEntry = 0;
  const NPCSoundsRec*   m_npcSounds = nullptr;
  uint32_t              m_annoyedFiles = 0;           // files of the annoyed NPC sound
  uint32_t              m_clickStreak = 0;
  uint32_t              m_lastClickNumber = 0;
  int32_t               m_pendingHitSound = -1;
  HMODEL                m_interactIcon = nullptr;
  uint32_t              m_questGiverStatus = 0;
  int32_t               m_killCreditCount = 0;
  int32_t               m_killCreditNeeded = -1;      // -1: no credit pending
  uint32_t              m_eventWatchCount = 0;
  NQuillan::C3Vector    m_pendingHitSoundPosition = NQuillan::C3Vector(0.0f);
  HCHARGEOSET           m_geosetHandle = nullptr;
  HTEXCOMPONENT         m_texComponent = nullptr;
  uint32_t              m_reportedFaults = 0;         // game-data faults already reported once
  int32_t               m_currentEmote = -1;          // the Emotes id that ANIM_STATE_EMOTE plays
  TYGrowableArray<QUESTGIVEREMOTENODE> m_emoteQueue;  // quest-giver emotes, the next one last
  uint64_t              m_targetGUID = 0;             // the unit's own record of its target
  NQuillan::C3Vector    m_lastSyncPosition = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector    m_lastSentDirection = NQuillan::C3Vector(0.0f);
  TYGrowableArray<NQuillan::C3Vector> m_pathPoints;   // the last spline's points, kept for display
  uint32_t              m_pathSplinePoints = 0;       // the first ones are the spline's own, the rest its curve
  BLOODSPLATNODE*       m_bloodSplats = nullptr;      // pending decals, the latest first
  uint32_t              m_ammoDisplayId = 0;
  uint32_t              m_ammoInventoryType = 0;
  HMODEL                m_ammoModel = nullptr;        // attached at link point 35 while the shot is cast
  bool                  m_watchersAdded = false;
  float                 m_targetFacing = 0.0f;
  float                 m_facingHistory[4] = {};
  float                 m_storedFacing = 0.0f;        // held while display flag 0x1 is set
  bool                  m_mountFadeActive = false;
  bool                  m_mountFadeOut = true;
  uint32_t              m_mountFadeStart = 0;
  NQuillan::C3Vector    m_mountFadePosition = NQuillan::C3Vector(0.0f);
  float                 m_mountFadeFacing = 0.0f;
  float                 m_mountFadeScale = 1.0f;
  uint32_t              m_nextBloodDrop = 0;
  int64_t               m_breathTimer = -1;           // a tick, or -1 while not armed
  int64_t               m_mountBreathTimer = -1;
  void*                 m_nameHandle = nullptr;       // the name module's floating name
  uint32_t              m_worldTextTick = 0;

  // The pools' blocks in use (tests).
  static uint32_t       PoolBlocksUsed();

protected:
  ANIMENDDATA*          AnimEndData(uint32_t animID);
  void                  FreeAnimEndData();
  void                  QueueAnimEnd(uint32_t animID);
  int                   PlayBaseAnimation(int32_t state, uint32_t animID, int walkFlag, int* wholeBody);
  // Plays a torso animation on the whole body or from the lower spine up, at the speed given.
  int                   PlayTorsoAnimation(int32_t state, uint32_t animID, float speed, uint32_t requestFlags);
  // An attack torso state that a base state cuts short is noted.
  void                  NotePreemptedAttack(int32_t baseState);
  void                  ApplySpeed(HMODEL model, int32_t state, uint32_t animID, uint32_t bone);
  void                  ReportOnce(uint32_t fault, const char* format, ...) __attribute__((format(printf, 3, 4)));
  uint32_t              StandAnim();
  uint32_t              WalkAnim();
  bool                  ModelHas(uint32_t animID);
  float                 WantedFacing();
  void                  EndTurnState();
  void                  ClearTurnTwist(HMODEL model);
  void                  UpdateTargetFacing(bool movedHere);
  void                  StopLooking();
  bool                  HeadPoint(NQuillan::C3Vector* out);
  void                  AddWorldText(uint32_t type, const char* text, uint32_t color, int ownColor);
  void                  UpdatePulse(uint32_t now);
  void                  UpdatePlateInRange(CGWorldFrame* frame);
  int32_t               ChooseBreath(uint32_t* delay);
  bool                  CheckSpellCost(const SpellRec* spell, CGItem_C* item);
  bool                  CheckSpellEffects(const SpellRec* spell);
  bool                  CheckSpellState(const SpellRec* spell);
  bool                  CheckSpellForm(const SpellRec* spell);
  // The blood record of the violence level (none without a blood-level row).
  const UnitBloodRec*   BloodRecord();
  uint32_t              SizeClass() const;
  void                  AttachAmmunition();
  static void           FreeBloodSplatPool();
};

// Faults reported once per unit (m_reportedFaults).
constexpr uint32_t UNITFAULT_TEXTURE_COMPONENT = 0x1;
constexpr uint32_t UNITFAULT_EQUIPMENT         = 0x2;
constexpr uint32_t UNITFAULT_MODEL_SCALE       = 0x4;
constexpr uint32_t UNITFAULT_READY_SEQUENCE    = 0x8;
constexpr uint32_t UNITFAULT_STAND_STATE       = 0x10;
constexpr uint32_t UNITFAULT_MOUNT_ATTACH      = 0x20;
constexpr uint32_t UNITFAULT_MOUNT_DISPLAY     = 0x40;

// The unit model's sequence names: the 135 animation names.
extern const char* const g_unitSequenceNames[NUM_OBJECTANIMATIONS];

// ---- the units' life in the world ------------------------------------------------------------------
// The unit sounds' and the combat presentation's start and stop (stand-ins until they land).
void UnitSoundInitialize();
void UnitSoundShutdown();
void UnitCombatInitialize();
void UnitCombatShutdown();
// The combat log's line of a unit's death.
void CombatLogUnitDies(uint64_t guid);
// The combat log's line of an aura the unit gained (added 1) or that faded, in its aura slot.
void CombatLogAura(CGUnit_C* unit, uint32_t spell, int added, uint32_t slot);
// The combat log's line of a failed cast of the player.
void CombatLogSpellFailed(CGUnit_C* unit, uint32_t spell, const char* text);
// The combat log's line of a spell that missed its target (reason 1..9).
void CombatLogSpellMiss(uint32_t reason, uint32_t spell, uint64_t caster, uint64_t target);
// The combat log's line of a cast that began.
void CombatLogSpellCastStart(uint32_t spell, uint64_t caster);
// The combat log's experience line of a unit that died with experience pending.
void CombatLogXPGain(uint64_t victim, uint32_t amount);
// The combat log's line of a spell that hit its target.
void CombatLogSpellGo(uint32_t spell, uint64_t caster, uint64_t target);
// The combat log's debug mode and tallies, on while the server marks the active player.
void CombatLogDebugSetMode(int on);
// Loads the models of the spell's visual ahead of use.
void PrecacheSpellVisual(uint32_t spell);

// Track types of TrackTarget.
constexpr uint32_t TRACKTYPE_FACE            = 0;
constexpr uint32_t TRACKTYPE_FACE_CHANNEL    = 1;
constexpr uint32_t TRACKTYPE_FOLLOW          = 2;
constexpr uint32_t TRACKTYPE_NUMTRACKTYPES   = 3;

// Message ids of the units' movement that the unit code names.
constexpr uint32_t MSG_MOVE_WORLDPORT_ACK    = 199;
constexpr uint32_t MSG_MOVE_SET_DIRECTION    = 201;
constexpr uint32_t MSG_MOVE_HALTED           = 202;
constexpr uint32_t MSG_MOVE_SPLINE           = 218;
constexpr uint32_t MSG_MOUNTED_JUMP          = 356;
constexpr uint32_t MSG_SET_SELECTION         = 305;

// The slot table (Itanium layout: the object's destructor pair first, then the 38 object slots and
// the unit's own from 38 on). Kept beside both names of slot 26 (OnSelectionChanged, whose
// behaviour UpdateNamePosition takes as a unit-own operation of the names feature).
//   26 OnSelectionChanged / UpdateNamePosition   69 StartCastTimer   70 SetTorsoAnimState
//   90 GetSpellLevelValue                         98 UpdateEnchantVisual
