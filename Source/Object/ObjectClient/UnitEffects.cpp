// One-shot effects: nodes attached to units (by GUID) and standalone nodes placed in the world,
// the slot table, the effect models' anim events and the death holds they keep.
#include "Object/ObjectClient/UnitEffects.h"
#include "Object/ObjectClient/UnitEffectsInt.h"

#include "Base/CDataAllocator.h"
#include "Base/Status.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CMath.h"
#include "Services/SysMessage.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrameHooks.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <new>
#include <unordered_map>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

// Indexed by attach point, giving the model link point to attach to: point 0 maps to link 19,
// point 6 to link 34. Point 4 holds -1 because it means a standalone effect, so UnitEffectAttach
// must branch off for it before reading this table.
constexpr int32_t  s_attachmentPoints[NUM_UNITEFFECTATTACHPOINTS] = {19, 20, 21, 22, -1, 17, 34, 23, 24, 25, 16, 15};
constexpr uint32_t CHEST_POINT       = 6;
constexpr uint32_t CHEST_FALLBACK    = 15;
constexpr uint32_t NUM_ATTACH_SLOTS  = 36;
// An index into s_boneNames, so the two have to change together.
constexpr uint32_t BONE_DEATH        = 0;    // "$DTH" in the effect's bone names
constexpr uint32_t EVENT_CHEST_HEAD  = 24;   // the unit's "$CHD"
constexpr uint32_t EVENT_CHEST       = 25;   // the unit's "$CCH"
constexpr uint32_t DOODAD_EFFECT     = 6;
constexpr uint32_t WOUND_STATE       = 1;
constexpr uint32_t WOUND_MS          = 1000;
constexpr char     MISSING_MODEL[]   = "GimmeTheVorneCube";

// Row flags.
constexpr int32_t ROW_NEVERHOLD   = 0x1;
constexpr int32_t ROW_DROPATTACH  = 0x4;
// Reported to callers through SpellVisualEffectIsWorldPlaced; the attach and standalone paths
// below don't test it.
constexpr int32_t ROW_WORLDPLACED = 0x8;
// Node flags.
constexpr uint32_t NODE_RELEASED   = 0x1;
constexpr uint32_t NODE_NEVERHOLD  = 0x2;
constexpr uint32_t NODE_LOADTESTED = 0x4;
constexpr uint32_t NODE_ENDED      = 0x8;    // its sequence played out: destroyed by the next update
constexpr uint32_t NODE_HELD       = 0x10;   // a hold was taken: only then is one given back

// The order gives the sequence numbers used below: 0 is "Stand", the one that is set on creation,
// timed for standalone nodes and watched for its end on unit nodes. CreateStatus passes the length
// 3 by hand.
const char* const s_sequenceNames[] = {"Stand", "Hold", "Decay"};
const char* const s_boneNames[]     = {"$DTH"};

// The part LoadTest needs from both node kinds. Each kind overrides ReleaseDeathHolds because one
// holds a single unit and the other a list of targets.
struct EFFECTNODEBASE {
  virtual      ~EFFECTNODEBASE() = default;
  virtual void  ReleaseDeathHolds() = 0;
  HMODEL        model = nullptr;
  uint32_t      flags = 0;
};

struct ONESHOTEFFECTNODE final : EFFECTNODEBASE {
  void          ReleaseDeathHolds() override;
  // A duplicated handle owned by the node and closed in DestroyUnitNode, so the handle stays open
  // for the detach.
  HMODEL        parent      = nullptr;
  uint32_t      linkPoint   = 0;
  // Kept instead of a unit pointer and looked up again at each use, so a unit that has left the
  // object manager is just skipped.
  uint64_t      guid        = 0;
  // UnitEffectRemoveOwned matches on this, and only for nodes whose removeAtEnd is 0.
  uint32_t      owner       = 0;
  uint8_t       removeAtEnd = 0;
};

struct ONESHOTSTANDALONEEFFECTNODE final : EFFECTNODEBASE {
  void          ReleaseDeathHolds() override;
  C3Vector      position;
  // Units that "$HIT" wounds and that are held until "$DTH"; empty when the effect was played from
  // a slot or a standalone attach point.
  std::vector<uint64_t> targets;
  float         facing  = 0.0f;
  float         scale   = 1.0f;
  CMapDoodadDef* world  = nullptr;
  // Tick count at which the purge timer destroys the node, start time plus the length of sequence
  // 0.
  uint32_t      expiry  = 0;
};

// A record outlives its last node: it stays, possibly empty, until UnitEffectRemoveAll is called
// for the GUID.
struct UNITONESHOTEFFECTDESC {
  uint64_t                        guid = 0;
  std::vector<ONESHOTEFFECTNODE*> nodes;   // creation order
};

