// The manager's life, its tables and lists, lookups and the lifetimes of objects.
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/MovementHooks.h"
#include "ObjectMgrClient/ObjMgrClientInt.h"
#include "ObjectMgrClient/ObjMgrClasses.h"

#include "Base/Activity.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectAlloc/ObjectAlloc.h"
#include "Services/SysMessage.h"
#include "Os/OsNet.h"
#include "YErr.h"
#include "YReg.h"

#include <cinttypes>
#include <new>

// The manager that nearly every function here works on; null when none is current, which most of
// them answer with 0, null or no action.
ClntObjMgr* s_curMgr;
// Starts at 1 and only rises, so a cached value of 0 can stand for "nothing looked up yet".
uint64_t    s_objTableGeneration = 1;

namespace {

constexpr char     OBJUSAGE[]              = "ObjUsage";
constexpr uint32_t ACTIVITY_OBJECTS        = 11;
constexpr uint32_t USAGE_COLOR             = 7;

struct HEAPDEF {
  const char*       name;
  uint32_t          perBlock;
};
// Indexed by type id. Id 0 has no name and no block size because the heap loop in
// ClntObjMgrInitializeShared starts at 1.
const HEAPDEF s_heapDefs[NUM_CLIENT_OBJECT_TYPES] = {
  {nullptr, 0},  {"CGItem_C", 256},         {"CGContainer_C", 32},    {"CGUnit_C", 64},
  {"CGPlayer_C", 64}, {"CGGameObject_C", 64}, {"CGDynamicObject_C", 32}, {"CGCorpse_C", 32},
};

bool     s_heapsMade;
uint32_t s_heapIds[NUM_CLIENT_OBJECT_TYPES];
uint32_t s_hashHeap;
int      s_strictLookups;

// The net client makes a connection's manager current around its events.
const NETCLIENTOBJMGRHOOKS s_netHooks = {ClntObjMgrGetCurrent, ClntObjMgrSetCurrent};

const char* const s_forgetTexts[NUM_CLIENT_OBJECT_TYPES] = {
  "Forgetting object", "Forgetting item", "Forgetting container", "Forgetting unit", "Forgetting player",
  "Forgetting game object", "Forgetting dynamic object", "Forgetting corpse"};
const char* const s_rememberTexts[NUM_CLIENT_OBJECT_TYPES] = {
  "Remembering object", "Remembering item", "Remembering container", "Remembering unit", "Remembering player",
  "Remembering game object", "Remembering dynamic object", "Remembering corpse"};

int ObjUsage(const char*, const char*) {
  ClntObjMgrPrintUsage();
  return 1;
}

// The message of an object's kind (by the class's own mask; none for another).
void KindMessage(const char* const texts[], const C_OBJECTHASH* entry) {
  for (uint32_t id = 0; id < NUM_CLIENT_OBJECT_TYPES; ++id)
    if (ClntObjMgrTypeMaskOf(id) == entry->m_typeMask)
      SysMessageAdd(texts[id], SYSMSG_INFO, SYSMSG_OBJECTS);
}

// Builds an entry in a record of the hash heap, in no table or list yet. The handle is stored in
// the entry itself, since FreeEntry has nothing else to find the record by. Null when the heap
// gives no record.
C_OBJECTHASH* NewEntry() {
  uint32_t handle = 0;
  if (!ObjectAllocNew(s_hashHeap, &handle))
    return nullptr;
  void*         memory = ObjectAllocPtr(handle);
  C_OBJECTHASH* entry  = new (memory) C_OBJECTHASH;
  entry->m_ownHandle    = handle;
  entry->m_objHandle    = 0;
  entry->m_object       = nullptr;
  entry->m_fields       = nullptr;
  entry->m_typeId       = 0;
  entry->m_typeMask     = 0;
  entry->m_handlerCount = 0;
  return entry;
}

void FreeEntry(C_OBJECTHASH* entry) {
  // Read before the destructor runs, because the entry's members may not be used after it.
  uint32_t handle = entry->m_ownHandle;
  entry->~C_OBJECTHASH();
  ObjectAllocFree(handle);
}

// The list and its count change together here and in TakeFree; linking to m_free directly would
// make the usage figures wrong.
void AddToFree(ClntObjMgr* mgr, C_OBJECTHASH* entry) {
  mgr->m_free.Link(entry);
  ++mgr->m_freeCount;
}

C_OBJECTHASH* TakeFree(ClntObjMgr* mgr) {
  C_OBJECTHASH* entry = mgr->m_free.Head();
  if (entry) {
    mgr->m_free.Unlink(entry);
    --mgr->m_freeCount;
  }
  return entry;
}

void AddVisible(ClntObjMgr* mgr, C_OBJECTHASH* entry) {
  mgr->m_visible.Link(entry);
  ++mgr->m_visibleCount;
}

bool IsVisible(const C_OBJECTHASH* entry) {
  // An active entry's list link is only ever in the visible list.
  return entry->m_listLink.IsLinked();
}

// An entry already hidden is left alone, so hiding twice does not lower the count twice.
void RemoveVisible(ClntObjMgr* mgr, C_OBJECTHASH* entry) {
  if (!IsVisible(entry))
    return;
  mgr->m_visible.Unlink(entry);
  --mgr->m_visibleCount;
}

// Takes a kept entry out of the kept table and the kept-order list.
void UnkeepEntry(ClntObjMgr* mgr, C_OBJECTHASH* entry) {
  // Both must go together: an entry left in the order list could be picked by ObjMgrGetEntry as
  // the oldest kept one although it is active again or freed.
  mgr->m_kept.Remove(entry);
  mgr->m_keptOrder.Unlink(entry);
}

// Forgetting, destroying and shutting down release handlers, so none of them may run from inside a
// mirror handler call.
void AssertNotInHandlers(ClntObjMgr* mgr) {
  YPARAMCHECK(!mgr->m_callingMirrorHandlers, "!s_curMgr->m_callingMirrorHandlers");
}

}  // namespace

