// What the game interface asks of the objects, the units and players, the items, the spells and
// the world frame, answered for it; installed with the object manager's shared state.
#include "ObjectMgrClient/ObjMgrClient.h"

#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Frame/SimpleFrameRegistry.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrameHooks.h"

using NQuillan::C3Vector;

namespace {

// Tested against CGObject_C's own m_flags in CombatMode, so reading it needs no cast to the player
// class.
constexpr uint32_t PLAYER_IN_COMBAT_MODE = 0x400;   // client object flag
constexpr uint32_t ALL_CONTROL_BITS      = 0xFFFFFFFFu;

// GUID 0 stands for no object and is answered with null before the manager is asked.
CGObject_C* ObjectPtr(uint64_t guid) { return guid ? ClntObjMgrGetObjectPtr(guid) : nullptr; }
// The static_cast checks nothing at run time, so IsA must come first. Null and objects of another
// type both give null, and the helpers below turn that into their default answers.
CGUnit_C*   Unit(CGObject_C* object) { return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr; }
CGItem_C*   Item(CGObject_C* object) { return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr; }
CGPlayer_C* Player(CGObject_C* object) {
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// Passes the position out as plain floats; xyz must have room for three and object must not be
// null.
void Position(CGObject_C* object, float xyz[3]) {
  C3Vector p;
  object->GetPosition(&p);
  xyz[0] = p.x;
  xyz[1] = p.y;
  xyz[2] = p.z;
}

void Highlight(CGObject_C* object, uint32_t type, int on) {
  if (on)
    object->SetHighlight(type);
  else
    object->ClearHighlight(type);
}

// offset and count are in bytes of the object's field block, and their sum may not pass its end.
// Offset 96 with count 8 watches fields 24 and 25. A GUID with no entry is ignored. Called from
// inside a mirror handler, the request is queued and carried out once the handlers of the current
// field have run.
void AddMirror(uint32_t offset, uint32_t count, uint64_t guid, GAMEUIMIRRORPROC proc) {
  ClntObjMgrAddMirrorHandler(offset, count, guid, proc, 0, 0);
}
// Must name the same proc and GUID as the addition; param is 0 on both sides, so a watch added
// with a nonzero param is not found here. The offset is compared by field, so 96 and 98 both match
// field 24. One call drops one registration, so duplicates need a removal each.
void RemoveMirror(uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid) {
  ClntObjMgrRemoveMirrorHandler(offset, proc, guid, 0);
}
// The param comes back to proc on a call and is also part of the registration's identity: one proc
// can watch the same field several times with different params. The final 0 is the order, which
// puts it behind handlers registered with order 1.
void AddWatchParam(uint32_t offset, uint32_t count, uint64_t guid, GAMEUIMIRRORPROC proc, uintptr_t param) {
  ClntObjMgrAddMirrorHandler(offset, count, guid, proc, param, 0);
}
// Takes the param given at the addition; with another value the registration stays and proc goes
// on being called.
void RemoveWatchParam(uint32_t offset, GAMEUIMIRRORPROC proc, uint64_t guid, uintptr_t param) {
  ClntObjMgrRemoveMirrorHandler(offset, proc, guid, param);
}
// Both outputs are written on either path, so a caller may pass uninitialised variables. Null or a
// non-unit reads as 0 of 0, which a caller computing a percentage must not divide by.
void UnitHealth(CGObject_C* o, int32_t* health, int32_t* maxHealth) {
  CGUnit_C* u = Unit(o);
  *health     = u ? u->GetHealth() : 0;
  *maxHealth  = u ? (int32_t)u->UnitWord(UF_MAXHEALTH) : 0;
}

// Defaults to 1, unlike the queries below: something that is no unit counts as dead.
int      UnitIsDead(CGObject_C* o) { CGUnit_C* u = Unit(o); return u ? u->IsDead() : 1; }
// The 0 for a non-unit looks the same as a unit with no flags set; callers that must tell them
// apart check the type mask first.
uint32_t UnitFlags(CGObject_C* o)  { CGUnit_C* u = Unit(o); return u ? u->GetUnitFlags() : 0; }
uint32_t UnitBytes1(CGObject_C* o) { CGUnit_C* u = Unit(o); return u ? u->UnitWord(UF_BYTES_1) : 0; }
uint64_t UnitCharm(CGObject_C* o)  { CGUnit_C* u = Unit(o); return u ? u->UnitGUID(UF_CHARM) : 0; }
uint64_t UnitSummon(CGObject_C* o) { CGUnit_C* u = Unit(o); return u ? u->UnitGUID(UF_SUMMON) : 0; }
int UnitCanAttack(CGObject_C* a, CGObject_C* b) { return Unit(a) && Unit(b) && CGUnit_C::CanAttack(Unit(a), Unit(b)); }
// The answer is 3 unless both objects are units; the order of a and b is passed on unchanged.
int UnitReaction(CGObject_C* a, CGObject_C* b) {
  return Unit(a) && Unit(b) ? CGUnit_C::GetReaction(Unit(a), Unit(b)) : 3;
}
void AddWatch(CGObject_C* o)     { if (CGUnit_C* u = Unit(o)) u->AddEventWatch(); }
void ReleaseWatch(CGObject_C* o) { if (CGUnit_C* u = Unit(o)) u->ReleaseEventWatch(); }
void NPCSound(CGObject_C* o, uint32_t kind) { if (CGUnit_C* u = Unit(o)) u->PlayNPCSound(kind, 0); }
void LookAt(CGObject_C* o, uint64_t guid)   { if (CGUnit_C* u = Unit(o)) u->SetTargetGUID(guid); }
void Nameplates(int on) { CGUnit_C::EnableNameplates(on != 0); }

// The type is tested before the cast, so other objects are ignored, but the object itself must not
// be null.
void GameObjectInteract(CGObject_C* object, int start) {
  if (!object->IsA(TYPE_GAMEOBJECT))
    return;
  CGGameObject_C* go = static_cast<CGGameObject_C*>(object);
  if (start)
    go->OnInteractStart();
  else
    go->OnInteractEnd();
}

int      CombatMode(CGObject_C* o) { return o && (o->m_flags & PLAYER_IN_COMBAT_MODE) != 0; }
uint32_t MapID(CGObject_C* o)      { CGPlayer_C* p = Player(o); return p ? p->GetMapID() : 0; }
// Reads the player's own m_bag, while the container queries below go through GetBag and accept
// whatever object returns one.
uint32_t InventoryCount(CGObject_C* o) { CGPlayer_C* p = Player(o); return p ? p->m_bag.SlotCount() : 0; }
uint32_t GuildId(CGObject_C* o) { CGPlayer_C* p = Player(o); return p ? p->PlayerWord(PF_GUILDID) : 0; }
uint64_t InventoryGUID(CGObject_C* o, uint32_t slot) { CGPlayer_C* p = Player(o); return p ? p->SlotGUID(slot) : 0; }
// An object without a bag has 0 slots. Unlike the player queries above, this one needs a non-null
// object.
uint32_t ContainerSlotCount(CGObject_C* o) { CGBag* b = o->GetBag(); return b ? b->SlotCount() : 0; }
uint64_t ContainerSlotGUID(CGObject_C* o, uint32_t slot) { CGBag* b = o->GetBag(); return b ? b->SlotGUID(slot) : 0; }
int      DropCursorItem(const float xyz[3]) { return CGPlayer_C::DropCursorItem(C3Vector(xyz[0], xyz[1], xyz[2])); }

// Changes ITEM_LOCKED alone and keeps the other item flags; locking twice is the same as locking
// once.
void ItemSetLocked(CGObject_C* o, int locked) {
  if (CGItem_C* item = Item(o))
    item->m_itemFlags = locked ? item->m_itemFlags | ITEM_LOCKED : item->m_itemFlags & ~ITEM_LOCKED;
}
int      ItemHasUseSpell(CGObject_C* o) { CGItem_C* i = Item(o); return i && i->HasUseSpell(); }
uint64_t ItemOwner(CGObject_C* o)       { CGItem_C* i = Item(o); return i ? i->GetOwner() : 0; }
// Null when the object is no item or its stats are not at hand, so callers must test the result
// before using it as a string.
const char* ItemName(CGObject_C* o) {
  CGItem_C*    item  = Item(o);
  ItemStats_C* stats = item ? item->GetItemStats() : nullptr;
  return stats ? stats->GetName() : nullptr;
}

// The frame the interface files make counts until the world frame is built.
int  WorldFrameExists() { return CGWorldFrame::GetWorldFrame() || SimpleFrameRegistry_GetFrame("WorldFrame", 0); }
void ClearControlBits() { WorldFrameHooks().InputClearControlBit(ALL_CONTROL_BITS); }
// SpellHooks() is asked at the time of the call, here and in the wrappers below, so spell hooks
// installed after this table are still reached.
int  SpellTargetLocation(const float xyz[3]) { return SpellHooks().TargetLocation(C3Vector(xyz[0], xyz[1], xyz[2])); }
void SpellCancel(int notify, int sendCancel, uint32_t reason) { SpellHooks().CancelSpell(notify, sendCancel, reason); }
int  SpellIsTargeting() { return SpellHooks().IsTargeting(); }
void SpellCancelTargeting() { SpellHooks().CancelTargeting(); }
int  SpellModelRotatable() { return SpellHooks().IsModelRotatable(); }
void SpellRotateModel() { SpellHooks().RotateModel(); }
void SpellTargetObject(CGObject_C* object) { SpellHooks().TargetObject(object); }

// Does nothing without an active player.
void PlayerEndLoot(int release) {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return;
  // Cleared whatever release says; release decides only whether the flag below is raised as well.
  player->m_pendingLootGUID = 0;
  if (release)
    player->m_flags |= PLAYERFLAG_LOOT_RELEASED;
}

}  // namespace

void ClntObjMgrInstallGameUIHooks() {
  // Starts with all members null, so a hook added to the struct but not assigned below stays null
  // instead of holding garbage.
  GAMEUIHOOKS hooks = {};
  hooks.ActivePlayer           = ClntObjMgrGetActivePlayer;
  hooks.ObjectPtr              = ObjectPtr;
  // The short lambdas capture nothing and so convert to plain function pointers. Those that use o
  // directly need a non-null object; the named helpers built on Unit, Item or Player accept null.
  hooks.ObjectGUID             = [](CGObject_C* o) { return o->GetGUID(); };
  hooks.ObjectTypeMask         = [](CGObject_C* o) { return o->GetTypeMask(); };
  hooks.ObjectPosition         = Position;
  hooks.ObjectHighlight        = Highlight;
  hooks.ObjectSelectionChanged = [](CGObject_C* o) { o->OnSelectionChanged(); };
  hooks.ObjectHasModel         = [](CGObject_C* o) { return o->m_model ? 1 : 0; };
  hooks.ObjectIsDisabled       = [](CGObject_C* o) { return o->IsDisabled() ? 1 : 0; };
  hooks.ObjectCanClickTarget   = [](CGObject_C* o) { return o->TargetsOnClick(); };
  hooks.ObjectClick            = [](CGObject_C* o) { o->OnLeftClick(); };
  hooks.ObjectInteract         = [](CGObject_C* o) { o->OnRightClick(); };
  hooks.ObjectTooltipAnchor    = [](CGObject_C* o) { return o->UsesFloatingTooltip(); };
  hooks.EnumVisibleObjects     = ClntObjMgrEnumVisibleObjects;
  hooks.AddMirrorHandler       = AddMirror;
  hooks.RemoveMirrorHandler    = RemoveMirror;
  hooks.AddMirrorWatch         = AddWatchParam;
  hooks.RemoveMirrorWatch      = RemoveWatchParam;
  hooks.UnitIsDead             = UnitIsDead;
  hooks.UnitFlags              = UnitFlags;
  hooks.UnitBytes1             = UnitBytes1;
  hooks.UnitCharm              = UnitCharm;
  hooks.UnitSummon             = UnitSummon;
  hooks.UnitCanAttack          = UnitCanAttack;
  hooks.UnitReaction           = UnitReaction;
  hooks.UnitHealth             = UnitHealth;
  hooks.UnitAddEventWatch      = AddWatch;
  hooks.UnitReleaseEventWatch  = ReleaseWatch;
  hooks.UnitPlayNPCSound       = NPCSound;
  hooks.UnitSetTargetGUID      = LookAt;
  hooks.EnableNameplates       = Nameplates;
  hooks.ReleasePlatePool       = CGUnit_C::ReleaseNameplatePool;
  hooks.GameObjectInteract     = GameObjectInteract;
  hooks.FieldBase              = CGPlayer_C::GetFieldBase;
  hooks.PlayerCombatMode       = CombatMode;
  hooks.PlayerSetCombatMode    = CGPlayer_C::SetCombatMode;
  hooks.PlayerMapID            = MapID;
  hooks.PlayerInventoryCount   = InventoryCount;
  hooks.PlayerGuildId          = GuildId;
  hooks.PlayerInventoryGUID    = InventoryGUID;
  hooks.PlayerHasPendingItem   = CGPlayer_C::HasPendingItem;
  hooks.PlayerCancelPendingItem = CGPlayer_C::ClearPendingItem;
  hooks.PlayerDropCursorItem   = DropCursorItem;
  hooks.ItemSetLocked          = ItemSetLocked;
  hooks.ItemHasUseSpell        = ItemHasUseSpell;
  hooks.ItemOwner              = ItemOwner;
  hooks.ItemName               = ItemName;
  // Wrapped in a lambda so that WorldFrameHooks() is looked up at each call rather than once at
  // installation.
  hooks.SetCameraTarget        = [](CGObject_C* o) { WorldFrameHooks().SetCameraTarget(o); };
  hooks.WorldFrameExists       = WorldFrameExists;
  hooks.ClearControlBits       = ClearControlBits;
  hooks.SpellCancel            = SpellCancel;
  hooks.SpellIsTargeting       = SpellIsTargeting;
  hooks.SpellTargetObject      = SpellTargetObject;
  hooks.SpellTargetLocation    = SpellTargetLocation;
  hooks.SpellCancelTargeting   = SpellCancelTargeting;
  hooks.SpellModelRotatable    = SpellModelRotatable;
  hooks.SpellRotateModel       = SpellRotateModel;
  hooks.ContainerSlotCount     = ContainerSlotCount;
  hooks.ContainerSlotGUID      = ContainerSlotGUID;
  hooks.ObjectName             = [](CGObject_C* o) { return o->GetName(); };
  // Goes through Unit, so null or an object that is no unit is skipped.
  hooks.UnitRefreshName        = [](CGObject_C* o) { if (CGUnit_C* u = Unit(o)) u->UpdateNameText(); };
  hooks.ItemInventoryIcon      = ItemGetInventoryIcon;
  hooks.PlayerEndLoot          = PlayerEndLoot;
  // Handed over last, in one call, so the interface gets the table with its assignments complete.
  GameUISetHooks(&hooks);
}