// Everything the module keeps between calls. Unit nodes are found through records and byGuid and
// end by their sequence, by owner or with their unit; standalone nodes live in a pool and end when
// the purge timer reaches their expiry.
struct EFFECTSTATE {
  uint32_t                                   slots[NUM_UNITEFFECTSLOTS] = {};
  CVar*                                      showStandalone = nullptr;
  // Records in creation order, found by GUID.
  std::list<UNITONESHOTEFFECTDESC>                                         records;
  // Holds list iterators, which stay valid while other records come and go. An entry must be
  // erased together with its record, or the next lookup follows a dead iterator.
  std::unordered_map<uint64_t, std::list<UNITONESHOTEFFECTDESC>::iterator> byGuid;
  CDataAllocator                             standalonePool{sizeof(ONESHOTSTANDALONEEFFECTNODE), 40};
  std::vector<ONESHOTSTANDALONEEFFECTNODE*>  standalone;
  // Zero means no timer is pending; purgeDue counts only while this is not zero.
  uint32_t                                   purgeTimer = 0;
  uint32_t                                   purgeDue   = 0;
};

EFFECTSTATE& State() {
  static EFFECTSTATE s_state;
  return s_state;
}

void TakeDeathHold(uint64_t guid) {
  if (CGUnit_C* unit = UnitEffectsUnitOf(guid))
    unit->AddDeathHold(guid, "UnitEffectOneShot", __FILE__, __LINE__);
}

void Wound(uint64_t guid) {
  if (CGUnit_C* unit = UnitEffectsUnitOf(guid))
    unit->SetVictimState(WOUND_STATE, unit->GetHealth() <= 0, 0, WOUND_MS, 0);
}

// The row's model file name into a 260-byte buffer; empty names get a file that does not exist,
// so that the substitute box shows.
void EffectFileName(const SpellVisualEffectNameRec* row, char (&name)[260]) {
  const char* file = row && row->m_FileName && *row->m_FileName ? row->m_FileName : MISSING_MODEL;
  YStrCopy(name, file, sizeof name);
}

// Takes the model's callbacks off so that nothing reaches a node that is gone.
void ReleaseEffectModel(HMODEL& model) {
  if (!model)
    return;
  ModelSetAnimEventCallback(model, nullptr, nullptr, 0);
  ModelSetSequenceCallback(model, 0, nullptr, nullptr);
  HandleClose(model);
  model = nullptr;
}

// ---- unit nodes -------------------------------------------------------------------------------
void DestroyUnitNode(ONESHOTEFFECTNODE* node) {
  node->ReleaseDeathHolds();
  if (node->parent) {
    // The detach needs both handles open, so it comes before either is closed.
    if (YASSERTTEXT(node->linkPoint < NUM_ATTACH_SLOTS, "objectModelAttachmentPoint < NUM_ATTACH_SLOTS"))
      ModelDetach(node->parent, node->linkPoint, node->model);
    HandleClose(node->parent);
    node->parent = nullptr;
  }
  ReleaseEffectModel(node->model);
  delete node;
}

UNITONESHOTEFFECTDESC* FindRecord(uint64_t guid) {
  EFFECTSTATE& s  = State();
  auto         it = s.byGuid.find(guid);
  return it == s.byGuid.end() ? nullptr : &*it->second;
}

void UnlinkUnitNode(ONESHOTEFFECTNODE* node) {
  if (UNITONESHOTEFFECTDESC* record = FindRecord(node->guid)) {
    auto it = std::find(record->nodes.begin(), record->nodes.end(), node);
    if (it != record->nodes.end())
      record->nodes.erase(it);
  }
}

// The effect's "Stand" played out. The node is inside the model's animation here: its holds go
// now, the node itself at the next update.
int OnUnitNodeSequenceEnd(void* param) {
  if (!YASSERTTEXT(param, "param"))
    return 0;
  auto* node = static_cast<ONESHOTEFFECTNODE*>(param);
  // Nodes with removeAtEnd 0 ignore the end of the sequence and stay until UnitEffectRemoveOwned
  // or UnitEffectRemoveAll takes them.
  if (node->removeAtEnd) {
    node->ReleaseDeathHolds();
    node->flags |= NODE_ENDED;
  }
  return 1;
}

// Dispatches on the first four characters and hands the rest on as the argument: "$SND123" plays
// sound 123, "$SHK7" applies camera shake row 7.
void OnUnitAnimEvent(const char* name, const C3Vector* position, void* param) {
  if (!YASSERTTEXT(param, "param") || !name)
    return;
  auto*          node = static_cast<ONESHOTEFFECTNODE*>(param);
  const C3Vector at   = position ? *position : C3Vector(0.0f);
  CGUnit_C*      unit = UnitEffectsUnitOf(node->guid);
  if (!strncmp(name, "$SND", 4) || !strncmp(name, "SNDX", 4)) {
    // The event position is treated as an offset from the unit, so the unit's position is added;
    // with the unit gone, the bare offset is used.
    C3Vector sound = at;
    if (unit) {
      C3Vector p;
      unit->GetPosition(&p);
      sound = sound + p;
    }
    PlayEffectSound(name + 4, sound);
  } else if (!strncmp(name, "$CAH", 4) || !strncmp(name, "$CPP", 4) || !strncmp(name, "$CSS", 4)) {
    if (unit)
      unit->OnCombatEvent(name, at);
  } else if (!strncmp(name, "$DTH", 4)) {
    node->ReleaseDeathHolds();
  } else if (!strncmp(name, "$SHK", 4)) {
    PlayEffectCameraShake(name + 4, at);
  } else if (!strncmp(name, "$HIT", 4)) {
    Wound(node->guid);
  } else {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNKNOWNANIMEVENT|%s|ONESHOTEFFECTNODE|SpellUnitAnimEventCallback",
                     name);
  }
}