// ---- CObjMgrHash -------------------------------------------------------------------------------------
void CObjMgrHash::Insert(C_OBJECTHASH* entry, uint64_t guid) {
  // Every object pointer is a lookup: the slots double once the entries outnumber them, so a
  // chain holds about one entry (the table's own rule lets chains grow to several).
  if (m_slotMask >= 0 && m_count > (uint32_t)m_slotMask && m_slotMask < OBJMGR_HASH_MAXSLOTS - 1)
    SetSlotCount(2 * ((uint32_t)m_slotMask + 1));
  // New asks AllocNode for a node, and m_pending is how the existing entry reaches it. The hash is
  // the low 32 bits of the GUID, while the key holds all 64, so GUIDs that share the low half stay
  // distinct. As for the growth above: with 512 slots the mask is 511, so the insert that finds
  // 512 entries doubles the table to 1024 first.
  m_pending = entry;
  New((uint32_t)guid, CHashKeyGUID(guid));
  m_pending = nullptr;
  ++m_count;
  ++s_objTableGeneration;
}

// Takes the entry out of the table without freeing it; the caller still owns it and moves it
// elsewhere. An entry in no slot is ignored, which keeps m_count right.
void CObjMgrHash::Remove(C_OBJECTHASH* entry) {
  if (!entry->m_slotLink.IsLinked())
    return;
  Unlink(entry);
  --m_count;
  ++s_objTableGeneration;
}

// Links the entry that Insert left in m_pending instead of allocating one, so entries may join the
// table only through Insert.
C_OBJECTHASH* CObjMgrHash::AllocNode(TYExplicitList<C_OBJECTHASH>* slotlist, uint32_t, uint32_t) {
  slotlist->Link(m_pending, STPL_LINK_AFTER, nullptr);
  return m_pending;
}

// ---- shared state --------------------------------------------------------------------------------------
void ClntObjMgrInitializeShared() {
  // ClntObjMgrDestroyShared leaves the heaps and this flag alone, so a later call keeps the same
  // heap ids and only repeats the registrations below.
  if (!s_heapsMade) {
    for (uint32_t id = 1; id < NUM_CLIENT_OBJECT_TYPES; ++id)
      s_heapIds[id] = ObjectAllocCreateHeap(ObjMgrRecordBytes(id), s_heapDefs[id].perBlock, s_heapDefs[id].name);
    // Whole cache lines: the heap then starts each entry on a line, and a lookup's fields (hash,
    // slot link, key, object: the first 64 bytes) are one line rather than two.
    s_hashHeap  = ObjectAllocCreateHeap(ObjMgrRoundUpLine(sizeof(C_OBJECTHASH)), OBJMGR_HASH_PER_BLOCK, "C_OBJECTHASH");
    s_heapsMade = true;
  }
  UpdateFieldsBuildDescriptors();
  ConsoleCommandRegister(OBJUSAGE, ObjUsage, CATEGORY_GAME, nullptr);
  NetClientSetObjMgrHooks(&s_netHooks);
  MovementInstallHooks();
  ClntObjMgrInstallGameUIHooks();
}

