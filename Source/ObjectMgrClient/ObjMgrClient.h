// ObjMgrClient: the client's mirror of the server objects near the player. One manager per game
// connection finds objects by GUID, keeps objects that left range for reuse, keeps the visible
// list, knows the active player, and calls mirror handlers when watched update fields change.
// Every operation works on the current manager (ClntObjMgrSetCurrent; the network dispatcher
// makes a connection's manager current around each of its messages). Main thread only.
//
// The server's messages 169 (update), 487 (compressed update) and 170 (destroy) fill it. A fault
// in one of them is reported as one "OBJUPDATEERROR|<message>|<block>|<reason>" system message
// and the handler answers 0; what was applied before the fault stays.
#pragma once

#include <cstdint>

class CDataStore;
class CGObject_C;
class NetClient;
struct C_OBJECTHASH;
struct ClntObjMgr;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t SMSG_UPDATE_OBJECT            = 169;
constexpr uint32_t SMSG_DESTROY_OBJECT           = 170;
constexpr uint32_t SMSG_COMPRESSED_UPDATE_OBJECT = 487;
constexpr uint32_t OBJMGR_FREE_ENTRIES           = 64;       // on the free list after initialisation
constexpr uint32_t OBJMGR_MAX_INFLATED           = 4u << 20; // largest inflated body of message 487
constexpr uint32_t OBJMGR_HASH_PER_BLOCK         = 512;
// Objects (active and kept) one manager holds at most: a create past it takes the place of the
// oldest kept object, or is refused when none is kept. The setting Network\ObjMgrMaxObjects
// (read when the manager is created), else this.
constexpr uint32_t OBJMGR_MAX_OBJECTS            = 100000;
constexpr char     OBJMGR_SETTING_MAXOBJECTS[]   = "ObjMgrMaxObjects";

// (byte offset relative to its section, byte count, GUID, old bytes, parameter) -> ignored.
typedef int (*MIRRORHANDLER)(uint32_t offset, uint32_t count, uint64_t guid, const void* oldBytes, uintptr_t param);
// (parameter, GUID) -> 0 stops the enumeration.
typedef int (*OBJENUMPROC)(void* param, uint64_t guid);

// ---- shared state --------------------------------------------------------------------------------
// Once per run the object heaps and type-wide handler lists; every call the descriptor tables,
// the console command ObjUsage and the net client's hooks that make a connection's manager current.
void        ClntObjMgrInitializeShared ();
void        ClntObjMgrDestroyShared    ();
// What the game interface asks of the objects (GameUIHooks.h); ClntObjMgrInitializeShared calls it.
void        ClntObjMgrInstallGameUIHooks();
// Heap ids of the classes (type id 1-7) and of the hash entries.
uint32_t    ClntObjMgrHeapId           (uint32_t typeId);
uint32_t    ClntObjMgrHashHeapId       ();

// ---- manager life --------------------------------------------------------------------------------
ClntObjMgr* ClntObjMgrCreate           (uint32_t mode, uint32_t userValue);
void        ClntObjMgrInitialize       ();
void        ClntObjMgrShutdown         ();
void        ClntObjMgrDestroy          (ClntObjMgr* mgr);
// The previous current connection.
NetClient*  ClntObjMgrSetCurrent       (ClntObjMgr* mgr);
ClntObjMgr* ClntObjMgrGetCurrent       ();
NetClient*  ClntObjMgrSetConnection    (NetClient* connection);
NetClient*  ClntObjMgrGetConnection    ();

uint64_t    ClntObjMgrGetActivePlayer  ();
// Changes whenever what a GUID looks up to can change (an entry joins or leaves a table, an
// object is made, destroyed, disabled or re-enabled): what a lookup found stays valid while
// this and the current manager stay the same.
uint64_t    ClntObjMgrGetTableGeneration();
void        ClntObjMgrSetActivePlayer  (uint64_t guid);
uint32_t    ClntObjMgrGetMapID         ();
void        ClntObjMgrSetMapID         (uint32_t mapId);
uint32_t    ClntObjMgrGetMode          ();
uint32_t    ClntObjMgrGetUserValue     ();
void*       ClntObjMgrGetMovementGlobals();
void        ClntObjMgrSetMovementGlobals(void* globals);
int         ClntObjMgrIsRecordValid    (int write);

// ---- lookups and lifetimes -----------------------------------------------------------------------
// The lookup of all game code (active objects only). During the first pass of an update only
// the block's own GUID may be looked up: another is reported (fatal while lookups are strict).
CGObject_C* ClntObjMgrObjectPtr        (const char* file, int line, uint64_t guid);
CGObject_C* ClntObjMgrGetObjectPtr     (uint64_t guid);
// The same lookup with the type mask and field block that the object's entry holds beside it
// (0 and null when there is no object), for walks that read many objects: their records are then
// touched only where the caller reads them.
CGObject_C* ClntObjMgrGetObjectPtrFields(uint64_t guid, uint32_t* typeMask, const uint32_t** fields);
C_OBJECTHASH* ClntObjMgrFindHashEntry  (uint64_t guid);
C_OBJECTHASH* ClntObjMgrReactivate     (uint64_t guid);
void        ClntObjMgrRememberObject   (uint64_t guid);
void        ClntObjMgrForgetObject     (int disable, uint64_t guid);
void        ClntObjMgrDestroyObject    (uint64_t guid);
// Whether an illegal first-pass lookup is fatal (tests) or reported once per message.
void        ClntObjMgrSetStrictLookups (int strict);

// ---- visible list --------------------------------------------------------------------------------
void        ClntObjMgrHideObject       (uint64_t guid);
void        ClntObjMgrShowObject       (uint64_t guid);
int         ClntObjMgrEnumVisibleObjects(OBJENUMPROC callback, void* param);

// ---- mirror handlers -----------------------------------------------------------------------------
void        ClntObjMgrAddMirrorHandler (uint32_t offset, uint32_t count, uint64_t guid, MIRRORHANDLER handler,
                                        uintptr_t param, uint32_t order);
void        ClntObjMgrRemoveMirrorHandler(uint32_t offset, MIRRORHANDLER handler, uint64_t guid, uintptr_t param);
void        ClntObjMgrAddTypeMirrorHandler(uint32_t typeMask, uint32_t offset, uint32_t count, MIRRORHANDLER handler,
                                        uintptr_t param, uint32_t order);
void        ClntObjMgrRemoveTypeMirrorHandler(uint32_t typeMask, uint32_t offset, MIRRORHANDLER handler);
void        ClntObjMgrReplayHandlerRequests();

// ---- update messages -----------------------------------------------------------------------------
int         ClntObjMgrHandleUpdateObject(uint32_t time, CDataStore* msg);
int         ClntObjMgrHandleCompressedUpdate(uint32_t time, CDataStore* msg);
int         ClntObjMgrHandleDestroyObject(CDataStore* msg);

// ---- counts --------------------------------------------------------------------------------------
struct OBJMGRUSAGE {
  uint32_t          active;
  uint32_t          visible;
  uint32_t          kept;
  uint32_t          free;
};
OBJMGRUSAGE ClntObjMgrGetUsage         ();
void        ClntObjMgrPrintUsage       ();
// Faults of update messages reported since the run began, and the last one's text.
uint32_t    ClntObjMgrUpdateErrorCount ();
const char* ClntObjMgrLastUpdateError  ();