// ---- standalone nodes -------------------------------------------------------------------------
void DestroyStandalone(ONESHOTSTANDALONEEFFECTNODE* node) {
  node->ReleaseDeathHolds();
  if (node->world)
    CWorld::RemoveObject(node->world);
  node->world = nullptr;
  ReleaseEffectModel(node->model);
  EFFECTSTATE& s  = State();
  auto         it = std::find(s.standalone.begin(), s.standalone.end(), node);
  if (it != s.standalone.end())
    s.standalone.erase(it);
  // The node was built by placement new in a pool block, so the destructor is called by hand to
  // free its targets vector before the block goes back.
  node->~ONESHOTSTANDALONEEFFECTNODE();
  s.standalonePool.PutData(node);
}

void OnAreaAnimEvent(const char* name, const C3Vector* position, void* param) {
  if (!YASSERTTEXT(param, "param") || !name)
    return;
  auto*          node = static_cast<ONESHOTSTANDALONEEFFECTNODE*>(param);
  const C3Vector at   = position ? *position : C3Vector(0.0f);
  if (!strncmp(name, "$SND", 4) || !strncmp(name, "SNDX", 4)) {
    PlayEffectSound(name + 4, at + node->position);
  } else if (!strncmp(name, "$DTH", 4)) {
    node->ReleaseDeathHolds();
  } else if (!strncmp(name, "$SHK", 4)) {
    PlayEffectCameraShake(name + 4, at);
  } else if (!strncmp(name, "$HIT", 4)) {
    const std::vector<uint64_t> targets = node->targets;   // a wound may end the node
    for (uint64_t guid : targets)
      Wound(guid);
  } else {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS,
                     "UNKNOWNANIMEVENT|%s|ONESHOTSTANDALONEEFFECTNODE|SpellAreaAnimEventCallback", name);
  }
}

// For models that have no node behind them: sounds are dropped silently, shakes work as usual, and
// the remaining events, "$DTH" and "$HIT" among them, end in the warning.
void OnSpellAnimEvent(const char* name, const C3Vector* position, void*) {
  if (!name)
    return;
  if (!strncmp(name, "$SND", 4) || !strncmp(name, "SNDX", 4))
    return;
  if (!strncmp(name, "$SHK", 4)) {
    PlayEffectCameraShake(name + 4, position ? *position : C3Vector(0.0f));
    return;
  }
  SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UNKNOWNANIMEVENT|%s|SpellAnimEventCallback|SpellAnimEventCallback",
                   name);
}

void ArmPurge(uint32_t now, uint32_t delay);

// Destroys the standalone nodes that have expired, then arms the timer again for the soonest of
// the rest. With none left, no timer runs until the next standalone effect starts.
void PurgeTimerHandler(const EvtIdleData* data, void*) {
  EFFECTSTATE&   s    = State();
  const uint32_t time = data ? data->now : OsGetTickCount();
  // Cleared before ArmPurge is called below. A leftover id with its past due time would look like
  // an earlier pending timer, and ArmPurge would return without setting a new one.
  s.purgeTimer        = 0;
  bool     any        = false;
  uint32_t earliest   = 0;   // as a distance from time
  // DestroyStandalone erases from the live list, so the loop walks a copy and the find below skips
  // nodes that are already gone.
  const std::vector<ONESHOTSTANDALONEEFFECTNODE*> nodes = s.standalone;
  for (ONESHOTSTANDALONEEFFECTNODE* node : nodes) {
    if (std::find(s.standalone.begin(), s.standalone.end(), node) == s.standalone.end())
      continue;
    // The signed difference stays right across the tick's wrap: expiry 0x10 at time 0xFFFFFFF0
    // gives 0x20, so 32 ms are left rather than the node counting as long expired.
    const int32_t left = (int32_t)(node->expiry - time);   // wraps with the tick
    if (left <= 0) {
      DestroyStandalone(node);
      continue;
    }
    if (!any || (uint32_t)left < earliest)
      earliest = (uint32_t)left;
    any = true;
  }
  if (any)
    ArmPurge(time, earliest);
}

