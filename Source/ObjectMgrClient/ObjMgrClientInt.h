// Internals shared by the object manager's files.
#pragma once

#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"

#include "stpl.h"

#include <cstdint>
#include <vector>

class CGObject_C;

// ---- CMirrorHandler: one registration ------------------------------------------------------------
struct CMirrorHandler {
  TYLink<CMirrorHandler> m_fieldLink;   // per-object list of its entry, or a type-wide list
  MIRRORHANDLER     m_handler;
  uintptr_t         m_param;
  uint64_t          m_guid;             // 0 for a type-wide handler
  uint32_t          m_typeMask;         // type-wide handlers: the mask registered with
  uint32_t          m_offset;           // per-object: in the block; type-wide: in the own section
  uint32_t          m_field;            // field the watched bytes start in (per-object: of the block)
  uint32_t          m_count;            // watched bytes
  uint32_t          m_order;            // 1: called ahead of the others at a field
  uint32_t          m_serial;           // tells registrations apart in the per-message snapshots
  uint32_t          m_first;            // first field of the block its bytes lie in
  uint32_t          m_fields;           // fields they lie in (at least 1)
  uint8_t*          m_oldBytes;         // m_count bytes: m_inlineBytes when they fit
  uint8_t           m_inlineBytes[16];
};

typedef TYList<CMirrorHandler, &CMirrorHandler::m_fieldLink> MIRRORHANDLERLIST;

// An entry's own handlers in list order, with the fields their bytes lie in: the walks test
// these instead of following the list through every registration.
struct OBJHANDLERSPAN {
  uint32_t        first;
  uint32_t        fields;
  CMirrorHandler* handler;
};

// ---- OBJHANDLERREQUEST: a registration made while handlers run -----------------------------------
struct OBJHANDLERREQUEST {
  TYLink<OBJHANDLERREQUEST> m_link;
  uint64_t          m_guid;
  uint32_t          m_typeMask;         // nonzero: a type-wide request
  uint32_t          m_offset;
  uint32_t          m_count;
  MIRRORHANDLER     m_handler;
  uintptr_t         m_param;
  uint32_t          m_order;
  uint8_t           m_add;              // 1 addition, 0 removal
};

// ---- C_OBJECTHASH: one mirrored object -----------------------------------------------------------
// Its per-object handlers are one list in registration order; the walk picks those of a field.
struct C_OBJECTHASH : public TYHashObject<C_OBJECTHASH, CHashKeyGUID> {
  uint32_t          m_objHandle;        // the object's record
  uint32_t          m_ownHandle;        // this entry's record in "C_OBJECTHASH"
  CGObject_C*       m_object;           // null while the entry is free
  uint32_t*         m_fields;           // the object's field block
  uint32_t          m_typeId;
  uint32_t          m_typeMask;
  MIRRORHANDLERLIST m_handlers;
  uint32_t          m_handlerCount;
  TYLink<C_OBJECTHASH> m_listLink;      // visible, kept-order or free list
  TYLink<C_OBJECTHASH> m_updateLink;    // reactivated list
  // m_handlers as spans, valid while the count of handler edits is m_spanEdits.
  std::vector<OBJHANDLERSPAN> m_spans;
  uint32_t          m_spanEdits = 0;
  bool              m_spansBuilt = false;

  uint64_t          GUID() const        { return m_key.m_guid; }
};

constexpr int32_t OBJMGR_HASH_MAXSLOTS = 65536;

// A hash table of entries that come from the heap: it links the entry given, never allocates.
class CObjMgrHash : public TYHashTable<C_OBJECTHASH, CHashKeyGUID> {
public:
  void              Insert(C_OBJECTHASH* entry, uint64_t guid);
  void              Remove(C_OBJECTHASH* entry);
  // Find, walking the slot's links directly: the lookup of every object pointer.
  C_OBJECTHASH*     Lookup(uint64_t guid) const {
    if (m_slotMask < 0)
      return nullptr;
    uint32_t hash = (uint32_t)guid;
    for (C_OBJECTHASH* e = SlotOf(hash).Head(); e; e = e->m_slotLink.Next())
      if (e->m_hash == hash && e->m_key.m_guid == guid)
        return e;
    return nullptr;
  }
  uint32_t          Count() const       { return m_count; }

protected:
  C_OBJECTHASH*     AllocNode(TYExplicitList<C_OBJECTHASH>* slotlist, uint32_t, uint32_t) override;
  void              FreeNode(C_OBJECTHASH*) override {}

private:
  C_OBJECTHASH*     m_pending = nullptr;
  uint32_t          m_count   = 0;
};

typedef TYList<C_OBJECTHASH, &C_OBJECTHASH::m_listLink>   OBJENTRYLIST;
typedef TYList<C_OBJECTHASH, &C_OBJECTHASH::m_updateLink> OBJUPDATELIST;
typedef TYList<OBJHANDLERREQUEST, &OBJHANDLERREQUEST::m_link> OBJREQUESTLIST;

// One handler waiting at the walk's current field.
struct OBJPENDING {
  CMirrorHandler*   handler;
  uint32_t          countdown;
};

