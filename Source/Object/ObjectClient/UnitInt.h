// The unit's fixed tables: animation states, the per-animation rows, stand states and the anim
// queue. Shared by the unit's own files only.
#pragma once

#include "Object/ObjectClient/Unit_C.h"

#include <cstdint>

// ---- animation states -------------------------------------------------------------------------------
constexpr uint32_t ASF_NO_LOOKAT        = 0x1;
constexpr uint32_t ASF_TORSO_TO_BASE    = 0x2;
constexpr uint32_t ASF_SPINE_TRACK      = 0x4;
constexpr uint32_t ASF_ENDS_TORSO       = 0x8;
constexpr uint32_t ASF_ATTACKLIKE       = 0x10;
constexpr uint32_t ASF_RESTARTS         = 0x20;
constexpr uint32_t ASF_BACKWARDS        = 0x40;
constexpr uint32_t ASF_ALLOWS_TORSO     = 0x80;
constexpr uint32_t ASF_MOVE_SPEED       = 0x100;
constexpr uint32_t ASF_HOLDS_LEVELUP    = 0x200;
constexpr uint32_t ASF_RESTART_AT_END   = 0x400;
constexpr uint32_t ASF_BACK_NO_WALKBACK = 0x800;
constexpr uint32_t ASF_MOUNT_STATE      = 0x2000;
constexpr uint32_t ASF_PLAY_FLAG_8      = 0x4000;
constexpr uint32_t ASF_TORSO_WHOLE      = 0x8000;
constexpr uint32_t ASF_STAND_TRANSITION = 0x10000;
constexpr uint32_t ASF_QUEUE_ALLOWED    = 0x20000;
constexpr uint32_t ASF_SPELLCAST        = 0x40000;
constexpr uint32_t ASF_SEATED           = 0x80000;

struct ANIMSTATEROW {
  const char*       name;
  uint32_t          flags;
  int32_t           priority;
  int32_t           bonus;
};
extern const ANIMSTATEROW s_animStates[NUM_ANIMSTATES];

// ---- per-animation rows --------------------------------------------------------------------------
enum ANIMCALLBACK : uint8_t {
  ANIMCB_NONE, ANIMCB_END_FORCED, ANIMCB_DEATH, ANIMCB_RUN, ANIMCB_COMBAT, ANIMCB_TORSO, ANIMCB_NPC,
  ANIMCB_JUMPSTART, ANIMCB_REPLAY_BASE, ANIMCB_RANGED, ANIMCB_LOOT, ANIMCB_SHEATH, ANIMCB_RELOAD, ANIMCB_THROWN,
};

// Animation flags of the rows.
constexpr uint32_t ANF_OBJECT        = 0x1;
constexpr uint32_t ANF_NO_LOOKAT     = 0x2;
constexpr uint32_t ANF_NO_TORSO      = 0x4;
constexpr uint32_t ANF_WHOLE_BODY    = 0x8;
constexpr uint32_t ANF_SHEATHES      = 0x10;

struct ANIMROW {
  uint8_t           callback;   // ANIMCALLBACK
  uint8_t           hook;       // bit 0 the unit's model, bit 1 the mount's
  uint8_t           flags;      // ANF_*
};
// NUM_ANIMATIONROWS rows: the animations, then empty rows.
const ANIMROW*      UnitAnimRows();

// ---- stand states and the anim queue ----------------------------------------------------------------
extern const int32_t  s_standStateIdle[UNIT_NUMSTANDSTATES];      // the base state an idle unit takes
extern const int32_t  s_standStateAnims[ANIMQUEUE_NUMTYPES];      // queue type -> base state
extern const uint32_t s_standUpQueue[UNIT_NUMSTANDSTATES];        // by the old state
extern const uint32_t s_standDownQueue[UNIT_NUMSTANDSTATES];      // by the new state

// Kits of a spell visual.
constexpr uint32_t SPELLVISUAL_KIT_PRECAST = 0;
constexpr uint32_t SPELLVISUAL_KIT_CAST    = 1;
constexpr uint32_t SPELLVISUAL_KIT_IMPACT  = 2;
constexpr uint32_t SPELLVISUAL_KIT_STATE   = 3;   // kept on while an aura of the spell holds
constexpr uint32_t SPELLVISUAL_KIT_CHANNEL = 4;

// A kit of the visual of a spell (none for spell 0, an unknown spell, visual or kit).
const SpellVisualKitRec* UnitSpellKit(uint32_t spell, uint32_t kind);

// The model's animation events for the unit whose GUID the argument carries.
void                CGUnit_C_AnimEventCallback(const char* name, const NQuillan::C3Vector* position, void* arg);
void                CGUnit_C_MountAnimEventCallback(const char* name, const NQuillan::C3Vector* position, void* arg);

// ---- pools --------------------------------------------------------------------------------------------
CDataAllocator&     UnitAnimEndPool();
CDataAllocator&     UnitAnimQueuePool();

inline const ANIMSTATEROW& State(int32_t state) { return s_animStates[(uint32_t)state < NUM_ANIMSTATES ? state : 0]; }

// A game script event: signalled only once the game's event table is there (the glue screens'
// is shorter, and none is set before the interface).
void                SignalGameEvent(uint32_t event);

// Signed difference of two ticks (a - b), right across the 32-bit wrap.
inline int32_t      TickDiff(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

// ---- name plates --------------------------------------------------------------------------------
// The plates' sort order of a record: its screen key ascending (every key of +0 or more as its
// float compares, -0 as +0, a NaN last), then the later-made record (higher index) first.
uint64_t            NamePlateOrderKey(float key, uint32_t index);
// Sorts the order keys ascending; true when any moved. Quick for keys already near their
// places (last paint's order): one insertion pass, with std::sort past a budget of moves.
bool                SortNamePlateKeys(uint64_t* keys, uint32_t count);