void ArmPurge(uint32_t now, uint32_t delay) {
  EFFECTSTATE&   s   = State();
  const uint32_t due = now + delay;
  // One timer serves all standalone nodes and is only ever moved earlier. With one due at 5000, a
  // request for 7000 returns here, as the handler will rearm for it; a request for 4500 gives -500
  // and replaces the timer.
  if (s.purgeTimer && (int32_t)(due - s.purgeDue) >= 0)
    return;
  if (s.purgeTimer)
    EventKillTimer(s.purgeTimer, (const void*)PurgeTimerHandler, "PurgeTimerHandler");
  s.purgeTimer = EventSetTimer(delay, PurgeTimerHandler, nullptr);
  s.purgeDue   = due;
}

// True once per node, when its model has loaded; a model without "$DTH" has nothing to hold for.
bool LoadTest(EFFECTNODEBASE* node) {
  if ((node->flags & NODE_LOADTESTED) || !node->model || !ModelIsLoaded(node->model, 1))
    return false;
  node->flags |= NODE_LOADTESTED;
  if (!ModelHasBone(node->model, BONE_DEATH))
    node->flags |= NODE_RELEASED;
  return true;
}

void CreateStatus(HMODEL* out, const char* fileName, UNITEFFECTEVENTPROC callback, void* arg) {
  MODELCREATEPARAMS params;
  params.flags         = 0x2006;
  // The name arrays are static, so the pointers handed over here outlive the call. The two counts
  // must match the array lengths.
  params.sequenceNames = s_sequenceNames;
  params.numSequences  = 3;
  params.boneNames     = s_boneNames;
  params.numBones      = 1;
  CStatus status;
  HMODEL  model = ModelCreate(fileName, &params, &status);
  // Load messages are passed on whether or not a model came back; a failed creation leaves the
  // caller with null.
  SysMessageAddStatus(&status, SYSMSG_MODELS);
  if (model) {
    if (callback)
      ModelSetAnimEventCallback(model, callback, arg, 0);
    ModelSetAnimation(model, 0, 0);
  }
  *out = model;
}

// Creates the model only to have it requested, then closes the handle at once. An id without a row
// is skipped.
void PrecacheEffect(int32_t id) {
  if (const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord(id)) {
    char name[260];
    EffectFileName(row, name);
    HMODEL model = UnitEffectCreateModel(name, nullptr, nullptr);
    if (model)
      HandleClose(model);
  }
}

}  // namespace