void ClntObjMgrDestroyShared() {
  NetClientSetObjMgrHooks(nullptr);
  MovementSetHooks(nullptr);
  ConsoleCommandUnregister(OBJUSAGE);
}

uint32_t ClntObjMgrHeapId(uint32_t typeId) { return typeId < NUM_CLIENT_OBJECT_TYPES ? s_heapIds[typeId] : 0; }
uint32_t ClntObjMgrHashHeapId() { return s_hashHeap; }

// ---- manager life --------------------------------------------------------------------------------------
ClntObjMgr* ClntObjMgrCreate(uint32_t mode, uint32_t userValue) {
  ClntObjMgr* mgr  = new ClntObjMgr;
  mgr->m_mode      = mode;
  mgr->m_userValue = userValue;
  uint32_t limit   = 0;
  if (YRegLoadValue(OSNET_SETTING_KEY, OBJMGR_SETTING_MAXOBJECTS, 0, &limit) && limit)
    mgr->m_objectLimit = limit;
  return mgr;
}

void ClntObjMgrInitialize() {
  ClntObjMgr* mgr = s_curMgr;
  YASSERT(mgr);
  if (!mgr)
    return;
  // Stocks the free list so that the first objects need no new entries. An entry that cannot be
  // made is skipped, leaving the list shorter.
  for (uint32_t i = 0; i < OBJMGR_FREE_ENTRIES; ++i)
    if (C_OBJECTHASH* entry = NewEntry())
      AddToFree(mgr, entry);
  ObjMgrInstallHandlers(mgr, true);
}

void ClntObjMgrShutdown() {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return;
  AssertNotInHandlers(mgr);
  // Forgetting moves the head entry from the active to the kept table, so this loop ends and the
  // next one finds every object in one place. Running them the other way round would leave the
  // forgotten objects behind.
  while (C_OBJECTHASH* entry = mgr->m_active.Head())
    ClntObjMgrForgetObject(1, entry->GUID());
  while (C_OBJECTHASH* entry = mgr->m_kept.Head()) {
    UnkeepEntry(mgr, entry);
    // The object goes first, while its entry still holds the type id and handle needed to destroy
    // it; then the handlers, and last the entry itself, which returns to the heap and not to the
    // free list.
    ObjMgrDestroyEntryObject(entry);
    ObjMgrFreeEntryHandlers(entry);
    FreeEntry(entry);
  }
  while (C_OBJECTHASH* entry = TakeFree(mgr)) {
    ObjMgrFreeEntryHandlers(entry);
    FreeEntry(entry);
  }
  ObjMgrFreeTypeHandlers();
  ObjMgrInstallHandlers(mgr, false);
}

// Destroys no objects itself: ClntObjMgrShutdown does that beforehand, while the manager is still
// current.
void ClntObjMgrDestroy(ClntObjMgr* mgr) {
  if (!mgr)
    return;
  // ObjMgrFreeRequests takes no manager, so this one is made current for the call. The previous
  // manager is then restored, or null if it was this one, so that s_curMgr never points at the
  // deleted manager.
  ClntObjMgr* saved = s_curMgr;
  s_curMgr          = mgr;
  ObjMgrFreeRequests();
  s_curMgr = saved == mgr ? nullptr : saved;
  // Cleared only if the connection still names this manager; one that has since been given another
  // keeps it.
  if (mgr->m_connection && mgr->m_connection->GetObjMgr() == mgr)
    mgr->m_connection->SetObjMgr(nullptr);
  // The lists let go of their entries before the tables are destroyed, so no list is left linked
  // to an entry that is gone.
  mgr->m_reactivated.UnlinkAll();
  mgr->m_visible.UnlinkAll();
  mgr->m_keptOrder.UnlinkAll();
  mgr->m_free.UnlinkAll();
  mgr->m_active.Destroy();
  ++s_objTableGeneration;
  mgr->m_kept.Destroy();
  delete mgr;
}

// Returns the connection of the previous manager, not the manager. To switch back later, save
// ClntObjMgrGetCurrent before the call.
NetClient* ClntObjMgrSetCurrent(ClntObjMgr* mgr) {
  NetClient* previous = s_curMgr ? s_curMgr->m_connection : nullptr;
  s_curMgr            = mgr;
  return previous;
}

