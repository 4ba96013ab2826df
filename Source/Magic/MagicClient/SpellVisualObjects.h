// Spell visual objects: the effects of a kit procedure that outlive the moment that starts them and
// are updated and drawn every frame. Chain lightning from a caster from target to target (its bolts
// are drawn by the one lightning manager), the glow that tints the world's light over a cast, the
// fishing line from a rod to its bobber, and the shards that rain over a persistent area. Main
// thread only.
#pragma once

#include "Magic/MagicClient/SpellVisuals.h"
#include "Model/Model.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Services/Texture.h"
#include "stpl.h"

#include <cstdint>

class CGObject_C;
class CGUnit_C;
class CLightningManager;
struct SpellVisualKitRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t LIGHTNING_MAX_SETS      = 3;        // parallel chains of one kit
constexpr uint16_t LIGHTNING_NO_SLOT       = 0xFFFF;
constexpr uint32_t LIGHTNING_SOURCE_EVENT  = 20;       // the caster's hand
constexpr float    LIGHTNING_SOURCE_LIFT   = 1.5f;     // above a caster without that event
constexpr uint32_t SPELLGLOW_FADE_MS       = 100;
constexpr uint32_t FISHINGLINE_ROD_LINK    = 1;
constexpr uint32_t FISHINGLINE_EVENT       = 2;        // the rod's tip, the bobber's eye
constexpr uint32_t FISHINGLINE_CHUNK       = 20;
constexpr float    FISHINGLINE_DROOP       = 0.05f;    // of the line's length
constexpr uint32_t SHARD_MODELS            = 4;
constexpr float    SHARD_DROP_HEIGHT       = 50.0f;    // the ground search above and below
constexpr uint32_t SHARD_WORLD_FLAGS       = 0x111;
constexpr uint32_t SHARD_MODEL_FLAGS       = 0x100800;
constexpr uint32_t SHARDS_PER_UPDATE       = 64;       // a rate from game data spawns no more per update
constexpr uint32_t SHARDS_LIVE             = 512;      // nor keeps more alive per area

// ---- lightning --------------------------------------------------------------------------------
struct LightningObject {
  // Bolt i runs toward the i-th listed target; held marks the damage-display holds it took.
  struct Bolt {
    uint16_t        src       = LIGHTNING_NO_SLOT;
    uint16_t        dst       = LIGHTNING_NO_SLOT;
    uint32_t        start     = 0;
    uint32_t        end       = 0;
    uint32_t        id        = 0xFFFFFFFF;
    uint8_t         held      = 0;   // BOLT_HOLDS_*
  };
  enum : uint8_t { BOLT_HOLDS_DST = 0x1, BOLT_HOLDS_SRC = 0x2 };

  // False once the object has finished.
  bool              Tick      (uint32_t now);
  // The holder lets go: the object ends now and drops the holder's reference.
  void              End       ();
  // The last reference destroys the object (its bolts and its holds go with it).
  void              Release   ();
  void              PlaceBolt (Bolt& bolt, CGObject_C* source, CGObject_C* dest, CLightningManager* manager);

  LightningObject*  prev      = nullptr;
  LightningObject*  next      = nullptr;
  TYGrowableArray<uint64_t> targets;   // 0: the caster; i + 1: the i-th target, 0 when missing
  TYGrowableArray<Bolt>     bolts;
  uint32_t          endTime   = 0;
  float             shape[4]  = {};    // segment length, half-width, jitter, scroll period
  float             lifetime  = 0.0f;  // s
  HTEXTURE          texture   = nullptr;
  uint32_t          spellId   = 0;
  uint8_t           hold      = 0;
  uint32_t          refCount  = 1;     // the live list's
};

// Holder (may be null) gets up to holderSize objects, each with a reference of its own.
void CreateLightningObj(CGUnit_C* caster, const uint64_t* targets, uint32_t count, uint32_t spellId,
                        const SpellVisualKitRec* kit, LightningObject** holder, uint32_t holderSize);
// The live objects in creation order, for the console and the tests.
LightningObject*   SpellVisualsFirstLightning();

// ---- world glow ------------------------------------------------------------------------------------
struct SPELLGLOW {
  NQuillan::CImVector color;
  uint32_t          start;
  uint32_t          peak;
  uint32_t          end;
  uint32_t          fadeEnd;   // inactive while start == fadeEnd
};
// Sets the day/night overlay from the glow at the time (ms); nothing while inactive.
void               SpellVisualsUpdateWorldGlow(uint32_t now);
const SPELLGLOW&   SpellVisualsWorldGlow();

// ---- fishing lines -----------------------------------------------------------------------------------
// Tip and bobber relative to the camera.
void               FishingLineDraw(const NQuillan::C3Vector& tip, const NQuillan::C3Vector& bobber,
                                   NQuillan::CImVector color);
uint32_t           FishingLineCount();

// ---- falling shards ----------------------------------------------------------------------------------
struct OrrindelObject;

// The shards of an area kit (procedure 9) around the centre; null for a kit without a shard model.
OrrindelObject*    OrrindelObjectCreate(const NQuillan::C3Vector& centre, float radius, const SpellVisualKitRec* kit);
// The area goes: no new shards; the object returns to its pool once its shards have played.
void               OrrindelObjectStop(OrrindelObject* object);
// For the tests: live shards, their positions, live and pooled objects.
uint32_t           OrrindelObjectShardCount(const OrrindelObject* object);
NQuillan::C3Vector OrrindelObjectShardPosition(const OrrindelObject* object, uint32_t index);
uint32_t           OrrindelObjectLiveCount();
uint32_t           OrrindelObjectPooledCount();
// The animation-event count of every shard.
uint32_t           OrrindelObjectEventCount();

// ---- the module ------------------------------------------------------------------------------------
// Destroys every live lightning object whatever its references, and takes the falling shards out
// of the world (SpellVisualsShutdown).
void               SpellVisualObjectsShutdown();