CGUnit_C* UnitEffectsUnitOf(uint64_t guid) {
  if (!guid)
    return nullptr;
  // The GUID may belong to another kind of object, so the type test has to pass before the cast.
  // Null covers GUID 0, an unknown object and one that is not a unit.
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// ---- node operations ------------------------------------------------------------------------------
void ONESHOTEFFECTNODE::ReleaseDeathHolds() {
  if (flags & (NODE_RELEASED | NODE_NEVERHOLD))
    return;
  // Set before the unit is called, so a second release, for instance from "$DTH" followed by the
  // node's destruction, returns early and gives back no hold twice.
  flags |= NODE_RELEASED;
  if (!(flags & NODE_HELD))
    return;
  if (CGUnit_C* unit = UnitEffectsUnitOf(guid))
    unit->ReleaseDeathHold(guid, "ONESHOTEFFECTNODE::ReleaseDeathHolds", __FILE__, __LINE__);
}

void ONESHOTSTANDALONEEFFECTNODE::ReleaseDeathHolds() {
  if (flags & (NODE_RELEASED | NODE_NEVERHOLD))
    return;
  flags |= NODE_RELEASED;
  if (!(flags & NODE_HELD))
    return;
  // Mirrors the update, which takes one hold per entry; a GUID listed twice is held twice and
  // released twice.
  for (uint64_t guid : targets)
    if (CGUnit_C* unit = UnitEffectsUnitOf(guid))
      unit->ReleaseDeathHold(guid, "ONESHOTSTANDALONEEFFECTNODE::ReleaseDeathHolds", __FILE__, __LINE__);
}

// ---- module -----------------------------------------------------------------------------------------
void UnitEffectsInitialize() {
  EFFECTSTATE& s   = State();
  s.showStandalone = CVarRegister("showEffectsStandalone", nullptr, 0, "1", nullptr, 5, false, nullptr);
  UnitEffectBuildSlotTable();
}

void UnitEffectsShutdown() {
  UnitEffectsFreeNodePools();
  State().showStandalone = nullptr;
}

bool UnitEffectsShowStandalone() {
  const CVar* var = State().showStandalone;
  // Counts as on while the variable isn't registered, both before UnitEffectsInitialize and after
  // UnitEffectsShutdown.
  return !var || var->m_intValue != 0;
}

void UnitEffectsFreeNodePools() {
  EFFECTSTATE& s = State();
  UnitEffectsDestroyMissiles();
  // Ends because each DestroyStandalone removes its node from the list; taking the last one avoids
  // shifting the others.
  while (!s.standalone.empty())
    DestroyStandalone(s.standalone.back());
  if (s.purgeTimer)
    EventKillTimer(s.purgeTimer, (const void*)PurgeTimerHandler, "PurgeTimerHandler");
  s.purgeTimer = 0;
  s.purgeDue   = 0;
}

void UnitEffectsUpdate(const C3Vector& cameraPosition, const C3Vector& viewDirection) {
  EFFECTSTATE& s = State();
  if (UnitEffectsShowStandalone())
    UnitEffectsUpdateMissiles(cameraPosition, viewDirection);
  // Nodes whose sequence played out go first; then the holds of what finished loading.
  for (auto rec = s.records.begin(); rec != s.records.end(); ++rec) {
    for (size_t i = 0; i < rec->nodes.size();) {
      ONESHOTEFFECTNODE* node = rec->nodes[i];
      if (node->flags & NODE_ENDED) {
        // The next node slides into position i, hence no increment. The node leaves the vector
        // before it is destroyed.
        rec->nodes.erase(rec->nodes.begin() + (ptrdiff_t)i);
        DestroyUnitNode(node);
        continue;
      }
      // The order of the tests matters: LoadTest sets NODE_RELEASED for a model without the death
      // bone, and the flags are read after it. The hold waits for the load because that bone can't
      // be checked earlier.
      if (LoadTest(node) && !(node->flags & (NODE_RELEASED | NODE_NEVERHOLD))) {
        node->flags |= NODE_HELD;
        TakeDeathHold(node->guid);
      }
      ++i;
    }
  }
  for (ONESHOTSTANDALONEEFFECTNODE* node : s.standalone)
    if (LoadTest(node) && !(node->flags & (NODE_RELEASED | NODE_NEVERHOLD))) {
      node->flags |= NODE_HELD;
      // Compares first and then decrements, so three targets are visited as 2, 1, 0 and an empty
      // list stops at once without the unsigned index wrapping into the body.
      for (size_t i = node->targets.size(); i-- > 0;)
        TakeDeathHold(node->targets[i]);
    }
}

// ---- slots --------------------------------------------------------------------------------------------
void UnitEffectBuildSlotTable() {
  EFFECTSTATE& s = State();
  memset(s.slots, 0, sizeof s.slots);
  for (int32_t i = 0; i < g_spellVisualEffectNameDB.GetNumRecords(); ++i) {
    const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecordByIndex(i);
    // Rows with a column value outside the slot range, such as -1, claim no slot. If two rows name
    // the same slot, the one with the higher index wins; a slot no row names stays 0.
    if (row && row->m_Column2 >= 0 && row->m_Column2 < (int32_t)NUM_UNITEFFECTSLOTS)
      s.slots[row->m_Column2] = (uint32_t)row->m_ID;
  }
}

uint32_t UnitEffectGetSlotEffectId(uint32_t slot) {
  return slot < NUM_UNITEFFECTSLOTS ? State().slots[slot] : 0;
}

void UnitEffectPlaySlot(uint32_t slot, const C3Vector* position, uint64_t guid, float facing, float scale,
                        int useAlternateModel) {
  if (!guid || slot >= NUM_UNITEFFECTSLOTS)
    return;
  CGUnit_C* unit = UnitEffectsUnitOf(guid);
  if (!unit)
    return;
  const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord((int32_t)State().slots[slot]);
  if (!row)
    return;
  // Attach points past the table play standalone at the unit, as point 4 does.
  if (row->m_Column3 == (int32_t)UNITEFFECT_STANDALONE || (uint32_t)row->m_Column3 >= NUM_UNITEFFECTATTACHPOINTS) {
    C3Vector at;
    if (position)
      at = *position;
    else
      unit->GetPosition(&at);
    UnitEffectPlayStandalone(row, at, nullptr, 0, facing, scale);
    return;
  }
  if (!NQuillan::CMath::fequal_(scale, 1.0f))
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "UnitEffectPlaySlot: slot %u plays at scale 1.0, not %g", slot,
                     (double)scale);
  // Owner 0 and removeAtEnd 1: the effect ends with its sequence, and UnitEffectRemoveOwned leaves
  // it alone.
  UnitEffectAttach(row, unit, (uint32_t)row->m_Column3, 0, 1, useAlternateModel);
}