ClntObjMgr* ClntObjMgrGetCurrent() { return s_curMgr; }

// Sets only the manager's side of the pair; the connection's own manager pointer is not touched
// here.
NetClient* ClntObjMgrSetConnection(NetClient* connection) {
  NetClient* previous = s_curMgr ? s_curMgr->m_connection : nullptr;
  if (s_curMgr)
    s_curMgr->m_connection = connection;
  return previous;
}

NetClient* ClntObjMgrGetConnection() { return s_curMgr ? s_curMgr->m_connection : nullptr; }

uint64_t ClntObjMgrGetActivePlayer() { return s_curMgr ? s_curMgr->m_activePlayer : 0; }
uint64_t ClntObjMgrGetTableGeneration() { return s_objTableGeneration; }
void     ClntObjMgrSetActivePlayer(uint64_t guid) {
  if (s_curMgr)
    s_curMgr->m_activePlayer = guid;
}
uint32_t ClntObjMgrGetMapID() { return s_curMgr ? s_curMgr->m_mapId : 0; }
void     ClntObjMgrSetMapID(uint32_t mapId) {
  if (s_curMgr)
    s_curMgr->m_mapId = mapId;
}
uint32_t ClntObjMgrGetMode() { return s_curMgr ? s_curMgr->m_mode : 0; }
uint32_t ClntObjMgrGetUserValue() { return s_curMgr ? s_curMgr->m_userValue : 0; }
void*    ClntObjMgrGetMovementGlobals() { return s_curMgr ? s_curMgr->m_movementGlobals : nullptr; }
void     ClntObjMgrSetMovementGlobals(void* globals) {
  if (s_curMgr)
    s_curMgr->m_movementGlobals = globals;
}
// The record is ours and lives as long as it is current; there is nothing more to probe.
int ClntObjMgrIsRecordValid(int) { return s_curMgr != nullptr; }

// ---- lookups ---------------------------------------------------------------------------------------------
void ClntObjMgrSetStrictLookups(int strict) { s_strictLookups = strict; }

namespace {

// A lookup outside the current block while lookups are shut: fatal when strict, else reported once.
[[gnu::noinline, gnu::cold]] CGObject_C* IllegalLookup(ClntObjMgr* mgr, const char* file, int line) {
  // Strict mode records the caller's file and line, so the fatal error points at the lookup and
  // not at this function. Otherwise the caller gets null, as for an unknown object, and
  // m_illegalReported holds back further messages.
  if (s_strictLookups) {
    YErrSetFatalLocation(file, line);
    YErrFatal("Illegal client GUID derefence at %s:%d!", file ? file : "", line);
  }
  if (!mgr->m_illegalReported)
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "Illegal client GUID derefence at %s:%d!", file ? file : "",
                     line);
  mgr->m_illegalReported = true;
  return nullptr;
}

}  // namespace

// The refused lookup is out of line, so that the found one needs no stack frame.
CGObject_C* ClntObjMgrObjectPtr(const char* file, int line, uint64_t guid) {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return nullptr;
  // While lookups are shut, only the GUID of the block being read passes. The test comes before
  // the table is searched, so a foreign GUID is refused whether or not its object exists.
  if (!mgr->m_lookupsAllowed && guid != mgr->m_currentBlockGUID)
    return IllegalLookup(mgr, file, line);
  // Kept objects are not searched, so an object that was forgotten gives null although its
  // instance still exists. An entry without an object also gives null.
  C_OBJECTHASH* entry = mgr->m_active.Lookup(guid);
  return entry ? entry->m_object : nullptr;
}

// Unlike ClntObjMgrObjectPtr, this ignores whether lookups are shut and reports nothing. GUID 0
// gives null without a search.
CGObject_C* ClntObjMgrGetObjectPtr(uint64_t guid) {
  if (!s_curMgr || !guid)
    return nullptr;
  C_OBJECTHASH* entry = s_curMgr->m_active.Lookup(guid);
  return entry ? entry->m_object : nullptr;
}

CGObject_C* ClntObjMgrGetObjectPtrFields(uint64_t guid, uint32_t* typeMask, const uint32_t** fields) {
  *typeMask = 0;
  *fields   = nullptr;
  if (!s_curMgr || !guid)
    return nullptr;
  C_OBJECTHASH* entry = s_curMgr->m_active.Lookup(guid);
  // An entry can be in the table without an object; the mask and fields then stay 0 and null, so
  // the outputs always agree with the returned pointer.
  if (!entry || !entry->m_object)
    return nullptr;
  *typeMask = entry->m_typeMask;
  *fields   = entry->m_fields;
  return entry->m_object;
}