struct OBJUPDATECONTEXT;

// ---- the manager -----------------------------------------------------------------------------------
struct ClntObjMgr {
  CObjMgrHash       m_active;
  CObjMgrHash       m_kept;
  OBJENTRYLIST      m_keptOrder;
  OBJENTRYLIST      m_free;
  OBJENTRYLIST      m_visible;
  OBJUPDATELIST     m_reactivated;
  uint32_t          m_freeCount        = 0;
  uint32_t          m_visibleCount     = 0;
  int32_t           m_callingMirrorHandlers = 0;
  OBJREQUESTLIST    m_requests;
  int32_t           m_lookupsAllowed   = 1;
  // Objects in a Disable or Reenable call: only then can an active entry hold a disabled object.
  int32_t           m_enableChanges    = 0;
  uint64_t          m_currentBlockGUID = 0;
  uint64_t          m_activePlayer     = 0;
  uint32_t          m_mode             = 0;
  uint32_t          m_userValue        = 0;
  uint32_t          m_mapId            = 0;
  NetClient*        m_connection       = nullptr;
  void*             m_movementGlobals  = nullptr;
  bool              m_handlersInstalled = false;
  // The update message being handled (its snapshots), and the walk whose pending list a
  // replayed removal must leave.
  OBJUPDATECONTEXT* m_update           = nullptr;
  std::vector<OBJPENDING>* m_pending   = nullptr;
  bool              m_illegalReported  = false;
  uint32_t          m_objectLimit      = OBJMGR_MAX_OBJECTS;
};

// The inflated body of message 487 is kept from one message to the next up to this size.
constexpr size_t OBJMGR_KEPT_INFLATED = 256u << 10;

extern ClntObjMgr* s_curMgr;
// Changes whenever what a GUID looks up to can change: an entry joins or leaves a table, an entry's
// object is made or destroyed, or an object is disabled or re-enabled. Walks that keep what they
// looked up (the bags) keep it only while this stays the same.
extern uint64_t    s_objTableGeneration;

// ---- the type-wide lists ---------------------------------------------------------------------------
MIRRORHANDLERLIST&  ObjMgrTypeList        (uint32_t level, uint32_t field);
uint32_t            ObjMgrTypeHandlerCount(uint32_t level);

// ---- shared internals --------------------------------------------------------------------------------
C_OBJECTHASH*   ObjMgrGetEntry            ();   // free list, oldest kept, new; null at the object limit
// True when the manager holds its limit of objects and none is kept to make room.
bool            ObjMgrObjectLimitReached  ();
void            ObjMgrFreeEntryHandlers   (C_OBJECTHASH* entry);
void            ObjMgrDestroyEntryObject  (C_OBJECTHASH* entry);
void            ObjMgrFreeTypeHandlers    ();
void            ObjMgrFreeRequests        ();
void            ObjMgrInstallHandlers     (ClntObjMgr* mgr, bool install);
bool            ObjMgrRemovalQueued       (const CMirrorHandler* handler);

// ---- the update being handled ------------------------------------------------------------------------
// Old bytes of the handlers, taken by the first pass per block, so that the second pass compares
// each object with its own snapshot.
struct OBJSNAPSHOT {
  uint32_t          block;
  uint32_t          serial;
  uint32_t          at;       // in bytes
};

struct OBJUPDATECONTEXT {
  uint32_t          msgId;
  uint32_t          block;    // the block being read
  CDataStore*       msg     = nullptr;   // the message and its bytes in place (null: read
  const uint8_t*    inPlace = nullptr;   // through the store)
  std::vector<OBJSNAPSHOT> snapshots;
  std::vector<uint8_t>     bytes;
  bool                     ordered = true;   // snapshots in block order (searched by halves)
  // The last search: the first snapshot of runBlock while snapshots held runCount of them.
  uint32_t                 runBlock = UINT32_MAX;
  size_t                   runCount = 0;
  size_t                   runStart = 0;
};

// ---- values data -------------------------------------------------------------------------------------
// The field reader: values into the entry's block, snapshots of its handlers unless creating.
// False, with a reason, when the data was malformed (consumed as far as its extent is known).
bool            ClntObjMgrReadValues      (C_OBJECTHASH* entry, CDataStore* msg, int creating, int zeroMissing,
                                           const char** reason);
// The change notifier: calls the handlers of the fields sent; compare mode for a create block of
// an object that existed. Consumes the values data.
bool            ObjMgrNotifyEntry         (C_OBJECTHASH* entry, CDataStore* msg, int compare, const char** reason);
bool            ObjMgrSkipValues          (CDataStore* msg, const char** reason);
bool            ObjMgrEntryHasHandlers    (const C_OBJECTHASH* entry);
// On: every handler of an object is snapshotted at each read and walked at each field, whether
// or not the data sends its bytes (off, the default, leaves those out). Tests compare the two.
void            ObjMgrSetPlainWalk        (bool on);
// How many handlers were ever registered: unchanged, no object gained one.
uint32_t        ObjMgrHandlerAdds         ();