// ---- one-shot effects -------------------------------------------------------------------------------
void UnitEffectAttach(const SpellVisualEffectNameRec* row, CGObject_C* object, uint32_t attachPoint, uint32_t owner,
                      int removeAtEnd, int useAlternateModel) {
  if (!YASSERTTEXT(attachPoint < NUM_UNITEFFECTATTACHPOINTS,
                   "attachPoint < (sizeof(g_attachmentPoints) / sizeof(g_attachmentPoints[0]))"))
    return;
  if (!row || !object)
    return;
  if (attachPoint == UNITEFFECT_STANDALONE) {
    C3Vector at;
    object->GetPosition(&at);
    UnitEffectPlayStandalone(row, at, nullptr, 0, object->GetFacing(), 1.0f);
    return;
  }
  HMODEL parent = nullptr;
  if (object->IsA(TYPE_UNIT)) {
    CGUnit_C* unit = static_cast<CGUnit_C*>(object);
    // The alternate model is m_model, used only when it exists and is not the character model.
    // Otherwise parent stays null and nothing is attached, which keeps the effect from appearing
    // on the same model twice.
    if (useAlternateModel)
      parent = unit->CharModel() != unit->m_model && unit->m_model ? HandleDuplicate(unit->m_model) : nullptr;
    else
      parent = unit->GetModel(nullptr);
  } else if (object->m_model) {
    parent = HandleDuplicate(object->m_model);
  }
  if (!parent)
    return;
  uint32_t link = (uint32_t)s_attachmentPoints[attachPoint];
  // Only point 6 has a substitute: if link 34 is missing, link 15 is tried. Other points give up
  // when the model lacks their link. From here on, each exit has to close parent.
  if (!ModelHasLinkPoint(parent, link)) {
    if (attachPoint != CHEST_POINT || !ModelHasLinkPoint(parent, CHEST_FALLBACK)) {
      HandleClose(parent);
      return;
    }
    link = CHEST_FALLBACK;
  }
  // The node gets this second handle; parent is the function's own and is closed before it
  // returns.
  HMODEL held = HandleDuplicate(parent);
  if (!held) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "OBJECTCANTDUPLICATEMODEL|%d", (int)object->m_obj->entry);
    HandleClose(parent);
    return;
  }
  char name[260];
  EffectFileName(row, name);
  const uint64_t guid = object->GetGUID();
  EFFECTSTATE&   s    = State();
  UNITONESHOTEFFECTDESC* record = FindRecord(guid);
  if (!record) {
    // The list is extended first so that std::prev of its end is the new record, which the map
    // then points to.
    s.records.push_back(UNITONESHOTEFFECTDESC{guid, {}});
    s.byGuid[guid] = std::prev(s.records.end());
    record         = &s.records.back();
  }
  auto* node        = new ONESHOTEFFECTNODE;
  node->removeAtEnd = removeAtEnd ? 1 : 0;
  node->owner       = owner;
  node->guid        = guid;
  // The node is created and listed before its model because it is the callback's argument. Both
  // pop_back calls below rely on it still being the last entry.
  record->nodes.push_back(node);
  HMODEL effect = UnitEffectCreateModel(name, OnUnitAnimEvent, node);
  if (!effect || !ModelAttach(held, link, effect, 1.0f)) {
    // Takes the callbacks off before the node they point to is deleted; a null effect passes
    // through.
    ReleaseEffectModel(effect);
    HandleClose(held);
    HandleClose(parent);
    record->nodes.pop_back();
    delete node;
    return;
  }
  if (row->m_Flags & ROW_NEVERHOLD)
    node->flags |= NODE_NEVERHOLD;
  node->parent    = held;
  node->model     = effect;
  node->linkPoint = link;
  HandleClose(parent);
  // For these rows the node is torn down in the same call, after the model was created and
  // attached, and never gets a sequence callback.
  if (row->m_Flags & ROW_DROPATTACH) {
    record->nodes.pop_back();
    DestroyUnitNode(node);
    return;
  }
  ModelSetSequenceCallback(effect, 0, OnUnitNodeSequenceEnd, node);
}

// Plays an effect at a fixed place for one run of sequence 0. Nothing is queued: if the model
// isn't loaded yet or the sequence has no length, the effect is dropped.
void UnitEffectPlayStandalone(const SpellVisualEffectNameRec* row, const C3Vector& position, const uint64_t* targets,
                              uint32_t targetCount, float facing, float scale) {
  if (!row || !UnitEffectsShowStandalone())
    return;
  EFFECTSTATE& s     = State();
  void*        block = s.standalonePool.GetData(1, "ONESHOTSTANDALONEEFFECTNODE", __LINE__);
  if (!block)
    return;
  // Pool blocks are raw memory, so the node is constructed in place; the failure path below undoes
  // this in reverse, model first, then destructor, then block.
  auto* node = new (block) ONESHOTSTANDALONEEFFECTNODE;
  char  name[260];
  EffectFileName(row, name);
  node->model       = UnitEffectCreateModel(name, OnAreaAnimEvent, node);
  uint32_t duration = 0;
  if (!node->model || !ModelIsLoaded(node->model, 1) || !ModelGetAnimationDuration(node->model, 0, &duration) ||
      duration == 0) {
    ReleaseEffectModel(node->model);
    node->~ONESHOTSTANDALONEEFFECTNODE();
    s.standalonePool.PutData(block);
    return;
  }
  const uint32_t now = OsGetTickCount();
  ArmPurge(now, duration);
  s.standalone.push_back(node);
  node->position = position;
  node->facing   = facing;
  node->scale    = scale;
  // For example, a 1500 ms sequence started at tick 10000 expires at 11500, the same moment
  // ArmPurge was asked for.
  node->expiry   = now + duration;
  C44Matrix mat;
  mat.Translate(position);
  mat.Rotate(facing, C3Vector(0.0f, 0.0f, 1.0f), true);
  mat.Scale(scale);
  node->world = CWorld::CreateDoodad(row->m_FileName, node->model, mat, DOODAD_EFFECT);
  if (row->m_Flags & ROW_NEVERHOLD)
    node->flags |= NODE_NEVERHOLD;
  if (targets && targetCount) {
    // No hold is taken here; the next UnitEffectsUpdate does that, once its load test passes.
    node->targets.assign(targets, targets + targetCount);
    for (uint64_t guid : node->targets)
      (void)ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  }
}