C_OBJECTHASH* ClntObjMgrFindHashEntry(uint64_t guid) { return s_curMgr ? s_curMgr->m_active.Lookup(guid) : nullptr; }

// Finds the entry in either table and leaves it active. One that is active already is returned
// unchanged, without being enabled again; null means the GUID is in neither table.
C_OBJECTHASH* ClntObjMgrReactivate(uint64_t guid) {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return nullptr;
  if (C_OBJECTHASH* entry = mgr->m_active.Lookup(guid))
    return entry;
  C_OBJECTHASH* entry = mgr->m_kept.Lookup(guid);
  if (!entry)
    return nullptr;
  // An entry has a single slot link, so it must leave the kept table before it can join the active
  // one.
  UnkeepEntry(mgr, entry);
  mgr->m_active.Insert(entry, guid);
  if (!entry->m_listLink.IsLinked()) {
    AddVisible(mgr, entry);
    // The generation moves on both sides of Reenable, so a result cached before the call and one
    // cached during it both go stale. m_enableChanges is above zero just while such a call runs.
    ++mgr->m_enableChanges, ++s_objTableGeneration;
    entry->m_object->Reenable();
    --mgr->m_enableChanges, ++s_objTableGeneration;
    // Remembers which entries came back; ClntObjMgrForgetObject takes an entry off this list again
    // if it leaves first.
    mgr->m_reactivated.Link(entry);
  }
  return entry;
}

void ClntObjMgrRememberObject(uint64_t guid) {
  ClntObjMgr* mgr = s_curMgr;
  // An object that is already active returns here, so the message appears only for one that really
  // comes back from the kept table.
  if (!mgr || mgr->m_active.Lookup(guid))
    return;
  if (C_OBJECTHASH* entry = ClntObjMgrReactivate(guid))
    KindMessage(s_rememberTexts, entry);
}

// Turns an active object into a kept one: its instance, fields and record survive, so
// ClntObjMgrReactivate can bring it back, but its own mirror handlers are freed. A GUID that is
// not active does nothing. The disable value is passed on to the object: 1 at shutdown, 0 when it
// is about to be destroyed.
void ClntObjMgrForgetObject(int disable, uint64_t guid) {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return;
  C_OBJECTHASH* entry = mgr->m_active.Lookup(guid);
  if (!entry)
    return;
  AssertNotInHandlers(mgr);
  KindMessage(s_forgetTexts, entry);
  // Disable runs while the entry is still in the active table, so the object can still be looked
  // up by its GUID during the call. The generation changes before and after, as in
  // ClntObjMgrReactivate.
  ++mgr->m_enableChanges, ++s_objTableGeneration;
  entry->m_object->Disable(disable);
  --mgr->m_enableChanges, ++s_objTableGeneration;
  ObjMgrFreeEntryHandlers(entry);
  mgr->m_active.Remove(entry);
  RemoveVisible(mgr, entry);
  // Without this, the reactivated list would still hold an entry that is now kept.
  if (entry->m_updateLink.IsLinked())
    mgr->m_reactivated.Unlink(entry);
  mgr->m_kept.Insert(entry, guid);
  mgr->m_keptOrder.Link(entry);
}

void ClntObjMgrDestroyObject(uint64_t guid) {
  ClntObjMgr* mgr = s_curMgr;
  if (!mgr)
    return;
  AssertNotInHandlers(mgr);
  ActivityPush(ACTIVITY_OBJECTS);
  // Forgetting first brings an active object into the kept table, so the lookup below serves both
  // active and already kept objects. An unknown GUID falls through both steps.
  ClntObjMgrForgetObject(0, guid);
  if (C_OBJECTHASH* entry = mgr->m_kept.Lookup(guid)) {
    UnkeepEntry(mgr, entry);
    ObjMgrDestroyEntryObject(entry);
    // The entry, now without an object, waits on the free list for the next create, while its
    // object's record has gone back to the class heap.
    AddToFree(mgr, entry);
  }
  ActivityPop(ACTIVITY_OBJECTS);
}