void UnitEffectRemoveOwned(CGObject_C* object, uint32_t owner) {
  if (!object)
    return;
  UNITONESHOTEFFECTDESC* record = FindRecord(object->GetGUID());
  if (!record)
    return;
  for (size_t i = 0; i < record->nodes.size();) {
    ONESHOTEFFECTNODE* node = record->nodes[i];
    // Ends the lasting effects of one owner. Nodes with removeAtEnd set are left to play out even
    // if the owner matches.
    if (node->owner == owner && !node->removeAtEnd) {
      record->nodes.erase(record->nodes.begin() + (ptrdiff_t)i);
      DestroyUnitNode(node);
    } else {
      ++i;
    }
  }
}

void UnitEffectRemoveAll(uint64_t guid) {
  EFFECTSTATE& s  = State();
  auto         it = s.byGuid.find(guid);
  if (it == s.byGuid.end())
    return;
  // The nodes are moved out and the record erased before any is destroyed, so a lookup made
  // meanwhile finds no half-emptied record. The list erase comes before the map erase because it
  // needs the iterator stored there.
  std::vector<ONESHOTEFFECTNODE*> nodes = std::move(it->second->nodes);
  s.records.erase(it->second);
  s.byGuid.erase(it);
  for (ONESHOTEFFECTNODE* node : nodes)
    DestroyUnitNode(node);
}

void CGUnit_C::RemoveOneShotEffects(uint32_t spell) { UnitEffectRemoveOwned(this, spell); }

uint32_t UnitEffectGetHitLocation(uint32_t spell, uint64_t caster) {
  const SpellRec* spellRow = g_spellDB.GetRecord((int32_t)spell);
  if (!spellRow)
    return 1;
  // Declared outside the branch because visual may point into it until the return.
  SpellVisualRec        local;
  const SpellVisualRec* visual = nullptr;
  if (CGUnit_C* unit = UnitEffectsUnitOf(caster))
    visual = unit->GetSpellVisual(spellRow, &local);
  else
    visual = g_spellVisualDB.GetRecord(spellRow->m_SpellVisualID);
  if (!visual)
    return 1;
  // Values from 0 to SPELL_VISUAL_ATTACH_BASE pass through; others, -1 for instance, become 1, as
  // do a missing spell or visual.
  return visual->m_Column9 >= 0 && visual->m_Column9 <= (int32_t)SPELL_VISUAL_ATTACH_BASE ? (uint32_t)visual->m_Column9
                                                                                          : 1;
}

void UnitEffectGetHitPoint(CGObject_C* target, uint32_t hitLocation, C3Vector* out) {
  if (!out || !target)
    return;
  // Written first, so each later return, including those for a missing model or event, leaves the
  // target's position in out.
  target->GetPosition(out);
  // Objects that are not units are met at their position.
  if (!target->IsA(TYPE_UNIT))
    return;
  if (!YASSERTTEXT(hitLocation <= SPELL_VISUAL_ATTACH_BASE, "hitLocation <= SPELL_VISUAL_ATTACH_BASE") ||
      hitLocation == SPELL_VISUAL_ATTACH_BASE)
    return;
  CGUnit_C* unit  = static_cast<CGUnit_C*>(target);
  HMODEL    model = unit->GetModel(nullptr);
  if (!YASSERTTEXT(model, "model"))
    return;
  const uint32_t event = hitLocation == SPELL_VISUAL_ATTACH_HEAD ? EVENT_CHEST_HEAD : EVENT_CHEST;
  C3Vector       at;
  if (ModelHasBone(model, event) && ModelGetEventPosition(model, event, 0, &at)) {
    // The event position is taken as relative to the camera, so the camera position is added: (2,
    // 0, 1) with the camera at (100, 50, 20) gives (102, 50, 21).
    C3Vector camera(0.0f);
    CGWorldFrame::GetActiveCameraPosition(&camera);
    *out = at + camera;
  } else {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_MODELS, "MODELMISSINGEVENTOBJ|%u|%s", event,
                     unit->GetModelFileName() ? unit->GetModelFileName() : "");
  }
  HandleClose(model);
}

// The caller owns the returned handle and must close it; null means creation failed. With a
// callback set, arg must stay valid until ReleaseEffectModel or the like takes it off.
HMODEL UnitEffectCreateModel(const char* fileName, UNITEFFECTEVENTPROC callback, void* arg) {
  HMODEL model = nullptr;
  CreateStatus(&model, fileName && *fileName ? fileName : MISSING_MODEL, callback, arg);
  return model;
}

HMODEL UnitEffectCreateSpellEffectModel(uint32_t effectId) {
  const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord((int32_t)effectId);
  if (!row) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "SPELLEFFECTIDNOTFOUND|%d", (int)effectId);
    return nullptr;
  }
  char name[260];
  EffectFileName(row, name);
  return UnitEffectCreateModel(name, OnSpellAnimEvent, nullptr);
}

// False means the id has no row, and worldPlaced is then left unwritten; the flag itself comes
// back only through the pointer, which may be null.
bool SpellVisualEffectIsWorldPlaced(uint32_t effectId, bool* worldPlaced) {
  const SpellVisualEffectNameRec* row = g_spellVisualEffectNameDB.GetRecord((int32_t)effectId);
  if (!row)
    return false;
  if (worldPlaced)
    *worldPlaced = (row->m_Flags & ROW_WORLDPLACED) != 0;
  return true;
}

// The doodad isn't entered in the standalone list and has no expiry, so the purge timer won't
// remove it; its lifetime is up to the caller.
CMapDoodadDef* UnitEffectPlaceInWorld(uint32_t effectId, const C3Vector& position, float facing) {
  const SpellVisualEffectNameRec* row = effectId ? g_spellVisualEffectNameDB.GetRecord((int32_t)effectId) : nullptr;
  if (!row)
    return nullptr;
  HMODEL model = UnitEffectCreateSpellEffectModel(effectId);
  if (!model)
    return nullptr;
  C44Matrix mat;
  mat.Translate(position);
  mat.Rotate(facing, C3Vector(0.0f, 0.0f, 1.0f), true);
  CMapDoodadDef* doodad = CWorld::CreateDoodad(row->m_FileName, model, mat, DOODAD_EFFECT);
  // Closes this function's own handle whether or not a doodad was created.
  HandleClose(model);
  return doodad;
}

// Returns the raw table entry: -1 for the standalone point as well as for one out of range, and 34
// for point 6 even if the model would need the fallback link 15.
int32_t UnitEffectGetAttachLinkPoint(uint32_t attachPoint) {
  if (!YASSERTTEXT(attachPoint < NUM_UNITEFFECTATTACHPOINTS,
                   "attach < (sizeof(g_attachmentPoints) / sizeof(g_attachmentPoints[0]))"))
    return -1;
  return s_attachmentPoints[attachPoint];
}

void PrecacheSpellVisual(uint32_t spell) {
  const SpellRec* spellRow = g_spellDB.GetRecord((int32_t)spell);
  const SpellVisualRec* visual = spellRow ? g_spellVisualDB.GetRecord(spellRow->m_SpellVisualID) : nullptr;
  if (!visual)
    return;
  // Columns 11 and 6 act as switches: the missile model and the column 7 effect are requested only
  // when theirs is not zero.
  if (visual->m_Column11)
    PrecacheEffect(visual->m_MissileModel);
  if (visual->m_Column6)
    PrecacheEffect(visual->m_Column7);
  for (int32_t kitId : visual->m_Kit) {
    const SpellVisualKitRec* kit = g_spellVisualKitDB.GetRecord(kitId);
    if (!kit)
      continue;
    for (int32_t effect : kit->m_Effect)
      PrecacheEffect(effect);
    for (int32_t effect : kit->m_SpecialEffect)
      PrecacheEffect(effect);
  }
}

void PlayEffectSound(const char* data, const C3Vector& position) {
  if (!data || !*data)
    return;
  // The text is read as a decimal sound id, not as a name: "123" plays sound 123.
  SoundInterfacePlaySound((int32_t)YStrToUInt(data), &position, -1, 1.0f);
}

void PlayEffectCameraShake(const char* data, const C3Vector& position) {
  const SpellEffectCameraShakesRec* row = g_spellEffectCameraShakesDB.GetRecord(YStrToInt(data ? data : ""));
  if (!row)
    return;
  CGWorldFrame* worldFrame = CGWorldFrame::GetWorldFrame();
  if (!YASSERTTEXT(worldFrame, "worldFrame") || !YASSERTTEXT(worldFrame->m_camera, "m_camera"))
    return;
  CGCamera* camera = CGWorldFrame::GetActiveCamera();
  if (!YASSERTTEXT(camera, "camera"))
    return;
  // One row can list several shakes, and each is applied at the same position.
  for (int32_t shake : row->m_CameraShake)
    WorldFrameHooks().CameraAddCameraShakeAt(camera, (uint32_t)shake, position);
}

uint32_t UnitEffectNodeCount(uint64_t guid) {
  const UNITONESHOTEFFECTDESC* record = FindRecord(guid);
  // Zero stands both for a GUID without a record and for a record whose nodes have all ended.
  return record ? (uint32_t)record->nodes.size() : 0;
}

uint32_t UnitEffectStandaloneCount() { return (uint32_t)State().standalone.size(); }

// The due time means something only if the returned id is not zero, since the handler clears the
// id but leaves the old due time in place.
uint32_t UnitEffectPurgeTimer(uint32_t* due) {
  if (due)
    *due = State().purgeDue;
  return State().purgeTimer;
}