// ---- entries -------------------------------------------------------------------------------------------
namespace {

// Kept objects count too: with a limit of 100000, 60000 active and 40000 kept are at the limit.
bool AtObjectLimit(const ClntObjMgr* mgr) { return mgr->m_active.Count() + mgr->m_kept.Count() >= mgr->m_objectLimit; }

}  // namespace

// True only when no kept object could give up its entry either, the case in which ObjMgrGetEntry
// returns null for being full. Needs a current manager.
bool ObjMgrObjectLimitReached() { return AtObjectLimit(s_curMgr) && !s_curMgr->m_keptOrder.Head(); }

// At the object limit a new object takes the entry of the oldest kept one even when free
// entries wait: the count of objects never grows past the limit.
C_OBJECTHASH* ObjMgrGetEntry() {
  ClntObjMgr* mgr  = s_curMgr;
  bool        full = AtObjectLimit(mgr);
  // Below the limit the order is a free entry, then the oldest kept one, then a new one from the
  // heap. The entry handed out is in no table or list and has no object, so the caller must fill
  // and insert it.
  if (!full)
    if (C_OBJECTHASH* entry = TakeFree(mgr))
      return entry;
  // Reached with room to spare as well: once the free list is empty, the oldest kept object is
  // given up before the heap is asked for more.
  if (C_OBJECTHASH* entry = mgr->m_keptOrder.Head()) {
    UnkeepEntry(mgr, entry);
    ObjMgrDestroyEntryObject(entry);
    return entry;
  }
  if (full)
    return nullptr;
  SysMessageAdd("NOFREEOBJECTSALLOCATING", SYSMSG_WARNING, SYSMSG_OBJECTS);
  return NewEntry();
}

void ObjMgrDestroyEntryObject(C_OBJECTHASH* entry) {
  // An entry without an object returns here, so calling this twice destroys nothing twice.
  if (!entry->m_object)
    return;
  // The destructor must run before the record is freed, since the heap may hand it out again at
  // once. The entry itself survives with its pointers and handle cleared; the caller frees or
  // reuses it.
  ObjMgrDestructObject(entry->m_typeId, entry->m_object);
  ObjectAllocFree(entry->m_objHandle);
  ++s_objTableGeneration;
  entry->m_object   = nullptr;
  entry->m_fields   = nullptr;
  entry->m_objHandle = 0;
}

// ---- visible list ----------------------------------------------------------------------------------------
void ClntObjMgrHideObject(uint64_t guid) {
  if (C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid))
    RemoveVisible(s_curMgr, entry);
}

void ClntObjMgrShowObject(uint64_t guid) {
  C_OBJECTHASH* entry = ClntObjMgrFindHashEntry(guid);
  // The check prevents linking and counting an entry twice when the object is already shown.
  if (entry && !IsVisible(entry))
    AddVisible(s_curMgr, entry);
}

int ClntObjMgrEnumVisibleObjects(OBJENUMPROC callback, void* param) {
  if (!s_curMgr)
    return 1;
  OBJENTRYLIST& list = s_curMgr->m_visible;
  for (C_OBJECTHASH* entry = list.Head(); entry;) {
    // The next entry is fetched before the callback, which may hide or forget the object it is
    // given and so unlink its entry.
    C_OBJECTHASH* next = list.Next(entry);
    if (!callback(param, entry->GUID()))
      return 0;
    entry = next;
  }
  // 1 means the walk was not stopped, which includes an empty list and no current manager.
  return 1;
}

// ---- counts ------------------------------------------------------------------------------------------------
OBJMGRUSAGE ClntObjMgrGetUsage() {
  OBJMGRUSAGE usage{};
  // The values follow the member order of OBJMGRUSAGE. Visible objects are part of the active
  // count, so adding all four would count them twice. Without a manager all stay 0.
  if (ClntObjMgr* mgr = s_curMgr)
    usage = {mgr->m_active.Count(), mgr->m_visibleCount, mgr->m_kept.Count(), mgr->m_freeCount};
  return usage;
}

void ClntObjMgrPrintUsage() {
  OBJMGRUSAGE usage = ClntObjMgrGetUsage();
  ConsolePrintf("Object manager list status:", USAGE_COLOR);
  ConsolePrintf("    Active objects:              %u objects (%u visible)", USAGE_COLOR, usage.active, usage.visible);
  ConsolePrintf("    Objects waiting to be freed: %u objects", USAGE_COLOR, usage.kept);
  ConsolePrintf("    Free objects:                %u objects", USAGE_COLOR, usage.free);
}
